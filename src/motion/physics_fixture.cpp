// Fixture definitions and the Box2D shapes made from them.
#include <algorithm>
#include <cmath>

#include "motion/physics_box2d.h"

void CPhysicsFixture::SetCircle(float radius) {
    m_shape = PHYSICS_SHAPE_CIRCLE;
    m_radius = radius;
    m_points.clear();
}

void CPhysicsFixture::SetPolygon() {
    m_shape = PHYSICS_SHAPE_POLYGON;
    m_points.clear();
}

void CPhysicsFixture::AddPolygonPoint(float x, float y) {
    m_points.push_back(PhysicsPoint{x, y});
}

int32_t CPhysicsFixture::BodyType() const {
    return m_density > 0 ? PHYSICS_BODY_DYNAMIC : m_kinematic ? PHYSICS_BODY_KINEMATIC : PHYSICS_BODY_STATIC;
}

namespace {

float Cross(const b2Vec2& o, const b2Vec2& a, const b2Vec2& b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// The convex hull, counter-clockwise, collinear points left out (monotone chain).
std::vector<b2Vec2> Hull(std::vector<b2Vec2> points) {
    std::sort(points.begin(), points.end(),
              [](const b2Vec2& a, const b2Vec2& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    const size_t n = points.size();
    if (n < 3) return points;
    std::vector<b2Vec2> hull(2 * n);
    size_t k = 0;
    for (size_t i = 0; i < n; ++i) {
        while (k >= 2 && Cross(hull[k - 2], hull[k - 1], points[i]) <= 0) --k;
        hull[k++] = points[i];
    }
    for (size_t i = n - 1, lower = k + 1; i-- > 0;) {
        while (k >= lower && Cross(hull[k - 2], hull[k - 1], points[i]) <= 0) --k;
        hull[k++] = points[i];
    }
    hull.resize(k - 1);
    return hull;
}

float Area(const std::vector<b2Vec2>& hull) {
    float twice = 0;
    for (size_t i = 0; i < hull.size(); ++i) {
        const b2Vec2& a = hull[i];
        const b2Vec2& b = hull[(i + 1) % hull.size()];
        twice += a.x * b.y - a.y * b.x;
    }
    return 0.5f * twice;
}

bool BuildPolygon(const std::vector<PhysicsPoint>& points, b2PolygonShape* polygon) {
    // Box2D merges points closer than half its linear slop; merged here, its hull is this one.
    constexpr float kWeld = 0.5f * b2_linearSlop;
    std::vector<b2Vec2> welded;
    for (const PhysicsPoint& p : points) {
        if (!Physics_IsFinite(p.x) || !Physics_IsFinite(p.y)) return false;
        const b2Vec2 v(p.x, p.y);
        const bool near = std::any_of(welded.begin(), welded.end(), [&](const b2Vec2& w) {
            return b2DistanceSquared(v, w) < kWeld * kWeld;
        });
        if (!near) welded.push_back(v);
    }
    std::vector<b2Vec2> hull = Hull(std::move(welded));
    while (hull.size() > static_cast<size_t>(b2_maxPolygonVertices)) {
        size_t drop = 0;
        float least = INFINITY;
        for (size_t i = 0; i < hull.size(); ++i) {
            const float added =
                Cross(hull[(i + hull.size() - 1) % hull.size()], hull[i], hull[(i + 1) % hull.size()]);
            if (added < least) {
                least = added;
                drop = i;
            }
        }
        hull.erase(hull.begin() + static_cast<std::ptrdiff_t>(drop));
    }
    // Box2D needs three corners and an area well above its epsilon.
    if (hull.size() < 3 || !(Area(hull) > 16 * b2_epsilon)) return false;
    polygon->Set(hull.data(), static_cast<int32>(hull.size()));
    // A body takes the inertia about its centre of mass as the inertia about its origin less
    // mass x |centre|^2, in single precision, and requires it above 0: a small shape far from the
    // origin would lose it to rounding.
    b2MassData mass;
    polygon->ComputeMass(&mass, 1.0f);
    const float centroidal = mass.I - mass.mass * b2Dot(mass.center, mass.center);
    return centroidal > 1e-4f * mass.I;
}

} // namespace

bool PhysicsFixture_BuildShape(const CPhysicsFixture& fixture, b2CircleShape* circle, b2PolygonShape* polygon,
                               const b2Shape** shape) {
    switch (fixture.m_shape) {
    case PHYSICS_SHAPE_CIRCLE:
        if (!Physics_IsFinite(fixture.m_radius)) return false;
        circle->m_p.SetZero();
        circle->m_radius = std::fabs(fixture.m_radius);
        *shape = circle;
        return true;
    case PHYSICS_SHAPE_POLYGON:
        if (!BuildPolygon(fixture.m_points, polygon)) return false;
        *shape = polygon;
        return true;
    default:
        return false;
    }
}
