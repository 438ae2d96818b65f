// The authoring layer's value: an RValue that owns its payload for the life of a C++ object, so
// compiled scripts hold temporaries without releasing them by hand. Copying takes a reference,
// assigning releases the old payload (RValue_Assign), destruction releases (also on the unwinding
// path of a script exception). Operators call the runtime's operator forms, so the kind rules,
// the epsilon and the error texts are exactly those of the runtime.
#pragma once

#include <cstdint>
#include <utility>

#include "runtime/conversions.h"
#include "runtime/operators.h"
#include "runtime/string_record.h"
#include "runtime/value.h"

namespace txl {

struct Undefined {};
inline constexpr Undefined undefined{};

class Value : public RValue {
public:
    Value() {
        v64 = 0;
        flags = 0;
        kind = VALUE_UNDEFINED;
    }
    Value(Undefined) : Value() {}
    Value(double d) {
        val = d;
        flags = 0;
        kind = VALUE_REAL;
    }
    Value(int d) : Value(static_cast<double>(d)) {}
    Value(int64_t d) : Value(static_cast<double>(d)) {}
    Value(bool b) {
        val = b ? 1.0 : 0.0;
        flags = 0;
        kind = VALUE_BOOL;
    }
    Value(const char* text) {
        v64 = 0;
        flags = 0;
        kind = VALUE_UNDEFINED;
        RValue_SetString(this, text);
    }
    Value(const RValue& other) {
        RValue_CopyInit(this, &other);
        flags = 0;
    }
    Value(const Value& other) : Value(static_cast<const RValue&>(other)) {}
    Value(Value&& other) noexcept {
        RValue_CopyBits(this, &other);
        other.v64 = 0;
        other.kind = VALUE_UNDEFINED;
    }
    // Releases without handing out the value's own address (a string by its record, other kinds
    // through a copy of the bits): a value whose kind the compiler knows (a number just made) then
    // costs nothing to destroy.
    ~Value() {
        if (!Kind_IsReference(kind)) return;
        if (kind == VALUE_STRING) {
            if (pString) RefString_Release(pString);
            return;
        }
        if (kind == VALUE_OBJECT) return; // a collected object: nothing is counted
        RValue dying;
        RValue_CopyBits(&dying, this);
        RValue_FreePayloadSlow(&dying);
    }

    Value& operator=(const RValue& other) {
        RValue_Assign(this, &other);
        return *this;
    }
    Value& operator=(const Value& other) { return *this = static_cast<const RValue&>(other); }
    Value& operator=(Value&& other) noexcept {
        if (this != &other) {
            RValue_Release(this);
            RValue_CopyBits(this, &other);
            other.v64 = 0;
            other.kind = VALUE_UNDEFINED;
        }
        return *this;
    }

    // Takes ownership of a value that already holds a reference (a built-in's result).
    static Value Adopt(RValue& owned) {
        Value v;
        RValue_CopyBits(&v, &owned);
        owned.v64 = 0;
        owned.kind = VALUE_UNDEFINED;
        return v;
    }
    // Gives the payload to `out`, which must hold nothing to release.
    void MoveTo(RValue& out) {
        RValue_CopyBits(&out, this);
        v64 = 0;
        kind = VALUE_UNDEFINED;
    }

    bool IsUndefined() const { return kind == VALUE_UNDEFINED; }
    double Real() const { return RValue_AsReal(this); }
    int32_t Int() const { return RValue_AsInt32(this); }
    int64_t Int64() const { return RValue_AsInt64(this); }
    bool Truthy() const { return kind == VALUE_REAL ? val > 0.5 : RValue_AsBool(this); }
    explicit operator bool() const { return Truthy(); }
    const char* Text() const { return RValue_GetCString(this); }

    Value& operator+=(const RValue& r) {
        RValue_OpAddAssign(this, &r);
        return *this;
    }
    Value& operator-=(const RValue& r) {
        RValue_OpSubAssign(this, &r);
        return *this;
    }
    Value& operator*=(const RValue& r) {
        RValue_OpMulAssign(this, &r);
        return *this;
    }
    Value& operator/=(const RValue& r) {
        RValue_OpDivAssign(this, &r);
        return *this;
    }
    Value& operator%=(const RValue& r) {
        RValue_OpModAssign(this, &r);
        return *this;
    }
    Value& operator+=(double k) {
        RValue_OpAddAssignReal(this, k);
        return *this;
    }
    Value& operator-=(double k) {
        const RValue kv{{.val = k}, 0, VALUE_REAL};
        RValue_OpSubAssign(this, &kv);
        return *this;
    }
    Value& operator++() {
        RValue_OpIncrement(this);
        return *this;
    }
    Value& operator--() {
        RValue_OpDecrement(this);
        return *this;
    }
    Value operator++(int) {
        Value old = *this;
        RValue_OpIncrement(this);
        return old;
    }
    Value operator--(int) {
        Value old = *this;
        RValue_OpDecrement(this);
        return old;
    }
};

static_assert(sizeof(Value) == sizeof(RValue), "a Value is an RValue: arrays of them pass as RValue arrays");

// A binary form writes into uninitialised storage; a Value starts undefined with nothing to release.
#define TXL_BINARY(op, fn)                                                                                   \
    inline Value operator op(const RValue& a, const RValue& b) {                                             \
        Value r;                                                                                             \
        fn(&r, &a, &b);                                                                                      \
        return r;                                                                                            \
    }                                                                                                        \
    inline Value operator op(const RValue& a, double k) {                                                    \
        return a op Value(k);                                                                                \
    }                                                                                                        \
    inline Value operator op(double k, const RValue& b) {                                                    \
        return Value(k) op b;                                                                                \
    }
TXL_BINARY(+, RValue_OpAdd)
TXL_BINARY(-, RValue_OpSub)
TXL_BINARY(*, RValue_OpMul)
TXL_BINARY(/, RValue_OpDiv)
TXL_BINARY(%, RValue_OpMod)
#undef TXL_BINARY

inline Value operator-(const RValue& a) {
    return Value(0.0) - a;
}
// Text operands: concatenation and comparison with a literal.
inline Value operator+(const RValue& a, const char* text) {
    return a + Value(text);
}
inline Value operator+(const char* text, const RValue& b) {
    return Value(text) + b;
}
// A temporary on the left is held by nothing else, so a + b can append to it: for strings the
// text grows in place instead of being copied into a new record (string(x) + "," + ...).
inline Value operator+(Value&& a, const RValue& b) {
    if (a.kind != VALUE_STRING || b.kind != VALUE_STRING) return static_cast<const RValue&>(a) + b;
    RValue_OpAddAssign(&a, &b);
    return std::move(a);
}
inline Value operator+(Value&& a, const char* text) {
    if (a.kind != VALUE_STRING) return static_cast<const RValue&>(a) + text;
    RefString_Append(&a, text, text ? static_cast<uint32_t>(__builtin_strlen(text)) : 0);
    return std::move(a);
}

#define TXL_COMPARE(op, fn)                                                                                  \
    inline bool operator op(const RValue& a, const RValue& b) {                                              \
        return fn(&a, &b);                                                                                   \
    }                                                                                                        \
    inline bool operator op(const RValue& a, double k) {                                                     \
        Value kv(k);                                                                                         \
        return fn(&a, &kv);                                                                                  \
    }                                                                                                        \
    inline bool operator op(double k, const RValue& b) {                                                     \
        Value kv(k);                                                                                         \
        return fn(&kv, &b);                                                                                  \
    }
TXL_COMPARE(==, RValue_OpEqual)
TXL_COMPARE(!=, RValue_OpNotEqual)
TXL_COMPARE(<, RValue_OpLess)
TXL_COMPARE(<=, RValue_OpLessEqual)
TXL_COMPARE(>, RValue_OpGreater)
TXL_COMPARE(>=, RValue_OpGreaterEqual)
#undef TXL_COMPARE
inline bool operator==(const RValue& a, const char* text) {
    return a == Value(text);
}
inline bool operator!=(const RValue& a, const char* text) {
    return a != Value(text);
}

// `div`
inline Value Div(const RValue& a, const RValue& b) {
    Value r;
    RValue_OpIntDiv(&r, &a, &b);
    return r;
}

} // namespace txl
