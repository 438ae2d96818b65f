// What the byte-code machine needs of the layers above the runtime, registered by them at start-up
// (the host fills every field in Runner_Init). A field left null takes the answer of a runner
// without that service: no instance is found, no object has a name, no messages are drained, no
// profiler runs, the run is headless, no variable write is refused as read-only, a with block over
// instances has no targets.
#pragma once

#include <cstdint>

class BRObjectBase;

struct VMServices {
    // The first live instance a target number designates (the instance iterator's first target:
    // -1 self, -2 other, -3 the room's first active instance, an object index, an instance id), or
    // null.
    BRObjectBase* (*firstInstance)(int32_t target, BRObjectBase* self, BRObjectBase* other) = nullptr;
    // An object type's name, "<undefined>" when no object type has the index.
    const char* (*objectName)(int32_t objectIndex) = nullptr;
    // Drains the window messages (every 4096th branch).
    void (*processMessages)() = nullptr;
    // The running flags of the host: -headless, -trace, and the game option that makes a method's
    // `other` the calling instance.
    bool (*headless)() = nullptr;
    bool (*scriptTrace)() = nullptr;
    bool (*methodOtherIsCaller)() = nullptr;
    // Profiler sections (kind 0 a built-in, 1 a code entry) while the profiler is on.
    bool (*profilerOn)() = nullptr;
    void (*profileBegin)(int32_t kind, int32_t id) = nullptr;
    void (*profileEnd)() = nullptr;
    // The reason text while the rollback layer holds managed objects read-only, else null.
    const char* (*readOnlyReason)() = nullptr;
    // Text `index` of the debugger's current watch expression, or null.
    const char* (*watchString)(int32_t index) = nullptr;
    // The targets of a with block over a target number, in collection order: -3 the current room's
    // active instances in list order, an object index (0 to 99999) the active instances of the
    // object and its descendants as a with statement collects them, an instance id that instance
    // when it exists and is active -> their number. With one or more, *list becomes a new
    // memory-manager block holding a null entry and then the targets; the caller frees it.
    int32_t (*withTargets)(int32_t target, BRObjectBase*** list) = nullptr;
};
extern VMServices g_VMServices;
