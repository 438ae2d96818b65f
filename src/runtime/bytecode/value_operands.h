// Inside the byte-code machine: what the value operations share. An operand taken off the value
// stack with its class, the results they push, the wrapping integer arithmetic and the machine's
// string records.
#pragma once

#include <cstdint>

#include "runtime/bytecode/handlers.h"
#include "runtime/conversions.h"
#include "runtime/string_record.h"
#include "runtime/wrapping_int.h"

namespace vm_values {

// What an operand is after classification.
enum OperandClass : uint8_t {
    CLS_DOUBLE,    // d: a double, a number or a bool value
    CLS_FLOAT,     // d: a float item
    CLS_INT32,     // i: an int32 item, an int32 or ref value (its low 32 bits), sign-extended
    CLS_INT64,     // i
    CLS_BOOL,      // i: a bool item, 0 or 1
    CLS_STRING,    // s: the record (null counts as the empty text)
    CLS_POINTER,   // i: a pointer or struct value's 64 bits
    CLS_ARRAY,     // i: the array record's address
    CLS_UNDEFINED, // undefined
    CLS_NULL,
    CLS_UNSET,
    CLS_OTHER, // any other kind of value, or an item type no value operation takes
};

// One operand taken off the stack. `value` holds what needs releasing (a string item as a string
// value, a variable as it lay); everything else reads the class and its payload.
struct Operand {
    uint32_t type = VM_TYPE_DOUBLE;
    uint8_t cls = CLS_OTHER;
    bool variable = false;
    double d = 0;
    int64_t i = 0;
    RefCountedString* s = nullptr;
    RValue value{};
    uint32_t kind = VALUE_UNDEFINED; // a variable's kind

    Operand() {
        RValue_InitUndefined(&value);
        value.flags = 0;
    }
    ~Operand() { RValue_ReleaseNoexcept(&value); }
    Operand(const Operand&) = delete;
    Operand& operator=(const Operand&) = delete;

    // Gives the string reference away (a result took it).
    void Disown() {
        RValue_InitUndefined(&value);
        s = nullptr;
    }
};
// The class and payload of a 16-byte value (a variable operand).
void Classify(Operand* o, const RValue& v);
// Reads the item of `type` at `at` into o; the item's references pass to o.
void Take(Operand* o, uint32_t type, const uint8_t* at);

inline const char* TextOf(const RefCountedString* s) {
    return s && s->text ? s->text : "";
}
inline uint32_t LengthOf(const RefCountedString* s) {
    return s && s->text ? RefString_Length(s) : 0;
}

inline bool IsInteger(uint8_t cls) {
    return cls == CLS_INT32 || cls == CLS_INT64 || cls == CLS_BOOL;
}
inline bool IsNumber(uint8_t cls) {
    return cls == CLS_DOUBLE || IsInteger(cls);
}
inline double AsDouble(const Operand& o) {
    return o.cls == CLS_DOUBLE || o.cls == CLS_FLOAT ? o.d : static_cast<double>(o.i);
}
// Doubles truncated toward zero as the processor does it (NaN and out-of-range: the smallest).
inline int64_t AsInt64(const Operand& o) {
    return o.cls == CLS_DOUBLE || o.cls == CLS_FLOAT ? Real_TruncToInt64(o.d) : o.i;
}

using namespace wrapping_int; // the integer arithmetic, wrapping in its width

// The low 32 bits of a result computed in 64 unsigned bits.
inline int32_t Wrap32(uint64_t v) {
    return static_cast<int32_t>(static_cast<uint32_t>(v));
}

// --- results: the item of their type, or a 16-byte value when a variable took part -------------
enum ResultType : uint8_t { RES_DOUBLE, RES_INT32, RES_INT64, RES_BOOL, RES_STRING };

struct Result {
    ResultType type = RES_DOUBLE;
    double d = 0;
    int64_t i = 0;
    RefCountedString* s = nullptr; // owned
};
// Pushes the result at sp -> the new stack position.
uint8_t* Push(uint8_t* sp, const Result& r, bool asValue);

// A new record holding `a` then `b` (a null record is the empty text); null, after a report, when
// the length does not fit a record or the allocation failed.
RefCountedString* Concatenate(const RefCountedString* a, const RefCountedString* b);
// A new record holding the formatted text (at most 63 bytes).
RefCountedString* Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

} // namespace vm_values
