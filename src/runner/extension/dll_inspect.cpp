#include "runner/extension/dll_inspect.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

struct MachineName {
    uint16_t value;
    const char* name;
};

constexpr MachineName kMachines[] = {
    {0x0001, "TARGET_HOST"}, {0x014c, "x86/I386"},  {0x0162, "R3000"},   {0x0166, "R4000"},
    {0x0168, "R10000"},      {0x0169, "WCEMIPSV2"}, {0x0184, "ALPHA"},   {0x01a2, "SH3"},
    {0x01a3, "SH3DSP"},      {0x01a4, "SH3E"},      {0x01a6, "SH4"},     {0x01a8, "SH5"},
    {0x01c0, "ARM"},         {0x01c2, "THUMB"},     {0x01c4, "ARMNT"},   {0x01d3, "AM33"},
    {0x01f0, "POWERPC"},     {0x01f1, "POWERPCFP"}, {0x0200, "IA64"},    {0xaa64, "ARM64"},
    {0x0266, "MIPS16"},      {0x0284, "ALPHA64"},   {0x0366, "MIPSFPU"}, {0x0466, "MIPSFPU16"},
    {0x0520, "TRICORE"},     {0x0cef, "CEF"},       {0x0ebc, "EBC"},     {0x8664, "x64/AMD64"},
    {0x9041, "M32R"},        {0xc0ee, "CEE"},
};

uint16_t Word(const uint8_t* bytes, uint64_t at) {
    return static_cast<uint16_t>(bytes[at] | bytes[at + 1] << 8);
}
uint32_t DWord(const uint8_t* bytes, uint64_t at) {
    return static_cast<uint32_t>(bytes[at]) | static_cast<uint32_t>(bytes[at + 1]) << 8 |
           static_cast<uint32_t>(bytes[at + 2]) << 16 | static_cast<uint32_t>(bytes[at + 3]) << 24;
}

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* format, ...) {
    char text[512];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return text;
}

} // namespace

const char* PE_MachineName(uint32_t machine) {
    for (const MachineName& m : kMachines)
        if (m.value == machine) return m.name;
    return "Unknown";
}

std::string DLL_InspectImage(const uint8_t* bytes, uint64_t size) {
    if (size == 0) return "The file is empty.";
    if (size <= 64) return "The file is too small to be a valid DLL.";
    const uint16_t signature = Word(bytes, 0);
    if (signature != 0x5a4d) {
        const uint16_t next = Word(bytes, 2);
        if (signature == 0x457f && next == 0x464c) return ""; // ELF: the system loader's own format
        const char* hint = "";
        if (((signature == 0xface || signature == 0xfacf) && next == 0xfeed) ||
            (signature == 0xfeca && next == 0xbeba))
            hint = " Looks like a Mac binary (DyLib).";
        return Format("The file is not a valid DLL (expected a 0x5a4d signature, got 0x%04x).%s", signature,
                      hint);
    }
    const uint32_t offset = DWord(bytes, 60);
    // In 64 bits: an offset near 4 GiB must not wrap past the check.
    if (static_cast<uint64_t>(offset) + 18 >= size)
        return Format("The file is not a valid DLL (file size of %" PRIu64
                      "B is too small to fit a PE header at reported offset %u).",
                      size, offset);
    const uint32_t pe = DWord(bytes, offset);
    if (pe != 0x00004550)
        return Format(
            "The file is not a valid DLL (expected PE header at offset %u to start with 0x00004550, got "
            "0x%08x).",
            offset, pe);
    const uint16_t machine = Word(bytes, static_cast<uint64_t>(offset) + 4);
    if (machine == PE_MACHINE_PROGRAM) return "";
    const bool known = machine == 0x014c || machine == 0x0200 || machine == 0x8664 || machine == 0xaa64;
    return Format("%s mismatch - DLL is type %u (%s), game is type %u (%s).",
                  known ? "Machine type" : "Possible machine type", machine, PE_MachineName(machine),
                  PE_MACHINE_PROGRAM, PE_MachineName(PE_MACHINE_PROGRAM));
}

std::string DLL_InspectFile(const char* path) {
    struct stat info;
    if (!path || stat(path, &info) != 0) return "File doesn't exist.";
    if (S_ISDIR(info.st_mode)) return "Path points to a directory, not a file.";
    if (!S_ISREG(info.st_mode)) return "Couldn't open the file for inspection."; // a device or pipe
    const int file = open(path, O_RDONLY);
    if (file < 0) return "Couldn't open the file for inspection.";
    if (fstat(file, &info) != 0 || info.st_size == 0) {
        close(file);
        return DLL_InspectImage(nullptr, 0);
    }
    // Mapped, not read: only the pages the checks touch come in.
    const auto size = static_cast<uint64_t>(info.st_size);
    void* bytes = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, file, 0);
    close(file);
    if (bytes == MAP_FAILED) return "Couldn't check the PE signature for the file.";
    std::string reason = DLL_InspectImage(static_cast<const uint8_t*>(bytes), size);
    munmap(bytes, size);
    return reason;
}
