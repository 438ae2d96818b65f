// The profiler: per frame, how long the runner spends in its stages, code entries and built-ins, as
// a call tree of sections with call counts and microseconds. Results go to the -profiledump report,
// written every interval and at the end of the run, or to the debugger's status reply.
//
// It is set up by Run_Start when the data file has debug logging on. Profiling is active during a
// frame that began while it was initialised, enabled (a dump file enables it; so does the debugger)
// and not paused; disabling or pausing makes it inactive at once. Layers below the host open their
// sections through base/profiler_hook.h, which Init fills; the frame loop calls this class itself.
//
// Time spent inside the profiler (the overhead) is subtracted from every measurement. The tree's
// node 0 is the root; each node's children are a first-child / next-sibling chain, one node per key
// (kind in the top 4 bits, id in the low 28) under each parent, so a section opened twice under one
// parent accumulates in one node. Main thread only: sections opened on other threads are ignored.
#pragma once

#include <cstdint>

class IBuffer;

struct ProfilerSection {
    uint32_t kind;
    uint32_t id;
    int32_t node;
    int64_t start; // entry time less the overhead at entry
};

struct ProfilerNode {
    uint32_t key;
    uint64_t calls;
    uint64_t total;      // microseconds
    int32_t firstChild;  // -1 none
    int32_t nextSibling; // -1 none
    int32_t frameTime;   // microseconds in the current frame
};

class Profiler {
public:
    // The dump file (null: none) and the report interval in seconds (0 or less: only the final
    // report). A name without a directory is resolved into the save area.
    void Init(const char* dumpFile, int32_t intervalSeconds);
    void FrameBegin();
    void FrameEnd();
    // The section (6, 21) "DoAStep" around the game step; its time is the step total.
    void StepBegin();
    void StepEnd();
    void BeginSection(uint32_t kind, uint32_t id);
    // Closes the innermost section; nothing when none is open.
    void EndSection();
    void SetEnabled(bool enabled);
    void SetPaused(bool paused);
    // The text report, replacing the dump file.
    void WriteReport();
    // At the end of the run: the report, when initialised with a dump file.
    void FinalReport();
    void Free();
    // The debugger status reply's part: the measured frames and the tree, which are then reset;
    // only s32 0 during a frame or before any frame was measured.
    void WriteDebuggerData(IBuffer* buffer);

    bool Active() const;
    bool Initialised() const { return m_initialised; }
    // The overhead of the previous frame while profiling is active, else 0 (the frame's wait
    // leaves it out of the frame's used time).
    int64_t FrameOverhead() const;
    const char* DumpFile() const { return m_dumpFile; }
    int32_t FrameCount() const { return m_frameCount; }
    int32_t NodeCount() const { return m_nodeCount; }
    const ProfilerNode* Nodes() const { return m_nodes; }
    int32_t OpenSections() const { return m_stackCount; }

    // Tests: the clock the profiler reads (null: Timing_Time).
    void SetClock(int64_t (*clock)());

private:
    int64_t Now() const;
    void ResetTree();
    int32_t AppendNode(uint32_t key);

    int64_t m_overhead = 0;
    int64_t m_frameOverhead = 0; // the previous frame's
    ProfilerSection* m_stack = nullptr;
    int32_t m_stackCount = 0;
    int32_t m_stackCapacity = 0;
    ProfilerNode* m_nodes = nullptr;
    int32_t m_nodeCount = 0;
    int32_t m_nodeCapacity = 0;
    bool m_initialised = false;
    bool m_enabled = false;
    bool m_paused = false;
    bool m_inFrame = false;
    bool m_dump = false;
    char* m_dumpFile = nullptr;
    int64_t m_lastDumpTime = 0;
    const char** m_codeNames = nullptr; // by code index, made at the first report
    int32_t m_codeNameCount = 0;
    int32_t m_dumpInterval = 0;
    int32_t m_frameCount = 0;
    int32_t m_builtinCount = 0;
    int32_t m_codeCount = 0;
    int64_t m_frameStart = 0;
    int64_t m_frameTotal = 0;
    int64_t m_stepTotal = 0;
    int64_t m_wallTotal = 0;
    int64_t m_stepStart = 0;
    int64_t m_lastStepTime = 0;
    int32_t m_currentNode = 0;
    int64_t (*m_clock)() = nullptr;
};

extern Profiler g_Profiler;
