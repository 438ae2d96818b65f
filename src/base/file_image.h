// Reading a whole file into one memory-manager block, as the loaders keep it: the file's bytes
// followed by 128 zero bytes.
#pragma once

#include <cstdint>

constexpr uint64_t FILE_IMAGE_PADDING = 128;

// The block, or null when the file is missing or cannot be read (`reason`, when given, says
// why). The size is the file's.
uint8_t* FileImage_Read(const char* path, uint64_t* size, const char** reason);
bool FileImage_Exists(const char* path);
