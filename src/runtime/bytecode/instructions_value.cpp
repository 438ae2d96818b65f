// The value operations: conv, the binary operations (mul, div, rem, mod, add, sub, and, or, xor,
// shl, shr), set (comparison), neg and not.
//
// Waiting: only the fast int32-to-number conversion runs so far; every other instruction of the
// family reports itself through VM_Waiting and stops the code.
#include "runtime/bytecode/handlers.h"

// conv.i.v: the int32 on top becomes a 16-byte number.
VM_HANDLER(VM_ConvIntToVarFast) {
    const int32_t v = VM_LoadAs<int32_t>(sp);
    RValue number;
    RValue_InitReal(&number, v);
    number.flags = 0;
    sp -= 12;
    VM_Store(sp, number);
    return sp;
}

VM_HANDLER(VM_DoConv) {
    return VM_Waiting(word, sp, frame, "conv");
}
VM_HANDLER(VM_DoMul) {
    return VM_Waiting(word, sp, frame, "mul");
}
VM_HANDLER(VM_DoDiv) {
    return VM_Waiting(word, sp, frame, "div");
}
VM_HANDLER(VM_DoRem) {
    return VM_Waiting(word, sp, frame, "rem");
}
VM_HANDLER(VM_DoMod) {
    return VM_Waiting(word, sp, frame, "mod");
}
VM_HANDLER(VM_DoAdd) {
    return VM_Waiting(word, sp, frame, "add");
}
VM_HANDLER(VM_DoSub) {
    return VM_Waiting(word, sp, frame, "sub");
}
VM_HANDLER(VM_DoAnd) {
    return VM_Waiting(word, sp, frame, "and");
}
VM_HANDLER(VM_DoOr) {
    return VM_Waiting(word, sp, frame, "or");
}
VM_HANDLER(VM_DoXor) {
    return VM_Waiting(word, sp, frame, "xor");
}
VM_HANDLER(VM_DoNeg) {
    return VM_Waiting(word, sp, frame, "neg");
}
VM_HANDLER(VM_DoNot) {
    return VM_Waiting(word, sp, frame, "not");
}
VM_HANDLER(VM_DoShl) {
    return VM_Waiting(word, sp, frame, "shl");
}
VM_HANDLER(VM_DoShr) {
    return VM_Waiting(word, sp, frame, "shr");
}
VM_HANDLER(VM_DoSet) {
    return VM_Waiting(word, sp, frame, "set");
}
