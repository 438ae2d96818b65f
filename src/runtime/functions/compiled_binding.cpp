#include "runtime/functions/compiled_binding.h"

#include "base/console.h"
#include "base/timing.h"
#include "runtime/code_entry.h"
#include "runtime/functions/function_registry.h"
#include "runtime/variable_names.h"

namespace {
const CompiledCodeDescriptor* g_CompiledCode = nullptr; // set by the program or a test
const CompiledCodeDescriptor* g_Descriptor = nullptr;   // the loaded game's

int32_t ElapsedMs(int64_t fromMicros) {
    return static_cast<int32_t>((Timing_Time() - fromMicros) / 1000);
}
} // namespace

void Runner_SetCompiledCode(const CompiledCodeDescriptor* descriptor) {
    g_CompiledCode = descriptor;
}

void Runner_InitDescriptor(CompiledCodeDescriptor* descriptor) {
    *descriptor = g_CompiledCode ? *g_CompiledCode : CompiledCodeDescriptor{};
}

const CompiledCodeDescriptor* Runner_Descriptor() {
    return g_Descriptor;
}
void Runner_SetDescriptor(const CompiledCodeDescriptor* descriptor) {
    g_Descriptor = descriptor;
}

void Runner_BindCompiledCode() {
    const CompiledCodeDescriptor* d = g_Descriptor;
    if (!d) return;
    const int64_t start = Timing_Time();

    // Variable slots (the global ones were bound before the chunks were loaded and keep their ids).
    const int32_t variableSlots = Variable_BindVariableSlots(d->variableSlots);
    const int32_t variableMs = ElapsedMs(start);

    int64_t stepStart = Timing_Time();
    int32_t functionSlots = 0;
    for (; d->functionSlots && d->functionSlots[functionSlots]; ++functionSlots) {
        NameSlot* slot = d->functionSlots[functionSlots];
        Code_Function_Find(slot->name, &slot->id);
    }
    const int32_t functionMs = ElapsedMs(stepStart);

    stepStart = Timing_Time();
    const int32_t rows = Code_RecordCount();
    for (int32_t i = 0; d->functions && i < rows && i < d->functionCount; ++i) {
        const CompiledFunctionEntry& row = d->functions[i];
        if (!row.slot) continue;
        int32_t id;
        Code_Function_Find(row.name, &id);
        if (id > 0) row.slot->id = id;
    }
    const int32_t rowMs = ElapsedMs(stepStart);

    g_pErrorConsole->Output(
        "BRC lookup took %d (%d) (%d) (%d) ms with %d userfuncs %d patched funcs %d vars\n", ElapsedMs(start),
        variableMs, functionMs, rowMs, rows, functionSlots, variableSlots);
}
