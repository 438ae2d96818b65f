// The command line: tokens, the option table and the argument list of parameter_count and
// parameter_string.
//
// A token runs to the next separator byte (1 to 32) that is not inside double quotes; each '"' is
// dropped and toggles the in-quotes state, so a quoted path with spaces is one token. Bytes of 0x80
// and above belong to tokens. Options are compared whole and case-sensitively, first match wins;
// an option that takes an argument reads the next token (an empty text at the end of the line).
//
// Limits: a token keeps at most 4095 bytes (a longer one is cut, the rest of it skipped, and a
// warning printed); the argument list keeps the first 100 tokens (later ones are still parsed as
// options, and a warning is printed once).
#pragma once

#include <cstddef>
#include <cstdint>

constexpr size_t COMMAND_LINE_TOKEN_SIZE = 4096;
constexpr int32_t COMMAND_LINE_MAX_ARGUMENTS = 100;

// Reads the token that follows `start` into the token buffer and appends a copy to the argument
// list -> the offset after the token. At the end of the text (or for null) the token buffer is
// empty, nothing is appended and the offset is returned past any trailing separators.
size_t Runner_NextToken(size_t start, const char* commandLine);
// The token buffer: the token read last.
const char* Runner_CurrentToken();

// Prints the banner, resets the per-parse flags and, for a non-empty line, restarts the argument
// list and applies every option (see options.h). -game replaces g_DataFilePath.
void Runner_ParseCommandLine(const char* commandLine);

// "\n***...\n *     Torvex v1.0.0.23    *\n***...\n" on the error console.
void Runner_PrintBanner();

// parameter_count and parameter_string: the kept tokens, entry 0 being the program itself.
int32_t Runner_ParameterCount();
// "" when n is negative or not below the count.
const char* Runner_ParameterString(int32_t n);

// The command line of a program started with argv: each argument quoted, so separators inside it
// stay in one token ('"' cannot be carried and is dropped, as the tokenizer would drop it).
// A new memory-manager text.
char* Runner_CommandLineFromArgs(int argc, const char* const* argv);
