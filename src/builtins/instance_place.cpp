// The place tests of the collision queries: the calling instance tried at a position against the
// instances of its collision space, through the collision tree of that space, or through the
// instance lists for targets the trees do not hold (collision_lists.h: CollisionTree_PrepareObject).
//
// LEAST(builtins) until the collision built-ins land: the three tests the motion planners use, with
// object, instance and all targets (no tilemaps, references or arrays).
#include "world/collision_lists.h"
#include "world/instance.h"
#include "world/instance_map.h"
#include "world/object_type.h"
#include "world/room.h"
#include "world/rtree.h"

namespace {

constexpr uint32_t kBoxFlags = INSTFLAG_BBOX_DIRTY | INSTFLAG_PRECISE_MASK;

// Keeps an instance's position, box and box flags, and puts them back however the test ends (a box
// that cannot be computed at the trial place raises a runtime error).
class TrialPlace {
public:
    explicit TrialPlace(CInstance* instance)
        : instance_(instance), x_(instance->i_x), y_(instance->i_y), box_(instance->i_bbox),
          flags_(instance->m_Instflags & kBoxFlags) {}
    ~TrialPlace() {
        instance_->i_x = x_;
        instance_->i_y = y_;
        instance_->i_bbox = box_;
        instance_->m_Instflags = (instance_->m_Instflags & ~kBoxFlags) | flags_;
    }
    TrialPlace(const TrialPlace&) = delete;
    TrialPlace& operator=(const TrialPlace&) = delete;

    // The instance at (x, y) with its box computed there; its tree entry stays where it was.
    void MoveTo(float x, float y) {
        instance_->i_x = x;
        instance_->i_y = y;
        instance_->ComputeBoundingBox(false);
    }

private:
    CInstance* instance_;
    float x_, y_;
    CInstanceBBox box_;
    uint32_t flags_;
};

// -3 any instance; an instance id that instance; an object index its instances and those of its
// descendants.
bool Matches(const CInstance* entry, int32_t target) {
    if (target == -3) return true;
    if (target >= 100000) return entry->id == target;
    return entry->i_objectindex == target || (entry->m_pObject && entry->m_pObject->HasAncestor(target));
}

// Whether the instance, at (x, y), meets an instance of the target (only solid ones when asked).
bool Meets(CInstance* self, float x, float y, int32_t target, bool solidOnly) {
    if (!CurrentRoom) return false;
    // Solid instances are always in the trees.
    const int32_t how = solidOnly ? 1 : CollisionTree_PrepareObject(target);
    if (how < 0) return false;
    Instance_UpdateDirtyBBoxes();
    TrialPlace trial(self);
    trial.MoveTo(x, y);

    // Every entry of a tree has 0x8000: the rest of the exclusion mask decides.
    const uint32_t skip = Collision_ExclusionMask() & ~INSTFLAG_IN_COLLISION_TREE;
    auto candidate = [&](const CInstance* other) {
        return other != self && !(other->m_Instflags & skip) &&
               (!solidOnly || (other->m_Instflags & INSTFLAG_SOLID)) && Matches(other, target);
    };
    const int32_t space = Instance_GetCollisionSpace(self);

    if (how == 1) {
        const CInstanceBBox& b = self->i_bbox;
        const CollisionTree::Rect box{{b.left, b.top}, {b.right, b.bottom}};
        bool hit = false;
        CollisionTree_Get(space)->Search(box, [&](CInstance* other) {
            hit = candidate(other) && self->CollideInstance(other, false);
            return !hit;
        });
        return hit;
    }

    auto test = [&](CInstance* other) {
        if (!candidate(other) || !Instance_InCollisionSpace(other, space)) return false;
        if (other->m_Instflags & INSTFLAG_BBOX_DIRTY) other->ComputeBoundingBox(true);
        return self->CollideInstance(other, false);
    };
    if (target >= 100000) {
        CInstance* other = Instance_FindById(target);
        return other && test(other);
    }
    const CObjectType* object = Object_FindByIndex(target);
    for (ObjectInstanceNode* node = object ? object->m_familyInstances.first : nullptr; node;
         node = node->next) {
        if (test(node->instance)) return true;
    }
    return false;
}

} // namespace

bool CInstance::PlaceFree(float x, float y) {
    return !Meets(this, x, y, -3, true);
}

bool CInstance::PlaceEmpty(float x, float y, int32_t target) {
    return !Meets(this, x, y, target, false);
}

bool CInstance::PlaceMeeting(int32_t target, float x, float y) {
    return Meets(this, x, y, target, false);
}
