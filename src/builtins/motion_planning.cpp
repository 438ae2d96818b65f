#include "builtins/motion_planning.h"

#include <cmath>

#include "world/instance.h"
#include "world/motion_hooks.h"

namespace {

constexpr float kPi = 3.14159265358979323846f;
constexpr float kPathPointSpeed = 100; // the normal speed of a path point
constexpr int32_t kMaxStalls = 100;    // attempts without progress a potential path allows

MotionPlanningSettings g_settings;

bool Free(CInstance* instance, float x, float y, int32_t object, bool checkAll) {
    if (object == -3) return checkAll ? instance->PlaceEmpty(x, y, -3) : instance->PlaceFree(x, y);
    return !instance->PlaceMeeting(object, x, y);
}

void MoveTo(CInstance* instance, float x, float y) {
    instance->SetDirection(MP_PointDirection(instance->i_x, instance->i_y, x, y));
    instance->SetPosition(x, y);
}

bool AtGoal(const CInstance* instance, float x, float y) {
    return instance->i_x == x && instance->i_y == y;
}

float DistanceTo(const CInstance* instance, float x, float y) {
    return std::hypot(x - instance->i_x, y - instance->i_y);
}

// The goal when it lies within the step, else the point one step toward it.
void StepTarget(const CInstance* instance, float x, float y, float step, float dist, float* tx, float* ty) {
    if (dist <= step) {
        *tx = x;
        *ty = y;
        return;
    }
    *tx = instance->i_x + (x - instance->i_x) * step / dist;
    *ty = instance->i_y + (y - instance->i_y) * step / dist;
}

bool Finite(const CInstance* instance, float x, float y, float step) {
    return std::isfinite(x) && std::isfinite(y) && std::isfinite(step) && std::isfinite(instance->i_x) &&
           std::isfinite(instance->i_y);
}

float Normalise(float degrees) {
    float d = std::fmod(degrees, 360.0f);
    return d < 0 ? d + 360.0f : d;
}

// One step in direction d: within the maximum rotation of the current direction, with the look-ahead
// point and the next point both free.
bool TryDirection(CInstance* instance, float d, float step, int32_t object, bool checkAll) {
    float diff = std::fabs(Normalise(d) - Normalise(instance->i_direction));
    if (diff > 180) diff = 360 - diff;
    if (diff > g_settings.maxRotation) return false;
    const float r = d * kPi / 180.0f;
    const float c = std::cos(r), s = std::sin(r);
    const float ahead = step * g_settings.lookAhead;
    if (!Free(instance, instance->i_x + c * ahead, instance->i_y - s * ahead, object, checkAll)) return false;
    const float nx = instance->i_x + c * step, ny = instance->i_y - s * step;
    if (!Free(instance, nx, ny, object, checkAll)) return false;
    instance->SetDirection(d);
    instance->SetPosition(nx, ny);
    return true;
}

// The directions toward the goal tried from the straight one outward, g - o before g + o; on total
// failure the instance may turn on the spot.
void SearchDirections(CInstance* instance, float x, float y, float step, int32_t object, bool checkAll) {
    const float g = MP_PointDirection(instance->i_x, instance->i_y, x, y);
    for (float o = 0; o < 180; o += g_settings.rotationStep) {
        if (TryDirection(instance, g - o, step, object, checkAll)) return;
        if (TryDirection(instance, g + o, step, object, checkAll)) return;
    }
    if (g_settings.rotateOnSpot) instance->SetDirection(instance->i_direction + g_settings.maxRotation);
}

void AddPoint(int32_t path, float x, float y) {
    g_MotionHooks.pathAddPoint(path, x, y, kPathPointSpeed);
}

float PathLength(int32_t path) {
    float length = 0;
    g_MotionHooks.pathLength(path, &length);
    return length;
}

// The path emptied, straight, open and of precision 0, holding the instance's position.
void StartPath(int32_t path, const CInstance* instance) {
    g_MotionHooks.pathClear(path);
    g_MotionHooks.pathSetKind(path, 0);
    g_MotionHooks.pathSetPrecision(path, 0);
    g_MotionHooks.pathSetClosed(path, false);
    AddPoint(path, instance->i_x, instance->i_y);
}

// Keeps the position and direction of an instance whose walk is recorded, and restores them.
class SavedPlace {
public:
    explicit SavedPlace(CInstance* instance)
        : instance_(instance), x_(instance->i_x), y_(instance->i_y), direction_(instance->i_direction) {}
    ~SavedPlace() {
        instance_->SetPosition(x_, y_);
        instance_->SetDirection(direction_);
    }
    SavedPlace(const SavedPlace&) = delete;
    SavedPlace& operator=(const SavedPlace&) = delete;

private:
    CInstance* instance_;
    float x_, y_, direction_;
};

} // namespace

const MotionPlanningSettings& MP_GetSettings() {
    return g_settings;
}

void MP_PotentialSettings(float maxRotation, float rotationStep, float lookAhead, bool rotateOnSpot) {
    // NaN reads as below 1.
    g_settings.maxRotation = maxRotation >= 1 ? maxRotation : 1;
    g_settings.rotationStep = rotationStep >= 1 ? rotationStep : 1;
    g_settings.lookAhead = lookAhead >= 1 ? lookAhead : 1;
    g_settings.rotateOnSpot = rotateOnSpot;
}

void MP_ResetSettings() {
    g_settings = MotionPlanningSettings{};
}

float MP_PointDirection(float x1, float y1, float x2, float y2) {
    const float dx = x2 - x1, dy = y2 - y1;
    if (dx == 0) return dy > 0 ? 270.0f : dy < 0 ? 90.0f : 0.0f;
    const float a = std::atan2(dy, dx) * 180.0f / kPi;
    return a <= 0 ? 0.0f - a : 360.0f - a;
}

bool MP_PathExists(int32_t path) {
    float length = 0;
    return g_MotionHooks.pathLength && g_MotionHooks.pathLength(path, &length);
}

bool MP_LinearStep(CInstance* instance, float x, float y, float step, int32_t object, bool checkAll) {
    if (!Finite(instance, x, y, step)) return false;
    if (AtGoal(instance, x, y)) return true;
    const float dist = DistanceTo(instance, x, y);
    float tx, ty;
    StepTarget(instance, x, y, step, dist, &tx, &ty);
    if (Free(instance, tx, ty, object, checkAll)) MoveTo(instance, tx, ty);
    return dist <= step;
}

bool MP_PotentialStep(CInstance* instance, float x, float y, float step, int32_t object, bool checkAll) {
    if (!Finite(instance, x, y, step)) return false;
    if (AtGoal(instance, x, y)) return true;
    if (DistanceTo(instance, x, y) <= step) {
        if (Free(instance, x, y, object, checkAll)) MoveTo(instance, x, y);
        return true;
    }
    SearchDirections(instance, x, y, step, object, checkAll);
    return false;
}

bool MP_LinearPath(CInstance* instance, int32_t path, float x, float y, float step, int32_t object,
                   bool checkAll) {
    if (!MP_PathExists(path) || !Finite(instance, x, y, step) || !(step > 0)) return false;
    SavedPlace saved(instance);
    StartPath(path, instance);
    for (;;) {
        if (AtGoal(instance, x, y)) {
            AddPoint(path, x, y);
            return true;
        }
        const float px = instance->i_x, py = instance->i_y;
        const float dist = DistanceTo(instance, x, y);
        float tx, ty;
        StepTarget(instance, x, y, step, dist, &tx, &ty);
        if (Free(instance, tx, ty, object, checkAll)) MoveTo(instance, tx, ty);
        if (dist <= step) {
            AddPoint(path, x, y);
            return true;
        }
        if (instance->i_x == px && instance->i_y == py) return false;
        AddPoint(path, instance->i_x, instance->i_y);
    }
}

bool MP_PotentialPath(CInstance* instance, int32_t path, float x, float y, float step, float factor,
                      int32_t object, bool checkAll) {
    if (!MP_PathExists(path) || !Finite(instance, x, y, step) || !std::isfinite(factor) || !(factor >= 1) ||
        !(step > 0))
        return false;
    SavedPlace saved(instance);
    const float longest = DistanceTo(instance, x, y) * factor;
    StartPath(path, instance);
    float length = PathLength(path);
    int32_t stalls = 0;
    for (;;) {
        if (AtGoal(instance, x, y)) {
            AddPoint(path, x, y);
            return true;
        }
        if (DistanceTo(instance, x, y) <= step) {
            if (Free(instance, x, y, object, checkAll)) MoveTo(instance, x, y);
            AddPoint(path, x, y);
            return true;
        }
        SearchDirections(instance, x, y, step, object, checkAll);
        AddPoint(path, instance->i_x, instance->i_y);
        const float now = PathLength(path);
        if (now > longest) return false;
        if (now != length) {
            length = now;
            stalls = 0;
        } else if (++stalls > kMaxStalls) {
            return false;
        }
    }
}
