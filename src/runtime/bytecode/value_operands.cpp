// What the value operations share: operands off the stack, results onto it, string records.
#include "runtime/bytecode/value_operands.h"

#include <cstdarg>
#include <cstdio>

namespace vm_values {

void Classify(Operand* o, const RValue& v) {
    o->kind = v.kind & KIND_MASK;
    switch (o->kind) {
    case VALUE_REAL:
    case VALUE_BOOL:
        o->cls = CLS_DOUBLE;
        o->d = v.val;
        return;
    case VALUE_INT32:
    case VALUE_REF:
        o->cls = CLS_INT32;
        o->i = v.v32;
        return;
    case VALUE_INT64:
        o->cls = CLS_INT64;
        o->i = v.v64;
        return;
    case VALUE_STRING:
        o->cls = CLS_STRING;
        o->s = v.pString;
        return;
    case VALUE_PTR:
    case VALUE_OBJECT:
        o->cls = CLS_POINTER;
        o->i = v.v64;
        return;
    case VALUE_ARRAY:
        o->cls = CLS_ARRAY;
        o->i = v.v64;
        return;
    case VALUE_UNDEFINED:
        o->cls = CLS_UNDEFINED;
        return;
    case VALUE_NULL:
        o->cls = CLS_NULL;
        return;
    case VALUE_UNSET:
        o->cls = CLS_UNSET;
        return;
    default:
        o->cls = CLS_OTHER;
        return;
    }
}

// Reads the item of `type` at `at` into o; the item's references pass to o.
void Take(Operand* o, uint32_t type, const uint8_t* at) {
    o->type = type;
    switch (type) {
    case VM_TYPE_DOUBLE:
        o->cls = CLS_DOUBLE;
        o->d = VM_LoadAs<double>(at);
        return;
    case VM_TYPE_FLOAT:
        o->cls = CLS_FLOAT;
        o->d = VM_LoadAs<float>(at);
        return;
    case VM_TYPE_INT32:
        o->cls = CLS_INT32;
        o->i = VM_LoadAs<int32_t>(at);
        return;
    case VM_TYPE_INT64:
        o->cls = CLS_INT64;
        o->i = VM_LoadAs<int64_t>(at);
        return;
    case VM_TYPE_BOOL:
        o->cls = CLS_BOOL;
        o->i = VM_LoadAs<int32_t>(at) != 0 ? 1 : 0;
        return;
    case VM_TYPE_STRING:
        o->cls = CLS_STRING;
        o->s = VM_LoadAs<RefCountedString*>(at);
        o->value.pString = o->s;
        o->value.kind = VALUE_STRING;
        return;
    case VM_TYPE_VARIABLE:
        o->variable = true;
        o->value = VM_Load(at);
        Classify(o, o->value);
        return;
    default:
        o->cls = CLS_OTHER;
        return;
    }
}
uint8_t* Push(uint8_t* sp, const Result& r, bool asValue) {
    if (asValue) {
        RValue v;
        v.flags = 0;
        switch (r.type) {
        case RES_DOUBLE:
            RValue_InitReal(&v, r.d);
            break;
        case RES_INT32:
            RValue_InitInt32(&v, static_cast<int32_t>(r.i));
            break;
        case RES_INT64:
            RValue_InitInt64(&v, r.i);
            break;
        case RES_BOOL:
            RValue_InitBool(&v, r.i != 0 ? 1 : 0);
            break;
        case RES_STRING:
            v.pString = r.s;
            v.kind = VALUE_STRING;
            break;
        }
        sp -= 16;
        VM_Store(sp, v);
        return sp;
    }
    switch (r.type) {
    case RES_DOUBLE:
        sp -= 8;
        VM_StoreAs<double>(sp, r.d);
        return sp;
    case RES_INT32:
        sp -= 4;
        VM_StoreAs<int32_t>(sp, static_cast<int32_t>(r.i));
        return sp;
    case RES_INT64:
        sp -= 8;
        VM_StoreAs<int64_t>(sp, r.i);
        return sp;
    case RES_BOOL:
        sp -= 4;
        VM_StoreAs<int32_t>(sp, r.i != 0 ? 1 : 0);
        return sp;
    case RES_STRING:
        sp -= 8;
        VM_StoreAs<RefCountedString*>(sp, r.s);
        return sp;
    }
    return sp;
}

RefCountedString* Concatenate(const RefCountedString* a, const RefCountedString* b) {
    return RefString_Concatenate(TextOf(a), LengthOf(a), TextOf(b), LengthOf(b));
}

RefCountedString* Format(const char* format, ...) {
    char text[64];
    va_list args;
    va_start(args, format);
    const int n = vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return RefString_Create(text, n < 0 ? 0 : static_cast<uint32_t>(n));
}

} // namespace vm_values
