/*
 * Builds a small animated scene in memory and turns a scene into one long text, so that a test can
 * describe a scene, run a write and compare the two texts. DescribeScene walks the objects
 * connected to the scene's root property and hands their properties to DescribeProperty, which
 * names connected objects through ObjectLabel. BuildPrepScene makes its objects inside the scene,
 * links them and lets AnimateProperty put keys on one shared layer, which has to exist first. The
 * labels hold addresses, so two texts can be compared within one run of the program but not
 * between runs.
 */
#pragma once
// A small scene for the FBX 6 writer and scene-preparation tests, and an account of everything a write could
// change in a scene (flags, names, property values and flags, connections, curve keys), for before/after checks.

#include "sdk/fbx/animation/FbxAnimCurve.h"
#include "sdk/fbx/animation/FbxAnimCurveNode.h"
#include "sdk/fbx/animation/FbxAnimStack.h"
#include "sdk/fbx/animation/FbxConstraintKinds.h"
#include "sdk/fbx/character/FbxCharacter.h"
#include "sdk/fbx/core/FbxClassHandle.h"
#include "sdk/fbx/core/FbxDataTypes.h"
#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/core/FbxValueConvert.h"
#include "sdk/fbx/geometry/FbxBlendShape.h"
#include "sdk/fbx/geometry/FbxCluster.h"
#include "sdk/fbx/geometry/FbxMesh.h"
#include "sdk/fbx/geometry/FbxShape.h"
#include "sdk/fbx/geometry/FbxSkin.h"
#include "sdk/fbx/scene/FbxAnimLayer.h"
#include "sdk/fbx/scene/FbxLight.h"
#include "sdk/fbx/scene/FbxNode.h"
#include "sdk/fbx/scene/FbxNull.h"
#include "sdk/fbx/scene/FbxScene.h"

#include <sstream>
#include <string>

namespace Tessarine::fbx::Fbx6Test {

// The address tells apart objects that share class and name, such as the two "Cube" nodes of
// BuildPrepScene, and shows when an object was replaced by one that looks the same. A null object
// gives "null", so callers need no check of their own.
inline std::string ObjectLabel(const FbxObject* object)
{
    if (!object) return "null";
    std::ostringstream out;
    out << object->GetClassId().GetName() << ":" << object->GetName() << "@" << static_cast<const void*>(object);
    return out.str();
}

inline void DescribeProperty(std::ostream& out, const FbxObjectProperty& p)
{
    out << "  ." << p.GetName().GetChars() << " flags " << p.GetFlags() << " type " << p.GetBasicType();
    const int type = p.GetBasicType();
    // These number types are all read as a double. The half float is taken out of the range, so it
    // shows its flags, type and connections but no value, as does a type that matches none of the
    // branches.
    if (type >= kFbxInt8Type && type <= kFbxDoubleType && type != kFbxHalfFloatType) {
        out << " = " << p.GetDouble();
    } else if (type == kFbxDouble3Type) {
        double v[3] = {0, 0, 0};
        p.GetDouble3(v);
        out << " = " << v[0] << "," << v[1] << "," << v[2];
    } else if (type == kFbxEnumType) {
        out << " = " << p.GetInt();
    } else if (type == kFbxTextType) {
        out << " = '" << p.GetText().GetChars() << "'";
    }
    // Connected objects are listed one by one in connection order, so two swapped connections
    // change the text; connected properties are only counted.
    out << " src[";
    for (int i = 0; i < p.GetSrcObjectCount(); ++i) out << ObjectLabel(p.GetSrcObject(i)) << " ";
    out << "] dst[";
    for (int i = 0; i < p.GetDstObjectCount(); ++i) out << ObjectLabel(p.GetDstObject(i)) << " ";
    out << "] psrc " << p.GetSrcPropertyCount() << " pdst " << p.GetDstPropertyCount() << "\n";
}

// Every object of the scene (in source order) with its names, flags, properties, connections and curve keys.
inline std::string DescribeScene(FbxScene* scene)
{
    std::ostringstream out;
    const FbxObjectProperty& root = scene->RootProperty();
    out << "objects " << root.GetSrcObjectCount() << "\n";
    for (int i = 0; i < root.GetSrcObjectCount(); ++i) {
        FbxObject* object = root.GetSrcObject(i);
        out << ObjectLabel(object) << " initial '" << object->GetInitialName() << "' ns '"
            << object->GetNameSpaceText().GetChars() << "' flags " << object->GetObjectFlagWord() << "\n";
        // Links between whole objects, such as a skin on its mesh, are made on the root
        // properties, so they show up in this line.
        DescribeProperty(out, object->RootProperty());
        for (FbxObjectProperty p = object->GetFirstProperty(); p.IsValid(); p = object->GetNextProperty(p))
            DescribeProperty(out, p);
        if (object->Is(FbxAnimCurve::StaticClassId())) {
            auto* curve = static_cast<FbxAnimCurve*>(object);
            out << "  keys";
            for (int k = 0; k < curve->KeyGetCount(); ++k) out << " " << curve->KeyGetValue(k);
            out << "\n";
        }
        if (object->Is(FbxCharacter::StaticClassId()))
            out << "  character version " << static_cast<FbxCharacter*>(object)->GetVersion() << "\n";
    }
    return out.str();
}

// Puts one key per value on the property's curve, a second apart from time zero: {0.5f, 1.25f}
// gives 0.5 at 0 s and 1.25 at 1 s. Returns null and adds no key when the property yields no curve
// for the layer.
inline FbxAnimCurve* AnimateProperty(FbxObjectProperty property, FbxAnimLayer* layer, std::initializer_list<float> keys)
{
    auto* curve = static_cast<FbxAnimCurve*>(property.GetChannelCurve(layer, nullptr, true));
    if (!curve) return nullptr;
    curve->KeyModifyBegin();
    int64_t t = 0;
    for (float value : keys) {
        // The value has to go to the index that KeyAdd returns, since that is where the new key
        // landed.
        const int index = curve->KeyAdd(FbxTickTime(t));
        curve->KeySetValue(index, value);
        t += kFbxTicksPerSecond;
    }
    curve->KeyModifyEnd();
    return curve;
}

// Two nodes named alike with meshes (one attribute unnamed), a skin with an unnamed cluster, a blend shape whose
// channel weight is animated, an area light with animated angles and a "HotSpot" of its own, a position
// constraint, a character and one animation stack.
inline FbxScene* BuildPrepScene(FbxManager* manager)
{
    FbxScene* scene = FbxScene::Create(manager, "PrepScene");
    FbxNode* root = scene->GetRootNode();
    FbxAnimStack* stack = FbxAnimStack::CreateIn(scene, "Take 001");
    FbxAnimLayer* layer = FbxAnimLayer::CreateIn(scene, "Layer0");
    stack->AddMember(layer);

    FbxNode* cubeA = FbxNode::CreateIn(scene, "Cube");
    FbxNode* cubeB = FbxNode::CreateIn(scene, "Cube");
    root->AddChild(cubeA);
    root->AddChild(cubeB);
    FbxMesh* meshA = FbxMesh::CreateIn(scene, "");
    FbxMesh* meshB = FbxMesh::CreateIn(scene, "MeshB");
    meshA->InitControlPoints(3);
    meshB->InitControlPoints(3);
    cubeA->SetNodeAttribute(meshA);
    cubeB->SetNodeAttribute(meshB);
    AnimateProperty(cubeA->FindProperty("Lcl Translation"), layer, {0.5f, 1.25f});

    FbxSkin* skin = FbxSkin::CreateIn(scene, "");
    FbxCluster* cluster = FbxCluster::CreateIn(scene, "");
    FbxNode* bone = FbxNode::CreateIn(scene, "Bone");
    bone->SetNodeAttribute(FbxNull::CreateIn(scene, "BoneNull"));
    root->AddChild(bone);
    cluster->SetLink(bone);
    skin->AddCluster(cluster);
    meshA->RootProperty().ConnectSrcObject(skin);

    FbxBlendShape* blend = FbxBlendShape::CreateIn(scene, "Blend");
    FbxBlendShapeChannel* channel = FbxBlendShapeChannel::CreateIn(scene, "Smile");
    FbxShape* shape = FbxShape::CreateIn(scene, "SmileShape");
    shape->InitControlPoints(3);
    channel->AddTargetShape(shape);
    blend->AddBlendShapeChannel(channel);
    meshB->RootProperty().ConnectSrcObject(blend);
    // The fixed weight of 25 lies far from the keys, 0.1 and 0.7, so a value taken from the
    // property cannot be mistaken for one taken from the curve.
    channel->FindProperty("DeformPercent").SetDouble(25.0);
    AnimateProperty(channel->FindProperty("DeformPercent"), layer, {0.1f, 0.7f});

    FbxLight* light = FbxLight::CreateIn(scene, "Lamp");
    FbxNode* lampNode = FbxNode::CreateIn(scene, "LampNode");
    lampNode->SetNodeAttribute(light);
    root->AddChild(lampNode);
    light->FindProperty("LightType").SetInt(3);
    light->FindProperty("InnerAngle").SetDouble(20.0);
    light->FindProperty("OuterAngle").SetDouble(40.0);
    AnimateProperty(light->FindProperty("InnerAngle"), layer, {10.0f, 30.0f});
    // This property is created on the one light object. Its 7.5 differs from both angles (20 and
    // 40) and from their keys, so an angle written over it would show.
    FbxObjectProperty hotSpot =
        FbxObjectProperty::Create(light, FbxDataTypeHandle(FbxDataTypeIndex::Number), "HotSpot", "", false);
    hotSpot.SetDouble(7.5);

    FbxConstraintPosition* constraint = FbxConstraintPosition::CreateIn(scene, "Follow");
    constraint->SetConstrainedObject(cubeB);
    constraint->AddConstraintSource(cubeA);

    FbxCharacter* character = FbxCharacter::CreateIn(scene, "Hero");
    character->FindProperty("LeftLegRoll").SetDouble(0.1);
    AnimateProperty(character->FindProperty("LeftLegRoll"), layer, {0.1f, 0.3f});
    return scene;
}

} // namespace Tessarine::fbx::Fbx6Test
