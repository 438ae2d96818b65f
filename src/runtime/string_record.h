// Reference-counted string records, script string constants and the growable text buffer.
//
// RefCountedString, 16 bytes: {text, count, length}. length bits 0-30 hold the text's byte length;
// bit 31 set means the record does not own the text (a script string constant's literal) and the
// text is never freed with the record. Counts change atomically on both ends (other threads may
// release strings), and the release that takes a count to 0 frees the record. A short owned text
// lives in the record's own block, just past the record; a longer one has a block of its own.
#pragma once

#include <cstdint>

#include "runtime/value.h"

struct RefCountedString {
    const char* text;
    int32_t count;
    uint32_t length;
};
static_assert(sizeof(RefCountedString) == 16, "RefCountedString is 16 bytes");

constexpr uint32_t STRING_NOT_OWNED = 0x80000000u;
inline uint32_t RefString_Length(const RefCountedString* r) {
    return r->length & 0x7FFFFFFFu;
}

// A new record owning a copy of the text's `length` bytes (plus a terminator), count 1. A null
// text gives a record with a null text and length 0.
RefCountedString* RefString_Create(const char* text, uint32_t length);
RefCountedString* RefString_CreateFromCString(const char* text);
// Bytes of the released record block the main thread keeps for its next record (its usage
// figures count them as free); 0 on other threads.
int64_t RefString_KeptBlockBytes();

// string += text on a string value (v's kind is string): v's record comes to hold its text followed
// by the `length` bytes of text (null: nothing). When v alone holds its record and owns the text,
// the text grows in place (geometrically, so a run of appends is linear); a shared or constant
// record is replaced by a new one, count 1, and released. The text may be v's own.
void RefString_Append(RValue* v, const char* text, uint32_t length);
// A new record, count 1, holding the `aLength` bytes of a then the `bLength` bytes of b; null when
// the length does not fit a record or the allocation failed (reported).
RefCountedString* RefString_Concatenate(const char* a, uint32_t aLength, const char* b, uint32_t bLength);

// Every string literal of the compiled scripts: a record pointing at the literal itself (not
// copied, bit 31 set), count 1, made by a static initialiser. Compiled code copies it wherever it
// is used; at exit the destructor releases the constant's own count.
struct ScriptStringConstant : RValue {
    explicit ScriptStringConstant(const char* literal);
    ~ScriptStringConstant();
    ScriptStringConstant(const ScriptStringConstant&) = delete;
    ScriptStringConstant& operator=(const ScriptStringConstant&) = delete;
};
void ScriptStringConstant_Init(RValue* value, const char* literal);

// The growable, zero-terminated text of compiled code and operator messages.
// An empty buffer has a null data pointer and zero capacity and length; length excludes the terminator.
struct TextBuffer {
    char* data = nullptr;
    int32_t capacity = 0;
    int32_t length = 0;
};
// Makes room for n more bytes and returns the write position (data + length). Grows when
// capacity - length - 1 < n: new capacity = (capacity, or n when 0) x 3/2, and when that is less
// than n + length, (n + length) x 3/2; the old capacity's bytes are copied. Null when the
// allocation failed (reported through the runtime error reporter).
char* TextBuffer_Reserve(TextBuffer* buffer, int32_t n);
// Same growth rule, storage from the C heap (the debugger's formatted output); free with
// TextBuffer_FreeRaw.
char* TextBuffer_ReserveRaw(TextBuffer* buffer, int32_t n);
void TextBuffer_Append(TextBuffer* buffer, const char* text);
// Appends the value's text form (see text_form.h).
void TextBuffer_AppendValue(TextBuffer* buffer, const RValue* value);
void TextBuffer_Free(TextBuffer* buffer);
void TextBuffer_FreeRaw(TextBuffer* buffer);

// The runtime's shared empty text.
const char* EmptyText();
