#include "gfx/skeleton_skin.h"

#include <mutex>
#include <unordered_set>

#include "platform/skeleton/skin.h"
#include "runtime/object_table.h"

namespace {

// The allocated skins. The collector's thread may free one (ThreadFree) while the main thread asks.
std::mutex g_liveLock;
std::unordered_set<const CSkeletonSkin*>& Live() {
    static auto* live = new std::unordered_set<const CSkeletonSkin*>(); // lives for the process
    return *live;
}

} // namespace

CSkeletonSkin::CSkeletonSkin(skel::Skin* skin) : BRObjectBase(0, VALUE_UNSET), m_skin(skin) {
    BRObjectBase_Register(this, OBJECT_KIND_SKELETON_SKIN);
    std::lock_guard<std::mutex> lock(g_liveLock);
    Live().insert(this);
}

CSkeletonSkin::~CSkeletonSkin() {
    {
        std::lock_guard<std::mutex> lock(g_liveLock);
        Live().erase(this);
    }
    delete m_skin;
}

bool CSkeletonSkin::IsLive(const CSkeletonSkin* skin) {
    std::lock_guard<std::mutex> lock(g_liveLock);
    return skin && Live().count(skin) != 0;
}

void CSkeletonSkin::DetachWeakRefs() {
    BRObjectBase::DetachWeakRefs();
    delete m_skin;
    m_skin = nullptr;
}

void CSkeletonSkin::AddRef() {
    if (m_refCount++ == 0) GlobalObjectContainer_Add(this);
}

void CSkeletonSkin::Release() {
    if (m_refCount <= 0) return;
    if (--m_refCount == 0) GlobalObjectContainer_Remove(this);
}
