// Plain values for tests: each returns a value that holds nothing to release.
#pragma once

#include <cstdint>

#include "runtime/value.h"

inline RValue Real(double d) {
    RValue v{};
    RValue_InitReal(&v, d);
    return v;
}
inline RValue Bool(bool b) {
    RValue v{};
    RValue_InitBool(&v, b);
    return v;
}
inline RValue Int32(int32_t i) {
    RValue v{};
    RValue_InitInt32(&v, i);
    return v;
}
inline RValue Int64(int64_t i) {
    RValue v{};
    RValue_InitInt64(&v, i);
    return v;
}
inline RValue Undef() {
    RValue v{};
    RValue_InitUndefined(&v);
    return v;
}
inline RValue Unset() {
    RValue v{};
    RValue_InitUnset(&v);
    return v;
}
inline RValue Ref(int32_t type, int32_t index) {
    RValue v{};
    RValue_InitRefValue(&v, type, index);
    return v;
}
// Any kind with a raw payload.
inline RValue Kind(uint32_t kind, int64_t payload = 0) {
    RValue v{};
    v.v64 = payload;
    v.kind = kind;
    return v;
}
