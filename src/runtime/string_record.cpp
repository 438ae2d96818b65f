#include "runtime/string_record.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "base/memory_manager.h"
#include "runtime/error_report.h"
#include "runtime/text_form.h"

namespace {

constexpr uint32_t kMaxStringLength = 0x7FFFFFFFu; // bit 31 of the length word is the ownership bit

uint32_t ClampLength(size_t length) {
    return length > kMaxStringLength ? kMaxStringLength : static_cast<uint32_t>(length);
}

} // namespace

const char* EmptyText() {
    return "";
}

// --- records -------------------------------------------------------------------------------------------

RefCountedString* RefString_Create(const char* text, uint32_t length) {
    auto* record = new RefCountedString{nullptr, 1, 0};
    if (!text) return record;
    length = ClampLength(length);
    auto* copy = static_cast<char*>(MemMgr_AllocNoClear(static_cast<uint64_t>(length) + 1));
    if (!copy) return record; // allocation failure was reported; keep an empty record
    memcpy(copy, text, length);
    copy[length] = '\0';
    record->text = copy;
    record->length = length;
    return record;
}

RefCountedString* RefString_CreateFromCString(const char* text) {
    return RefString_Create(text, text ? ClampLength(strlen(text)) : 0);
}

// Both ends of the count are atomic, so a release on another thread never races a copy or a
// release here, and only the release that takes the count to 0 frees the record: no lock is needed
// on either path. (Code that hands a record between threads, like the last error text, holds
// "MemoryManagerMutex" around its own read and swap.)
void RefString_AddRef(RefCountedString* record) {
    __atomic_add_fetch(&record->count, 1, __ATOMIC_RELAXED);
}

void RefString_Release(RefCountedString* record) {
    if (__atomic_sub_fetch(&record->count, 1, __ATOMIC_ACQ_REL) != 0) return;
    if (!(record->length & STRING_NOT_OWNED)) MemMgr_Free(const_cast<char*>(record->text));
    delete record;
}

// --- appending -------------------------------------------------------------------------------------------

namespace {

// Appends in place when v alone holds its record and owns its text: the text grows within its
// block, else into one of twice the size, so a run of appends copies each byte a bounded number of
// times. False when the record is shared, a constant's or not a block of the manager.
bool AppendInPlace(RValue* v, const char* more, uint32_t moreLength, uint64_t total) {
    RefCountedString* record = v->pString;
    if (!record || !record->text || (record->length & STRING_NOT_OWNED) ||
        __atomic_load_n(&record->count, __ATOMIC_RELAXED) != 1) {
        return false;
    }
    const uint64_t room = MemoryManager_BlockSize(record->text);
    if (room == 0) return false;
    auto* text = const_cast<char*>(record->text);
    const uint32_t length = RefString_Length(record);
    if (room < total + 1) {
        const bool self = more == text; // s += s
        const uint64_t grown = std::max<uint64_t>(total + 1, std::min<uint64_t>(room * 2, 0x80000000u));
        text = static_cast<char*>(MemoryManager_Realloc(text, grown, __FILE__, __LINE__, false));
        if (!text) return true; // reported by the allocator; the string is unchanged
        record->text = text;
        if (self) more = text;
    }
    if (moreLength) memmove(text + length, more, moreLength);
    text[total] = '\0';
    record->length = static_cast<uint32_t>(total);
    return true;
}

} // namespace

void RefString_Append(RValue* v, const char* text, uint32_t length) {
    const RefCountedString* record = v->pString;
    const char* left = record ? record->text : nullptr;
    const uint32_t leftLength = left ? RefString_Length(record) : 0;
    if (!text) length = 0;
    const uint64_t total = uint64_t{leftLength} + length;
    if (total > kMaxStringLength) {
        ReportRuntimeError("Memory allocation failed: Attempting to allocate %llu bytes\n",
                           static_cast<unsigned long long>(total + 1));
        return;
    }
    if (AppendInPlace(v, text, length, total)) return;
    RefCountedString* joined = RefString_Concatenate(left, leftLength, text, length);
    if (!joined) return; // reported
    RefCountedString* old = v->pString;
    v->pString = joined;
    if (old) RefString_Release(old);
}

RefCountedString* RefString_Concatenate(const char* a, uint32_t aLength, const char* b, uint32_t bLength) {
    const uint64_t total = uint64_t{aLength} + bLength;
    if (total > kMaxStringLength) {
        ReportRuntimeError("Memory allocation failed: Attempting to allocate %llu bytes\n",
                           static_cast<unsigned long long>(total + 1));
        return nullptr;
    }
    auto* joined = static_cast<char*>(MemMgr_AllocNoClear(total + 1));
    if (!joined) return nullptr; // reported by the allocator
    if (aLength) memcpy(joined, a, aLength);
    if (bLength) memcpy(joined + aLength, b, bLength);
    joined[total] = '\0';
    return new RefCountedString{joined, 1, static_cast<uint32_t>(total)};
}

// --- string values ---------------------------------------------------------------------------------------
// The new record is made before the old payload is released, so the text may come from the value
// itself (RValue_SetString(v, RValue_GetCString(v))).

void RValue_SetString(RValue* v, const char* text) {
    RefCountedString* record = RefString_CreateFromCString(text);
    RValue_Release(v);
    v->pString = record;
    v->flags = 0;
    v->kind = VALUE_STRING;
}

void RValue_SetStringLength(RValue* v, const char* text, uint32_t length) {
    RefCountedString* record = RefString_Create(text, length);
    RValue_Release(v);
    v->pString = record;
    v->flags = 0;
    v->kind = VALUE_STRING;
}

// The value shares the record and holds a count of its own on it, so the record's holder and every
// value that read it release independently and the text is freed exactly once.
void RValue_SetStringRecord(RValue* v, const RefCountedString* record) {
    auto* shared = const_cast<RefCountedString*>(record);
    if (shared) RefString_AddRef(shared);
    RValue_Release(v);
    v->pString = shared;
    v->flags = 0;
    v->kind = VALUE_STRING;
}

// --- script string constants -----------------------------------------------------------------------------

void ScriptStringConstant_Init(RValue* value, const char* literal) {
    auto* record = new RefCountedString{literal, 1, 0};
    if (literal) record->length = ClampLength(strlen(literal)) | STRING_NOT_OWNED;
    value->pString = record;
    value->flags = 0;
    value->kind = VALUE_STRING;
}

ScriptStringConstant::ScriptStringConstant(const char* literal) {
    ScriptStringConstant_Init(this, literal);
}
ScriptStringConstant::~ScriptStringConstant() {
    RValue_Release(this);
}

// --- text buffers ----------------------------------------------------------------------------------------

namespace {

// The capacity a buffer grows to so that n more bytes fit: (capacity, or n when 0) x 3/2, or
// (n + length) x 3/2 when that is still short. Computed wide; -1 when it exceeds the 32-bit field.
int64_t GrownCapacity(const TextBuffer* buffer, int32_t n) {
    int64_t base = buffer->capacity != 0 ? buffer->capacity : n;
    int64_t capacity = base * 3 / 2;
    int64_t wanted = static_cast<int64_t>(n) + buffer->length;
    if (capacity < wanted) capacity = wanted * 3 / 2;
    if (capacity == 0) capacity = 1; // a zero-byte request on an empty buffer still gets a terminator
    if (capacity > INT32_MAX) capacity = wanted < INT32_MAX ? INT32_MAX : -1;
    return capacity;
}

using RawAlloc = void* (*)(size_t);
using RawFree = void (*)(void*);

void* ManagerAlloc(size_t size) {
    return MemMgr_Alloc(size);
}
void ManagerFree(void* p) {
    MemMgr_Free(p);
}

char* Reserve(TextBuffer* buffer, int32_t n, RawAlloc alloc, RawFree release) {
    if (n < 0) n = 0;
    if (buffer->data && buffer->capacity - buffer->length - 1 >= n) return buffer->data + buffer->length;
    int64_t capacity = GrownCapacity(buffer, n);
    char* data = capacity > 0 ? static_cast<char*>(alloc(static_cast<size_t>(capacity))) : nullptr;
    if (!data) {
        ReportRuntimeError(
            "Memory allocation failed: Attempting to allocate %llu bytes\n",
            static_cast<unsigned long long>(capacity > 0 ? capacity : int64_t{buffer->length} + n));
        return nullptr;
    }
    if (buffer->data) memcpy(data, buffer->data, static_cast<size_t>(buffer->capacity));
    release(buffer->data);
    buffer->data = data;
    buffer->capacity = static_cast<int32_t>(capacity);
    return data + buffer->length;
}

} // namespace

char* TextBuffer_Reserve(TextBuffer* buffer, int32_t n) {
    return Reserve(buffer, n, ManagerAlloc, ManagerFree);
}

char* TextBuffer_ReserveRaw(TextBuffer* buffer, int32_t n) {
    return Reserve(
        buffer, n, [](size_t size) { return calloc(1, size); }, free);
}

namespace {

void AppendBytes(TextBuffer* buffer, const char* text, size_t length) {
    if (length >= static_cast<size_t>(INT32_MAX)) {
        ReportRuntimeError("Memory allocation failed: Attempting to allocate %llu bytes\n",
                           static_cast<unsigned long long>(length) + buffer->length + 1);
        return;
    }
    char* at = TextBuffer_Reserve(buffer, static_cast<int32_t>(length) + 1);
    if (!at) return;
    memcpy(at, text, length);
    at[length] = '\0';
    buffer->length += static_cast<int32_t>(length);
}

// Frees the temporary area of TextBuffer_AppendValue also when the text form raises an error.
struct ScratchArea {
    char* start;
    ~ScratchArea() { MemMgr_Free(start); }
};

} // namespace

void TextBuffer_Append(TextBuffer* buffer, const char* text) {
    if (text) AppendBytes(buffer, text, strlen(text));
}

void TextBuffer_AppendValue(TextBuffer* buffer, const RValue* value) {
    size_t capacity = 256;
    ScratchArea area{static_cast<char*>(MemMgr_Alloc(capacity))};
    if (!area.start) capacity = 0;
    char* position = area.start;
    RValue_AppendText(&position, &area.start, &capacity, value);
    AppendBytes(buffer, area.start ? area.start : EmptyText(), static_cast<size_t>(position - area.start));
}

void TextBuffer_Free(TextBuffer* buffer) {
    MemMgr_Free(buffer->data);
    buffer->data = nullptr;
    buffer->capacity = 0;
    buffer->length = 0;
}

void TextBuffer_FreeRaw(TextBuffer* buffer) {
    free(buffer->data);
    buffer->data = nullptr;
    buffer->capacity = 0;
    buffer->length = 0;
}
