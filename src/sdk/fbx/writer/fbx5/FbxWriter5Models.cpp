// FBX 5 "Model" records: one per node below the root, flat and parents first, each with its display and culling
// fields, transform limits, targets, property lists, node attribute, static channel values and children names.
#include "sdk/fbx/writer/fbx5/FbxFileWriter5.h"

#include "sdk/fbx/animation/FbxAnimCurveNode.h"
#include "sdk/fbx/animation/FbxChannelNode.h"
#include "sdk/fbx/animation/FbxLegacyCurve.h"
#include "sdk/fbx/core/FbxValueType.h"
#include "sdk/fbx/io/FbxFieldFile.h"
#include "sdk/fbx/scene/FbxCamera.h"
#include "sdk/fbx/scene/FbxCameraSwitcher.h"
#include "sdk/fbx/scene/FbxLight.h"
#include "sdk/fbx/scene/FbxMarker.h"
#include "sdk/fbx/scene/FbxNode.h"
#include "sdk/fbx/scene/FbxNodeAttribute.h"
#include "sdk/fbx/scene/FbxNodeTransformRecord.h"
#include "sdk/fbx/scene/FbxNull.h"
#include "sdk/fbx/scene/FbxScene.h"
#include "sdk/fbx/scene/FbxSkeleton.h"
#include "sdk/fbx/geometry/FbxMesh.h"
#include "sdk/fbx/geometry/FbxNurbs.h"
#include "sdk/fbx/geometry/FbxPatch.h"

#include <cmath>
#include <limits>
#include <vector>

namespace Tessarine::fbx {

namespace {

// Property flag of user properties.
constexpr uint32_t kUserPropertyFlag = 16;

// True as soon as one of the X, Y and Z channels of the property is animated. WriteAnimatedLists
// uses it for colours, which it lists as a whole rather than per channel.
bool AnyChannelAnimated(const FbxObject* object, const char* property)
{
    return IsChannelAnimated(object, property, "X") || IsChannelAnimated(object, property, "Y")
           || IsChannelAnimated(object, property, "Z");
}

} // namespace

// Walks the tree depth first and writes the children of the node it is given, not that node
// itself, so a call with the root leaves the root out. A null child is skipped.
void FbxFileWriter5::WriteModelSection(FbxNode& node)
{
    for (int32_t i = 0; i < node.GetChildCount(); ++i) {
        FbxNode* child = node.GetChild(i);
        if (!child) continue;
        mContainer->FieldWriteBegin("Model");
        mContainer->FieldWriteString(child->GetNameWithTypePrefix());
        mContainer->FieldWriteBlockBegin();
        WriteModelBody(*child);
        WriteNodeChannels(*child);
        WriteChildren(*child);
        mContainer->FieldWriteBlockEnd();
        mContainer->FieldWriteEnd();
        // The recursion comes after the child's block is closed. That keeps the records side by
        // side instead of nested, and puts each parent ahead of its descendants; the hierarchy
        // itself is carried by the names from WriteChildren.
        WriteModelSection(*child);
    }
}

// Takes visibility and shading as arguments instead of reading them from the node, so the caller
// decides them; culling and limits still come from the node.
void FbxFileWriter5::WriteModelHeader(FbxNode& node, bool hidden, int shadingMode)
{
    FbxFieldFile& file = *mContainer;
    file.FieldWriteIntField("Version", 194);
    file.FieldWriteIntField("MultiLayer", 0);
    file.FieldWriteIntField("MultiTake", 0);
    // The field is written just for hidden nodes, so its absence stands for a visible one.
    if (hidden) file.FieldWriteStringField("Hidden", "True");
    WriteShadingMode(shadingMode);
    WriteCulling(node);
    WriteLimits(node);
}

// The part of a record shared by ordinary models and the camera switcher, which
// WriteSwitcherSection writes inside its own section. The caller must already have opened a block.
// The general property list is left out in the legacy layout.
void FbxFileWriter5::WriteModelBody(FbxNode& node)
{
    WriteModelHeader(node, !node.GetVisibility(), node.GetShadingMode());
    WriteLookAt(node);
    WriteAnimatedLists(node);
    WriteNodeAttribute(node);
    if (!mContainer->IsLegacyLayout()) WriteNodeProperties(node);
}

void FbxFileWriter5::WriteNodeProperties(FbxNode& node)
{
    // The node's properties are written as they stand: refreshing them from the pivot data first would change
    // the caller's node.
    WriteProperties(node);
}

void FbxFileWriter5::WriteShadingFields(FbxNode& node) { WriteShadingMode(node.GetShadingMode()); }

void FbxFileWriter5::WriteShadingMode(int mode)
{
    // The mode indexes this table directly. Entry 0 just fills the slot, since the range check
    // below lets 1 to 5 through; mode 3, for example, writes 'Y'. Any other mode writes no field.
    static constexpr char kShading[] = {0, 'W', 'F', 'Y', 'T', 'U'};
    if (mode >= 1 && mode <= 5) mContainer->FieldWriteCharField("Shading", kShading[mode]);
}

void FbxFileWriter5::WriteCulling(FbxNode& node)
{
    const int mode = node.GetCullingType();
    // Any mode other than 1 or 2 is written as "CullingOff", so unlike shading this field is
    // present for every node.
    mContainer->FieldWriteStringField("Culling", mode == 1 ? "CullingOnCCW" : mode == 2 ? "CullingOnCW" : "CullingOff");
}

// Writes the translation, rotation and scaling limits as one block, with index 0, 1 and 2 standing
// for T, R and S in every array here. A component whose limits are inactive gets its "Auto" field
// set to 1 and nothing else.
void FbxFileWriter5::WriteLimits(FbxNode& node)
{
    FbxFieldFile& file = *mContainer;
    // The cast to const makes the call resolve to a const GetTransformRecord, so the record is
    // read and not opened for change.
    const FbxNodeTransformRecord& record = static_cast<const FbxNode&>(node).GetTransformRecord();
    const FbxTransformLimits* limits[3] = {&record.GetTranslationLimits(), &record.GetRotationLimits(),
                                           &record.GetScalingLimits()};
    static constexpr const char* kLetter[3] = {"T", "R", "S"};
    static constexpr const char* kAxis[3] = {"X", "Y", "Z"};
    bool automatic[3];
    for (int c = 0; c < 3; ++c) automatic[c] = !limits[c]->IsActive();

    file.FieldWriteBegin("Limits");
    file.FieldWriteBlockBegin();
    for (int c = 0; c < 3; ++c) file.FieldWriteIntField((FbxText(kLetter[c]) + "Auto").GetChars(), automatic[c] ? 1 : 0);
    for (int c = 0; c < 3; ++c) {
        if (automatic[c]) continue;
        // The mask tests bits 1 to 6 and ignores bit 0. Active limits with none of those bits set
        // are still written, with "Enable" at 0.
        const bool enabled = (limits[c]->GetFlags() & 0x7E) != 0;
        file.FieldWriteIntField((FbxText(kLetter[c]) + "Enable").GetChars(), enabled ? 1 : 0);
    }
    const FbxVec4d& preRotation = node.PivotPreRotation(0);
    const FbxVec4d* defaults[3] = {&limits[0]->MinVector(), &preRotation, &limits[2]->MinVector()};
    // Writes one field per axis, named from letter, axis and suffix, and leaves out values equal
    // to the neutral one: 1 for scaling, 0 for the others. An active scaling maximum of (2, 1, 1)
    // gives the single field "SXMax" with 2, so a reader has to take a missing field as neutral.
    // The comparison is exact, and a value merely close to neutral is written.
    const auto writeComponents = [&](const char* suffix, const FbxVec4d* const* vectors) {
        for (int c = 0; c < 3; ++c) {
            if (automatic[c]) continue;
            const double neutral = c == 2 ? 1.0 : 0.0;
            for (int a = 0; a < 3; ++a) {
                const double value = (*vectors[c])[a];
                if (value == neutral) continue;
                file.FieldWriteDoubleField((FbxText(kLetter[c]) + kAxis[a] + suffix).GetChars(), value);
            }
        }
    };
    writeComponents("Default", defaults);
    const FbxVec4d* minimums[3] = {&limits[0]->MinVector(), &limits[1]->MinVector(), &limits[2]->MinVector()};
    writeComponents("Min", minimums);
    const FbxVec4d* maximums[3] = {&limits[0]->MaxVector(), &limits[1]->MaxVector(), &limits[2]->MaxVector()};
    writeComponents("Max", maximums);
    // These fields belong to rotation, so they depend on the rotation limits being active. The
    // post-rotation is therefore not written here for a node with inactive rotation limits.
    if (!automatic[1]) {
        int32_t order = 0;
        node.PivotRotationOrder(0, order);
        if (order == 6) {
            file.FieldWriteIntField("RType", 0);
            file.FieldWriteIntField("RClampType", 1);
        }
        const FbxVec4d& post = node.PivotPostRotation(0);
        static constexpr const char* kAxisFields[3] = {"RXAxis", "RYAxis", "RZAxis"};
        for (int a = 0; a < 3; ++a) {
            if (post[a] != 0.0) file.FieldWriteDoubleField(kAxisFields[a], post[a]);
        }
    }
    file.FieldWriteBlockEnd();
    file.FieldWriteEnd();
}

// The two extra rotations are written just when there is a look-at target, while the up-vector
// target is handled on its own and can appear without one.
void FbxFileWriter5::WriteLookAt(FbxNode& node)
{
    FbxFieldFile& file = *mContainer;
    if (FbxNode* target = node.GetLookAtTarget()) {
        file.FieldWriteStringField("LookAtModel", target->GetNameWithTypePrefix().GetChars());
        const auto nonZero = [](const FbxVec4d& v) {
            // Components within 1e-6 of zero count as zero, so rounding noise alone does not
            // produce a field. One larger component is enough to write all three values.
            return std::fabs(v[0]) > 1e-6 || std::fabs(v[1]) > 1e-6 || std::fabs(v[2]) > 1e-6;
        };
        const FbxVec4d post = node.GetPostTargetRotation();
        const double postValues[3] = {post[0], post[1], post[2]};
        if (nonZero(post)) file.FieldWriteDoublesField("PostTargetRotation", postValues, 3);
        const FbxVec4d up = node.GetUpTargetRotation();
        const double upValues[3] = {up[0], up[1], up[2]};
        if (nonZero(up)) file.FieldWriteDoublesField("UpTargetRotation", upValues, 3);
    }
    if (FbxNode* up = node.GetUpVectorTarget())
        file.FieldWriteStringField("UpVectorModel", up->GetNameWithTypePrefix().GetChars());
}

// Writes two lists of the node's animated properties, then one "UserProperty" block per user
// property. User properties are listed whether animated or not, and so are translation, rotation
// and scaling; the remaining entries depend on an animation check.
void FbxFileWriter5::WriteAnimatedLists(FbxNode& node)
{
    FbxFieldFile& file = *mContainer;
    FbxNodeAttribute* attribute = node.GetNodeAttribute();
    // Type 0 stands for a node without attribute and matches none of the branches below, so the
    // marker cast is not reached with a null pointer.
    const int type = attribute ? attribute->GetAttributeType() : 0;
    std::vector<FbxText> userNames;
    for (FbxObjectProperty p = node.RootProperty().GetFirstBelow(); p.IsValid();
         p = node.RootProperty().GetNextBelow(p)) {
        if (!p.GetFlag(kUserPropertyFlag)) continue;
        FbxText name = p.GetName();
        // Names are stripped once here and used three times: in both lists and in the
        // "UserProperty" blocks, which therefore agree on the spelling.
        StripTypeSuffix(name);
        userNames.push_back(name);
    }
    const bool visibility = IsTypeAnimated(node, "Visibility");
    // The same content goes out twice under two naming schemes. An animated light colour appears
    // as "mLightColor" in "AnimatedProperty" and as "Color" in "Animated"; a new entry has to be
    // added for both passes.
    for (int list = 0; list < 2; ++list) {
        const bool old = list == 0;
        file.FieldWriteBegin(old ? "AnimatedProperty" : "Animated");
        if (old) {
            file.FieldWriteString("mTranslationProperty");
            file.FieldWriteString("mRotationProperty");
            file.FieldWriteString("mScalingProperty");
        } else {
            file.FieldWriteString("Lcl Translation");
            file.FieldWriteString("Lcl Rotation");
            file.FieldWriteString("Lcl Scaling");
        }
        if (visibility) file.FieldWriteString(old ? "mVisibilityProperty" : "Visibility");
        if (type == 10) {
            if (AnyChannelAnimated(&node, "Color")) file.FieldWriteString(old ? "mLightColor" : "Color");
        } else if (type == 7) {
            if (AnyChannelAnimated(&node, "BackgroundColor"))
                file.FieldWriteString(old ? "mBackColorProperty" : "BackgroundColor");
        } else if (type == 2) {
            const int kind = static_cast<FbxMarker*>(attribute)->GetMarkerType();
            // Marker entries and user properties have the same name in both lists. Which entries
            // are possible depends on the marker type: 1 for occlusion, 3 for the two reach
            // values.
            if (kind == 1 && IsTypeAnimated(node, "Occlusion")) file.FieldWriteString("Occlusion");
            if (kind == 3) {
                if (IsTypeAnimated(node, "IK Reach Translation")) file.FieldWriteString("IK Reach Translation");
                if (IsTypeAnimated(node, "IK Reach Rotation")) file.FieldWriteString("IK Reach Rotation");
            }
        }
        for (const FbxText& name : userNames) file.FieldWriteString(name);
        file.FieldWriteEnd();
    }

    // This second walk must use the same order and the same flag test as the one that filled
    // userNames, because index pairs each property with its stripped name. A filter changed in one
    // loop alone would shift the names or run past the end of the vector.
    int index = 0;
    for (FbxObjectProperty p = node.RootProperty().GetFirstBelow(); p.IsValid();
         p = node.RootProperty().GetNextBelow(p)) {
        if (!p.GetFlag(kUserPropertyFlag)) continue;
        FbxValueType dataType;
        p.GetDataType(dataType);
        file.FieldWriteBegin("UserProperty");
        file.FieldWriteBlockBegin();
        file.FieldWriteStringField("Name", userNames[static_cast<size_t>(index++)].GetChars());
        file.FieldWriteStringField("Type", dataType.TypeNameText().GetChars());
        file.FieldWriteStringField("Label", p.GetLabel(true).GetChars());
        // A bound of minus infinity means no limit and is left out, as is a maximum of plus
        // infinity below.
        if (p.HasLowerBound() && p.GetLowerBound() > -std::numeric_limits<double>::infinity())
            file.FieldWriteDoubleField("Min", p.GetLowerBound());
        if (p.HasUpperBound() && p.GetUpperBound() < std::numeric_limits<double>::infinity())
            file.FieldWriteDoubleField("Max", p.GetUpperBound());
        file.FieldWriteBlockEnd();
        file.FieldWriteEnd();
    }
}

// Chooses the writer by the attribute's type code; the casts rely on that code matching the class,
// as nothing else checks it here. A node without attribute is written as a "Null" of size 100, so
// it still has a type in the file.
void FbxFileWriter5::WriteNodeAttribute(FbxNode& node)
{
    FbxNodeAttribute* attribute = node.GetNodeAttribute();
    if (!attribute) {
        FbxFieldFile& file = *mContainer;
        file.FieldWriteStringField("Type", "Null");
        file.FieldWriteStringField("TypeFlags", "Null");
        file.FieldWriteBegin("Properties");
        file.FieldWriteBlockBegin();
        file.FieldWriteIntField("Version", 100);
        file.FieldWriteDoubleField("Size", 100.0);
        file.FieldWriteBlockEnd();
        file.FieldWriteEnd();
        return;
    }
    // Governs meshes, NURBS and patches. With the option off they are written as nulls, so the
    // node keeps its record and its place in the hierarchy without its geometry; cameras, lights,
    // markers and skeletons are not affected.
    const bool models = BoolOption("Export|AdvOptGrp|Fbx|Model", true);
    switch (attribute->GetAttributeType()) {
    case 1:
        WriteNull(static_cast<FbxNull*>(attribute));
        break;
    case 2:
        WriteMarker(node);
        break;
    case 3:
        WriteSkeleton(*static_cast<FbxSkeleton*>(attribute));
        break;
    case 4:
        if (models) WriteMesh(*static_cast<FbxMesh*>(attribute));
        else WriteNull(nullptr);
        break;
    case 5:
        if (models) WriteNurbs(*static_cast<FbxNurbs*>(attribute));
        else WriteNull(nullptr);
        break;
    case 6:
        if (models) WritePatch(*static_cast<FbxPatch*>(attribute));
        else WriteNull(nullptr);
        break;
    case 7:
        WriteCamera(*static_cast<FbxCamera*>(attribute), false);
        break;
    case 9:
        WriteCameraSwitcher(*static_cast<FbxCameraSwitcher*>(attribute));
        break;
    case 10:
        WriteLight(*static_cast<FbxLight*>(attribute));
        break;
    case 11:
        WriteOpticalReference(*attribute);
        break;
    default:
        // An attribute type not listed above writes nothing while geometry is exported, and a null
        // when it is not.
        if (!models) WriteNull(nullptr);
        break;
    }
}

// Writes the static channel values by building a temporary channel tree: "Transform" holds
// translation, rotation and scaling, with visibility and the attribute's properties beside it.
// Curve nodes are created in the scene for this, so a node without a scene gets no channels.
void FbxFileWriter5::WriteNodeChannels(FbxNode& node)
{
    FbxObject* owner = node.GetScene();
    if (!owner || !owner->Is(FbxScene::StaticClassId())) return;
    auto* scene = static_cast<FbxScene*>(owner);
    FbxChannelNode* root = FbxChannelNode::Create("temp", "");
    FbxChannelNode* transform = FbxChannelNode::Create("Transform", "");
    // Until AddChild succeeds, transform is not part of root, which is why the failure path
    // destroys the two separately. The normal end destroys root alone, with transform still
    // attached.
    if (!root || !transform || !root->AddChild(transform)) {
        FbxChannelNode::Destroy(transform);
        FbxChannelNode::Destroy(root);
        return;
    }
    // Curve nodes made here hold the property values only; they are destroyed once written, so the scene keeps
    // nothing of them.
    std::vector<FbxAnimCurveNode*> made;
    const auto add = [&](const FbxObjectProperty& property, FbxChannelNode* parent) {
        if (!property.IsValid()) return;
        FbxAnimCurveNode* curveNode = FbxAnimCurveNode::CreateTypedCurveNode(property, scene);
        if (!curveNode) return;
        // Recorded before its channel is built, so the curve node is destroyed at the end even if
        // no channel comes of it.
        made.push_back(curveNode);
        FbxChannelNode* channel = curveNode->BuildChannelNode(false);
        // A channel that already has a parent is left where it is instead of being attached a
        // second time.
        if (channel && channel->GetParent() == nullptr) parent->AddChild(channel);
    };
    add(node.FindProperty("Lcl Translation"), transform);
    add(node.FindProperty("Lcl Rotation"), transform);
    add(node.FindProperty("Lcl Scaling"), transform);
    add(node.FindProperty("Visibility"), root);
    if (FbxNodeAttribute* attribute = node.GetNodeAttribute()) {
        for (FbxObjectProperty p = attribute->RootProperty().GetFirstBelow(); p.IsValid();
             p = attribute->RootProperty().GetNextBelow(p))
            add(p, root);
    }
    const int keyFormat = ChannelKeyFormat();
    // Stores the children of root and not root itself, so the name "temp" does not become a
    // channel in the file. "Transform" was added first and is stored first.
    for (int32_t i = 0; i < root->GetChildCount(); ++i) root->GetChild(i)->Store(*mContainer, nullptr, keyFormat);
    // Each curve node's tree is taken out of the temporary root before the node releases it.
    for (FbxAnimCurveNode* curveNode : made) {
        if (FbxChannelNode* channel = curveNode->GetChannelNode()) {
            if (FbxChannelNode* parent = channel->GetParent()) parent->RemoveChild(channel);
        }
        curveNode->ReleaseChannelNode();
        curveNode->Destroy();
    }
    FbxChannelNode::Destroy(root);
}

// Lists the direct children by name, using the same prefixed names that head their own records, so
// the two can be matched. A node without children gets no field.
void FbxFileWriter5::WriteChildren(FbxNode& node)
{
    if (node.GetChildCount() == 0) return;
    mContainer->FieldWriteBegin("Children");
    for (int32_t i = 0; i < node.GetChildCount(); ++i) {
        if (FbxNode* child = node.GetChild(i)) mContainer->FieldWriteString(child->GetNameWithTypePrefix());
    }
    mContainer->FieldWriteEnd();
}

} // namespace Tessarine::fbx
