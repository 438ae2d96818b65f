#include "gfx/check_hresult.h"

#include "base/console.h"
#include "gfx/display.h"
#include "platform/dialogs.h"
#include "platform/gpu/gpu.h"

#include <cstdio>
#include <cstring>

namespace {
bool g_DeviceLostReported = false;
} // namespace

const char* HResult_Text(gpu::HRESULT hr) {
    switch (hr) {
    case gpu::kOutOfMemory:
        return "There is not enough memory for the request.";
    case gpu::kInvalidArg:
        return "A value passed to the call is not valid.";
    case gpu::kFail:
        return "The call failed.";
    case gpu::kInvalidCall:
        return "The call is not valid in the present state.";
    case gpu::kDeviceRemoved:
        return "The graphics device has been lost.";
    case gpu::kDeviceHung:
        return "The graphics device stopped responding.";
    case gpu::kDeviceReset:
        return "The graphics device was reset.";
    default:
        return nullptr;
    }
}

void CheckHResult(gpu::HRESULT hr, const char* call, const char* path, int line) {
    if (!gpu::Failed(hr) || g_DeviceLostReported) return;
    const char* file = path ? path : "";
    for (const char* p = file; *p; ++p) {
        if (*p == '\\' || *p == '/') file = p;
    }
    char text[1024];
    const unsigned code = static_cast<unsigned>(hr);
    if (const char* reason = HResult_Text(hr)) {
        snprintf(text, sizeof text,
                 "Win32 function failed: HRESULT: 0x%x - %s\n\nCall: %s at line %d in file %s", code, reason,
                 call ? call : "", line, file);
    } else {
        snprintf(text, sizeof text, "Win32 function failed: HRESULT: 0x%x\n\nCall: %s at line %d in file %s",
                 code, call ? call : "", line, file);
    }
    if (hr == gpu::kDeviceRemoved) {
        g_DeviceLostReported = true;
        const gpu::HRESULT reason =
            GR_D3D_Device ? GR_D3D_Device->GetDeviceRemovedReason() : gpu::kDeviceRemoved;
        const size_t used = strlen(text);
        snprintf(text + used, sizeof text - used, "\nDevice lost - reason: 0x%x\n",
                 static_cast<unsigned>(reason));
        if (reason == gpu::kDeviceRemoved) {
            g_pDebugConsole->Output("%s", text);
            return;
        }
    }
    platform::Dialog_ShowMessage(text);
}

void CheckHResult_DeviceCreated() {
    g_DeviceLostReported = false;
}

bool CheckHResult_DeviceLostReported() {
    return g_DeviceLostReported;
}
