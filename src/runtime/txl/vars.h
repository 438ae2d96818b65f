// Variable references of compiled scripts: a variable of an object (self, other, a struct), an
// element of one, a global, and a member of any value (a.b). A reference reads when it converts to
// a Value and writes when assigned; compound assignments read, combine and write back. Every access
// goes through the runtime's variable operations, so built-in instance variables run their setters
// (and their getters, but for those whose getter only reads a float field: that field is read as
// the getter would give it), property objects their accessors, and the container stack sees every
// store.
//
// Operators take references as they stand and read them inside the operator: a variable whose cell
// can be read as it is (runtime/variable_access.h: Variable_ReadableCell) is used in place, without
// a copy, and `x += y` on two such numbers changes the cell itself; a built-in held in a field is
// read into the operator's scratch value, and `x += y` on it writes the sum through its setter.
// When any operand needs the full read (a getter, a property object, an unset variable and its
// error...), every operand is read in full, left to right, as written; the in-place reads run no
// script code, so both ways give the same result.
#pragma once

#include <concepts>
#include <cstdint>
#include <memory>
#include <type_traits>

#include "runtime/array.h"
#include "runtime/array_element.h"
#include "runtime/compiled_code.h"
#include "runtime/txl/value.h"
#include "runtime/variable_access.h"
#include "runtime/variable_layout.h"

class BRObjectBase;

namespace txl {

// Reads variable `id` (element `index`, or the whole value) of an object; an unset variable
// raises "Variable %s.%s(%d, %d) not set before reading it.".
Value ReadVariable(BRObjectBase* object, int32_t id, int32_t index);
void WriteVariable(BRObjectBase* object, int32_t id, int32_t index, const RValue& value);
Value ReadGlobal(int32_t id, int32_t index);
void WriteGlobal(int32_t id, int32_t index, const RValue& value);
// The same by slot: a whole value into a plain global that holds one goes into its cell in place.
void WriteGlobalSlot(const NameSlot& slot, int32_t index, const RValue& value);
Value ReadMember(const RValue& holder, int32_t id, int32_t index);
void WriteMember(const RValue& holder, int32_t id, int32_t index, const RValue& value);

// --- operands --------------------------------------------------------------------------------------

// A reference: Get() reads it in full; TryPeek gives the value to read in place, running nothing,
// or false when only Get() can answer.
template <class T>
concept Reference = requires(const T& r, const RValue** out) {
    { r.TryPeek(out) } -> std::same_as<bool>;
    { r.Get() } -> std::same_as<Value>;
};
template <class T>
concept Operand = Reference<T> || std::is_base_of_v<RValue, T>;
// Operators with one scalar side also require a class type while deducing: some compilers form the
// declaration before checking the constraints, and an operator of only scalar parameters is ill-formed
// rather than a substitution failure.
template <class T>
using ClassType = std::enable_if_t<std::is_class_v<T>, int>;

template <Operand T>
[[gnu::always_inline]] inline bool Peek(const T& operand, const RValue** out) {
    if constexpr (Reference<T>) {
        return operand.TryPeek(out);
    } else {
        *out = &operand;
        return true;
    }
}
// The same where the operator gives a scratch value: a reference that reads a number without a
// cell of its own (an instance's built-in held in a field) makes it there.
template <Operand T>
[[gnu::always_inline]] inline bool Peek(const T& operand, const RValue** out, RValue* scratch) {
    if constexpr (requires { operand.TryPeek(out, scratch); }) {
        return operand.TryPeek(out, scratch);
    } else {
        return Peek(operand, out);
    }
}
// An operand as it stands where that takes no call: a value itself, a reference's hinted number
// (HintedReal), else null. Operators try it first: with no call before it, what one lookup found
// stays known to the code after it.
template <class T>
concept Quick = !Reference<T> || requires(const T& r) {
    { r.HintedReal() } -> std::same_as<const RValue*>;
};
template <Operand T>
[[gnu::always_inline]] inline const RValue* QuickOperand(const T& operand) {
    if constexpr (Reference<T>) {
        return operand.HintedReal();
    } else {
        return &operand;
    }
}
// The full read: a reference's Get() into `held`; a value is used as it is.
template <Operand T>
inline const RValue* Read(const T& operand, Value& held) {
    if constexpr (Reference<T>) {
        // `held` is a fresh undefined value (nothing to release): the read is made right into it,
        // so its words are not copied again (a getter's narrower stores would then stall the copy).
        std::construct_at(&held, operand.Get());
        return &held;
    } else {
        return &operand;
    }
}

inline RValue RealConstant(double k) {
    RValue v;
    v.val = k;
    v.flags = 0;
    v.kind = VALUE_REAL;
    return v;
}

// How an operand reaches the full (out-of-line) paths: a small reference (VarRef: an object and a
// slot) by value, so the in-place path never has to keep it in memory; anything else by reference.
template <class T>
using Passed = std::conditional_t<std::is_trivially_copy_constructible_v<T> &&
                                      std::is_trivially_destructible_v<T> && sizeof(T) <= 16,
                                  T, const T&>;

// Applies a binary form to two operands: in place when both can be, else both read in full.
template <Operand A, Operand B, class F>
[[gnu::noinline]] RValue ApplyRead(Passed<A> a, Passed<B> b, F form) {
    Value r, ha, hb;
    const RValue* pa = Read(a, ha);
    const RValue* pb = Read(b, hb);
    form(&r, pa, pb);
    RValue out; // handed back as bits: the caller's result never has its address passed out
    r.MoveTo(out);
    return out;
}
// The form on two operands that are not both numbers, out of line, its result handed back as bits.
template <class F>
[[gnu::noinline]] RValue ApplyOther(const RValue* pa, const RValue* pb, F form) {
    Value r;
    form(&r, pa, pb);
    RValue out;
    r.MoveTo(out);
    return out;
}
// An operand for ApplyOther and ApplyRead: a value (a temporary of the caller) goes as a copy of
// its bits, so its address is never handed out and compiled code can keep it out of memory; a
// reference goes as it is.
template <Operand T>
[[gnu::always_inline]] inline const RValue* OtherOperand(const RValue* peeked, RValue& copy) {
    if constexpr (Reference<T>) {
        return peeked;
    } else {
        RValue_CopyBits(&copy, peeked);
        return &copy;
    }
}
template <Operand T>
using ReadOperand = std::conditional_t<Reference<T>, T, RValue>;
template <Operand T>
[[gnu::always_inline]] inline decltype(auto) ReadBits(const T& operand) {
    if constexpr (Reference<T>) {
        return static_cast<const T&>(operand);
    } else {
        RValue copy;
        RValue_CopyBits(&copy, &operand);
        return copy;
    }
}
// The form on two operands read in place: two numbers take the form's number row with the result
// made in registers; anything else goes out of line.
template <Operand A, Operand B, class F>
[[gnu::always_inline]] inline Value ApplyPeeked(const RValue* pa, const RValue* pb, F form) {
    if (RValue_BothReal(pa, pb)) [[likely]] {
        RValue out;
        form(&out, pa, pb);
        return Value::Adopt(out);
    }
    RValue ca, cb;
    RValue other = ApplyOther(OtherOperand<A>(pa, ca), OtherOperand<B>(pb, cb), form);
    return Value::Adopt(other);
}
template <Operand A, Operand B, class F>
[[gnu::always_inline]] inline Value Apply(const A& a, const B& b, F form) {
    if constexpr (Quick<A> && Quick<B>) {
        const RValue* qa = QuickOperand(a);
        const RValue* qb = qa ? QuickOperand(b) : nullptr;
        if (qb) [[likely]]
            return ApplyPeeked<A, B>(qa, qb, form);
    }
    const RValue *pa, *pb;
    RValue sa, sb;
    if (Peek(a, &pa, &sa) && Peek(b, &pb, &sb)) return ApplyPeeked<A, B>(pa, pb, form);
    RValue read = ApplyRead<ReadOperand<A>, ReadOperand<B>>(ReadBits<A>(a), ReadBits<B>(b), form);
    return Value::Adopt(read);
}
// The same with a number constant on one side (left when constantLeft). The constant is made only
// where the form runs, after the reference has been looked up, so it stays in registers.
template <class F>
[[gnu::always_inline]] inline Value ApplyWithConstant(const RValue* pa, double k, bool constantLeft, F form) {
    const RValue kv = RealConstant(k);
    Value r;
    if (constantLeft)
        form(&r, &kv, pa);
    else
        form(&r, pa, &kv);
    return r;
}
template <Reference A, class F>
[[gnu::noinline]] Value ApplyConstantRead(Passed<A> a, double k, bool constantLeft, F form) {
    Value held;
    const RValue* pa = Read(a, held);
    return ApplyWithConstant(pa, k, constantLeft, form);
}
template <Reference A, class F>
[[gnu::always_inline]] inline Value ApplyConstant(const A& a, double k, bool constantLeft, F form) {
    if constexpr (Quick<A>) {
        if (const RValue* qa = QuickOperand(a)) [[likely]]
            return ApplyWithConstant(qa, k, constantLeft, form);
    }
    const RValue* pa;
    RValue sa;
    if (Peek(a, &pa, &sa)) [[likely]]
        return ApplyWithConstant(pa, k, constantLeft, form);
    return ApplyConstantRead<A>(a, k, constantLeft, form);
}
template <Operand A, Operand B, class F>
[[gnu::noinline]] bool TestRead(Passed<A> a, Passed<B> b, F compare) {
    Value ha, hb;
    const RValue* pa = Read(a, ha);
    const RValue* pb = Read(b, hb);
    return compare(pa, pb);
}
// `reals` is the comparison's row for two numbers, taken when both operands hold one.
template <Operand A, Operand B, class F, class G>
[[gnu::always_inline]] inline bool Test(const A& a, const B& b, F compare, G reals) {
    if constexpr (Quick<A> && Quick<B>) {
        const RValue* qa = QuickOperand(a);
        const RValue* qb = qa ? QuickOperand(b) : nullptr;
        if (qb) [[likely]] {
            if (RValue_BothReal(qa, qb)) [[likely]]
                return reals(qa->val, qb->val);
            return compare(qa, qb);
        }
    }
    const RValue *pa, *pb;
    RValue sa, sb;
    if (Peek(a, &pa, &sa) && Peek(b, &pb, &sb)) [[likely]] {
        if (RValue_BothReal(pa, pb)) [[likely]]
            return reals(pa->val, pb->val);
        return compare(pa, pb);
    }
    return TestRead<A, B>(a, b, compare);
}
template <Reference A, class F>
[[gnu::noinline]] bool TestConstantRead(Passed<A> a, double k, bool constantLeft, F compare) {
    Value held;
    const RValue* pa = Read(a, held);
    const RValue kv = RealConstant(k);
    return constantLeft ? compare(&kv, pa) : compare(pa, &kv);
}
template <Reference A, class F, class G>
[[gnu::always_inline]] inline bool TestConstant(const A& a, double k, bool constantLeft, F compare, G reals) {
    if constexpr (Quick<A>) {
        if (const RValue* qa = QuickOperand(a)) [[likely]]
            return constantLeft ? reals(k, qa->val) : reals(qa->val, k);
    }
    const RValue* pa;
    RValue sa;
    if (Peek(a, &pa, &sa)) [[likely]] {
        if (pa->kind == VALUE_REAL) [[likely]]
            return constantLeft ? reals(k, pa->val) : reals(pa->val, k);
        const RValue kv = RealConstant(k);
        return constantLeft ? compare(&kv, pa) : compare(pa, &kv);
    }
    return TestConstantRead<A>(a, k, constantLeft, compare);
}

// Operators with at least one reference operand (two values use value.h's).
#define TXL_REF_BINARY(op, fn)                                                                               \
    template <Operand A, Operand B>                                                                          \
    requires(Reference<A> || Reference<B>) [[gnu::always_inline]] inline Value operator op(const A& a,       \
                                                                                           const B& b) {     \
        return Apply(a, b, [](RValue* r, const RValue* x, const RValue* y) { fn(r, x, y); });                \
    }                                                                                                        \
    template <Reference A>                                                                                   \
    [[gnu::always_inline]] inline Value operator op(const A& a, double k) {                                  \
        return ApplyConstant(a, k, false, [](RValue* r, const RValue* x, const RValue* y) { fn(r, x, y); }); \
    }                                                                                                        \
    template <Reference B>                                                                                   \
    [[gnu::always_inline]] inline Value operator op(double k, const B& b) {                                  \
        return ApplyConstant(b, k, true, [](RValue* r, const RValue* x, const RValue* y) { fn(r, x, y); });  \
    }                                                                                                        \
    /* An int constant is a number too (and a literal 0 no text pointer). */                                 \
    template <Reference A>                                                                                   \
    [[gnu::always_inline]] inline Value operator op(const A& a, int k) {                                     \
        return a op static_cast<double>(k);                                                                  \
    }                                                                                                        \
    template <Reference B>                                                                                   \
    [[gnu::always_inline]] inline Value operator op(int k, const B& b) {                                     \
        return static_cast<double>(k) op b;                                                                  \
    }
TXL_REF_BINARY(+, RValue_OpAdd)
TXL_REF_BINARY(-, RValue_OpSub)
TXL_REF_BINARY(*, RValue_OpMul)
TXL_REF_BINARY(/, RValue_OpDiv)
TXL_REF_BINARY(%, RValue_OpMod)
#undef TXL_REF_BINARY

// A temporary string on the left grows in place (value.h); a reference on the right is read first.
template <Reference B>
[[gnu::always_inline]] inline Value operator+(Value&& a, const B& b) {
    if (a.kind != VALUE_STRING) return static_cast<const Value&>(a) + b;
    // The text moves into a local that the append may hand out, so the temporary never is.
    Value text(std::move(a));
    const Value held = b.Get();
    return std::move(text) + static_cast<const RValue&>(held);
}

template <Reference A>
[[gnu::always_inline]] inline Value operator-(const A& a) {
    return 0.0 - a;
}
template <Reference A>
inline Value operator+(const A& a, const char* text) {
    return a.Get() + text;
}

#define TXL_REF_COMPARE(op, fn, reals)                                                                       \
    template <Operand A, Operand B>                                                                          \
    requires(Reference<A> || Reference<B>) [[gnu::always_inline]] inline bool operator op(const A& a,        \
                                                                                          const B& b) {      \
        return Test(                                                                                         \
            a, b, [](const RValue* x, const RValue* y) { return fn(x, y); },                                 \
            [](double x, double y) { return reals(x, y); });                                                 \
    }                                                                                                        \
    template <Reference A, ClassType<A> = 0>                                                                 \
    [[gnu::always_inline]] inline bool operator op(const A& a, double k) {                                   \
        return TestConstant(                                                                                 \
            a, k, false, [](const RValue* x, const RValue* y) { return fn(x, y); },                          \
            [](double x, double y) { return reals(x, y); });                                                 \
    }                                                                                                        \
    template <Reference B, ClassType<B> = 0>                                                                 \
    [[gnu::always_inline]] inline bool operator op(double k, const B& b) {                                   \
        return TestConstant(                                                                                 \
            b, k, true, [](const RValue* x, const RValue* y) { return fn(x, y); },                           \
            [](double x, double y) { return reals(x, y); });                                                 \
    }                                                                                                        \
    template <Reference A, ClassType<A> = 0>                                                                 \
    [[gnu::always_inline]] inline bool operator op(const A& a, int k) {                                      \
        return a op static_cast<double>(k);                                                                  \
    }                                                                                                        \
    template <Reference B, ClassType<B> = 0>                                                                 \
    [[gnu::always_inline]] inline bool operator op(int k, const B& b) {                                      \
        return static_cast<double>(k) op b;                                                                  \
    }
TXL_REF_COMPARE(==, RValue_OpEqual, Reals_Equal)
TXL_REF_COMPARE(!=, RValue_OpNotEqual, Reals_NotEqual)
TXL_REF_COMPARE(<, RValue_OpLess, Reals_Less)
TXL_REF_COMPARE(<=, RValue_OpLessEqual, Reals_LessEqual)
TXL_REF_COMPARE(>, RValue_OpGreater, Reals_Greater)
TXL_REF_COMPARE(>=, RValue_OpGreaterEqual, Reals_GreaterEqual)
#undef TXL_REF_COMPARE
template <Reference A>
inline bool operator==(const A& a, const char* text) {
    return a.Get() == text;
}
template <Reference A>
inline bool operator!=(const A& a, const char* text) {
    return a.Get() != text;
}

// --- arguments -------------------------------------------------------------------------------------

// An argument of a compiled script (Script::Arg): the caller's value, or undefined when not passed.
// Operators read it in place; Get() and the conversions copy it (property flags dropped).
class ArgRef {
public:
    explicit ArgRef(const RValue* value) : value_(value) {}
    Value Get() const { return value_ ? Value(*value_) : Value(); }
    [[gnu::always_inline]] bool TryPeek(const RValue** out) const {
        // A value carrying property flags is copied (Get) so none reach an operator's result.
        if (!value_ || value_->flags != 0) return false;
        *out = value_;
        return true;
    }
    operator Value() const { return Get(); }
    bool IsUndefined() const { return !value_ || value_->kind == VALUE_UNDEFINED; }
    double Real() const { return Get().Real(); }
    int32_t Int() const { return Get().Int(); }
    int64_t Int64() const { return Get().Int64(); }
    bool Truthy() const { return Get().Truthy(); }
    explicit operator bool() const { return Truthy(); }
    const char* Text() const { return value_ ? RValue_GetCString(value_) : EmptyText(); }

private:
    const RValue* value_; // null: not passed
};

// --- assignment ------------------------------------------------------------------------------------

// The full compound assignment: the right side read first, then the variable, combined and written.
template <class Ref, Operand T, class F>
[[gnu::noinline]] void Combine(Passed<Ref> ref, Passed<T> r, F combine) {
    Value held;
    const RValue* rv = Read(r, held);
    Value v = ref.Get();
    combine(v, *rv);
    ref.Set(v);
}
template <class Ref, class F>
[[gnu::noinline]] void CombineConstant(Passed<Ref> ref, double k, F combine) {
    const RValue kv = RealConstant(k);
    Combine<Ref, RValue>(ref, kv, combine);
}

// Assignment and compound assignment for a reference type with Get(), Set() and TrySet() (a store
// that runs nothing, or false). A compound assignment reads the right side first, then the
// variable, combines and writes back; two numbers in place go through TryUpdate (false: the full
// path).
#define TXL_COMPOUND_OP(Ref, op, inplace)                                                                    \
    template <Operand T>                                                                                     \
    [[gnu::always_inline]] Ref& operator op(const T& r) {                                                    \
        if constexpr (Quick<T>) {                                                                            \
            const RValue* fast = QuickOperand(r);                                                            \
            if (fast && fast->kind == VALUE_REAL) [[likely]] {                                               \
                const double k = fast->val;                                                                  \
                if (TryUpdate([k](double& x) { x inplace k; })) [[likely]]                                   \
                    return *this;                                                                            \
                Combine<Ref, T>(*this, r, [](Value& v, const RValue& x) { v op x; });                        \
                return *this;                                                                                \
            }                                                                                                \
        }                                                                                                    \
        const RValue* rv;                                                                                    \
        RValue scratch;                                                                                      \
        if (Peek(r, &rv, &scratch) && rv->kind == VALUE_REAL) {                                              \
            const double k = rv->val;                                                                        \
            if (TryUpdate([k](double& x) { x inplace k; })) [[likely]]                                       \
                return *this;                                                                                \
        }                                                                                                    \
        Combine<Ref, T>(*this, r, [](Value& v, const RValue& x) { v op x; });                                \
        return *this;                                                                                        \
    }                                                                                                        \
    [[gnu::always_inline]] Ref& operator op(double k) {                                                      \
        if (TryUpdate([k](double& x) { x inplace k; })) [[likely]]                                           \
            return *this;                                                                                    \
        CombineConstant<Ref>(*this, k, [](Value& v, const RValue& x) { v op x; });                           \
        return *this;                                                                                        \
    }                                                                                                        \
    Ref& operator op(const char* text) {                                                                     \
        return *this op Value(text);                                                                         \
    }

#define TXL_COMPOUND_OPS(Ref)                                                                                \
    [[gnu::always_inline]] Ref& operator=(const RValue& v) {                                                 \
        Set(v);                                                                                              \
        return *this;                                                                                        \
    }                                                                                                        \
    [[gnu::always_inline]] Ref& operator=(double v) {                                                        \
        const RValue kv = RealConstant(v);                                                                   \
        if (!TrySet(kv)) Set(kv);                                                                            \
        return *this;                                                                                        \
    }                                                                                                        \
    [[gnu::always_inline]] Ref& operator=(int v) {                                                           \
        return *this = static_cast<double>(v);                                                               \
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
        const RValue* rv;                                                                                    \
        RValue scratch;                                                                                      \
        if (Peek(other, &rv, &scratch) && TrySet(*rv)) return *this;                                         \
        return *this = other.Get();                                                                          \
    }                                                                                                        \
    template <Reference T>                                                                                   \
    Ref& operator=(const T& other) {                                                                         \
        const RValue* rv;                                                                                    \
        RValue scratch;                                                                                      \
        if (Peek(other, &rv, &scratch) && TrySet(*rv)) return *this;                                         \
        return *this = other.Get();                                                                          \
    }                                                                                                        \
    TXL_COMPOUND_OP(Ref, +=, +=)                                                                             \
    TXL_COMPOUND_OP(Ref, -=, -=)                                                                             \
    TXL_COMPOUND_OP(Ref, *=, *=)                                                                             \
    TXL_COMPOUND_OP(Ref, /=, /=)                                                                             \
    template <Operand T>                                                                                     \
    Ref& operator%=(const T& r) {                                                                            \
        Combine<Ref, T>(*this, r, [](Value& v, const RValue& x) { v %= x; });                                \
        return *this;                                                                                        \
    }                                                                                                        \
    Ref& operator%=(double k) {                                                                              \
        return *this %= Value(k);                                                                            \
    }                                                                                                        \
    Ref& operator++() {                                                                                      \
        if (TryUpdate([](double& x) { x += 1; })) return *this;                                              \
        Value v = Get();                                                                                     \
        ++v;                                                                                                 \
        Set(v);                                                                                              \
        return *this;                                                                                        \
    }                                                                                                        \
    Ref& operator--() {                                                                                      \
        if (TryUpdate([](double& x) { x -= 1; })) return *this;                                              \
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
        const RValue* v;                                                                                     \
        RValue scratch;                                                                                      \
        if (Peek(*this, &v, &scratch) && v->kind == VALUE_REAL) return v->val > 0.5;                         \
        return Get().Truthy();                                                                               \
    }

// The in-place parts of references that have none: every access is the full one.
#define TXL_FULL_ACCESS_ONLY                                                                                 \
    bool TryPeek(const RValue**) const {                                                                     \
        return false;                                                                                        \
    }                                                                                                        \
    bool TrySet(const RValue&) const {                                                                       \
        return false;                                                                                        \
    }                                                                                                        \
    template <class F>                                                                                       \
    bool TryUpdate(F&&) const {                                                                              \
        return false;                                                                                        \
    }

// An element of an object's array variable: obj.name[index].
class ElementRef {
public:
    ElementRef(BRObjectBase* object, const NameSlot& slot, int32_t index)
        : object_(object), slot_(slot), index_(index) {}
    Value Get() const { return ReadVariable(object_, slot_.id, index_); }
    void Set(const RValue& v) const { WriteVariable(object_, slot_.id, index_, v); }
    TXL_FULL_ACCESS_ONLY
    ElementRef(const ElementRef&) = default; // passed by value to the full paths
    TXL_COMPOUND_OPS(ElementRef)

private:
    BRObjectBase* object_;
    const NameSlot& slot_;
    int32_t index_;
};

// The in-place cells of a slot's variable (runtime/variable_access.h): the hinted entry is taken
// when it holds the slot's own hash, which a built-in id never has (so an instance's built-in
// variable needs no test here); anything else asks Variable_ReadableCell or Variable_WritableCell.
const RValue* ReadableSlotCellMissed(BRObjectBase* object, const NameSlot& slot);
RValue* WritableSlotCellMissed(BRObjectBase* object, const NameSlot& slot);
// Whether the slot names one of the object's built-in instance variables (the object an instance):
// those have no cell and are read and written through their row's getter and setter, which
// ReadBuiltin and BRObjectBase::SetVariable call straight away.
[[gnu::always_inline]] inline bool IsInstanceBuiltin(const BRObjectBase* object, const NameSlot& slot) {
    return static_cast<uint32_t>(slot.id) < static_cast<uint32_t>(BuiltinVariable_InstanceCount) &&
           object->m_objectKind == OBJECT_KIND_INSTANCE;
}
// The whole value of a built-in instance variable through its getter, with ReadVariable's errors.
Value ReadBuiltin(BRObjectBase* instance, int32_t id);
// An instance's built-in variable whose getter only reads a float field (BuiltinVariableEntry::
// realField): that field as the getter gives it, a real without flags, made in `scratch`; false
// for any other row. Reading a field runs nothing, so it may stand in for the getter anywhere.
[[gnu::always_inline]] inline bool PeekBuiltinReal(const BRObjectBase* instance, int32_t id,
                                                   const RValue** out, RValue* scratch) {
    const int32_t offset = g_BuiltinVariables[id].realField;
    if (offset == 0) return false;
    float field;
    __builtin_memcpy(&field, reinterpret_cast<const char*>(instance) + offset, sizeof field);
    scratch->val = field;
    scratch->flags = 0;
    scratch->kind = VALUE_REAL;
    *out = scratch;
    return true;
}
// A compound assignment of a number to such a variable: the field read as above, changed by
// `update` and written back through SetVariable (the row's setter and its side effects), as the
// full compound assignment would do it. False for any other row.
template <class F>
[[gnu::noinline]] bool UpdateBuiltinReal(BRObjectBase* instance, int32_t id, F update) {
    const RValue* read;
    RValue scratch;
    if (!PeekBuiltinReal(instance, id, &read, &scratch)) return false;
    double number = scratch.val;
    update(number);
    const RValue value = RealConstant(number);
    instance->SetVariable(id, ARRAY_INDEX_WHOLE, &value);
    return true;
}
[[gnu::always_inline]] inline const VariableMapEntry* HintedSlotEntry(const BRObjectBase* object,
                                                                      const NameSlot& slot) {
    const VariableMap* map = object->m_variables;
    if (!map) [[unlikely]]
        return nullptr;
    const VariableMapEntry* at =
        &map->m_entries[static_cast<uint32_t>(slot.lastIndex) & static_cast<uint32_t>(map->m_mask)];
    return static_cast<uint32_t>(at->hash) == slot.ownHash ? at : nullptr;
}
// An object whose layout the slot has yet to learn (met at a hinted entry or on the full way): the
// slot learns it, so that the accesses after this one take the layout's cell
// (runtime/variable_layout.h).
[[gnu::always_inline]] inline void LearnSlotLayout(const BRObjectBase* object, const NameSlot& slot) {
    if (VariableLayout_SlotMayLearn(object, slot)) [[unlikely]]
        VariableLayout_LearnSlot(object, slot);
}
[[gnu::always_inline]] inline const RValue* ReadableSlotCell(BRObjectBase* object, const NameSlot& slot) {
    if (const VariableMapEntry* at = HintedSlotEntry(object, slot)) [[likely]] {
        LearnSlotLayout(object, slot);
        return Variable_CellReadable(at->cell);
    }
    if (IsInstanceBuiltin(object, slot)) return nullptr;
    return ReadableSlotCellMissed(object, slot);
}
[[gnu::always_inline]] inline RValue* WritableSlotCell(BRObjectBase* object, const NameSlot& slot) {
    if (!g_VariableWriteHooks.instanceWriteAllowed) [[likely]] {
        if (const VariableMapEntry* at = HintedSlotEntry(object, slot)) [[likely]] {
            LearnSlotLayout(object, slot);
            return Variable_CellWritable(at->cell);
        }
    }
    if (IsInstanceBuiltin(object, slot)) return nullptr;
    return WritableSlotCellMissed(object, slot);
}
// TryUpdate's way past the hinted entry: the cell WritableSlotCellMissed finds, changed in place
// when it holds a number -> false where the full compound assignment must run.
template <class F>
[[gnu::noinline]] bool UpdateSlotCellMissed(BRObjectBase* object, const NameSlot& slot, F update) {
    RValue* cell = WritableSlotCellMissed(object, slot);
    if (!cell || cell->kind != VALUE_REAL) return false;
    update(cell->val);
    return true;
}

// A variable of an object: self.name, other.name, a struct's name. Reads and writes of its own
// plain variables happen in place (runtime/variable_access.h); everything else takes the full way.
class VarRef {
public:
    VarRef(BRObjectBase* object, const NameSlot& slot) : object_(object), slot_(slot) {}
    [[gnu::always_inline]] Value Get() const {
        const RValue* cell;
        RValue scratch;
        if (TryPeek(&cell, &scratch)) return Value(*cell);
        if (object_ && IsInstanceBuiltin(object_, slot_)) return ReadBuiltin(object_, slot_.id);
        return ReadVariable(object_, slot_.id, ARRAY_INDEX_WHOLE);
    }
    [[gnu::always_inline]] void Set(const RValue& v) const {
        if (TrySet(v)) return;
        if (object_) // WriteVariable adds only the report of a missing object
            object_->SetVariable(slot_.id, ARRAY_INDEX_WHOLE, &v);
        else
            WriteVariable(object_, slot_.id, ARRAY_INDEX_WHOLE, v);
    }
    [[gnu::always_inline]] bool TryPeek(const RValue** out) const {
        if (!object_) return false;
        if (const RValue* cell = LayoutReal()) [[likely]] {
            *out = cell;
            return true;
        }
        *out = ReadableSlotCell(object_, slot_);
        return *out != nullptr;
    }
    // The cell when it holds a number (read in place), else null: no call on either way. The
    // layout's cell is the one, or the hinted entry's when the object has no layout left to learn.
    [[gnu::always_inline]] const RValue* HintedReal() const {
        if (!object_) return nullptr;
        if (OnLayout()) return LayoutReal();
        // A hinted entry of a layout the slot has yet to learn is left to the full peek, which learns it.
        const VariableMapEntry* at = HintedSlotEntry(object_, slot_);
        if (!at || at->cell->kind != VALUE_REAL || VariableLayout_SlotMayLearn(object_, slot_))
            return nullptr;
        return at->cell;
    }
    // The same, and an instance's built-in held in a float field read into `scratch`.
    [[gnu::always_inline]] bool TryPeek(const RValue** out, RValue* scratch) const {
        if (!object_) return false;
        if (const RValue* cell = LayoutReal()) [[likely]] {
            *out = cell;
            return true;
        }
        // (An instance's built-in is told first: its slot's hint never hits.)
        if (IsInstanceBuiltin(object_, slot_)) return PeekBuiltinReal(object_, slot_.id, out, scratch);
        if (const VariableMapEntry* at = HintedSlotEntry(object_, slot_)) [[likely]] {
            LearnSlotLayout(object_, slot_);
            *out = Variable_CellReadable(at->cell);
            return *out != nullptr;
        }
        *out = ReadableSlotCellMissed(object_, slot_);
        return *out != nullptr;
    }
    [[gnu::always_inline]] bool TrySet(const RValue& v) const {
        if (!object_) return false;
        if (!g_VariableWriteHooks.instanceWriteAllowed && v.kind == VALUE_REAL) {
            if (RValue* cell = LayoutReal()) [[likely]] {
                // Variable_StoreInCell's number over a number.
                cell->val = v.val;
                cell->flags = v.flags;
                return true;
            }
        }
        RValue* cell = WritableSlotCell(object_, slot_);
        if (!cell) return false;
        Variable_StoreInCell(object_, cell, &v);
        return true;
    }
    // A number variable changed in place by `update` (a compound assignment of a number). A number
    // is never a property object, so the cell needs one kind test; only a double is stored, so the
    // lookups of other slots around it stay valid. The cell is changed on its own branch, so that
    // path has no test of a missing cell and no jump back into a shared one.
    template <class F>
    [[gnu::always_inline]] bool TryUpdate(F&& update) const {
        if (!object_) return false;
        if (!g_VariableWriteHooks.instanceWriteAllowed) [[likely]] {
            if (RValue* cell = LayoutReal()) [[likely]] {
                update(cell->val);
                return true;
            }
            if (const VariableMapEntry* at = HintedSlotEntry(object_, slot_)) [[likely]] {
                LearnSlotLayout(object_, slot_);
                RValue* cell = at->cell;
                if (cell->kind != VALUE_REAL) [[unlikely]]
                    return false;
                update(cell->val);
                return true;
            }
        }
        if (IsInstanceBuiltin(object_, slot_)) return UpdateBuiltinReal(object_, slot_.id, update);
        return UpdateSlotCellMissed(object_, slot_, update);
    }
    ElementRef operator[](int32_t index) const { return ElementRef(object_, slot_, index); }
    ElementRef operator[](const RValue& index) const {
        return ElementRef(object_, slot_, RValue_AsInt32(&index));
    }
    VarRef(const VarRef&) = default; // passed by value to the full paths
    TXL_COMPOUND_OPS(VarRef)

private:
    // Whether the slot has learned the object's layout (runtime/variable_layout.h): the variable's
    // cell is then LayoutCell(). A block cell no variable uses holds no number, so a number found
    // there is the variable's; anything else goes on to the map's cell.
    [[gnu::always_inline]] bool OnLayout() const { return object_->m_layoutKey == slot_.layoutKey; }
    // The layout's cell when the slot has learned the object's layout and the cell holds a number.
    [[gnu::always_inline]] RValue* LayoutReal() const {
        if (!OnLayout()) return nullptr;
        RValue* cell = LayoutCell();
        return cell->kind == VALUE_REAL ? cell : nullptr;
    }
    [[gnu::always_inline]] RValue* LayoutCell() const {
        // The offset is kept in bytes: the address is one addition.
        return reinterpret_cast<RValue*>(
            reinterpret_cast<char*>(static_cast<BRLayoutObject*>(object_)->m_fixedCells) +
            slot_.layoutOffset);
    }

    BRObjectBase* object_;
    const NameSlot& slot_;
};

// A global variable, element `index` or the whole value.
class GlobalRef {
public:
    explicit GlobalRef(const NameSlot& slot, int32_t index = ARRAY_INDEX_WHOLE)
        : slot_(slot), index_(index) {}
    Value Get() const { return ReadGlobal(slot_.id, index_); }
    void Set(const RValue& v) const { WriteGlobalSlot(slot_, index_, v); }
    GlobalRef operator[](int32_t index) const { return GlobalRef(slot_, index); }
    GlobalRef operator[](const RValue& index) const { return GlobalRef(slot_, RValue_AsInt32(&index)); }
    TXL_FULL_ACCESS_ONLY
    GlobalRef(const GlobalRef&) = default; // passed by value to the full paths
    TXL_COMPOUND_OPS(GlobalRef)

private:
    const NameSlot& slot_;
    int32_t index_;
};

// A member of a value (a.b, a.b[i]): a struct or instance value, or a number naming a target.
// The whole value of a struct's own plain variable is read and written in place, as VarRef does.
class MemberRef {
public:
    MemberRef(const RValue& holder, const NameSlot& slot, int32_t index = ARRAY_INDEX_WHOLE)
        : slot_(slot), index_(index) {
        // A collected object is not counted, so its value is held as it stands (a C++ local is no
        // container for the write barrier); strings and arrays are held with their count.
        if (holder.kind == VALUE_OBJECT) {
            *static_cast<RValue*>(&holder_) = holder;
            holder_.flags = 0;
        } else {
            holder_ = holder;
        }
    }
    MemberRef(const MemberRef& other) : MemberRef(other.holder_, other.slot_, other.index_) {}
    ~MemberRef() {
        if (holder_.kind == VALUE_OBJECT) holder_.kind = VALUE_UNDEFINED; // nothing to release
    }
    [[gnu::always_inline]] Value Get() const {
        const RValue* cell;
        if (TryPeek(&cell)) return Value(*cell);
        return ReadMember(holder_, slot_.id, index_);
    }
    [[gnu::always_inline]] void Set(const RValue& v) const {
        if (!TrySet(v)) WriteMember(holder_, slot_.id, index_, v);
    }
    [[gnu::always_inline]] bool TryPeek(const RValue** out) const {
        if (!Whole()) return false;
        *out = Variable_ReadableCell(holder_.pObj, slot_.id, &slot_.lastIndex);
        return *out != nullptr;
    }
    [[gnu::always_inline]] bool TrySet(const RValue& v) const {
        if (!Whole()) return false;
        RValue* cell = Variable_WritableCell(holder_.pObj, slot_.id, &slot_.lastIndex);
        if (!cell) return false;
        Variable_StoreInCell(holder_.pObj, cell, &v);
        return true;
    }
    template <class F>
    [[gnu::always_inline]] bool TryUpdate(F&& update) const {
        if (!Whole()) return false;
        RValue* cell = Variable_WritableCell(holder_.pObj, slot_.id, &slot_.lastIndex);
        if (!cell || cell->kind != VALUE_REAL) return false;
        update(cell->val);
        return true;
    }
    MemberRef operator[](int32_t index) const { return MemberRef(holder_, slot_, index); }
    MemberRef operator[](const RValue& index) const {
        return MemberRef(holder_, slot_, RValue_AsInt32(&index));
    }
    TXL_COMPOUND_OPS(MemberRef)

private:
    bool Whole() const { return index_ == ARRAY_INDEX_WHOLE && holder_.kind == VALUE_OBJECT && holder_.pObj; }

    Value holder_; // kept alive for the reference's lifetime
    const NameSlot& slot_;
    int32_t index_;
};

#undef TXL_FULL_ACCESS_ONLY

inline GlobalRef Global(const NameSlot& slot) {
    return GlobalRef(slot);
}
inline MemberRef Member(const RValue& holder, const NameSlot& slot) {
    return MemberRef(holder, slot);
}

// Element i of an array value (a[i] where a is a value, not a variable).
Value ReadElement(const RValue& array, int32_t index);
[[gnu::always_inline]] inline Value Element(const RValue& array, int32_t index) {
    if (const RValue* element = Array_ReadableElement(&array, index)) {
        Value out;
        RValue_CopyInit(&out, element); // the element's flags come along, as the full read copies them
        return out;
    }
    return ReadElement(array, index);
}
// Stores into element i of the array held by `target` (copy-on-write and growth as the runtime does).
void StoreElement(RValue& target, int32_t index, const RValue& value);
// The same for a value with no payload to share, passed as its bits: the caller's copy of them
// stays in registers.
void StoreElementBits(RValue& target, int32_t index, RValue bits);
[[gnu::always_inline]] inline void SetElement(RValue& target, int32_t index, const RValue& value) {
    // The value's bits are read first and a value with no payload to share goes on as that copy:
    // the caller's value then never escapes, so compiled code keeps a number it stores out of memory.
    RValue bits;
    RValue_CopyBits(&bits, &value);
    if (Array_TryStoreBitsInPlace(&target, bits, index)) return;
    if (Kind_IsReference(bits.kind))
        StoreElement(target, index, value);
    else
        StoreElementBits(target, index, bits);
}
// The length of an array value (0 for anything else).
int32_t Length(const RValue& array);

} // namespace txl
