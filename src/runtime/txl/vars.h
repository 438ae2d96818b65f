// Variable references of compiled scripts: a variable of an object (self, other, a struct), an
// element of one, a global, and a member of any value (a.b). A reference reads when it converts to
// a Value and writes when assigned; compound assignments read, combine and write back. Every access
// goes through the runtime's variable operations, so built-in instance variables run their getters
// and setters, property objects their accessors, and the container stack sees every store.
#pragma once

#include <cstdint>

#include "runtime/array.h"
#include "runtime/compiled_code.h"
#include "runtime/txl/value.h"

class BRObjectBase;

namespace txl {

// Reads variable `id` (element `index`, or the whole value) of an object; an unset variable
// raises "Variable %s.%s(%d, %d) not set before reading it.".
Value ReadVariable(BRObjectBase* object, int32_t id, int32_t index);
void WriteVariable(BRObjectBase* object, int32_t id, int32_t index, const RValue& value);
Value ReadGlobal(int32_t id, int32_t index);
void WriteGlobal(int32_t id, int32_t index, const RValue& value);
Value ReadMember(const RValue& holder, int32_t id, int32_t index);
void WriteMember(const RValue& holder, int32_t id, int32_t index, const RValue& value);

// Assignment and compound assignment for any reference type with Get() and Set().
#define TXL_COMPOUND_OPS(Ref)                                                                                \
    Ref& operator=(const RValue& v) {                                                                        \
        Set(v);                                                                                              \
        return *this;                                                                                        \
    }                                                                                                        \
    Ref& operator=(double v) {                                                                               \
        Set(Value(v));                                                                                       \
        return *this;                                                                                        \
    }                                                                                                        \
    Ref& operator=(int v) {                                                                                  \
        Set(Value(v));                                                                                       \
        return *this;                                                                                        \
    }                                                                                                        \
    Ref& operator=(bool v) {                                                                                 \
        Set(Value(v));                                                                                       \
        return *this;                                                                                        \
    }                                                                                                        \
    Ref& operator=(const char* v) {                                                                          \
        Set(Value(v));                                                                                       \
        return *this;                                                                                        \
    }                                                                                                        \
    Ref& operator=(const Ref& other) {                                                                       \
        return *this = other.Get();                                                                          \
    }                                                                                                        \
    Ref& operator+=(const RValue& r) {                                                                       \
        Value v = Get();                                                                                     \
        v += r;                                                                                              \
        Set(v);                                                                                              \
        return *this;                                                                                        \
    }                                                                                                        \
    Ref& operator-=(const RValue& r) {                                                                       \
        Value v = Get();                                                                                     \
        v -= r;                                                                                              \
        Set(v);                                                                                              \
        return *this;                                                                                        \
    }                                                                                                        \
    Ref& operator*=(const RValue& r) {                                                                       \
        Value v = Get();                                                                                     \
        v *= r;                                                                                              \
        Set(v);                                                                                              \
        return *this;                                                                                        \
    }                                                                                                        \
    Ref& operator/=(const RValue& r) {                                                                       \
        Value v = Get();                                                                                     \
        v /= r;                                                                                              \
        Set(v);                                                                                              \
        return *this;                                                                                        \
    }                                                                                                        \
    Ref& operator%=(const RValue& r) {                                                                       \
        Value v = Get();                                                                                     \
        v %= r;                                                                                              \
        Set(v);                                                                                              \
        return *this;                                                                                        \
    }                                                                                                        \
    Ref& operator+=(double k) {                                                                              \
        Value v = Get();                                                                                     \
        v += k;                                                                                              \
        Set(v);                                                                                              \
        return *this;                                                                                        \
    }                                                                                                        \
    Ref& operator-=(double k) {                                                                              \
        Value v = Get();                                                                                     \
        v -= k;                                                                                              \
        Set(v);                                                                                              \
        return *this;                                                                                        \
    }                                                                                                        \
    Ref& operator*=(double k) {                                                                              \
        return *this *= Value(k);                                                                            \
    }                                                                                                        \
    Ref& operator/=(double k) {                                                                              \
        return *this /= Value(k);                                                                            \
    }                                                                                                        \
    Ref& operator++() {                                                                                      \
        Value v = Get();                                                                                     \
        ++v;                                                                                                 \
        Set(v);                                                                                              \
        return *this;                                                                                        \
    }                                                                                                        \
    Ref& operator--() {                                                                                      \
        Value v = Get();                                                                                     \
        --v;                                                                                                 \
        Set(v);                                                                                              \
        return *this;                                                                                        \
    }                                                                                                        \
    Value operator++(int) {                                                                                  \
        Value old = Get();                                                                                   \
        Value v = old;                                                                                       \
        ++v;                                                                                                 \
        Set(v);                                                                                              \
        return old;                                                                                          \
    }                                                                                                        \
    Value operator--(int) {                                                                                  \
        Value old = Get();                                                                                   \
        Value v = old;                                                                                       \
        --v;                                                                                                 \
        Set(v);                                                                                              \
        return old;                                                                                          \
    }                                                                                                        \
    operator Value() const {                                                                                 \
        return Get();                                                                                        \
    }                                                                                                        \
    explicit operator bool() const {                                                                         \
        return Get().Truthy();                                                                               \
    }

// An element of an object's array variable: obj.name[index].
class ElementRef {
public:
    ElementRef(BRObjectBase* object, const NameSlot& slot, int32_t index)
        : object_(object), slot_(slot), index_(index) {}
    Value Get() const { return ReadVariable(object_, slot_.id, index_); }
    void Set(const RValue& v) const { WriteVariable(object_, slot_.id, index_, v); }
    TXL_COMPOUND_OPS(ElementRef)

private:
    BRObjectBase* object_;
    const NameSlot& slot_;
    int32_t index_;
};

// A variable of an object: self.name, other.name, a struct's name.
class VarRef {
public:
    VarRef(BRObjectBase* object, const NameSlot& slot) : object_(object), slot_(slot) {}
    Value Get() const { return ReadVariable(object_, slot_.id, ARRAY_INDEX_WHOLE); }
    void Set(const RValue& v) const { WriteVariable(object_, slot_.id, ARRAY_INDEX_WHOLE, v); }
    ElementRef operator[](int32_t index) const { return ElementRef(object_, slot_, index); }
    ElementRef operator[](const RValue& index) const {
        return ElementRef(object_, slot_, RValue_AsInt32(&index));
    }
    TXL_COMPOUND_OPS(VarRef)

private:
    BRObjectBase* object_;
    const NameSlot& slot_;
};

// A global variable, element `index` or the whole value.
class GlobalRef {
public:
    explicit GlobalRef(const NameSlot& slot, int32_t index = ARRAY_INDEX_WHOLE)
        : slot_(slot), index_(index) {}
    Value Get() const { return ReadGlobal(slot_.id, index_); }
    void Set(const RValue& v) const { WriteGlobal(slot_.id, index_, v); }
    GlobalRef operator[](int32_t index) const { return GlobalRef(slot_, index); }
    GlobalRef operator[](const RValue& index) const { return GlobalRef(slot_, RValue_AsInt32(&index)); }
    TXL_COMPOUND_OPS(GlobalRef)

private:
    const NameSlot& slot_;
    int32_t index_;
};

// A member of a value (a.b, a.b[i]): a struct or instance value, or a number naming a target.
class MemberRef {
public:
    MemberRef(const RValue& holder, const NameSlot& slot, int32_t index = ARRAY_INDEX_WHOLE)
        : holder_(holder), slot_(slot), index_(index) {}
    Value Get() const { return ReadMember(holder_, slot_.id, index_); }
    void Set(const RValue& v) const { WriteMember(holder_, slot_.id, index_, v); }
    MemberRef operator[](int32_t index) const { return MemberRef(holder_, slot_, index); }
    MemberRef operator[](const RValue& index) const {
        return MemberRef(holder_, slot_, RValue_AsInt32(&index));
    }
    TXL_COMPOUND_OPS(MemberRef)

private:
    Value holder_; // kept alive for the reference's lifetime
    const NameSlot& slot_;
    int32_t index_;
};

inline GlobalRef Global(const NameSlot& slot) {
    return GlobalRef(slot);
}
inline MemberRef Member(const RValue& holder, const NameSlot& slot) {
    return MemberRef(holder, slot);
}

// Element i of an array value (a[i] where a is a value, not a variable).
Value Element(const RValue& array, int32_t index);
// Stores into element i of the array held by `target` (copy-on-write and growth as the runtime does).
void SetElement(RValue& target, int32_t index, const RValue& value);
// The length of an array value (0 for anything else).
int32_t Length(const RValue& array);

} // namespace txl
