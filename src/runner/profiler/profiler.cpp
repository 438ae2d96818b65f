#include "runner/profiler/profiler.h"

#include <cstring>

#include "base/main_thread.h"
#include "base/memory_manager.h"
#include "base/profiler_hook.h"
#include "base/timing.h"
#include "io/buffer.h"
#include "io/file_read.h"
#include "runtime/code_entry.h"
#include "runtime/functions/function_registry.h"

Profiler g_Profiler;

namespace {

constexpr int32_t kInitialSections = 10;
constexpr int32_t kSectionGrowth = 10;
constexpr int32_t kInitialNodes = 128;
constexpr int32_t kPathSize = 4096;
constexpr uint32_t kDebuggerKindFactor = 100000;

uint32_t NodeKey(uint32_t kind, uint32_t id) {
    return kind << 28 | (id & 0x0FFFFFFFu);
}

// The hooks of the layers below: sections of other threads are not measured.
void HookBeginSection(uint32_t kind, uint32_t id) {
    if (IsMainThread()) g_Profiler.BeginSection(kind, id);
}
void HookEndSection() {
    if (IsMainThread()) g_Profiler.EndSection();
}

void SetActive(bool active) {
    g_ProfilerActive.store(active, std::memory_order_relaxed);
}

char* CopyText(const char* text) {
    const size_t length = strlen(text);
    auto* copy = static_cast<char*>(MemMgr_AllocNoClear(length + 1));
    memcpy(copy, text, length + 1);
    return copy;
}

void WriteLittleEndian(IBuffer* buffer, uint32_t word) {
    const uint8_t bytes[4] = {static_cast<uint8_t>(word), static_cast<uint8_t>(word >> 8),
                              static_cast<uint8_t>(word >> 16), static_cast<uint8_t>(word >> 24)};
    buffer->WriteRaw(BUFFER_U8, bytes, 4);
}
void WriteS32(IBuffer* buffer, int32_t value) {
    WriteLittleEndian(buffer, static_cast<uint32_t>(value));
}
void WriteF32(IBuffer* buffer, float value) {
    uint32_t word;
    memcpy(&word, &value, 4);
    WriteLittleEndian(buffer, word);
}

} // namespace

int64_t Profiler::Now() const {
    return m_clock ? m_clock() : Timing_Time();
}

void Profiler::SetClock(int64_t (*clock)()) {
    m_clock = clock;
}

bool Profiler::Active() const {
    return Profiler_Active();
}

int64_t Profiler::FrameOverhead() const {
    return Profiler_Active() ? m_frameOverhead : 0;
}

void Profiler::ResetTree() {
    m_stackCount = 0;
    m_nodeCount = 0;
    AppendNode(0); // the root
    m_currentNode = 0;
}

int32_t Profiler::AppendNode(uint32_t key) {
    if (m_nodeCount == m_nodeCapacity) {
        m_nodeCapacity = m_nodeCapacity == 0 ? kInitialNodes : m_nodeCapacity * 2;
        MemoryManager_ReallocInto(reinterpret_cast<void**>(&m_nodes), sizeof(ProfilerNode) * m_nodeCapacity,
                                  __FILE__, __LINE__);
    }
    m_nodes[m_nodeCount] = {key, 0, 0, -1, -1, 0};
    return m_nodeCount++;
}

void Profiler::Init(const char* dumpFile, int32_t intervalSeconds) {
    Free();
    m_initialised = true;
    m_dump = dumpFile != nullptr;
    m_dumpInterval = intervalSeconds;
    m_lastDumpTime = 0;
    m_stepStart = m_lastStepTime = 0;
    m_stackCapacity = kInitialSections;
    m_stack = static_cast<ProfilerSection*>(MemMgr_AllocNoClear(sizeof(ProfilerSection) * m_stackCapacity));
    ResetTree();
    m_builtinCount = Function_Count();
    m_codeCount = Code_RecordCount();
    g_ProfilerHooks = {HookBeginSection, HookEndSection};
    if (!dumpFile) return;
    m_enabled = true;
    if (!strchr(dumpFile, '/') && !strchr(dumpFile, '\\')) {
        char path[kPathSize];
        // A save area that refuses the name leaves it as given (the working directory).
        if (ResolveSavePath(path, kPathSize, dumpFile) >= 0) dumpFile = path;
        m_dumpFile = CopyText(dumpFile);
        return;
    }
    m_dumpFile = CopyText(dumpFile);
}

void Profiler::Free() {
    SetActive(false);
    MemMgr_Free(m_stack);
    MemMgr_Free(m_nodes);
    MemMgr_Free(m_dumpFile);
    MemMgr_Free(m_codeNames);
    m_stack = nullptr;
    m_nodes = nullptr;
    m_dumpFile = nullptr;
    m_codeNames = nullptr;
    m_stackCount = m_stackCapacity = m_nodeCount = m_nodeCapacity = m_codeNameCount = 0;
    m_initialised = m_enabled = m_paused = m_inFrame = m_dump = false;
    m_currentNode = 0;
    m_frameCount = 0;
    m_frameStart = m_frameTotal = m_stepTotal = m_wallTotal = 0;
    m_overhead = m_frameOverhead = 0;
}

void Profiler::SetEnabled(bool enabled) {
    m_enabled = enabled;
    if (!enabled) SetActive(false);
}

void Profiler::SetPaused(bool paused) {
    m_paused = paused;
    if (paused) SetActive(false);
}

void Profiler::FrameBegin() {
    if (!m_initialised || !m_enabled || m_paused) {
        SetActive(false);
        m_frameStart = 0;
        return;
    }
    m_inFrame = true;
    m_frameOverhead = m_overhead;
    m_overhead = 0;
    m_stackCount = 0;
    m_currentNode = 0;
    for (int32_t i = 0; i < m_nodeCount; ++i) m_nodes[i].frameTime = 0;
    const int64_t now = Now();
    if (m_frameStart != 0) m_wallTotal += now - m_frameStart;
    m_frameStart = now;
    SetActive(true);
}

void Profiler::FrameEnd() {
    m_inFrame = false;
    if (!Profiler_Active()) return;
    const int64_t now = Now();
    ++m_frameCount;
    m_frameTotal += now - m_overhead - m_frameStart;
    if (!m_dump || m_dumpInterval <= 0) return;
    if (m_frameCount == 1) {
        m_lastDumpTime = now;
    } else if (now - m_lastDumpTime > static_cast<int64_t>(m_dumpInterval) * 1000000) {
        WriteReport();
        m_lastDumpTime = now;
    }
}

void Profiler::BeginSection(uint32_t kind, uint32_t id) {
    const int64_t entry = Now();
    const uint32_t key = NodeKey(kind, id);
    int32_t node = m_nodes[m_currentNode].firstChild;
    int32_t last = -1;
    while (node >= 0 && m_nodes[node].key != key) {
        last = node;
        node = m_nodes[node].nextSibling;
    }
    if (node < 0) {
        node = AppendNode(key); // may move the tree: links are set by index afterwards
        if (last < 0) {
            m_nodes[m_currentNode].firstChild = node;
        } else {
            m_nodes[last].nextSibling = node;
        }
    }
    m_currentNode = node;
    if (m_stackCount == m_stackCapacity) {
        m_stackCapacity += kSectionGrowth;
        MemoryManager_ReallocInto(reinterpret_cast<void**>(&m_stack),
                                  sizeof(ProfilerSection) * m_stackCapacity, __FILE__, __LINE__);
    }
    m_stack[m_stackCount++] = {kind, id, node, entry - m_overhead};
    m_overhead += Now() - entry;
}

void Profiler::EndSection() {
    // A section an exception left, or one opened before profiling became active, has no entry.
    if (m_stackCount == 0) return;
    const ProfilerSection& section = m_stack[--m_stackCount];
    int64_t elapsed = Now() - m_overhead - section.start;
    if (elapsed < 0) elapsed = 0;
    ProfilerNode& node = m_nodes[section.node];
    ++node.calls;
    node.total += static_cast<uint64_t>(elapsed);
    node.frameTime += static_cast<int32_t>(elapsed);
    m_currentNode = m_stackCount > 0 ? m_stack[m_stackCount - 1].node : 0;
}

void Profiler::StepBegin() {
    BeginSection(PROFILE_KIND_STAGE, PROFILE_STAGE_DO_A_STEP);
    m_stepStart = Now() - m_overhead;
}

void Profiler::StepEnd() {
    EndSection();
    m_lastStepTime = Now() - m_overhead - m_stepStart;
    m_stepTotal += m_lastStepTime;
}

void Profiler::WriteDebuggerData(IBuffer* buffer) {
    if (m_inFrame || m_frameCount == 0 || !m_nodes) {
        WriteS32(buffer, 0);
        return;
    }
    WriteS32(buffer, m_frameCount);
    WriteF32(buffer, static_cast<float>(m_frameTotal));
    WriteF32(buffer, static_cast<float>(m_stepTotal));
    WriteF32(buffer, static_cast<float>(m_wallTotal));
    WriteS32(buffer, m_nodeCount);
    if (m_nodeCount > 1) {
        for (int32_t i = 0; i < m_nodeCount; ++i) {
            const ProfilerNode& node = m_nodes[i];
            WriteLittleEndian(buffer, (node.key & 0x0FFFFFFFu) + (node.key >> 28) * kDebuggerKindFactor);
            WriteLittleEndian(buffer, static_cast<uint32_t>(node.calls));
            WriteLittleEndian(buffer, static_cast<uint32_t>(node.total));
            WriteS32(buffer, node.firstChild);
            WriteS32(buffer, node.nextSibling);
        }
    }
    WriteLittleEndian(buffer, 0); // no frame records follow
    m_frameCount = 0;
    m_frameTotal = m_stepTotal = m_wallTotal = 0;
    ResetTree();
}
