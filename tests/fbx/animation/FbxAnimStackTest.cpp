/*
 * Tests animation stacks, layers, curve nodes and the baking of several layers into the base one,
 * each test on a scene of its own. The plain fixture covers structure: which nodes, channels and
 * curves are created, found, connected and collected. The baking fixture adds a small evaluator
 * that sums the layers of the scene's current stack, so that baked keys can be checked by simple
 * addition. Since this evaluator takes the stack from the scene and not from its caller, the
 * baking tests also watch which stack is current. Its class must be registered before an object of
 * it is requested, and the earlier registration returns after the manager is destroyed.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "FbxAnimNodeTestSupport.h"
#include "sdk/fbx/core/FbxPropertyValueBlock.h"
#include "sdk/fbx/core/FbxTakeRecord.h"
#include "sdk/fbx/core/FbxValueConvert.h"
#include "sdk/fbx/scene/FbxAnimEvaluator.h"
#include "sdk/fbx/scene/FbxNode.h"

using namespace Tessarine::fbx;

namespace {

using StackEnv = AnimNodeSupport::AnimNodeEnv;

// An evaluator that adds, layer by layer of the current stack, the first channel of the property's curve nodes;
// a property without any keeps its value.
class StackSumEvaluator : public FbxAnimEvaluator {
public:
    StackSumEvaluator(FbxManager* manager, const char* name) : FbxAnimEvaluator(manager, name) {}
    // The same row under which StackBakeEnv registers this class, so the id an evaluator reports
    // matches the one it was created by.
    FbxClassHandle GetClassId() const override { return FbxRegisteredClassId(FbxClassRow::AnimEvalClassic); }

    // The local translation sums the "Lcl Translation" curve nodes of the layers; rotation and scaling stay (1, 2, 3)
    // and (4, 5, 6).
    void EvaluateNodeTransform(FbxNodeEvalEntry& record, FbxObject* object, const FbxTickTime& time, EPivotSet,
                               bool) override
    {
        // Needs a node that belongs to a scene with a current stack.
        FbxNode* node = FbxNode::Cast(object);
        auto* stack = static_cast<FbxAnimStack*>(static_cast<FbxScene*>(node->GetScene())->GetCurrentAnimStack());
        // The layers are added to this, so it must start at zero; a result left in the record by
        // an earlier evaluation would be counted again.
        record.localTranslation = FbxVec4d(0.0, 0.0, 0.0, 0.0);
        for (int32_t l = 0; l < stack->GetLayerCount(); ++l) {
            auto* curveNode =
                    static_cast<FbxAnimCurveNode*>(node->LclTranslation.GetCurveNodeInLayer(stack->GetLayer(l)));
            double channels[3] = {};
            // A layer whose channels cannot be evaluated adds nothing, and the sum goes on with
            // the next one.
            if (!FbxAnimCurveNode::EvaluateChannels(curveNode, channels, 3, time)) continue;
            record.localTranslation.x += channels[0];
            record.localTranslation.y += channels[1];
            record.localTranslation.z += channels[2];
        }
        record.localRotation = FbxVec4d(1.0, 2.0, 3.0, 0.0);
        record.localScaling = FbxVec4d(4.0, 5.0, 6.0, 0.0);
        record.evaluated = true;
    }
    // For "Value" at tick 10 the base layer gives 10 and the second layer 5, so the record
    // receives 15.
    void EvaluatePropertyValue(FbxPropertyEvalEntry& record, const FbxObjectProperty& property,
                               const FbxTickTime& time) override
    {
        auto* scene = static_cast<FbxScene*>(property.GetOwnerObject()->GetScene());
        auto* stack = static_cast<FbxAnimStack*>(scene->GetCurrentAnimStack());
        double value = 0.0;
        bool animated = false;
        // Without a current stack the loop does not run and the property's own value is used
        // below.
        for (int32_t l = 0; stack != nullptr && l < stack->GetLayerCount(); ++l) {
            auto* node = static_cast<FbxAnimCurveNode*>(property.GetCurveNodeInLayer(stack->GetLayer(l)));
            // Room for a matrix, the widest node in these tests. The count passed on is a
            // capacity: a node with fewer channels is accepted, one with more is refused, as
            // CurveNodeCurvesPerChannel shows.
            double channels[16] = {};
            if (node == nullptr || !FbxAnimCurveNode::EvaluateChannels(node, channels, 16, time)) continue;
            value += channels[0];
            animated = true;
        }
        // The flag decides, not a sum of zero: "Value" at tick 0 of the base curve is animated and
        // still gives 0 from that layer.
        if (!animated) value = property.GetDouble();
        // The first evaluation creates the block; later ones write into the block the record
        // already holds.
        if (record.value == nullptr) record.value = FbxPropertyValueBlock::Create(&value, kFbxDoubleType);
        else record.value->SetValue(&value, kFbxDoubleType);
        record.evaluated = true;
    }
};

// A scene with a summing evaluator and a two-layer take that is ready to be baked.
class StackBakeEnv : public StackEnv {
protected:
    void SetUp() override
    {
        // The row's allocator is saved and replaced before the base SetUp creates the manager, so
        // CreateObject below, which asks for the same class id, makes a StackSumEvaluator.
        previous = FbxRegisteredClassAllocator(FbxClassRow::AnimEvalClassic);
        FbxSetRegisteredClassAllocator(FbxClassRow::AnimEvalClassic, &FbxObject::AllocateObject<StackSumEvaluator>);
        StackEnv::SetUp();
        evaluator = static_cast<FbxAnimEvaluator*>(
                manager->CreateObject(FbxRegisteredClassId(FbxClassRow::AnimEvalClassic), "evaluator"));
        ASSERT_NE(evaluator, nullptr);

        BuildTake();
    }
    // "Value" is keyed 0 -> 0, 20 -> 20 in the base layer and held at 5 in the second; "Other" is animated in the
    // base layer only.
    void BuildTake()
    {
        // Each call makes a new take and new properties and points the members at them, so a test
        // can call this again after a bake has used up the layers. The earlier take stays in the
        // scene.
        stack = MakeStack("take", 2);
        value = MakeAnimatable("Value", 0.0);
        other = MakeAnimatable("Other", 1.0);
        base = stack->GetLayer(0);
        FbxAnimCurveNode* baseNode = base->CreateCurveNode(value);
        // The curve rises by one per tick, so up to tick 20 its value equals the time. With the 5
        // of the second layer, tick 5 sums to 10.
        baseNode->ConnectToChannel(MakeCurve({{0, 0.0f}, {20, 20.0f}}), 0);
        FbxAnimCurveNode* upperNode = stack->GetLayer(1)->CreateCurveNode(value);
        upperNode->ConnectToChannel(MakeCurve({{0, 5.0f}}), 0);
        otherNode = base->CreateCurveNode(other);
        otherNode->ConnectToChannel(MakeCurve({{0, 1.0f}, {10, 2.0f}}), 0);
    }
    void TearDown() override
    {
        // The manager goes first, while the evaluator's class is still registered. The base
        // fixture restores only its own three rows, so this one is put back here.
        StackEnv::TearDown();
        FbxSetRegisteredClassAllocator(FbxClassRow::AnimEvalClassic, previous);
    }

    // What the row held before SetUp; TearDown hands it back.
    FbxAllocateCallback previous = nullptr;
    // Made through the manager and not connected to the scene, which a test has to do itself if it
    // needs the evaluator to find its scene.
    FbxAnimEvaluator* evaluator = nullptr;
    // This and the members below describe the take of the latest BuildTake call.
    FbxAnimStack* stack = nullptr;
    FbxAnimLayer* base = nullptr;
    FbxObjectProperty value;
    FbxObjectProperty other;
    // Kept so that a test can check that a bake leaves this very node in place.
    FbxAnimCurveNode* otherNode = nullptr;
};

// ---- stacks ----

TEST_F(StackEnv, StackResetFromTakeRecords)
{
    // A take record reaches a stack in two ways, both tried here: passed straight to Reset, or
    // stored in the scene and matched by name.
    FbxAnimStack* stack = MakeStack("take", 1);
    FbxTakeRecord record;
    record.description = "walk";
    record.localTimeSpan.Set(FbxTickTime(10), FbxTickTime(20));
    // The spans differ at both ends, so swapping local and reference would fail. The negative
    // start must come through unchanged.
    record.referenceTimeSpan.Set(FbxTickTime(-5), FbxTickTime(30));
    stack->Reset(&record);
    FbxText description;
    stack->Description.Get(description);
    EXPECT_STREQ(description.GetChars(), "walk");
    EXPECT_EQ(stack->GetLocalTimeSpan(), FbxTickTimeSpan(FbxTickTime(10), FbxTickTime(20)));
    EXPECT_EQ(stack->GetReferenceTimeSpan(), FbxTickTimeSpan(FbxTickTime(-5), FbxTickTime(30)));

    // A take record stored in the document resets the stack of its name.
    ASSERT_TRUE(scene->CreateAnimStack("Take 001"));
    // Only name and description change; the spans set above stay in the record, hence the same
    // reference span is expected of the stored stack.
    record.name = "Take 001";
    record.description = "run";
    ASSERT_TRUE(scene->StoreTakeRecord(record));
    auto* stored = static_cast<FbxAnimStack*>(scene->RootProperty().FindSrcObjectMatching(
            FbxObjectQuery::ObjectType(FbxAnimStack::StaticClassId()), "Take 001"));
    ASSERT_NE(stored, nullptr);
    stored->Description.Get(description);
    EXPECT_STREQ(description.GetChars(), "run");
    EXPECT_EQ(stored->GetReferenceTimeSpan(), FbxTickTimeSpan(FbxTickTime(-5), FbxTickTime(30)));

    // A null record clears what the first Reset wrote: the description becomes empty and both
    // spans go back to their defaults.
    stack->Reset(nullptr);
    stack->Description.Get(description);
    EXPECT_STREQ(description.GetChars(), "");
    EXPECT_EQ(stack->GetLocalTimeSpan(), FbxTickTimeSpan());
    EXPECT_EQ(stack->GetReferenceTimeSpan(), FbxTickTimeSpan());
}

TEST_F(StackEnv, StackDestroyedWhileCurrentLeavesNoCurrentStack)
{
    FbxAnimStack* first = MakeStack("first", 1);
    FbxAnimStack* second = MakeStack("second", 1);
    scene->SelectAnimStack(second);
    EXPECT_EQ(scene->GetCurrentAnimStack(), second);
    second->Destroy();
    // Peek reports that no stack is current, while GetCurrentAnimStack answers with the one that
    // is left. Peek is asked first so that this fallback cannot influence its answer.
    EXPECT_EQ(scene->PeekCurrentAnimStack(), nullptr);
    EXPECT_EQ(scene->GetCurrentAnimStack(), first);
}

// ---- layers ----

TEST_F(StackEnv, LayerBlendModeBypassMask)
{
    FbxAnimLayer* layer = FbxAnimLayer::Create(manager, "layer");
    // Reads the stored bits anew at each call, so the checks see the property itself as well as
    // what GetBlendModeBypass makes of it.
    const auto mask = [&] {
        uint64_t bits = 0;
        layer->BlendModeBypass.Get(bits);
        return bits;
    };
    layer->SetBlendModeBypass(12, true);
    EXPECT_EQ(mask(), uint64_t{1} << 12);
    EXPECT_TRUE(layer->GetBlendModeBypass(12));
    // These lie just outside 1 to 24: setting them changes no bit, and asking for them answers
    // false.
    for (int32_t outside : {0, 25, -1}) {
        layer->SetBlendModeBypass(outside, true);
        EXPECT_EQ(mask(), uint64_t{1} << 12) << outside;
        EXPECT_FALSE(layer->GetBlendModeBypass(outside));
    }
    // 24 stands for all types at once: it fills bits 0 to 23, giving 0x00FFFFFF. Bit 24 itself is
    // not stored, so asking for 24 still answers false.
    layer->SetBlendModeBypass(24, true);
    EXPECT_EQ(mask(), 0x00FFFFFFu);
    EXPECT_FALSE(layer->GetBlendModeBypass(24));
    EXPECT_TRUE(layer->GetBlendModeBypass(1));
    EXPECT_TRUE(layer->GetBlendModeBypass(23));
    // Clears bit 3 alone, worth 8, so the last hex digit goes from F to 7.
    layer->SetBlendModeBypass(3, false);
    EXPECT_EQ(mask(), 0x00FFFFF7u);
    layer->SetBlendModeBypass(24, false);
    EXPECT_EQ(mask(), 0u);

    // Values other than the defaults, so that Reset has something to undo in each of the four
    // properties.
    layer->Weight.Set(40.0);
    layer->Mute.Set(true);
    layer->BlendMode.Set(2);
    layer->SetBlendModeBypass(5, true);
    layer->Reset();
    double weight = 0.0;
    layer->Weight.Get(weight);
    EXPECT_DOUBLE_EQ(weight, 100.0);
    EXPECT_FALSE(layer->Mute.GetBool());
    EXPECT_EQ(layer->BlendMode.GetInt(), 0);
    EXPECT_EQ(mask(), 0u);
}

TEST_F(StackEnv, LayerCreatesCurveNodesForAnimatableProperties)
{
    FbxAnimStack* stack = MakeStack("take", 1);
    FbxAnimLayer* layer = stack->GetLayer(0);
    FbxObjectProperty plain = MakeAnimatable("Plain", 2.0);
    // Flag 2 is what MakeAnimatable sets; without it the layer refuses to create a curve node,
    // just as it does for an invalid property.
    plain.ModifyFlag(2, false);
    EXPECT_EQ(layer->CreateCurveNode(plain), nullptr);
    EXPECT_EQ(layer->CreateCurveNode(FbxObjectProperty()), nullptr);
    FbxObjectProperty animatable = MakeAnimatable("Speed", 2.0);
    // Created in the manager and connected to no scene, so it makes no node even for an animatable
    // property.
    FbxAnimLayer* loose = FbxAnimLayer::Create(manager, "loose");
    EXPECT_EQ(loose->CreateCurveNode(animatable), nullptr);

    EXPECT_EQ(animatable.GetCurveNodeInLayer(layer), nullptr);
    EXPECT_FALSE(animatable.IsAnimated());
    // The second argument asks for the node to be created; the lookup without it found none.
    auto* node = static_cast<FbxAnimCurveNode*>(animatable.GetCurveNodeInLayer(layer, true));
    ASSERT_NE(node, nullptr);
    // Creation sets flag 4 on the property and makes the node a source of both the layer and the
    // property. Later lookups then return this same node, and the layer's count stays at one.
    EXPECT_TRUE(animatable.GetFlag(4));
    EXPECT_TRUE(layer->RootProperty().IsConnectedSrcObject(node));
    EXPECT_TRUE(animatable.IsConnectedSrcObject(node));
    EXPECT_EQ(node->GetConnectedProperty(0), animatable);
    EXPECT_EQ(animatable.GetCurveNodeInLayer(layer), node);
    EXPECT_EQ(animatable.GetCurveNode(), node);
    EXPECT_EQ(layer->GetCurveNodeCount(), 1);

    // The property's curve on a channel, made on demand with the channel's value as default.
    EXPECT_EQ(animatable.GetCurve(layer, "Speed", nullptr, false), nullptr);
    auto* curve = static_cast<FbxAnimCurve*>(animatable.GetCurve(layer, "Speed", nullptr, true));
    ASSERT_NE(curve, nullptr);
    EXPECT_EQ(node->GetCurve(0), curve);
    EXPECT_FLOAT_EQ(curve->GetDefaultValue(), 2.0f);
    // Creating on demand covers curves, not channels: an unknown channel name gives null even with
    // the last argument true.
    EXPECT_EQ(animatable.GetCurve(layer, "Speed", "Missing", true), nullptr);
    // A curve without keys does not count as animation; the key added next changes the answer.
    EXPECT_FALSE(animatable.IsAnimated(layer));
    curve->KeyAdd(FbxTickTime(0), FbxAnimCurveKey(FbxTickTime(0), 1.0f));
    EXPECT_TRUE(animatable.IsAnimated(layer));
    EXPECT_TRUE(animatable.IsAnimated());
}

// ---- baking ----

TEST_F(StackBakeEnv, BakeSamplesEveryPeriodIntoTheBaseLayer)
{
    // A sampling period and the key times it must produce over ticks 0 to 10.
    struct BakeRow {
        int64_t period;
        std::vector<int64_t> times;
    };
    // A period of 5 lands on the end. A period of 4 does not, so sampling goes one step past 10,
    // to 12, and the whole range is covered.
    const BakeRow rows[] = {{5, {0, 5, 10}}, {4, {0, 4, 8, 12}}};
    for (const BakeRow& row : rows) {
        SCOPED_TRACE(row.period);
        // A bake leaves one layer, and a stack with one layer cannot be baked, so each row needs a
        // fresh take.
        BuildTake();
        FbxAnimStack* elsewhere = MakeStack("elsewhere", 1);
        // The evaluator reads the current stack, so BakeLayers has to make its own stack current
        // while sampling and give this one back at the end.
        scene->SelectAnimStack(elsewhere);
        ASSERT_TRUE(stack->BakeLayers(evaluator, FbxTickTime(0), FbxTickTime(10), FbxTickTime(row.period)));
        EXPECT_EQ(stack->GetLayerCount(), 1);
        EXPECT_EQ(scene->GetCurrentAnimStack(), elsewhere);

        auto* node = static_cast<FbxAnimCurveNode*>(value.GetCurveNodeInLayer(base));
        ASSERT_NE(node, nullptr);
        // One node in total: the one of the second layer no longer hangs on the property.
        EXPECT_EQ(value.GetSrcObjectCountMatching(FbxObjectQuery::ObjectType(FbxAnimCurveNode::StaticClassId())), 1);
        FbxAnimCurve* curve = node->GetCurve(0);
        ASSERT_NE(curve, nullptr);
        ASSERT_EQ(curve->KeyGetCount(), static_cast<int32_t>(row.times.size()));
        for (size_t k = 0; k < row.times.size(); ++k) {
            EXPECT_EQ(curve->KeyGetTime(static_cast<int32_t>(k)).Get(), row.times[k]);
            // The base curve equals the time up to its last key at 20 and holds there; the second
            // layer adds 5. Tick 8 gives 8 + 5 = 13.
            const float expected = static_cast<float>(row.times[k] > 20 ? 20 : row.times[k]) + 5.0f;
            EXPECT_FLOAT_EQ(curve->KeyGetValue(static_cast<int32_t>(k)), expected);
        }
        // Animated in the base layer alone: untouched.
        EXPECT_EQ(other.GetCurveNodeInLayer(base), otherNode);
        // The local span (0, 0) differed from the baked one: it now covers the base layer's keys.
        EXPECT_EQ(stack->GetLocalTimeSpan(), FbxTickTimeSpan(FbxTickTime(0), FbxTickTime(row.times.back())));
    }
}

TEST_F(StackBakeEnv, BakeNodeTranslationsThroughTheNodeQueries)
{
    FbxNode* node = FbxNode::Create(manager, "node");
    scene->RootProperty().ConnectSrcObject(node);
    FbxAnimCurveNode* lower = base->CreateCurveNode(node->LclTranslation);
    FbxAnimCurveNode* upper = stack->GetLayer(1)->CreateCurveNode(node->LclTranslation);
    ASSERT_NE(lower, nullptr);
    ASSERT_NE(upper, nullptr);
    // Each layer animates another axis, Y below and Z above, and X has no curve in either.
    lower->ConnectToChannel(MakeCurve({{0, 0.0f}, {10, 10.0f}}), 1);
    upper->ConnectToChannel(MakeCurve({{0, 0.5f}}), 2);
    // The period equals the span, so the keys fall on ticks 0 and 10 only.
    ASSERT_TRUE(stack->BakeLayers(evaluator, FbxTickTime(0), FbxTickTime(10), FbxTickTime(10)));

    auto* baked = static_cast<FbxAnimCurveNode*>(node->LclTranslation.GetCurveNodeInLayer(base));
    ASSERT_NE(baked, nullptr);
    EXPECT_STREQ(baked->GetName(), "T");
    ASSERT_EQ(baked->GetChannelsCount(), 3u);
    // Rows are X, Y and Z, columns ticks 0 and 10. EvaluatePropertyValue stores a single number
    // from the first channel, so Y rising to 10 can only come from EvaluateNodeTransform.
    const float expected[3][2] = {{0.0f, 0.0f}, {0.0f, 10.0f}, {0.5f, 0.5f}};
    for (int32_t c = 0; c < 3; ++c) {
        FbxAnimCurve* curve = baked->GetCurve(c);
        // X gets a curve with two keys too, although no layer had one for it.
        ASSERT_NE(curve, nullptr);
        ASSERT_EQ(curve->KeyGetCount(), 2);
        EXPECT_FLOAT_EQ(curve->KeyGetValue(0), expected[c][0]) << c;
        EXPECT_FLOAT_EQ(curve->KeyGetValue(1), expected[c][1]) << c;
    }
}

TEST_F(StackBakeEnv, CurveNodeConnectionsRefreshTheSceneEvaluator)
{
    scene->AttachEvaluator(evaluator);
    FbxAnimStack* take = MakeStack("fresh", 1);
    scene->SelectAnimStack(take);
    FbxObjectProperty speed = MakeAnimatable("Speed", 3.0);
    // Starts from -1, which no case here expects, so a read that writes nothing is noticed.
    const auto valueAt = [&](int64_t ticks) {
        double out = -1.0;
        evaluator->GetPropertyValue(speed, FbxTickTime(ticks))->GetValue(&out, kFbxDoubleType);
        return out;
    };
    // Fills the cache for tick 4. The checks below ask for the same tick, so a value that was not
    // refreshed would show up.
    EXPECT_DOUBLE_EQ(valueAt(4), 3.0);
    // A curve node joining the property makes the cached value stale.
    FbxAnimCurveNode* node = FbxAnimCurveNode::CreateTypedCurveNode(speed, scene);
    node->ConnectToChannel(MakeCurve({{0, 8.0f}}), 0);
    // The evaluator looks for the property's nodes layer by layer, so the node needs both links,
    // to the layer and to the property.
    take->GetLayer(0)->RootProperty().ConnectSrcObject(node);
    speed.ConnectSrcObject(node);
    EXPECT_DOUBLE_EQ(valueAt(4), 8.0);
    speed.DisconnectSrcObject(node);
    EXPECT_DOUBLE_EQ(valueAt(4), 3.0);
    EXPECT_EQ(speed.GetAnimationEvaluator(), evaluator);

    // Times are clamped into the current stack's local span; without a scene the answer is 0.
    EXPECT_EQ(evaluator->ValidateTime(FbxTickTime(12)).Get(), 0);
    // Until now the evaluator belonged to no scene, which is why tick 12 gave 0; from here it can
    // reach the current stack and its span.
    scene->RootProperty().ConnectSrcObject(evaluator);
    take->SetLocalTimeSpan(FbxTickTimeSpan(FbxTickTime(0), FbxTickTime(10)));
    // 12 lies past the end and becomes 10, -1 becomes 0, and 7 is inside and stays.
    for (const auto& [time, valid] : {std::pair<int64_t, int64_t>{12, 10}, {-1, 0}, {7, 7}}) {
        EXPECT_EQ(evaluator->ValidateTime(FbxTickTime(time)).Get(), valid) << time;
    }
    scene->AttachEvaluator(nullptr);
    EXPECT_EQ(speed.GetAnimationEvaluator(), nullptr);
}

TEST_F(StackBakeEnv, BakeRefusesWhatItCannotSample)
{
    // With a period of zero or less, sampling would never reach the end.
    for (int64_t period : {0, -5}) {
        EXPECT_FALSE(stack->BakeLayers(evaluator, FbxTickTime(0), FbxTickTime(10), FbxTickTime(period))) << period;
    }
    EXPECT_FALSE(stack->BakeLayers(nullptr, FbxTickTime(0), FbxTickTime(10), FbxTickTime(5)));
    // The distance between these two times does not fit into int64_t, and one key per tick could
    // not be counted.
    EXPECT_FALSE(stack->BakeLayers(evaluator, FbxTickTime(INT64_MIN), FbxTickTime(INT64_MAX), FbxTickTime(1)));
    // The refusals above leave both layers as they were.
    EXPECT_EQ(stack->GetLayerCount(), 2);

    // With one layer there is nothing to merge, so the bake is refused although the arguments are
    // valid.
    FbxAnimStack* single = MakeStack("single", 1);
    EXPECT_FALSE(single->BakeLayers(evaluator, FbxTickTime(0), FbxTickTime(10), FbxTickTime(5)));

    // Layers without curve nodes: nothing to bake, the current stack stays.
    FbxAnimStack* empty = MakeStack("empty", 2);
    // Makes a stack other than the one to be baked current, so a refused bake that had switched
    // stacks would be noticed.
    scene->SelectAnimStack(stack);
    EXPECT_FALSE(empty->BakeLayers(evaluator, FbxTickTime(0), FbxTickTime(10), FbxTickTime(5)));
    EXPECT_EQ(empty->GetLayerCount(), 2);
    EXPECT_EQ(scene->GetCurrentAnimStack(), stack);
}

// ---- curve nodes ----

TEST_F(StackEnv, CurveNodeChannelsFollowThePropertyType)
{
    FbxNode* node = FbxNode::Create(manager, "node");
    scene->RootProperty().ConnectSrcObject(node);
    // Three different values, so that the 2.0 read from channel 1 can only be Y.
    const double translation[3] = {1.0, 2.0, 3.0};
    node->LclTranslation.Set(translation);
    FbxAnimCurveNode* t = FbxAnimCurveNode::CreateTypedCurveNode(node->LclTranslation, scene);
    ASSERT_NE(t, nullptr);
    EXPECT_STREQ(t->GetName(), "T");
    EXPECT_EQ(t->GetLayout(), FbxAnimCurveNode::eLayoutTranslation);
    ASSERT_EQ(t->GetChannelsCount(), 3u);
    EXPECT_STREQ(t->GetChannelName(2), "Z");
    EXPECT_DOUBLE_EQ(t->GetChannel(1).GetDouble(), 2.0);
    EXPECT_EQ(t->GetTypedChannelCount(), 3);

    // The helper stores its value only in a Number, so the 0.0 has no effect and the flag is set
    // separately.
    FbxObjectProperty flag = MakeAnimatable("Visible", 0.0, FbxDataTypeIndex::Bool);
    flag.SetBool(true);
    FbxAnimCurveNode* single = FbxAnimCurveNode::CreateTypedCurveNode(flag, scene);
    // A property of a single value gets one channel, which takes its name, type and value and is
    // itself animatable through flag 2.
    ASSERT_EQ(single->GetChannelsCount(), 1u);
    EXPECT_STREQ(single->GetChannelName(0), "Visible");
    EXPECT_EQ(single->GetChannel(0).GetBasicType(), kFbxBoolType);
    EXPECT_TRUE(single->GetChannel(0).GetBool());
    EXPECT_TRUE(single->GetChannel(0).GetFlag(2));

    FbxAnimCurveNode* matrix =
            FbxAnimCurveNode::CreateTypedCurveNode(MakeAnimatable("M", 0.0, FbxDataTypeIndex::Matrix), scene);
    // The channels of a matrix are named by hex digits: 9 is "9", 10 is "A" and 15 is "F".
    ASSERT_EQ(matrix->GetChannelsCount(), 16u);
    EXPECT_STREQ(matrix->GetChannelName(9), "9");
    EXPECT_STREQ(matrix->GetChannelName(10), "A");
    EXPECT_STREQ(matrix->GetChannelName(15), "F");

    EXPECT_EQ(FbxAnimCurveNode::CreateTypedCurveNode(flag, nullptr), nullptr);
    EXPECT_EQ(FbxAnimCurveNode::CreateTypedCurveNode(FbxObjectProperty(), scene), nullptr);

    // Channels added later go with ResetChannels; the typed ones stay.
    EXPECT_EQ(t->AddChannel("Extra", 4.0), 3);
    // A name already in use is refused with -1, where a successful call returns the new channel's
    // index, 3 above.
    EXPECT_EQ(t->AddChannel("X", 4.0), -1);
    t->ResetChannels();
    EXPECT_EQ(t->GetChannelsCount(), 3u);
}

TEST_F(StackEnv, CurveNodeChannelLookups)
{
    FbxAnimCurveNode* node = FbxAnimCurveNode::Create(manager, "R");
    for (const char* name : {"X", "Y", "Z"}) node->AddChannel(name, 1.5);
    struct LookupRow {
        const char* name;
        int32_t index;
    };
    // A null or empty name means the first channel, an unknown one gives -1, and case counts: "Y"
    // is 1 but "y" is not found.
    for (const LookupRow& row : {LookupRow{nullptr, 0}, {"", 0}, {"Y", 1}, {"Q", -1}, {"y", -1}}) {
        EXPECT_EQ(node->GetChannelIndex(row.name), row.index) << (row.name ? row.name : "null");
    }
    // GetChannel also takes null for the first channel, but unlike GetChannelIndex it finds
    // nothing under an empty name.
    EXPECT_EQ(node->GetChannel(static_cast<const char*>(nullptr)), node->GetChannel(0));
    EXPECT_FALSE(node->GetChannel("").IsValid());
    EXPECT_FALSE(node->GetChannel(3).IsValid());
    EXPECT_STREQ(node->GetChannelName(-1), "");
    // The second argument is the answer for a missing channel; an existing one gives its own
    // value.
    EXPECT_FLOAT_EQ(node->GetChannelValueByName("Q", -2.0f), -2.0f);
    EXPECT_FLOAT_EQ(node->GetChannelValueByName("Z", -2.0f), 1.5f);

    // A node named "R" also answers to the full property name.
    EXPECT_EQ(node->FindNode("Lcl Rotation"), node);
    EXPECT_EQ(node->FindNode(""), nullptr);
    EXPECT_EQ(node->FindNode(nullptr), nullptr);
    // 5 is refused and leaves the mode at 0, while 4 is accepted.
    EXPECT_FALSE(node->SetQuaternionInterpolation(5));
    EXPECT_EQ(node->GetQuaternionInterpolation(), 0);
    EXPECT_TRUE(node->SetQuaternionInterpolation(4));
}

TEST_F(StackEnv, CurveNodeCurvesPerChannel)
{
    FbxAnimCurveNode* node = FbxAnimCurveNode::CreateIn(scene, "node");
    node->AddChannel("X", 7.0);
    node->AddChannel("Y", 8.0);
    FbxAnimCurve* c1 = MakeCurve({{0, 1.0f}, {10, 3.0f}});
    FbxAnimCurve* c2 = MakeCurve({{0, -1.0f}});
    // With two channels, index 2 is already out of range; a null curve is refused as well.
    EXPECT_FALSE(node->ConnectToChannel(nullptr, 0));
    EXPECT_FALSE(node->ConnectToChannel(c1, 2));
    ASSERT_TRUE(node->ConnectToChannel(c1, 0));
    // The last argument puts the curve in front of those already there, so c2 becomes the first
    // and c1 moves to second place.
    ASSERT_TRUE(node->ConnectToChannel(c2, "X", true));
    ASSERT_EQ(node->CountCurves(0), 2);
    EXPECT_EQ(node->GetCurve(0, 0), c2);
    EXPECT_EQ(node->GetCurve(0, 1), c1);
    EXPECT_EQ(node->GetCurve(0, 2), nullptr);
    EXPECT_EQ(node->CountCurves(5), 0);

    // The first curve is evaluated; a channel without curve gives its value.
    double values[2] = {};
    // Room for one value is too little for two channels, so the call fails instead of filling a
    // part.
    EXPECT_FALSE(FbxAnimCurveNode::EvaluateChannels(node, values, 1, FbxTickTime(5)));
    ASSERT_TRUE(FbxAnimCurveNode::EvaluateChannels(node, values, 2, FbxTickTime(5)));
    EXPECT_DOUBLE_EQ(values[0], -1.0);
    EXPECT_DOUBLE_EQ(values[1], 8.0);
    // The curve must be on the channel named: c2 hangs on channel 0, so asking for 2 fails and
    // removes nothing.
    EXPECT_FALSE(node->DisconnectFromChannel(c2, 2));
    EXPECT_TRUE(node->DisconnectFromChannel(c2, 0));
    // With c2 gone, c1 is first again. Its keys run from 1 at tick 0 to 3 at tick 10, so tick 5
    // gives 2.
    node->Evaluate(values, FbxTickTime(5));
    EXPECT_DOUBLE_EQ(values[0], 2.0);
    // A quaternion mode without a legacy channel node still fills every channel.
    ASSERT_TRUE(node->SetQuaternionInterpolation(1));
    // A marker that neither channel can yield, so one left unwritten would show.
    values[0] = values[1] = -7.0;
    node->Evaluate(values, FbxTickTime(10));
    EXPECT_DOUBLE_EQ(values[0], 3.0);
    EXPECT_DOUBLE_EQ(values[1], 8.0);

    // A new curve on a channel holds the channel's value as default.
    EXPECT_EQ(node->CreateCurve("", 1), nullptr);
    EXPECT_EQ(node->CreateCurve("node", 4), nullptr);
    FbxAnimCurve* created = node->CreateCurve("node", "Y");
    ASSERT_NE(created, nullptr);
    EXPECT_FLOAT_EQ(created->GetDefaultValue(), 8.0f);
    EXPECT_EQ(node->GetCurve(1), created);

    // Only curves with two keys or more widen a span.
    FbxTickTimeSpan span(FbxTickTime(INT64_MAX), FbxTickTime(INT64_MIN + 1));
    FbxAnimCurveNode* lone = FbxAnimCurveNode::CreateIn(scene, "lone");
    lone->AddChannel("X", 0.0);
    lone->ConnectToChannel(c2, 0);
    EXPECT_FALSE(lone->WidenByKeyRange(span));
    EXPECT_EQ(span.GetStart().Get(), INT64_MAX);
    // The two keys of c1 give 0 to 10; the curve created above has no keys and adds nothing.
    EXPECT_TRUE(node->WidenByKeyRange(span));
    EXPECT_EQ(span, FbxTickTimeSpan(FbxTickTime(0), FbxTickTime(10)));
}

TEST_F(StackEnv, CurveNodeCompositesAndCollections)
{
    FbxAnimCurveNode* parent = FbxAnimCurveNode::CreateIn(scene, "parent");
    FbxAnimCurveNode* child = FbxAnimCurveNode::CreateIn(scene, "child");
    child->AddChannel("X", 0.0);
    parent->RootProperty().ConnectSrcObject(child);
    EXPECT_TRUE(parent->IsComposite());
    EXPECT_FALSE(child->IsComposite());
    // The child is found, but without a curve it does not make the parent animated.
    EXPECT_FALSE(parent->IsAnimated(true));
    child->ConnectToChannel(MakeCurve({{0, 1.0f}}), 0);
    // With false only the node's own channels count; with true the search goes down into the
    // child.
    EXPECT_FALSE(parent->IsAnimated(false));
    EXPECT_TRUE(parent->IsAnimated(true));
    EXPECT_EQ(parent->FindNode("child"), child);
    EXPECT_EQ(FbxAnimCurveNode::FindChildNode(parent, "missing"), nullptr);
    // A loop of child nodes ends.
    child->RootProperty().ConnectSrcObject(parent);
    EXPECT_EQ(parent->FindNode("missing"), nullptr);
    EXPECT_TRUE(parent->IsAnimated(true));

    // Stack and object collections, in layer, node, channel, curve order.
    FbxAnimStack* stack = MakeStack("take", 2);
    FbxObjectProperty speed = MakeAnimatable("Speed", 1.0);
    FbxAnimCurveNode* lower = stack->GetLayer(0)->CreateCurveNode(speed);
    FbxAnimCurveNode* upper = stack->GetLayer(1)->CreateCurveNode(speed);
    FbxAnimCurve* a = MakeCurve({{0, 1.0f}});
    FbxAnimCurve* b = MakeCurve({{0, 2.0f}});
    FbxAnimCurve* c = MakeCurve({{0, 3.0f}});
    lower->ConnectToChannel(a, 0);
    lower->ConnectToChannel(b, 0);
    upper->ConnectToChannel(c, 0);
    FbxDynArray<FbxAnimCurve*> curves;
    // The array already holds a curve, so the count of three shows that collecting replaces the
    // contents and does not append.
    curves.Add(c);
    FbxAnimCurveNode::CollectStackCurves(stack, curves);
    ASSERT_EQ(curves.GetCount(), 3);
    EXPECT_EQ(curves[0], a);
    EXPECT_EQ(curves[1], b);
    EXPECT_EQ(curves[2], c);
    FbxAnimCurveNode::CollectObjectCurves(speed.GetOwnerObject(), stack, curves);
    ASSERT_EQ(curves.GetCount(), 3);
    EXPECT_EQ(curves[2], c);
    // A null object leaves the three curves of the previous call in the array.
    FbxAnimCurveNode::CollectObjectCurves(nullptr, stack, curves);
    EXPECT_EQ(curves.GetCount(), 3);
}

} // namespace
