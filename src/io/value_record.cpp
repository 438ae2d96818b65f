#include "io/value_record.h"

#include <cstdio>

#include "io/buffer.h"
#include "runtime/array.h"
#include "runtime/string_record.h"

// ---------------------------------------------------------------------------------------------
// Writing

namespace {

bool WriteInteger(IBuffer* buffer, int type, int64_t bits) {
    RValue v;
    RValue_InitInt64(&v, bits);
    return buffer->Write(type, &v) == 0;
}

// `path` holds the arrays being written around this value, outermost first.
bool SerialiseAt(const RValue* v, IBuffer* buffer, const RValueArray** path, int depth) {
    uint32_t kind = v->kind & KIND_MASK;
    if (kind == VALUE_ARRAY && v->pArray != nullptr) {
        bool cut = depth >= VALUE_RECORD_MAX_DEPTH;
        for (int i = 0; i < depth && !cut; ++i) cut = path[i] == v->pArray;
        // Too deep to read back, or an array inside itself: the record ends here with undefined.
        if (cut) return WriteInteger(buffer, BUFFER_U32, VALUE_UNDEFINED);
    }
    bool ok = WriteInteger(buffer, BUFFER_U32, kind);
    switch (kind) {
    case VALUE_REAL:
    case VALUE_BOOL:
        ok &= buffer->Write(BUFFER_F64, v) == 0;
        break;
    case VALUE_STRING:
        ok &= buffer->WriteString(RValue_GetCString(v)) == 0;
        break;
    case VALUE_ARRAY: {
        const RValueArray* array = v->pArray;
        int32_t length = array != nullptr ? array->length : 0;
        ok &= WriteInteger(buffer, BUFFER_S32, length);
        if (array == nullptr) break;
        path[depth] = array;
        for (int32_t i = 0; i < length && ok; ++i)
            ok &= SerialiseAt(&array->items[i], buffer, path, depth + 1);
        break;
    }
    case VALUE_PTR:
    case VALUE_INT64:
    case VALUE_REF:
        ok &= WriteInteger(buffer, BUFFER_U64, v->v64);
        break;
    case VALUE_INT32:
        ok &= WriteInteger(buffer, BUFFER_S32, v->v32);
        break;
    default:
        break;
    }
    return ok;
}

} // namespace

bool RValue_Serialise(const RValue* v, IBuffer* buffer) {
    const RValueArray* path[VALUE_RECORD_MAX_DEPTH];
    return SerialiseAt(v, buffer, path, 0);
}

// ---------------------------------------------------------------------------------------------
// Reading

namespace {

thread_local char t_lastError[160];

struct RecordReader {
    IBuffer* buffer;
    // Values the rest of the record may still declare: every value needs at least its 4-byte
    // kind, so the record's array lengths together cannot exceed its bytes / 4.
    uint64_t valueBudget;

    bool Fail(const char* format, long long a = 0, long long b = 0) {
        snprintf(t_lastError, sizeof t_lastError, format, a, b);
        return false;
    }
    bool Truncated(const char* what) { return Fail(what, static_cast<long long>(buffer->position)); }

    bool ReadValue(RValue* v, int depth);
};

bool IsStoredKind(int32_t kind) {
    return (kind >= 0 && kind <= 15) || kind == static_cast<int32_t>(VALUE_UNSET);
}

// Fills `v` (holding nothing) from the record. On failure `v` may hold a partly built array with
// its elements in place; the caller discards it.
bool RecordReader::ReadValue(RValue* v, int depth) {
    ScopedRValue field;
    if (buffer->Read(BUFFER_S32, &field) != 0) return Truncated("saved value truncated at byte %lld (kind)");
    int32_t kind = field.v32;
    if (!IsStoredKind(kind))
        return Fail("saved value has an unknown kind %lld at byte %lld", kind, buffer->position);

    v->flags = 0;
    v->v64 = 0;
    switch (kind) {
    case VALUE_REAL:
    case VALUE_BOOL:
        if (buffer->Read(BUFFER_F64, &field) != 0)
            return Truncated("saved value truncated at byte %lld (number)");
        v->val = field.val;
        break;
    case VALUE_STRING:
        if (buffer->Read(BUFFER_STRING, &field) != 0)
            return Truncated("saved value truncated at byte %lld (string)");
        // A string read that found no zero byte stops one past the end of the buffer.
        if (buffer->position > buffer->size)
            return Fail("saved string has no terminator (%lld bytes to the end)",
                        RefString_Length(field.pString));
        v->pString = field.pString; // the count moves from the field to the value
        field.pString = nullptr;
        break;
    case VALUE_ARRAY: {
        if (buffer->Read(BUFFER_S32, &field) != 0)
            return Truncated("saved value truncated at byte %lld (array length)");
        int32_t length = field.v32;
        if (length < 0) return Fail("saved array has a negative length %lld", length);
        if (depth >= VALUE_RECORD_MAX_DEPTH)
            return Fail("saved arrays nested deeper than %lld", VALUE_RECORD_MAX_DEPTH);
        uint64_t bytesLeft = buffer->position < buffer->size ? buffer->size - buffer->position : 0;
        if (static_cast<uint64_t>(length) > valueBudget ||
            (buffer->kind != BUFFER_WRAP && static_cast<uint64_t>(length) * 4 > bytesLeft)) {
            return Fail("saved array length %lld does not fit in the %lld bytes left", length,
                        static_cast<long long>(bytesLeft));
        }
        valueBudget -= static_cast<uint64_t>(length);
        RValueArray* array = Array_Create();
        Array_SetLength(array, length);
        v->pArray = array;
        v->kind = VALUE_ARRAY; // from here on a failure leaves a whole tree for the caller to discard
        for (int32_t i = 0; i < length; ++i) {
            RValue_InitReal(&array->items[i], 0.0);
            array->items[i].flags = 0;
            if (!ReadValue(&array->items[i], depth + 1)) {
                array->length = i + 1; // the caller's discard sees only the slots that were filled
                return false;
            }
        }
        return true;
    }
    case VALUE_PTR:
    case VALUE_INT64:
    case VALUE_REF:
        if (buffer->Read(BUFFER_U64, &field) != 0)
            return Truncated("saved value truncated at byte %lld (64-bit payload)");
        v->v64 = field.v64;
        break;
    case VALUE_INT32:
        if (buffer->Read(BUFFER_S32, &field) != 0)
            return Truncated("saved value truncated at byte %lld (integer)");
        v->v32 = field.v32;
        break;
    default:
        break; // nothing follows the kind
    }
    v->kind = static_cast<uint32_t>(kind);
    return true;
}

// Releases what a failed read built: the strings it read and its arrays' counts (the array
// records themselves belong to the collector).
void DiscardPartial(RValue* v) {
    if (v->kind == VALUE_ARRAY && v->pArray != nullptr) {
        RValueArray* array = v->pArray;
        for (int32_t i = 0; i < array->length; ++i) DiscardPartial(&array->items[i]);
    }
    RValue_Release(v);
    RValue_InitUndefined(v);
}

} // namespace

const char* ValueRecord_LastError() {
    return t_lastError;
}

bool RValue_Deserialise(RValue* v, IBuffer* buffer) {
    t_lastError[0] = '\0';
    RValue_InitUndefined(v);
    v->flags = 0;
    uint64_t bytes = buffer->kind == BUFFER_WRAP       ? buffer->size
                     : buffer->position < buffer->size ? buffer->size - buffer->position
                                                       : 0;
    RecordReader reader{buffer, bytes / 4};
    if (reader.ReadValue(v, 0)) return true;
    DiscardPartial(v);
    return false;
}
