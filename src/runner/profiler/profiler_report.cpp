// The profiler's text report: the nodes merged by key, largest total first.
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <iterator>
#include <vector>

#include "base/console.h"
#include "base/memory_manager.h"
#include "base/profiler_hook.h"
#include "io/os_type.h"
#include "runner/host_state.h"
#include "runner/profiler/profiler.h"
#include "runtime/code_entry.h"
#include "runtime/functions/function_registry.h"

namespace {

constexpr int kLineBuffer = 1024;
constexpr int kLineMost = 1021; // characters of one line, before its line break

const char* const kStageNames[] = {
#define SKARROW_PROFILE_STAGE_NAME(name, text) text,
    SKARROW_PROFILE_STAGES(SKARROW_PROFILE_STAGE_NAME)
#undef SKARROW_PROFILE_STAGE_NAME
};

const char* const kPlatformNames[] = {
    "Win32", "MacOSX",         "PSP",         "iOS", "Android", "Symbian", "Linux", "WindowsPhone",
    "Tizen", "Windows8Native", "WiiU",        "3DS", "PSVita",  "BB10",    "PS4",   "XboxOne",
    "PS3",   "Xbox360",        "Windows UWP",
};

const char* PlatformName(int32_t type) {
    return type >= 0 && type < static_cast<int32_t>(std::size(kPlatformNames)) ? kPlatformNames[type] : "?";
}

// One line of the report, cut to kLineMost characters, then its line break.
void Line(FILE* file, const char* format, ...) __attribute__((format(printf, 2, 3)));
void Line(FILE* file, const char* format, ...) {
    char text[kLineBuffer];
    va_list args;
    va_start(args, format);
    vsnprintf(text, kLineMost + 1, format, args);
    va_end(args);
    fputs(text, file);
    fputc('\n', file);
}

struct Row {
    uint32_t key;
    uint64_t calls;
    uint64_t total;
};

// An average that has nothing to divide by is 0.
double Per(double amount, double count) {
    return count > 0 ? amount / count : 0.0;
}

} // namespace

void Profiler::WriteReport() {
    if (!m_nodes || !m_dumpFile) return;
    g_pDebugConsole->Output("Dumping profile data to %s\n", m_dumpFile);
    FILE* file = fopen(m_dumpFile, "w");
    if (!file) {
        g_pDebugConsole->Output("...FAILED to open file\n");
        return;
    }

    if (!m_codeNames && m_codeCount > 0) {
        m_codeNameCount = m_codeCount;
        m_codeNames = static_cast<const char**>(MemMgr_Alloc(sizeof(const char*) * m_codeNameCount));
        for (const CCode* code = Code_FirstEntry(); code; code = code->m_next) {
            if (code->m_codeIndex >= 0 && code->m_codeIndex < m_codeNameCount)
                m_codeNames[code->m_codeIndex] = code->m_name;
        }
    }

    // Merged by key: sorted by key, each run of one key summed into its first row.
    std::vector<Row> rows;
    rows.reserve(static_cast<size_t>(m_nodeCount));
    for (int32_t i = 1; i < m_nodeCount; ++i)
        rows.push_back({m_nodes[i].key, m_nodes[i].calls, m_nodes[i].total});
    std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.key < b.key; });
    size_t merged = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
        if (merged > 0 && rows[merged - 1].key == rows[i].key) {
            rows[merged - 1].calls += rows[i].calls;
            rows[merged - 1].total += rows[i].total;
        } else {
            rows[merged++] = rows[i];
        }
    }
    rows.resize(merged);
    // Largest total first; equal totals keep their keys' order.
    std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.total > b.total; });

    const double frames = m_frameCount;
    Line(file, "%s (%s)\n", g_DataFilePath ? g_DataFilePath : "", PlatformName(GetOSType()));
    Line(file, "%-30s %d", "Frame Count:", m_frameCount);
    Line(file, "%-30s %d", "Frame total ms:", static_cast<int32_t>(m_frameTotal / 1000));
    Line(file, "%-30s %.2f", "Average frame time(ms):", Per(m_frameTotal / 1000.0, frames));
    Line(file, "%-30s %.2f", "Average step time(ms):", Per(m_stepTotal / 1000.0, frames));
    Line(file, "%s", "");
    Line(file, "%-50s %-12s %-12s %s", "CALL", "MS/FRAME", "MS/CALL", "CALLS/FRAME");
    for (const Row& row : rows) {
        const uint32_t kind = row.key >> 28;
        const uint32_t id = row.key & 0x0FFFFFFFu;
        char name[kLineBuffer] = "<?>";
        if (kind == PROFILE_KIND_STAGE && id < PROFILE_STAGE_COUNT) {
            snprintf(name, sizeof name, "[%s]", kStageNames[id]);
        } else if (kind == PROFILE_KIND_CODE && id < static_cast<uint32_t>(m_codeNameCount) &&
                   m_codeNames[id]) {
            snprintf(name, sizeof name, "%s", m_codeNames[id]);
        } else if (kind == PROFILE_KIND_BUILTIN && id < static_cast<uint32_t>(m_builtinCount)) {
            const char* builtin = nullptr;
            Function_GetInfo(static_cast<int32_t>(id), &builtin, nullptr, nullptr);
            if (builtin) snprintf(name, sizeof name, "%s", builtin);
        }
        const double total = static_cast<double>(row.total);
        Line(file, "%-50s %-12.3f %-12.3f %.3f", name, Per(total, frames) * 0.001,
             Per(total, static_cast<double>(row.calls)) * 0.001, Per(static_cast<double>(row.calls), frames));
    }
    fclose(file);
}

void Profiler::FinalReport() {
    if (m_initialised && m_dump) WriteReport();
}
