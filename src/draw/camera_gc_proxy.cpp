#include "draw/camera_gc_proxy.h"

#include "draw/camera.h"
#include "runtime/object_table.h"

Camera_GCProxy::Camera_GCProxy(CCamera* camera) : BRObjectBase(0, VALUE_UNSET), m_camera(camera) {
    BRObjectBase_Register(this, OBJECT_KIND_CONTAINER);
    GlobalObjectContainer_Add(this);
}

Camera_GCProxy::~Camera_GCProxy() {
    if (m_camera) m_camera->ForgetProxy();
}

bool Camera_GCProxy::Mark(uint32_t* markBitmap, uint32_t bitmapBits) {
    if (!BRObjectBase::Mark(markBitmap, bitmapBits)) return false;
    if (m_camera) m_camera->MarkScripts(this);
    return true;
}

void Camera_GCProxy::Free(bool reuse) {
    // Kind 7 is not recycled: the base ThreadFree deletes the proxy after releasing its variables.
    BRObjectBase::ThreadFree(reuse, nullptr);
}

void Camera_GCProxy::Detach() {
    m_camera = nullptr;
    GlobalObjectContainer_Remove(this);
}
