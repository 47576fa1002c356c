// The extruded spline node: segment counts held to their ranges and the
// vertex total to its cap (a table), the trail's tail time, and on a device
// the tube swept along a 5-point spline (open, looping, a flat ribbon, with
// fades) against a CPU sweep of the same records (Hermite centre and
// tangent, Catmull-Rom scale, fades by time), the quads' index lists, two
// splines giving two separate tubes, a node trail shown from its tail, and
// a deformer child moving the generated tube in place.
#include "FwdTestSupport.h"

#include "fwd/deformers/TransformDeformerNode.h"
#include "fwd/geometry/ExtrudedSplineGeometryNode.h"
#include "fwd/geometry/NodeTrailNode.h"
#include "fwd/rigs/SplineNode.h"
#include "fwd/shaders/cloners/CloneSourceRecords.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

using namespace TessTest;
using Tessarine::Core::Vector3;
using Tessarine::Fwd::ExtrudedSplineGeometryNode;
using Tessarine::Fwd::SplineStruct;

namespace {

// Both helpers run without a device. ClampSegments works on the node's two counts, and
// SegmentsWithinCapacity then lowers the along count further when rings and sources multiply past
// the cap.
TEST(ExtrudedSplineSegmentsTest, CountsAreHeldToTheirRangesAndTheVertexCap)
{
    struct ClampCase {
        int32_t radial, along, radialOut, alongOut;
        bool changed;
    } clamps[] = {
        {4, 1000, 4, 1000, false}, {1, 1000, 2, 1000, true},       {-1, 1000000000, 2, 65536, true},
        {1000, 5, 64, 5, true},    {64, 65536, 64, 65536, false}, {2, 2, 2, 2, false},
    };
    for (const ClampCase& c : clamps) {
        // r and s are passed as in-out arguments. The result is true when either was changed, so
        // {1, 1000} becomes 2 and 1000 and returns true, while {64, 65536} sits on both upper
        // limits and returns false.
        int32_t r = c.radial, s = c.along;
        EXPECT_EQ(ExtrudedSplineGeometryNode::ClampSegments(r, s), c.changed) << c.radial << " " << c.along;
        EXPECT_EQ(r, c.radialOut);
        EXPECT_EQ(s, c.alongOut);
    }
    // R x (S + 1) x n within 2^20 vertices; 64 x 65,537 x 1000 would wrap 32 bits.
    struct CapCase {
        uint32_t radial, along, sources, expected;
    } caps[] = {
        {4, 1000, 1, 1000}, {2, 1000, 1, 1000}, {64, 65536, 1, 16383}, {64, 65536, 1000, 15}, {64, 65536, 100000, 2},
    };
    for (const CapCase& c : caps) {
        // The cap limits rings, which are one more than segments. 2^20 / 64 leaves 16384 rings, so
        // 16383 segments. With 1000 sources, 2^20 / 64000 is 16.38, so 16 rings and 15 segments.
        const uint32_t s = ExtrudedSplineGeometryNode::SegmentsWithinCapacity(c.radial, c.along, c.sources);
        EXPECT_EQ(s, c.expected) << c.radial << " " << c.along << " " << c.sources;
        // The floor of 2 segments wins over the cap. 64 x 3 rings x 100000 sources is 19,200,000
        // vertices, far above 2^20, so that row is left out of the bound.
        if (c.expected > 2) {
            EXPECT_LE(uint64_t(c.radial) * (s + 1) * c.sources, ExtrudedSplineGeometryNode::kMaxVertices);
        }
    }
    // The tail is the total time less the visible age, with the age held to at least 0.1: an age
    // of 0.05 gives 9.9, not 9.95.
    EXPECT_FLOAT_EQ(ExtrudedSplineGeometryNode::TrailTailTime(10.0, 5.0f), 5.0f);
    EXPECT_FLOAT_EQ(ExtrudedSplineGeometryNode::TrailTailTime(10.0, 0.05f), 9.9f);
}

// Input of the CPU sweep. headTime and tailTime are the lengths of the two fade ramps and must not
// be zero, since TubeSweep divides by them. tailAt is the time at which the tail ramp starts.
struct TubeSweepSettings {
    uint32_t along = 16, radial = 4;
    bool looping = false, trail = false, fadeScale = false, fadeAlpha = false;
    float radius = 0.25f, headTime = 0.5f, tailTime = 1.0f, tailAt = 0.0f;
};

// One expected vertex. Alpha sits in the top byte of colour; u goes round the ring and v along the
// tube.
struct TubeSweptVertex {
    Vector3 position, normal;
    uint32_t colour;
    float u, v;
};

Vector3 TubeAt(const float* v) { return Vector3(v[0], v[1], v[2]); }

// The rings of one row, by the rules of the tube kernels.
std::vector<TubeSweptVertex> TubeSweep(const std::vector<SplineStruct>& r, const TubeSweepSettings& s)
{
    // Needs at least one record, because P - 1 is unsigned and would wrap on an empty list.
    const uint32_t P = uint32_t(r.size()), S = s.along, R = s.radial;
    // Past the last record an open spline stays there and a looping one goes back to the start:
    // with five records, the successor of 4 is 4 or 0.
    auto successor = [&](uint32_t m) { return m + 1 < P ? m + 1 : (s.looping ? (m + 1) % P : P - 1); };
    std::vector<TubeSweptVertex> out;
    // S segments need S + 1 rings. A looping tube also gets its own closing ring, so quads never
    // have to wrap along the length.
    for (uint32_t k = 0; k <= S; ++k) {
        // Held just below 1 so that the last ring ends the last segment instead of starting a new
        // one. With five open records u is 3.99996, giving i = 3 and f close to 1; a full 1 would
        // give i = 4 and f = 0.
        const float t = std::clamp(float(k) / float(S), 0.0f, 0.99999f);
        const float u = t * float(s.looping ? P : P - 1);
        uint32_t i = uint32_t(u);
        const float f = u - float(i);
        i = s.looping ? i % P : std::min(i, P - 1);
        // Only the successors wrap. For i = 0, before is record 0 itself even when looping, so the
        // scale curve uses that record twice there.
        const uint32_t next = successor(i), after = successor(next), before = i > 0 ? i - 1 : 0;
        // The segment's end comes from the record's own next position and incoming tangent, not
        // from r[next], so the closing segment of a loop needs no special case here.
        const Vector3 p0 = TubeAt(r[i].m_position), p1 = TubeAt(r[i].m_nextPosition);
        const Vector3 m0 = TubeAt(r[i].m_outgoingTangent), m1 = TubeAt(r[i].m_incomingTangent);
        const float f2 = f * f, f3 = f2 * f;
        Vector3 c, d;
        // The first and last segments of a trail are straight lines. With four records, segments 0
        // and 2 are straight and only segment 1 is a curve.
        if (s.trail && (i < 1 || i + 2 >= P)) {
            c = p0 + (p1 - p0) * f;
            d = p1 - p0;
        } else {
            // Hermite form and its derivative: f = 0 gives p0 and m0, f = 1 gives p1 and m1, so
            // neighbouring segments meet at the records.
            c = p0 * (2 * f3 - 3 * f2 + 1) + m0 * (f3 - 2 * f2 + f) + p1 * (-2 * f3 + 3 * f2) + m1 * (f3 - f2);
            d = p0 * (6 * f2 - 6 * f) + m0 * (3 * f2 - 4 * f + 1) + p1 * (6 * f - 6 * f2) + m1 * (3 * f2 - 2 * f);
        }
        const Vector3 T = d.Normalised();
        // The four weights sum to 1 for every f, so equal scales stay unchanged. f = 0 gives the
        // scale of record i and f = 1 that of next.
        Vector3 sigma = TubeAt(r[before].m_scale) * (-0.5f * f3 + f2 - 0.5f * f) +
                        TubeAt(r[i].m_scale) * (1.5f * f3 - 2.5f * f2 + 1) +
                        TubeAt(r[next].m_scale) * (-1.5f * f3 + 2 * f2 + 0.5f * f) + TubeAt(r[after].m_scale) * (0.5f * f3 - 0.5f * f2);
        const float tau = r[i].m_time + f * (r[next].m_time - r[i].m_time);
        const Vector3 U = (TubeAt(r[i].m_up) * (1 - f) + TubeAt(r[next].m_up) * f).Normalised();
        // U is not made square to T; only N is. The ring lies in the plane of U and N, so it leans
        // wherever the up vector leans along the tube.
        const Vector3 N = Cross(U, T).Normalised();
        // Each ramp goes from 0 at its end of the tube to 1. With headTime 0.5, a ring 0.25 before
        // the last record's time gets head = 0.5; where both ramps overlap they multiply.
        const float head = std::clamp(std::max(r[P - 1].m_time - tau, 0.0f) / s.headTime, 0.0f, 1.0f);
        const float tail = std::clamp(std::max(tau - s.tailAt, 0.0f) / s.tailTime, 0.0f, 1.0f);
        const float fade = head * tail;
        if (s.fadeScale) sigma = sigma * fade;
        // The conversion cuts the fraction off: a fade of 0.5 gives 127.5 and so alpha 127.
        const uint32_t colour = s.fadeAlpha ? (0x00FFFFFFu | (uint32_t(255.0f * fade) << 24)) : 0xFFFFFFFFu;
        for (uint32_t j = 0; j < R; ++j) {
            Vector3 direction, normal;
            // A ribbon has its own branch: it starts at -U, where the angle formula would start at
            // U, and both edges share the flat normal N instead of pointing outwards.
            if (R == 2) {
                direction = j == 0 ? -U : U;
                normal = N;
            } else {
                const float a = float(j) * 6.28318530718f / float(R);
                direction = U * std::cos(a) + N * std::sin(a);
                normal = direction.Normalised();
            }
            // Scale acts on the x, y and z of the direction, not on the ring's own axes, and the
            // normal is left as it was.
            const Vector3 offset(sigma.x * direction.x, sigma.y * direction.y, sigma.z * direction.z);
            // u stops short of 1 (0, 0.25, 0.5, 0.75 for four sides), while v uses k / S rather
            // than the clamped t and so reaches exactly 1.
            out.push_back({c + offset * s.radius, normal, colour, float(j) / float(R), float(k) / float(S)});
        }
    }
    return out;
}

// Five knots bending through space, with their own scales, ups and times.
std::vector<Tessarine::Scenegraph::SplineKnot> TubeFiveKnots(float shift, bool looping)
{
    std::vector<Tessarine::Scenegraph::SplineKnot> knots(5);
    for (int k = 0; k < 5; ++k) {
        auto& knot = knots[size_t(k)];
        // Scale, up and tangent differ from knot to knot and between axes, so a mixed-up record or
        // component changes the result. Knot 4, for example, has scale (1.4, 0.8, 0.88).
        const float x = float(k);
        knot.position = Vector3(x * 0.5f, std::sin(x) * 0.4f + shift, 0.1f * x);
        knot.tangent = Vector3(0.5f, 0.2f * std::cos(x), 0.1f);
        knot.up = Vector3(0.1f * x, 1.0f, 0.05f * x).Normalised();
        knot.scale = Vector3(1.0f + 0.1f * x, 1.0f - 0.05f * x, 0.8f + 0.02f * x);
        knot.startTime = x;
        knot.endTime = x + 1.0f;
    }
    // A second pass, because each knot copies from its successor, which must already be filled in.
    // The last knot of an open spline points to itself.
    for (int k = 0; k < 5; ++k) {
        const int next = k + 1 < 5 ? k + 1 : (looping ? 0 : 4);
        knots[size_t(k)].nextPosition = knots[size_t(next)].position;
        // The factor 0.9 makes the incoming tangent differ from the next knot's outgoing one, so
        // using one for the other shows up.
        knots[size_t(k)].nextTangent = knots[size_t(next)].tangent * 0.9f;
    }
    return knots;
}

class ExtrudedSplineGeometryNodeGpuTest : public FwdGpuFixture {
protected:
    std::unique_ptr<Fwd::SplineNode> MakeSpline(float shift, bool looping)
    {
        // The looping flag is needed twice: here it closes the knots' next positions, and below it
        // tells the node to sweep the closing segment.
        auto spline = std::make_unique<Fwd::SplineNode>();
        const auto knots = TubeFiveKnots(shift, looping);
        spline->SetKnots(knots.data(), int32_t(knots.size()));
        spline->m_looping = looping;
        return spline;
    }
    bool Generate(ExtrudedSplineGeometryNode& node)
    {
        const float background[4] = {0, 0, 0, 1};
        BeginFrame({0, 1}, background);
        // Buffers must be prepared before the geometry is generated; when that fails nothing is
        // generated and the caller's ASSERT stops the test.
        if (!node.PrepareBuffers()) return false;
        node.GenerateGeometry(m_context.get(), m_manager);
        return true;
    }
    // Compares row `row` of the node's vertices with the CPU sweep.
    void ExpectRow(const ExtrudedSplineGeometryNode& node, uint32_t row, const std::vector<TubeSweptVertex>& expected)
    {
        const auto positions = ReadBack<float>(node.GetBuffer(ExtrudedSplineGeometryNode::kPositions));
        const auto normals = ReadBack<float>(node.GetBuffer(ExtrudedSplineGeometryNode::kNormals));
        const auto colours = ReadBack<uint32_t>(node.GetBuffer(ExtrudedSplineGeometryNode::kColours));
        const auto uvs = ReadBack<float>(node.GetBuffer(ExtrudedSplineGeometryNode::kUVs));
        // Rows lie one after another with equal vertex counts: with 6 sides and 20 segments, row 1
        // starts at vertex 126.
        const size_t first = size_t(row) * expected.size();
        ASSERT_GE(positions.size(), 4 * (first + expected.size()));
        for (size_t v = 0; v < expected.size(); ++v) {
            const TubeSweptVertex& e = expected[v];
            const size_t at = first + v;
            const float ep[4] = {e.position.x, e.position.y, e.position.z, 1.0f};
            const float en[4] = {e.normal.x, e.normal.y, e.normal.z, 0.0f};
            for (int c = 0; c < 4; ++c) {
                EXPECT_NEAR(positions[4 * at + c], ep[c], 2e-4f) << "vertex " << v << " position " << c;
                EXPECT_NEAR(normals[4 * at + c], en[c], 2e-4f) << "vertex " << v << " normal " << c;
            }
            // Alpha may differ by one step, since cutting 255 x fade to an integer can fall either
            // way on a tiny float difference. The colour bits must match exactly.
            EXPECT_NEAR(double(colours[at] >> 24), double(e.colour >> 24), 1.0) << "vertex " << v;
            EXPECT_EQ(colours[at] & 0xFFFFFFu, 0xFFFFFFu);
            EXPECT_NEAR(uvs[2 * at], e.u, 1e-6f);
            EXPECT_NEAR(uvs[2 * at + 1], e.v, 1e-6f);
        }
    }
};

TEST_F(ExtrudedSplineGeometryNodeGpuTest, TubesMatchTheCpuSweep)
{
    struct TubeCase {
        const char* name;
        TubeSweepSettings settings;
    };
    TubeSweepSettings open, looping, ribbon, faded;
    looping.looping = true;
    ribbon.radial = 2;
    faded.fadeScale = faded.fadeAlpha = true;
    faded.along = 40;
    const TubeCase cases[] = {{"open", open}, {"looping", looping}, {"ribbon", ribbon}, {"faded", faded}};
    for (const TubeCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared before the node, which links to it by raw pointer, so it is destroyed after the
        // node.
        auto spline = MakeSpline(0.0f, c.settings.looping);
        ExtrudedSplineGeometryNode node;
        node.m_splineSources.AddLink(spline.get());
        node.m_numRadialSegments = int32_t(c.settings.radial);
        node.m_numSplineSegments = int32_t(c.settings.along);
        node.m_radius.SetValue(c.settings.radius);
        node.m_fadeScale = c.settings.fadeScale;
        node.m_fadeAlpha = c.settings.fadeAlpha;
        node.m_fadeFrontDuration.SetValue(c.settings.headTime);
        node.m_fadeBackDuration.SetValue(c.settings.tailTime);
        ASSERT_TRUE(Generate(node));
        EXPECT_EQ(node.GetSentLooping(), c.settings.looping ? 1 : 0);
        // A looping spline sends no fades.
        EXPECT_EQ(node.GetSentFadeScale(), c.settings.looping ? 0 : int32_t(c.settings.fadeScale));
        std::vector<SplineStruct> records;
        spline->BuildPointRecords(records);
        ExpectRow(node, 0, TubeSweep(records, c.settings));

        // Quad (k, j): triangles a b d, d b c and lines a d, a b.
        const uint32_t R = c.settings.radial;
        const auto triangles = ReadBack<uint32_t>(node.GetBuffer(ExtrudedSplineGeometryNode::kTriangleIndices));
        const auto lines = ReadBack<uint32_t>(node.GetBuffer(ExtrudedSplineGeometryNode::kLineIndices));
        const auto polygons = ReadBack<uint32_t>(node.GetBuffer(ExtrudedSplineGeometryNode::kPolygons));
        // Samples the first quad, one inside the second ring and the last of the third, where the
        // ring closes. For R = 4 that is quad 11: a = 11, d = 8, b = 15, cc = 12.
        for (uint32_t q : {0u, R + 1, 3 * R - 1}) {
            const uint32_t k = q / R, j = q % R;
            const uint32_t a = k * R + j, d = k * R + (j + 1) % R, b = a + R, cc = d + R;
            // With two sides, quads j = 0 and j = 1 span the same strip. The second keeps its six
            // index slots but they are all 0, so it has no area; its lines are still written.
            const bool hidden = R == 2 && j == 1;
            const uint32_t tri[6] = {a, b, d, d, b, cc};
            for (int e = 0; e < 6; ++e) EXPECT_EQ(triangles[6 * q + e], hidden ? 0u : tri[e]) << "quad " << q;
            const uint32_t line[4] = {a, d, a, b};
            for (int e = 0; e < 4; ++e) EXPECT_EQ(lines[4 * q + e], line[e]) << "quad " << q;
            // Each quad gives two polygons, each stored as a start index and a corner count: quad
            // 5 begins 30, 3, 33.
            EXPECT_EQ(polygons[4 * q], 6 * q);
            EXPECT_EQ(polygons[4 * q + 1], 3u);
            EXPECT_EQ(polygons[4 * q + 2], 6 * q + 3);
        }
    }
}

TEST_F(ExtrudedSplineGeometryNodeGpuTest, CountsAndTwoSplinesGiveTwoSeparateTubes)
{
    auto spline = MakeSpline(0.0f, false);
    auto second = MakeSpline(2.0f, false);
    ExtrudedSplineGeometryNode node;
    node.m_radius.SetValue(1.0f);
    node.m_splineSources.AddLink(spline.get());
    node.m_numRadialSegments = 1;
    ASSERT_TRUE(Generate(node));
    EXPECT_EQ(node.m_numRadialSegments, 2);
    // The along count is left at its default: 1000 segments x 2 sides x 2 triangles, zeroed ones
    // included, and 1001 rings x 2 vertices.
    EXPECT_EQ(node.GetTriangleCount(), 4000u);
    EXPECT_EQ(node.GetVertexCount(), 2002u);

    node.m_splineSources.AddLink(second.get());
    node.m_numRadialSegments = 6;
    node.m_numSplineSegments = 20;
    ASSERT_TRUE(Generate(node));
    ASSERT_EQ(node.GetRowCount(), 2u);
    EXPECT_EQ(node.GetVertexCount(), 6u * 21u * 2u);
    TubeSweepSettings settings;
    settings.radial = 6;
    settings.along = 20;
    settings.radius = 1.0f;
    std::vector<SplineStruct> first, other;
    spline->BuildPointRecords(first);
    second->BuildPointRecords(other);
    ExpectRow(node, 0, TubeSweep(first, settings));
    ExpectRow(node, 1, TubeSweep(other, settings));
    // The second tube's quads join its own rings only.
    const auto triangles = ReadBack<uint32_t>(node.GetBuffer(ExtrudedSplineGeometryNode::kTriangleIndices));
    // Quads are numbered through the rows like the vertices, so the second tube owns quads 120 to
    // 239 and vertices from 126 on.
    const uint32_t rowQuads = 20 * 6;
    for (uint32_t q = rowQuads; q < 2 * rowQuads; ++q)
        for (int e = 0; e < 6; ++e) EXPECT_GE(triangles[6 * q + e], 6u * 21u) << q;
}

TEST_F(ExtrudedSplineGeometryNodeGpuTest, ATrailIsSweptFromItsTail)
{
    Fwd::NodeTrailNode trail;
    // Twelve frames of 0.5 s along a slow arc: points at 0, 0.5 .. 5.5 s.
    for (int i = 0; i < 12; ++i) {
        trail.m_worldMatrix.SetIdentity();
        trail.m_worldMatrix.m[3][0] = 0.3f * float(i);
        trail.m_worldMatrix.m[3][1] = 0.02f * float(i * i);
        // Each update advances the trail by this step, so it is set before the call.
        m_context->m_deltaTime = 0.5f;
        trail.UpdateTrail(m_context.get());
    }
    ASSERT_EQ(trail.GetPointCount(), 12);
    ExtrudedSplineGeometryNode node;
    node.m_splineSources.AddLink(&trail);
    node.m_numSplineSegments = 30;
    node.m_maxVisibleAge.SetValue(2.0f);
    node.m_fadeScale = 1;
    node.m_fadeAlpha = 1;
    node.m_radius.SetValue(0.1f);
    ASSERT_TRUE(Generate(node));
    // Total 6 s, age 2: the tail at 4 s is point 8; points 8..11 are swept.
    const uint32_t from = trail.FindTailPointIndex(4.0f);
    // An ASSERT, because the copy below is cut at this index.
    ASSERT_EQ(from, 8u);
    const auto all = ReadBack<SplineStruct>(trail.GetPointBuffer());
    const std::vector<SplineStruct> shown(all.begin() + from, all.begin() + 12);
    TubeSweepSettings settings;
    settings.along = 30;
    settings.trail = true;
    settings.fadeScale = settings.fadeAlpha = true;
    settings.radius = 0.1f;
    // The node's fade durations are not set in this test, so 0.2 and 1.0 have to equal its
    // defaults.
    settings.headTime = 0.2f;
    settings.tailTime = 1.0f;
    // Total time less visible age, 6 - 2. The tail ramp is 0 at point 8, so the first ring shrinks
    // to its centre, and reaches 1 at 5 s.
    settings.tailAt = 4.0f;
    ExpectRow(node, 0, TubeSweep(shown, settings));
}

TEST_F(ExtrudedSplineGeometryNodeGpuTest, ADeformerChildMovesTheTubeInPlace)
{
    auto spline = MakeSpline(0.0f, false);
    ExtrudedSplineGeometryNode node;
    node.m_splineSources.AddLink(spline.get());
    node.m_numSplineSegments = 10;
    node.m_worldMatrix.SetIdentity();
    ASSERT_TRUE(Generate(node));
    // Read before the child is added, as the next generation replaces these positions with the
    // deformed ones.
    const std::vector<float> before = ReadBack<float>(node.GetBuffer(ExtrudedSplineGeometryNode::kPositions));

    auto plain = std::make_unique<Fwd::TransformDeformerNode>();
    plain->SetEndTime(100000);
    plain->m_amount.SetDefault(1.0f);
    plain->m_effector[0].SetDefault(0.25f); // position x
    for (int k = 6; k < 9; ++k) plain->m_effector[size_t(k)].SetDefault(1.0f);
    node.AddChild(plain.get());
    ASSERT_TRUE(Generate(node));
    const std::vector<float> after = ReadBack<float>(node.GetBuffer(ExtrudedSplineGeometryNode::kPositions));
    ASSERT_EQ(after.size(), before.size());
    for (size_t v = 0; v < node.GetVertexCount(); ++v) {
        EXPECT_NEAR(after[4 * v], before[4 * v] + 0.25f, 1e-4f) << v;
        EXPECT_NEAR(after[4 * v + 1], before[4 * v + 1], 1e-4f) << v;
    }
    // plain is declared after node and so destroyed first; the node has to let go of it before
    // that.
    node.RemoveChild(plain.get());
    m_manager->ResetFrame();
}

} // namespace
