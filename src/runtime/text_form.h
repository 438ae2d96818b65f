// The text form of values (string conversion, argument text, operator messages, the debugger and
// the JSON writer all use it), and the string repetition of the `*=` operator.
//
// Output target: a write position, the start of the area and its capacity, all owned by the
// caller. The area is grown through the memory manager: when fewer bytes are free than needed the
// new capacity is max(2 x capacity, needed + 1) and the position moves into the new area. The text
// is kept zero-terminated; the position stays on the terminator.
//
// Main thread only: the nested-container set and the nesting depth are process-wide.
#pragma once

#include <cstddef>

#include "runtime/value.h"

class BRObjectBase;

void RValue_AppendText(char** position, char** start, size_t* capacity, const RValue* value);
void TextOut_Append(char** position, char** start, size_t* capacity, const char* text);
// RValue_AppendText one nesting level deeper (strings quoted): the members of a struct's text form.
void RValue_AppendMemberText(char** position, char** start, size_t* capacity, const RValue* value);

// The text form of a value in a new memory-manager block the caller frees.
char* RValue_TextForm(const RValue* value);

// number-times-string: target becomes the text of `str` repeated (target's int32 conversion) times.
void String_Repeat(RValue* target, const RValue* str);

// The number rule of the text form: "NaN", "inf"/"-inf", "%lld" when the value equals its
// truncation to a 64-bit integer, else "%.2f". Writes into buffer (REAL_TEXT_SIZE bytes; "%.2f" of
// the largest double is 312 characters) and returns the text's length.
constexpr size_t REAL_TEXT_SIZE = 320;
int Real_ToText(double value, char* buffer);

// The nested-container set: the arrays and structs whose text is being produced, a sorted pointer
// array searched by binary search (capacity 10 at first use, then x 3/2 whenever full). Removing a
// pointer that is not in the set prints "This should not happen\n" on the debug console.
bool NestedContainers_Contains(const void* container);
void NestedContainers_Add(const void* container);
void NestedContainers_Remove(const void* container);
