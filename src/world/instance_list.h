// The current room's instances as far as the collector needs them: the room lists, whose members
// the global object container keeps alive while the collector is on, and the runtime instances
// that are collector roots while a room runs.
#pragma once

#include <cstdint>

class BRObjectBase;
class CInstance;

// Appends to the current room's active list (when there is one) and, while the collector is on,
// to the global object container.
void Room_AddInstance(CInstance* instance);
// Unlinks from the room list that holds it and leaves the global object container (an instance
// being destroyed must leave both).
void Room_UnlinkInstance(CInstance* instance);
// The current room's active instances.
int32_t Room_InstanceCount();
CInstance* Room_InstanceAt(int32_t index);

// The instances that run layer begin/end scripts, camera scripts and debugger watch expressions.
enum RuntimeInstanceRole : int32_t {
    RUNTIME_INSTANCE_LAYER = 0,
    RUNTIME_INSTANCE_CAMERA = 1,
    RUNTIME_INSTANCE_WATCH = 2
};
void Room_SetRuntimeInstance(RuntimeInstanceRole role, CInstance* instance);
// Whether a room is running (the runtime instances are roots only then).
void Room_SetRunning(bool running);

// The collector's extra roots of a step: the runtime instances while a room runs. Returns the count
// written (at most capacity).
int32_t World_CollectorRoots(BRObjectBase** out, int32_t capacity);

// Game end: forgets the instance prototype and the runtime instances (called by GC_Shutdown).
void World_ForgetCollectedRoots();
