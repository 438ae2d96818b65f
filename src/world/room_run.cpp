// Running rooms: a running room made from its definition, the creation events of its instances,
// the active and deactivated lists following the instances' flags, persistence across room
// changes, and emptying a room at its end.
#include <cstring>

#include "runtime/code_entry.h"
#include "runtime/collector.h"
#include "runtime/object_base.h"
#include "runtime/object_table.h"
#include "world/collision_lists.h"
#include "world/event/event.h"
#include "world/event/event_context.h"
#include "world/event/perform_event.h"
#include "world/instance.h"
#include "world/instance_map.h"
#include "world/layers/layer_instances.h"
#include "world/layers/layer_room_data.h"
#include "world/layers/layers.h"
#include "world/motion_hooks.h"
#include "world/object_type.h"
#include "world/persistent_instances.h"
#include "world/room.h"
#include "world/room_camera_hooks.h"
#include "world/room_change_code.h"
#include "world/room_table.h"

namespace {

char* CopyText(const char* text) {
    if (!text) return nullptr;
    const size_t length = strlen(text);
    char* copy = new char[length + 1];
    memcpy(copy, text, length + 1);
    return copy;
}

bool IsCarriedOverId(int32_t id) {
    for (int32_t i = 0; i < Runner_PersistentCount(); ++i) {
        if (Runner_PersistentAt(i)->id == id) return true;
    }
    return false;
}

// Makes a room's instance from its definition, on the layer whose element names its id.
CInstance* Instantiate(CRoom* room, const RoomInstanceDef& def) {
    auto* instance =
        new CInstance(static_cast<float>(def.x), static_cast<float>(def.y), def.id, def.object_index, true);
    instance->m_pCreationCode = Code_GetEntry(def.creation_code);
    instance->m_pPreCreateCode = Code_GetEntry(def.pre_creation_code);
    instance->SetImageXScale(def.xscale);
    instance->SetImageYScale(def.yscale);
    instance->i_imagespeed = def.image_speed;
    instance->i_imageindex = static_cast<float>(def.image_index);
    instance->SetImageBlend(def.colour & 0xFFFFFF);
    instance->SetImageAlpha(static_cast<float>(def.colour >> 24) / 255.0f);
    instance->SetImageAngle(def.angle);
    instance->BuildPhysicsFixture(room);
    Layer_AddInstance(room, Layer_FindLayerById(room, Layer_GetInstanceLayerId(room, def.id)), instance, 0);
    if (GC_IsEnabled()) GlobalObjectContainer_Add(instance);
    room->LinkActive(instance);
    Instance_AddToIdMap(instance);
    Instance_CollisionSetup(instance);
    return instance;
}

// The event context for the duration of a code run, restored afterwards.
class EventContextScope {
public:
    EventContextScope(int32_t type, int32_t number, int32_t object)
        : type_(g_EventType), number_(g_EventNumber), object_(g_EventObject) {
        g_EventType = type;
        g_EventNumber = number;
        g_EventObject = object;
    }
    ~EventContextScope() {
        g_EventType = type_;
        g_EventNumber = number_;
        g_EventObject = object_;
    }
    EventContextScope(const EventContextScope&) = delete;
    EventContextScope& operator=(const EventContextScope&) = delete;

private:
    int32_t type_, number_, object_;
};

void RunCode(BRObjectBase* self, CCode* code) {
    ScopedRValue result;
    Code_Execute(self, self, code, result, 0);
}

} // namespace

// --- making a running room ----------------------------------------------------------------------------

void CRoom::CopyFrom(const CRoom* source, bool reset, bool instantiate) {
    if (reset) {
        delete[] m_pCaption;
        delete[] m_pCreationCodeText;
        ResetToDefaults();
    }
    if (!source) return;

    delete[] m_pCaption;
    m_pCaption = CopyText(source->m_pCaption);
    m_width = source->m_width;
    m_height = source->m_height;
    m_speed = source->m_speed;
    m_persistent = source->m_persistent;
    delete[] m_pCreationCodeText;
    m_pCreationCodeText = CopyText(source->m_pCreationCodeText);
    m_pCreationCode = source->m_pCreationCode;
    m_physicsWorld = source->m_physicsWorld;
    m_physicsGravityX = source->m_physicsGravityX;
    m_physicsGravityY = source->m_physicsGravityY;
    m_physicsPixToMeters = source->m_physicsPixToMeters;
    m_enableViews = source->m_enableViews;
    m_clearViewportBackground = source->m_clearViewportBackground;
    m_clearDisplayBuffer = source->m_clearDisplayBuffer;

    for (int32_t v = 0; v < ROOM_VIEW_COUNT; ++v) {
        const int32_t surface = m_views[v].surfaceId;
        m_views[v] = source->m_views[v];
        m_views[v].surfaceId = surface;
        m_views[v].cameraID =
            g_RoomCameraHooks.clone ? g_RoomCameraHooks.clone(source->m_views[v].cameraID) : -1;
    }

    if (source->m_pPhysicsWorld && g_MotionHooks.copyWorld) {
        if (m_pPhysicsWorld && g_MotionHooks.destroyWorld) g_MotionHooks.destroyWorld(m_pPhysicsWorld);
        m_pPhysicsWorld = g_MotionHooks.copyWorld(source->m_pPhysicsWorld);
    }
    Layer_CopyLayers(this, source);

    if (m_ownsDefinitions) {
        auto record = std::make_shared<RoomRecord>();
        if (source->m_pRecord) {
            record->speed = source->m_pRecord->speed;
            record->level = source->m_pRecord->level;
        }
        m_pRecord = std::move(record);
        m_pInstanceDefs =
            source->m_pInstanceDefs ? std::make_shared<RoomInstanceDefs>(*source->m_pInstanceDefs) : nullptr;
    } else {
        m_pRecord = source->m_pRecord;
        m_pInstanceDefs = source->m_pInstanceDefs;
    }

    // The first room's first build runs creation events exactly for the data file's creation
    // order and the room_instance_add calls made before it.
    const bool firstBuild = !g_FirstRoomBuilt && Room_IsFirstInOrder(source);
    if (firstBuild) m_creationOrder = source->m_creationOrder;

    if (instantiate && source->m_pRecord && source->m_pInstanceDefs) {
        const std::vector<RoomInstanceDef>& defs = source->m_pInstanceDefs->defs;
        for (const RoomInstanceDef& def : defs) {
            // A carried-over instance takes the place of the definition's.
            if (def.object_index < 0 || IsCarriedOverId(def.id)) continue;
            Instantiate(this, def);
            if (!firstBuild) AddCreationOrderId(def.id, static_cast<int32_t>(defs.size()));
        }
    }
    // Only a running room counts as a build of the first room.
    if (instantiate && Room_IsFirstInOrder(this)) g_FirstRoomBuilt = true;
}

// --- room start ------------------------------------------------------------------------------------------

void CRoom::RunCreationOrder() {
    const std::vector<int32_t> order = std::move(m_creationOrder);
    m_creationOrder = std::vector<int32_t>();
    for (int32_t id : order) {
        CInstance* instance = Instance_FindById(id);
        if (!instance) continue;
        if (instance->m_Instflags & INSTFLAG_ALREADY_CREATED) {
            instance->m_Instflags &= ~INSTFLAG_ALREADY_CREATED;
            continue;
        }
        // Destroyed or deactivated by an earlier creation event: passed over, the rest go on.
        if (instance->m_Instflags & INSTFLAG_EVENT_EXCLUDED) continue;
        // Code runs are skipped once a room change is pending, for instances that die with the room.
        auto codeRuns = [this, instance] {
            return g_RoomChangeCode == ROOM_CHANGE_NONE || m_persistent ||
                   (instance->m_Instflags & (INSTFLAG_PERSISTENT | INSTFLAG_UI_LAYER));
        };
        PerformEvent(instance, instance, instance->i_objectindex, EVENT_PRECREATE, 0, false);
        if (instance->m_pPreCreateCode && codeRuns()) {
            EventContextScope scope(EVENT_PRECREATE, 0, instance->i_objectindex);
            RunCode(instance, instance->m_pPreCreateCode);
        }
        instance->m_Instflags |= INSTFLAG_CREATE_STARTED;
        PerformEvent(instance, instance, instance->i_objectindex, EVENT_CREATE, 0, false);
        if (instance->m_pCreationCode && codeRuns()) RunCode(instance, instance->m_pCreationCode);
    }
}

void CRoom::RunCreationCode() {
    if (!m_pCreationCode) return;
    BRObjectBase* object = BRObjectBase_Alloc(OBJECT_DEFAULT_SLOT_COUNT, VALUE_UNSET, OBJECT_KIND_STRUCT);
    ScopedRValue holder;
    RValue_AssignObject(&holder, object);
    SetupStructObject(&holder);
    EventContextScope scope(EVENT_TYPE_ROOM_CREATION, -1, -1);
    RunCode(object, m_pCreationCode);
}

// --- persistence ------------------------------------------------------------------------------------------

void CRoom::Revisit() {
    for (CInstance* instance = m_active.first; instance; instance = instance->m_pNext) {
        if (instance->m_pObject) instance->m_pObject->AddInstance(instance);
        instance->RecreatePhysicsFixture(this);
        Instance_AddToIdMap(instance);
        Instance_CollisionSetup(instance);
    }
    for (CInstance* instance = m_deactivated.first; instance; instance = instance->m_pNext) {
        instance->RecreatePhysicsFixture(this);
        Instance_AddToIdMap(instance);
    }
}

void CRoom::LeaveDormant() {
    constexpr uint32_t kAwake = INSTFLAG_MARKED | INSTFLAG_DEACTIVATED | INSTFLAG_PERSISTENT |
                                INSTFLAG_ROLLBACK_DESTROYED | INSTFLAG_UI_LAYER;
    for (CInstance* instance = m_active.first; instance; instance = instance->m_pNext) {
        if (instance->m_Instflags & kAwake) continue;
        if (instance->m_pObject) instance->m_pObject->RemoveInstance(instance);
        Instance_RemoveFromIdMap(instance);
        Instance_RemoveFromCollisionTree(instance);
    }
    // Deactivated instances leave the id map too: no other room may find (and activate) them.
    for (CInstance* instance = m_deactivated.first; instance; instance = instance->m_pNext) {
        if (instance->m_Instflags & (INSTFLAG_PERSISTENT | INSTFLAG_UI_LAYER)) continue;
        Instance_RemoveFromIdMap(instance);
        Instance_RemoveFromCollisionTree(instance);
    }
}

// --- room end ---------------------------------------------------------------------------------------------

void CRoom::Clear() {
    CRoom* saved = CurrentRoom;
    CurrentRoom = this;
    constexpr uint32_t kSurvives = INSTFLAG_MARKED | INSTFLAG_PERSISTENT | INSTFLAG_UI_LAYER;
    for (CInstance* instance = m_active.first; instance; instance = instance->m_pNext) {
        if (instance->m_Instflags & (kSurvives | INSTFLAG_DEACTIVATED)) continue;
        instance->m_Instflags |= INSTFLAG_CLEANUP_DONE;
        PerformEventGuarded(instance, instance, EVENT_CLEANUP, 0);
    }
    for (CInstance* instance = m_deactivated.first; instance; instance = instance->m_pNext) {
        if (instance->m_Instflags & kSurvives) continue;
        instance->m_Instflags |= INSTFLAG_CLEANUP_DONE;
        PerformEventGuarded(instance, instance, EVENT_CLEANUP, 0);
    }
    for (int32_t i = 0; i < Runner_PersistentCount(); ++i) {
        CInstance* instance = Runner_PersistentAt(i);
        if (instance->m_pRoom == this) ReleaseInstance(instance, true);
    }
    if (m_ownsDefinitions && m_pRecord) {
        m_pInstanceDefs.reset();
        m_pRecord.reset();
    }
    delete[] m_pCaption;
    delete[] m_pCreationCodeText;
    ResetToDefaults();
    if (m_pPhysicsWorld && g_MotionHooks.destroyWorld) g_MotionHooks.destroyWorld(m_pPhysicsWorld);
    m_pPhysicsWorld = nullptr;
    CurrentRoom = saved;
}

void CRoom::CleanUpPersistentInstances() {
    for (CInstance* instance = m_active.first; instance; instance = instance->m_pNext) {
        if (instance->m_Instflags & INSTFLAG_PERSISTENT)
            PerformEventGuarded(instance, instance, EVENT_CLEANUP, 0);
    }
}

void CRoom::UpdateActiveLists() {
    for (CInstance* instance = m_deactivated.first; instance;) {
        CInstance* next = instance->m_pNext;
        if (!(instance->m_Instflags & INSTFLAG_DEACTIVATED)) {
            UnlinkFromList(instance);
            LinkActive(instance);
            if (instance->m_pObject) instance->m_pObject->AddInstance(instance);
            Layer_ReorderInstanceElement(this, instance);
        }
        instance = next;
    }
    for (CInstance* instance = m_active.first; instance;) {
        CInstance* next = instance->m_pNext;
        if (instance->m_Instflags & INSTFLAG_DEACTIVATED) {
            UnlinkFromList(instance);
            LinkDeactivated(instance);
            if (instance->m_pObject) instance->m_pObject->RemoveInstance(instance);
            Layer_ReorderInstanceElement(this, instance);
        }
        instance = next;
    }
}
