#include "motion/path.h"

#include <cmath>
#include <memory>

namespace {
std::vector<std::unique_ptr<CPath>>& Table() {
    static std::vector<std::unique_ptr<CPath>> table;
    return table;
}

float SegmentLength(const PathPoint& a, const PathPoint& b) {
    return static_cast<float>(std::hypot(static_cast<double>(b.x) - a.x, static_cast<double>(b.y) - a.y));
}
} // namespace

void CPath::Clear() {
    m_points.clear();
    m_length = 0;
}

void CPath::SetKind(int32_t kind) {
    m_kind = kind;
}
void CPath::SetPrecision(int32_t precision) {
    m_precision = precision;
}

void CPath::SetClosed(bool closed) {
    m_closed = closed;
    ComputeLength();
}

void CPath::AddPoint(float x, float y, float speed) {
    m_points.push_back(PathPoint{x, y, speed});
    ComputeLength();
}

void CPath::ComputeLength() {
    double total = 0;
    size_t n = m_points.size();
    for (size_t i = 1; i < n; ++i) total += SegmentLength(m_points[i - 1], m_points[i]);
    if (m_closed && n > 1) total += SegmentLength(m_points[n - 1], m_points[0]);
    m_length = static_cast<float>(total);
}

PathPoint CPath::GetPosition(float position) const {
    size_t n = m_points.size();
    if (n == 0) return PathPoint{0, 0, 100};
    if (n == 1 || !(m_length > 0)) return m_points[0];
    if (!(position > 0)) position = 0; // NaN counts as the start
    if (position > 1) position = 1;
    double remaining = static_cast<double>(position) * m_length;
    size_t segments = m_closed ? n : n - 1;
    for (size_t i = 0; i < segments; ++i) {
        const PathPoint& a = m_points[i];
        const PathPoint& b = m_points[(i + 1) % n];
        double len = SegmentLength(a, b);
        if (remaining <= len || i + 1 == segments) {
            double t = len > 0 ? remaining / len : 0;
            if (t > 1) t = 1;
            return PathPoint{static_cast<float>(a.x + (b.x - a.x) * t),
                             static_cast<float>(a.y + (b.y - a.y) * t),
                             static_cast<float>(a.speed + (b.speed - a.speed) * t)};
        }
        remaining -= len;
    }
    return m_points[0];
}

int32_t Path_Add() {
    Table().push_back(std::make_unique<CPath>());
    return static_cast<int32_t>(Table().size() - 1);
}

CPath* Path_Get(int32_t index) {
    auto& table = Table();
    if (index < 0 || index >= static_cast<int32_t>(table.size())) return nullptr;
    return table[static_cast<size_t>(index)].get();
}

void Path_Delete(int32_t index) {
    auto& table = Table();
    if (index >= 0 && index < static_cast<int32_t>(table.size())) table[static_cast<size_t>(index)].reset();
}

int32_t Path_CountUsed() {
    int32_t used = 0;
    for (const auto& p : Table()) used += p != nullptr;
    return used;
}

void Path_ResetTable() {
    Table().clear();
    Table().shrink_to_fit();
}
