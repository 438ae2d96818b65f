// The text form of values (string conversion, argument text, operator messages, the debugger and
// the JSON writer all use it), and the string repetition of the `*=` operator.
//
// Output target: a write position, the start of the area and its capacity, all owned by the
// caller. The area is grown through the memory manager: when fewer bytes are free than needed the
// new capacity is max(2 x capacity, needed + 1) and the position moves into the new area.
#pragma once

#include <cstddef>

#include "runtime/value.h"

void RValue_AppendText(char** position, char** start, size_t* capacity, const RValue* value);
void TextOut_Append(char** position, char** start, size_t* capacity, const char* text);

// The text form of a value in a new memory-manager block the caller frees.
char* RValue_TextForm(const RValue* value);

// number-times-string: target becomes the text of `str` repeated (target's int32 conversion) times.
void String_Repeat(RValue* target, const RValue* str);

// The number rule of the text form: "NaN", "inf"/"-inf", "%lld" when the value is a 64-bit
// integer, else "%.2f". Writes into buffer (at least 32 bytes) and returns its length.
int Real_ToText(double value, char* buffer);
