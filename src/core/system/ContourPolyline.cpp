#include "core/system/ContourPolyline.h"

#include <algorithm>
#include <cmath>

namespace Tessarine::Core {

namespace {

bool Same(const Vector2& a, const Vector2& b) { return a.x == b.x && a.y == b.y; }

Vector2 Lerp(const Vector2& a, const Vector2& b, float t) { return Vector2(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t); }

// |a - 2b + c|: how far the middle point bends the curve.
float Bend(const Vector2& a, const Vector2& b, const Vector2& c)
{
    return std::hypot(a.x - 2.0f * b.x + c.x, a.y - 2.0f * b.y + c.y);
}

} // namespace

void ContourPolyline::FlattenContour(const int32_t (*points)[2], const char* tags, int32_t count)
{
    m_points.clear();
    if (!points || !tags || count <= 0) return;
    const auto point = [&](int32_t i) { return Vector2(float(points[i][0]), float(points[i][1])); };
    const auto tag = [&](int32_t i) { return tags[i] & 3; };
    // The point after the last is the first appended one.
    const auto at = [&](int32_t i) { return i < count ? point(i) : (m_points.empty() ? point(0) : m_points.front()); };
    // A segment starts at the last appended point, or at the contour's last
    // point before any.
    const auto last = [&]() { return m_points.empty() ? point(count - 1) : m_points.back(); };

    for (int32_t i = 0; i < count; ++i) {
        const int32_t t = tag(i);
        if (t == 1 || count < 2) {
            Append(point(i));
        } else if (t == 0) {
            m_start = last();
            m_control1 = point(i);
            while (i + 1 < count && tag(i + 1) == 0) {
                m_end = Lerp(m_control1, point(i + 1), 0.5f);
                FlattenQuadratic();
                m_start = m_end;
                m_control1 = point(++i);
            }
            m_end = at(i + 1);
            FlattenQuadratic();
        } else if (t == 2) {
            m_start = last();
            m_control1 = point(i);
            m_control2 = at(i + 1);
            m_end = at(i + 2);
            FlattenCubic();
            ++i;
        }
    }
    // A closed contour does not end on its first point again.
    if (m_points.size() > 1 && Same(m_points.back(), m_points.front())) m_points.pop_back();
}

void ContourPolyline::Append(const Vector2& p)
{
    if (m_points.empty() || !Same(m_points.back(), p)) m_points.push_back(p);
}

int32_t ContourPolyline::Steps(float bend) const
{
    // A uniform step of 1/n along a curve whose second derivative is at most
    // b keeps its chord within b / (8 n^2) of the curve.
    const float tolerance = std::max(m_tolerance, 1e-6f);
    const float steps = std::ceil(std::sqrt(bend / (8.0f * tolerance)));
    return std::clamp(int32_t(std::min(steps, 1e6f)), 1, std::max(m_maxSteps, 1));
}

void ContourPolyline::FlattenQuadratic()
{
    const int32_t n = Steps(2.0f * Bend(m_start, m_control1, m_end));
    for (int32_t k = 1; k <= n; ++k) {
        const float t = float(k) / float(n);
        Append(Lerp(Lerp(m_start, m_control1, t), Lerp(m_control1, m_end, t), t));
    }
}

void ContourPolyline::FlattenCubic()
{
    const float bend = std::max(Bend(m_start, m_control1, m_control2), Bend(m_control1, m_control2, m_end));
    const int32_t n = Steps(6.0f * bend);
    for (int32_t k = 1; k <= n; ++k) {
        const float t = float(k) / float(n);
        const Vector2 ab = Lerp(m_start, m_control1, t), bc = Lerp(m_control1, m_control2, t),
                      cd = Lerp(m_control2, m_end, t);
        Append(Lerp(Lerp(ab, bc, t), Lerp(bc, cd, t), t));
    }
}

} // namespace Tessarine::Core
