// The texts that name an event and a key in error reports.
//
// Both return a buffer of the calling thread (512 and 64 bytes) that the next call overwrites.
#pragma once

#include <cstdint>

const char* Event_Describe(int32_t type, int32_t number);
const char* Key_Describe(int32_t key);
