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

// The generational collection joins these two: until then no object is ever found dead.
void GC_FrameStep() {}
int64_t GC_FreeDeadObjects(int64_t budgetMicros) { return budgetMicros > 0 ? budgetMicros : 0; }
