// CInstance: an instance of an object type, a collected object of kind 1. Only the first fields of
// the record exist so far (up to the id); the rest of the instance follows with the world.
#pragma once

#include <cstdint>

#include "runtime/object_base.h"

class CObjectType;

// Flag bits of m_Instflags read by the runtime.
constexpr uint32_t INSTFLAG_MARKED_FOR_DESTRUCTION = 0x1;
constexpr uint32_t INSTFLAG_DEACTIVATED = 0x2;
constexpr uint32_t INSTFLAG_CREATE_BEGUN = 0x4;
constexpr uint32_t INSTFLAG_DRAWN_BY_SEQUENCE = 0x1000000;

class CInstance : public BRObjectBase {
public:
    // Kind 1, default slot count, unset default kind; a slot in the object table; the prototype is
    // the shared "[[Instance]]" object.
    CInstance(float x, float y, int32_t id, int32_t objectIndex, bool addToObjectList);
    ~CInstance() override;

    bool Mark(uint32_t* markBitmap, uint32_t bitmapBits) override;
    // Leaves the room's lists, then clears the weak references that point here.
    void DetachWeakRefs() override;

    uint64_t m_creationStamp = 0;               // event-pass counter at creation
    CObjectType* m_pObject = nullptr;
    void* m_pPhysicsObject = nullptr;
    void* m_pSkeletonAnimation = nullptr;
    void* m_pMaskSkeleton = nullptr;
    BRObjectBase* m_pSequenceInstance = nullptr;  // marked with the instance
    uint32_t m_Instflags = INSTFLAG_DRAWN_BY_SEQUENCE;
    int32_t id = 0;
};

// The shared prototype of instances (class "[[Instance]]"), made on first use.
BRObjectBase* Instance_SharedPrototype();
void Instance_ForgetSharedPrototype();
