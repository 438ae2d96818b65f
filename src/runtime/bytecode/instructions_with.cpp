// With blocks: pushenv saves self and other in an environment record on the stack and makes the
// first target self; popenv moves to the next target and branches back to the body, or restores
// self and other (the exit form, bits 16-23 = 0xF0, leaves the block early).
//
// Waiting: both report themselves through VM_Waiting and stop the code.
#include "runtime/bytecode/handlers.h"

VM_HANDLER(VM_DoPushEnv) {
    return VM_Waiting(word, sp, frame, "pushenv");
}

VM_HANDLER(VM_DoPopEnv) {
    return VM_Waiting(word, sp, frame, "popenv");
}
