// Instances of object types: collected objects of kind 1 carrying the built-in instance state.
//
// The record so far holds the fields up to the instance id, in their fixed order after the
// BRObjectBase record; the rest of the instance state follows the id.
#pragma once

#include <cstdint>

#include "runtime/object_base.h"

class CObjectType;
class CPhysicsObject;
class CSkeletonInstance;
class CSequenceInstance;

// m_Instflags bits used so far.
constexpr uint32_t INSTFLAG_DRAWN_BY_SEQUENCE = 0x1000000;  // set at creation

class CInstance : public BRObjectBase {
public:
    // Position and object set-up come with the rest of the record; for now the instance takes its
    // id and the creation defaults of the fields below.
    CInstance(float x, float y, int32_t id, int32_t objectIndex, bool addToObjectList);

    uint64_t m_creationStamp = 0;               // event-pass counter when the instance was made
    CObjectType* m_pObject = nullptr;           // null when no object has the index
    CPhysicsObject* m_pPhysicsObject = nullptr;
    CSkeletonInstance* m_pSkeleton = nullptr;   // skeleton of a skeleton sprite, made on demand
    CSkeletonInstance* m_pMaskSkeleton = nullptr;
    CSequenceInstance* m_pSequenceInstance = nullptr;  // the sequence whose instance track drives it
    uint32_t m_Instflags = INSTFLAG_DRAWN_BY_SEQUENCE;
    int32_t id = 0;  // the instance id: the number an instance converts to
};
