// The binary family of value operations: add, sub, mul, div, rem, mod, and, or, xor, shl, shr.
//
// The right operand is the top item (first type), the left the item under it (second type); both
// are popped and the result takes their place. A variable operand is classified by its kind
// (number and bool as double, int32 and ref as int32, int64, string); each instruction accepts
// certain pairs of written types. A double on either side gives a double, int32 with int32 an
// int32, an int64 an int64 (and, or and xor put an int64 before a double); when a variable took
// part the result is a 16-byte value. Strings are parsed to numbers, except that add concatenates
// (or adds a parsed text to a number on its left) and mul repeats a text.
//
// Error texts name the instruction and the operand: ":1:" the top one, ":2:" the one under it.
#include <cmath>

#include "runtime/bytecode/handlers.h"
#include "runtime/bytecode/value_operands.h"
#include "runtime/bytecode_hooks.h"
#include "runtime/conversions.h"
#include "runtime/error_report.h"
#include "runtime/number_parse.h"
#include "runtime/text_form.h"

using namespace vm_values;

namespace {

enum class BinaryOp { Add, Sub, Mul, Div, Rem, Mod, And, Or, Xor, Shl, Shr };

struct BinaryTexts {
    const char* right;        // prefix of the top operand's texts
    const char* left;         // prefix of the lower operand's texts
    const char* leftArray;    // a lower operand holding an array
    const char* malformed;    // any other kind the family refuses
    const char* execution;    // a refused pair of types
    const char* stringType;   // a string that does not parse
    const char* rightString;  // a top string variable that does not parse
    const char* divideByZero; // null for instructions without one
};

// The texts of one instruction: NAME is its report name ("DoSub"), TOP the prefix of its top
// operand's texts, EXECUTION its refused-pair text, RIGHT_STRING its text for a top string variable
// that does not parse, ZERO its division-by-zero text.
#define VM_BINARY_TEXTS(NAME, TOP, EXECUTION, RIGHT_STRING, ZERO)                                            \
    {                                                                                                        \
        TOP, NAME " :2: ", "illegal array use", "Malformed variable", EXECUTION,                             \
            NAME " :: Execution Engine - Cannot operate on string type", RIGHT_STRING, ZERO                  \
    }
#define VM_STRING_TEXT(NAME) NAME " :: Execution Engine - Cannot operate on string type"

// add and mul never parse their strings; mul's texts have no operand prefix.
constexpr BinaryTexts kAddTexts = {"DoAdd :1: ",
                                   "DoAdd :2: ",
                                   "illegal array use",
                                   "Malformed variable",
                                   "DoAdd :: Execution Error",
                                   nullptr,
                                   nullptr,
                                   nullptr};
constexpr BinaryTexts kMulTexts = {
    "",      "",     "Variable is malformed", "Variable is malformed", "DoMul :: Execution Error", nullptr,
    nullptr, nullptr};
// "DoSub:: Execution Error" has no blank before its colons.
constexpr BinaryTexts kSubTexts =
    VM_BINARY_TEXTS("DoSub", "DoSub :1: ", "DoSub:: Execution Error", VM_STRING_TEXT("DoSub"), nullptr);
constexpr BinaryTexts kDivTexts =
    VM_BINARY_TEXTS("DoDiv", "DoDiv :1: ", "DoDiv :: Execution Error",
                    "DoDiv :1: Execution Engine - Cannot operate on string type", "DoDiv :: Divide by zero");
constexpr BinaryTexts kRemTexts =
    VM_BINARY_TEXTS("DoRem", "DoRem :1: ", "DoRem :: Execution Error",
                    "DoRem :1: Execution Engine - Cannot operate on string type", "DoRem :: Divide by zero");
constexpr BinaryTexts kModTexts = VM_BINARY_TEXTS("DoMod", "DoMod :1: ", "DoMod :: Execution Error",
                                                  VM_STRING_TEXT("DoMod"), "DoMod :: Divide by zero");
constexpr BinaryTexts kAndTexts =
    VM_BINARY_TEXTS("DoAnd", "DoAnd :1: ", "DoAnd :: Execution Error", VM_STRING_TEXT("DoAnd"), nullptr);
constexpr BinaryTexts kOrTexts =
    VM_BINARY_TEXTS("DoOr", "DoOr :1: ", "DoOr :: Execution Error", VM_STRING_TEXT("DoOr"), nullptr);
constexpr BinaryTexts kXorTexts =
    VM_BINARY_TEXTS("DoXor", "DoXor :1: ", "DoXor :: Execution Error", VM_STRING_TEXT("DoXor"), nullptr);
// shl names its top operand without ":1:".
constexpr BinaryTexts kShlTexts =
    VM_BINARY_TEXTS("DoShl", "DoShl :: ", "DoShl :: Execution Error", VM_STRING_TEXT("DoShl"), nullptr);
constexpr BinaryTexts kShrTexts =
    VM_BINARY_TEXTS("DoShr", "DoShr :1: ", "DoShr :: Execution Error", VM_STRING_TEXT("DoShr"), nullptr);

#undef VM_BINARY_TEXTS
#undef VM_STRING_TEXT

// A variable operand of a kind the family refuses: reported -> true.
bool RefuseVariable(const Operand& o, bool top, const BinaryTexts& t, VMFrame* f) {
    if (!o.variable) return false;
    const char* text;
    switch (o.cls) {
    case CLS_DOUBLE:
    case CLS_INT32:
    case CLS_INT64:
    case CLS_STRING:
        return false;
    case CLS_ARRAY:
        text = top ? "illegal array use" : t.leftArray;
        break;
    case CLS_POINTER:
        text = o.kind == VALUE_PTR ? "illegal pointer use" : t.malformed;
        break;
    case CLS_UNDEFINED:
        text = "undefined value";
        break;
    default:
        text = t.malformed;
        break;
    }
    VM_ReportError(f, "%s%s", top ? t.right : t.left, text);
    return true;
}

inline bool IsPlainNumberType(uint32_t type) {
    return type == VM_TYPE_DOUBLE || type == VM_TYPE_INT32 || type == VM_TYPE_INT64;
}

// The pairs of written types (left under, right on top) each instruction accepts: any two of
// double, int32, int64 and variable, a variable with a plain string on either side, and each
// instruction's extra pairs.
bool Accepted(BinaryOp op, uint32_t left, uint32_t right) {
    const bool leftBase = IsPlainNumberType(left) || left == VM_TYPE_VARIABLE;
    const bool rightBase = IsPlainNumberType(right) || right == VM_TYPE_VARIABLE;
    const bool base = (leftBase && rightBase) || (left == VM_TYPE_VARIABLE && right == VM_TYPE_STRING) ||
                      (left == VM_TYPE_STRING && right == VM_TYPE_VARIABLE);
    switch (op) {
    case BinaryOp::Add:
        return base || (right == VM_TYPE_STRING && (IsPlainNumberType(left) || left == VM_TYPE_STRING));
    case BinaryOp::And:
    case BinaryOp::Or:
        return base || (left == VM_TYPE_BOOL && (right == VM_TYPE_BOOL || right == VM_TYPE_VARIABLE)) ||
               (right == VM_TYPE_BOOL && left == VM_TYPE_VARIABLE);
    case BinaryOp::Xor:
        return base || (left == VM_TYPE_BOOL && right == VM_TYPE_BOOL);
    case BinaryOp::Shl:
    case BinaryOp::Shr:
        return base && !(left == VM_TYPE_INT64 && right == VM_TYPE_VARIABLE) &&
               !(left == VM_TYPE_VARIABLE && right == VM_TYPE_INT64);
    default:
        return base;
    }
}

// A string operand becomes the double its text parses to (0 when it does not parse, after the
// reports); its record is released.
void ParseToDouble(Operand* o, const char* stringText, VMFrame* f) {
    bool failed = false;
    const double d = String_ToRealChecked(TextOf(o->s), true, &failed);
    if (failed) VM_ReportError(f, "%s", stringText);
    RValue_Release(&o->value);
    o->Disown();
    o->cls = CLS_DOUBLE;
    o->d = d;
}

// add with a string on the right: two strings concatenate (left first); a number on the left adds
// the parsed text, in the left's own way.
bool AddString(Operand& l, Operand& r, Result* out, VMFrame* f) {
    if (l.cls == CLS_STRING) {
        out->type = RES_STRING;
        out->s = Concatenate(l.s, r.s);
        if (!out->s) out->s = RefString_Create("", 0); // after the report, when it returns
        return true;
    }
    bool failed = false;
    switch (l.cls) {
    case CLS_DOUBLE: {
        const double parsed = String_ToRealChecked(TextOf(r.s), true, &failed);
        out->type = RES_DOUBLE;
        out->d = l.d + std::trunc(parsed);
        return true;
    }
    case CLS_INT32: {
        const int64_t parsed = String_ToInt64Checked(TextOf(r.s), true, &failed);
        out->type = RES_INT32;
        out->i = Wrap32(static_cast<uint64_t>(l.i) + static_cast<uint64_t>(parsed));
        return true;
    }
    case CLS_INT64: {
        const int64_t parsed = String_ToInt64Checked(TextOf(r.s), true, &failed);
        out->type = RES_INT64;
        out->i = Add64(l.i, parsed);
        return true;
    }
    default:
        VM_ReportError(f, "%s", kAddTexts.execution);
        return false;
    }
}

// mul with a string on the right and a double or int32 on the left: the text repeated.
bool RepeatString(Operand& l, Operand& r, Result* out) {
    RValue repeated;
    RValue_InitInt32(&repeated, l.cls == CLS_DOUBLE ? Real_TruncToInt32(l.d) : static_cast<int32_t>(l.i));
    repeated.flags = 0;
    String_Repeat(&repeated, &r.value);
    out->type = RES_STRING;
    // After a reported failure (when the reporter returns) the result is the empty text.
    out->s = repeated.kind == VALUE_STRING ? repeated.pString : RefString_Create("", 0);
    return true;
}

// The computation on two classified numbers -> false after a reported division by zero.
bool Compute(BinaryOp op, const Operand& l, const Operand& r, uint32_t word, Result* out,
             const BinaryTexts& t, VMFrame* f) {
    const bool anyDouble = l.cls == CLS_DOUBLE || r.cls == CLS_DOUBLE;
    const bool anyInt64 = l.cls == CLS_INT64 || r.cls == CLS_INT64;
    const ResultType type = anyDouble ? RES_DOUBLE : anyInt64 ? RES_INT64 : RES_INT32;
    out->type = type;
    switch (op) {
    case BinaryOp::Add:
        if (type == RES_DOUBLE)
            out->d = AsDouble(l) + AsDouble(r);
        else
            out->i = type == RES_INT32 ? Wrap32(static_cast<uint64_t>(l.i) + static_cast<uint64_t>(r.i))
                                       : Add64(l.i, r.i);
        return true;
    case BinaryOp::Sub:
        if (type == RES_DOUBLE)
            out->d = AsDouble(l) - AsDouble(r);
        else
            out->i = type == RES_INT32 ? Wrap32(static_cast<uint64_t>(l.i) - static_cast<uint64_t>(r.i))
                                       : Sub64(l.i, r.i);
        return true;
    case BinaryOp::Mul:
        if (type == RES_DOUBLE)
            out->d = AsDouble(l) * AsDouble(r);
        else
            out->i = type == RES_INT32 ? Wrap32(static_cast<uint64_t>(l.i) * static_cast<uint64_t>(r.i))
                                       : Mul64(l.i, r.i);
        return true;
    case BinaryOp::Div:
        if (type == RES_DOUBLE) {
            out->d = AsDouble(l) / AsDouble(r);
            return true;
        }
        if (r.i == 0) {
            VM_ReportError(f, "%s", t.divideByZero);
            return false;
        }
        out->i =
            type == RES_INT32 ? Div32(static_cast<int32_t>(l.i), static_cast<int32_t>(r.i)) : Div64(l.i, r.i);
        return true;
    case BinaryOp::Rem: {
        const int64_t a = AsInt64(l), b = AsInt64(r);
        if (b == 0) {
            VM_ReportError(f, "%s", t.divideByZero);
            return false;
        }
        const int64_t q = Div64(a, b);
        if (type == RES_DOUBLE)
            out->d = static_cast<double>(q);
        else
            out->i = type == RES_INT32 ? Wrap32(static_cast<uint64_t>(q)) : q;
        return true;
    }
    case BinaryOp::Mod:
        if (type == RES_DOUBLE) {
            const double b = AsDouble(r);
            if (std::fabs(b) < 1e-10) {
                VM_ReportError(f, "%s", t.divideByZero);
                return false;
            }
            out->d = std::fmod(AsDouble(l), b);
            return true;
        }
        if (r.i == 0) {
            VM_ReportError(f, "%s", t.divideByZero);
            return false;
        }
        out->i =
            type == RES_INT32 ? Rem32(static_cast<int32_t>(l.i), static_cast<int32_t>(r.i)) : Rem64(l.i, r.i);
        return true;
    case BinaryOp::And:
    case BinaryOp::Or:
    case BinaryOp::Xor: {
        const int64_t a = AsInt64(l), b = AsInt64(r);
        if (l.cls == CLS_BOOL && r.cls == CLS_BOOL) {
            out->type = RES_BOOL;
            out->i = op == BinaryOp::And ? (a && b) : op == BinaryOp::Or ? (a || b) : ((a == 0) != (b == 0));
            return true;
        }
        const int64_t v = op == BinaryOp::And ? (a & b) : op == BinaryOp::Or ? (a | b) : (a ^ b);
        // An int64 decides the type before a double does.
        out->type = anyInt64 ? RES_INT64 : anyDouble ? RES_DOUBLE : RES_INT32;
        if (out->type == RES_DOUBLE)
            out->d = static_cast<double>(v);
        else
            out->i = out->type == RES_INT32 ? Wrap32(static_cast<uint64_t>(v)) : v;
        return true;
    }
    case BinaryOp::Shl:
    case BinaryOp::Shr: {
        const bool clearSign = (word & 0x8000u) != 0;
        const int64_t count = AsInt64(r);
        int64_t v;
        if (l.cls == CLS_INT32 && (r.cls == CLS_DOUBLE || r.cls == CLS_INT32)) {
            const int32_t x = static_cast<int32_t>(l.i);
            const int32_t c = static_cast<int32_t>(count & 31);
            int32_t y =
                op == BinaryOp::Shl ? Wrap32(static_cast<uint64_t>(static_cast<uint32_t>(x) << c)) : x >> c;
            if (clearSign) y &= 0x7FFFFFFF;
            v = y;
        } else {
            const int64_t x = AsInt64(l);
            const int32_t c = static_cast<int32_t>(count & 63);
            v = op == BinaryOp::Shl ? static_cast<int64_t>(static_cast<uint64_t>(x) << c) : x >> c;
            if (clearSign) v &= INT64_MAX;
        }
        if (anyDouble) {
            out->type = RES_DOUBLE;
            out->d = v < 0 ? static_cast<double>(static_cast<uint64_t>(v)) : static_cast<double>(v);
        } else {
            out->type = l.cls == CLS_INT32 && r.cls == CLS_INT32 ? RES_INT32 : RES_INT64;
            out->i = v;
        }
        return true;
    }
    }
    return false;
}

// The whole instruction: operands taken, variables classified, the pair checked, strings handled,
// the result pushed where the operands lay.
uint8_t* Binary(BinaryOp op, const BinaryTexts& t, uint32_t word, uint8_t* sp, VMFrame* f) {
    const uint32_t rightType = VM_FirstType(word), leftType = VM_SecondType(word);
    Operand r, l;
    Take(&r, rightType, sp);
    Take(&l, leftType, sp + VM_TypeWidth(rightType));
    uint8_t* base = sp + VM_TypeWidth(rightType) + VM_TypeWidth(leftType);

    if (RefuseVariable(r, true, t, f) || RefuseVariable(l, false, t, f)) return base;
    if (!Accepted(op, leftType, rightType)) {
        VM_ReportError(f, "%s", t.execution);
        return base;
    }
    Result result;
    const bool asValue = l.variable || r.variable;
    if (l.cls == CLS_STRING || r.cls == CLS_STRING) {
        if (op == BinaryOp::Add) {
            if (r.cls != CLS_STRING) {
                VM_ReportError(f, "%s", t.execution); // a string on the left with a number
                return base;
            }
            if (!AddString(l, r, &result, f)) return base;
            return Push(base, result, asValue);
        }
        if (op == BinaryOp::Mul) {
            if (r.cls != CLS_STRING || (l.cls != CLS_DOUBLE && l.cls != CLS_INT32)) {
                VM_ReportError(f, "%s", t.execution);
                return base;
            }
            RepeatString(l, r, &result);
            return Push(base, result, asValue);
        }
        if (r.cls == CLS_STRING) ParseToDouble(&r, r.variable ? t.rightString : t.stringType, f);
        if (l.cls == CLS_STRING) ParseToDouble(&l, t.stringType, f);
    }
    if (!Compute(op, l, r, word, &result, t, f)) return base;
    return Push(base, result, asValue);
}

// The common case first: a number value with a number value, a double or an int32.
inline bool FastReals(uint32_t word, const uint8_t* sp, double* left, double* right, int32_t* width) {
    const uint32_t types = (word >> 16) & 0xFF;
    if (types == 0x55) { // variable, variable
        const RValue a = VM_Load(sp + 16), b = VM_Load(sp);
        if ((a.kind | b.kind) != VALUE_REAL) return false;
        *left = a.val;
        *right = b.val;
        *width = 32;
        return true;
    }
    if (types == 0x50 || types == 0x52) { // a variable under a double or an int32
        const int32_t rightWidth = types == 0x50 ? 8 : 4;
        const RValue a = VM_Load(sp + rightWidth);
        if (a.kind != VALUE_REAL) return false;
        *left = a.val;
        *right = types == 0x50 ? VM_LoadAs<double>(sp) : VM_LoadAs<int32_t>(sp);
        *width = 16 + rightWidth;
        return true;
    }
    return false;
}

// The fast path's result: one number value where the `width` bytes of operands lay.
inline uint8_t* PushReal(uint8_t* sp, int32_t width, double d) {
    RValue v;
    RValue_InitReal(&v, d);
    v.flags = 0;
    sp += width - 16;
    VM_Store(sp, v);
    return sp;
}

} // namespace

VM_HANDLER(VM_DoAdd) {
    double a, b;
    int32_t width;
    if (FastReals(word, sp, &a, &b, &width)) return PushReal(sp, width, a + b);
    return Binary(BinaryOp::Add, kAddTexts, word, sp, frame);
}
VM_HANDLER(VM_DoSub) {
    double a, b;
    int32_t width;
    if (FastReals(word, sp, &a, &b, &width)) return PushReal(sp, width, a - b);
    return Binary(BinaryOp::Sub, kSubTexts, word, sp, frame);
}
VM_HANDLER(VM_DoMul) {
    return Binary(BinaryOp::Mul, kMulTexts, word, sp, frame);
}
VM_HANDLER(VM_DoDiv) {
    return Binary(BinaryOp::Div, kDivTexts, word, sp, frame);
}
VM_HANDLER(VM_DoRem) {
    return Binary(BinaryOp::Rem, kRemTexts, word, sp, frame);
}
VM_HANDLER(VM_DoMod) {
    return Binary(BinaryOp::Mod, kModTexts, word, sp, frame);
}
VM_HANDLER(VM_DoAnd) {
    return Binary(BinaryOp::And, kAndTexts, word, sp, frame);
}
VM_HANDLER(VM_DoOr) {
    return Binary(BinaryOp::Or, kOrTexts, word, sp, frame);
}
VM_HANDLER(VM_DoXor) {
    return Binary(BinaryOp::Xor, kXorTexts, word, sp, frame);
}
VM_HANDLER(VM_DoShl) {
    return Binary(BinaryOp::Shl, kShlTexts, word, sp, frame);
}
VM_HANDLER(VM_DoShr) {
    return Binary(BinaryOp::Shr, kShrTexts, word, sp, frame);
}
