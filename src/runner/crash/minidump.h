// Crash dumps: one file per crash, "<folder>/<uuid>.dmp", in the folder of -minidumpdir or else the
// save area.
//
// The dump is this runner's own format: text lines, then raw memory.
//   "TORVEX MINIDUMP 1\n"
//   "type 0x%x\n"                 0x5 normal, 0x1a25 with -fullminidump
//   "thread %d\n"
//   "signal %d code 0x%08x address %p fault %p\n"
//   "registers\n" and one "<name> 0x%016llx\n" per general register (x86-64)
//   "backtrace\n" and one "#%d %p\n" per return address
//   "modules\n" and one "<path> kept|excluded\n" per file mapped into the process
//   "memory\n" and per saved run of pages "<start> <size>\n" followed by its bytes: the writable
//   mappings of the kept modules (their data sections) and, with -fullminidump, every other
//   writable private mapping, each as far as its pages are in memory; "end\n" closes the file.
// Modules are kept or excluded by MiniDumpCallback.
#pragma once

#include <cstdint>
#include <string>

struct CrashInfo;

// Writes one dump (info may be null: no fault, registers or backtrace), printing on standard
// output "CreateMiniDump called...\n", "minidump - %s\n" (the UUID), then "Minidump created.\n" or
// "MiniDumpWriteDump failed. Error: %u \n", and "Minidump filepath is %s.\n"; a file that cannot be
// created prints "CreateFile %s failed. Error: %u \n" and nothing is written. The folder is made
// (one level; an existing one is fine).
void CreateMiniDump(const CrashInfo* info);

// folder + "/" (unless it ends in "/" or "\") + uuid + ".dmp"; an empty folder gives the name
// alone (the working directory).
std::string MiniDump_FilePath(const char* folder, const char* uuid);

// The dump writer's callback.
enum MiniDumpCallbackType : uint32_t {
    ModuleCallback = 0,
    ThreadCallback = 1,
    ThreadExCallback = 2,
    IncludeThreadCallback = 3,
    IncludeModuleCallback = 4,
    MemoryCallback = 5,
};
constexpr uint32_t ModuleWriteDataSeg = 0x2;
struct MiniDumpCallbackInput {
    uint32_t type;
    const char* modulePath; // module callbacks: the module's full path, or null when unknown
};
struct MiniDumpCallbackOutput {
    uint32_t moduleWriteFlags; // module callbacks: ModuleWriteDataSeg keeps the data sections
};
// False when either is null. A module callback asking for data sections keeps them when the
// module's file name without extension is "Runner", "ntdll" or this program's own (case-insensitive);
// otherwise prints "Excluding module data sections: %s \n" with the path and clears the flag;
// true. Thread, thread-ex, include-thread and include-module callbacks: true. Others: false.
bool MiniDumpCallback(const MiniDumpCallbackInput* input, MiniDumpCallbackOutput* output);
