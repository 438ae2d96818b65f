#include "runtime/string_record.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "base/main_thread.h"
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
// A record's block holds the record and at least 16 more bytes. A short text lives in those bytes
// (text points just past the record), so a record and its text are one allocation and one
// release. A text in a block of its own leaves them unused but for the first word: that block's
// room, so appending need not look the block up (0: not known yet).

namespace {

constexpr uint64_t kRecordBlockBytes = sizeof(RefCountedString) + 16;
// Texts of up to this many bytes with their terminator are kept in the record's block.
constexpr uint64_t kInlineTextBytes = 48;

inline uint64_t RoundUp16(uint64_t n) {
    return (n + 15) & ~uint64_t{15};
}
inline char* InlineText(RefCountedString* record) {
    return reinterpret_cast<char*>(record + 1);
}
inline bool HasInlineText(const RefCountedString* record) {
    return record->text == reinterpret_cast<const char*>(record + 1);
}
// The room of an inline text: its block was made for a text at least as long as the current one,
// and to a multiple of 16 bytes, so the current length's multiple of 16 is always there.
inline uint64_t InlineRoom(uint32_t length) {
    return RoundUp16(uint64_t{length} + 1);
}
inline uint64_t& TextRoom(RefCountedString* record) {
    return *reinterpret_cast<uint64_t*>(record + 1);
}

// The main thread keeps the block of the last smallest record it freed and makes its next such
// record in it, so a temporary string (string(x) + ",") costs no trip through the pools' locks.
// Only the main thread sets it; the usage figures count it with the pools' free items. While the
// pools are bypassed every block goes back, for the sanitizer to see its release.
constinit thread_local RefCountedString* t_KeptRecord = nullptr;

// A block for a record; the failure was reported, and a report that returns fails as new would.
RefCountedString* NewRecordBlock(uint64_t bytes) {
    if (bytes == kRecordBlockBytes && t_KeptRecord) {
        RefCountedString* kept = t_KeptRecord;
        t_KeptRecord = nullptr;
        return kept;
    }
    void* block = MemMgr_AllocNoClear(bytes);
    if (!block) throw std::bad_alloc();
    return static_cast<RefCountedString*>(block);
}

RefCountedString* NewRecord(const char* text, int32_t count, uint32_t length) {
    auto* record = NewRecordBlock(kRecordBlockBytes);
    record->text = text;
    record->count = count;
    record->length = length;
    TextRoom(record) = 0;
    return record;
}

// A record, count 1, with room for `length` bytes of text and a terminator, none written; a text
// too long for the record's block gets its own block, and when that fails (reported) the record
// has a null text and length 0.
RefCountedString* NewTextRecord(uint32_t length) {
    const uint64_t bytes = uint64_t{length} + 1;
    if (bytes <= kInlineTextBytes) {
        auto* record = NewRecordBlock(sizeof(RefCountedString) + RoundUp16(bytes));
        record->text = InlineText(record);
        record->count = 1;
        record->length = length;
        return record;
    }
    auto* text = static_cast<char*>(MemMgr_AllocNoClear(bytes));
    return text ? NewRecord(text, 1, length) : NewRecord(nullptr, 1, 0);
}

void FreeRecord(RefCountedString* record) {
    bool smallest = true; // an inline text of up to 16 bytes, or none in the record's block
    if (HasInlineText(record))
        smallest = InlineRoom(RefString_Length(record)) + sizeof(RefCountedString) == kRecordBlockBytes;
    else if (!(record->length & STRING_NOT_OWNED))
        MemMgr_Free(const_cast<char*>(record->text));
    if (smallest && !t_KeptRecord && IsMainThread() && !MemoryManager_PoolBypass()) {
        t_KeptRecord = record;
        return;
    }
    MemMgr_Free(record);
}

} // namespace

int64_t RefString_KeptBlockBytes() {
    return t_KeptRecord ? static_cast<int64_t>(kRecordBlockBytes) : 0;
}

RefCountedString* RefString_Create(const char* text, uint32_t length) {
    if (!text) return NewRecord(nullptr, 1, 0);
    RefCountedString* record = NewTextRecord(ClampLength(length));
    if (!record->text) return record; // allocation failure was reported; keep an empty record
    auto* copy = const_cast<char*>(record->text);
    memcpy(copy, text, record->length);
    copy[record->length] = '\0';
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

// A count of 1 is the caller's own: no other thread holds one to copy or release, so the last
// release frees without the locked decrement. The acquiring read orders the frees after every
// earlier release of the record on other threads.
void RefString_Release(RefCountedString* record) {
    if (__atomic_load_n(&record->count, __ATOMIC_ACQUIRE) != 1 &&
        __atomic_sub_fetch(&record->count, 1, __ATOMIC_ACQ_REL) != 0) {
        return;
    }
    FreeRecord(record);
}

// --- appending -------------------------------------------------------------------------------------------

namespace {

// Appends in place when v alone holds its record and owns its text: the text grows within its
// block, else into one of twice the size, so a run of appends copies each byte a bounded number of
// times. An inline text that outgrows the record's block moves to a block of its own. False when
// the record is shared, a constant's or its text is not a block of the manager.
bool AppendInPlace(RValue* v, const char* more, uint32_t moreLength, uint64_t total) {
    RefCountedString* record = v->pString;
    if (!record || !record->text || (record->length & STRING_NOT_OWNED) ||
        __atomic_load_n(&record->count, __ATOMIC_RELAXED) != 1) {
        return false;
    }
    auto* text = const_cast<char*>(record->text);
    const uint32_t length = RefString_Length(record);
    if (HasInlineText(record)) {
        const uint64_t room = InlineRoom(length);
        if (room < total + 1) {
            const uint64_t grown = std::max<uint64_t>(total + 1, room * 2);
            auto* own = static_cast<char*>(MemMgr_AllocNoClear(grown));
            if (!own) return true; // reported by the allocator; the string is unchanged
            memcpy(own, text, length);
            if (moreLength) memcpy(own + length, more, moreLength); // `more` may be the old text: still there
            own[total] = '\0';
            record->text = own;
            TextRoom(record) = grown;
            record->length = static_cast<uint32_t>(total);
            return true;
        }
    } else {
        uint64_t room = TextRoom(record);
        if (room == 0) {
            room = MemoryManager_BlockSize(text);
            if (room == 0) return false;
            TextRoom(record) = room;
        }
        if (room < total + 1) {
            const bool self = more == text; // s += s
            const uint64_t grown = std::max<uint64_t>(total + 1, std::min<uint64_t>(room * 2, 0x80000000u));
            text = static_cast<char*>(MemoryManager_Realloc(text, grown, __FILE__, __LINE__, false));
            if (!text) return true; // reported by the allocator; the string is unchanged
            record->text = text;
            TextRoom(record) = grown;
            if (self) more = text;
        }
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
    RefCountedString* record = NewTextRecord(static_cast<uint32_t>(total));
    if (!record->text) { // reported by the allocator
        FreeRecord(record);
        return nullptr;
    }
    auto* joined = const_cast<char*>(record->text);
    if (aLength) memcpy(joined, a, aLength);
    if (bLength) memcpy(joined + aLength, b, bLength);
    joined[total] = '\0';
    return record;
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
    RefCountedString* record =
        NewRecord(literal, 1, literal ? ClampLength(strlen(literal)) | STRING_NOT_OWNED : 0);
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
