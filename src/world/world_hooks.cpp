#include "world/world_hooks.h"

#include "gfx/skeleton_instance.h"
#include "gfx/skeleton_sprite.h"
#include "gfx/sprite.h"
#include "gfx/sprite_hooks.h"
#include "runtime/error_show.h"
#include "runtime/instance_hooks.h"
#include "runtime/instance_iterator.h"
#include "world/event/event.h"
#include "world/event/event_context.h"
#include "world/event/perform_event.h"
#include "world/frame_timing.h"
#include "world/instance.h"
#include "world/instance_iteration.h"
#include "world/instance_list.h"
#include "world/instance_targets.h"
#include "world/object_type.h"
#include "world/room.h"
#include "world/variable_builtin.h"

namespace {

const CInstance* AsInstance(const BRObjectBase* object) {
    return static_cast<const CInstance*>(object);
}

void InvalidateInstanceMasks(int32_t sprite) {
    Instance_ForEachTarget(
        -3, false,
        [](BRObjectBase* object, void* context) {
            auto* instance = static_cast<CInstance*>(object);
            const int32_t index = *static_cast<const int32_t*>(context);
            if (instance->i_spriteindex == index || instance->i_maskindex == index) instance->MarkBBoxDirty();
        },
        &sprite);
}

} // namespace

void World_RegisterHooks() {
    InstanceHooks& h = g_InstanceHooks;
    h.id = [](const BRObjectBase* instance) { return AsInstance(instance)->id; };
    h.objectIndex = [](const BRObjectBase* instance) { return AsInstance(instance)->i_objectindex; };
    h.objectName = [](const BRObjectBase* instance) {
        const CObjectType* object = AsInstance(instance)->m_pObject;
        return object && object->m_pName ? static_cast<const char*>(object->m_pName) : "<unknown_object>";
    };
    h.findLive = [](int32_t id) -> BRObjectBase* { return Instance_FindLive(id); };
    h.roomRunning = [] { return CurrentRoom != nullptr; };
    h.firstActive = [](int32_t target) -> BRObjectBase* { return Instance_FirstActive(target); };
    h.firstOnObjectList = [](int32_t objectIndex) -> BRObjectBase* {
        return Instance_FirstOnObjectList(objectIndex);
    };
    h.forEachTarget = Instance_ForEachTarget;
    h.withTargets = Instance_WithTargets;
    h.collectorRoots = World_CollectorRoots;
    h.forgetCollectorRoots = World_ForgetCollectedRoots;
    h.layoutRecord = [](BRObjectBase* instance) -> VariableLayoutRecord* {
        CObjectType* object = static_cast<CInstance*>(instance)->m_pObject;
        return object ? &object->m_variableLayout : nullptr;
    };

    InstanceIteratorHooks& it = g_InstanceIteratorHooks;
    it.start = InstanceIteration_Start;
    it.current = InstanceIteration_Current;
    it.advance = InstanceIteration_Advance;
    it.excluded = InstanceIteration_Excluded;

    g_ErrorShowHooks.formatHeader = EventContext_FormatErrorHeader;
    g_SpriteHooks.invalidateInstanceMasks = InvalidateInstanceMasks;

    SkeletonInstanceHooks& sk = g_SkeletonInstanceHooks;
    sk.gameFps = Timing_GetFPS;
    sk.spriteOf = [](BRObjectBase* instance) {
        return Sprite_Get(static_cast<CInstance*>(instance)->i_spriteindex);
    };
    sk.performOtherEvent = [](BRObjectBase* instance, int32_t subtype) {
        PerformEventGuarded(instance, instance, EVENT_OTHER, subtype);
    };
    sk.setEventDataMap = [](int32_t map) { g_EventDataMap = map; };
    sk.imageSpeedOf = [](BRObjectBase* instance) { return static_cast<CInstance*>(instance)->i_imagespeed; };
    sk.takeFrameOf = [](BRObjectBase* object) {
        auto* instance = static_cast<CInstance*>(object);
        const float frame = instance->GetImageIndex() + instance->i_imagewrapoffset;
        instance->i_imagewrapoffset = 0;
        return frame;
    };
    sk.transformOf = [](BRObjectBase* object, float* xscale, float* yscale, float* angle) {
        const auto* instance = static_cast<const CInstance*>(object);
        *xscale = instance->i_imagescalex;
        *yscale = instance->i_imagescaley;
        *angle = instance->i_imageangle;
    };
    g_SkeletonDrawHooks.skeletonOf = [](BRObjectBase* instance) -> CSkeletonInstance* {
        return instance->m_objectKind == OBJECT_KIND_INSTANCE
                   ? static_cast<CInstance*>(instance)->GetSkeleton()
                   : nullptr;
    };
}
