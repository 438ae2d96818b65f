#include "world/event/event_object_lists.h"

#include "base/memory_manager.h"
#include "world/collision_pairs.h"
#include "world/event/event.h"
#include "world/object_type.h"

namespace {

// The source name under which the lists' arrays are allocated.
constexpr const char* kSource = "Files/Object/Object_Lists";

EventObjectList g_Lists[EVENT_TYPE_COUNT][EVENT_LIST_SUBTYPES];
const EventObjectList kEmpty;

// The last subtype filled for a type; -1 for types never filled.
int32_t LastSubtype(int32_t type) {
    switch (type) {
    case EVENT_CREATE:
    case EVENT_DESTROY:
    case EVENT_PRECREATE:
        return 0;
    case EVENT_ALARM:
        return 12;
    case EVENT_STEP:
        return 16;
    case EVENT_DRAW:
        return 77;
    case EVENT_MOUSE:
    case EVENT_OTHER:
    case EVENT_GESTURE:
        return 128;
    // Keys go to 255: every key the input can report has its list.
    case EVENT_KEYBOARD:
    case EVENT_KEYPRESS:
    case EVENT_KEYRELEASE:
        return EVENT_LIST_SUBTYPES - 1;
    default:
        return -1; // Collision (pair set), 11, CleanUp
    }
}

void Append(EventObjectList& list, int32_t index) {
    if (list.count == list.capacity) {
        list.capacity += 5;
        list.objects = static_cast<int32_t*>(MemoryManager_Realloc(
            list.objects, static_cast<uint64_t>(list.capacity) * sizeof(int32_t), kSource, __LINE__, false));
    }
    list.objects[list.count++] = index;
}

} // namespace

const EventObjectList& EventObjectLists_Get(int32_t type, int32_t subtype) {
    if (type < 0 || type >= EVENT_TYPE_COUNT || subtype < 0 || subtype >= EVENT_LIST_SUBTYPES) return kEmpty;
    return g_Lists[type][subtype];
}

void ObjectLists_Build() {
    const int32_t n = Object_Number();
    for (int32_t type = 0; type < EVENT_TYPE_COUNT; ++type) {
        for (EventObjectList& list : g_Lists[type]) list.count = 0;
        const int32_t last = LastSubtype(type);
        for (int32_t subtype = 0; subtype <= last; ++subtype) {
            EventObjectList& list = g_Lists[type][subtype];
            for (int32_t index = 0; index < n; ++index) {
                const CObjectType* object = Object_FindByIndex(index);
                if (!object) continue;
                const CEvent* event = object->GetEvent(type, subtype);
                if (event && (event->m_code || type == EVENT_ALARM)) Append(list, index);
            }
        }
    }
    CreateColPairs();
}

void ObjectLists_Free() {
    for (auto& row : g_Lists) {
        for (EventObjectList& list : row) {
            MemoryManager_Free(list.objects);
            list.objects = nullptr;
            list.count = 0; // a pass before the next build walks nothing
            list.capacity = 0;
        }
    }
    CollisionPairs_Free();
}
