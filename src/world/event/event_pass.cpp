#include "world/event/event_pass.h"

#include "runtime/code_entry.h"
#include "runtime/error_report.h"
#include "runtime/script_exception.h"
#include "world/deferred_changes.h"
#include "world/event/event.h"
#include "world/event/event_context.h"
#include "world/event/event_object_lists.h"
#include "world/event/perform_event.h"
#include "world/instance.h"
#include "world/object_type.h"
#include "world/room.h"
#include "world/room_change_code.h"
#include "world/variable_builtin.h"

uint64_t Event_TakePassStamp() {
    return EventPassCounter++;
}

bool Event_PassSkips(const CInstance* instance, uint64_t stamp, uint32_t mask) {
    return (instance->m_Instflags & mask) || instance->m_creationStamp > stamp;
}

namespace {

// The next instance's lines that the pass reads first (its kind, its flags), which are also the
// lines compiled code reads a variable of its layout through (its layout key, its block), fetched
// while this one runs.
inline void Instance_Prefetch(const CInstance* instance) {
    __builtin_prefetch(&instance->m_objectKind);
    __builtin_prefetch(&instance->m_Instflags);
}

// The one walk over the instances of the objects listed for (type, subtype): objects in list order,
// each object's own instances in joining order, the next node read before the visit.
template <typename Visit>
void WalkListed(int32_t type, int32_t subtype, uint64_t stamp, uint32_t mask, Visit&& visit) {
    const EventObjectList& list = EventObjectLists_Get(type, subtype);
    for (int32_t i = 0; i < list.count; ++i) {
        const int32_t index = list.objects[i];
        CObjectType* object = Object_FindByIndex(index);
        if (!object) continue;
        for (ObjectInstanceNode* node = object->m_instances.first; node && node->instance;) {
            CInstance* instance = node->instance;
            node = node->next;
            // The walk runs ahead of the events: the node after next and the next instance are
            // fetched while this one runs (the nodes lie apart, each read would wait otherwise).
            if (node) {
                __builtin_prefetch(node->next);
                if (node->instance) Instance_Prefetch(node->instance);
            }
            if (Event_PassSkips(instance, stamp, mask)) continue;
            visit(instance, index, object);
        }
    }
}

// PerformEventGuardedFound for an event of compiled code when nothing can refuse it (an instance,
// a current room, no room change pending, no CleanUp, depth to spare), in the pass's own loop:
// the same context, depth and exception handling, none of the checks that cannot fail here.
// What an event can change while the pass runs is tested for each instance, the rest once per
// object type: `compiled` is null where no instance of the object may run the event here (no
// compiled code, code execution off, CleanUp, the depth limit reached), and `depth` is the depth
// the pass runs at, which every event it runs restores. False: the instance takes
// PerformEventGuardedFound.
[[gnu::always_inline]] inline bool RunCompiledInLine(CInstance* instance, const CEvent* event,
                                                     CodeEventFunction compiled, int32_t depth) {
    if (!compiled || instance->m_objectKind != OBJECT_KIND_INSTANCE || !CurrentRoom ||
        g_RoomChangeCode.load(std::memory_order_relaxed) != ROOM_CHANGE_NONE)
        return false;
    try {
        // The pass's context restores the depth and the rest if the event does not return.
        g_PerformEventDepth = depth + 1;
        g_EventObject = event->m_owner;
        g_CurrentActionRelative = false;
        g_ErrorOccurred = false;
        compiled(instance, instance);
        g_PerformEventDepth = depth;
    } catch (const BRTXLException& exception) {
        ExceptionUnhandled_Fatal(exception);
    }
    return true;
}

} // namespace

void Event_Pass(int32_t type, int32_t subtype) {
    // The event is found once per object type; an instance whose object changed since it joined
    // the list takes the full lookup.
    const CObjectType* found = nullptr;
    const CEvent* event = nullptr;
    CodeEventFunction compiled = nullptr;
    CodeEventFunction inLine = nullptr;
    EventPassContext context(type, subtype);
    const int32_t depth = g_PerformEventDepth;
    const bool inLineAllowed = g_CodeExecution && type != EVENT_CLEANUP && depth < PERFORM_EVENT_MAX_DEPTH;
    WalkListed(type, subtype, Event_TakePassStamp(), INSTFLAG_EVENT_EXCLUDED,
               [&](CInstance* instance, int32_t index, const CObjectType* object) {
                   if (object != found) {
                       found = object;
                       event = object->GetEvent(type, subtype);
                       compiled = event ? Code_CompiledEvent(event->m_code) : nullptr;
                       inLine = inLineAllowed ? compiled : nullptr;
                   }
                   if (event && instance->i_objectindex == index) {
                       if (!RunCompiledInLine(instance, event, inLine, depth))
                           PerformEventGuardedFound(instance, event, compiled, type);
                   } else
                       PerformEventGuarded(instance, instance, type, subtype);
               });
}

void Event_WalkList(int32_t type, int32_t subtype, uint64_t stamp, uint32_t mask, EventPassVisitor visit,
                    void* context) {
    WalkListed(type, subtype, stamp, mask, [&](CInstance* instance, int32_t objectIndex, const CObjectType*) {
        visit(instance, objectIndex, context);
    });
}
