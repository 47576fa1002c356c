// "Clone To Spline" and "Clone To Transform Array" generate their records on
// the GPU. The spline cases read back the records of a spline through
// linked nodes and compare them with the kernel's steps worked out here on
// the CPU from the spline's own SplineStruct records (which stretch of the
// spline, knots or length, the Hermite point and tangent, the scale blend,
// the offset around the curve and the rotation modes); coincident points
// give finite records. The transform-array cases take a point array's
// transform records: inactive entries, "First Clone", scales and rotations
// from the array or not.
#include "SourceClonerTestSupport.h"

#include "core/math/Matrix44.h"
#include "fwd/cloners/CloneToSplineNode.h"
#include "fwd/cloners/CloneToTransformArrayNode.h"
#include "fwd/objects/ObjectNode.h"
#include "fwd/rigs/PointArrayNode.h"
#include "fwd/rigs/SplineNode.h"
#include "fwd/shaders/cloners/CloneSourceRecords.h"

#include <memory>

using namespace TessTest;

namespace {

namespace Scenegraph = Tessarine::Scenegraph;
using Tessarine::Fwd::CloneToSplineNode;
using Tessarine::Fwd::CloneToTransformArrayNode;
using Tessarine::Fwd::SplineStruct;

// Feeds one set of cloner settings down two paths and compares the results: GenerateSpline applies
// a SplineCase to a real node and reads the GPU's records back, while SplineReference computes the
// expected records from the same case. Both need a spline that MakeSpline has linked and rebuilt,
// and BuildPointRecords supplies the reference's geometry. The spline's world move is not in those
// point records, so it is passed to the reference separately and must equal the one MakeSpline
// sets. The transform array test has no such reference: its expectations come from listed entries
// and hand-set node values.
SourceV3 SplineVec(const float v[3]) { return {v[0], v[1], v[2]}; }
// s scales b alone, so -1 subtracts and a Hermite weight adds one term of a sum. a is a copy; the
// caller's vector stays as it was.
SourceV3 SplineAdd(SourceV3 a, const SourceV3& b, float s = 1)
{
    for (int k = 0; k < 3; ++k) a[k] += b[k] * s;
    return a;
}
// A vector no longer than 1e-12 gives zero instead of a division by almost nothing.
// SplineReference relies on that: a zero direction later fails its length test and leaves the
// rotation at 0.
SourceV3 SplineUnit(const SourceV3& a)
{
    const float l = std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
    return l > 1e-12f ? SourceV3{a[0] / l, a[1] / l, a[2] / l} : SourceV3{0, 0, 0};
}

// The cases set just the fields they change by name, so a new field needs a default that leaves
// the existing cases as they are.
struct SplineCase {
    const char* name;
    float numClones = 4;
    float firstClone = 0;
    float offset = 0;
    // The share of the spline the clones are spread over, starting at offset. With staticSpread it
    // is the width of the window outside which clones are dropped.
    float useAmount = 1;
    int32_t looping = 0;
    int32_t staticSpread = 0;
    // 1 measures along the spline's length; otherwise every segment between knots gets an equal
    // share of t, however long it is.
    int32_t timeMode = 0;
    float distance = 0;
    int32_t rotationMode = 0;
    // Bits: 1 keeps pitch, 2 heading, 4 bank. 7 keeps all three, 3 leaves bank at 0.
    int32_t axes = 7;
    int32_t scaleBySpline = 0;
    float cloneScale = 1;
};

// The kernel's steps on the CPU, over the spline's records; the spline's
// world matrix is a move by `move`.
std::vector<SourceCloneExpectation> SplineReference(const SplineCase& c, const std::vector<SplineStruct>& points,
                                                    const SourceV3& move)
{
    std::vector<SourceCloneExpectation> out;
    // points must not be empty, or last wraps round to the largest uint32_t. n is the end of the
    // index range, not a count from firstClone: 9 clones with firstClone 2 run i from 2 to 8.
    const uint32_t count = uint32_t(points.size()), last = count - 1, n = uint32_t(c.numClones);
    // The knot step places after k. Past the end of 4 knots, k = 3 and step 1 give knot 0 when
    // looping and stay at knot 3 when open.
    auto next = [&](uint32_t k, uint32_t step) {
        uint32_t j = k + step;
        return j >= count ? (c.looping ? j % count : last) : j;
    };
    for (uint32_t i = uint32_t(c.firstClone); i < n; ++i) {
        const float u = float(i) / float(n);
        // Without staticSpread the clones are squeezed into the used stretch: u = 0.5 with
        // useAmount 0.5 and offset 0.8 gives t = 1.05. With it they stay where they are and the
        // window below selects among them.
        float t = c.staticSpread ? u : u * c.useAmount + c.offset;
        if (c.looping) t -= std::floor(t);
        // Both ends are inclusive, so a window from 0.5 to 0.75 keeps u = 0.75 too. A dropped
        // clone does not renumber the later ones, which keep their own i.
        if (c.staticSpread ? (t < c.offset || t > c.offset + c.useAmount) : (t < 0 || t > 1)) continue;
        t = std::max(t, 0.0f);
        uint32_t k;
        float f;
        if (c.timeMode == 1) {
            // An open spline scales t by the length time of its last knot; a looping one compares
            // t with the length times directly, leaving room for the closing segment after the
            // last knot.
            const float s = c.looping ? t : std::min(t, 1.0f) * points[last].m_lengthTime;
            // The fallback when no later knot lies past s: the closing segment of a looping
            // spline, or the last knot of an open one at t = 1, where s equals its length time and
            // f becomes 0.
            k = last;
            for (uint32_t j = 0; j < last; ++j)
                if (points[j + 1].m_lengthTime > s) {
                    k = j;
                    break;
                }
            const float span = points[k].m_nextLengthTime - points[k].m_lengthTime;
            // Coincident knots can leave a segment without length; f is then 0 instead of a
            // division by zero.
            f = std::fabs(span) > 1e-12f ? (s - points[k].m_lengthTime) / span : 0.0f;
        } else {
            // With 4 knots, t = 0.5 gives tk = 1.5 when open (segment 1, f 0.5) but 2 when
            // looping, which has a fourth segment. The cap keeps t = 1 at the end of the final
            // segment: open, tk is about 2.99997, so k stays 2.
            const float tk = std::min(t, 0.99999f) * float(c.looping ? count : last);
            k = uint32_t(tk);
            k = c.looping ? k % count : std::min(k, last);
            f = tk - std::floor(tk);
        }
        const SplineStruct& seg = points[k];
        const float f2 = f * f, f3 = f2 * f;
        SourceV3 p{0, 0, 0}, tangent{0, 0, 0};
        // The weights follow the order of terms: start point, outgoing tangent, end point,
        // incoming tangent. At f = 0.5 they are 0.5, 0.125, 0.5 and -0.125. dh holds their
        // derivatives by f, so the same loop yields the curve's direction.
        const float h[4] = {2 * f3 - 3 * f2 + 1, f3 - 2 * f2 + f, -2 * f3 + 3 * f2, f3 - f2};
        const float dh[4] = {6 * f2 - 6 * f, 3 * f2 - 4 * f + 1, -6 * f2 + 6 * f, 3 * f2 - 2 * f};
        const SourceV3 terms[4] = {SplineVec(seg.m_position), SplineVec(seg.m_outgoingTangent),
                                   SplineVec(seg.m_nextPosition), SplineVec(seg.m_incomingTangent)};
        for (int j = 0; j < 4; ++j) {
            p = SplineAdd(p, terms[j], h[j]);
            tangent = SplineAdd(tangent, terms[j], dh[j]);
        }
        const SourceV3 d = SplineUnit(tangent);
        // Catmull-Rom weights over four neighbouring knots, summing to 1. Knot scales 1, 1.5, 2
        // and 2.5 at f = 0.5 give 1.75.
        const float w[4] = {-0.5f * f3 + f2 - 0.5f * f, 1.5f * f3 - 2.5f * f2 + 1, -1.5f * f3 + 2 * f2 + 0.5f * f,
                            0.5f * f3 - 0.5f * f2};
        // The knot before knot 0 is knot 0 itself, looping or not; the two after k go through next
        // and so wrap or clamp.
        const uint32_t around[4] = {k > 0 ? k - 1 : 0, k, next(k, 1), next(k, 2)};
        float sc = 0;
        for (int j = 0; j < 4; ++j) sc += w[j] * points[around[j]].m_scale[0];
        const SourceV3 up0 = SplineVec(seg.m_up);
        // The up vectors of the segment's two knots are blended linearly and made unit length
        // again, since a blend of two unit vectors is shorter than 1 unless they agree.
        const SourceV3 up = SplineUnit(SplineAdd(up0, SplineAdd(SplineVec(points[next(k, 1)].m_up), up0, -1), f));
        // The cross product of up and the direction, perpendicular to both. It is zero when the
        // two are parallel or the direction is zero.
        const SourceV3 side = SplineUnit({up[1] * d[2] - up[2] * d[1], up[2] * d[0] - up[0] * d[2],
                                          up[0] * d[1] - up[1] * d[0]});
        // The angle depends on the clone's index alone, so changing firstClone or the offset does
        // not turn a clone to another side of the curve.
        const float a = 6.31f * SourceNormalisedRand(i);
        const SourceV3 o = SplineAdd(SplineAdd({0, 0, 0}, side, std::cos(a)), up, std::sin(a));
        // The distance is multiplied by the blended spline scale even when scaleBySpline is 0;
        // that setting affects the clone's size only.
        const SourceV3 position = SplineAdd(SplineAdd(p, o, c.distance * sc), move);
        SourceV3 rotation{0, 0, 0};
        const SourceV3 v = c.rotationMode == 2 ? SplineUnit(o) : d;
        // v has length 1 or 0 here, so this only skips clones without a direction.
        if (c.rotationMode != 0 && std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]) > 0.001f) {
            // Rounding can push a unit vector's component slightly past 1, where asin returns NaN;
            // hence the clamp.
            const float pitch = std::asin(std::clamp(v[1], -1.0f, 1.0f));
            // A nearly vertical direction has no meaningful heading and gets 0. Otherwise +z is
            // heading 0 and +x is pi / 2.
            const float heading = std::fabs(v[0]) > 0.001f || std::fabs(v[2]) > 0.001f ? std::atan2(v[0], v[2]) : 0.0f;
            const float bank = c.rotationMode == 2 ? std::atan2(d[2], d[1]) : std::atan2(up[2], up[1]);
            rotation = {c.axes & 1 ? -pitch : 0.0f, c.axes & 2 ? heading : 0.0f, c.axes & 4 ? bank : 0.0f};
        }
        // A negative cloneScale still produces a record, with scale 0, so the number of clones
        // does not change.
        const float scale = (c.scaleBySpline ? sc : 1.0f) * std::max(c.cloneScale, 0.0f);
        out.push_back({i, position, rotation, {scale, scale, scale}});
    }
    return out;
}

class CloneToSplineArrayGpuTest : public FwdGpuFixture {
protected:
    void SetUp() override
    {
        FwdGpuFixture::SetUp();
        const float background[4] = {0, 0, 0, 1};
        BeginFrame({0}, background);
    }

    // A spline through nodes at the positions, each turned and scaled a
    // little differently, moved by (0, 1, 0).
    void MakeSpline(Tessarine::Fwd::SplineNode& spline, std::vector<std::unique_ptr<Scenegraph::Node>>& nodes,
                    const std::vector<SourceV3>& positions, int32_t looping, int32_t timeMode)
    {
        for (size_t k = 0; k < positions.size(); ++k) {
            auto node = std::make_unique<Scenegraph::Node>();
            for (int a = 0; a < 3; ++a) node->m_transformEnvelopes[Scenegraph::Node::kPositionX + a].SetValue(positions[k][a]);
            node->m_transformEnvelopes[Scenegraph::Node::kRotationBank].SetValue(0.2f * float(k));
            node->m_transformEnvelopes[Scenegraph::Node::kRotationHeading].SetValue(0.3f);
            node->m_transformEnvelopes[Scenegraph::Node::kScaleX].SetValue(1.0f + 0.5f * float(k));
            // The spline is given a raw pointer. Moving the unique_ptr into the caller's vector
            // keeps the node alive at the same address.
            spline.m_splineNodes.AddLink(node.get());
            nodes.push_back(std::move(node));
        }
        spline.m_looping = looping != 0;
        spline.m_timeMode = timeMode;
        // Rebuilt after the links, looping and time mode are set, so that the spline is built from
        // all of them.
        spline.Rebuild();
        spline.m_worldMatrix.SetIdentity();
        // Row 3 of the matrix holds the translation, so this is the move by 1 along y.
        spline.m_worldMatrix.m[3][1] = 1;
        spline.SetEndTime(100000);
    }

    std::vector<SourceClone> GenerateSpline(const SplineCase& c, Tessarine::Fwd::SplineNode& spline)
    {
        CloneToSplineNode node;
        Scenegraph::Node child;
        child.SetEndTime(100000);
        node.AddChild(&child);
        node.SetEndTime(100000);
        node.m_sourceSpline.AddLink(&spline);
        node.m_numClones.SetValue(c.numClones);
        node.m_firstClone.SetValue(c.firstClone);
        node.m_splineOffset.SetValue(c.offset);
        node.m_splineUseAmount.SetValue(c.useAmount);
        node.m_staticSpread = c.staticSpread;
        node.m_splineTimeMode = c.timeMode;
        node.m_cloneOffset.SetValue(c.distance);
        node.m_rotationMode = c.rotationMode;
        node.m_rotationAxes = c.axes;
        node.m_scaleBySpline = c.scaleBySpline;
        node.m_cloneScale.SetValue(c.cloneScale);
        std::vector<SourceClone> records = GenerateSourceClones(node, *m_context, *m_manager);
        node.ReleaseFrameResources();
        // child is declared after node and so destroyed before it; it is detached here while both
        // still exist.
        node.RemoveChild(&child);
        return records;
    }
};

TEST_F(CloneToSplineArrayGpuTest, SplineRecordsMatchTheReference)
{
    const std::vector<SourceV3> path = {{-2, 0, 0}, {-1, 1, 0.5f}, {1, 1, -0.5f}, {2, 0, 0}};
    const SplineCase cases[] = {
        {.name = "4 clones at t 0, 0.25, 0.5, 0.75"},
        {.name = "use 0.5 from 0.6: up to 0.975, all kept", .offset = 0.6f, .useAmount = 0.5f},
        {.name = "use 0.5 from 0.8: 1.05 and 1.175 dropped", .offset = 0.8f, .useAmount = 0.5f},
        {.name = "looping wraps them to 0.05 and 0.175", .offset = 0.8f, .useAmount = 0.5f, .looping = 1},
        {.name = "static spread keeps u 0.5 and 0.75", .offset = 0.5f, .useAmount = 0.25f, .staticSpread = 1},
        {.name = "by length, First Clone 2", .numClones = 9, .firstClone = 2, .timeMode = 1},
        {.name = "looping by length", .numClones = 7, .looping = 1, .timeMode = 1},
        {.name = "off the curve, along the direction, scaled", .numClones = 6, .distance = 0.5f, .rotationMode = 1,
         .scaleBySpline = 1, .cloneScale = 2},
        {.name = "towards the offset, no bank", .numClones = 6, .distance = 0.5f, .rotationMode = 2, .axes = 3},
        {.name = "a negative Clone Scale is 0", .cloneScale = -1},
    };
    // Each case gets a fresh spline because looping and time mode go in before the rebuild.
    for (const SplineCase& c : cases) {
        Tessarine::Fwd::SplineNode spline;
        std::vector<std::unique_ptr<Scenegraph::Node>> nodes;
        MakeSpline(spline, nodes, path, c.looping, c.timeMode);
        std::vector<SplineStruct> points;
        spline.BuildPointRecords(points);
        // Looping cases have 4 records as well: the closing segment belongs to the last knot's
        // record, not to an extra one.
        ASSERT_EQ(points.size(), path.size());
        ExpectSourceClones(GenerateSpline(c, spline), SplineReference(c, points, {0, 1, 0}), c.name, 2e-3f);
    }
    // The spline's own record of its points: positions, the segment's ends
    // and times.
    Tessarine::Fwd::SplineNode spline;
    std::vector<std::unique_ptr<Scenegraph::Node>> nodes;
    MakeSpline(spline, nodes, path, 0, 0);
    std::vector<SplineStruct> points;
    spline.BuildPointRecords(points);
    // Equal to the path without the move by 1 in y, which shows the records are in the spline's
    // own space.
    EXPECT_EQ(SplineVec(points[1].m_position), path[1]);
    EXPECT_EQ(SplineVec(points[1].m_nextPosition), path[2]);
    EXPECT_EQ(points[2].m_time, 2.0f);
    EXPECT_EQ(points[2].m_nextTime, 3.0f);
    EXPECT_LT(points[1].m_lengthTime, points[2].m_lengthTime);
    ASSERT_NE(spline.GetPointBuffer(), nullptr);
    EXPECT_EQ(spline.GetPointBuffer()->GetElementSize(), 88u);
    EXPECT_EQ(ReadStructuredBuffer<SplineStruct>(spline.GetPointBuffer())[3].m_position[0], 2.0f);
}

TEST_F(CloneToSplineArrayGpuTest, CoincidentSplinePointsGiveFiniteRecords)
{
    for (int32_t timeMode : {0, 1}) {
        Tessarine::Fwd::SplineNode spline;
        std::vector<std::unique_ptr<Scenegraph::Node>> nodes;
        MakeSpline(spline, nodes, {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}}, 0, timeMode);
        // Distance 1 with rotation mode 2 brings the offset direction into both position and
        // rotation, where a failed normalisation would show up as NaN. t stays at or below 0.875,
        // so all 8 clones are expected.
        const SplineCase c{.name = "coincident", .numClones = 8, .timeMode = timeMode, .distance = 1, .rotationMode = 2};
        const std::vector<SourceClone> records = GenerateSpline(c, spline);
        EXPECT_EQ(records.size(), 8u) << timeMode;
        for (const SourceClone& r : records)
            for (float v : {r.m_position.x, r.m_position.y, r.m_position.z, r.m_rotation.x, r.m_rotation.y,
                            r.m_rotation.z, r.m_scale.x})
                EXPECT_TRUE(std::isfinite(v)) << timeMode;
    }
    // No points: no records.
    Tessarine::Fwd::SplineNode empty;
    empty.SetEndTime(100000);
    // The default case asks for 4 clones, so the empty result is due to the missing points.
    EXPECT_TRUE(GenerateSpline({.name = "empty"}, empty).empty());
}

// An object whose points are (k, 2k, -k, w), w = -1 at the inactive ones.
class CloneArrayTestObject : public Tessarine::Fwd::ObjectNode {
public:
    // Hands out the buffer without giving up ownership, and reports false while m_points is unset.
    bool FillObjectInstance(Tessarine::Fwd::ObjectInstanceData& record, Tessarine::Fwd::RenderContext&, bool,
                            float) override
    {
        record.m_vertexBuffer = m_points.Get();
        return m_points.Get() != nullptr;
    }
    Tessarine::Core::Ref<D3D11::StructuredBuffer> m_points;
};

TEST_F(CloneToSplineArrayGpuTest, TransformArrayEntriesGiveTheirClones)
{
    CloneArrayTestObject object;
    object.SetEndTime(100000);
    std::vector<float> data;
    // Entry 3, for example, is (3, 6, -3, -1).
    for (uint32_t k = 0; k < 10; ++k) data.insert(data.end(), {float(k), 2.0f * k, -float(k), k == 3 || k == 7 ? -1.0f : 1.0f});
    object.m_points.Reset(Tessarine::Fwd::ObjectCompute::Make(10, 16, data.data()));
    Tessarine::Fwd::PointArrayNode array;
    array.m_lowLatency = 1;
    array.m_pointSources.AddLink(&object);
    array.SetEndTime(100000);
    array.UpdatePoints(m_context.get());

    // entries lists the array indices expected to give a clone, in order.
    struct Case {
        const char* name;
        float first;
        int32_t scales;
        float cloneScale;
        std::vector<uint32_t> entries;
    };
    const Case cases[] = {
        {"inactive entries 3 and 7 make none", 0, 1, 1, {0, 1, 2, 4, 5, 6, 8, 9}},
        {"First Clone 5", 5, 1, 1, {5, 6, 8, 9}},
        {"scales not from the array", 0, 0, 2, {0, 1, 2, 4, 5, 6, 8, 9}},
        {"a negative Clone Scale is 0", 0, 0, -1, {0, 1, 2, 4, 5, 6, 8, 9}},
    };
    for (const Case& c : cases) {
        CloneToTransformArrayNode node;
        Scenegraph::Node child;
        child.SetEndTime(100000);
        node.AddChild(&child);
        node.SetEndTime(100000);
        node.m_transformArraySource.AddLink(&array);
        // More clones than the array's 10 entries, so the array sets the limit and not this
        // number.
        node.m_numClones.SetValue(100);
        node.m_firstClone.SetValue(c.first);
        node.m_cloneScale.SetValue(c.cloneScale);
        node.m_scalesFromArray = c.scales;
        node.m_rotationsFromArray = 1;
        std::vector<SourceCloneExpectation> want;
        const float s = std::max(c.cloneScale, 0.0f);
        // The expected index counts from First Clone and still counts inactive entries: with First
        // Clone 5, entries 5, 6, 8 and 9 have indices 0, 1, 3 and 4. Position comes from the entry
        // itself.
        for (uint32_t e : c.entries)
            want.push_back({e - uint32_t(c.first), {float(e), 2.0f * e, -float(e)}, {0, 0, 0}, {s, s, s}});
        ExpectSourceClones(GenerateSourceClones(node, *m_context, *m_manager), want, c.name);
        node.ReleaseFrameResources();
        node.RemoveChild(&child);
    }

    // From linked nodes: their rotations as (pitch, heading, bank), or none.
    Scenegraph::Node points[2];
    Tessarine::Fwd::PointArrayNode nodeArray;
    nodeArray.SetEndTime(100000);
    for (int k = 0; k < 2; ++k) {
        // The matrix carries no rotation or scale, so the expected ones below can only come from
        // the rotation and scale values set here.
        points[k].m_worldMatrix.SetIdentity();
        points[k].m_worldMatrix.m[3][0] = float(k);
        points[k].m_rotationValues[0] = 0.1f; // pitch
        points[k].m_rotationValues[1] = 0.2f; // heading
        points[k].m_rotationValues[2] = 0.3f; // bank
        points[k].m_scaleValues[1] = 3;
        nodeArray.m_pointSources.AddLink(&points[k]);
    }
    nodeArray.UpdatePoints(m_context.get());
    // Switching rotations off must not touch the scale: (1, 3, 1) is expected both times.
    for (int32_t rotations : {1, 0}) {
        CloneToTransformArrayNode node;
        Scenegraph::Node child;
        child.SetEndTime(100000);
        node.AddChild(&child);
        node.SetEndTime(100000);
        node.m_transformArraySource.AddLink(&nodeArray);
        node.m_numClones.SetValue(100);
        node.m_cloneScale.SetValue(1);
        node.m_rotationsFromArray = rotations;
        node.m_scalesFromArray = 1;
        const SourceV3 rotation = rotations ? SourceV3{0.1f, 0.2f, 0.3f} : SourceV3{0, 0, 0};
        ExpectSourceClones(GenerateSourceClones(node, *m_context, *m_manager),
                           {{0, {0, 0, 0}, rotation, {1, 3, 1}}, {1, {1, 0, 0}, rotation, {1, 3, 1}}}, "nodes");
        node.ReleaseFrameResources();
        node.RemoveChild(&child);
    }
}

} // namespace
