// Paths: point lists that instances follow.
//
// LEAST(motion) until the path code lands: straight segments only (a smooth path is walked as its
// straight control polygon); a position from 0 to 1 is the fraction of the total length, and the
// speed factor is interpolated along each segment like x and y.
#pragma once

#include <cstdint>
#include <vector>

#include "world/motion_hooks.h" // PathPoint

class CPath {
public:
    void Clear();
    void SetKind(int32_t kind); // 0 straight, 1 smooth
    void SetPrecision(int32_t precision);
    void SetClosed(bool closed);
    void AddPoint(float x, float y, float speed);

    float GetLength() const { return m_length; }
    // The point at a position (clamped to 0..1) with its speed factor; (0, 0, 100) for an empty path.
    PathPoint GetPosition(float position) const;
    float GetX(float position) const { return GetPosition(position).x; }
    float GetY(float position) const { return GetPosition(position).y; }

    std::vector<PathPoint> m_points;
    int32_t m_kind = 0;
    int32_t m_precision = 4;
    bool m_closed = true;
    float m_length = 0;

private:
    void ComputeLength();
};

// The path table.
int32_t Path_Add();             // a new empty path; its index
CPath* Path_Get(int32_t index); // null when out of range or deleted
void Path_Delete(int32_t index);
int32_t Path_CountUsed();
void Path_ResetTable(); // no paths, no storage
