// Base64 of RFC 4648 ("A-Z a-z 0-9 + /", '=' padding). Safe on any thread.
#pragma once

#include <cstdint>

// Writes the encoded text and a zero terminator into buffer. When the buffer cannot hold both,
// nothing is written, the error is reported (Base_ReportError) and the result is false.
bool Base64_Encode(const uint8_t* bytes, int32_t length, char* buffer, int32_t bufferSize);
// Length of the encoded text of `length` bytes, without its terminator.
int64_t Base64_EncodedLength(int64_t length);

// Decodes until the text ends, a '=' or any character outside the alphabet. Output stops at the
// capacity; with terminate one byte is kept for a zero written after the data. Returns the number
// of data bytes written.
int32_t Base64_Decode(const char* text, uint8_t* buffer, int32_t capacity, bool terminate);
// The number of bytes Base64_Decode makes of the text (given room enough).
int32_t Base64_DecodedLength(const char* text);
