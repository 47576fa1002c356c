#pragma once
// A manager with the curve, stack and curve-node classes installed, a scene, and helpers that build animated
// objects in it.

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <utility>

#include "sdk/fbx/animation/FbxAnimCurve.h"
#include "sdk/fbx/animation/FbxAnimCurveNode.h"
#include "sdk/fbx/animation/FbxAnimStack.h"
#include "sdk/fbx/animation/KFCurve.h"
#include "sdk/fbx/core/FbxClassRecords.h"
#include "sdk/fbx/core/FbxDataTypes.h"
#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/scene/FbxAnimLayer.h"
#include "sdk/fbx/scene/FbxScene.h"

namespace AnimNodeSupport {

using namespace Tessarine::fbx;

constexpr FbxClassRow kAnimationNodeRows[] = {FbxClassRow::AnimStack, FbxClassRow::AnimCurveNode,
                                              FbxClassRow::AnimCurveKFCurve};

// Installs the classes for the life of the object and puts back what was there before.
class AnimationNodeClasses {
public:
    AnimationNodeClasses()
    {
        FbxInstallClassAllocators();
        mHooks = FbxGetPropertyAnimationHooks();
        FbxAllocateCallback rows[FbxRegisteredClassCount] = {};
        FbxInstallAnimationNodeClassAllocators(rows);
        for (int i = 0; i < 3; ++i) {
            mPrevious[i] = FbxRegisteredClassAllocator(kAnimationNodeRows[i]);
            FbxSetRegisteredClassAllocator(kAnimationNodeRows[i], rows[static_cast<int>(kAnimationNodeRows[i])]);
        }
    }
    ~AnimationNodeClasses()
    {
        for (int i = 0; i < 3; ++i) FbxSetRegisteredClassAllocator(kAnimationNodeRows[i], mPrevious[i]);
        FbxSetPropertyAnimationHooks(mHooks);
    }
    AnimationNodeClasses(const AnimationNodeClasses&) = delete;
    AnimationNodeClasses& operator=(const AnimationNodeClasses&) = delete;

private:
    FbxAllocateCallback mPrevious[3] = {};
    FbxPropertyAnimationHooks mHooks;
};

// A legacy curve kernel with linear keys (seconds, value) and the default value.
inline KFCurve* LinearKernel(std::initializer_list<std::pair<double, float>> keys, float defaultValue = 0.0f)
{
    KFCurve* curve = KFCurveCreate();
    curve->SetDefaultValue(defaultValue);
    for (const auto& [seconds, value] : keys) {
        KFCurveKeyData data;
        data.time = static_cast<int64_t>(std::llround(seconds * kFbxTicksSecond));
        data.value = value;
        data.flags = kKFCurveInterpolationLinear;
        curve->KeyAdd(data.time, data);
    }
    return curve;
}

// An object of the scene with an animatable property "name" of the type; a Number holds the value.
inline FbxObjectProperty MakeAnimatableProperty(FbxManager* manager, FbxScene* scene, const char* name, double value,
                                                FbxDataTypeIndex type = FbxDataTypeIndex::Number)
{
    FbxObject* object = FbxObject::Create(manager, name);
    scene->RootProperty().ConnectSrcObject(object);
    FbxObjectProperty property = FbxObjectProperty::Create(object, FbxDataTypeHandle(type), name);
    property.ModifyFlag(2, true);
    if (type == FbxDataTypeIndex::Number) property.SetDouble(value);
    return property;
}

// A curve of the scene with linear keys (time in ticks, value).
inline FbxAnimCurve* MakeLinearCurve(FbxScene* scene, std::initializer_list<std::pair<int64_t, float>> keys)
{
    FbxAnimCurve* curve = FbxAnimCurve::CreateIn(scene, "curve");
    for (const auto& [time, value] : keys) {
        FbxAnimCurveKey key(FbxTickTime(time), value);
        key.SetInterpolation(kFbxKeyInterpolationLinear);
        curve->KeyAdd(FbxTickTime(time), key);
    }
    return curve;
}

class AnimNodeEnv : public ::testing::Test {
protected:
    void SetUp() override
    {
        classes = new AnimationNodeClasses;
        manager = FbxManager::Create();
        ASSERT_NE(manager, nullptr);
        scene = FbxScene::Create(manager, "scene");
        ASSERT_NE(scene, nullptr);
    }
    void TearDown() override
    {
        manager->Destroy();
        delete classes;
    }

    // An object of the scene with an animatable double property "name".
    FbxObjectProperty MakeAnimatable(const char* name, double value, FbxDataTypeIndex type = FbxDataTypeIndex::Number)
    {
        return MakeAnimatableProperty(manager, scene, name, value, type);
    }

    FbxAnimStack* MakeStack(const char* name, int layers)
    {
        FbxAnimStack* stack = FbxAnimStack::CreateIn(scene, name);
        for (int i = 0; i < layers; ++i) stack->AddMember(FbxAnimLayer::CreateIn(scene, i == 0 ? "Base" : "Layer"));
        return stack;
    }

    // A curve with linear keys (time in ticks, value).
    FbxAnimCurve* MakeCurve(std::initializer_list<std::pair<int64_t, float>> keys)
    {
        return MakeLinearCurve(scene, keys);
    }

    AnimationNodeClasses* classes = nullptr;
    FbxManager* manager = nullptr;
    FbxScene* scene = nullptr;
};

} // namespace AnimNodeSupport
