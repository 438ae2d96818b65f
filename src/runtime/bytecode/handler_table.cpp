// The table of 32 opcode handlers, indexed by the opcode's low 5 bits, and the mnemonics the
// machine's reports name instructions by.
#include "runtime/bytecode/handlers.h"

const VMHandler g_VMOpcodeHandlers[32] = {
    VM_DoPush,        // 0  push, pushv
    VM_DoPushLocal,   // 1  push.l
    VM_DoPushGlobal,  // 2  push.g
    VM_DoPushBuiltin, // 3  push.b
    VM_DoPushI,       // 4  push.i
    VM_DoPop,         // 5  pop, popv
    VM_DoDup,         // 6  dup
    VM_DoConv,        // 7  conv
    VM_DoMul,         // 8  mul
    VM_DoDiv,         // 9  div
    VM_DoRem,         // 10 rem
    VM_DoMod,         // 11 mod
    VM_DoAdd,         // 12 add
    VM_DoSub,         // 13 sub
    VM_DoAnd,         // 14 and
    VM_DoOr,          // 15 or
    VM_DoXor,         // 16 xor
    VM_DoNeg,         // 17 neg
    VM_DoNot,         // 18 not
    VM_DoShl,         // 19 shl
    VM_DoShr,         // 20 shr
    VM_DoSet,         // 21 set
    VM_DoBranch,      // 22 b
    VM_DoBranchTrue,  // 23 bt
    VM_DoBranchFalse, // 24 bf
    VM_DoCall,        // 25 call, callv
    VM_DoPushEnv,     // 26 pushenv
    VM_DoPopEnv,      // 27 popenv
    VM_DoRet,         // 28 ret
    VM_DoExit,        // 29 exit
    VM_DoPopzOrBreak, // 30 popz
    VM_DoPopzOrBreak, // 31 break (the same routine: the word tells them apart)
};

namespace {

const char* const kMnemonics[32] = {"push", "push.l", "push.g",  "push.b", "push.i", "pop",  "dup",  "conv",
                                    "mul",  "div",    "rem",     "mod",    "add",    "sub",  "and",  "or",
                                    "xor",  "neg",    "not",     "shl",    "shr",    "set",  "b",    "bt",
                                    "bf",   "call",   "pushenv", "popenv", "ret",    "exit", "popz", "break"};

} // namespace

const char* VM_Mnemonic(uint32_t word) {
    const int32_t op = VM_OpIndex(word);
    const bool hasOperand = word & VM_WORD_HAS_OPERAND;
    if (op == VM_OP_PUSH && !hasOperand) return "pushv";
    if (op == VM_OP_POP && !hasOperand) return "popv";
    if (op == VM_OP_CALL && !hasOperand) return "callv";
    if (op == VM_OP_POPZ || op == VM_OP_BREAK) return word >= 0xFF000000u ? "break" : "popz";
    return kMnemonics[op];
}
