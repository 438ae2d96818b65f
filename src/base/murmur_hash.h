// MurmurHash3, x86 32-bit variant (Austin Appleby's public-domain algorithm).
#pragma once

#include <cstdint>

uint32_t MurmurHash3(const void* bytes, int32_t length, uint32_t seed);
