// The instance's axis-aligned bounding box, from its mask sprite (or skeleton) and its position,
// scales and angle. In integer mode (integer collision boxes) the edges are whole pixels and right
// and bottom are the last covered pixel; otherwise right and bottom are exclusive edges.
#include <algorithm>
#include <cmath>

#include "gfx/skeleton_instance.h"
#include "gfx/sprite.h"
#include "runtime/error_report.h"
#include "world/collision_lists.h"
#include "world/instance.h"
#include "world/object_type.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

float RoundPixel(double v) {
    return static_cast<float>(std::nearbyint(v));
}

bool Finite(const CInstanceBBox& b) {
    return std::isfinite(b.left) && std::isfinite(b.top) && std::isfinite(b.right) && std::isfinite(b.bottom);
}

} // namespace

CSprite* CInstance::GetMaskSprite() const {
    return Sprite_Get(i_maskindex >= 0 ? i_maskindex : i_spriteindex);
}

// The skeleton that gives the collision shape: the mask sprite's own skeleton when the mask index
// names a skeleton sprite, or the sprite's skeleton when a skeleton sprite of collision kind 3 is
// its own mask. Made on demand.
static CSkeletonInstance* CollisionSkeleton(CInstance* instance, CSprite* mask) {
    if (!mask || mask->type != SPRITE_TYPE_SKELETON) return nullptr;
    if (instance->i_maskindex >= 0) {
        if (!instance->m_pMaskSkeleton) instance->m_pMaskSkeleton = CSkeletonInstance_Init(mask);
        return instance->m_pMaskSkeleton;
    }
    return mask->collisionKind == SPRITE_COLLISION_SKELETON ? instance->GetSkeleton() : nullptr;
}

bool CInstance::ComputeBoundingBox(bool updateTree) {
    const CInstanceBBox old = i_bbox;
    const bool integer = g_CollisionCompatibility;
    CSprite* mask = GetMaskSprite();
    auto collapse = [this] {
        i_bbox = CInstanceBBox{i_x, i_y, i_x, i_y};
        m_Instflags &= ~(INSTFLAG_PRECISE_MASK | INSTFLAG_BBOX_DIRTY);
        return false;
    };

    if (CSkeletonInstance* skeleton = CollisionSkeleton(this, mask)) {
        float frame = 0;
        if (mask->collisionKind != SPRITE_COLLISION_SKELETON) {
            frame = i_imageindex + i_imageindexStep;
            i_imageindexStep = 0;
        }
        SpriteBox b;
        if (!skeleton->GetBoundingBox(&b, i_x, i_y, frame, i_imagescalex, i_imagescaley, i_imageangle, mask))
            return collapse();
        i_bbox = CInstanceBBox{b.left, b.top, b.right, b.bottom};
        m_Instflags |= INSTFLAG_PRECISE_MASK;
    } else if (!mask) {
        return collapse();
    } else {
        // The mask box relative to the position at the instance's scale (nine-slice edges mapped
        // into their slices, mirrored axes already turned round).
        const SpriteBox scaled = mask->GetScaledBoundingBox(i_imagescalex, i_imagescaley, false);
        const double l = scaled.left, r = scaled.right, t = scaled.top, b = scaled.bottom;
        if (i_imageangle != 0) {
            const double a = i_imageangle * kPi / 180.0, c = std::cos(a), s = std::sin(a);
            double minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
            for (double px : {l, r}) {
                for (double py : {t, b}) {
                    double rx = px * c + py * s, ry = -px * s + py * c;
                    minX = std::min(minX, rx);
                    maxX = std::max(maxX, rx);
                    minY = std::min(minY, ry);
                    maxY = std::max(maxY, ry);
                }
            }
            // NaN corners drop out of min and max: carry them into the box so the check below sees them.
            if (std::isnan(a) || std::isnan(l + r + t + b)) minX = NAN;
            minX += i_x, maxX += i_x, minY += i_y, maxY += i_y;
            if (integer) {
                i_bbox = CInstanceBBox{RoundPixel(minX), RoundPixel(minY), RoundPixel(maxX) - 1,
                                       RoundPixel(maxY) - 1};
            } else {
                i_bbox = CInstanceBBox{static_cast<float>(minX), static_cast<float>(minY),
                                       static_cast<float>(maxX), static_cast<float>(maxY)};
            }
        } else {
            const double left = l + i_x, right = r + i_x, top = t + i_y, bottom = b + i_y;
            if (integer) {
                i_bbox = CInstanceBBox{RoundPixel(left), RoundPixel(top), RoundPixel(right) - 1,
                                       RoundPixel(bottom) - 1};
            } else {
                i_bbox = CInstanceBBox{static_cast<float>(left), static_cast<float>(top),
                                       static_cast<float>(right), static_cast<float>(bottom)};
            }
        }
        m_Instflags = mask->collisionKind == SPRITE_COLLISION_PRECISE ? m_Instflags | INSTFLAG_PRECISE_MASK
                                                                      : m_Instflags & ~INSTFLAG_PRECISE_MASK;
    }

    if (!Finite(i_bbox)) {
        // The instance keeps its old box and its old place in the tree; the box stays out of date.
        CInstanceBBox bad = i_bbox;
        i_bbox = old;
        m_Instflags |= INSTFLAG_BBOX_DIRTY;
        if (m_pObject) {
            const char* name = m_pObject->m_pName ? m_pObject->m_pName : "<undefined>";
            ReportRuntimeError(
                "Attempting to set Instance id %d with Object Index %d (%s) with invalid bound top %f "
                "bottom %f left %f right %f\n",
                id, i_objectindex, name, bad.top, bad.bottom, bad.left, bad.right);
        } else {
            ReportRuntimeError(
                "Attempting to set Instance id %d with Object Index %d with invalid bound top %f bottom "
                "%f left %f right %f\n",
                id, i_objectindex, bad.top, bad.bottom, bad.left, bad.right);
        }
        return false;
    }
    m_Instflags &= ~INSTFLAG_BBOX_DIRTY;
    if (updateTree) Instance_UpdateCollisionTree(this, old);
    return true;
}
