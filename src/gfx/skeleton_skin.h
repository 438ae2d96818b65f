// Skins made by scripts from the skins of a skeleton: a collected object (kind 23) that owns the
// kit's skin. Skeleton instances that show it hold a count on it; while the count is above 0 the
// global object container keeps it alive, and once it drops to 0 it lives only as long as scripts
// can reach it. Main thread only.
#pragma once

#include <cstdint>

#include "runtime/object_base.h"

namespace skel {
class Skin;
} // namespace skel

class CSkeletonSkin : public BRObjectBase {
public:
    // Takes the skin over; registered as a collected object with a count of 0.
    explicit CSkeletonSkin(skel::Skin* skin);
    ~CSkeletonSkin() override; // disposes the skin when it is still owned
    CSkeletonSkin(const CSkeletonSkin&) = delete;
    CSkeletonSkin& operator=(const CSkeletonSkin&) = delete;

    // The base operation, then the skin is disposed.
    void DetachWeakRefs() override;

    // The first count puts the object in the global object container, the last takes it out.
    void AddRef();
    void Release();

    skel::Skin* GetSkin() const { return m_skin; }
    int32_t GetRefCount() const { return m_refCount; }

    // Whether the object is still allocated: a holder let go of at a game end, when the collector
    // frees everything in no set order, may outlive the skin it held.
    static bool IsLive(const CSkeletonSkin* skin);

private:
    skel::Skin* m_skin;
    int32_t m_refCount = 0;
};
