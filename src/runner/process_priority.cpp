#include "runner/process_priority.h"

#include "base/console.h"
#include "platform/process.h"

void Runner_RaisePriority() {
    tagIConsole* out = g_pDebugConsole;
    out->Output("Attempting to use high process priority settings\n");
    uint32_t error = platform::Process_SetPriorityClass(platform::PriorityClass::High);
    if (error == 0) {
        out->Output("Set process priority to HIGH_PRIORITY_CLASS\n");
    } else {
        out->Output(
            "!!! Couldn't set priority class of process to HIGH_PRIORITY_CLASS (error: 0x%08x), trying "
            "ABOVE_NORMAL_PRIORITY_CLASS\n",
            error);
        error = platform::Process_SetPriorityClass(platform::PriorityClass::AboveNormal);
        if (error == 0) {
            out->Output("Set process priority to ABOVE_NORMAL_PRIORITY_CLASS\n");
        } else {
            out->Output(
                "!!! Couldn't set priority class of process to ABOVE_NORMAL_PRIORITY_CLASS (error: 0x%08x)\n",
                error);
        }
    }

    error = platform::Thread_SetHighestPriority();
    if (error == 0) {
        out->Output("Set main thread priority to HIGHEST\n");
    } else {
        out->Output("!!! Couldn't set thread priority to HIGHEST (error: 0x%08x)\n", error);
    }

    if (!platform::Process_KeepTimerResolution()) out->Output("!!! Couldn't set process power settings\n");

    void* task = nullptr;
    error = platform::Thread_RegisterMultimediaTask("Games", &task);
    if (error != 0) {
        out->Output(
            "Couldn't set main thread characteristics with AvSetMmThreadCharacteristicsA() - error: 0x%08x\n",
            error);
        return;
    }
    out->Output("Registered with MMCSS 'Games' task\n");
    error = platform::Thread_SetMultimediaPriorityCritical(task);
    if (error == 0) {
        out->Output("Set MMCSS thread priority to CRITICAL\n");
    } else {
        out->Output("!!! Couldn't set MMCSS thread priority to CRITICAL (error: 0x%08x)\n", error);
    }
}
