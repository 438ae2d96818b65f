#include "runtime/runtime_hooks.h"

#include "base/error_hook.h"
#include "base/memory_manager.h"
#include "runtime/error_report.h"
#include "runtime/variable_map.h"

void Runtime_RegisterHooks() {
    g_BaseErrorHooks.report = ReportRuntimeErrorText;
    g_MemoryManagerHooks.valueCellFreeListCount = ValueCell_FreeListCount;
}
