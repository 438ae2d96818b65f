// Outside Room, Intersect Boundary and the per-view Outside View and Boundary View tests.
#include <cmath>

#include "base/profiler_hook.h"
#include "draw/camera_manager.h"
#include "gfx/sprite.h"
#include "runner/step/stages.h"
#include "world/event/event.h"
#include "world/event/event_pass.h"
#include "world/event/perform_event.h"
#include "world/instance.h"
#include "world/room.h"

namespace {

// Excluded from the boundary and view tests: also instances that live on UI layers.
constexpr uint32_t kViewExcluded = INSTFLAG_EVENT_EXCLUDED | INSTFLAG_UI_LAYER;

struct Point {
    float x, y;
};

// One view's geometry for this step: corners c0..c3, edges e0..e3 (each from its corner to the
// next), the axis-aligned box (integers, truncated toward zero) and whether the edges apply.
struct ViewGeometry {
    Point c[4];
    Point e[4];
    int32_t left, top, right, bottom;
    bool oriented;
};

bool HasShape(const CInstance* instance) {
    return Sprite_Exists(instance->i_spriteindex) || Sprite_Exists(instance->i_maskindex);
}

const CInstanceBBox& FreshBox(CInstance* instance) {
    if (instance->m_Instflags & INSTFLAG_BBOX_DIRTY) instance->ComputeBoundingBox(true);
    return instance->i_bbox;
}

// Negative: p lies on the inner side of edge k.
float Side(const ViewGeometry& g, Point p, int k) {
    return (p.y - g.c[k].y) * g.e[k].x - (p.x - g.c[k].x) * g.e[k].y;
}

void BoxCorners(const CInstanceBBox& b, Point out[4]) {
    out[0] = {b.left, b.top};
    out[1] = {b.right, b.top};
    out[2] = {b.right, b.bottom};
    out[3] = {b.left, b.bottom};
}

bool MissesBox(const CInstanceBBox& b, const ViewGeometry& g) {
    return b.right < g.left || b.left > g.right || b.bottom < g.top || b.top > g.bottom;
}

ViewGeometry ComputeGeometry(const RoomView& view) {
    ViewGeometry g{};
    CCamera* camera = g_CameraManager.GetCamera(view.cameraID);
    if (!camera) return g; // box (0, 0, 0, 0), not oriented
    if (camera->IsDirty()) camera->Refresh();
    float m[4][4];
    camera->GetInverseViewProjection(m);
    const Point a{m[0][0], m[0][1]}, b{m[1][0], m[1][1]}, c{m[3][0], m[3][1]};
    g.c[0] = {c.x - a.x + b.x, c.y - a.y + b.y};
    g.c[1] = {c.x + a.x + b.x, c.y + a.y + b.y};
    g.c[2] = {c.x + a.x - b.x, c.y + a.y - b.y};
    g.c[3] = {c.x - a.x - b.x, c.y - a.y - b.y};
    float minX = g.c[0].x, maxX = g.c[0].x, minY = g.c[0].y, maxY = g.c[0].y;
    for (int k = 0; k < 4; ++k) {
        const Point& from = g.c[k];
        const Point& to = g.c[(k + 1) % 4];
        g.e[k] = {to.x - from.x, to.y - from.y};
        minX = std::fmin(minX, from.x);
        maxX = std::fmax(maxX, from.x);
        minY = std::fmin(minY, from.y);
        maxY = std::fmax(maxY, from.y);
    }
    g.left = static_cast<int32_t>(minX);
    g.top = static_cast<int32_t>(minY);
    g.right = static_cast<int32_t>(maxX);
    g.bottom = static_cast<int32_t>(maxY);
    g.oriented = true;
    return g;
}

// --- the four passes ---------------------------------------------------------------------------------------

void OutsideRoom(CInstance* instance, int32_t, void* context) {
    const CRoom* room = static_cast<const CRoom*>(context);
    const float w = static_cast<float>(room->m_width), h = static_cast<float>(room->m_height);
    bool outside;
    if (HasShape(instance)) {
        const CInstanceBBox& b = FreshBox(instance);
        outside = b.right < 0 || b.left > w || b.bottom < 0 || b.top > h;
    } else {
        outside = instance->i_x < 0 || instance->i_x > w || instance->i_y < 0 || instance->i_y > h;
    }
    // Once per exit: again only after the instance has come back in.
    if (outside && !(instance->m_Instflags & INSTFLAG_OUTSIDE_ROOM))
        PerformEventGuarded(instance, instance, EVENT_OTHER, OTHER_OUTSIDE_ROOM);
    if (outside)
        instance->m_Instflags |= INSTFLAG_OUTSIDE_ROOM;
    else
        instance->m_Instflags &= ~INSTFLAG_OUTSIDE_ROOM;
}

void IntersectBoundary(CInstance* instance, int32_t, void* context) {
    const CRoom* room = static_cast<const CRoom*>(context);
    const float w = static_cast<float>(room->m_width), h = static_cast<float>(room->m_height);
    bool fire;
    if (HasShape(instance)) {
        const CInstanceBBox& b = FreshBox(instance);
        fire = b.left < 0 || b.right > w || b.top < 0 || b.bottom > h;
    } else {
        fire = instance->i_x < 0 || instance->i_x > w || instance->i_y < 0 || instance->i_y > h;
    }
    if (fire) PerformEventGuarded(instance, instance, EVENT_OTHER, OTHER_INTERSECT_BOUNDARY);
}

struct ViewPass {
    const ViewGeometry* geometry;
    int32_t view;
};

void OutsideView(CInstance* instance, int32_t, void* context) {
    const ViewPass& pass = *static_cast<const ViewPass*>(context);
    const ViewGeometry& g = *pass.geometry;
    bool outside;
    if (HasShape(instance)) {
        const CInstanceBBox& b = FreshBox(instance);
        outside = MissesBox(b, g);
        if (!outside && g.oriented) {
            Point corners[4];
            BoxCorners(b, corners);
            for (int k = 0; k < 4 && !outside; ++k) {
                bool anyInner = false;
                for (const Point& p : corners) anyInner = anyInner || Side(g, p, k) < 0;
                outside = !anyInner;
            }
        }
    } else {
        const Point p{instance->i_x, instance->i_y};
        outside = p.x < g.left || p.x > g.right || p.y < g.top || p.y > g.bottom;
        for (int k = 0; k < 4 && !outside && g.oriented; ++k) outside = Side(g, p, k) >= 0;
    }
    if (outside) PerformEventGuarded(instance, instance, EVENT_OTHER, OTHER_OUTSIDE_VIEW0 + pass.view);
}

void BoundaryView(CInstance* instance, int32_t, void* context) {
    const ViewPass& pass = *static_cast<const ViewPass*>(context);
    const ViewGeometry& g = *pass.geometry;
    if (!HasShape(instance)) return;
    const CInstanceBBox& b = FreshBox(instance);
    if (MissesBox(b, g)) return;
    if (!g.oriented) {
        const bool inside = b.right < g.right && b.left > g.left && b.bottom < g.bottom && b.top > g.top;
        if (!inside) PerformEventGuarded(instance, instance, EVENT_OTHER, OTHER_BOUNDARY_VIEW0 + pass.view);
        return;
    }
    Point corners[4];
    BoxCorners(b, corners);
    bool inside = true;
    for (int k = 0; k < 4; ++k) {
        bool separated = true;
        for (const Point& p : corners) {
            const float side = Side(g, p, k);
            separated = separated && side >= 0;
            inside = inside && side <= 0;
        }
        if (separated) return;
    }
    if (inside) return;
    PerformEventGuarded(instance, instance, EVENT_OTHER, OTHER_BOUNDARY_VIEW0 + pass.view);
}

} // namespace

void ProcessBoundaryEvents() {
    CRoom* room = CurrentRoom;
    if (!room) return;
    ProfilerStageScope section(PROFILE_STAGE_HANDLE_OTHER);
    Event_WalkList(EVENT_OTHER, OTHER_OUTSIDE_ROOM, Event_TakePassStamp(), INSTFLAG_EVENT_EXCLUDED,
                   OutsideRoom, room);
    Event_WalkList(EVENT_OTHER, OTHER_INTERSECT_BOUNDARY, Event_TakePassStamp(), kViewExcluded,
                   IntersectBoundary, room);
    if (!room->m_enableViews) return;

    ViewGeometry geometry[ROOM_VIEW_COUNT] = {};
    for (int32_t v = 0; v < ROOM_VIEW_COUNT; ++v) {
        if (room->m_views[v].visible) geometry[v] = ComputeGeometry(room->m_views[v]);
    }
    const uint64_t outsideStamp = Event_TakePassStamp();
    for (int32_t v = 0; v < ROOM_VIEW_COUNT; ++v) {
        if (!room->m_views[v].visible) continue;
        ViewPass pass{&geometry[v], v};
        Event_WalkList(EVENT_OTHER, OTHER_OUTSIDE_VIEW0 + v, outsideStamp, kViewExcluded, OutsideView, &pass);
    }
    const uint64_t boundaryStamp = Event_TakePassStamp();
    for (int32_t v = 0; v < ROOM_VIEW_COUNT; ++v) {
        if (!room->m_views[v].visible) continue;
        ViewPass pass{&geometry[v], v};
        Event_WalkList(EVENT_OTHER, OTHER_BOUNDARY_VIEW0 + v, boundaryStamp, kViewExcluded, BoundaryView,
                       &pass);
    }
}
