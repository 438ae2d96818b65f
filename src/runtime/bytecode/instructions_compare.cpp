// set: compares the item under the top (left) with the top item (right) and pushes a 4-byte bool.
// The kind is in bits 8-11 of the word: 1 less, 2 less or equal, 3 equal, 4 not equal, 5 greater
// or equal, 6 greater.
//
// Numbers compare by their difference with the comparison epsilon (integer differences exactly); a
// string against a number is parsed the number's way; two strings by their bytes; two pointers (and
// arrays, allowed only for equality or against an array or undefined) by their 64 bits; two
// undefined values are equal; any other pair is only unequal.
#include <cmath>
#include <cstring>

#include "runtime/bytecode/handlers.h"
#include "runtime/bytecode/value_operands.h"
#include "runtime/bytecode_hooks.h"
#include "runtime/number_parse.h"
#include "runtime/operators.h"

using namespace vm_values;

namespace {

enum CompareKind : uint32_t { CMP_LT = 1, CMP_LE = 2, CMP_EQ = 3, CMP_NE = 4, CMP_GE = 5, CMP_GT = 6 };

// The kind on a difference with the epsilon; a NaN difference is only unequal.
bool OnDifference(uint32_t kind, double d) {
    const double e = Compare_GetEpsilon();
    switch (kind) {
    case CMP_LT:
        return d < -e;
    case CMP_LE:
        return d <= e;
    case CMP_EQ:
        return d <= e && d >= -e;
    case CMP_NE:
        return !(d <= e && d >= -e);
    case CMP_GE:
        return d >= -e;
    case CMP_GT:
        return d > e;
    default:
        return false;
    }
}

// The kind on an order (-1, 0, 1).
bool OnOrder(uint32_t kind, int32_t order) {
    switch (kind) {
    case CMP_LT:
        return order < 0;
    case CMP_LE:
        return order <= 0;
    case CMP_EQ:
        return order == 0;
    case CMP_NE:
        return order != 0;
    case CMP_GE:
        return order >= 0;
    case CMP_GT:
        return order > 0;
    default:
        return false;
    }
}

// left - right: integers exactly, else as doubles; two infinities whose difference is NaN count 0.
double Difference(const Operand& l, const Operand& r) {
    if (IsInteger(l.cls) && IsInteger(r.cls))
        return static_cast<double>(static_cast<__int128>(l.i) - static_cast<__int128>(r.i));
    const double a = AsDouble(l), b = AsDouble(r);
    const double d = a - b;
    if (d != d && std::isinf(a) && std::isinf(b)) return 0;
    return d;
}

// Byte-wise unsigned order of two texts (a null record is the empty text).
int32_t TextOrder(const RefCountedString* a, const RefCountedString* b) {
    const uint32_t la = LengthOf(a), lb = LengthOf(b);
    const int c = memcmp(TextOf(a), TextOf(b), la < lb ? la : lb);
    if (c != 0) return c < 0 ? -1 : 1;
    return la < lb ? -1 : (la > lb ? 1 : 0);
}

bool TextsEqual(const RefCountedString* a, const RefCountedString* b) {
    const char* ta = TextOf(a);
    const char* tb = TextOf(b);
    if (ta == tb) return true;
    const uint32_t la = LengthOf(a);
    return la == LengthOf(b) && memcmp(ta, tb, la) == 0;
}

// A string against a number: the text parsed the number's way. False when the parse fails, with
// *result the answer (equal false, not equal true, an ordering kind false after its report).
bool ParseAgainst(Operand* s, const Operand& number, uint32_t kind, bool* result) {
    const bool ordering = kind != CMP_EQ && kind != CMP_NE;
    bool failed = false;
    const char* text = TextOf(s->s);
    switch (number.cls) {
    case CLS_DOUBLE:
    case CLS_FLOAT:
        s->d = String_ToRealChecked(text, ordering, &failed);
        s->cls = CLS_DOUBLE;
        break;
    case CLS_BOOL:
        s->i = String_ToBoolChecked(text, ordering, &failed) ? 1 : 0;
        s->cls = CLS_BOOL;
        break;
    default:
        s->i = String_ToInt64Checked(text, ordering, &failed);
        s->cls = CLS_INT64;
        break;
    }
    *result = kind == CMP_NE;
    return !failed;
}

bool Compare(Operand& l, Operand& r, uint32_t kind) {
    if (IsNumber(l.cls) && IsNumber(r.cls)) return OnDifference(kind, Difference(l, r));
    const bool lNumber = IsNumber(l.cls) || l.cls == CLS_FLOAT;
    const bool rNumber = IsNumber(r.cls) || r.cls == CLS_FLOAT;
    bool result = false;
    if (l.cls == CLS_STRING && rNumber) {
        if (!ParseAgainst(&l, r, kind, &result)) return result;
        return OnDifference(kind, Difference(l, r));
    }
    if (r.cls == CLS_STRING && lNumber) {
        if (!ParseAgainst(&r, l, kind, &result)) return result;
        return OnDifference(kind, Difference(l, r));
    }
    if (l.cls == CLS_STRING && r.cls == CLS_STRING) {
        if (kind == CMP_EQ) return TextsEqual(l.s, r.s);
        if (kind == CMP_NE) return !TextsEqual(l.s, r.s);
        return OnOrder(kind, TextOrder(l.s, r.s));
    }
    const bool lPointer = l.cls == CLS_POINTER || l.cls == CLS_ARRAY;
    const bool rPointer = r.cls == CLS_POINTER || r.cls == CLS_ARRAY;
    if (lPointer && rPointer) return OnOrder(kind, l.i < r.i ? -1 : (l.i > r.i ? 1 : 0));
    if (l.cls == CLS_UNDEFINED && r.cls == CLS_UNDEFINED) return OnOrder(kind, 0);
    return kind == CMP_NE; // no order between them
}

// A variable of a kind set refuses: reported -> true.
bool RefuseCompared(const Operand& o, bool top, VMFrame* f) {
    if (!o.variable) return false;
    switch (o.cls) {
    case CLS_NULL:
    case CLS_UNSET:
    case CLS_OTHER:
        VM_ReportError(f, "DoSet :%d: Malformed variable", top ? 1 : 2);
        return true;
    default:
        return false;
    }
}

} // namespace

VM_HANDLER(VM_DoSet) {
    const uint32_t kind = (word >> 8) & 0xF;
    const uint32_t types = (word >> 16) & 0xFF;
    // Two number values, or a number value under a double: the loop conditions.
    if (types == 0x55 || types == 0x50) {
        const RValue a = VM_Load(types == 0x55 ? sp + 16 : sp + 8);
        if (types == 0x55) {
            const RValue b = VM_Load(sp);
            if ((a.kind | b.kind) == VALUE_REAL) {
                const double d = a.val - b.val;
                if (d == d) {
                    sp += 28;
                    VM_StoreAs<int32_t>(sp, OnDifference(kind, d) ? 1 : 0);
                    return sp;
                }
            }
        } else if (a.kind == VALUE_REAL) {
            const double d = a.val - VM_LoadAs<double>(sp);
            if (d == d) {
                sp += 20;
                VM_StoreAs<int32_t>(sp, OnDifference(kind, d) ? 1 : 0);
                return sp;
            }
        }
    }

    const uint32_t rightType = VM_FirstType(word), leftType = VM_SecondType(word);
    Operand r, l;
    Take(&r, rightType, sp);
    Take(&l, leftType, sp + VM_TypeWidth(rightType));
    uint8_t* base = sp + VM_TypeWidth(rightType) + VM_TypeWidth(leftType);
    if ((!r.variable && r.cls == CLS_OTHER) || (!l.variable && l.cls == CLS_OTHER)) {
        VM_ReportError(frame, "DoSet :: Execution Error"); // an item type no comparison takes
        return base;
    }
    if (RefuseCompared(r, true, frame) || RefuseCompared(l, false, frame)) return base;
    if ((l.cls == CLS_ARRAY || r.cls == CLS_ARRAY) && kind != CMP_EQ && kind != CMP_NE) {
        const uint8_t other = l.cls == CLS_ARRAY ? r.cls : l.cls;
        if (other != CLS_ARRAY && other != CLS_UNDEFINED) {
            VM_ReportError(frame, "illegal array use");
            return base;
        }
    }
    const bool result = Compare(l, r, kind);
    base -= 4;
    VM_StoreAs<int32_t>(base, result ? 1 : 0);
    return base;
}
