// Profiler sections for every layer. The host's profiler (runner/profiler/) fills the hooks when it
// starts and raises the flag for each frame it measures; while profiling is inactive a section
// costs one flag test. Sections nest: each one closes the innermost open one, so open them through
// ProfilerScope, which also closes a section that a script exception leaves.
#pragma once

#include <atomic>
#include <cstdint>

// Section kinds.
constexpr uint32_t PROFILE_KIND_BUILTIN = 0; // id: the built-in's index in the registry
constexpr uint32_t PROFILE_KIND_CODE = 1;    // id: the code entry's code index
constexpr uint32_t PROFILE_KIND_STAGE = 6;   // id: a ProfileStage

// The runner's stages by id, with the names the report prints.
#define SKARROW_PROFILE_STAGES(X)                                                                            \
    X(HANDLE_COLLISION, "HandleCollision")                                                                   \
    X(COLLISION_INSTANCE, "Collision_Instance")                                                              \
    X(COMPUTE_BOUNDING_BOX, "Compute_BoundingBox")                                                           \
    X(PRECISE_COLLISION, "PreciseCollision")                                                                 \
    X(HANDLE_STEP, "HandleStep")                                                                             \
    X(HANDLE_INSTANCE_MOVEMENT, "HandleInstanceMovement")                                                    \
    X(PHYSICS_WORLD_UPDATE, "PhysicsWorldUpdate")                                                            \
    X(UPDATE_ACTIVE_LISTS, "UpdateActiveLists")                                                              \
    X(HANDLE_ALARM, "HandleAlarm")                                                                           \
    X(HANDLE_MOUSE, "HandleMouse")                                                                           \
    X(HANDLE_OTHER, "HandleOther")                                                                           \
    X(PARTICLE_SYSTEM_UPDATE_ALL, "ParticleSystem_UpdateAll")                                                \
    X(DRAW_ROOM, "DrawRoom")                                                                                 \
    X(DRAW_THE_ROOM, "DrawTheRoom")                                                                          \
    X(GRAPHICS_FLUSH, "GraphicsFlush")                                                                       \
    X(SPRITE_DRAW, "SpriteDraw")                                                                             \
    X(SPRITE_DRAW_SIMPLE, "SpriteDrawSimple")                                                                \
    X(SOUND_TICK, "SoundTick")                                                                               \
    X(PROCESS_MESSAGES, "ProcessMessages")                                                                   \
    X(MAINLOOP_PROCESS, "Mainloop_Process")                                                                  \
    X(ROOM_SPEED_SYNC, "RoomSpeedSync")                                                                      \
    X(DO_A_STEP, "DoAStep")                                                                                  \
    X(ROUND_TRIP, "RoundTrip")                                                                               \
    X(PROFILE_CODE, "ProfileCode")                                                                           \
    X(TICK_DEBUGGER, "TickDebugger")                                                                         \
    X(START_FRAME, "Start_Frame")                                                                            \
    X(END_FRAME, "End_Frame")

enum ProfileStage : uint32_t {
#define SKARROW_PROFILE_STAGE_ID(name, text) PROFILE_STAGE_##name,
    SKARROW_PROFILE_STAGES(SKARROW_PROFILE_STAGE_ID)
#undef SKARROW_PROFILE_STAGE_ID
        PROFILE_STAGE_COUNT
};

struct ProfilerHooks {
    void (*beginSection)(uint32_t kind, uint32_t id);
    void (*endSection)();
};
extern ProfilerHooks g_ProfilerHooks;
// Raised only while both hooks are filled.
extern std::atomic<bool> g_ProfilerActive;

inline bool Profiler_Active() {
    return g_ProfilerActive.load(std::memory_order_relaxed);
}

// One section for the scope's lifetime. It closes only a section it opened, and only while
// profiling is still active (a frame that starts profiling empties the section stack anyway).
class ProfilerScope {
public:
    ProfilerScope(uint32_t kind, uint32_t id) : m_open(Profiler_Active()) {
        if (m_open) g_ProfilerHooks.beginSection(kind, id);
    }
    ~ProfilerScope() {
        if (m_open && Profiler_Active()) g_ProfilerHooks.endSection();
    }
    ProfilerScope(const ProfilerScope&) = delete;
    ProfilerScope& operator=(const ProfilerScope&) = delete;

private:
    bool m_open;
};

// A runner stage's section for the scope's lifetime.
class ProfilerStageScope : public ProfilerScope {
public:
    explicit ProfilerStageScope(ProfileStage stage) : ProfilerScope(PROFILE_KIND_STAGE, stage) {}
};
