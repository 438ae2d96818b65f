// Instances of object types: collected objects of kind 1 carrying the built-in instance state in
// fixed fields (object, sprite and image, position, motion, alarms, path and timeline, bounding box,
// layer, physics body) and their script variables in the variable map.
//
// The record's field order after the BRObjectBase record is fixed (the rollback state comparison
// and the debugger read it by name and order); do not reorder.
//
// Invariants:
//   - flag 0x8000 is set exactly while the instance has an entry in a collision tree;
//   - flag 0x40000 is set exactly while the instance is on the changed-instances list;
//   - two live instances never share an id (CopyFrom keeps the destination's own id);
//   - the path record, skeleton instances and physics body belong to the instance and die with it.
#pragma once

#include <cstdint>

#include "runtime/object_base.h"
#include "world/instance_link.h"

class CCode;
class CObjectType;
class CPhysicsObject;
class CRoom;
class CSkeletonInstance;
class CSprite;
class IBuffer;

// m_Instflags bits.
constexpr uint32_t INSTFLAG_MARKED = 0x1; // marked for destruction
constexpr uint32_t INSTFLAG_DEACTIVATED = 0x2;
constexpr uint32_t INSTFLAG_CREATE_STARTED = 0x4;    // set just before the Create event
constexpr uint32_t INSTFLAG_BBOX_DIRTY = 0x8;        // bounding box out of date
constexpr uint32_t INSTFLAG_VISIBLE = 0x10;          // from the object
constexpr uint32_t INSTFLAG_SOLID = 0x20;            // from the object
constexpr uint32_t INSTFLAG_PERSISTENT = 0x40;       // from the object
constexpr uint32_t INSTFLAG_CLEANUP_DONE = 0x80;     // its CleanUp ran when its room was emptied
constexpr uint32_t INSTFLAG_ALREADY_CREATED = 0x100; // carried into a room: no creation events there
constexpr uint32_t INSTFLAG_PRECISE_MASK = 0x200;    // per-pixel mask or skeleton bounds
constexpr uint32_t INSTFLAG_ON_LAYER = 0x400;        // set by the layer code only
constexpr uint32_t INSTFLAG_TIMELINE_RUNNING = 0x800;
constexpr uint32_t INSTFLAG_TIMELINE_LOOP = 0x1000;
constexpr uint32_t INSTFLAG_OUTSIDE_ROOM = 0x2000; // outside at the last Outside Room test
constexpr uint32_t INSTFLAG_SIMPLE_DRAW = 0x4000;  // scales 1, angle 0, blend 0xFFFFFF, alpha 1
constexpr uint32_t INSTFLAG_IN_COLLISION_TREE = 0x8000;
constexpr uint32_t INSTFLAG_IN_SEQUENCE = 0x20000;
constexpr uint32_t INSTFLAG_OBJECT_CHANGED = 0x40000; // on the changed-instances list
constexpr uint32_t INSTFLAG_IN_DEACTIVATED_LIST = 0x80000;
constexpr uint32_t INSTFLAG_ROLLBACK_DESTROYED = 0x100000;
constexpr uint32_t INSTFLAG_MANAGED = 0x200000; // from the object
constexpr uint32_t INSTFLAG_ROLLBACK_DESTROY_EVENT = 0x400000;
constexpr uint32_t INSTFLAG_SEQUENCE_TRACK = 0x800000;
constexpr uint32_t INSTFLAG_DRAWN_BY_SEQUENCE = 0x1000000; // set at creation
constexpr uint32_t INSTFLAG_UI_LAYER = 0x2000000;
constexpr uint32_t INSTFLAG_SCREEN_UI_LAYER = 0x4000000;

constexpr uint32_t INSTFLAG_EVENT_EXCLUDED =
    INSTFLAG_MARKED | INSTFLAG_DEACTIVATED | INSTFLAG_ROLLBACK_DESTROYED;
constexpr uint32_t INSTFLAG_LOOKUP_EXCLUDED = INSTFLAG_MARKED | INSTFLAG_ROLLBACK_DESTROYED;
// Bits that say which lists or trees hold the instance: only the code that links and unlinks may
// change them, never a copy or a saved record.
constexpr uint32_t INSTFLAG_MEMBERSHIP =
    INSTFLAG_ON_LAYER | INSTFLAG_IN_COLLISION_TREE | INSTFLAG_OBJECT_CHANGED | INSTFLAG_IN_DEACTIVATED_LIST;

constexpr int32_t INSTANCE_ALARM_COUNT = 12;

// Path end actions.
enum PathEndAction : int32_t {
    PATH_END_STOP = 0,
    PATH_END_RESTART = 1,
    PATH_END_CONTINUE = 2,
    PATH_END_REVERSE = 3,
};

// The path and timeline state, made by the first of its setters.
struct CInstancePath {
    int32_t i_pathindex = -1;
    float i_pathposition = 0;
    float i_pathpositionprevious = 0;
    float i_pathspeed = 0;
    float i_pathscale = 0;
    float i_pathorientation = 0; // degrees
    int32_t i_pathend = PATH_END_STOP;
    float i_pathxstart = 0;
    float i_pathystart = 0;
    int32_t i_timelineindex = -1;
    float i_timelineprevposition = 0;
    float i_timelineposition = 0;
    float i_timelinespeed = 1;
};

struct CInstanceBBox {
    float left, top, right, bottom;
};

class CInstance : public BRLayoutObject {
public:
    // A new instance at (x, y) with its id, taking its state from the object (joining the object's
    // instance lists when asked); a slot in the object table and the shared "[[Instance]]" prototype.
    CInstance(float x, float y, int32_t id, int32_t objectIndex, bool addToObjectList);
    ~CInstance() override;
    CInstance(const CInstance&) = delete;
    CInstance& operator=(const CInstance&) = delete;

    bool Mark(uint32_t* markBitmap, uint32_t bitmapBits) override;
    // Full teardown as the destructor (without the path record and the slot), then the weak
    // references that point here are cleared.
    void DetachWeakRefs() override;
    // Leaves the room bookkeeping, the collision tree and the object's lists; the record stays.
    void DetachFromRoom();
    // Destroys the instance once: its Destroy event, its CleanUp event, then the mark for deletion
    // (counted); the room removes it between stages.
    void Destroy();

    // --- object ---------------------------------------------------------------------------------
    void SetObjectIndex(int32_t index, bool addToObjectList);
    void ChangeObject(int32_t index); // instance_change: the lists follow in RelinkObject
    void RelinkObject();

    // --- setters: a value equal to the old one changes nothing ------------------------------------
    void SetPosition(float x, float y);
    void SetImageXScale(float scale);
    void SetImageYScale(float scale);
    void SetImageAngle(float degrees);
    void SetImageAlpha(float alpha);
    void SetImageBlend(uint32_t blend);
    void SetSpriteIndex(int32_t index);
    void SetMaskIndex(int32_t index);
    void SetDirection(float degrees);
    void SetSpeed(float speed);
    void SetHSpeed(float hspeed);
    void SetVSpeed(float vspeed);
    void SetAlarm(int32_t index, int32_t value); // index 0 to 11, else nothing
    int32_t GetAlarm(int32_t index) const;       // -1 outside 0 to 11

    void SetPathIndex(int32_t index);
    void SetPathPosition(float position);         // clamped to 0..1
    void SetPathPositionPrevious(float position); // clamped to 0..1
    void SetPathSpeed(float speed);
    void SetPathScale(float scale);
    void SetPathOrientation(float degrees);
    void SetPathEnd(int32_t action);
    void SetPathXStart(float x);
    void SetPathYStart(float y);
    void SetTimelineIndex(int32_t index);
    void SetTimelinePosition(float position);
    void SetTimelinePrevPosition(float position);
    void SetTimelineSpeed(float speed);
    // Takes a whole path and timeline record through the setters (none: the record is dropped).
    // A copy takes the previous position as it stands; a saved record read back sets it through
    // its setter like every other field.
    enum class PathPrevious { Copied, ThroughSetter };
    void AssignPathRecord(const CInstancePath* record, PathPrevious previous);

    // --- activation ---------------------------------------------------------------------------------
    void SetDeactivatedFlag(bool deactivated);
    void Deactivate();
    void Activate();

    // --- getters --------------------------------------------------------------------------------------
    float GetImageIndex(); // rescales a skeleton sprite's index when its animation length changed
    int32_t GetImageNumber();
    // The skeleton of a skeleton sprite, made on demand; null for other sprites.
    CSkeletonInstance* GetSkeleton();

    // --- motion (instance_motion.cpp) ----------------------------------------------------------------
    void MotionAdd(float direction, float speed);
    void ApplyFrictionGravity();
    // path_start; a missing or empty path or a negative scale ends with no path.
    void StartPath(int32_t path, float speed, float scale, float orientation, bool relative,
                   int32_t endAction);
    // One path step; true when the end of the path was reached this step.
    bool AdvancePath();

    // --- copy and saved record ---------------------------------------------------------------------
    void CopyFrom(const CInstance* other, bool addToObjectList);
    bool Serialise(IBuffer* buffer);
    // False on a damaged record (the reason in Instance_LastRecordError); the instance is then
    // unchanged.
    bool Deserialise(IBuffer* buffer, bool addToObjectList);

    // --- bounding box and collisions (instance_bbox.cpp, instance_collision.cpp) -------------------------
    // Recomputes the box; with updateTree set moves the instance in the collision tree. False when the
    // box collapsed to the position (no mask, failed skeleton bounds) or is invalid.
    bool ComputeBoundingBox(bool updateTree);
    bool CollidePoint(float x, float y, bool precise);
    bool CollideRectangle(float x1, float y1, float x2, float y2, bool precise);
    bool CollideEllipse(float x1, float y1, float x2, float y2, bool precise);
    bool CollideLine(float x1, float y1, float x2, float y2, bool precise);
    bool CollideInstance(CInstance* other, bool updateBoxes);
    // The mask sprite: the mask index's sprite, else the sprite's; null when neither exists.
    CSprite* GetMaskSprite() const;

    // --- place tests (defined by the collision queries of builtins, builtins/instance_place.cpp) ----
    // Whether the instance, placed at (x, y), meets no solid instance / no instance of the target
    // (-3 all, an object index or an instance id) / an instance of the target. Its position and
    // box are the same afterwards; it never meets itself.
    bool PlaceFree(float x, float y);
    bool PlaceEmpty(float x, float y, int32_t target);
    bool PlaceMeeting(int32_t target, float x, float y);

    // --- physics (physics_shape.cpp) ------------------------------------------------------------------
    void BuildPhysicsFixture(CRoom* room);
    void RecreatePhysicsFixture(CRoom* room);
    void DestroyPhysicsBody();

    // Sets 0x8 and puts the instance on the dirty list (when its object takes part in collisions).
    void MarkBBoxDirty();

    // --- the record, in order --------------------------------------------------------------------------
    uint64_t m_creationStamp = 0;     // event-pass counter when the instance was made
    CObjectType* m_pObject = nullptr; // null when no object has the index
    CPhysicsObject* m_pPhysicsObject = nullptr;
    CSkeletonInstance* m_pSkeleton = nullptr;     // skeleton of a skeleton sprite, made on demand
    CSkeletonInstance* m_pMaskSkeleton = nullptr; // used for collisions when the mask is a skeleton sprite
    uint32_t m_Instflags = INSTFLAG_DRAWN_BY_SEQUENCE;
    int32_t id = 0; // the instance id: the number an instance converts to
    int32_t i_objectindex = 0;
    int32_t i_spriteindex = -1;
    float i_sequencePos = 0;
    float i_lastSequencePos = 0;
    float i_sequenceDir = 1;
    float i_imageindex = 0;
    float i_imageindexStep = 0; // image index step carried to the next bounding-box update
    // Whole frames the last wrap of the animation took off i_imageindex; cleared when a script sets
    // image_index and consumed by DrawSelf.
    float i_imagewrapoffset = 0;
    float i_imagespeed = 1;
    float i_imagescalex = 1;
    float i_imagescaley = 1;
    float i_imageangle = 0; // degrees
    float i_imagealpha = 1;
    uint32_t i_imageblend = 0xFFFFFF;
    float i_x = 0, i_y = 0;
    float i_xstart = 0, i_ystart = 0;
    float i_xprevious = 0, i_yprevious = 0;
    float i_direction = 0; // degrees, 0 to 360
    float i_speed = 0;
    float i_friction = 0;
    float i_gravitydir = 270;
    float i_gravity = 0;
    float i_hspeed = 0, i_vspeed = 0;
    CInstanceBBox i_bbox = {0, 0, 0, 0};
    int32_t timer[INSTANCE_ALARM_COUNT] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    int64_t m_rollbackDestroyFrame = -1;
    // The sequence instance whose track drives it; marked with it. (Here, so that what the event
    // pass reads of an instance stays within two lines.)
    BRObjectBase* m_pSequenceInstance = nullptr;
    CInstancePath* pPath = nullptr;
    CCode* m_pCreationCode = nullptr;  // run after the Create event when a new room starts
    CCode* m_pPreCreateCode = nullptr; // run after the PreCreate event
    CObjectType* m_pPreviousObject =
        nullptr; // the object before the first ChangeObject since the lists were rebuilt
    int32_t m_layerId = -1;
    int32_t i_maskindex = -1; // -1: use the sprite
    int16_t m_nMouseOver = 2;
    CInstance* m_pNext = nullptr; // room instance list
    CInstance* m_pPrev = nullptr;
    CInstanceLink m_links[INSTANCE_LINK_COUNT]; // collision-event, bounding-box-dirty and with lists
    float i_depth = 0;
    float i_lastImageNumber = -1;      // frame count of the sprite when the image index was last rescaled
    int32_t m_collisionPassStamp = -1; // the collision pass that last queried the tree for it
    CRoom* m_pRoom = nullptr;          // the room whose active or deactivated list holds the instance

private:
    void Teardown(bool full);
    // Mask, depth, flags and sprite from the object (which must exist), then a dirty box.
    void TakeObjectState(bool rebuildPhysics);
    CInstancePath* PathRecord();
    void RefreshSimpleDraw();
    void RecomputeSpeeds();    // hspeed, vspeed from speed and direction
    void RecomputeDirection(); // direction, speed from hspeed and vspeed
};

// The shared prototype of every instance: a plain struct of class "[[Instance]]", made on first use.
BRObjectBase* Instance_Prototype();
// Game end: the global object container lets the prototype go.
void Instance_ForgetSharedPrototype();

// The depth used for drawing: an instance's depth, the runner's default for other objects.
float Instance_GetDrawDepth(const BRObjectBase* object);
extern float g_DefaultDrawDepth;

// Why the calling thread's last CInstance::Deserialise failed ("" after a success).
const char* Instance_LastRecordError();
