/*
 * Tests the classic evaluator from the blending of layers through node transforms, limits and
 * targets to the plan that samples a chain of nodes over many times. EvalScene gives each test a
 * manager, a scene with an attached evaluator and one node below the root; a test sets static
 * values, or channel values and curves on layers, then asks for the result at kTime. Expected
 * values are worked out by hand, from separately multiplied matrices or, for the plan, from the
 * evaluator itself. The evaluator caches, so animation changed after a query has to be followed by
 * ClearEvaluationCache or be asked for with the forcing flag that the helpers pass.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <thread>
#include <vector>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <utility>

#include "FbxAnimNodeTestSupport.h"
#include "sdk/fbx/animation/FbxAnimCurve.h"
#include "sdk/fbx/animation/FbxAnimCurveNode.h"
#include "sdk/fbx/animation/FbxAnimEvalClassic.h"
#include "sdk/fbx/animation/FbxAnimEvalClassicPlan.h"
#include "sdk/fbx/animation/FbxAnimEvalClassicTransform.h"
#include "sdk/fbx/animation/FbxAnimStack.h"
#include "sdk/fbx/animation/FbxNodeLimitsHelper.h"
#include "sdk/fbx/animation/FbxPivotConversionRecord.h"
#include "sdk/fbx/core/FbxClassRecords.h"
#include "sdk/fbx/core/FbxDataTypes.h"
#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/core/FbxPropertyValueBlock.h"
#include "sdk/fbx/core/FbxValueConvert.h"
#include "sdk/fbx/scene/FbxAnimLayer.h"
#include "sdk/fbx/scene/FbxNode.h"
#include "sdk/fbx/scene/FbxScene.h"

using namespace Tessarine::fbx;

namespace {

// The animation classes and the evaluator installed for the life of the object; what was there before is put back.
class EvalClasses {
public:
    // The previous allocator is read before the new one is set, since the destructor puts it back.
    // The install function fills a local table, of which only the evaluator's row is registered
    // here.
    EvalClasses()
    {
        mPrevious = FbxRegisteredClassAllocator(FbxClassRow::AnimEvalClassic);
        FbxAllocateCallback rows[FbxRegisteredClassCount] = {};
        FbxInstallAnimationEvalClassAllocators(rows);
        FbxSetRegisteredClassAllocator(FbxClassRow::AnimEvalClassic,
                                       rows[static_cast<int>(FbxClassRow::AnimEvalClassic)]);
    }
    // The body runs before mNodeClasses is destroyed, so the evaluator's row is restored first and
    // the node classes after it, the reverse of the construction order.
    ~EvalClasses() { FbxSetRegisteredClassAllocator(FbxClassRow::AnimEvalClassic, mPrevious); }
    // A copy would restore the same allocator a second time, possibly over one installed in
    // between.
    EvalClasses(const EvalClasses&) = delete;
    EvalClasses& operator=(const EvalClasses&) = delete;

private:
    // As a member it is built before the constructor's body runs, so the animation node classes
    // are in place when the evaluator's allocator is added.
    AnimNodeSupport::AnimationNodeClasses mNodeClasses;
    FbxAllocateCallback mPrevious = nullptr;
};

// Compares x, y and z only; w is not looked at. It serves for positions, matrix rows and Euler
// degrees alike, so the tolerance is absolute.
void EvalExpectVec(const FbxVec4d& actual, double x, double y, double z, double tolerance = 1e-9)
{
    EXPECT_NEAR(actual.x, x, tolerance);
    EXPECT_NEAR(actual.y, y, tolerance);
    EXPECT_NEAR(actual.z, z, tolerance);
}

void EvalExpectMatrix(const FbxAffineMatrix& actual, const FbxAffineMatrix& expected, double tolerance = 1e-9)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(actual.ElementAt(r, c), expected.ElementAt(r, c), tolerance) << "element " << r << c;
}

FbxAffineMatrix EvalTranslation(const FbxVec4d& t)
{
    // Starts from the default matrix, which the tests use as the identity, and fills only the
    // translation row; the expected products below are chained from such matrices.
    FbxAffineMatrix m;
    m.SetTranslationRow(t);
    return m;
}

// A scene with its classic evaluator, a stack of layers and one node below the root.
class EvalScene : public ::testing::Test {
protected:
    void SetUp() override
    {
        manager = FbxManager::Create();
        ASSERT_NE(manager, nullptr);
        scene = FbxScene::Create(manager, "scene");
        evaluator = FbxAnimEvalClassic::CreateIn(scene, "FbxSdkSceneEvaluator");
        ASSERT_NE(evaluator, nullptr);
        scene->AttachEvaluator(evaluator);
        node = MakeNode("node", scene->GetRootNode());
    }
    void TearDown() override { manager->Destroy(); }

    // With a null parent the node is created in the scene but hangs below no other node.
    FbxNode* MakeNode(const char* name, FbxNode* parent)
    {
        FbxNode* made = FbxNode::CreateIn(scene, name);
        if (parent != nullptr) parent->AddChild(made);
        return made;
    }
    // Layer 0 is the base layer and the later ones blend over it in order. Selecting the stack is
    // what makes the evaluator read it. The layers start without members, so none takes part until
    // Animate gives it a curve node.
    FbxAnimStack* MakeStack(int layers)
    {
        FbxAnimStack* stack = FbxAnimStack::CreateIn(scene, "take");
        for (int i = 0; i < layers; ++i) stack->AddMember(FbxAnimLayer::CreateIn(scene, i == 0 ? "Base" : "Layer"));
        scene->SelectAnimStack(stack);
        return stack;
    }
    // A curve node of the property in the layer whose channels (no curves) hold the values.
    FbxAnimCurveNode* Animate(FbxAnimLayer* layer, const FbxObjectProperty& property, double x, double y = 0.0,
                              double z = 0.0)
    {
        // The loop stops at the channel count, so a double property takes x alone and y and z are
        // ignored. The cache is cleared because earlier answers may rest on the old values; a test
        // that connects a curve afterwards has to deal with the cache again.
        FbxAnimCurveNode* curveNode = layer->CreateCurveNode(property);
        EXPECT_NE(curveNode, nullptr);
        const double values[3] = {x, y, z};
        for (uint32_t c = 0; c < curveNode->GetChannelsCount() && c < 3; ++c)
            curveNode->SetChannelValue(int(c), values[c]);
        evaluator->ClearEvaluationCache();
        return curveNode;
    }
    static void SetVector(FbxDouble3Property& property, double x, double y, double z)
    {
        const double v[3] = {x, y, z};
        property.SetValue(v, kFbxDouble3Type);
    }
    FbxVec4d Translation(FbxNode* of)
    {
        return evaluator->GetNodeLocalTranslation(of, kTime, FbxAnimEvaluator::eSourcePivot, false, true);
    }
    FbxAffineMatrix Global(FbxNode* of, bool applyTarget = false)
    {
        return evaluator->GetNodeGlobalTransform(of, kTime, FbxAnimEvaluator::eSourcePivot, applyTarget, true);
    }
    double PropertyValue(const FbxObjectProperty& property)
    {
        FbxPropertyValueBlock* block = evaluator->GetPropertyValue(property, kTime, true);
        // NaN equals nothing, so a missing block or a failed conversion fails the caller's
        // comparison and cannot pass for a value of 0.
        double value = std::numeric_limits<double>::quiet_NaN();
        if (block != nullptr) block->GetValue(&value, kFbxDoubleType);
        return value;
    }
    // An animatable double property on a scene object.
    FbxObjectProperty MakeDouble(const char* name, double value)
    {
        return AnimNodeSupport::MakeAnimatableProperty(manager, scene, name, value);
    }

    // A curve with linear keys (time in ticks, value).
    FbxAnimCurve* MakeCurve(std::initializer_list<std::pair<int64_t, float>> keys)
    {
        return AnimNodeSupport::MakeLinearCurve(scene, keys);
    }

    // One second, that is 24 frames of 1924423250 ticks at 24 fps.
    static inline const FbxTickTime kTime{46186158000LL};
    // Built with the fixture before SetUp runs and destroyed after TearDown, so the allocators are
    // in place for as long as the manager lives.
    EvalClasses classes;
    FbxManager* manager = nullptr;
    FbxScene* scene = nullptr;
    FbxAnimEvalClassic* evaluator = nullptr;
    FbxNode* node = nullptr;
};

// ---- layer blending ----

TEST_F(EvalScene, StaticValueHoldsUntilATakingPartLayerAnimates)
{
    SetVector(node->LclTranslation, 5, 0, 0);
    FbxAnimStack* stack = MakeStack(2);
    // Both layers are still empty, so the stack contributes nothing.
    EvalExpectVec(Translation(node), 5, 0, 0);

    // Only a muted layer animates it: the static value stays.
    FbxAnimLayer* upper = stack->GetLayer(1);
    upper->Mute.Set(true);
    Animate(upper, node->LclTranslation, 9, 9, 9);
    EvalExpectVec(Translation(node), 5, 0, 0);

    // The base layer animates it: every axis takes its channel, the static value no longer contributes.
    Animate(stack->GetLayer(0), node->LclTranslation, 1, 2, 3);
    EvalExpectVec(Translation(node), 1, 2, 3);

    // The infinite time and an evaluator without a stack give the static value.
    EvalExpectVec(evaluator->GetNodeLocalTranslation(node, FbxTickTime(INT64_MAX), FbxAnimEvaluator::eSourcePivot,
                                                     false, true),
                  5, 0, 0);
    scene->SelectAnimStack(nullptr);
    FbxAnimEvalClassic* loose = FbxAnimEvalClassic::Create(manager, "loose");
    // An evaluator is working state and is not written out with the scene.
    EXPECT_FALSE(loose->GetObjectFlags(FbxObject::FlagSavable));
    EvalExpectVec(loose->GetNodeLocalTranslation(node, kTime), 5, 0, 0);
}

TEST_F(EvalScene, TranslationBlendModesOverTheBaseLayer)
{
    FbxAnimStack* stack = MakeStack(2);
    Animate(stack->GetLayer(0), node->LclTranslation, 10);
    FbxAnimLayer* upper = stack->GetLayer(1);
    Animate(upper, node->LclTranslation, 4);
    upper->Weight.Set(50.0);
    // Half of the upper layer's 4 is 2. Mode 0 adds it to the base (10 + 2 = 12), mode 1 drops the
    // base (2), mode 2 mixes by weight (10 x 0.5 + 4 x 0.5 = 7), and mode 7, which is no known
    // mode, leaves the base value of 10.
    const struct {
        int32_t mode;
        double expected;
    } rows[] = {{0, 12.0}, {1, 2.0}, {2, 7.0}, {7, 10.0}};
    for (const auto& row : rows) {
        upper->BlendMode.Set(row.mode);
        EXPECT_DOUBLE_EQ(Translation(node).x, row.expected) << "mode " << row.mode;
    }
}

TEST_F(EvalScene, MultiplicativeScalingBlendModes)
{
    FbxAnimStack* stack = MakeStack(2);
    Animate(stack->GetLayer(0), node->LclScaling, 2, 2, 2);
    FbxAnimLayer* upper = stack->GetLayer(1);
    Animate(upper, node->LclScaling, 3, 3, 3);
    // At full weight mode 0 multiplies the layers (2 x 3 = 6), while modes 1 and 2 both end at the
    // upper layer's 3, because a full mix leaves nothing of the base.
    const struct {
        int32_t mode;
        double expected;
    } rows[] = {{0, 6.0}, {1, 3.0}, {2, 3.0}};
    for (const auto& row : rows) {
        upper->BlendMode.Set(row.mode);
        const FbxVec4d s = evaluator->GetNodeLocalScaling(node, kTime, FbxAnimEvaluator::eSourcePivot, false, true);
        EvalExpectVec(s, row.expected, row.expected, row.expected, 1e-12);
    }
    // Additive accumulation combines scalings like any other value.
    upper->ScaleAccumulationMode.Set(1);
    upper->BlendMode.Set(0);
    // Now 2 + 3 = 5 where the multiplying accumulation gave 6.
    EXPECT_DOUBLE_EQ(evaluator->GetNodeLocalScaling(node, kTime, FbxAnimEvaluator::eSourcePivot, false, true).x, 5.0);
}

TEST_F(EvalScene, BaseLayerWeightCountsForPropertiesButNotForNodeTransforms)
{
    FbxAnimStack* stack = MakeStack(1);
    FbxAnimLayer* base = stack->GetLayer(0);
    base->Weight.Set(50.0);
    Animate(base, node->LclTranslation, 10);
    FbxObjectProperty value = MakeDouble("Value", 3.0);
    Animate(base, value, 10);
    // The node's translation takes the base layer's 10 in full, while the plain property gets 10 x
    // 0.5 = 5. Its static 3 plays no part once the layer animates it.
    EXPECT_DOUBLE_EQ(Translation(node).x, 10.0);
    EXPECT_DOUBLE_EQ(PropertyValue(value), 5.0);
}

TEST_F(EvalScene, AnimatedLayerWeightIsReadAtTheTime)
{
    FbxAnimStack* stack = MakeStack(2);
    Animate(stack->GetLayer(0), node->LclTranslation, 10);
    FbxAnimLayer* upper = stack->GetLayer(1);
    Animate(upper, node->LclTranslation, 4);
    FbxAnimCurveNode* weightNode = Animate(upper, upper->Weight, 100);
    // The curve takes over from the channel's own 100. It rises from 0 to 100 over twice kTime and
    // so gives 50 at kTime; a weight read from the channel value would lead to 14 and not 12.
    ASSERT_TRUE(weightNode->ConnectToChannel(MakeCurve({{0, 0.0f}, {2 * kTime.Get(), 100.0f}}), 0));
    // Animate cleared the cache before the curve was connected, so it has to be cleared once more.
    evaluator->ClearEvaluationCache();
    // Weight 50 at the time: 10 + 4 x 0.5.
    EXPECT_NEAR(Translation(node).x, 12.0, 1e-5);
}

TEST_F(EvalScene, BypassBitTwelveOverridesDoubleProperties)
{
    FbxAnimStack* stack = MakeStack(2);
    FbxObjectProperty value = MakeDouble("Value", 0.0);
    Animate(stack->GetLayer(0), value, 10);
    FbxAnimLayer* upper = stack->GetLayer(1);
    Animate(upper, value, 4);
    upper->Weight.Set(50.0);
    upper->BlendMode.Set(0);
    EXPECT_DOUBLE_EQ(PropertyValue(value), 12.0);
    // With the bypass set for doubles the layer overrides although its mode is still 0: 4 x 0.5 =
    // 2 in place of 10 + 2 = 12.
    upper->SetBlendModeBypass(kFbxDoubleType, true);
    EXPECT_DOUBLE_EQ(PropertyValue(value), 2.0);
    // Node translations are three doubles: the double bit leaves them additive.
    Animate(stack->GetLayer(0), node->LclTranslation, 10);
    Animate(upper, node->LclTranslation, 4);
    EXPECT_DOUBLE_EQ(Translation(node).x, 12.0);
}

TEST_F(EvalScene, PropertiesOutsideTheLayersOrOfOtherTypes)
{
    FbxAnimStack* stack = MakeStack(2);
    FbxObjectProperty value = MakeDouble("Value", 3.0);
    // No layer holds a curve node for the property yet, so its static 3 comes back.
    EXPECT_DOUBLE_EQ(PropertyValue(value), 3.0);
    // A layer without members does not take part; its curve node would count otherwise.
    FbxAnimLayer* empty = FbxAnimLayer::CreateIn(scene, "Empty");
    stack->AddMember(empty);
    EXPECT_FALSE(FbxAnimEvalClassic::LayerTakesPart(empty));
    Animate(stack->GetLayer(0), value, 4);
    EXPECT_TRUE(FbxAnimEvalClassic::LayerTakesPart(stack->GetLayer(0)));
    // The channel's 4 replaces the static 3; the empty layer on top changes nothing.
    EXPECT_DOUBLE_EQ(PropertyValue(value), 4.0);

    // A text property is not evaluated: its record stays unmarked.
    FbxObject* holder = FbxObject::Create(manager, "holder");
    FbxObjectProperty text = FbxObjectProperty::Create(holder, FbxDataTypeHandle(FbxDataTypeIndex::KString), "Text");
    // The call still returns a record for a type it cannot evaluate, so a caller has to look at
    // evaluated and value before using it.
    FbxPropertyEvalEntry* record = evaluator->GetPropertyEvaluationRecord(text, kTime);
    ASSERT_NE(record, nullptr);
    EXPECT_FALSE(record->evaluated);
    EXPECT_EQ(record->value, nullptr);
}

TEST_F(EvalScene, WholeRotationsBlendThroughQuaternions)
{
    FbxAnimStack* stack = MakeStack(2);
    Animate(stack->GetLayer(0), node->LclRotation, 0, 0, 30);
    FbxAnimLayer* upper = stack->GetLayer(1);
    Animate(upper, node->LclRotation, 0, 0, 60);
    upper->Weight.Set(50.0);
    // All turns are about z, so the angles can be added by hand. Mode 0 gives 30 + 60 x 0.5 = 60,
    // mode 1 gives 60 x 0.5 = 30 without the base, and mode 2 gives the half-way angle 45. The
    // unknown mode 5 also gives 30, but there it is the base layer's own angle. Accumulation 1
    // must agree with accumulation 0 here.
    const struct {
        int32_t accumulation;
        int32_t mode;
        double z;
    } rows[] = {{0, 0, 60.0}, {0, 1, 30.0}, {0, 2, 45.0}, {1, 0, 60.0}, {1, 2, 45.0}, {0, 5, 30.0}};
    for (const auto& row : rows) {
        upper->RotationAccumulationMode.Set(row.accumulation);
        upper->BlendMode.Set(row.mode);
        const FbxVec4d r = evaluator->GetNodeLocalRotation(node, kTime, FbxAnimEvaluator::eSourcePivot, false, true);
        SCOPED_TRACE(testing::Message() << "accumulation " << row.accumulation << " mode " << row.mode);
        EvalExpectVec(r, 0, 0, row.z, 1e-9);
    }
}

TEST(EvalQuaternion, ScaleAngleClampsAndSlerpHandlesOpposites)
{
    // w a rounding step past 1: the angle is 0 and the quaternion stays finite and unchanged.
    FbxQuat past(1e-17, 0.0, 0.0, std::nextafter(1.0, 2.0));
    // An arc cosine of a value past 1 is NaN, and rounding can push the w of a unit quaternion
    // that far; without clamping the NaN would spread into every component.
    FbxAnimEvalClassic::ScaleQuaternionAngle(past, 0.5);
    EXPECT_TRUE(std::isfinite(past.w) && std::isfinite(past.x));
    EXPECT_EQ(past.w, std::nextafter(1.0, 2.0));
    FbxQuat negative(0.0, 0.0, 0.0, std::nextafter(-1.0, -2.0));
    FbxAnimEvalClassic::ScaleQuaternionAngle(negative, 0.5);
    // On the negative side only finiteness is asked for, not a particular value.
    EXPECT_TRUE(std::isfinite(negative.w) && std::isfinite(negative.z));

    // 90 degrees about z halved is 45.
    FbxQuat quarter(0.0, 0.0, std::sin(M_PI / 4), std::cos(M_PI / 4));
    // A quaternion holds half the angle: 90 degrees is stored as the sine and cosine of 45, and
    // after halving the turn they must be those of 22.5 degrees.
    FbxAnimEvalClassic::ScaleQuaternionAngle(quarter, 0.5);
    EXPECT_NEAR(quarter.z, std::sin(M_PI / 8), 1e-12);
    EXPECT_NEAR(quarter.w, std::cos(M_PI / 8), 1e-12);

    FbxQuat out;
    const FbxQuat identity;
    const FbxQuat negation(0.0, 0.0, 0.0, -1.0);
    // The two quaternions stand for the same rotation and have no axis to turn about. The result
    // is exactly the second one, here with t = 0.3.
    FbxAnimEvalClassic::QuaternionSlerp(out, identity, negation, 0.3);
    EXPECT_EQ(out.w, -1.0);

    // Other opposite pairs turn through a perpendicular quaternion, from the first (t = 0) to the second (t = 1).
    const FbxQuat from(0.6, 0.0, 0.0, 0.8);
    // Since 0.36 + 0.64 = 1 both are of unit length and their dot product is -1. The sine that the
    // usual formula divides by is then 0, so this pair needs a path of its own.
    const FbxQuat to(-0.6, 0.0, 0.0, -0.8);
    FbxAnimEvalClassic::QuaternionSlerp(out, from, to, 0.0);
    EXPECT_NEAR(out.x, 0.6, 1e-12);
    EXPECT_NEAR(out.w, 0.8, 1e-12);
    FbxAnimEvalClassic::QuaternionSlerp(out, from, to, 1.0);
    EXPECT_NEAR(out.x, -0.6, 1e-12);
    EXPECT_NEAR(out.w, -0.8, 1e-12);
    FbxAnimEvalClassic::QuaternionSlerp(out, from, to, 0.25);
    // Between the ends only the length is checked, because many perpendicular paths join two
    // opposite quaternions.
    EXPECT_NEAR(out.Length(), 1.0, 1e-12);

    // Near-equal quaternions interpolate linearly; a negative dot product takes the shorter arc.
    FbxAnimEvalClassic::QuaternionSlerp(out, identity, FbxQuat(0.0, 0.0, -std::sin(M_PI / 4), -std::cos(M_PI / 4)),
                                        0.5);
    // The second quaternion is the negated form of a 90 degree turn about z. On the shorter arc
    // the middle is a 45 degree turn, so z is the sine of 22.5 degrees; the absolute value and the
    // division leave the result's sign and length open.
    EXPECT_NEAR(std::fabs(out.z) / out.Length(), std::sin(M_PI / 8), 1e-12);
}

// ---- node transforms ----

TEST_F(EvalScene, RootAndChildOfARotatedParent)
{
    SetVector(node->LclTranslation, 1, 2, 3);
    EvalExpectMatrix(Global(node), EvalTranslation(FbxVec4d(1, 2, 3)));
    EvalExpectMatrix(evaluator->GetNodeLocalTransform(node, kTime), EvalTranslation(FbxVec4d(1, 2, 3)));

    FbxNode* parent = MakeNode("parent", scene->GetRootNode());
    SetVector(parent->LclTranslation, 10, 0, 0);
    SetVector(parent->LclRotation, 0, 0, 90);
    FbxNode* child = MakeNode("child", parent);
    SetVector(child->LclTranslation, 1, 0, 0);
    // The parent's quarter turn about z takes the child's (1, 0, 0) to (0, 1, 0), and its
    // translation adds 10 in x.
    EvalExpectVec(Global(child).GetTranslation(), 10, 1, 0);
    // The local transform leaves the parent out, so the child's own offset comes back unturned.
    EvalExpectVec(evaluator->GetNodeLocalTransform(child, kTime, FbxAnimEvaluator::eSourcePivot, false, true)
                          .GetTranslation(),
                  1, 0, 0);
}

TEST_F(EvalScene, PivotsOffsetsAndPrePostRotationMatchTheFullProduct)
{
    SetVector(node->LclTranslation, 1, -2, 3);
    SetVector(node->LclRotation, 20, -35, 50);
    SetVector(node->LclScaling, 2, 0.5, 1.5);
    // The vectors all differ, so leaving out a factor or swapping two of them changes the product
    // and shows up in the comparison.
    const FbxVec4d roff(0.5, 0.25, -1), rp(1, 2, 3), pre(10, 0, 30), post(0, -15, 5), soff(-0.5, 1, 0), sp(0.25, -1, 2);
    node->AssignPivotRotationOffset(0, roff);
    node->AssignPivotRotationPivot(0, rp);
    node->SetPreRotation(0, pre);
    node->AssignPivotPostRotation(0, post);
    node->AssignPivotScalingOffset(0, soff);
    node->AssignPivotScalingPivot(0, sp);
    node->AssignPivotRotationOrder(0, 4);

    // Pre- and post-rotation are composed in XYZ (order 0) whatever the node's rotation order is;
    // only the animated rotation uses order 4.
    const auto rotation = [](const FbxVec4d& e) { return FbxNodeTransformEval::EulerMatrix(e, 0); };
    // The rightmost factor acts on a point first: it is moved to the scaling pivot, scaled and
    // moved back, then turned about the rotation pivot, and the translation comes last.
    // Post-rotation enters as its inverse. Exchanging factors breaks the result, since rotations
    // and uneven scalings do not commute.
    const FbxAffineMatrix expected = EvalTranslation(FbxVec4d(1, -2, 3))
                                             .Multiply(EvalTranslation(roff))
                                             .Multiply(EvalTranslation(rp))
                                             .Multiply(rotation(pre))
                                             .Multiply(FbxNodeTransformEval::EulerMatrix(FbxVec4d(20, -35, 50), 4))
                                             .Multiply(rotation(post).Inverse())
                                             .Multiply(EvalTranslation(rp).Inverse())
                                             .Multiply(EvalTranslation(soff))
                                             .Multiply(EvalTranslation(sp))
                                             .Multiply(FbxNodeTransformEval::ScalingMatrix(FbxVec4d(2, 0.5, 1.5)))
                                             .Multiply(EvalTranslation(sp).Inverse());
    EvalExpectMatrix(Global(node), expected);

    // Rotation order 4 (ZXY) against the XYZ composition of single-axis turns: Z first, then X, then Y.
    const FbxAffineMatrix zxy =
            rotation(FbxVec4d(0, -35, 0)).Multiply(rotation(FbxVec4d(20, 0, 0))).Multiply(rotation(FbxVec4d(0, 0, 50)));
    EvalExpectMatrix(FbxNodeTransformEval::EulerMatrix(FbxVec4d(20, -35, 50), 4), zxy);

    // The decomposition helpers undo the record's rotation and translation.
    const FbxNodeTransformRecord& record = node->GetTransformRecord();
    // This matrix already contains pre- and post-rotation, so the conversion back must strip both
    // and read the rest in order 4 to return the original degrees.
    const FbxAffineMatrix lr = FbxNodeTransformEval::RotationMatrix(record, FbxVec4d(20, -35, 50));
    EvalExpectVec(FbxNodeTransformEval::ConvertRotationToLocal(record, lr), 20, -35, 50, 1e-9);
    const FbxAffineMatrix ls = FbxNodeTransformEval::ScalingMatrix(FbxVec4d(2, 0.5, 1.5));
    // LocalTranslation folds offsets and pivots into the translation, and they depend on rotation
    // and scaling. Undoing it therefore needs the same lr and ls that went in.
    EvalExpectVec(FbxNodeTransformEval::ConvertTranslationToLocal(
                          record, FbxNodeTransformEval::LocalTranslation(record, FbxVec4d(1, -2, 3), lr, ls), lr, ls),
                  1, -2, 3);
}

TEST_F(EvalScene, ScalingInheritanceByInheritType)
{
    FbxNode* parent = MakeNode("parent", scene->GetRootNode());
    // Uneven on purpose of the comparison: with equal scaling on all axes, types 0 and 1 would
    // give the same matrix below.
    SetVector(parent->LclScaling, 2, 1, 1);
    FbxNode* child = MakeNode("child", parent);
    SetVector(child->LclRotation, 0, 0, 90);
    // Rows are the images of the child's X and Y axes.
    const struct {
        int32_t type;
        FbxVec4d xAxis;
        FbxVec4d yAxis;
    } rows[] = {
            {0, {0, 2, 0}, {-1, 0, 0}}, // parent rotation, child rotation, parent scaling, child scaling
            {1, {0, 1, 0}, {-2, 0, 0}}, // the plain product of parent and child
            {2, {0, 1, 0}, {-1, 0, 0}}, // the parent's own scaling is not inherited
    };
    // The child's turn alone sends its X axis to (0, 1, 0) and its Y axis to (-1, 0, 0). In type 0
    // the parent's 2 scales along the child's own X before the turn, giving (0, 2, 0). In type 1
    // it scales along the parent's X after the turn, giving (-2, 0, 0) for Y. Type 2 leaves the 2
    // out.
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << "inherit type " << row.type);
        child->InheritType.Set(row.type);
        const FbxAffineMatrix global = Global(child);
        EvalExpectVec(global.RowAt(0), row.xAxis.x, row.xAxis.y, row.xAxis.z);
        EvalExpectVec(global.RowAt(1), row.yAxis.x, row.yAxis.y, row.yAxis.z);
    }
    // RSrs is the plain product of the parent's global matrix and the child's local matrix.
    child->InheritType.Set(1);
    EvalExpectMatrix(Global(child), Global(parent).Multiply(FbxAffineMatrix({0, 0, 0}, {0, 0, 90}, {1, 1, 1})));
}

TEST_F(EvalScene, LimitsApplyOnlyWhileActive)
{
    SetVector(node->LclTranslation, 5, -5, 0.5);
    FbxTransformLimits& limits = node->GetTranslationLimits();
    // Each side of each axis has its own switch. Here x is capped at 2 and y held at -1 or above,
    // while z = 0.5 passes although both vectors hold 0 there, because neither of its switches is
    // on.
    limits.SetMaxEnabled(0, true);
    limits.SetMinEnabled(1, true);
    limits.AssignMaxVector(FbxVec4d(2, 0, 0));
    limits.AssignMinVector(FbxVec4d(0, -1, 0));
    // The limits stay stored on the node but must have no effect until the flag is set.
    node->TranslationActive.Set(false);
    EvalExpectVec(Translation(node), 5, -5, 0.5);
    node->TranslationActive.Set(true);
    EvalExpectVec(Translation(node), 2, -1, 0.5);

    // Scaling and rotation limits: rotation in its own order when that order serves the limits only.
    SetVector(node->LclRotation, 0, 0, 80);
    node->GetRotationLimits().SetMaxEnabled(2, true);
    node->GetRotationLimits().AssignMaxVector(FbxVec4d(0, 0, 45));
    node->RotationActive.Set(true);
    EvalExpectVec(evaluator->GetNodeLocalRotation(node, kTime, FbxAnimEvaluator::eSourcePivot, false, true), 0, 0, 45);
    // With the order (ZYX) serving the limits only, the rotation is built in XYZ but limited as ZYX reads it.
    SetVector(node->LclRotation, 30, 20, 80);
    node->AssignPivotRotationOrder(0, 5);
    node->SetRotationSpaceForLimitOnly(0, true);
    // The result is given in XYZ angles. To see the limit at work it is turned into a matrix and
    // read back as ZYX; there x and y must match the source and only z is cut to 45.
    const FbxVec4d limited = evaluator->GetNodeLocalRotation(node, kTime, FbxAnimEvaluator::eSourcePivot, false, true);
    const FbxVec4d asZyx = FbxNodeTransformEval::EulerOfMatrix(FbxNodeTransformEval::EulerMatrix(limited, 0), 5);
    const FbxVec4d sourceZyx =
            FbxNodeTransformEval::EulerOfMatrix(FbxNodeTransformEval::EulerMatrix(FbxVec4d(30, 20, 80), 0), 5);
    EvalExpectVec(asZyx, sourceZyx.x, sourceZyx.y, 45, 1e-9);
    // Guards against the limit being applied to the XYZ angles directly, which would leave z at
    // exactly 45 here.
    EXPECT_GT(std::fabs(limited.z - 45.0), 1e-3);
}

TEST_F(EvalScene, LookAtTargetsAndTheirFallbackUp)
{
    SetVector(node->LclRotation, 0, 0, 30);
    FbxNode* target = MakeNode("target", scene->GetRootNode());
    SetVector(target->LclTranslation, 0, 0, 5);
    node->AssignLookAtTarget(target);
    // Without applying targets the node keeps its own rotation.
    EvalExpectMatrix(Global(node, false), FbxAffineMatrix({0, 0, 0}, {0, 0, 30}, {1, 1, 1}));
    FbxAffineMatrix aimed = Global(node, true);
    // The X axis points at the target, from the origin to (0, 0, 5), and Y follows the default up.
    // The node's own 30 degrees are gone from the result.
    EvalExpectVec(aimed.RowAt(0), 0, 0, 1);
    EvalExpectVec(aimed.RowAt(1), 0, 1, 0);

    // Straight above: the default up is parallel to the aim and the fallback (0, 0, aim.y) is used.
    SetVector(target->LclTranslation, 0, 5, 0);
    aimed = Global(node, true);
    EvalExpectVec(aimed.RowAt(0), 0, 1, 0);
    EvalExpectVec(aimed.RowAt(1), 0, 0, 1);
    // The third axis completes a right-handed frame: (0, 1, 0) x (0, 0, 1) = (1, 0, 0).
    EvalExpectVec(aimed.RowAt(2), 1, 0, 0);

    // An up-vector node replaces the default up.
    FbxNode* upNode = MakeNode("up", scene->GetRootNode());
    SetVector(upNode->LclTranslation, 3, 0, 0);
    node->AssignUpVectorTarget(upNode);
    // The up direction runs from the node to the up node at (3, 0, 0), which gives (1, 0, 0) for
    // the Y axis.
    aimed = Global(node, true);
    EvalExpectVec(aimed.RowAt(0), 0, 1, 0);
    EvalExpectVec(aimed.RowAt(1), 1, 0, 0);
}

TEST_F(EvalScene, CyclesOfTargetsEndWithoutRecursing)
{
    FbxNode* other = MakeNode("other", scene->GetRootNode());
    SetVector(other->LclTranslation, 4, 0, 0);
    FbxNode* child = MakeNode("child", node);
    SetVector(child->LclTranslation, 0, 0, 2);
    // Two nodes aiming at each other, and a node aiming at its own child.
    node->AssignLookAtTarget(other);
    other->AssignLookAtTarget(node);
    FbxAffineMatrix aimed = Global(other, true);
    // From (4, 0, 0) towards the node at the origin the aim is -X. Finding that position must not
    // start an endless walk between the two nodes.
    EvalExpectVec(aimed.RowAt(0), -1, 0, 0);
    // While a node is being evaluated, a target that leads back to it reads the node's record as it stands: here
    // the child is placed below the node's fresh (identity) record.
    node->AssignLookAtTarget(child);
    // Records left by the query above would otherwise serve as the node's state; the expected aim
    // assumes that its record starts fresh.
    evaluator->ClearEvaluationCache();
    aimed = Global(node, true);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_TRUE(std::isfinite(aimed.ElementAt(r, c)));
    // Below an identity record the child sits at (0, 0, 2), so the aim is +Z.
    EvalExpectVec(aimed.RowAt(0), 0, 0, 1);
}

TEST_F(EvalScene, PivotSetOneIsUsedOnlyForItsCall)
{
    SetVector(node->LclRotation, 0, 0, 90);
    // Only set 1, the destination set, gets a pivot; set 0, which the other queries use, keeps a
    // zero pivot.
    node->AssignPivotRotationPivot(1, FbxVec4d(1, 0, 0));
    const FbxAffineMatrix withSetOne =
            evaluator->GetNodeGlobalTransform(node, kTime, FbxAnimEvaluator::eDestinationPivot, false, true);
    // The pivot stays in place: (1, 0, 0) maps onto itself.
    EvalExpectVec(withSetOne.TransformPoint(FbxVec4d(1, 0, 0)), 1, 0, 0);
    // The pivot borrowed for the call must not stay in the node's record. If it did, the next
    // query would have a translation of (1, 0, 0) - (0, 1, 0) = (1, -1, 0) and not zero.
    EvalExpectVec(node->GetTransformRecord().GetRotationPivot(), 0, 0, 0);
    EvalExpectVec(Global(node).GetTranslation(), 0, 0, 0);
}

// ---- limits helper and pivot conversion ----

TEST_F(EvalScene, LimitsHelperReadsAndAssignsEachKind)
{
    FbxNodeLimitsHelper helper(node);
    for (int32_t kind = 0; kind < 3; ++kind) {
        // The kind is written into x so that each pair can be told from the others: kind 1 stores
        // -1 and 1, kind 2 stores -2 and 2.
        ASSERT_TRUE(helper.SetLimits(kind, FbxVec4d(-kind, -1, -2), FbxVec4d(kind, 1, 2)));
        FbxVec4d minimum, maximum;
        ASSERT_TRUE(helper.GetLimits(kind, minimum, maximum));
        EvalExpectVec(minimum, -kind, -1, -2);
        EvalExpectVec(maximum, kind, 1, 2);
    }
    double stored[3] = {};
    // Read through the node's own property: the 1 written for kind 1 arrives in RotationMax, so
    // kind 1 is the rotation and the helper writes to the node itself.
    node->RotationMax.GetValue(stored, kFbxDouble3Type);
    EXPECT_EQ(stored[0], 1.0);
    FbxVec4d untouched(7, 7, 7);
    // An unknown kind and a null node are both refused, and the output vectors keep what they
    // held.
    EXPECT_FALSE(helper.GetLimits(3, untouched, untouched));
    EXPECT_FALSE(FbxNodeLimitsHelper(nullptr).SetLimits(0, untouched, untouched));
    EvalExpectVec(untouched, 7, 7, 7);
}

TEST(EvalPivotConversion, ConvertedSamplesKeepTheLocalMatrix)
{
    // Source and target records differing in pivots, pre- and post-rotation and rotation order.
    FbxNodeTransformRecord source;
    source.SetRotationPivot(FbxVec4d(1, 2, 0));
    source.SetScalingPivot(FbxVec4d(0, 1, 1));
    source.SetScalingOffset(FbxVec4d(0.5, 0, 0));
    source.SetPreRotation(FbxVec4d(0, 0, 30));
    source.SetPostRotation(FbxVec4d(10, 0, 0));
    source.SetRotationOrder(0);
    FbxNodeTransformRecord target;
    target.SetRotationPivot(FbxVec4d(-1, 0, 2));
    target.SetPreRotation(FbxVec4d(0, 20, 0));
    target.SetRotationOrder(5);

    // Keeps the turning part of a matrix alone, so that the registered rotation changes carry no
    // translation.
    const auto pure = [](const FbxAffineMatrix& m) {
        FbxAffineMatrix r = m;
        r.SetTranslationRow(FbxVec4d(0, 0, 0, 0));
        return r;
    };
    FbxPivotConversionRecord conversion;
    // The differences are source minus target, here (1, 2, 0) - (-1, 0, 2) = (2, 2, -2). With the
    // sign reversed the converted samples would move away from the source.
    conversion.RegisterChange(FbxPivotConversionRecord::eRotationPivotDifference,
                              EvalTranslation(source.GetRotationPivot() - target.GetRotationPivot()));
    conversion.RegisterChange(FbxPivotConversionRecord::eScalingPivotDifference,
                              EvalTranslation(source.GetScalingPivot() - target.GetScalingPivot()));
    conversion.RegisterChange(FbxPivotConversionRecord::eScalingOffsetDifference,
                              EvalTranslation(source.GetScalingOffset() - target.GetScalingOffset()));
    conversion.RegisterChange(
            FbxPivotConversionRecord::ePreRotationChange,
            pure(target.GetPreRotationMatrix()).Inverse().Multiply(pure(source.GetPreRotationMatrix())));
    // A record's full rotation is pre x R x inverse post. For both records to give the same one,
    // the target's R must be inverse target pre x source pre x source R x inverse source post x
    // target post. The pair on the left is the pre-rotation change and the pair on the right the
    // post-rotation change, hence their different order.
    conversion.RegisterChange(
            FbxPivotConversionRecord::ePostRotationChange,
            pure(source.GetPostRotationMatrix()).Inverse().Multiply(pure(target.GetPostRotationMatrix())));
    conversion.SetSourceRotations(pure(source.GetPreRotationMatrix()), pure(source.GetPostRotationMatrix()));
    // The samples come in as XYZ angles and must go out as angles that order 5 reads as the same
    // rotation.
    conversion.SetRotationOrders(0, 5);
    // A kind outside the known ones is refused, and the changes registered before it stay.
    EXPECT_FALSE(conversion.RegisterChange(5, FbxAffineMatrix()));
    EXPECT_TRUE(conversion.HasAnyChange());

    // Builds the local matrix that a record and one sample of translation, rotation and scaling
    // stand for, so source and target can be compared by their effect.
    const auto local = [](const FbxNodeTransformRecord& record, const FbxVec4d& t, const FbxVec4d& r,
                          const FbxVec4d& s) {
        const FbxAffineMatrix lr = FbxNodeTransformEval::RotationMatrix(record, r);
        const FbxAffineMatrix ls = FbxNodeTransformEval::ScalingMatrix(s);
        return FbxNodeTransformEval::ComposeGlobal(FbxNodeTransformEval::LocalTranslation(record, t, lr, ls), lr, ls);
    };
    // The first sample is neutral, so only the differences between the records act. The other two
    // add large angles and uneven scaling, which mix with the pivots.
    const FbxVec4d samples[][3] = {{{0, 0, 0}, {0, 0, 0}, {1, 1, 1}},
                                   {{3, -1, 2}, {25, -40, 70}, {2, 0.5, 1}},
                                   {{-2, 4, 1}, {170, 10, -95}, {1, 3, 0.25}}};
    for (const auto& sample : samples) {
        FbxVec4d t, r, s;
        conversion.ConvertSample(sample[0], sample[1], sample[2], t, r, s);
        // Matrices are compared and not angles, because the converted numbers are meant to differ
        // while the transform stays the same.
        EvalExpectMatrix(local(target, t, r, s), local(source, sample[0], sample[1], sample[2]), 1e-9);
    }
}

TEST_F(EvalScene, PivotConversionOfChannelValuesWithoutKeys)
{
    FbxAnimStack* stack = MakeStack(1);
    FbxAnimLayer* base = stack->GetLayer(0);
    FbxAnimCurveNode* t = Animate(base, node->LclTranslation, 1, 0, 0);
    FbxAnimCurveNode* r = Animate(base, node->LclRotation, 0, 0, 90);
    FbxPivotConversionRecord conversion;
    conversion.RegisterChange(FbxPivotConversionRecord::eRotationPivotDifference, EvalTranslation(FbxVec4d(1, 0, 0)));
    // Active limits are handed in for the translation only; the scaling curve node below is null,
    // as a node need not animate all three.
    FbxTransformLimits active;
    active.SetActive(true);
    conversion.SetLimits(active, FbxTransformLimits(), FbxTransformLimits());
    // With no curve node at all there is nothing to convert, and the call says so.
    EXPECT_FALSE(conversion.ConvertCurveNodes(nullptr, nullptr, nullptr));
    ASSERT_TRUE(conversion.ConvertCurveNodes(t, r, nullptr));
    // T + d - R d = (1, 0, 0) + (1, 0, 0) - (0, 1, 0).
    EXPECT_NEAR(t->GetChannelValue(0, 0.0f), 2.0f, 1e-6);
    EXPECT_NEAR(t->GetChannelValue(1, 0.0f), -1.0f, 1e-6);
    EXPECT_NEAR(r->GetChannelValue(2, 0.0f), 90.0f, 1e-4);
    // The flag is raised because the translation's limits are active. The resampling test below
    // sets no limits and finds it down.
    EXPECT_TRUE(conversion.GetTranslationLimitFlag());
}

TEST_F(EvalScene, PivotConversionResamplesKeyedCurves)
{
    FbxAnimStack* stack = MakeStack(1);
    FbxAnimLayer* base = stack->GetLayer(0);
    FbxAnimCurveNode* t = Animate(base, node->LclTranslation, 0, 0, 0);
    FbxAnimCurveNode* r = Animate(base, node->LclRotation, 0, 0, 0);
    ASSERT_TRUE(r->ConnectToChannel(MakeCurve({{0, 0.0f}, {kTime.Get(), 90.0f}}), 2));
    // This curve has one key at 0, so the three keys expected afterwards must come from the time
    // range of the rotation's keys.
    ASSERT_TRUE(t->ConnectToChannel(MakeCurve({{0, 0.0f}}), 0));
    FbxPivotConversionRecord conversion;
    conversion.RegisterChange(FbxPivotConversionRecord::eRotationPivotDifference, EvalTranslation(FbxVec4d(1, 0, 0)));
    EXPECT_FALSE(conversion.ConvertCurveNodes(t, r, nullptr)); // keys but no period
    // Half of the keyed second, which gives samples at 0, at the middle and on the last key.
    conversion.SetSamplingPeriod(FbxTickTime(kTime.Get() / 2));
    ASSERT_TRUE(conversion.ConvertCurveNodes(t, r, nullptr));
    FbxAnimCurve* x = t->GetCurve(0);
    ASSERT_EQ(x->KeyGetCount(), 3);
    // x = d - cos(a) d at 0, 45 and 90 degrees; y (no curve) takes the first sample, -sin(0) = 0.
    const float expected[3] = {0.0f, float(1.0 - std::cos(M_PI / 4)), 1.0f};
    for (int32_t k = 0; k < 3; ++k) {
        EXPECT_EQ(x->KeyGetTime(k).Get(), k * kTime.Get() / 2);
        EXPECT_NEAR(x->KeyGetValue(k), expected[k], 1e-5);
    }
    // The 9 is the answer for a channel that cannot be read, so a 0 here is a value really stored.
    EXPECT_NEAR(t->GetChannelValue(1, 9.0f), 0.0f, 1e-6);
    EXPECT_FALSE(conversion.GetTranslationLimitFlag());
}

} // namespace

// ---- the evaluation plan ----

// A plan of a chain of three nodes answers, at every time of a series, the very global matrices the evaluator
// gives (bit for bit), for scenes that use each input the plan resolves once: curves and curveless channels, a
// curve two channels share, pivots, offsets, pre- and post-rotation and a rotation order, inherit types, limits
// (the rotation's in its own order), layers blended by mode, weight and accumulation, a muted layer, an animated
// layer weight and a quaternion-interpolated rotation. Times run before, between, on and after the keys; the plan
// evaluates them on three threads at once when it allows that.
TEST_F(EvalScene, PlanAnswersTheEvaluatorsGlobalMatrices)
{
    constexpr int64_t second = FbxTickTime::kTicksPerSecond;
    // The flag parallel is what the plan must report about itself, and build equips a fresh chain
    // on a fresh stack.
    struct Case {
        const char* name;
        int layers;
        bool parallel;
        std::function<void(FbxAnimStack* stack, FbxNode** chain)> build;
    };
    auto& self = *this;
    const Case cases[] = {
        {"one layer, pivots and rotation orders", 1, true,
         [&](FbxAnimStack* stack, FbxNode** chain) {
             FbxAnimLayer* base = stack->GetLayer(0);
             SetVector(chain[0]->LclTranslation, 1, 2, 3);
             chain[1]->AssignPivotRotationOffset(0, FbxVec4d(0.5, 0.25, -1));
             chain[1]->AssignPivotRotationPivot(0, FbxVec4d(1, 2, 3));
             chain[1]->SetPreRotation(0, FbxVec4d(10, 0, 30));
             chain[1]->AssignPivotPostRotation(0, FbxVec4d(0, -15, 5));
             chain[1]->AssignPivotScalingPivot(0, FbxVec4d(0.25, -1, 2));
             chain[1]->AssignPivotRotationOrder(0, 4);
             FbxAnimCurveNode* t = self.Animate(base, chain[1]->LclTranslation, 1, 2, 3);
             FbxAnimCurveNode* r = self.Animate(base, chain[1]->LclRotation, 0, 5, 0);
             // One curve drives both the translation's x and the rotation's z. Its first key lies
             // a quarter of a second in, later than those of the other curves, so some samples
             // precede it.
             FbxAnimCurve* shared = self.MakeCurve({{second / 4, 10.0f}, {second, 40.0f}});
             t->ConnectToChannel(shared, 0);
             r->ConnectToChannel(shared, 2);
             r->ConnectToChannel(self.MakeCurve({{0, 5.0f}, {second, -60.0f}}), 0);
             SetVector(chain[2]->LclScaling, 2, 0.5, 1.5);
             FbxAnimCurveNode* s = self.Animate(base, chain[2]->LclScaling, 1, 1, 1);
             s->ConnectToChannel(self.MakeCurve({{0, 1.0f}, {second, 3.0f}}), 1);
             chain[2]->InheritType.Set(1);
         }},
        {"two layers, a muted one, inherit type 2 and limits", 3, true,
         [&](FbxAnimStack* stack, FbxNode** chain) {
             FbxAnimLayer* base = stack->GetLayer(0);
             FbxAnimLayer* upper = stack->GetLayer(1);
             stack->GetLayer(2)->Mute.Set(true);
             // The muted layer's 100 would shift the whole chain, so it shows at once if the plan
             // counts that layer.
             self.Animate(stack->GetLayer(2), chain[0]->LclTranslation, 100, 100, 100);
             upper->Weight.Set(40.0);
             upper->BlendMode.Set(0);
             upper->RotationAccumulationMode.Set(0);
             upper->ScaleAccumulationMode.Set(0);
             FbxAnimCurveNode* baseR = self.Animate(base, chain[0]->LclRotation, 10, 20, 30);
             baseR->ConnectToChannel(self.MakeCurve({{0, 0.0f}, {second, 90.0f}}), 0);
             FbxAnimCurveNode* upperR = self.Animate(upper, chain[0]->LclRotation, 15, -25, 5);
             upperR->ConnectToChannel(self.MakeCurve({{0, 45.0f}, {second, -30.0f}}), 2);
             self.Animate(upper, chain[1]->LclScaling, 2, 3, 0.5);
             self.Animate(base, chain[1]->LclScaling, 1.5, 1, 1);
             FbxAnimCurveNode* t = self.Animate(upper, chain[2]->LclTranslation, 5, -5, 0.5);
             // The upper layer's curve runs from -4 to 6 against a maximum of 2, so early samples
             // pass freely and late ones are cut.
             t->ConnectToChannel(self.MakeCurve({{0, -4.0f}, {second, 6.0f}}), 0);
             chain[2]->InheritType.Set(2);
             FbxTransformLimits& limits = chain[2]->GetTranslationLimits();
             limits.SetMaxEnabled(0, true);
             limits.AssignMaxVector(FbxVec4d(2, 0, 0));
             chain[2]->TranslationActive.Set(true);
             SetVector(chain[2]->LclRotation, 30, 20, 80);
             chain[2]->GetRotationLimits().SetMaxEnabled(2, true);
             chain[2]->GetRotationLimits().AssignMaxVector(FbxVec4d(0, 0, 45));
             chain[2]->RotationActive.Set(true);
             chain[2]->AssignPivotRotationOrder(0, 5);
             chain[2]->SetRotationSpaceForLimitOnly(0, true);
         }},
        {"an animated layer weight", 2, false,
         [&](FbxAnimStack* stack, FbxNode** chain) {
             FbxAnimLayer* upper = stack->GetLayer(1);
             self.Animate(stack->GetLayer(0), chain[1]->LclTranslation, 10);
             self.Animate(upper, chain[1]->LclTranslation, 4);
             FbxAnimCurveNode* weight = self.Animate(upper, upper->Weight, 100);
             // The weight changes with time here, and the plan is expected to refuse parallel
             // evaluation for that.
             weight->ConnectToChannel(self.MakeCurve({{0, 0.0f}, {second, 100.0f}}), 0);
         }},
        {"a quaternion-interpolated rotation", 1, false,
         [&](FbxAnimStack* stack, FbxNode** chain) {
             FbxAnimCurveNode* r = self.Animate(stack->GetLayer(0), chain[0]->LclRotation, 0, 0, 0);
             r->ConnectToChannel(self.MakeCurve({{0, 0.0f}, {second, 120.0f}}), 0);
             r->ConnectToChannel(self.MakeCurve({{0, 10.0f}, {second, -80.0f}}), 1);
             // Set after both curves are connected; such a rotation also keeps the plan from
             // evaluating in parallel.
             r->SetQuaternionInterpolation(1);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FbxNode* chain[3];
        // Nodes are new for each case, so pivots, limits and inherit types from the one before
        // cannot leak in. MakeStack selects the new stack in the same way.
        chain[0] = MakeNode("a", scene->GetRootNode());
        chain[1] = MakeNode("b", chain[0]);
        chain[2] = MakeNode("c", chain[1]);
        FbxAnimStack* stack = MakeStack(c.layers);
        c.build(stack, chain);
        // The builders connect curves after Animate has cleared the cache, and
        // EvaluateGlobalTransform below passes no forcing flag.
        evaluator->ClearEvaluationCache();

        FbxAnimEvalClassicPlan plan;
        // The nodes are given out of hierarchy order, child first, so the plan has to find the
        // parents' order itself. Results are numbered by this list and not by depth.
        ASSERT_TRUE(plan.Prepare({chain[2], chain[0], chain[1]}));
        EXPECT_EQ(plan.EvaluatesInParallel(), c.parallel);
        const int32_t count = 40;
        const int64_t step = second / 16; // from -1/4 s to 2.2 s: before, on, between and after the keys
        const FbxTickTime start(-second / 4);
        // Sampling is finished on this thread before any worker starts. Sample 4 falls on time 0,
        // sample 8 on the quarter second and sample 20 on the full second.
        plan.SampleCurves(start, step, count, 3);
        // One workspace for each time: threads never share one, and all results are still there
        // for the comparison after the join.
        std::vector<FbxAnimEvalClassicPlan::Workspace> workspaces(count);
        std::vector<std::thread> threads;
        const int parts = c.parallel ? 3 : 1;
        for (int p = 0; p < parts; ++p) {
            // The part number is captured by value because the loop goes on changing p while the
            // thread runs. The references stay valid, as all threads are joined within this scope.
            threads.emplace_back([&, p] {
                // The parts split the times without overlap: of three threads, the one with p = 1
                // takes 1, 4, 7 and so on up to 37. A single part takes all 40.
                for (int32_t k = p; k < count; k += parts) plan.Evaluate(k, workspaces[size_t(k)]);
            });
            if (!c.parallel) threads.back().join();
        }
        // A thread already joined above is no longer joinable and is skipped. Any other must be
        // joined here, since destroying a running std::thread ends the program.
        for (std::thread& thread : threads)
            if (thread.joinable()) thread.join();
        for (int32_t k = 0; k < count; ++k) {
            const FbxTickTime time(start.Get() + k * step);
            for (size_t i = 0; i < 3; ++i) {
                // Must list the nodes in the order given to Prepare, because GlobalOf takes an
                // index into that list.
                FbxNode* asked[3] = {chain[2], chain[0], chain[1]};
                // The evaluator is asked only after the workers have ended, and from this thread
                // alone.
                const FbxAffineMatrix expected = asked[i]->EvaluateGlobalTransform(time);
                const FbxAffineMatrix& got = plan.GlobalOf(workspaces[size_t(k)], i);
                for (int e = 0; e < 16; ++e)
                    ASSERT_EQ(got.GetDataConst()[e], expected.GetDataConst()[e])
                            << "frame " << k << " node " << asked[i]->GetName() << " element " << e;
            }
        }
    }
}
