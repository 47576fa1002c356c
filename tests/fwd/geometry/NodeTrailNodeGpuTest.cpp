// The node trail: the tail search as a table against a linear scan, the up
// vector of a turning path, and on a device the recorded records of a
// source moving through frames that append, follow (a step under 0.005, a
// paused timeline), ignore (time running backwards) and append again,
// against a CPU model of the records; "Reset Time" rising through 0.5
// empties the trail once; the 64,512th append prunes the oldest 1024.
#include "FwdTestSupport.h"

#include "fwd/geometry/NodeTrailNode.h"
#include "fwd/familybase/ObjectComputePass.h"
#include "fwd/shaders/cloners/CloneSourceRecords.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace TessTest;
using Tessarine::Core::Vector3;
using Tessarine::Fwd::NodeTrailNode;
using Tessarine::Fwd::SplineStruct;

namespace {

TEST(NodeTrailTailTest, FindTailPointIndexTable)
{
    const float four[] = {0, 1, 2, 3};
    struct TailCase {
        float tail;
        uint32_t index;
    } cases[] = {{0.0f, 0}, {-1.0f, 0}, {1.0f, 1}, {1.5f, 1}, {2.999f, 2}, {3.0f, 3}, {5.0f, 3}};
    for (const TailCase& c : cases) EXPECT_EQ(NodeTrailNode::FindTailPointIndex(four, 4, c.tail), c.index) << c.tail;
    EXPECT_EQ(NodeTrailNode::FindTailPointIndex(four, 1, 2.0f), 0u);
    EXPECT_EQ(NodeTrailNode::FindTailPointIndex(nullptr, 4, 2.0f), 0u);

    // Long runs take the bisection: the last time at most the tail, with
    // repeated times (a paused source) among them.
    std::vector<float> times(1000);
    for (size_t i = 0; i < times.size(); ++i) times[i] = float(i / 3) * 0.1f;
    for (float tail = -0.05f; tail < 34.0f; tail += 0.37f) {
        uint32_t expected = 0;
        for (uint32_t i = 0; i < times.size(); ++i)
            if (times[i] <= tail) expected = i;
        EXPECT_EQ(NodeTrailNode::FindTailPointIndex(times.data(), int32_t(times.size()), tail), expected) << tail;
    }
}

TEST(NodeTrailUpVectorTest, TurnsKeepTheUpVectorOnTheOutside)
{
    const Vector3 up(0, 1, 0), origin(0, 0, 0);
    struct UpCase {
        Vector3 next;
        float halfWidth;
        Vector3 expected;
    } cases[] = {
        // Straight along x: the up vector stays.
        {Vector3(1, 0, 0), 0.5f, Vector3(0, 1, 0)},
        // Climbing at 45 degrees: the side line meets the old up within the
        // half-width, so the new up leans towards the old top edge.
        {Vector3(0.1f, 0.1f, 0), 0.5f, Vector3(-0.24253562f, 0.9701425f, 0)},
        // The same turn with a narrow tube: plain frame, perpendicular to the path.
        {Vector3(0.1f, 0.1f, 0), 0.05f, Vector3(-0.70710678f, 0.70710678f, 0)},
        // Falling at 45 degrees: the second test, towards the old bottom edge.
        {Vector3(0.1f, -0.1f, 0), 0.5f, Vector3(0.24253562f, 0.9701425f, 0)},
    };
    for (const UpCase& c : cases) {
        const Vector3 n = NodeTrailNode::NextUpVector(origin, c.next, up, c.halfWidth);
        EXPECT_NEAR(n.x, c.expected.x, 1e-5f) << c.next.x << "," << c.next.y << " h " << c.halfWidth;
        EXPECT_NEAR(n.y, c.expected.y, 1e-5f) << c.next.x << "," << c.next.y << " h " << c.halfWidth;
        EXPECT_NEAR(n.z, c.expected.z, 1e-5f) << c.next.x << "," << c.next.y << " h " << c.halfWidth;
    }
}

// The records a trail holds, kept by the rules of the update passes.
struct NodeTrailModel {
    std::vector<SplineStruct> records;
    Vector3 a{0, 0, 0}, b{0, 0, 0}, up{0, 1, 0};
    double total = 0.0;

    static void Set(float* out, const Vector3& v)
    {
        out[0] = v.x;
        out[1] = v.y;
        out[2] = v.z;
    }
    void Frame(const Vector3& c, float dt, float scale)
    {
        const bool empty = records.empty();
        const bool allowed = dt > 0.0f || empty;
        if (allowed && (empty || (c - b).Length() >= 0.005f)) {
            up = empty ? up : NodeTrailNode::NextUpVector(b, c, up, 0.5f * scale);
            SplineStruct r{};
            Set(r.m_position, c);
            Set(r.m_nextPosition, c);
            Set(r.m_up, up);
            Set(r.m_scale, Vector3(scale, scale, scale));
            r.m_time = r.m_lengthTime = float(total);
            r.m_nextTime = r.m_nextLengthTime = float(total) + 0.001f;
            const size_t k = records.size();
            if (k >= 1) {
                Set(records[k - 1].m_nextPosition, c);
                records[k - 1].m_nextTime = float(total);
                Set(records[k - 1].m_outgoingTangent, ((b - a) * 1.185163f + (c - b) * 0.30076295f) * 0.5f);
            }
            if (k >= 2) Set(records[k - 2].m_incomingTangent, ((b - a) + (c - b)) * (0.5f * 0.59703696f));
            records.push_back(r);
            a = b;
            b = c;
        } else if (!empty && dt >= 0.0f) {
            SplineStruct& r = records.back();
            Set(r.m_position, c);
            Set(r.m_nextPosition, c);
            Set(r.m_scale, Vector3(scale, scale, scale));
            if (records.size() >= 2) Set(records[records.size() - 2].m_nextPosition, c);
        }
        if (dt > 0.0f) total += dt;
    }
};

class NodeTrailNodeGpuTest : public FwdGpuFixture {
protected:
    void Frame(NodeTrailNode& trail, Tessarine::Scenegraph::Node& source, const Vector3& at, float dt)
    {
        source.m_worldMatrix.SetIdentity();
        source.m_worldMatrix.m[3][0] = at.x;
        source.m_worldMatrix.m[3][1] = at.y;
        source.m_worldMatrix.m[3][2] = at.z;
        m_context->m_deltaTime = dt;
        trail.UpdateTrail(m_context.get());
    }
};

TEST_F(NodeTrailNodeGpuTest, RecordsAppendFollowAndIgnoreFramesAsTheModelDoes)
{
    NodeTrailNode trail;
    Tessarine::Scenegraph::Node source;
    trail.m_trailSourceNode.AddLink(&source);
    trail.m_splineRadiusScale.SetValue(0.8f);
    ASSERT_NE(trail.GetShader(), nullptr);

    struct Step {
        Vector3 at;
        float dt;
    } steps[] = {
        {Vector3(0, 0, 0), 0.1f},       {Vector3(1, 0, 0), 0.1f},     {Vector3(2, 0.5f, 0), 0.1f},
        {Vector3(2.004f, 0.5f, 0), 0.1f}, // under 0.005: the newest point follows
        {Vector3(3, 1, 0), 0.0f},       // paused: follows too
        {Vector3(5, 5, 5), -0.1f},      // backwards: nothing
        {Vector3(4, 1, 0), 0.1f},       {Vector3(4, 2, 1), 0.1f},
    };
    NodeTrailModel model;
    for (const Step& s : steps) {
        Frame(trail, source, s.at, s.dt);
        model.Frame(s.at, s.dt, 0.8f);
    }
    ASSERT_EQ(trail.GetPointCount(), int32_t(model.records.size()));
    ASSERT_EQ(trail.GetPointCount(), 5);
    EXPECT_NEAR(trail.GetTotalTime(), model.total, 1e-9);
    const std::vector<float> gpu = ReadBack<float>(trail.GetPointBuffer());
    ASSERT_GE(gpu.size(), 5u * 22u);
    for (size_t k = 0; k < model.records.size(); ++k) {
        const float* expected = &model.records[k].m_position[0];
        for (int f = 0; f < 22; ++f) EXPECT_NEAR(gpu[k * 22 + f], expected[f], 1e-5f) << "record " << k << " field " << f;
    }
    // Past the newest point the buffer stays cleared.
    for (int f = 0; f < 22; ++f) EXPECT_EQ(gpu[5 * 22 + f], 0.0f);
    const float times[] = {0.0f, 0.1f, 0.2f, 0.4f, 0.5f};
    for (int k = 0; k < 5; ++k) EXPECT_NEAR(trail.GetTimes()[k], times[k], 1e-6f);
    EXPECT_EQ(trail.FindTailPointIndex(0.3f), 2u);
    const float bounds[6] = {0, 0, 0, 4, 2, 1};
    for (int c = 0; c < 6; ++c) EXPECT_FLOAT_EQ(trail.GetTrailBounds()[c], bounds[c]) << c;

    // "Reset Time" rising through 0.5 empties the trail once, not while it stays up.
    trail.m_resetTime.SetValue(1.0f);
    Frame(trail, source, Vector3(7, 0, 0), 0.1f);
    EXPECT_EQ(trail.GetPointCount(), 1);
    EXPECT_NEAR(trail.GetTotalTime(), 0.1, 1e-6);
    Frame(trail, source, Vector3(8, 0, 0), 0.1f);
    EXPECT_EQ(trail.GetPointCount(), 2);
}

// A trail that starts with 64,511 recorded points along x, 0.01 apart, one
// each 0.01 s.
class NodeTrailNearlyFull : public NodeTrailNode {
public:
    void Seed(Tessarine::Fwd::RenderContext* context)
    {
        UpdateTrail(context); // borrows the point buffer
        const int32_t count = kPruneAt - 1;
        std::vector<SplineStruct> records(kCapacity);
        for (int32_t k = 0; k < count; ++k) {
            records[size_t(k)].m_position[0] = 0.01f * float(k);
            records[size_t(k)].m_nextPosition[0] = k + 1 < count ? 0.01f * float(k + 1) : 0.01f * float(k);
            records[size_t(k)].m_time = 0.01f * float(k);
            m_times[size_t(k)] = 0.01f * float(k);
        }
        D3D11::StructuredBuffer* seeded = Fwd::ObjectCompute::Make(kCapacity, sizeof(SplineStruct), records.data());
        ASSERT_NE(seeded, nullptr);
        Fwd::ObjectCompute::Copy(m_pointBuffer, seeded);
        seeded->Release();
        m_pointCount = count;
        m_lastPoint = Vector3(0.01f * float(count - 1), 0, 0);
        m_pointBeforeLast = Vector3(0.01f * float(count - 2), 0, 0);
        m_totalTime = 0.01 * count;
    }
};

TEST_F(NodeTrailNodeGpuTest, The64512thAppendPrunesTheOldest1024)
{
    NodeTrailNearlyFull trail;
    trail.Seed(m_context.get());
    ASSERT_EQ(trail.GetPointCount(), NodeTrailNode::kPruneAt - 1);
    const float timeAt1024 = trail.GetTimes()[1024];
    Frame(trail, trail, Vector3(0.01f * float(NodeTrailNode::kPruneAt - 1), 0, 0), 0.01f);
    ASSERT_EQ(trail.GetPointCount(), 63488);
    EXPECT_FLOAT_EQ(trail.GetTimes()[0], timeAt1024);
    EXPECT_NEAR(trail.GetTimes()[63487], 0.01f * float(NodeTrailNode::kPruneAt - 1), 1e-3f);
    EXPECT_EQ(trail.GetTimes()[63488], 0.0f);
    const std::vector<float> gpu = ReadBack<float>(trail.GetPointBuffer());
    ASSERT_EQ(gpu.size(), size_t(NodeTrailNode::kCapacity) * 22);
    for (size_t k : {size_t(0), size_t(1000), size_t(63487)})
        EXPECT_NEAR(gpu[k * 22], 0.01f * float(k + 1024), 1e-3f) << k;
    // The newest point is joined to the one before it, and the rest is cleared.
    EXPECT_NEAR(gpu[63486 * 22 + 3], gpu[63487 * 22], 1e-6f);
    for (size_t k : {size_t(63488), size_t(65535)}) EXPECT_EQ(gpu[k * 22], 0.0f) << k;
}

} // namespace
