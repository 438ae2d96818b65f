#include "runner/crash/minidump.h"

#include <execinfo.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <ucontext.h>
#include <unistd.h>
#include <uuid/uuid.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "runner/crash/crash_info.h"
#include "runner/host_paths.h"
#include "runner/options.h"

namespace {

constexpr uint32_t kDumpNormal = 0x5; // data segments, handle data
constexpr uint32_t kDumpFull =
    0x1A25; // also unloaded modules, private read-write memory, memory and thread info
constexpr int kBacktraceDepth = 64;
constexpr size_t kMapsLine = 4096;

void Print(const char* text) {
    fputs_unlocked(text, stdout);
}

// The file name of a path without its folder and without its extension.
void BaseName(const char* path, char* out, size_t size) {
    const char* start = path;
    for (const char* p = path; *p; ++p) {
        if (*p == '/' || *p == '\\') start = p + 1;
    }
    snprintf(out, size, "%s", start);
    if (char* dot = strrchr(out, '.')) *dot = '\0';
}

// Writes all of it -> false on an error.
bool WriteAll(int fd, const void* data, size_t size) {
    const auto* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = write(fd, bytes, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// Copies memory of the process into the file through the system call itself: the C library's
// write (and a sanitizer's check of its buffer) must not judge the bytes of a region.
bool WriteMemory(int fd, uintptr_t start, size_t size) {
    while (size > 0) {
        const long n = syscall(SYS_write, fd, start, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        start += static_cast<uintptr_t>(n);
        size -= static_cast<size_t>(n);
    }
    return true;
}

bool WriteText(int fd, const char* format, ...) __attribute__((format(printf, 2, 3)));

// The pages of a region that are in memory, each run as "<start> <size>\n" and its bytes: address
// space that was only reserved (never touched) is not memory and stays out of the dump.
constexpr size_t kResidencyPages = 262144; // a gigabyte of 4 KiB pages per look
constexpr uintptr_t kReservedSpace = uintptr_t{64} << 30;
unsigned char g_Residency[kResidencyPages];

bool WriteResidentRuns(int fd, uintptr_t start, uintptr_t end) {
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    for (uintptr_t chunk = start; chunk < end;) {
        const size_t pages = std::min<size_t>((end - chunk) / page, kResidencyPages);
        if (pages == 0) break;
        if (mincore(reinterpret_cast<void*>(chunk), pages * page, g_Residency) != 0)
            return true; // unknown: skip
        for (size_t i = 0; i < pages;) {
            if (!(g_Residency[i] & 1)) {
                ++i;
                continue;
            }
            size_t j = i;
            while (j < pages && (g_Residency[j] & 1)) ++j;
            const uintptr_t runStart = chunk + i * page;
            const size_t runSize = (j - i) * page;
            if (!WriteText(fd, "%lx %zu\n", static_cast<unsigned long>(runStart), runSize) ||
                !WriteMemory(fd, runStart, runSize))
                return false;
            i = j;
        }
        chunk += pages * page;
    }
    return true;
}
bool WriteText(int fd, const char* format, ...) {
    char text[512];
    va_list args;
    va_start(args, format);
    const int n = vsnprintf(text, sizeof text, format, args);
    va_end(args);
    if (n < 0) return false;
    return WriteAll(fd, text,
                    static_cast<size_t>(n) < sizeof text ? static_cast<size_t>(n) : sizeof text - 1);
}

// One line of /proc/self/maps.
struct Mapping {
    uintptr_t start, end;
    char permissions[5];
    const char* path; // "" for an anonymous mapping
};

bool ParseMapping(char* line, Mapping* m) {
    unsigned long start = 0, end = 0;
    int pathAt = 0;
    if (sscanf(line, "%lx-%lx %4s %*s %*s %*s %n", &start, &end, m->permissions, &pathAt) < 3) return false;
    m->start = start;
    m->end = end;
    char* path = line + pathAt;
    path[strcspn(path, "\n")] = '\0';
    m->path = path;
    return true;
}

// Reads /proc/self/maps line by line without the C library's buffered streams.
class MapsReader {
public:
    MapsReader() : fd_(open("/proc/self/maps", O_RDONLY | O_CLOEXEC)) {}
    ~MapsReader() {
        if (fd_ >= 0) close(fd_);
    }
    bool Next(char* line, size_t size) {
        size_t n = 0;
        while (n + 1 < size) {
            if (pos_ == len_) {
                const ssize_t got = fd_ >= 0 ? read(fd_, buffer_, sizeof buffer_) : -1;
                if (got <= 0) break;
                len_ = static_cast<size_t>(got);
                pos_ = 0;
            }
            const char c = buffer_[pos_++];
            line[n++] = c;
            if (c == '\n') break;
        }
        line[n] = '\0';
        return n > 0;
    }

private:
    int fd_;
    char buffer_[4096];
    size_t pos_ = 0, len_ = 0;
};

// Whether a module keeps its data sections: "Runner", "ntdll" or this program, by file name
// without extension, in any case.
bool ModuleKept(const char* path) {
    if (!path) return false;
    char name[256];
    BaseName(path, name, sizeof name);
    char self[256] = "";
    if (const char* program = GetExecutablePath()) BaseName(program, self, sizeof self);
    return strcasecmp(name, "Runner") == 0 || strcasecmp(name, "ntdll") == 0 ||
           (self[0] && strcasecmp(name, self) == 0);
}

// The module callback's answer for one module (it prints the exclusion).
bool KeepModuleData(const char* path) {
    MiniDumpCallbackInput input{ModuleCallback, path};
    MiniDumpCallbackOutput output{ModuleWriteDataSeg};
    return MiniDumpCallback(&input, &output) && (output.moduleWriteFlags & ModuleWriteDataSeg);
}

void WriteRegisters(int fd, const CrashInfo* info) {
    WriteText(fd, "registers\n");
#if defined(__x86_64__)
    if (!info || !info->context) return;
    static const char* const kNames[] = {"r8",  "r9",  "r10",    "r11", "r12",    "r13",     "r14", "r15",
                                         "rdi", "rsi", "rbp",    "rbx", "rdx",    "rax",     "rcx", "rsp",
                                         "rip", "efl", "csgsfs", "err", "trapno", "oldmask", "cr2"};
    const auto* uc = static_cast<const ucontext_t*>(info->context);
    for (int i = 0; i < NGREG && i < static_cast<int>(sizeof kNames / sizeof kNames[0]); ++i) {
        WriteText(fd, "%s 0x%016llx\n", kNames[i], static_cast<unsigned long long>(uc->uc_mcontext.gregs[i]));
    }
#endif
}

// The modules and the memory sections -> false when the file could not be written.
bool WriteModulesAndMemory(int fd, bool full) {
    char line[kMapsLine];
    char lastPath[kMapsLine] = "";
    bool ok = WriteText(fd, "modules\n");
    {
        MapsReader maps;
        while (ok && maps.Next(line, sizeof line)) {
            Mapping m{};
            if (!ParseMapping(line, &m) || m.path[0] != '/' || strcmp(m.path, lastPath) == 0) continue;
            snprintf(lastPath, sizeof lastPath, "%s", m.path);
            const bool kept = KeepModuleData(m.path);
            ok = WriteText(fd, "%s %s\n", m.path, kept ? "kept" : "excluded");
        }
    }
    ok = ok && WriteText(fd, "memory\n");
    MapsReader maps;
    while (ok && maps.Next(line, sizeof line)) {
        Mapping m{};
        if (!ParseMapping(line, &m) || m.permissions[0] != 'r' || m.permissions[1] != 'w') continue;
        // The data sections of kept modules; with the full flag every writable private mapping.
        const bool fileBacked = m.path[0] == '/';
        const bool save = fileBacked ? (full || ModuleKept(m.path))
                                     : full && m.permissions[3] == 'p' &&
                                           (m.path[0] != '[' || strcmp(m.path, "[heap]") == 0);
        // A mapping of 64 GiB or more is address space held in reserve (a sanitizer's shadow), not
        // memory of the game.
        if (!save || m.end <= m.start || m.end - m.start >= kReservedSpace) continue;
        ok = WriteResidentRuns(fd, m.start, m.end);
    }
    return ok && WriteText(fd, "end\n");
}

} // namespace

// folder, a separator unless it ends in one, the UUID and ".dmp"; no allocation.
static void FormatPath(char* out, size_t size, const char* folder, const char* uuid) {
    const char* f = folder ? folder : "";
    const size_t length = strlen(f);
    const bool separator = length > 0 && f[length - 1] != '/' && f[length - 1] != '\\';
    snprintf(out, size, separator ? "%s/%s.dmp" : "%s%s.dmp", f, uuid);
}

std::string MiniDump_FilePath(const char* folder, const char* uuid) {
    char path[kMapsLine];
    FormatPath(path, sizeof path, folder, uuid);
    return path;
}

bool MiniDumpCallback(const MiniDumpCallbackInput* input, MiniDumpCallbackOutput* output) {
    if (!input || !output) return false;
    switch (input->type) {
    case ModuleCallback:
        if ((output->moduleWriteFlags & ModuleWriteDataSeg) && !ModuleKept(input->modulePath)) {
            char text[kMapsLine + 64];
            snprintf(text, sizeof text, "Excluding module data sections: %s \n",
                     input->modulePath ? input->modulePath : "");
            Print(text);
            output->moduleWriteFlags &= ~ModuleWriteDataSeg;
        }
        return true;
    case ThreadCallback:
    case ThreadExCallback:
    case IncludeThreadCallback:
    case IncludeModuleCallback:
        return true;
    default:
        return false;
    }
}

void CreateMiniDump(const CrashInfo* info) {
    uuid_t id;
    uuid_generate(id);
    char uuid[37];
    uuid_unparse_lower(id, uuid);
    char text[kMapsLine + 64];
    Print("CreateMiniDump called...\n");
    snprintf(text, sizeof text, "minidump - %s\n", uuid);
    Print(text);

    const char* folder = g_MiniDumpDir ? g_MiniDumpDir : GetSavePrePend();
    if (folder && *folder) mkdir(folder, 0755); // one level; an existing folder is fine
    char path[kMapsLine];
    FormatPath(path, sizeof path, folder, uuid);
    const int fd = open(path, O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        snprintf(text, sizeof text, "CreateFile %s failed. Error: %u \n", path, static_cast<unsigned>(errno));
        Print(text);
        fflush_unlocked(stdout);
        return;
    }

    const bool full = g_FullCrashDump;
    bool ok = WriteText(fd, "TORVEX MINIDUMP 1\ntype 0x%x\n", full ? kDumpFull : kDumpNormal);
    if (info) {
        ok = ok && WriteText(fd, "thread %d\nsignal %d code 0x%08x address %p fault %p\n", info->threadId,
                             info->signal, info->code, info->address, info->faultAddress);
    }
    WriteRegisters(fd, info);
    ok = ok && WriteText(fd, "backtrace\n");
    if (info) {
        void* frames[kBacktraceDepth];
        const int count = backtrace(frames, kBacktraceDepth);
        for (int i = 0; ok && i < count; ++i) ok = WriteText(fd, "#%d %p\n", i, frames[i]);
    }
    ok = ok && WriteModulesAndMemory(fd, full);
    const int error = errno;

    if (ok) {
        Print("Minidump created.\n");
    } else {
        snprintf(text, sizeof text, "MiniDumpWriteDump failed. Error: %u \n", static_cast<unsigned>(error));
        Print(text);
    }
    char finalPath[kMapsLine];
    char link[64];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = readlink(link, finalPath, sizeof finalPath - 1);
    finalPath[n > 0 ? n : 0] = '\0';
    snprintf(text, sizeof text, "Minidump filepath is %s.\n", n > 0 ? finalPath : path);
    Print(text);
    fflush_unlocked(stdout);
    close(fd);
}
