// The break instruction (opcode 0xFF) by its subtype, the low 16 bits as a signed number:
//   0 breakpoint (stops only in the debugger's loop)   -1 chkindex   -2 pushaf   -3 popaf
//   -4 pushac   -5 setowner   -6 isstaticok   -7 setstatic   -8 savearef   -9 restorearef
//   -10 isnullish   -11 pushref   anything else: "Unhandled break instruction %08x"
//
// Waiting: the array and static subtypes (-1 to -10) report themselves through VM_Waiting.
#include "runtime/bytecode/handlers.h"
#include "runtime/bytecode_hooks.h"

namespace {

const char* const kSubtypeNames[] = {"break",    "chkindex",    "pushaf",     "popaf",
                                     "pushac",   "setowner",    "isstaticok", "setstatic",
                                     "savearef", "restorearef", "isnullish"};

} // namespace

VM_HANDLER(VM_DoBreak) {
    const int32_t subtype = VM_Low16(word);
    switch (subtype) {
    case VM_BREAK_BREAKPOINT:
        return sp; // a break word stops only the debugger's loop, which no connected debugger runs here
    case VM_BREAK_PUSHREF:
        return VM_DoPushRef(sp, operand);
    default:
        if (subtype >= VM_BREAK_ISNULLISH && subtype <= VM_BREAK_CHKINDEX)
            return VM_Waiting(word, sp, frame, kSubtypeNames[-subtype]);
        VM_ReportError(frame, "Unhandled break instruction %08x", static_cast<uint32_t>(subtype));
        return sp;
    }
}

uint8_t* VM_Waiting(uint32_t word, uint8_t* sp, VMFrame* frame, const char* name) {
    VM_ReportError(frame, "%s (%08x) at offset %d in %s: this runner does not run that instruction yet", name,
                   word, frame->instructionOffset, frame->scriptName ? frame->scriptName : "<unnamed>");
    return sp;
}
