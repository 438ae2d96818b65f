// Object types: what instances are made from.
//
// Least form until the object types land: the fields instances read (name, parent, physics shape
// and settings, flags, sprite, depth, mask, index), the two instance lists, and a table found by
// object index. Events, the children map and the OBJT loader come with the object types.
#pragma once

#include <cstdint>
#include <vector>

#include "motion/physics.h"

class CInstance;

// CObjectType flags.
constexpr uint32_t OBJECT_FLAG_SOLID = 0x1;
constexpr uint32_t OBJECT_FLAG_VISIBLE = 0x2;
constexpr uint32_t OBJECT_FLAG_PERSISTENT = 0x4;
constexpr uint32_t OBJECT_FLAG_COLLISION_EVENT = 0x8;  // has, or is the other object of, a Collision event
constexpr uint32_t OBJECT_FLAG_COLLISIONS = 0x10;      // collisions enabled
constexpr uint32_t OBJECT_FLAG_COLLISION_PARTICIPANT = 0x20;
constexpr uint32_t OBJECT_FLAG_MANAGED = 0x80;
// An object takes part in collisions when its flags meet this mask.
constexpr uint32_t OBJECT_FLAGS_TAKES_PART = OBJECT_FLAG_COLLISION_EVENT | OBJECT_FLAG_COLLISION_PARTICIPANT;

struct ObjectInstanceNode {
    ObjectInstanceNode* next;
    ObjectInstanceNode* previous;
    CInstance* instance;
};

// Instances in joining order; nodes are only appended, so a walk may go on while instances join.
struct ObjectInstanceList {
    ObjectInstanceNode* first = nullptr;
    ObjectInstanceNode* last = nullptr;
    int32_t count = 0;

    bool Contains(const CInstance* instance) const;
};

class CObjectType {
public:
    explicit CObjectType(int32_t index);
    ~CObjectType();
    CObjectType(const CObjectType&) = delete;
    CObjectType& operator=(const CObjectType&) = delete;

    void SetName(const char* name);  // an owned copy; empty or null leaves no name
    // The own list of this object, and the family list of this object and of every ancestor.
    void AddInstance(CInstance* instance);
    void RemoveInstance(CInstance* instance);

    char* m_pName = nullptr;
    CObjectType* m_pParent = nullptr;
    std::vector<PhysicsPoint> m_physicsVertices;
    bool m_usesPhysics = false;
    bool m_physicsSensor = false;
    bool m_physicsAwake = false;
    bool m_physicsKinematic = false;
    int32_t m_physicsShape = 0;  // 0 circle, 1 box, 2 polygon
    int32_t m_physicsGroup = 0;
    float m_physicsDensity = 0;
    float m_physicsRestitution = 0;
    float m_physicsLinearDamping = 0;
    float m_physicsAngularDamping = 0;
    float m_physicsFriction = 0;
    int32_t m_physicsVertexCount = 0;
    ObjectInstanceList m_instances;        // own instances
    ObjectInstanceList m_familyInstances;  // own and descendants' instances
    uint32_t m_flags = OBJECT_FLAG_VISIBLE | OBJECT_FLAG_COLLISIONS;
    int32_t m_spriteIndex = -1;
    int32_t m_depth = 0;
    int32_t m_parentIndex = -1;
    int32_t m_maskIndex = -1;
    int32_t m_index;
};

// The object table. Object_Insert takes ownership (replacing a type of the same index).
void Object_Insert(CObjectType* object);
CObjectType* Object_FindByIndex(int32_t index);
bool Object_Exists(int32_t index);
// The name; "<undefined>" when no type has the index; null for a type without a name.
const char* Object_GetName(int32_t index);
void Object_FreeAll();
