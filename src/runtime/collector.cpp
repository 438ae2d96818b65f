#include "runtime/collector.h"

#include <vector>

#include "runtime/object_base.h"

namespace {
std::vector<BRObjectBase*>& ContainerStack() {
    static std::vector<BRObjectBase*> stack;
    return stack;
}
}  // namespace

void GC_WriteBarrier(BRObjectBase*, BRObjectBase*) {}

BRObjectBase* GCContainerStack_Top() {
    auto& s = ContainerStack();
    return s.empty() ? nullptr : s.back();
}
void GCContainerStack_Push(BRObjectBase* container) { ContainerStack().push_back(container); }
void GCContainerStack_Pop() {
    auto& s = ContainerStack();
    if (!s.empty()) s.pop_back();
}

void GC_NoteDroppedRef(BRObjectBase*) {}

// Nothing is collected yet, so there is no mark stack to push on.
void GC_PushToMarkStack(BRObjectBase*, bool) {}
