// Camera_GCProxy: the collected object (kind 7) through which a camera keeps the methods stored as
// its scripts alive. It is made the first time a method becomes one of the camera's scripts and
// sits in the global object container while its camera lives; its mark marks the camera's three
// script values. When the camera is destroyed the proxy loses its camera and leaves the container,
// and the collector frees it.
#pragma once

#include "runtime/object_base.h"

class CCamera;

class Camera_GCProxy : public BRObjectBase {
public:
    // Registered in the object table and added to the global object container.
    explicit Camera_GCProxy(CCamera* camera);
    // A proxy freed while its camera still points at it (a collector reset) is forgotten there.
    ~Camera_GCProxy() override;

    // The base mark, then the camera's scripts while it has a camera.
    bool Mark(uint32_t* markBitmap, uint32_t bitmapBits) override;
    // Both release the variables as the base ThreadFree does, then delete the proxy.
    void Free(bool reuse) override;

    CCamera* Camera() const { return m_camera; }
    // The camera is going: no camera, out of the global object container.
    void Detach();

private:
    CCamera* m_camera;
};
