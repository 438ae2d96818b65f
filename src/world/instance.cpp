// The instance record: construction and teardown, the object link, the setters with their side
// effects, activation and the copy of one instance into another.
#include "world/instance.h"

#include <cmath>

#include "gfx/skeleton_instance.h"
#include "gfx/sprite.h"
#include "runtime/collector.h"
#include "runtime/error_report.h"
#include "runtime/object_table.h"
#include "runtime/variable_clone.h"
#include "runtime/variable_layout.h"
#include "runtime/variable_map.h"
#include "world/collision_lists.h"
#include "world/deferred_changes.h"
#include "world/instance_list.h"
#include "world/instance_map.h"
#include "world/object_type.h"
#include "world/room.h"

namespace {
constexpr uint32_t kDefaultSlotCount = 16; // the runtime's default variable count of an object
} // namespace

float g_DefaultDrawDepth = 0;

namespace {
BRObjectBase* g_InstancePrototype = nullptr;
} // namespace

// The shared "[[Instance]]" prototype: made on first use and kept by the global object container.
BRObjectBase* Instance_Prototype() {
    if (!g_InstancePrototype) {
        g_InstancePrototype = BRObjectBase_Alloc(kDefaultSlotCount, VALUE_UNSET, OBJECT_KIND_PROTOTYPE);
        g_InstancePrototype->m_className = "[[Instance]]";
        GlobalObjectContainer_Add(g_InstancePrototype);
    }
    return g_InstancePrototype;
}

void Instance_ForgetSharedPrototype() {
    if (g_InstancePrototype) GlobalObjectContainer_Remove(g_InstancePrototype);
    g_InstancePrototype = nullptr;
}

float Instance_GetDrawDepth(const BRObjectBase* object) {
    if (object && object->m_objectKind == OBJECT_KIND_INSTANCE)
        return static_cast<const CInstance*>(object)->i_depth;
    return g_DefaultDrawDepth;
}

// --- construction and teardown ----------------------------------------------------------------------

CInstance::CInstance(float x, float y, int32_t instanceId, int32_t objectIndex, bool addToObjectList)
    : BRLayoutObject(kDefaultSlotCount, VALUE_UNSET), id(instanceId) {
    for (CInstanceLink& link : m_links) InstanceLink_Init(&link);
    BRObjectBase_Register(this, OBJECT_KIND_INSTANCE);
    m_prototype = Instance_Prototype();
    GC_WriteBarrier(this, m_prototype);
    m_creationStamp = EventPassCounter;
    RefreshSimpleDraw();
    SetObjectIndex(objectIndex, addToObjectList);
    i_x = i_xstart = i_xprevious = x;
    i_y = i_ystart = i_yprevious = y;
}

CInstance::~CInstance() {
    Teardown(true);
    // Room code removes an instance from the id map before it dies; an entry left behind would
    // point at freed memory.
    Instance_ForgetInIdMap(this);
}

void CInstance::Teardown(bool full) {
    Room_UnlinkInstance(this);
    Instance_RemoveFromLists(this);
    DestroyPhysicsBody();
    if (full) {
        delete pPath;
        pPath = nullptr;
    }
    Instance_RemoveFromCollisionTree(this);
    InstanceLink_Unlink(&m_links[INSTANCE_LINK_WITH]);
    if (m_pObject) m_pObject->RemoveInstance(this);
    m_pObject = nullptr;
    delete m_pSkeleton;
    m_pSkeleton = nullptr;
    delete m_pMaskSkeleton;
    m_pMaskSkeleton = nullptr;
    m_pSequenceInstance = nullptr;
}

void CInstance::DetachWeakRefs() {
    Teardown(false);
    BRObjectBase::DetachWeakRefs();
}

void CInstance::DetachFromRoom() {
    Instance_RemoveFromLists(this);
    Instance_RemoveFromCollisionTree(this);
    if (m_pObject) m_pObject->RemoveInstance(this);
    m_pObject = nullptr;
}

bool CInstance::Mark(uint32_t* markBitmap, uint32_t bitmapBits) {
    if (!BRObjectBase::Mark(markBitmap, bitmapBits)) return false;
    if (m_pSequenceInstance) GC_PushToMarkStack(m_pSequenceInstance, false);
    return true;
}

void CInstance::MarkBBoxDirty() {
    m_Instflags |= INSTFLAG_BBOX_DIRTY;
    Instance_SetBBoxDirty(this);
}

// --- object -------------------------------------------------------------------------------------------

void CInstance::SetObjectIndex(int32_t index, bool addToObjectList) {
    if (m_pObject) m_pObject->RemoveInstance(this);
    i_objectindex = index == -1 ? 0 : index;
    m_pObject = Object_FindByIndex(i_objectindex);
    if (!m_pObject) return;
    if (addToObjectList) m_pObject->AddInstance(this);
    TakeObjectState(false);
}

void CInstance::ChangeObject(int32_t index) {
    if (!(m_Instflags & INSTFLAG_OBJECT_CHANGED)) {
        Runner_AddChangedInstance(this);
        m_Instflags |= INSTFLAG_OBJECT_CHANGED;
        m_pPreviousObject = m_pObject;
    }
    i_objectindex = index;
    m_pObject = Object_FindByIndex(index);
    if (m_pObject) TakeObjectState(true);
}

void CInstance::TakeObjectState(bool rebuildPhysics) {
    const CObjectType* object = m_pObject;
    i_maskindex = object->m_maskIndex;
    i_depth = static_cast<float>(object->m_depth);
    if (object->m_flags & OBJECT_FLAG_SOLID) {
        m_Instflags |= INSTFLAG_SOLID;
        MarkBBoxDirty();
    } else {
        m_Instflags &= ~INSTFLAG_SOLID;
        if (!(object->m_flags & OBJECT_FLAGS_TAKES_PART) && !g_CollisionAllInstances)
            Instance_RemoveFromCollisionTree(this);
    }
    auto setFlag = [this](uint32_t bit, bool on) {
        m_Instflags = on ? m_Instflags | bit : m_Instflags & ~bit;
    };
    setFlag(INSTFLAG_VISIBLE, object->m_flags & OBJECT_FLAG_VISIBLE);
    setFlag(INSTFLAG_PERSISTENT, object->m_flags & OBJECT_FLAG_PERSISTENT);
    SetSpriteIndex(object->m_spriteIndex);
    setFlag(INSTFLAG_MANAGED, object->m_flags & OBJECT_FLAG_MANAGED);
    if (rebuildPhysics && object->m_usesPhysics) {
        DestroyPhysicsBody();
        BuildPhysicsFixture(CurrentRoom);
    }
    MarkBBoxDirty();
}

void CInstance::RelinkObject() {
    if (m_pPreviousObject) m_pPreviousObject->RemoveInstance(this);
    // A deactivated instance stays out of object lists (activation adds it back).
    if (m_pObject && !(m_Instflags & INSTFLAG_DEACTIVATED)) m_pObject->AddInstance(this);
    m_pPreviousObject = nullptr;
    m_Instflags &= ~INSTFLAG_OBJECT_CHANGED;
}

// --- setters ----------------------------------------------------------------------------------------------

void CInstance::RefreshSimpleDraw() {
    bool simple = i_imagescalex == 1 && i_imagescaley == 1 && i_imageangle == 0 && i_imageblend == 0xFFFFFF &&
                  i_imagealpha == 1;
    m_Instflags = simple ? m_Instflags | INSTFLAG_SIMPLE_DRAW : m_Instflags & ~INSTFLAG_SIMPLE_DRAW;
}

void CInstance::SetPosition(float x, float y) {
    if (x == i_x && y == i_y && !m_pSkeleton) return;
    i_x = x;
    i_y = y;
    MarkBBoxDirty();
}

void CInstance::SetImageXScale(float scale) {
    if (scale == i_imagescalex) return;
    i_imagescalex = scale;
    RefreshSimpleDraw();
    MarkBBoxDirty();
}

void CInstance::SetImageYScale(float scale) {
    if (scale == i_imagescaley) return;
    i_imagescaley = scale;
    RefreshSimpleDraw();
    MarkBBoxDirty();
}

void CInstance::SetImageAngle(float degrees) {
    // NaN never equals the old value, so it always reaches the report.
    if (degrees == i_imageangle) return;
    if (std::isnan(degrees)) ReportRuntimeError("Attempting to set image angle to NaN");
    i_imageangle = degrees;
    RefreshSimpleDraw();
    MarkBBoxDirty();
}

void CInstance::SetImageAlpha(float alpha) {
    if (alpha == i_imagealpha) return;
    i_imagealpha = alpha;
    RefreshSimpleDraw();
}

void CInstance::SetImageBlend(uint32_t blend) {
    if (blend == i_imageblend) return;
    i_imageblend = blend;
    RefreshSimpleDraw();
}

void CInstance::SetSpriteIndex(int32_t index) {
    if (index == i_spriteindex) return;
    i_lastImageNumber = -1;
    delete m_pSkeleton;
    m_pSkeleton = nullptr;
    i_spriteindex = index;
    if (CSprite* sprite = Sprite_Get(index)) {
        if (i_imageindex >= static_cast<float>(sprite->frameCount)) i_imageindex = 0;
    }
    i_imageindexStep = 0;
    MarkBBoxDirty();
}

void CInstance::SetMaskIndex(int32_t index) {
    if (index == i_maskindex) return;
    i_maskindex = index;
    // The mask skeleton was posed from the old mask sprite.
    delete m_pMaskSkeleton;
    m_pMaskSkeleton = nullptr;
    MarkBBoxDirty();
}

void CInstance::SetAlarm(int32_t index, int32_t value) {
    if (index >= 0 && index < INSTANCE_ALARM_COUNT) timer[index] = value;
}

int32_t CInstance::GetAlarm(int32_t index) const {
    return index >= 0 && index < INSTANCE_ALARM_COUNT ? timer[index] : -1;
}

CInstancePath* CInstance::PathRecord() {
    if (!pPath) pPath = new CInstancePath();
    return pPath;
}

// NaN is no position on a path: it becomes the start.
static float Clamp01(float v) {
    return v > 0 ? (v < 1 ? v : 1) : 0;
}

void CInstance::SetPathIndex(int32_t index) {
    PathRecord()->i_pathindex = index;
}
void CInstance::SetPathPosition(float position) {
    PathRecord()->i_pathposition = Clamp01(position);
}
void CInstance::SetPathPositionPrevious(float position) {
    PathRecord()->i_pathpositionprevious = Clamp01(position);
}
void CInstance::SetPathSpeed(float speed) {
    PathRecord()->i_pathspeed = speed;
}
void CInstance::SetPathScale(float scale) {
    PathRecord()->i_pathscale = scale;
}
void CInstance::SetPathOrientation(float degrees) {
    PathRecord()->i_pathorientation = degrees;
}
void CInstance::SetPathEnd(int32_t action) {
    PathRecord()->i_pathend = action;
}
void CInstance::SetPathXStart(float x) {
    PathRecord()->i_pathxstart = x;
}
void CInstance::SetPathYStart(float y) {
    PathRecord()->i_pathystart = y;
}
void CInstance::SetTimelineIndex(int32_t index) {
    PathRecord()->i_timelineindex = index;
}
void CInstance::SetTimelinePosition(float position) {
    PathRecord()->i_timelineposition = position;
}
void CInstance::SetTimelinePrevPosition(float position) {
    PathRecord()->i_timelineprevposition = position;
}
void CInstance::SetTimelineSpeed(float speed) {
    PathRecord()->i_timelinespeed = speed;
}

void CInstance::AssignPathRecord(const CInstancePath* record, PathPrevious previous) {
    if (!record) {
        delete pPath;
        pPath = nullptr;
        return;
    }
    const CInstancePath p = *record; // the record may be this instance's own
    SetPathIndex(p.i_pathindex);
    SetPathPosition(p.i_pathposition);
    if (previous == PathPrevious::Copied) {
        pPath->i_pathpositionprevious = p.i_pathpositionprevious;
    } else {
        SetPathPositionPrevious(p.i_pathpositionprevious);
    }
    SetPathSpeed(p.i_pathspeed);
    SetPathScale(p.i_pathscale);
    SetPathOrientation(p.i_pathorientation);
    SetPathEnd(p.i_pathend);
    SetPathXStart(p.i_pathxstart);
    SetPathYStart(p.i_pathystart);
    SetTimelineIndex(p.i_timelineindex);
    SetTimelinePrevPosition(p.i_timelineprevposition);
    SetTimelinePosition(p.i_timelineposition);
    SetTimelineSpeed(p.i_timelinespeed);
}

// --- activation ------------------------------------------------------------------------------------------

void CInstance::SetDeactivatedFlag(bool deactivated) {
    bool was = (m_Instflags & INSTFLAG_DEACTIVATED) != 0;
    if (was == deactivated) return;
    if (deactivated) {
        m_Instflags |= INSTFLAG_DEACTIVATED;
    } else {
        m_Instflags &= ~INSTFLAG_DEACTIVATED;
        MarkBBoxDirty();
    }
    g_InstanceListsChanged = true;
    g_InstanceDrawListsChanged = true;
}

void CInstance::Deactivate() {
    if (!(m_Instflags & INSTFLAG_IN_DEACTIVATED_LIST)) Runner_AddPendingInstance(this);
    SetDeactivatedFlag(true);
}

void CInstance::Activate() {
    if (m_Instflags & INSTFLAG_IN_DEACTIVATED_LIST) Runner_AddPendingInstance(this);
    SetDeactivatedFlag(false);
}

// --- getters -----------------------------------------------------------------------------------------------

CSkeletonInstance* CInstance::GetSkeleton() {
    CSprite* sprite = Sprite_Get(i_spriteindex);
    if (!sprite || sprite->type != SPRITE_TYPE_SKELETON) return nullptr;
    if (!m_pSkeleton) m_pSkeleton = CSkeletonInstance_Init(sprite);
    return m_pSkeleton;
}

float CInstance::GetImageIndex() {
    if (CSkeletonInstance* skeleton = GetSkeleton()) {
        float n = skeleton->GetTrackDurationFrames(Sprite_Get(i_spriteindex), 0);
        if (n > 0) {
            if (i_lastImageNumber > 0 && n != i_lastImageNumber) {
                float factor = n / i_lastImageNumber;
                i_imageindex *= factor;
                skeleton->SetFrame(skeleton->GetFrame() * factor);
            }
            i_lastImageNumber = n;
        }
    }
    return i_imageindex;
}

int32_t CInstance::GetImageNumber() {
    CSprite* sprite = Sprite_Get(i_spriteindex);
    if (!sprite) return 0;
    if (sprite->type == SPRITE_TYPE_SKELETON) {
        if (CSkeletonInstance* skeleton = GetSkeleton())
            return static_cast<int32_t>(skeleton->GetTrackDurationFrames(sprite, 0));
    }
    return sprite->frameCount;
}

// --- copy
// ----------------------------------------------------------------------------------------------------

// A copy of a skeleton instance posed like the source, or null for none.
static CSkeletonInstance* CopySkeleton(const CSkeletonInstance* source, const CSprite* sprite) {
    if (!source) return nullptr;
    CSkeletonInstance* copy = CSkeletonInstance_Init(sprite);
    copy->CopyFrom(*source);
    return copy;
}

void CInstance::CopyFrom(const CInstance* other, bool addToObjectList) {
    if (!other || other == this) return;
    if (m_pObject) m_pObject->RemoveInstance(this);
    i_lastImageNumber = -1;
    // The id stays this instance's own: two live instances must never share an id (the id map and
    // every lookup by id would find only one of them).
    i_spriteindex = other->i_spriteindex;
    i_sequencePos = other->i_sequencePos;
    i_lastSequencePos = other->i_lastSequencePos;
    i_sequenceDir = other->i_sequenceDir;
    i_imageindex = other->i_imageindex;
    i_imageindexStep = other->i_imageindexStep;
    i_imagespeed = other->i_imagespeed;
    i_imagescalex = other->i_imagescalex;
    i_imagescaley = other->i_imagescaley;
    i_imageangle = other->i_imageangle;
    i_imagealpha = other->i_imagealpha;
    i_imageblend = other->i_imageblend;
    i_maskindex = other->i_maskindex;
    i_depth = other->i_depth;
    i_x = other->i_x;
    i_y = other->i_y;
    i_xstart = other->i_xstart;
    i_ystart = other->i_ystart;
    i_xprevious = other->i_xprevious;
    i_yprevious = other->i_yprevious;
    i_direction = other->i_direction;
    i_speed = other->i_speed;
    i_friction = other->i_friction;
    i_gravitydir = other->i_gravitydir;
    i_gravity = other->i_gravity;
    i_hspeed = other->i_hspeed;
    i_vspeed = other->i_vspeed;
    i_bbox = other->i_bbox;
    i_objectindex = other->i_objectindex;
    m_pObject = other->m_pObject;
    if (m_pObject && addToObjectList) m_pObject->AddInstance(this);
    for (int32_t i = 0; i < INSTANCE_ALARM_COUNT; ++i) timer[i] = other->timer[i];

    // A fresh map filled with copies (its cells of their own: the block goes first).
    VariableLayout_ReleaseCells(this, nullptr);
    if (m_variables) {
        for (int32_t i = 0; i < m_variables->m_capacity; ++i) {
            if (m_variables->m_entries[i].hash > 0) ValueCell_Release(m_variables->m_entries[i].cell);
        }
        delete m_variables;
        m_variables = nullptr;
    }
    Variable_CloneInto(this, other, 1);

    // Flags. The bits that record list and tree membership stay this instance's: the copy is not
    // in the other's lists. A dirty box goes with the dirty list.
    m_Instflags = (other->m_Instflags & ~(INSTFLAG_MEMBERSHIP | INSTFLAG_BBOX_DIRTY)) |
                  (m_Instflags & INSTFLAG_MEMBERSHIP);
    if (other->m_Instflags & INSTFLAG_BBOX_DIRTY) MarkBBoxDirty();

    AssignPathRecord(other->pPath, PathPrevious::Copied);
    m_pCreationCode = other->m_pCreationCode;
    m_pPreCreateCode = other->m_pPreCreateCode;
    delete m_pSkeleton;
    m_pSkeleton = CopySkeleton(other->m_pSkeleton, Sprite_Get(other->i_spriteindex));
    delete m_pMaskSkeleton;
    m_pMaskSkeleton = CopySkeleton(other->m_pMaskSkeleton, Sprite_Get(other->i_maskindex));
    m_layerId = other->m_layerId;
}
