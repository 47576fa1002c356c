// Outline contours of on-curve points and quadratic and cubic control
// points flattened into polylines.

#include "core/system/ContourPolyline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace Tessarine::Core;

namespace {

struct PolylineCase {
    const char* name;
    std::vector<int32_t> points; // x, y pairs
    std::vector<char> tags;
    // Points that must be on the polyline, in order, and its exact length
    // when not -1.
    std::vector<Vector2> expected;
    int exactCount;
};

std::vector<Vector2> Flatten(const PolylineCase& c, float tolerance = 0.1f, int32_t maxSteps = 10)
{
    ContourPolyline polyline;
    polyline.m_tolerance = tolerance;
    polyline.m_maxSteps = maxSteps;
    polyline.FlattenContour(reinterpret_cast<const int32_t(*)[2]>(c.points.data()), c.tags.data(),
                            int32_t(c.tags.size()));
    return polyline.m_points;
}

// Index of p in the polyline from `from` on, or -1.
int FindPoint(const std::vector<Vector2>& line, const Vector2& p, int from)
{
    for (int i = from; i < int(line.size()); ++i)
        if (std::fabs(line[i].x - p.x) < 1e-4f && std::fabs(line[i].y - p.y) < 1e-4f) return i;
    return -1;
}

} // namespace

TEST(ContourPolylineTest, TaggedContoursFlattenAsTheirCurves)
{
    const PolylineCase cases[] = {
            {"repeated on-curve points collapse", {0, 0, 0, 0, 10, 0, 10, 0, 10, 10}, {1, 1, 1, 1, 1},
             {{0, 0}, {10, 0}, {10, 10}}, 3},
            {"the closing point is not repeated", {0, 0, 10, 0, 10, 10, 0, 0}, {1, 1, 1, 1},
             {{0, 0}, {10, 0}, {10, 10}}, 3},
            // Two quadratic controls between on-curve points: the implied point
            // between them is their midpoint (10, 10).
            {"two quadratic controls imply their midpoint", {0, 0, 0, 10, 20, 10, 20, 0}, {1, 0, 0, 1},
             {{0, 0}, {10, 10}, {20, 0}}, -1},
            {"a quadratic control at the start begins at the last point", {10, 20, 20, 0, 0, 0}, {0, 1, 1},
             {{10, 10}, {20, 0}, {0, 0}}, -1},
            {"a quadratic control at the end ends at the first point", {0, 0, 20, 0, 10, 20}, {1, 1, 0},
             {{0, 0}, {20, 0}, {10, 10}}, -1},
            // Cubic from (0, 0) over (0, 30) and (30, 30) to (30, 0): its middle
            // is at (15, 22.5); the second control is consumed.
            {"a cubic uses two controls", {0, 0, 0, 30, 30, 30, 30, 0}, {1, 2, 2, 1},
             {{0, 0}, {15, 22.5f}, {30, 0}}, -1},
            {"a single point", {5, 6}, {0}, {{5, 6}}, 1},
            {"the tag's upper bits are ignored", {0, 0, 10, 0, 10, 10}, {1 | 4, 1 | 8, 1 | 16},
             {{0, 0}, {10, 0}, {10, 10}}, 3},
    };
    for (const PolylineCase& c : cases) {
        const std::vector<Vector2> line = Flatten(c);
        if (c.exactCount >= 0) {
            EXPECT_EQ(int(line.size()), c.exactCount) << c.name;
        }
        int at = 0;
        for (const Vector2& p : c.expected) {
            const int found = FindPoint(line, p, at);
            EXPECT_GE(found, 0) << c.name << ": (" << p.x << ", " << p.y << ") missing or out of order";
            if (found >= 0) at = found;
        }
        for (size_t i = 1; i < line.size(); ++i)
            EXPECT_FALSE(line[i].x == line[i - 1].x && line[i].y == line[i - 1].y) << c.name << " at " << i;
    }
}

TEST(ContourPolylineTest, CurvesAreCutWithinTheTolerance)
{
    // A quadratic arch 40 high: every step's midpoint lies within the
    // tolerance of the curve, and a tighter tolerance takes more steps.
    const PolylineCase arch{"arch", {0, 0, 50, 80, 100, 0}, {1, 0, 1}, {}, -1};
    const auto curve = [](float t) {
        return Vector2(2 * (1 - t) * t * 50 + t * t * 100, 2 * (1 - t) * t * 80);
    };
    size_t previous = 0;
    for (const float tolerance : {4.0f, 1.0f, 0.25f}) {
        const std::vector<Vector2> line = Flatten(arch, tolerance, 1000);
        EXPECT_GT(line.size(), previous) << tolerance;
        previous = line.size();
        for (size_t i = 1; i < line.size(); ++i) {
            const Vector2 mid((line[i - 1].x + line[i].x) / 2, (line[i - 1].y + line[i].y) / 2);
            float nearest = 1e9f;
            for (int k = 0; k <= 2000; ++k) {
                const Vector2 p = curve(k / 2000.0f);
                nearest = std::min(nearest, std::hypot(p.x - mid.x, p.y - mid.y));
            }
            EXPECT_LE(nearest, tolerance * 1.05f) << tolerance << " step " << i;
        }
    }
    // The step budget bounds the points a curve adds.
    EXPECT_EQ(Flatten(arch, 0.1f, 10).size(), 11u);
}

TEST(ContourPolylineTest, EmptyInputGivesNoPolyline)
{
    ContourPolyline polyline;
    polyline.m_points.push_back(Vector2(1, 1));
    polyline.FlattenContour(nullptr, nullptr, 3);
    EXPECT_TRUE(polyline.m_points.empty());
    const int32_t points[1][2] = {{1, 2}};
    const char tags[1] = {1};
    polyline.FlattenContour(points, tags, 0);
    EXPECT_TRUE(polyline.m_points.empty());
}
