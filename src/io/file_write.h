// Writing whole files into the save area, and making folders.
#pragma once

#include <cstdint>

// Writes a block to a save-area file (the name resolved as ResolveSavePath does), creating its
// folders. The bytes go to a temporary file beside the target, which is renamed over the target
// only once it is complete, so a failed write leaves any previous file as it was. -> false, with
// the reason in *why when given, when the name is refused or the write fails.
bool WriteSaveFile(const char* name, const void* block, int64_t size, const char** why = nullptr);

// Makes a folder and every missing parent -> true when the folder exists afterwards; false for an
// empty path, and on a failure, which prints "Error creating directory %s (error code %u)\n" on the
// debug console with the system's error number.
bool CreateDirectoryRecursive(const char* path);
// Makes the folder part of a file path (everything before its last '/' or '\'); nothing for a
// path without a separator. -> false when the folder cannot be made.
bool CreateFoldersForPath(const char* path);
