/*
 * Checks that the curve object and the KFCurve kernel behind it agree: creation, key edits,
 * queries at indices that hold no key, extrapolation settings, copying and replacing the kernel.
 * The tests run in the shared AnimNodeEnv fixture, whose MakeCurve supplies linearly keyed curves.
 * Times are raw tick counts, so expected values follow by hand from the two neighbouring keys. Key
 * handles are tested last, apart from any curve.
 */
#include <gtest/gtest.h>

#include "FbxAnimNodeTestSupport.h"
#include "sdk/fbx/animation/KFCurve.h"

using namespace Tessarine::fbx;

namespace {

using CurveEnv = AnimNodeSupport::AnimNodeEnv;

TEST_F(CurveEnv, CurveCreationMakesTheKernelBackedClass)
{
    // Asking the base class for a curve yields the kernel-backed class, so later code may cast the
    // result to FbxAnimCurveKFCurve, as the adoption test does.
    FbxAnimCurve* loose = FbxAnimCurve::Create(manager, "loose");
    ASSERT_NE(loose, nullptr);
    EXPECT_EQ(loose->GetClassId(), FbxAnimCurveKFCurve::StaticClassId());
    EXPECT_TRUE(loose->Is(FbxAnimCurve::StaticClassId()));
    EXPECT_NE(loose->GetKFCurve(), nullptr);

    // Without a container CreateIn gives null and not a loose curve. With a scene it connects the
    // curve as a source of the scene's root property, which Create on the manager does not do.
    EXPECT_EQ(FbxAnimCurve::CreateIn(nullptr, "none"), nullptr);
    FbxAnimCurve* inside = FbxAnimCurve::CreateIn(scene, "inside");
    ASSERT_NE(inside, nullptr);
    EXPECT_TRUE(scene->RootProperty().IsConnectedSrcObject(inside));
    EXPECT_FALSE(scene->RootProperty().IsConnectedSrcObject(loose));
}

TEST_F(CurveEnv, CurveKeysThroughHandles)
{
    FbxAnimCurve* curve = MakeCurve({{0, 0.0f}, {100, 10.0f}});
    ASSERT_EQ(curve->KeyGetCount(), 2);
    EXPECT_FLOAT_EQ(curve->Evaluate(FbxTickTime(50)), 5.0f);
    // The overload with a hint must give the plain interpolated value: 25 of 100 ticks from 0 to
    // 10 is 2.5.
    int32_t hint = 0;
    EXPECT_FLOAT_EQ(curve->Evaluate(FbxTickTime(25), &hint), 2.5f);
    EXPECT_EQ(curve->KeyGetTime(1).Get(), 100);
    EXPECT_EQ(curve->KeyGetInterpolation(0), kFbxKeyInterpolationLinear);

    // A key at an existing time replaces that key; one in between lands in time order.
    EXPECT_EQ(curve->KeyAdd(FbxTickTime(100), FbxAnimCurveKey(FbxTickTime(100), 20.0f)), 1);
    // KeyAdd returns the index the key ends up at: 50 sorts between 0 and 100, so it gets 1 and
    // the key at 100 moves to 2.
    EXPECT_EQ(curve->KeyAdd(FbxTickTime(50), FbxAnimCurveKey(FbxTickTime(50), 1.0f)), 1);
    ASSERT_EQ(curve->KeyGetCount(), 3);
    EXPECT_FLOAT_EQ(curve->KeyGetValue(2), 20.0f);

    const FbxAnimCurveKey key = curve->KeyGet(1);
    EXPECT_EQ(key.GetTime().Get(), 50);
    EXPECT_FLOAT_EQ(key.GetValue(), 1.0f);
    // The order matters for the expected value: (1 + 2) x 2 = 6, while multiplying first would
    // give 4.
    EXPECT_TRUE(curve->KeyIncValue(1, 2.0f));
    EXPECT_TRUE(curve->KeyMultValue(1, 2.0f));
    EXPECT_FLOAT_EQ(curve->KeyGetValue(1), 6.0f);
    // Both ends of the range are removed, so of the three keys only the one at 100 is left.
    EXPECT_TRUE(curve->KeyRemove(0, 1));
    ASSERT_EQ(curve->KeyGetCount(), 1);
    EXPECT_EQ(curve->KeyGetTime(0).Get(), 100);
}

TEST_F(CurveEnv, CurveOperationsOutsideTheKeysAnswerNeutrally)
{
    FbxAnimCurve* curve = MakeCurve({{0, 1.0f}});
    for (int32_t index : {-1, 1, 1000}) {
        SCOPED_TRACE(index);
        EXPECT_FALSE(curve->KeySetValue(index, 2.0f));
        EXPECT_FALSE(curve->KeyRemove(index));
        EXPECT_FALSE(curve->KeySetTime(index, FbxTickTime(5)));
        EXPECT_FLOAT_EQ(curve->KeyGetValue(index), 0.0f);
        EXPECT_EQ(curve->KeyGetTime(index).Get(), 0);
        EXPECT_EQ(curve->KeyGetInterpolation(index), kFbxKeyInterpolationCubic);
        EXPECT_FALSE(curve->KeySet(index, FbxTickTime(5), 1.0f));
    }
    // A range that runs past the last key removes nothing, not even key 0.
    EXPECT_FALSE(curve->KeyRemove(0, 3));
    EXPECT_EQ(curve->KeyGetCount(), 1);

    // Fewer than two keys give no interval.
    FbxTickTimeSpan span(FbxTickTime(7), FbxTickTime(9));
    EXPECT_FALSE(curve->GetTimeInterval(span));
    // A refused query leaves the caller's span as it was.
    EXPECT_EQ(span.GetStart().Get(), 7);
    curve->KeyAdd(FbxTickTime(40), FbxAnimCurveKey(FbxTickTime(40), 2.0f));
    ASSERT_TRUE(curve->GetTimeInterval(span));
    EXPECT_EQ(span.GetStart().Get(), 0);
    EXPECT_EQ(span.GetStop().Get(), 40);
}

TEST_F(CurveEnv, CurveExtrapolationReachesTheKernel)
{
    FbxAnimCurve* curve = MakeCurve({{0, 0.0f}, {10, 1.0f}});
    EXPECT_EQ(curve->GetBeforeExtrapolationMode(), FbxAnimCurveBase::eConstant);
    EXPECT_EQ(curve->GetAfterExtrapolationCount(), 0);
    curve->SetAfterExtrapolationMode(FbxAnimCurveBase::eRepetition);
    curve->SetAfterExtrapolationCount(3);
    curve->SetBeforeExtrapolationMode(FbxAnimCurveBase::eKeepSlope);
    // Read from the kernel and not through the curve's getters, so a setting kept only in the
    // wrapper would fail here.
    const KFCurve* kernel = curve->GetKFCurve();
    EXPECT_EQ(kernel->GetPostExtrapolation(), kKFCurveExtrapolationRepetition);
    EXPECT_EQ(kernel->GetPostExtrapolationCount(), 3);
    EXPECT_EQ(kernel->GetPreExtrapolation(), kKFCurveExtrapolationKeepSlope);
}

TEST_F(CurveEnv, CurveCopyAndAdoptedKernel)
{
    FbxAnimCurve* source = MakeCurve({{0, 1.0f}, {10, 3.0f}, {20, 2.0f}});
    source->SetDefaultValue(4.5f);
    source->SetAfterExtrapolationMode(FbxAnimCurveBase::eMirrorRepetition);
    FbxAnimCurve* copy = FbxAnimCurve::Create(manager, "copy");
    // Copying a curve onto itself is refused.
    EXPECT_FALSE(copy->CopyCurve(*copy));
    ASSERT_TRUE(copy->CopyCurve(*source));
    ASSERT_EQ(copy->KeyGetCount(), 3);
    EXPECT_FLOAT_EQ(copy->KeyGetValue(1), 3.0f);
    EXPECT_FLOAT_EQ(copy->GetDefaultValue(), 4.5f);
    EXPECT_EQ(copy->GetAfterExtrapolationMode(), FbxAnimCurveBase::eMirrorRepetition);
    // The copy owns its keys.
    source->KeySetValue(1, 9.0f);
    EXPECT_FLOAT_EQ(copy->KeyGetValue(1), 3.0f);

    // The object copy carries the keys as well.
    FbxAnimCurve* objectCopy = FbxAnimCurve::Create(manager, "object copy");
    objectCopy->Copy(*source);
    EXPECT_EQ(objectCopy->KeyGetCount(), 3);

    auto* adopting = static_cast<FbxAnimCurveKFCurve*>(FbxAnimCurve::Create(manager, "adopting"));
    KFCurve* kernel = KFCurveCreate();
    KFCurveKeyData data;
    data.value = 8.0f;
    kernel->KeyAdd(5, data);
    adopting->AdoptKernel(kernel);
    // The curve uses the very kernel it was handed, not a copy of it.
    EXPECT_EQ(adopting->GetKFCurve(), kernel);
    ASSERT_EQ(adopting->KeyGetCount(), 1);
    EXPECT_FLOAT_EQ(adopting->KeyGetValue(0), 8.0f);
    adopting->AdoptKernel(nullptr);
    EXPECT_EQ(adopting->KeyGetCount(), 0);
    // With no kernel, adding a key reports -1 and evaluation gives 0.
    EXPECT_EQ(adopting->KeyAdd(FbxTickTime(1)), -1);
    EXPECT_FLOAT_EQ(adopting->Evaluate(FbxTickTime(1)), 0.0f);
}

TEST_F(CurveEnv, CurveKeyHandlesOwnTheirKeys)
{
    FbxAnimCurveKey first(FbxTickTime(3), 1.5f);
    // The copy has its own key data, so the edits to second below must not reach first.
    FbxAnimCurveKey second(first);
    second.SetValue(2.5f);
    second.SetTime(FbxTickTime(4));
    EXPECT_FLOAT_EQ(first.GetValue(), 1.5f);
    EXPECT_EQ(first.GetTime().Get(), 3);
    first = second;
    EXPECT_FLOAT_EQ(first.GetValue(), 2.5f);
    EXPECT_EQ(first.GetTime().Get(), 4);
    first.SetTCB(FbxTickTime(5), 1.0f, 0.5f, 0.25f, -0.5f);
    ASSERT_NE(first.GetData(), nullptr);
    EXPECT_TRUE(first.GetData()->IsTcb());
    EXPECT_FLOAT_EQ(first.GetData()->ReadBias(), -0.5f);
}

} // namespace
