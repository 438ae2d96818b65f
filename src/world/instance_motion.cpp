// Instance motion: speed and direction kept in step with the horizontal and vertical speeds,
// friction and gravity, and following a path.
#include <cmath>

#include "world/instance.h"
#include "world/motion_hooks.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// Values within 0.0001 of a whole number become that number, so that directions and speeds made
// of rounded trigonometry stay exact (direction 90 at speed 2 moves by exactly (0, -2)).
float Snap(float v) {
    float whole = std::round(v);
    return std::fabs(v - whole) < 0.0001f ? whole : v;
}

} // namespace

void CInstance::RecomputeSpeeds() {
    float radians = i_direction * static_cast<float>(kPi) / 180.0f;
    i_hspeed = Snap(std::cos(radians) * i_speed);
    i_vspeed = Snap(-std::sin(radians) * i_speed);
    MarkBBoxDirty();
}

void CInstance::RecomputeDirection() {
    if (i_hspeed != 0) {
        double a = std::atan2(static_cast<double>(i_vspeed), static_cast<double>(i_hspeed)) * 180.0 / kPi;
        i_direction = static_cast<float>(a <= 0 ? -a : 360.0 - a);
    } else if (i_vspeed > 0) {
        i_direction = 270;
    } else if (i_vspeed < 0) {
        i_direction = 90;
    }
    i_direction = std::fmod(Snap(i_direction), 360.0f);
    double h = i_hspeed, v = i_vspeed;
    i_speed = Snap(static_cast<float>(std::sqrt(h * h + v * v)));
    MarkBBoxDirty();
}

void CInstance::SetDirection(float degrees) {
    if (degrees == i_direction) return;
    float d = std::fmod(degrees, 360.0f);
    if (d < 0) d += 360.0f;
    i_direction = d;
    RecomputeSpeeds();
}

void CInstance::SetSpeed(float speed) {
    if (speed == i_speed) return;
    i_speed = speed;
    RecomputeSpeeds();
}

void CInstance::SetHSpeed(float hspeed) {
    if (hspeed == i_hspeed) return;
    i_hspeed = hspeed;
    RecomputeDirection();
}

void CInstance::SetVSpeed(float vspeed) {
    if (vspeed == i_vspeed) return;
    i_vspeed = vspeed;
    RecomputeDirection();
}

void CInstance::MotionAdd(float direction, float speed) {
    double radians = direction * kPi / 180.0;
    i_hspeed = static_cast<float>(i_hspeed + std::cos(radians) * speed);
    i_vspeed = static_cast<float>(i_vspeed - std::sin(radians) * speed);
    RecomputeDirection();
}

void CInstance::ApplyFrictionGravity() {
    // Friction slows a moving instance toward rest and never past it; an instance at rest stays at
    // rest (moving it by the friction would set it going in its last direction).
    if (i_friction != 0 && i_speed != 0) {
        float speed = i_speed > 0 ? i_speed - i_friction : i_speed + i_friction;
        if ((i_speed > 0 && speed < 0) || (i_speed < 0 && speed > 0)) speed = 0;
        if (speed != i_speed) {
            i_speed = speed;
            RecomputeSpeeds();
        }
    }
    if (i_gravity != 0) MotionAdd(i_gravitydir, i_gravity);
}

// --- paths ----------------------------------------------------------------------------------------------

namespace {
// The length of an existing path (the motion layer's paths) -> false when no path has the index.
bool PathLength(int32_t path, float* length) {
    return g_MotionHooks.pathLength && g_MotionHooks.pathLength(path, length);
}
} // namespace

void CInstance::StartPath(int32_t path, float speed, float scale, float orientation, bool relative,
                          int32_t endAction) {
    SetPathIndex(path);
    if (path < 0) return;
    float length = 0;
    if (!PathLength(path, &length) || !(length > 0)) {
        SetPathIndex(-1);
        return;
    }
    SetPathSpeed(speed);
    SetPathPosition(speed >= 0 ? 0.0f : 1.0f);
    SetPathPositionPrevious(pPath->i_pathposition);
    SetPathScale(scale);
    if (scale < 0) {
        SetPathIndex(-1);
        return;
    }
    SetPathOrientation(orientation);
    SetPathEnd(endAction);
    if (relative) {
        SetPathXStart(i_x);
        SetPathYStart(i_y);
    } else {
        PathPoint at = g_MotionHooks.pathPosition(path, speed < 0 ? 1.0f : 0.0f);
        SetPosition(at.x, at.y);
        PathPoint start = g_MotionHooks.pathPosition(path, 0);
        SetPathXStart(start.x);
        SetPathYStart(start.y);
    }
}

bool CInstance::AdvancePath() {
    if (!pPath) return false;
    const int32_t path = pPath->i_pathindex;
    float length = 0;
    if (!PathLength(path, &length) || !(length > 0)) return false;
    CInstancePath& p = *pPath;
    // A path scaled to nothing has no length to travel: like a zero-length path it does nothing
    // (the step below would divide by zero).
    if (p.i_pathscale == 0) return false;

    PathPoint here = g_MotionHooks.pathPosition(path, p.i_pathposition);
    float step = here.speed / (p.i_pathscale * 100.0f) * p.i_pathspeed / length;
    if (!std::isfinite(step)) return false;
    SetPathPosition(p.i_pathposition + step);

    // The end action runs only for a moving path: at speed 0 the position cannot have crossed an
    // end, and restarting, continuing or stopping there would move or drop a path held still.
    bool ended = false;
    if ((p.i_pathposition >= 1 || p.i_pathposition <= 0) && p.i_pathspeed != 0) {
        ended = true;
        bool atEnd = p.i_pathposition >= 1;
        switch (p.i_pathend) {
        case PATH_END_STOP:
            p.i_pathposition = p.i_pathspeed > 0 ? 1.0f : 0.0f;
            p.i_pathindex = -1;
            break;
        case PATH_END_CONTINUE: {
            PathPoint first = g_MotionHooks.pathPosition(path, 0), last = g_MotionHooks.pathPosition(path, 1);
            double o = p.i_pathorientation * kPi / 180.0;
            double dx = last.x - first.x, dy = last.y - first.y;
            double sx = (dy * std::sin(o) + dx * std::cos(o)) * p.i_pathscale;
            double sy = (dy * std::cos(o) - dx * std::sin(o)) * p.i_pathscale;
            if (p.i_pathspeed < 0) {
                sx = -sx;
                sy = -sy;
            }
            p.i_pathxstart = static_cast<float>(p.i_pathxstart + sx);
            p.i_pathystart = static_cast<float>(p.i_pathystart + sy);
        }
            [[fallthrough]];
        case PATH_END_RESTART:
            p.i_pathposition = atEnd ? p.i_pathposition - 1.0f : p.i_pathposition + 1.0f;
            break;
        case PATH_END_REVERSE:
            if (atEnd) {
                p.i_pathposition = 2.0f - p.i_pathposition;
                p.i_pathspeed = -std::fabs(p.i_pathspeed);
            } else {
                p.i_pathposition = -p.i_pathposition;
                p.i_pathspeed = std::fabs(p.i_pathspeed);
            }
            break;
        default:
            p.i_pathposition = 1.0f;
            p.i_pathindex = -1;
            break;
        }
    }

    PathPoint origin = g_MotionHooks.pathPosition(path, 0);
    PathPoint target = g_MotionHooks.pathPosition(path, p.i_pathposition);
    double o = p.i_pathorientation * kPi / 180.0;
    double dx = target.x - origin.x, dy = target.y - origin.y;
    float x = static_cast<float>((dy * std::sin(o) + dx * std::cos(o)) * p.i_pathscale + p.i_pathxstart);
    float y = static_cast<float>((dy * std::cos(o) - dx * std::sin(o)) * p.i_pathscale + p.i_pathystart);

    float hspeed = x - i_x, vspeed = y - i_y;
    if (hspeed != i_hspeed) {
        i_hspeed = hspeed;
        RecomputeDirection();
    }
    if (vspeed != i_vspeed) {
        i_vspeed = vspeed;
        RecomputeDirection();
    }
    if (i_speed != 0) {
        i_speed = 0;
        RecomputeSpeeds();
    }
    SetPosition(x, y);
    return ended;
}
