/*
 * Checks when an animation evaluator computes again and when it answers from its cache. The
 * fixture registers a counting evaluator for the AnimEvalClassic class, so the evaluator it
 * creates and the manager's default one are both of that kind. Tests then ask for transforms and
 * values and compare the counters, which are running totals: each expected number depends on the
 * calls before it, and a step added in the middle shifts the later ones. The remaining tests cover
 * splitting a global matrix into local values, dropping records with their object and finding
 * curve nodes through a layer.
 */
#include <gtest/gtest.h>

#include <vector>

#include "sdk/fbx/core/FbxClassRecords.h"
#include "sdk/fbx/core/FbxDataTypes.h"
#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/core/FbxPropertyValueBlock.h"
#include "sdk/fbx/scene/FbxAnimEvaluator.h"
#include "sdk/fbx/scene/FbxAnimLayer.h"
#include "sdk/fbx/scene/FbxNode.h"

using namespace Tessarine::fbx;

namespace {

// A concrete evaluator that counts its evaluations; the node's translation x is the time in ticks and the
// property's value is the property's current value.
class EvalCounting : public FbxAnimEvaluator {
public:
    EvalCounting(FbxManager* manager, const char* name) : FbxAnimEvaluator(manager, name) {}
    // Reports the id of the class whose allocator it replaces, so that lookups by class id treat
    // it as the registered evaluator.
    FbxClassHandle GetClassId() const override { return FbxRegisteredClassId(FbxClassRow::AnimEvalClassic); }

    // Only x of the local translation is written, which makes the time of the last evaluation
    // readable from the record. Pivot set and force flag are ignored here.
    void EvaluateNodeTransform(FbxNodeEvalEntry& record, FbxObject*, const FbxTickTime& time, EPivotSet, bool) override
    {
        ++nodeEvaluations;
        record.localTranslation.x = static_cast<double>(time.Get());
        record.evaluated = true;
    }
    // Reads the property at the moment of the call, so a changed result proves that an evaluation
    // took place after the write.
    void EvaluatePropertyValue(FbxPropertyEvalEntry& record, const FbxObjectProperty& property,
                               const FbxTickTime&) override
    {
        ++propertyEvaluations;
        const double value = property.GetDouble();
        // The block is created on the first evaluation and overwritten afterwards, so repeated
        // evaluations keep using one block per record.
        if (record.value == nullptr) record.value = FbxPropertyValueBlock::Create(&value, kFbxDoubleType);
        else record.value->SetValue(&value, kFbxDoubleType);
        record.evaluated = true;
    }

    // Never reset; a test compares either the total since SetUp or the difference from a saved
    // value.
    int nodeEvaluations = 0;
    int propertyEvaluations = 0;
};

// A bare object that carries only the class id of a curve node, which is enough for the
// evaluator's lookup by class.
class EvalCurveNodeStandIn : public FbxObject {
public:
    EvalCurveNodeStandIn(FbxManager* manager, const char* name) : FbxObject(manager, name) {}
    FbxClassHandle GetClassId() const override { return FbxRegisteredClassId(FbxClassRow::AnimCurveNode); }
};

struct EvalFixture : ::testing::Test {
    void SetUp() override
    {
        // The allocator registry is not tied to one manager, so the earlier entry is kept for
        // TearDown to put back.
        previous = FbxRegisteredClassAllocator(FbxClassRow::AnimEvalClassic);
        // Must come before an evaluator is created: the casts to EvalCounting, here and for the
        // default evaluator, hold only for objects made by this allocator.
        FbxSetRegisteredClassAllocator(FbxClassRow::AnimEvalClassic, &FbxObject::AllocateObject<EvalCounting>);
        manager = FbxManager::Create();
        evaluator = static_cast<EvalCounting*>(
                manager->CreateObject(FbxRegisteredClassId(FbxClassRow::AnimEvalClassic), "scene evaluator"));
        // A fatal failure in SetUp makes gtest skip the test body, so the tests may use
        // `evaluator` without checking it.
        ASSERT_NE(evaluator, nullptr);
    }
    void TearDown() override
    {
        manager->Destroy();
        FbxSetRegisteredClassAllocator(FbxClassRow::AnimEvalClassic, previous);
    }
    // Makes a plain FbxObject, not an FbxNode, with a single Number property "Value" of 1.0. The
    // evaluator caches records for it all the same, and DecomposeGlobalToLocal is expected to
    // refuse it.
    FbxObject* MakeNode(const char* name, FbxObjectProperty* value = nullptr)
    {
        FbxObject* node = FbxObject::Create(manager, name);
        FbxObjectProperty property =
                FbxObjectProperty::Create(node, FbxDataTypeHandle(FbxDataTypeIndex::Number), "Value");
        property.SetDouble(1.0);
        if (value != nullptr) *value = property;
        return node;
    }
    // Gives -1.0 when there is no block. The tests store 1.0 and 4.0, so a missing result cannot
    // be mistaken for a value.
    double ValueOf(const FbxObjectProperty& property, int64_t ticks, bool force = false)
    {
        double out = -1.0;
        FbxPropertyValueBlock* block = evaluator->GetPropertyValue(property, FbxTickTime(ticks), force);
        if (block != nullptr) block->GetValue(&out, kFbxDoubleType);
        return out;
    }

    FbxAllocateCallback previous = nullptr;
    FbxManager* manager = nullptr;
    EvalCounting* evaluator = nullptr;
};

TEST_F(EvalFixture, EvalOncePerTimeForceAndWrites)
{
    // The base class cannot be created itself, even though an allocator for the derived class is
    // registered.
    EXPECT_EQ(FbxAnimEvaluator::Create(manager, "e"), nullptr);
    FbxObjectProperty value;
    FbxObject* node = MakeNode("n", &value);
    FbxObject* other = MakeNode("o");

    EXPECT_DOUBLE_EQ(evaluator->GetNodeLocalTranslation(node, FbxTickTime(5)).x, 5.0);
    // A different question about the same node and time: local and global results come from one
    // record, so the count stays at 1.
    evaluator->GetNodeGlobalTransform(node, FbxTickTime(5));
    EXPECT_EQ(evaluator->nodeEvaluations, 1); // same time: cached
    evaluator->GetNodeLocalTransform(node, FbxTickTime(5), FbxAnimEvaluator::eSourcePivot, false, true);
    EXPECT_EQ(evaluator->nodeEvaluations, 2); // forced
    // Records are kept per object, so a second node at the same time costs its own evaluation.
    evaluator->GetNodeLocalRotation(other, FbxTickTime(5));
    EXPECT_EQ(evaluator->nodeEvaluations, 3);

    // Another time keeps the records but evaluates each again, once.
    FbxEvaluationCache* state = evaluator->GetEvaluationCache(FbxTickTime(5));
    // `state` is read again after the time has changed, which relies on the evaluator keeping one
    // cache object across times.
    EXPECT_EQ(state->GetNodeEntryCount(), 2);
    // Time 9 evaluates `node` again (4) and the next line reuses that record; `other` follows (5)
    // and its repeat is free. The scaling is 0 because EvalCounting does not write it.
    EXPECT_DOUBLE_EQ(evaluator->GetNodeLocalScaling(node, FbxTickTime(9)).x, 0.0);
    EXPECT_DOUBLE_EQ(evaluator->GetNodeEvaluationRecord(node, FbxTickTime(9))->localTranslation.x, 9.0);
    evaluator->GetNodeEvaluationRecord(other, FbxTickTime(9));
    evaluator->GetNodeEvaluationRecord(other, FbxTickTime(9));
    EXPECT_EQ(evaluator->nodeEvaluations, 5);
    EXPECT_EQ(state->GetNodeEntryCount(), 2);

    // Properties: once per time, force, and a write to the property (or another property of the node) marks
    // the node's and the property's records stale.
    EXPECT_DOUBLE_EQ(ValueOf(value, 9), 1.0);
    EXPECT_DOUBLE_EQ(ValueOf(value, 9), 1.0);
    EXPECT_EQ(evaluator->propertyEvaluations, 1);
    ValueOf(value, 9, true);
    EXPECT_EQ(evaluator->propertyEvaluations, 2);
    // The write alone has to make the record stale: the next read uses the same time, does not
    // force, and still must see 4.0.
    value.SetDouble(4.0);
    EXPECT_DOUBLE_EQ(ValueOf(value, 9), 4.0);
    EXPECT_EQ(evaluator->propertyEvaluations, 3);
    // The property belongs to `node`, so the write made the node's record stale as well and the
    // total rises from 5 to 6.
    evaluator->GetNodeEvaluationRecord(node, FbxTickTime(9));
    EXPECT_EQ(evaluator->nodeEvaluations, 6);
    evaluator->GetNodeEvaluationRecord(other, FbxTickTime(9));
    EXPECT_EQ(evaluator->nodeEvaluations, 6); // the other node was not written

    // Marks the record stale without a write to the object, so the same request counts once more.
    evaluator->InvalidateNode(other);
    evaluator->GetNodeEvaluationRecord(other, FbxTickTime(9));
    EXPECT_EQ(evaluator->nodeEvaluations, 7);
    // The return value tells only whether a cached curve node was dropped. The property's record
    // becomes stale even on false, as the next read shows by raising the count to 4.
    EXPECT_FALSE(evaluator->InvalidateProperty(value)); // no curve node cached
    ValueOf(value, 9);
    EXPECT_EQ(evaluator->propertyEvaluations, 4);

    // Without a node the entry points answer defaults and evaluate nothing.
    EXPECT_EQ(evaluator->GetNodeEvaluationRecord(nullptr, FbxTickTime(9)), nullptr);
    EXPECT_DOUBLE_EQ(evaluator->GetNodeLocalTranslation(nullptr, FbxTickTime(9)).x, 0.0);
    // A default-constructed property belongs to no object and gets null instead of a block.
    EXPECT_EQ(evaluator->GetPropertyValue(FbxObjectProperty(), FbxTickTime(9)), nullptr);
    EXPECT_EQ(evaluator->nodeEvaluations, 7);
    EXPECT_EQ(evaluator->ValidateTime(FbxTickTime(12)).Get(), 0); // no scene with a stack
}

TEST_F(EvalFixture, EvalNodePropertyWriteInvalidatesNode)
{
    FbxNode* node = FbxNode::Create(manager, "node");
    ASSERT_NE(node, nullptr);
    evaluator->GetNodeGlobalTransform(node, FbxTickTime(2));
    evaluator->GetNodeGlobalTransform(node, FbxTickTime(2));
    EXPECT_EQ(evaluator->nodeEvaluations, 1);
    const double moved[3] = {1.0, 2.0, 3.0};
    // Writes through the node's own typed property member. The record is refreshed in place, so
    // the count of entries stays at 1.
    node->LclTranslation.Set(moved);
    evaluator->GetNodeGlobalTransform(node, FbxTickTime(2));
    EXPECT_EQ(evaluator->nodeEvaluations, 2);
    EXPECT_EQ(evaluator->GetEvaluationCache(FbxTickTime(2))->GetNodeEntryCount(), 1);

    // A root node with an identity transform record decomposes to the global values themselves.
    const FbxVec4d t(1.0, -2.0, 3.0), r(10.0, 20.0, 30.0), sc(2.0, 2.0, 0.5);
    // Neither the translation just written nor the record's x of 2 may show up in the result; it
    // has to come from this matrix alone.
    const FbxAffineMatrix global(t, r, sc);
    FbxVec4d outT, outR, outS;
    ASSERT_TRUE(evaluator->DecomposeGlobalToLocal(outT, outR, outS, node, global, FbxTickTime(2)));
    const double expected[3][3] = {{1.0, -2.0, 3.0}, {10.0, 20.0, 30.0}, {2.0, 2.0, 0.5}};
    const FbxVec4d* got[3] = {&outT, &outR, &outS};
    for (int i = 0; i < 3; ++i) {
        // The angles pass through a matrix and back, so they return with rounding errors. With 20
        // degrees about y they stay clear of the 90 degrees where the split into three angles is
        // no longer unique.
        EXPECT_NEAR(got[i]->x, expected[i][0], 1e-9);
        EXPECT_NEAR(got[i]->y, expected[i][1], 1e-9);
        EXPECT_NEAR(got[i]->z, expected[i][2], 1e-9);
    }
    // MakeNode gives an object that is not an FbxNode, and for that the call reports failure.
    EXPECT_FALSE(evaluator->DecomposeGlobalToLocal(outT, outR, outS, MakeNode("plain"), global, FbxTickTime(2)));
}

TEST_F(EvalFixture, EvalClearingReachesDefaultEvaluator)
{
    auto* fallback = static_cast<EvalCounting*>(manager->GetDefaultEvaluator());
    ASSERT_NE(fallback, nullptr);
    // With one and the same object, the check that clearing reaches the other evaluator would
    // prove nothing.
    ASSERT_NE(fallback, evaluator);
    FbxObject* node = MakeNode("n");
    evaluator->GetNodeEvaluationRecord(node, FbxTickTime(1));
    fallback->GetNodeEvaluationRecord(node, FbxTickTime(1));
    ASSERT_EQ(fallback->GetEvaluationCache(FbxTickTime(1))->GetNodeEntryCount(), 1);

    evaluator->ClearEvaluationCache();
    EXPECT_EQ(evaluator->GetEvaluationCache(FbxTickTime(1))->GetNodeEntryCount(), 0);
    EXPECT_EQ(fallback->GetEvaluationCache(FbxTickTime(1))->GetNodeEntryCount(), 0);
    // Both evaluators had a record for this node, so zero handlers means that each has taken its
    // own watcher off.
    EXPECT_EQ(node->GetEventHandlerCount(), 0); // the watchers went with the records
    // Same node and time as before the clearing; each count goes from 1 to 2 only because the
    // records are gone.
    evaluator->GetNodeEvaluationRecord(node, FbxTickTime(1));
    fallback->GetNodeEvaluationRecord(node, FbxTickTime(1));
    EXPECT_EQ(evaluator->nodeEvaluations, 2);
    EXPECT_EQ(fallback->nodeEvaluations, 2);

    // The cleared state's time is the largest time value.
    fallback->ClearEvaluationCache();
    EXPECT_EQ(fallback->GetEvaluationCache(FbxTickTime(FbxEvaluationCache::kClearedTime))->GetTime().Get(),
              FbxEvaluationCache::kClearedTime);
    EXPECT_EQ(evaluator->GetEvaluationCache(FbxTickTime(1))->GetNodeEntryCount(), 1); // only the other way round
}

TEST_F(EvalFixture, EvalRecordsGoWithTheirObject)
{
    FbxObjectProperty value;
    FbxObject* node = MakeNode("n", &value);
    evaluator->GetNodeEvaluationRecord(node, FbxTickTime(3));
    ValueOf(value, 3);
    FbxEvaluationCache* state = evaluator->GetEvaluationCache(FbxTickTime(3));
    ASSERT_EQ(state->GetNodeEntryCount(), 1);
    ASSERT_EQ(state->GetPropertyEntryCount(), 1);

    // Kept as a bare address because the object is gone after Destroy and may only be compared,
    // not used.
    const void* address = node;
    // No evaluator call follows before the counts are read, so the destruction itself has to
    // remove both records.
    node->Destroy();
    EXPECT_EQ(state->GetNodeEntryCount(), 0);
    EXPECT_EQ(state->GetPropertyEntryCount(), 0);

    // A new object, ideally at the same address, is evaluated afresh.
    std::vector<FbxObject*> made;
    FbxObject* reborn = nullptr;
    // A record left under the old address would be found by a new object placed there. Misses are
    // kept alive in `made`, so the allocator cannot offer the same wrong block again on the next
    // try.
    for (int i = 0; i < 64 && reborn == nullptr; ++i) {
        FbxObject* candidate = MakeNode("r");
        if (candidate == address) reborn = candidate;
        else made.push_back(candidate);
    }
    // Reached only after 64 misses, so `made` is not empty.
    if (reborn == nullptr) reborn = made.back();
    const int before = evaluator->nodeEvaluations;
    evaluator->GetNodeEvaluationRecord(reborn, FbxTickTime(3));
    EXPECT_EQ(evaluator->nodeEvaluations, before + 1);
    EXPECT_DOUBLE_EQ(ValueOf(reborn->FindProperty("Value"), 3), 1.0);

    // An evaluator that goes first leaves no watcher behind on the objects.
    evaluator->Destroy();
    EXPECT_EQ(reborn->GetEventHandlerCount(), 0);
}

TEST_F(EvalFixture, EvalCurveNodeLookupThroughLayer)
{
    // TearDown restores just the evaluator's allocator, so this test has to put this one back
    // itself. It does so before the first ASSERT, which could leave the function early.
    const FbxAllocateCallback previousCurveNode = FbxRegisteredClassAllocator(FbxClassRow::AnimCurveNode);
    FbxSetRegisteredClassAllocator(FbxClassRow::AnimCurveNode, &FbxObject::AllocateObject<EvalCurveNodeStandIn>);
    FbxObject* outside = manager->CreateObject(FbxRegisteredClassId(FbxClassRow::AnimCurveNode), "outside");
    FbxObject* inside = manager->CreateObject(FbxRegisteredClassId(FbxClassRow::AnimCurveNode), "inside");
    FbxSetRegisteredClassAllocator(FbxClassRow::AnimCurveNode, previousCurveNode);
    ASSERT_NE(inside, nullptr);

    FbxObjectProperty value;
    MakeNode("n", &value);
    FbxAnimLayer* layer = FbxAnimLayer::Create(manager, "layer");
    ASSERT_NE(layer, nullptr);
    // Finding nothing must not be remembered, since the same question has to succeed once the
    // connections exist.
    EXPECT_EQ(evaluator->GetPropertyCurveNode(value, layer), nullptr);
    // Connected first but not a member of the layer, so a lookup that simply took the property's
    // first source would return the wrong object.
    value.ConnectSrcObject(outside);
    value.ConnectSrcObject(inside);
    layer->RootProperty().ConnectSrcObject(inside);
    EXPECT_EQ(evaluator->GetPropertyCurveNode(value, layer), inside);
    // True because the lookup above cached `inside`. That entry is now dropped, so the second call
    // has nothing left and returns false, and the next lookup has to search again.
    EXPECT_TRUE(evaluator->InvalidateProperty(value));
    EXPECT_FALSE(evaluator->InvalidateProperty(value));
    EXPECT_EQ(evaluator->GetPropertyCurveNode(value, layer), inside);
    inside->Destroy(); // the cache entry goes with the curve node
    // `outside` is still connected to the property, yet the answer is null because it is not in
    // the layer.
    EXPECT_EQ(evaluator->GetPropertyCurveNode(value, layer), nullptr);
}

} // namespace
