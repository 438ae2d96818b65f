// Collision tests of an instance against a point, a rectangle, an ellipse, a line and another
// instance. Each test brings the box up to date, rejects by the box, then refines by the mask
// sprite's collision kind: a rotated rectangle (separating axes), a per-pixel mask or a skeleton.
//
// Box edges: in integer mode a box covers left..right and top..bottom inclusive (tests compare
// against right + 1 and bottom + 1); otherwise right and bottom are exclusive, so boxes that only
// touch do not overlap. Every comparison is written so that a NaN coordinate rejects.
#include <algorithm>
#include <cmath>
#include <utility>

#include "gfx/skeleton_instance.h"
#include "gfx/sprite.h"
#include "world/collision_lists.h"
#include "world/instance.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr float kEdgeTolerance = 0.00001f; // the ellipse and skeleton tests' strict edge

struct Vec2 {
    double x, y;
};

float RoundPixel(float v) {
    return std::nearbyint(v);
}

bool Integer() {
    return g_CollisionCompatibility;
}

// The exclusive right and bottom edges of the box.
float EdgeRight(const CInstanceBBox& b) {
    return Integer() ? b.right + 1 : b.right;
}
float EdgeBottom(const CInstanceBBox& b) {
    return Integer() ? b.bottom + 1 : b.bottom;
}

int32_t FrameOf(float imageIndex) {
    if (!(imageIndex > -2147483648.0f && imageIndex < 2147483647.0f)) return 0;
    return static_cast<int32_t>(imageIndex);
}

SpriteBox ToSpriteBox(const CInstanceBBox& b) {
    return SpriteBox{b.left, b.top, b.right, b.bottom};
}

// Brings the box up to date when it is stale, or always for a skeleton mask (posed per frame).
void RefreshBox(CInstance* instance) {
    CSprite* mask = instance->GetMaskSprite();
    if ((instance->m_Instflags & INSTFLAG_BBOX_DIRTY) ||
        (mask && mask->collisionKind == SPRITE_COLLISION_SKELETON))
        instance->ComputeBoundingBox(true);
}

bool Excluded(const CInstance* instance) {
    return (instance->m_Instflags & INSTFLAG_LOOKUP_EXCLUDED) != 0;
}

// The mask sprite when it has frames to collide with, else null.
CSprite* CollisionMask(const CInstance* instance) {
    CSprite* mask = instance->GetMaskSprite();
    return mask && mask->frameCount != 0 ? mask : nullptr;
}

// The skeleton that gives the collision shape, when there is one: a mask skeleton, or the sprite's
// own skeleton on a skeleton-kind sprite used as its own mask.
CSkeletonInstance* SkeletonMask(CInstance* instance, const CSprite* mask) {
    if (instance->m_pMaskSkeleton) return instance->m_pMaskSkeleton;
    if (instance->i_maskindex < 0 && mask->type == SPRITE_TYPE_SKELETON &&
        mask->collisionKind == SPRITE_COLLISION_SKELETON)
        return instance->GetSkeleton();
    return nullptr;
}

// The mask rectangle in sprite space, scaled, rotated by the image angle (counter-clockwise on
// screen) and moved to the position; corners in order around the rectangle.
void RotatedMaskQuad(const CInstance* instance, const CSprite* mask, Vec2 out[4]) {
    const double ox = mask->xOrigin, oy = mask->yOrigin;
    const double l = (mask->bboxLeft - ox) * instance->i_imagescalex;
    const double r = (mask->bboxRight - ox + 1) * instance->i_imagescalex;
    const double t = (mask->bboxTop - oy) * instance->i_imagescaley;
    const double b = (mask->bboxBottom - oy + 1) * instance->i_imagescaley;
    const double a = instance->i_imageangle * kPi / 180.0, c = std::cos(a), s = std::sin(a);
    const Vec2 corners[4] = {{l, t}, {r, t}, {r, b}, {l, b}};
    for (int i = 0; i < 4; ++i) {
        const Vec2& p = corners[i];
        out[i] = Vec2{p.x * c + p.y * s + instance->i_x, -p.x * s + p.y * c + instance->i_y};
    }
}

// Whether a point lies in the rotated mask rectangle (left and top edges in, right and bottom out).
bool PointInRotatedMask(const CInstance* instance, const CSprite* mask, double px, double py) {
    const double a = instance->i_imageangle * kPi / 180.0, c = std::cos(a), s = std::sin(a);
    const double dx = px - instance->i_x, dy = py - instance->i_y;
    const double lx = (dx * c - dy * s) / instance->i_imagescalex;
    const double ly = (dx * s + dy * c) / instance->i_imagescaley;
    const double ox = mask->xOrigin, oy = mask->yOrigin;
    return lx >= mask->bboxLeft - ox && lx < mask->bboxRight - ox + 1 && ly >= mask->bboxTop - oy &&
           ly < mask->bboxBottom - oy + 1;
}

// Separating axes: two convex polygons (given in order; a segment is a polygon of two points)
// overlap unless their projections on some edge normal are apart or only touch.
bool Separated(const Vec2* a, int na, const Vec2* b, int nb, const Vec2* edges, int ne) {
    for (int i = 0; i < ne; ++i) {
        const Vec2& p = edges[i];
        const Vec2& q = edges[(i + 1) % ne];
        const double nx = -(q.y - p.y), ny = q.x - p.x;
        double minA = INFINITY, maxA = -INFINITY, minB = INFINITY, maxB = -INFINITY;
        for (int k = 0; k < na; ++k) {
            double d = a[k].x * nx + a[k].y * ny;
            minA = std::min(minA, d);
            maxA = std::max(maxA, d);
        }
        for (int k = 0; k < nb; ++k) {
            double d = b[k].x * nx + b[k].y * ny;
            minB = std::min(minB, d);
            maxB = std::max(maxB, d);
        }
        if (!(maxA > minB && maxB > minA)) return true;
    }
    return false;
}

bool PolygonsOverlap(const Vec2* a, int na, const Vec2* b, int nb) {
    for (int k = 0; k < na; ++k)
        if (!std::isfinite(a[k].x) || !std::isfinite(a[k].y)) return false;
    for (int k = 0; k < nb; ++k)
        if (!std::isfinite(b[k].x) || !std::isfinite(b[k].y)) return false;
    return !Separated(a, na, b, nb, a, na) && !Separated(a, na, b, nb, b, nb);
}

// The ellipse inside a bounding rectangle against a convex polygon: in the space where the ellipse
// is the unit circle the polygon stays convex; they meet when the centre is inside the polygon or
// an edge comes within distance 1 of it.
bool EllipseMeetsPolygon(double cx, double cy, double rx, double ry, const Vec2* poly, int n) {
    Vec2 q[4];
    for (int i = 0; i < n; ++i) q[i] = Vec2{(poly[i].x - cx) / rx, (poly[i].y - cy) / ry};
    bool inside = true;
    double sign = 0;
    for (int i = 0; i < n; ++i) {
        const Vec2& p = q[i];
        const Vec2& r = q[(i + 1) % n];
        double cross = (r.x - p.x) * (0 - p.y) - (r.y - p.y) * (0 - p.x);
        if (cross != 0) {
            if (sign == 0)
                sign = cross;
            else if ((cross > 0) != (sign > 0))
                inside = false;
        }
        double ex = r.x - p.x, ey = r.y - p.y, len2 = ex * ex + ey * ey;
        double t = len2 > 0 ? std::clamp(-(p.x * ex + p.y * ey) / len2, 0.0, 1.0) : 0.0;
        double dx = p.x + t * ex, dy = p.y + t * ey;
        if (dx * dx + dy * dy <= 1) return true;
    }
    return inside && sign != 0;
}

} // namespace

bool CInstance::CollidePoint(float x, float y, bool precise) {
    RefreshBox(this);
    if (!(x >= i_bbox.left && x < EdgeRight(i_bbox) && y >= i_bbox.top && y < EdgeBottom(i_bbox)))
        return false;
    if (Excluded(this)) return false;
    CSprite* mask = CollisionMask(this);
    if (!mask) return false;
    if (mask->collisionKind == SPRITE_COLLISION_ROTATED) return PointInRotatedMask(this, mask, x, y);
    if (precise) {
        if (CSkeletonInstance* skeleton = SkeletonMask(this, mask)) {
            return skeleton->CollidePoint(mask, i_imageindex, i_x, i_y, i_imagescalex, i_imagescaley,
                                          i_imageangle, x, y);
        }
        if (mask->collisionKind == SPRITE_COLLISION_PRECISE) {
            int32_t frame = FrameOf(i_imageindex);
            if (Integer()) {
                return mask->PreciseCollisionPointCompat(
                    frame, static_cast<int32_t>(RoundPixel(i_x)), static_cast<int32_t>(RoundPixel(i_y)),
                    i_imagescalex, i_imagescaley, i_imageangle, static_cast<int32_t>(RoundPixel(x)),
                    static_cast<int32_t>(RoundPixel(y)));
            }
            return mask->PreciseCollisionPoint(frame, i_x, i_y, i_imagescalex, i_imagescaley, i_imageangle, x,
                                               y);
        }
    }
    return true;
}

bool CInstance::CollideRectangle(float x1, float y1, float x2, float y2, bool precise) {
    if (x2 < x1) std::swap(x1, x2);
    if (y2 < y1) std::swap(y1, y2);
    RefreshBox(this);
    if (!(x1 < EdgeRight(i_bbox) && x2 >= i_bbox.left && y1 < EdgeBottom(i_bbox) && y2 >= i_bbox.top))
        return false;
    if (Excluded(this)) return false;
    CSprite* mask = CollisionMask(this);
    if (!mask) return false;
    if (mask->collisionKind == SPRITE_COLLISION_ROTATED) {
        Vec2 quad[4];
        RotatedMaskQuad(this, mask, quad);
        const Vec2 rect[4] = {{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}};
        return PolygonsOverlap(quad, 4, rect, 4);
    }
    if (precise && (m_Instflags & INSTFLAG_PRECISE_MASK)) {
        SpriteBox rect{x1, y1, x2, y2};
        if (CSkeletonInstance* skeleton = SkeletonMask(this, mask)) {
            return skeleton->CollideRectangle(mask, i_imageindex, i_x, i_y, i_imagescalex, i_imagescaley,
                                              i_imageangle, x1, y1, x2, y2);
        }
        int32_t frame = FrameOf(i_imageindex);
        if (Integer()) {
            SpriteBox rounded{RoundPixel(x1), RoundPixel(y1), RoundPixel(x2), RoundPixel(y2)};
            return mask->PreciseCollisionRectangleCompat(
                frame, ToSpriteBox(i_bbox), static_cast<int32_t>(RoundPixel(i_x)),
                static_cast<int32_t>(RoundPixel(i_y)), i_imagescalex, i_imagescaley, i_imageangle, rounded);
        }
        return mask->PreciseCollisionRectangle(frame, ToSpriteBox(i_bbox), i_x, i_y, i_imagescalex,
                                               i_imagescaley, i_imageangle, rect);
    }
    if (Integer()) return true;
    return std::floor(std::max(i_bbox.left, x1) + 0.49999f) < std::floor(std::min(i_bbox.right, x2) + 0.5f) &&
           std::floor(std::max(i_bbox.top, y1) + 0.49999f) < std::floor(std::min(i_bbox.bottom, y2) + 0.5f);
}

bool CInstance::CollideEllipse(float x1, float y1, float x2, float y2, bool precise) {
    if (x2 < x1) std::swap(x1, x2);
    if (y2 < y1) std::swap(y1, y2);
    if (RoundPixel(x1) == RoundPixel(x2) || RoundPixel(y1) == RoundPixel(y2))
        return CollideRectangle(x1, y1, x2, y2, precise);
    RefreshBox(this);
    const float right = Integer() ? i_bbox.right + 1 : i_bbox.right - kEdgeTolerance;
    const float bottom = Integer() ? i_bbox.bottom + 1 : i_bbox.bottom - kEdgeTolerance;
    if (!(x1 < right && x2 >= i_bbox.left && y1 < bottom && y2 >= i_bbox.top)) return false;
    if (Excluded(this)) return false;
    CSprite* mask = CollisionMask(this);
    if (!mask) return false;

    float ex1 = x1, ey1 = y1, ex2 = x2, ey2 = y2;
    if (Integer()) ex1 = RoundPixel(x1), ey1 = RoundPixel(y1), ex2 = RoundPixel(x2), ey2 = RoundPixel(y2);
    const double cx = (static_cast<double>(ex1) + ex2) / 2, rx = (static_cast<double>(ex2) - ex1) / 2;
    const double cy = (static_cast<double>(ey1) + ey2) / 2, ry = (static_cast<double>(ey2) - ey1) / 2;
    // With the centre beside the box on both axes, the ellipse reaches the box only if it holds a
    // corner of it.
    const bool besideX = cx < i_bbox.left || cx > i_bbox.right;
    const bool besideY = cy < i_bbox.top || cy > i_bbox.bottom;
    if (besideX && besideY) {
        bool corner = false;
        for (double px : {static_cast<double>(i_bbox.left), static_cast<double>(i_bbox.right)}) {
            for (double py : {static_cast<double>(i_bbox.top), static_cast<double>(i_bbox.bottom)}) {
                double dx = (px - cx) / rx, dy = (py - cy) / ry;
                if (dx * dx + dy * dy <= 1) corner = true;
            }
        }
        if (!corner) return false;
    }
    if (mask->collisionKind == SPRITE_COLLISION_ROTATED) {
        Vec2 quad[4];
        RotatedMaskQuad(this, mask, quad);
        return EllipseMeetsPolygon(cx, cy, rx, ry, quad, 4);
    }
    if (precise && (m_Instflags & INSTFLAG_PRECISE_MASK)) {
        SpriteBox bounds{RoundPixel(x1), RoundPixel(y1), RoundPixel(x2), RoundPixel(y2)};
        if (CSkeletonInstance* skeleton = SkeletonMask(this, mask)) {
            return skeleton->CollideEllipse(mask, i_imageindex, i_x, i_y, i_imagescalex, i_imagescaley,
                                            i_imageangle, bounds.left, bounds.top, bounds.right,
                                            bounds.bottom);
        }
        return mask->PreciseCollisionEllipse(
            FrameOf(i_imageindex), ToSpriteBox(i_bbox), static_cast<int32_t>(RoundPixel(i_x)),
            static_cast<int32_t>(RoundPixel(i_y)), i_imagescalex, i_imagescaley, i_imageangle, bounds);
    }
    return true;
}

bool CInstance::CollideLine(float x1, float y1, float x2, float y2, bool precise) {
    if (x2 < x1) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    RefreshBox(this);
    const float right = EdgeRight(i_bbox), bottom = EdgeBottom(i_bbox);
    if (!(x2 >= i_bbox.left && x1 < right)) return false;
    // Clip to the box's x range; a vertical segment needs no clipping.
    if (x1 != x2) {
        const double slope = (static_cast<double>(y2) - y1) / (static_cast<double>(x2) - x1);
        if (x1 < i_bbox.left) {
            y1 = static_cast<float>(y1 + (i_bbox.left - x1) * slope);
            x1 = i_bbox.left;
        }
        if (x2 > right) {
            y2 = static_cast<float>(y2 - (x2 - right) * slope);
            x2 = right;
        }
    }
    if (!(y1 >= i_bbox.top || y2 >= i_bbox.top)) return false; // both above
    if (!(y1 < bottom || y2 < bottom)) return false;           // both below
    if (Excluded(this)) return false;
    CSprite* mask = CollisionMask(this);
    if (!mask) return false;
    if (mask->collisionKind == SPRITE_COLLISION_ROTATED) {
        Vec2 quad[4];
        RotatedMaskQuad(this, mask, quad);
        const Vec2 segment[2] = {{x1, y1}, {x2, y2}};
        return PolygonsOverlap(quad, 4, segment, 2);
    }
    if (precise && (m_Instflags & INSTFLAG_PRECISE_MASK)) {
        if (CSkeletonInstance* skeleton = SkeletonMask(this, mask)) {
            return skeleton->CollideLine(mask, i_imageindex, i_x, i_y, i_imagescalex, i_imagescaley,
                                         i_imageangle, x1, y1, x2, y2);
        }
        int32_t frame = FrameOf(i_imageindex);
        if (Integer()) {
            return mask->PreciseCollisionLineCompat(
                frame, ToSpriteBox(i_bbox), static_cast<int32_t>(RoundPixel(i_x)),
                static_cast<int32_t>(RoundPixel(i_y)), i_imagescalex, i_imagescaley, i_imageangle,
                static_cast<int32_t>(RoundPixel(x1)), static_cast<int32_t>(RoundPixel(y1)),
                static_cast<int32_t>(RoundPixel(x2)), static_cast<int32_t>(RoundPixel(y2)));
        }
        return mask->PreciseCollisionLine(frame, ToSpriteBox(i_bbox), i_x, i_y, i_imagescalex, i_imagescaley,
                                          i_imageangle, x1, y1, x2, y2);
    }
    return true;
}

// Two instances of which at least one collides through its skeleton's bounding boxes: bounds
// against bounds, against the other's precise mask, else against the other's box.
static bool CollideSkeletons(CInstance* i1, CSprite* m1, CSkeletonInstance* s1, CInstance* i2, CSprite* m2,
                             CSkeletonInstance* s2) {
    if (!s1) {
        std::swap(i1, i2);
        std::swap(m1, m2);
        std::swap(s1, s2);
    }
    if (s2) {
        s1->Update(i1->i_imageindex, i1->i_imagescalex, i1->i_imagescaley, i1->i_imageangle, nullptr, m1);
        s2->Update(i2->i_imageindex, i2->i_imagescalex, i2->i_imagescaley, i2->i_imageangle, nullptr, m2);
        return s1->CollideSkeleton(i1->i_x, i1->i_y, *s2, i2->i_x, i2->i_y);
    }
    if (m2->collisionKind == SPRITE_COLLISION_PRECISE) {
        return s1->CollideMask(m1, i1->i_imageindex, i1->i_x, i1->i_y, i1->i_imagescalex, i1->i_imagescaley,
                               i1->i_imageangle, m2, FrameOf(i2->i_imageindex), i2->i_x, i2->i_y,
                               i2->i_imagescalex, i2->i_imagescaley, i2->i_imageangle,
                               ToSpriteBox(i2->i_bbox));
    }
    const SpriteBox b = ToSpriteBox(i2->i_bbox);
    return s1->CollideRectangle(m1, i1->i_imageindex, i1->i_x, i1->i_y, i1->i_imagescalex, i1->i_imagescaley,
                                i1->i_imageangle, b.left, b.top, b.right, b.bottom);
}

bool CInstance::CollideInstance(CInstance* other, bool updateBoxes) {
    if (!other || other == this || Excluded(this) || Excluded(other)) return false;
    if (updateBoxes) {
        RefreshBox(this);
        RefreshBox(other);
    }
    const CInstanceBBox& a = i_bbox;
    const CInstanceBBox& b = other->i_bbox;
    if (!(a.left < EdgeRight(b) && b.left < EdgeRight(a) && a.top < EdgeBottom(b) && b.top < EdgeBottom(a)))
        return false;
    CSprite* mask1 = CollisionMask(this);
    CSprite* mask2 = CollisionMask(other);
    if (!mask1 || !mask2) return false;

    CSkeletonInstance* skeleton1 = SkeletonMask(this, mask1);
    CSkeletonInstance* skeleton2 = SkeletonMask(other, mask2);
    if (skeleton1 || skeleton2) return CollideSkeletons(this, mask1, skeleton1, other, mask2, skeleton2);
    const int32_t kind1 = mask1->collisionKind, kind2 = mask2->collisionKind;
    const bool rotated1 =
        kind1 == SPRITE_COLLISION_ROTATED || (kind1 == SPRITE_COLLISION_PRECISE && i_imageangle != 0);
    const bool rotated2 =
        kind2 == SPRITE_COLLISION_ROTATED || (kind2 == SPRITE_COLLISION_PRECISE && other->i_imageangle != 0);
    if (rotated1 || rotated2) {
        Vec2 quad1[4], quad2[4];
        RotatedMaskQuad(this, mask1, quad1);
        RotatedMaskQuad(other, mask2, quad2);
        if (!PolygonsOverlap(quad1, 4, quad2, 4)) return false;
    }
    if (kind1 == SPRITE_COLLISION_PRECISE || kind2 == SPRITE_COLLISION_PRECISE) {
        auto test = Integer() ? &CSprite::PreciseCollisionCompat : &CSprite::PreciseCollision;
        return (mask1->*test)(FrameOf(i_imageindex), ToSpriteBox(a), i_x, i_y, i_imagescalex, i_imagescaley,
                              i_imageangle, mask2, FrameOf(other->i_imageindex), ToSpriteBox(b), other->i_x,
                              other->i_y, other->i_imagescalex, other->i_imagescaley, other->i_imageangle);
    }
    if (Integer()) return true;
    return std::floor(std::max(a.left, b.left) + 0.49999f) != std::floor(std::min(a.right, b.right) + 0.5f) &&
           std::floor(std::max(a.top, b.top) + 0.49999f) != std::floor(std::min(a.bottom, b.bottom) + 0.5f);
}
