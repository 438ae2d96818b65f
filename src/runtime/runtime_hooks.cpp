#include "runtime/runtime_hooks.h"

#include "base/error_hook.h"
#include "base/memory_manager.h"
#include "runtime/error_report.h"
#include "runtime/string_record.h"
#include "runtime/variable_map.h"

namespace {

void ReportRuntimeErrorTextAndContinue(const char* text) {
    ReportRuntimeErrorAndContinue("%s", text);
}

} // namespace

void Runtime_RegisterHooks() {
    g_BaseErrorHooks.report = ReportRuntimeErrorText;
    g_BaseErrorHooks.reportAndContinue = ReportRuntimeErrorTextAndContinue;
    g_MemoryManagerHooks.valueCellFreeListCount = ValueCell_FreeListCount;
    g_MemoryManagerHooks.keptPoolItemBytes = RefString_KeptBlockBytes;
}
