#include "runtime/txl/slots.h"

#include <vector>

#include "runtime/stack_trace.h"

namespace txl {
namespace {

struct SlotLists {
    std::vector<NameSlot*> globals;
    std::vector<NameSlot*> variables;
    std::vector<NameSlot*> functions;
};

// Made on first use: slots register from static initialisers of any file, in any order.
SlotLists& Lists() {
    static auto* lists = new SlotLists();
    return *lists;
}

} // namespace

Slot::Slot(const char* slotName, SlotKind kind) : NameSlot{slotName, -1} {
    SlotLists& lists = Lists();
    switch (kind) {
    case SlotKind::Global:
        lists.globals.push_back(this);
        break;
    case SlotKind::Variable:
        lists.variables.push_back(this);
        break;
    case SlotKind::Function:
        lists.functions.push_back(this);
        break;
    }
}

const CompiledCodeDescriptor* MakeDescriptor(const CompiledFunctionEntry* rows, int32_t rowCount) {
    const SlotLists& lists = Lists();
    // One descriptor per process: a later call rebuilds it in place (tests load several games).
    static auto* variables = new std::vector<NameSlot*>();
    static auto* functions = new std::vector<NameSlot*>();
    static auto* d = new CompiledCodeDescriptor();
    *variables = lists.globals;
    variables->insert(variables->end(), lists.variables.begin(), lists.variables.end());
    variables->push_back(nullptr);
    *functions = lists.functions;
    functions->push_back(nullptr);

    *d = CompiledCodeDescriptor();
    d->globalVariableCount = static_cast<int32_t>(lists.globals.size());
    d->instanceVariableCount = static_cast<int32_t>(variables->size() - 1);
    d->functionCount = rowCount;
    d->variableSlots = variables->data();
    d->functionSlots = functions->data();
    d->functions = rows;
    d->stackTraceHead = &g_StackTraceTop;
    return d;
}

} // namespace txl
