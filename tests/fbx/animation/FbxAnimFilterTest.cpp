// Curve filters on small kernels: each row gives the keys before and the keys expected after.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "FbxAnimNodeTestSupport.h"
#include "sdk/fbx/animation/FbxAnimFilter.h"
#include "sdk/fbx/animation/FbxChannelNode.h"
#include "sdk/fbx/animation/KFCurve.h"
#include "sdk/fbx/core/FbxErrorState.h"
#include "sdk/fbx/core/FbxTimeCode.h"
#include "sdk/fbx/scene/FbxNode.h"

using namespace Tessarine::fbx;

namespace {

constexpr int64_t kFilterSec = kFbxTicksSecond;

struct FilterKey {
    double seconds;
    float value;
    uint32_t interpolation = kKFCurveInterpolationLinear;
};

int64_t FilterTicks(double seconds) { return static_cast<int64_t>(std::llround(seconds * kFilterSec)); }

// Owns a kernel made from keys.
struct FilterCurve {
    KFCurve* curve = KFCurveCreate();
    explicit FilterCurve(const std::vector<FilterKey>& keys)
    {
        for (const FilterKey& key : keys) {
            KFCurveKeyData data;
            data.time = FilterTicks(key.seconds);
            data.value = key.value;
            data.flags =
                    key.interpolation | (key.interpolation == kKFCurveInterpolationCubic ? kKFCurveTangentAuto : 0u);
            curve->KeyAdd(data.time, data);
        }
    }
    ~FilterCurve() { KFCurveDestroy(curve); }
    FilterCurve(const FilterCurve&) = delete;
    FilterCurve& operator=(const FilterCurve&) = delete;
    std::vector<std::pair<double, float>> Keys() const
    {
        std::vector<std::pair<double, float>> keys;
        for (int i = 0; i < curve->KeyGetCount(); ++i)
            keys.emplace_back(static_cast<double>(curve->KeyGetTime(i)) / kFilterSec, curve->KeyGetValue(i));
        return keys;
    }
};

void ExpectFilterKeys(const FilterCurve& curve, const std::vector<std::pair<double, float>>& expected)
{
    const auto keys = curve.Keys();
    ASSERT_EQ(keys.size(), expected.size());
    for (size_t i = 0; i < keys.size(); ++i) {
        EXPECT_NEAR(keys[i].first, expected[i].first, 1e-9) << "key " << i;
        EXPECT_NEAR(keys[i].second, expected[i].second, 1e-4) << "key " << i;
    }
}

} // namespace

TEST(FbxAnimFilterTest, BaseSpanAndKeyRange)
{
    FbxCurveFilterScale filter;
    EXPECT_EQ(filter.GetStartTime().Get(), INT64_MIN + 1);
    EXPECT_EQ(filter.GetStopTime().Get(), INT64_MAX);
    FilterCurve curve({{0, 0}, {1, 1}, {2, 2}, {3, 3}});
    EXPECT_EQ(filter.FirstKeyIndex(*curve.curve), 0);
    EXPECT_EQ(filter.LastKeyIndex(*curve.curve), 3);
    // A span between keys widens to the keys around it.
    filter.SetStartTime(FbxTickTime(FilterTicks(1.5)));
    filter.SetStopTime(FbxTickTime(FilterTicks(1.5)));
    EXPECT_EQ(filter.FirstKeyIndex(*curve.curve), 1);
    EXPECT_EQ(filter.LastKeyIndex(*curve.curve), 2);
    filter.Reset();
    EXPECT_EQ(filter.GetStartTime().Get(), INT64_MIN + 1);
    FilterCurve empty({});
    EXPECT_EQ(filter.FirstKeyIndex(*empty.curve), -1);
    EXPECT_EQ(filter.LastKeyIndex(*empty.curve), -1);
    EXPECT_FALSE(filter.ApplyToObjects(nullptr, 0));
}

TEST(FbxAnimFilterTest, TimeShiftAndScale)
{
    struct Row {
        double shift;
        double scale;
        std::vector<std::pair<double, float>> expected;
    };
    const Row rows[] = {
            {1.0, 1.0, {{1, 0}, {2, 5}, {3, 2}}},
            {-1.0, 2.0, {{-2, 0}, {0, 5}, {2, 2}}},
            // A negative scale is ignored.
            {0.5, -3.0, {{0.5, 0}, {1.5, 5}, {2.5, 2}}},
    };
    for (const Row& row : rows) {
        FilterCurve curve({{0, 0}, {1, 5}, {2, 2}});
        FbxCurveFilterTimeShiftAndScale filter;
        EXPECT_STREQ(filter.GetName(), "TimeShiftAndScaleFilter");
        filter.SetShift(FbxTickTime(FilterTicks(row.shift)));
        filter.SetScale(row.scale);
        KFCurve* kernels[] = {curve.curve};
        EXPECT_TRUE(filter.ApplyKernels(kernels, 1, nullptr));
        ExpectFilterKeys(curve, row.expected);
    }
    // Times saturate at the end of the tick range instead of wrapping; keys that collide there are merged.
    FilterCurve curve({{0, 0}, {1, 1}});
    FbxCurveFilterTimeShiftAndScale filter;
    filter.SetShift(FbxTickTime(INT64_MAX));
    KFCurve* kernels[] = {curve.curve};
    filter.ApplyKernels(kernels, 1, nullptr);
    ASSERT_EQ(curve.curve->KeyGetCount(), 1);
    EXPECT_EQ(curve.curve->KeyGetTime(0), INT64_MAX);
}

TEST(FbxAnimFilterTest, ConstantKeyReducer)
{
    struct Row {
        std::vector<FilterKey> keys;
        std::vector<std::pair<double, float>> expected;
    };
    const Row rows[] = {
            // A flat run keeps its ends.
            {{{0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 2}}, {{0, 1}, {3, 1}, {4, 2}}},
            // Differences within the precision count as flat.
            {{{0, 1}, {1, 1.00001f}, {2, 1}}, {{0, 1}, {2, 1}}},
            // A changing curve keeps everything.
            {{{0, 0}, {1, 1}, {2, 0}}, {{0, 0}, {1, 1}, {2, 0}}},
            // Equal values joined by overshooting cubic segments are not flat.
            {{{0, 0, kKFCurveInterpolationCubic},
              {1, 5, kKFCurveInterpolationCubic},
              {2, 5, kKFCurveInterpolationCubic},
              {3, 5, kKFCurveInterpolationCubic},
              {4, 0, kKFCurveInterpolationCubic}},
             {{0, 0}, {1, 5}, {2, 5}, {3, 5}, {4, 0}}},
    };
    for (const Row& row : rows) {
        FilterCurve curve(row.keys);
        FbxCurveFilterConstantKeyReducer filter;
        KFCurve* kernels[] = {curve.curve};
        filter.ApplyKernels(kernels, 1, nullptr);
        ExpectFilterKeys(curve, row.expected);
    }
    // The span limits the reduction; NeedApply reports whether anything is removable.
    FilterCurve curve({{0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 1}});
    FbxCurveFilterConstantKeyReducer filter;
    filter.SetStartTime(FbxTickTime(FilterTicks(2)));
    KFCurve* kernels[] = {curve.curve};
    EXPECT_TRUE(filter.NeedApply(kernels, 1, nullptr));
    filter.ApplyKernels(kernels, 1, nullptr);
    ExpectFilterKeys(curve, {{0, 1}, {1, 1}, {2, 1}, {4, 1}});
    filter.Reset();
    filter.ApplyKernels(kernels, 1, nullptr);
    EXPECT_FALSE(filter.NeedApply(kernels, 1, nullptr));
}

TEST(FbxAnimFilterTest, KeyReducerKeepsShapeWithinTolerance)
{
    // Keys on a straight line go; the bend stays.
    FilterCurve a({{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 0}});
    FbxCurveFilterKeyReducer filter;
    EXPECT_STREQ(filter.GetName(), "Bezier Fit/Key Reducer");
    EXPECT_EQ(filter.GetTolerance(), 1.0);
    filter.WriteTolerance(0.01);
    KFCurve* one[] = {a.curve};
    filter.ApplyKernels(one, 1, nullptr);
    ExpectFilterKeys(a, {{0, 0}, {3, 3}, {4, 0}});
    // Curves with the same key times lose a key only where all of them can.
    FilterCurve b({{0, 0}, {1, 1}, {2, 2}});
    FilterCurve c({{0, 0}, {1, 5}, {2, 0}});
    KFCurve* both[] = {b.curve, c.curve};
    filter.ApplyKernels(both, 2, nullptr);
    EXPECT_EQ(b.curve->KeyGetCount(), 3);
    EXPECT_EQ(c.curve->KeyGetCount(), 3);
    // A large tolerance removes the bend as well.
    filter.WriteTolerance(10.0);
    filter.ApplyKernels(both, 2, nullptr);
    EXPECT_EQ(b.curve->KeyGetCount(), 2);
}

TEST(FbxAnimFilterTest, Resample)
{
    FbxCurveFilterResample filter;
    EXPECT_STREQ(filter.GetName(), "FCurve Resample");
    FbxTickTime frame;
    frame.SetTimeCodeInt(0, 0, 0, 1, 0, 0);
    EXPECT_EQ(filter.GetPeriod().Get(), frame.Get());
    EXPECT_FALSE(filter.GetKeepKeyTypes());

    filter.SetPeriod(FbxTickTime(FilterTicks(0.5)));
    FilterCurve curve({{0, 0}, {1.25, 5}});
    KFCurve* kernels[] = {curve.curve};
    EXPECT_TRUE(filter.ApplyKernels(kernels, 1, nullptr));
    // Every half second and the last key's time; values of the linear segment.
    ExpectFilterKeys(curve, {{0, 0}, {0.5, 2}, {1.0, 4}, {1.25, 5}});
    EXPECT_EQ(curve.curve->KeyGetInterpolation(1), kKFCurveInterpolationCubic);
    EXPECT_EQ(curve.curve->KeyGetTangentMode(1, false) & 0xF00u, kKFCurveTangentAuto);

    FilterCurve kept({{0, 0, kKFCurveInterpolationConstant}, {1, 4, kKFCurveInterpolationConstant}});
    KFCurve* keptKernels[] = {kept.curve};
    filter.SetKeepKeyTypes(true);
    filter.ApplyKernels(keptKernels, 1, nullptr);
    ExpectFilterKeys(kept, {{0, 0}, {0.5, 0}, {1, 4}});
    EXPECT_EQ(kept.curve->KeyGetInterpolation(1), kKFCurveInterpolationConstant);

    // A period of 0 would never end: refused.
    filter.SetPeriod(FbxTickTime(0));
    FbxErrorState status;
    EXPECT_FALSE(filter.ApplyKernels(kernels, 1, &status));
    EXPECT_NE(status.GetCode(), 0);
}

TEST(FbxAnimFilterTest, UnrollRemovesFlips)
{
    // A wrap of the X angle and a flipped triple (x + 180, 180 - y, z + 180) of the same rotation.
    FilterCurve x({{0, 170}, {1, -170}, {2, 0 + 180}});
    FilterCurve y({{0, 0}, {1, 0}, {2, 180 - 20}});
    FilterCurve z({{0, 0}, {1, 0}, {2, 30 + 180}});
    FbxCurveFilterUnroll filter;
    EXPECT_STREQ(filter.GetName(), "Unroll Filter");
    KFCurve* kernels[] = {x.curve, y.curve, z.curve};
    EXPECT_TRUE(filter.ApplyKernels(kernels, 3, nullptr));
    ExpectFilterKeys(x, {{0, 170}, {1, 190}, {2, 360}});
    ExpectFilterKeys(y, {{0, 0}, {1, 0}, {2, 20}});
    ExpectFilterKeys(z, {{0, 0}, {1, 0}, {2, 30}});
    FbxErrorState status;
    EXPECT_FALSE(filter.ApplyKernels(kernels, 2, &status));
    EXPECT_NE(status.GetCode(), 0);
    // Without the path test only whole turns are added; a separate key set unrolls each curve alone.
    FilterCurve fx({{0, 0}, {1, 170}});
    FilterCurve fy({{0, 0}, {1, 170}});
    FilterCurve fz({{0, 0}, {0.5, 350}, {1, 180}});
    filter.WritePathTest(false);
    KFCurve* flipped[] = {fx.curve, fy.curve, fz.curve};
    filter.ApplyKernels(flipped, 3, nullptr);
    ExpectFilterKeys(fx, {{0, 0}, {1, 170}});
    ExpectFilterKeys(fz, {{0, 0}, {0.5, -10}, {1, -180}});
}

TEST(FbxAnimFilterTest, ScaleAndScaleCompensation)
{
    FilterCurve curve({{0, 1}, {1, -2}});
    FbxCurveFilterScale scale;
    scale.SetScaleFactor(2.5);
    KFCurve* kernels[] = {curve.curve};
    scale.ApplyKernels(kernels, 1, nullptr);
    ExpectFilterKeys(curve, {{0, 2.5f}, {1, -5}});

    // child / parent at the union of the key times; a zero parent counts as 1e-6.
    FilterCurve child({{0, 2}, {2, 2}});
    FilterCurve parent({{1, 4}, {2, 0}});
    KFCurve* pair[] = {child.curve, parent.curve};
    FbxCurveFilterScaleCompensate compensate;
    EXPECT_TRUE(compensate.ApplyKernels(pair, 2, nullptr));
    ExpectFilterKeys(child, {{0, 0.5f}, {1, 0.5f}, {2, 2e6f}});
    FbxErrorState status;
    EXPECT_FALSE(compensate.ApplyKernels(pair, 1, &status));
}

TEST(FbxAnimFilterTest, ChannelTreesFilterComponentsTogether)
{
    // A rotation channel's three components are unrolled as one triple; a lone channel on its own.
    auto* x = new FilterCurve({{0, 0}, {1, 180}});
    auto* y = new FilterCurve({{0, 0}, {1, 160}});
    auto* z = new FilterCurve({{0, 0}, {1, 180}});
    FbxChannelNode* rotation = FbxChannelNode::Create("R", "Lcl Rotation", 2);
    const char* names[] = {"X", "Y", "Z"};
    FilterCurve* curves[] = {x, y, z};
    for (int i = 0; i < 3; ++i) {
        FbxChannelNode* child = FbxChannelNode::Create(names[i]);
        child->SetCurve(curves[i]->curve);
        curves[i]->curve = KFCurveCreate(); // the tree owns the kernel now
        rotation->AddChild(child);
    }
    FbxCurveFilterUnroll unroll;
    ASSERT_TRUE(unroll.ApplyToChannelNode(rotation));
    EXPECT_NEAR(rotation->GetChild(0)->GetCurve()->KeyGetValue(1), 0.0, 1e-4);
    EXPECT_NEAR(rotation->GetChild(1)->GetCurve()->KeyGetValue(1), 20.0, 1e-4);
    EXPECT_NEAR(rotation->GetChild(2)->GetCurve()->KeyGetValue(1), 0.0, 1e-4);
    EXPECT_FALSE(unroll.ApplyToChannelNode(nullptr));
    FbxChannelNode* lone = FbxChannelNode::Create("lone");
    EXPECT_FALSE(unroll.ApplyToChannelNode(lone)) << "no kernel";
    FbxChannelNode::Destroy(lone);
    FbxChannelNode::Destroy(rotation);
    for (FilterCurve* curve : curves) delete curve;
}

namespace {
using FilterEnv = AnimNodeSupport::AnimNodeEnv;
}

TEST_F(FilterEnv, CurveNodesAndRotationFilter)
{
    FbxAnimStack* stack = MakeStack("take", 1);
    FbxNode* node = FbxNode::Create(manager, "node");
    scene->GetRootNode()->AddChild(node);
    FbxAnimCurveNode* rotation = stack->GetLayer(0)->CreateCurveNode(node->LclRotation);
    ASSERT_NE(rotation, nullptr);
    ASSERT_EQ(rotation->GetChannelsCount(), 3u);
    FbxErrorState status;
    EXPECT_FALSE(FbxRotationCurveFilter::Apply(rotation, &status));
    EXPECT_STREQ(status.GetMessage(), "At least one of the 3 channels should have one or more animation keys");
    EXPECT_FALSE(FbxRotationCurveFilter::Apply(nullptr, nullptr));

    const int64_t second = kFilterSec;
    rotation->ConnectToChannel(MakeCurve({{0, 170.0f}, {second, -170.0f}}), 0);
    rotation->ConnectToChannel(MakeCurve({{0, 0.0f}, {second, 0.0f}}), 1);
    rotation->ConnectToChannel(MakeCurve({{0, 0.0f}, {second, 0.0f}}), 2);
    ASSERT_TRUE(FbxRotationCurveFilter::Apply(rotation, &status));
    EXPECT_NEAR(rotation->GetCurve(0)->KeyGetValue(1), 190.0, 1e-4);

    // Every curve of the node's channels, extra curves on a channel included.
    FbxAnimCurve* extra = MakeCurve({{0, 1.0f}, {second, 1.0f}, {2 * second, 1.0f}});
    rotation->ConnectToChannel(extra, 1);
    FbxCurveFilterConstantKeyReducer reducer;
    ASSERT_TRUE(reducer.ApplyToCurveNode(rotation));
    EXPECT_EQ(extra->KeyGetCount(), 2);
    EXPECT_FALSE(reducer.ApplyToCurveNode(nullptr));
}

TEST_F(FilterEnv, PivotBakeUnrollsRotationKeyedForQuaternionInterpolation)
{
    // Rotation keys 170 -> -170 about X: with quaternion interpolation on the set baked from, the bake runs the
    // rotation filter so that the node keeps turning the short way (170 -> 190) as Euler curves; without it the
    // keys stay. Both sets agree on the mode, so nothing else of the node changes.
    struct Row {
        int32_t mode;
        float expected;
    };
    for (const Row& row : {Row{2, 190.0f}, Row{0, -170.0f}}) {
        SCOPED_TRACE(row.mode);
        FbxAnimStack* stack = MakeStack(row.mode != 0 ? "quaternion" : "euler", 1);
        FbxNode* node = FbxNode::Create(manager, "baked");
        scene->GetRootNode()->AddChild(node);
        for (int32_t set : {0, 1}) node->SetQuaternionInterpolation(set, row.mode);
        FbxAnimCurveNode* rotation = stack->GetLayer(0)->CreateCurveNode(node->LclRotation);
        ASSERT_NE(rotation, nullptr);
        rotation->ConnectToChannel(MakeCurve({{0, 170.0f}, {kFilterSec, -170.0f}}), 0);
        rotation->ConnectToChannel(MakeCurve({{0, 0.0f}, {kFilterSec, 0.0f}}), 1);
        rotation->ConnectToChannel(MakeCurve({{0, 0.0f}, {kFilterSec, 0.0f}}), 2);

        node->BakePivotAnimation(stack, 0, 30.0, false);
        ASSERT_EQ(rotation->GetCurve(0)->KeyGetCount(), 2);
        EXPECT_NEAR(rotation->GetCurve(0)->KeyGetValue(1), row.expected, 1e-4);
        EXPECT_EQ(rotation->GetQuaternionInterpolation(), row.mode);
    }
}
