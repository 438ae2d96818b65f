// Branches: b, bt and bf jump by the signed 23-bit word offset of their word, relative to the
// branch itself (dispatch was refused for a target that is not an instruction or the end). Every
// 4096th branch drains the window messages, so a long loop leaves the window responsive.
#include "runtime/bytecode/handlers.h"
#include "runtime/bytecode/vm_services.h"

namespace {

uint32_t g_BranchCount = 0;

inline void CountBranch() {
    if ((g_BranchCount++ & 0xFFF) == 0xFFF && g_VMServices.processMessages) g_VMServices.processMessages();
}

} // namespace

VM_HANDLER(VM_DoBranch) {
    CountBranch();
    VM_Jump(word, frame);
    return sp;
}

VM_HANDLER(VM_DoBranchTrue) {
    CountBranch();
    const int32_t condition = VM_LoadAs<int32_t>(sp);
    if (condition != 0) VM_Jump(word, frame);
    return sp + 4;
}

VM_HANDLER(VM_DoBranchFalse) {
    CountBranch();
    const int32_t condition = VM_LoadAs<int32_t>(sp);
    if (condition == 0) VM_Jump(word, frame);
    return sp + 4;
}
