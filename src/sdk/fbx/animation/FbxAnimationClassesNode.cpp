// The animation model's curves, stacks and curve nodes and their rows: each class's creation routine is filled into
// its registration record from this list, and the property's animation queries are answered by these classes.

#include "sdk/fbx/animation/FbxAnimCurve.h"
#include "sdk/fbx/animation/FbxAnimCurveNode.h"
#include "sdk/fbx/animation/FbxAnimStack.h"
#include "sdk/fbx/core/FbxObjectProperty.h"
#include "sdk/fbx/scene/FbxAnimLayer.h"
#include "sdk/fbx/scene/FbxScene.h"

namespace Tessarine::fbx {

namespace {

FbxObject* NodeHookCreateCurveNode(const FbxObjectProperty& property, FbxObject* layer)
{
    if (layer == nullptr || !layer->Is(FbxAnimLayer::StaticClassId())) return nullptr;
    return static_cast<FbxAnimLayer*>(layer)->CreateCurveNode(property);
}

FbxObject* NodeHookCurrentStack(FbxObject* scene)
{
    if (scene == nullptr || !scene->Is(FbxScene::StaticClassId())) return nullptr;
    return static_cast<FbxScene*>(scene)->GetCurrentAnimStack();
}

FbxObject* NodeHookChannelCurve(FbxObject* object, const char* curveNodeName, const char* channelName, bool create)
{
    if (object == nullptr || !object->Is(FbxAnimCurveNode::StaticClassId())) return nullptr;
    auto* curveNode = static_cast<FbxAnimCurveNode*>(object);
    FbxAnimCurveNode* named = curveNode->FindNode(curveNodeName);
    if (named == nullptr) return nullptr;
    const int32_t channel = named->GetChannelIndex(channelName);
    if (channel < 0) return nullptr;
    if (FbxAnimCurve* curve = named->GetCurve(channel)) return curve;
    return create ? curveNode->CreateCurve(curveNodeName, channel) : nullptr;
}

bool NodeHookIsAnimated(const FbxObject* object)
{
    if (object == nullptr || !object->Is(FbxAnimCurveNode::StaticClassId())) return false;
    return static_cast<const FbxAnimCurveNode*>(object)->IsAnimated(false);
}

FbxObject* NodeHookSceneEvaluator(FbxObject* scene)
{
    if (scene == nullptr || !scene->Is(FbxScene::StaticClassId())) return nullptr;
    return static_cast<FbxScene*>(scene)->GetAnimationEvaluator();
}

} // namespace

void FbxInstallAnimationNodeClassAllocators(FbxAllocateCallback* rows)
{
    FbxInstallClassAllocator<FbxAnimStack>(rows, FbxClassRow::AnimStack);
    FbxInstallClassAllocator<FbxAnimCurveNode>(rows, FbxClassRow::AnimCurveNode);
    FbxInstallClassAllocator<FbxAnimCurveKFCurve>(rows, FbxClassRow::AnimCurveKFCurve);
    FbxPropertyAnimationHooks hooks;
    hooks.createCurveNode = &NodeHookCreateCurveNode;
    hooks.currentStack = &NodeHookCurrentStack;
    hooks.channelCurve = &NodeHookChannelCurve;
    hooks.isAnimated = &NodeHookIsAnimated;
    hooks.sceneEvaluator = &NodeHookSceneEvaluator;
    FbxSetPropertyAnimationHooks(hooks);
}

} // namespace Tessarine::fbx
