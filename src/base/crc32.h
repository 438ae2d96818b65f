// CRC-32 over the reflected polynomial 0xEDB88320, started at 0xFFFFFFFF and returned WITHOUT the
// usual final inversion: stored hashes and checksums depend on that form.
#pragma once

#include <cstdint>

// The table is built at compile time; this only remains as the start-up step that once built it.
void InitCrc32Table();
// 0xFFFFFFFF for a length of 0 or less.
uint32_t Crc32(const void* bytes, int32_t length);
// Over the bytes of a zero-terminated text; 0xFFFFFFFF for null.
uint32_t Crc32String(const char* text);
