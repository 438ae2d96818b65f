// The debugger output stream and the native debugger: the stand-ins for OutputDebugStringA,
// IsDebuggerPresent and DebugBreak. Linux has no debugger output stream; its texts go to standard
// error, where a terminal or a debugger's log shows them apart from standard output.
#pragma once

namespace platform {

void DebugOutput_Write(const char* text);
// A tracer (gdb, strace) is attached to the process.
bool Debugger_IsAttached();
// Stops in the attached debugger (SIGTRAP).
void Debugger_Break();

} // namespace platform
