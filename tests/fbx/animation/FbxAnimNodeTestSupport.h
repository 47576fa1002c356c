#pragma once
// A manager with the curve, stack and curve-node classes installed, a scene, and helpers that build animated
// objects in it.

#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>

#include "sdk/fbx/animation/FbxAnimCurve.h"
#include "sdk/fbx/animation/FbxAnimCurveNode.h"
#include "sdk/fbx/animation/FbxAnimStack.h"
#include "sdk/fbx/core/FbxClassRecords.h"
#include "sdk/fbx/core/FbxDataTypes.h"
#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/scene/FbxAnimLayer.h"
#include "sdk/fbx/scene/FbxScene.h"

namespace AnimNodeSupport {

using namespace Tessarine::fbx;

inline void InstallAnimationNodeClasses()
{
    FbxInstallClassAllocators();
    static FbxAllocateCallback rows[FbxRegisteredClassCount] = {};
    FbxInstallAnimationNodeClassAllocators(rows);
    for (FbxClassRow row : {FbxClassRow::AnimStack, FbxClassRow::AnimCurveNode, FbxClassRow::AnimCurveKFCurve}) {
        FbxSetRegisteredClassAllocator(row, rows[static_cast<int>(row)]);
    }
}

class AnimNodeEnv : public ::testing::Test {
protected:
    void SetUp() override
    {
        InstallAnimationNodeClasses();
        manager = FbxManager::Create();
        ASSERT_NE(manager, nullptr);
        scene = FbxScene::Create(manager, "scene");
        ASSERT_NE(scene, nullptr);
    }
    void TearDown() override { manager->Destroy(); }

    // An object of the scene with an animatable double property "name".
    FbxObjectProperty MakeAnimatable(const char* name, double value,
                                     FbxDataTypeIndex type = FbxDataTypeIndex::Number)
    {
        FbxObject* object = FbxObject::Create(manager, name);
        scene->RootProperty().ConnectSrcObject(object);
        FbxObjectProperty property = FbxObjectProperty::Create(object, FbxDataTypeHandle(type), name);
        property.ModifyFlag(2, true);
        if (type == FbxDataTypeIndex::Number) property.SetDouble(value);
        return property;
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
        FbxAnimCurve* curve = FbxAnimCurve::CreateIn(scene, "curve");
        for (const auto& [time, value] : keys) {
            FbxAnimCurveKey key(FbxTickTime(time), value);
            key.SetInterpolation(kFbxKeyInterpolationLinear);
            curve->KeyAdd(FbxTickTime(time), key);
        }
        return curve;
    }

    FbxManager* manager = nullptr;
    FbxScene* scene = nullptr;
};

} // namespace AnimNodeSupport
