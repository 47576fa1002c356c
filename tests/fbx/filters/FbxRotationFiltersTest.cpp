// The key synchronizer and the "Gimble Killer" on small kernels: tables of keys before and the keys expected after,
// and the refusals with their messages.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "sdk/fbx/animation/FbxAnimCurve.h"
#include "sdk/fbx/animation/FbxAnimCurveNode.h"
#include "sdk/fbx/animation/FbxChannelNode.h"
#include "sdk/fbx/animation/KFCurve.h"
#include "sdk/fbx/core/FbxAffineMatrix.h"
#include "sdk/fbx/core/FbxErrorState.h"
#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/core/FbxTime.h"
#include "sdk/fbx/filters/FbxCurveFilterGimbleKiller.h"
#include "sdk/fbx/filters/FbxKernelKeySynchronizer.h"
#include "sdk/fbx/scene/FbxNode.h"
#include "sdk/fbx/scene/FbxScene.h"

using namespace Tessarine::fbx;

namespace {

// Kept as a double so that dividing an integer tick count by it gives fractional seconds; an
// integer divisor would cut 0.5 s to 0.
constexpr double kRotSec = static_cast<double>(FbxTickTime::kTicksPerSecond);

// Rounds to the nearest tick, since a plain cast would drop a tick whenever the product lands just
// below a whole number.
int64_t RotTicks(double seconds) { return static_cast<int64_t>(std::llround(seconds * kRotSec)); }

struct RotKey {
    double seconds;
    float value;
};

// Owns a kernel made from cubic automatic keys.
struct RotCurve {
    // Created by the member initializer, so the kernel already exists when the constructor body
    // adds keys, and a default-built RotCurve holds a valid curve without keys.
    KFCurve* curve = KFCurveCreate();
    explicit RotCurve(const std::vector<RotKey>& keys = {})
    {
        for (const RotKey& key : keys) {
            KFCurveKeyData data;
            data.time = RotTicks(key.seconds);
            data.value = key.value;
            curve->KeyAdd(data.time, data);
        }
    }
    ~RotCurve() { KFCurveDestroy(curve); }
    // The destructor destroys the kernel, so a copy would destroy it a second time. Deleting the
    // copy also rules out moves, which is why vectors below hold RotCurve through unique_ptr.
    RotCurve(const RotCurve&) = delete;
    RotCurve& operator=(const RotCurve&) = delete;
    // Key times in seconds, in key order. The tests compare the list with ==, without a tolerance.
    std::vector<double> Times() const
    {
        std::vector<double> times;
        for (int i = 0; i < curve->KeyGetCount(); ++i) times.push_back(curve->KeyGetTime(i) / kRotSec);
        return times;
    }
};

// ---- Key synchronizer ----

struct SyncCase {
    const char* name;
    std::vector<RotKey> a, b;
    // Only start is tested for NaN, so a case gives both bounds or neither.
    double start, stop; // NaN: unbounded
    std::vector<double> timesA, timesB;
};

// Each case builds every curve twice: one copy is filtered, the other stays as it was and supplies
// the values that the merged keys must hold.
TEST(FbxKeySynchronizer, MergesKeyTimesWithFormerValues)
{
    const double open = std::nan("");
    // In the span 5..8, curve a has keys at 0, 6 and 10 and b has one at 7. Only 6 and 7 lie
    // inside, so a gains 7 and b gains 6, while a's keys at 0 and 10 stay and are not copied to b.
    const SyncCase cases[] = {
        {"unbounded", {{0, 1}, {10, 3}}, {{5, 7}}, open, open, {0, 5, 10}, {0, 5, 10}},
        {"span 5..8", {{0, 1}, {6, 2}, {10, 3}}, {{7, 4}}, 5, 8, {0, 6, 7, 10}, {6, 7}},
        {"span bounds included", {{2, 1}, {4, 2}}, {{3, 5}}, 2, 4, {2, 3, 4}, {2, 3, 4}},
        {"empty second curve", {{1, 1}, {2, 2}}, {}, open, open, {1, 2}, {1, 2}},
        {"already shared", {{0, 1}, {1, 2}}, {{0, 3}, {1, 4}}, open, open, {0, 1}, {0, 1}},
    };
    for (const SyncCase& c : cases) {
        SCOPED_TRACE(c.name);
        RotCurve a(c.a), b(c.b), formerA(c.a), formerB(c.b);
        FbxKernelKeySynchronizer sync;
        if (!std::isnan(c.start)) {
            sync.SetStartTime(FbxTickTime(RotTicks(c.start)));
            sync.SetStopTime(FbxTickTime(RotTicks(c.stop)));
        }
        KFCurve* curves[2] = {a.curve, b.curve};
        // Worked out before the filter runs, because ApplyKernels changes a and b. NeedApply must
        // say yes exactly when some key time has to be added, so it says no for the curves that
        // already share their times.
        const bool differ = c.timesA != a.Times() || c.timesB != b.Times();
        EXPECT_EQ(sync.NeedApply(curves, 2, nullptr), differ);
        FbxErrorState status;
        ASSERT_TRUE(sync.ApplyKernels(curves, 2, &status));
        EXPECT_EQ(a.Times(), c.timesA);
        EXPECT_EQ(b.Times(), c.timesB);
        // Every key holds its curve's value from before the filter ran.
        for (auto [now, before] : {std::pair{&a, &formerA}, std::pair{&b, &formerB}}) {
            for (int i = 0; i < now->curve->KeyGetCount(); ++i)
                EXPECT_FLOAT_EQ(now->curve->KeyGetValue(i), before->curve->Evaluate(now->curve->KeyGetTime(i)));
        }
        // A second run has nothing to do once all times are merged. Bounded cases are left out, as
        // their curves can still differ outside the span: after 5..8, a has keys at 0 and 10 that
        // b lacks.
        if (!std::isnan(c.start)) continue;
        EXPECT_FALSE(sync.NeedApply(curves, 2, nullptr));
    }
}

// The rows work on the same curves in order, so the accepted call with twenty curves has already
// changed the first twenty when the later rows run.
TEST(FbxKeySynchronizer, RefusesBadCurveSetsAndLeavesCurvesAlone)
{
    // Holds the kernels for the whole test; the pointer lists below only borrow them.
    std::vector<std::unique_ptr<RotCurve>> owned;
    std::vector<KFCurve*> curves;
    for (int i = 0; i < 21; ++i) {
        // One key per curve, each at its own second, so merging twenty curves must leave twenty
        // keys on each of them.
        owned.push_back(std::make_unique<RotCurve>(std::vector<RotKey>{{static_cast<double>(i), 1.0f}}));
        curves.push_back(owned.back()->curve);
    }
    KFCurve* withNull[3] = {curves[0], nullptr, curves[1]};
    struct Row {
        const char* name;
        KFCurve** curves;
        int32_t count;
        const char* message;
        bool ok;
    } rows[] = {
        {"one curve", curves.data(), 1, kFbxKeySyncTooFewCurves, false},
        {"twenty curves", curves.data(), 20, "", true},
        {"twenty-one curves", curves.data(), 21, kFbxKeySyncTooManyCurves, false},
        {"null curve", withNull, 3, kFbxKeySyncNullCurve, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        FbxKernelKeySynchronizer sync;
        FbxErrorState status;
        // The last curve takes part only in the refused call with twenty-one curves, so its single
        // key shows whether a refusal still changed something.
        const int before = curves[20]->KeyGetCount();
        EXPECT_EQ(sync.ApplyKernels(row.curves, row.count, &status), row.ok);
        EXPECT_STREQ(status.GetMessage(), row.message);
        if (!row.ok) {
            EXPECT_EQ(curves[20]->KeyGetCount(), before);
        }
    }
    EXPECT_EQ(curves[0]->KeyGetCount(), 20); // the twenty-curve call merged twenty key times
    FbxKernelKeySynchronizer sync;
    FbxErrorState status;
    // There is nothing to synchronize a lone curve with, so this entry point refuses with its own
    // message, and the matching NeedApply call answers no.
    EXPECT_FALSE(sync.ApplyToCurve(curves[0], &status));
    EXPECT_STREQ(status.GetMessage(), kFbxKeySyncSingleCurve);
    EXPECT_FALSE(sync.NeedApplyToCurve(curves[0], nullptr));

    // Through a channel node: 20 children are accepted, 21 refused.
    for (int children : {20, 21}) {
        SCOPED_TRACE(children);
        FbxChannelNode* node = FbxChannelNode::Create("R", "Number", 0);
        std::vector<std::unique_ptr<RotCurve>> kernels;
        for (int i = 0; i < children; ++i) {
            FbxChannelNode* child = FbxChannelNode::Create("c", "Number", 0);
            // Key times alternate between 0 and 1 s, so neighbouring children differ and the
            // accepted node really needs the filter.
            kernels.push_back(std::make_unique<RotCurve>(std::vector<RotKey>{{static_cast<double>(i % 2), 1.0f}}));
            child->SetCurve(kernels.back()->curve);
            node->AddChild(child);
        }
        FbxErrorState nodeStatus;
        EXPECT_EQ(sync.NeedApplyToChannelNode(node, &nodeStatus), children == 20);
        EXPECT_STREQ(nodeStatus.GetMessage(), children == 20 ? "" : kFbxKeySyncTooManyCurves);
        // The kernels belong to the RotCurve objects, which destroy them at the end of this pass,
        // so they are taken off the children before the node tree is destroyed.
        for (int i = 0; i < node->GetChildCount(); ++i) node->GetChild(i)->DetachCurve();
        FbxChannelNode::Destroy(node);
    }
}

// ---- Gimble killer ----

struct GkKey {
    double seconds;
    // Angles in degrees. They are doubles here but are narrowed to float when stored as key
    // values.
    double x, y, z;
};

// Three rotation curves with a key on each axis at every listed time, so they start out
// synchronized.
struct GkCurves {
    RotCurve x, y, z;
    explicit GkCurves(const std::vector<GkKey>& keys)
    {
        for (const GkKey& key : keys) {
            KFCurveKeyData data;
            data.time = RotTicks(key.seconds);
            for (auto [curve, value] : {std::pair{x.curve, key.x}, std::pair{y.curve, key.y}, std::pair{z.curve, key.z}}) {
                data.value = static_cast<float>(value);
                curve->KeyAdd(data.time, data);
            }
        }
    }
    // Must stay declared after x, y and z: members are initialized in declaration order, and this
    // array reads their kernel pointers. The curves remain owned by x, y and z.
    KFCurve* curves[3] = {x.curve, y.curve, z.curve};
    // Count and times come from x alone, and the same index is used on y and z. The result is only
    // meaningful while the three curves share their key times.
    std::vector<GkKey> Keys() const
    {
        std::vector<GkKey> keys;
        for (int i = 0; i < x.curve->KeyGetCount(); ++i)
            keys.push_back({x.curve->KeyGetTime(i) / kRotSec, x.curve->KeyGetValue(i), y.curve->KeyGetValue(i),
                            z.curve->KeyGetValue(i)});
        return keys;
    }
};

// Lets tests compare rotations instead of angles: 190 and -170 degrees about z are different key
// values but the same matrix.
FbxAffineMatrix GkMatrix(double x, double y, double z)
{
    FbxAffineMatrix m;
    m.SetRotationOrdered(FbxVec4d(x, y, z, 0.0), 0);
    return m;
}

// A step's size d is the sum of the squared angle differences, with 75 as the limit: 8 degrees
// gives 64 and stays, 9 gives 81 and is halved. From 170 to -170 the end becomes 190, so d is 400.
// The midpoint 180 is still 100 away, 175 at 0.25 s is 25 away and is kept. From there to 190 d is
// 225, and 182.5 at 0.625 s leaves two steps of 56.25. Hence no key at 0.5 s.
TEST(FbxGimbleKiller, SubdividesLargeStepsAlongTheShortestRotation)
{
    struct Row {
        const char* name;
        std::vector<GkKey> input;
        std::vector<GkKey> expected; // empty: only the step property is checked
    } rows[] = {
        {"d = 64 stays", {{0, 0, 0, 0}, {1, 0, 0, 8}}, {{0, 0, 0, 0}, {1, 0, 0, 8}}},
        {"d = 81 halves", {{0, 0, 0, 0}, {1, 0, 0, 9}}, {{0, 0, 0, 0}, {0.5, 0, 0, 4.5}, {1, 0, 0, 9}}},
        {"170 to -170 unrolled", {{0, 0, 0, 170}, {1, 0, 0, -170}}, {{0, 0, 0, 170}, {0.25, 0, 0, 175}, {0.625, 0, 0, 182.5}, {1, 0, 0, 190}}},
        {"too close to subdivide", {{0, 0, 0, 0}, {0.0005, 0, 0, 90}}, {{0, 0, 0, 0}, {0.0005, 0, 0, 90}}},
        {"quarter turn on two axes", {{0, 0, 0, 0}, {1, 90, 45, 0}, {2, 10, -30, 120}}, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        GkCurves curves(row.input);
        FbxCurveFilterGimbleKiller filter;
        // True even for rows whose keys stay as they are: the answer tells that the curves can be
        // filtered, not that a key will change.
        EXPECT_TRUE(filter.NeedApply(curves.curves, 3, nullptr));
        FbxErrorState status;
        ASSERT_TRUE(filter.ApplyKernels(curves.curves, 3, &status)) << status.GetMessage();
        const std::vector<GkKey> keys = curves.Keys();
        if (!row.expected.empty()) {
            // Stops the test on a wrong count, so the index below stays inside both lists.
            ASSERT_EQ(keys.size(), row.expected.size());
            for (size_t i = 0; i < keys.size(); ++i) {
                EXPECT_NEAR(keys[i].seconds, row.expected[i].seconds, 1e-6);
                EXPECT_NEAR(keys[i].x, row.expected[i].x, 0.02); // the halving blends quaternions linearly
                EXPECT_NEAR(keys[i].y, row.expected[i].y, 0.02);
                EXPECT_NEAR(keys[i].z, row.expected[i].z, 0.02);
            }
        }
        // Each step is small enough or too short to split, and each input key keeps its rotation.
        for (size_t i = 1; i < keys.size(); ++i) {
            const double dx = keys[i].x - keys[i - 1].x, dy = keys[i].y - keys[i - 1].y, dz = keys[i].z - keys[i - 1].z;
            // A step shorter than twice the minimum cannot be cut into two halves of at least the
            // minimum length, so it may keep a large angle, as the 90 degrees within 0.0005 s do.
            const bool shortStep = keys[i].seconds - keys[i - 1].seconds < 2.0 * FbxCurveFilterGimbleKiller::kMinStepSeconds;
            EXPECT_TRUE(dx * dx + dy * dy + dz * dz < 75.0 || shortStep) << "step " << i;
        }
        for (const GkKey& in : row.input) {
            // Without this flag, an input key that the filter dropped would match nothing and go
            // unnoticed.
            bool found = false;
            for (const GkKey& out : keys) {
                if (std::fabs(out.seconds - in.seconds) > 1e-9) continue;
                found = true;
                // Compared as matrices because unrolling may add full turns to the angles; Compare
                // gives 0 when the matrices agree within the tolerance.
                EXPECT_EQ(GkMatrix(out.x, out.y, out.z).Compare(GkMatrix(in.x, in.y, in.z), 1e-4), 0);
            }
            EXPECT_TRUE(found) << in.seconds;
        }
    }
}

TEST(FbxGimbleKiller, RefusesWithMessagesAndSynchronisesFirst)
{
    RotCurve keyed({{0, 1}, {1, 2}}), other({{0, 1}, {1, 2}}), shifted({{0.5, 3}}), empty;
    KFCurve* two[2] = {keyed.curve, other.curve};
    // One curve without keys is enough for the refusal, even though the other two are keyed.
    KFCurve* noKeys[3] = {empty.curve, keyed.curve, other.curve};
    KFCurve* withNull[3] = {keyed.curve, nullptr, other.curve};
    struct Row {
        const char* name;
        KFCurve** curves;
        int32_t count;
        const char* message;
    } rows[] = {
        {"two curves", two, 2, kFbxGimbleNotEnoughCurves},
        {"null curve", withNull, 3, kFbxGimbleNotEnoughCurves},
        {"no keys", noKeys, 3, kFbxGimbleNoKeys},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        FbxCurveFilterGimbleKiller filter;
        FbxErrorState status;
        EXPECT_FALSE(filter.ApplyKernels(row.curves, row.count, &status));
        EXPECT_STREQ(status.GetMessage(), row.message);
    }

    // Curves of different key times: refused without synchronisation, merged with it.
    for (bool synchronize : {false, true}) {
        SCOPED_TRACE(synchronize);
        // x and y have keys at 0 and 1 s, z only at 0.5 s, so synchronizing must give all three
        // curves the times 0, 0.5 and 1.
        RotCurve x({{0, 0}, {1, 0}}), y({{0, 0}, {1, 0}}), z({{0.5, 3}});
        KFCurve* curves[3] = {x.curve, y.curve, z.curve};
        FbxCurveFilterGimbleKiller filter;
        filter.SetSynchronize(synchronize);
        FbxErrorState status;
        EXPECT_EQ(filter.ApplyKernels(curves, 3, &status), synchronize);
        EXPECT_STREQ(status.GetMessage(), synchronize ? "" : kFbxGimbleUnsharedTimes);
        if (synchronize) {
            EXPECT_EQ(x.Times(), (std::vector<double>{0, 0.5, 1}));
            EXPECT_EQ(z.Times(), (std::vector<double>{0, 0.5, 1}));
        }
    }

    // Four quaternion curves: the array check of three refuses them, the quaternion layout takes them and keeps
    // each key on the previous key's side.
    RotCurve qx({{0, 0}, {1, 0}}), qy({{0, 0}, {1, 0}}), qz({{0, 0}, {1, 0}}), qw({{0, 1}, {1, -1}});
    KFCurve* quaternion[4] = {qx.curve, qy.curve, qz.curve, qw.curve};
    FbxCurveFilterGimbleKiller filter;
    // The filter still has its default kind here, which does not accept four curves; only SetKind
    // makes the same array valid.
    EXPECT_FALSE(filter.NeedApply(quaternion, 4, nullptr));
    EXPECT_FALSE(filter.ApplyKernels(quaternion, 4, nullptr));
    filter.SetKind(FbxCurveFilterGimbleKiller::kKindQuaternion);
    EXPECT_TRUE(filter.ApplyKernels(quaternion, 4, nullptr));
    EXPECT_FLOAT_EQ(qw.curve->KeyGetValue(1), 1.0f);
    filter.Reset();
    EXPECT_EQ(filter.GetKind(), 0);
    EXPECT_TRUE(filter.GetSynchronize());
    EXPECT_STREQ(filter.GetName(), "Gimble Killer");
}

TEST(FbxGimbleKiller, WorksOnRotationCurveNodesAndKeepsTheTailAfterABoundedSpan)
{
    // A span over the first two of three keys: the second becomes 190 and the third follows it (200, not -160).
    GkCurves tail({{0, 0, 0, 170}, {1, 0, 0, -170}, {2, 0, 0, -160}});
    FbxCurveFilterGimbleKiller spanned;
    spanned.SetStartTime(FbxTickTime(0));
    spanned.SetStopTime(FbxTickTime(RotTicks(1)));
    ASSERT_TRUE(spanned.ApplyKernels(tail.curves, 3, nullptr));
    const std::vector<GkKey> keys = tail.Keys();
    // The 20 degree step inside the span needs at least one inserted key besides the three given.
    ASSERT_GE(keys.size(), 4u);
    // The key before the last is still the one at 1 s, so the step from 190 to 200 was not
    // divided, although its d of 100 is over the limit: it lies outside the span. The last key
    // only moves by the same 360 degrees as the second, which avoids a jump of 350 degrees.
    EXPECT_NEAR(keys[keys.size() - 2].z, 190.0, 1e-3);
    EXPECT_NEAR(keys.back().z, 200.0, 1e-3);

    FbxManager* manager = FbxManager::Create();
    FbxScene* scene = FbxScene::Create(manager, "scene");
    FbxNode* node = FbxNode::Create(manager, "joint");
    scene->GetRootNode()->AddChild(node);
    // Makes a curve with keys at 0 s and 1 s that runs from 0 to the given value.
    auto keyed = [&](float last) {
        FbxAnimCurve* curve = FbxAnimCurve::CreateIn(scene, "curve");
        curve->KeyAdd(FbxTickTime(0), FbxAnimCurveKey(FbxTickTime(0), 0.0f));
        curve->KeyAdd(FbxTickTime(RotTicks(1)), FbxAnimCurveKey(FbxTickTime(RotTicks(1)), last));
        return curve;
    };
    struct Row {
        const char* name;
        bool rotation;
        int curves;
        const char* message;
    } rows[] = {
        {"translation", false, 3, kFbxGimbleNotRotation},
        {"two rotation curves", true, 2, kFbxGimbleNotEnoughCurves},
        {"no curves", true, 0, kFbxGimbleNotAnimated},
        {"three rotation curves", true, 3, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        FbxAnimCurveNode* curveNode =
                FbxAnimCurveNode::CreateTypedCurveNode(row.rotation ? node->LclRotation : node->LclTranslation, scene);
        ASSERT_NE(curveNode, nullptr);
        // Only the third channel moves, by 9 degrees, so d is 81 and exactly one key has to be
        // inserted.
        for (int c = 0; c < row.curves; ++c) curveNode->ConnectToChannel(keyed(c == 2 ? 9.0f : 0.0f), c);
        FbxCurveFilterGimbleKiller filter;
        FbxErrorState status;
        // An empty message marks the row that must succeed. The translation row has all three
        // curves, so it is the property's kind that gets it refused.
        const bool ok = *row.message == '\0';
        EXPECT_EQ(filter.NeedApplyToCurveNode(curveNode, &status), ok);
        EXPECT_STREQ(status.GetMessage(), row.message);
        // Uses the same status as the check before it, so both calls must report the same message.
        EXPECT_EQ(filter.ApplyToCurveNode(curveNode, &status), ok);
        EXPECT_STREQ(status.GetMessage(), row.message);
        if (ok) {
            EXPECT_EQ(filter.GetKind(), FbxCurveFilterGimbleKiller::kKindEuler);
            FbxAnimCurve* z = curveNode->GetCurve(2);
            ASSERT_EQ(z->KeyGetCount(), 3); // 4.5 degrees inserted at 0.5 s
            EXPECT_NEAR(z->KeyGetValue(1), 4.5, 0.02);
        }
    }
    manager->Destroy();
}

} // namespace
