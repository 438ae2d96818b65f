// Why a library file failed to load, for the load-failure line: the checks a Windows loader makes
// of a PE file, in order, as text. On this platform a native library is an ELF file, whose
// failures the system loader explains itself: an ELF file gives the empty reason.
#pragma once

#include <cstdint>
#include <string>

constexpr uint16_t PE_MACHINE_PROGRAM = 0x8664; // the program's own machine (x64/AMD64)

// The name of a PE machine constant, "Unknown" for any other value.
const char* PE_MachineName(uint32_t machine);

// The reason found in a file's bytes (the file exists, is no folder and could be read): "" when
// nothing is wrong with it as a library of this program's machine.
std::string DLL_InspectImage(const uint8_t* bytes, uint64_t size);
// The reason for a path: the file system's checks, then DLL_InspectImage.
std::string DLL_InspectFile(const char* path);
