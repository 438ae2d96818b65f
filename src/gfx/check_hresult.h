// The one checker every device call of the renderer passes its result through.
#pragma once

#include "platform/gpu/gpu_types.h"

// Nothing for a success, or once a device loss has been reported since the device was made.
// Otherwise reports "Win32 function failed: HRESULT: 0x%x - <text>\n\nCall: <call> at line <line> in
// file <file>" (the form without " - <text>" when the code has no text), where file is the path
// from its last '\' or '/' on, separator included (the whole path without one). A device removal
// appends "\nDevice lost - reason: 0x%x\n" with the device's reason and silences later reports;
// when that reason is itself a removal the text goes to the debug console, else (as for every
// other failure) to a message box. The caller goes on in every case.
void CheckHResult(gpu::HRESULT hr, const char* call, const char* path, int line);

// A new device has been made: failures are reported again.
void CheckHResult_DeviceCreated();
// Whether a device loss has been reported since the device was made.
bool CheckHResult_DeviceLostReported();
// The text this platform gives a result code, or null.
const char* HResult_Text(gpu::HRESULT hr);
