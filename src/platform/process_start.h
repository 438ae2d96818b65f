// Starting another program (CreateProcess's stand-in) and watching it end.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// The tokens of a command line as the runner reads its own: a token runs to the next byte 1 to 32
// outside double quotes; each '"' is dropped and toggles the quotes.
std::vector<std::string> CommandLine_Split(const char* commandLine);

// Starts the program named by the command line's first token, with the others as its arguments,
// in the working folder (the current one when empty), inheriting the environment and every
// descriptor not marked close-on-exec -> 0 and its process id, else the error code.
uint32_t Process_Start(const char* commandLine, const char* workingFolder, int* pid);
// Whether a started process has ended (its exit code, or 128 + the signal that ended it).
bool Process_HasEnded(int pid, int* exitCode);

// The running program's file -> "" when it cannot be had.
std::string Process_ExecutablePath();
// The current directory -> "" when it cannot be had.
std::string Process_CurrentDirectory();

} // namespace platform
