// FBX 5 takes: one "Take" per animation stack, listing every node (and the camera switcher, the textures and the
// materials) by prefixed name with its legacy "Channel" blocks.
#include "sdk/fbx/writer/fbx5/FbxFileWriter5.h"

#include "sdk/fbx/animation/FbxAnimCurveNode.h"
#include "sdk/fbx/animation/FbxAnimStack.h"
#include "sdk/fbx/animation/FbxChannelNode.h"
#include "sdk/fbx/animation/KFCurve.h"
#include "sdk/fbx/core/FbxObjectQuery.h"
#include "sdk/fbx/core/FbxTakeRecord.h"
#include "sdk/fbx/io/FbxFieldFile.h"
#include "sdk/fbx/scene/FbxAnimLayer.h"
#include "sdk/fbx/scene/FbxCameraSwitcher.h"
#include "sdk/fbx/scene/FbxDocumentInfo.h"
#include "sdk/fbx/scene/FbxNode.h"
#include "sdk/fbx/scene/FbxScene.h"
#include "sdk/fbx/scene/FbxSceneSettings.h"

#include <cstring>
#include <string>
#include <vector>

namespace Tessarine::fbx {

namespace {

constexpr const char* kDashes = "----------------------------------------------------";

// Writes three comment lines: the title, the dashed line and an empty one. WriteTakes uses it for
// the whole section and again for each group of channels inside a take.
void SectionComment(FbxFieldFile& file, const char* title)
{
    file.WriteComment(title);
    file.WriteComment(kDashes);
    file.WriteComment("");
}

// The scene may have no camera settings, and the settings no switcher; both cases give null, which
// the callers test before they use the node.
FbxNode* SwitcherNode(FbxScene& scene)
{
    FbxSceneCameraSettings* settings = scene.GetCameraSettings();
    FbxCameraSwitcher* switcher = settings ? settings->GetCameraSwitcher() : nullptr;
    return switcher ? switcher->GetNode() : nullptr;
}

} // namespace

// The array is filled with heap texts that belong to this method, so each one is copied into a
// std::string and then deleted. Null entries add no name.
std::vector<std::string> FbxFileWriter5::AnimStackNames(const FbxScene& scene)
{
    FbxDynArray<FbxText*> names;
    scene.FillAnimStackNameArray(names);
    std::vector<std::string> out;
    for (FbxText* name : names) {
        if (name) out.emplace_back(name->GetChars());
        FbxTextDeleteHeap(name);
    }
    names.Free();
    return out;
}

// Finds a take's two spans from the first source that has them: the spans kept from an earlier
// call, the take record, then the animation itself. False means the take must be left out, or,
// when compute is false, that neither a kept span nor a record exists.
bool FbxFileWriter5::TakeSpansOf(FbxScene& scene, const char* name, FbxTickTimeSpan& local,
                                 FbxTickTimeSpan& reference, bool compute)
{
    const FbxTakeRecord* record = scene.FindTakeRecord(name);
    // A deselected take is refused before any other source is tried. A stack without a record
    // counts as selected.
    if (record && !record->select) return false;
    // Zero at both ends stands for a span that was never set, so a real span from 0 to 0 is
    // replaced too.
    const auto unset = [](const FbxTickTimeSpan& span) {
        return span.GetStart().Get() == 0 && span.GetStop().Get() == 0;
    };
    const auto found = mTakeSpans.find(name);
    if (found != mTakeSpans.end()) {
        local = found->second.local;
        reference = found->second.reference;
        return true;
    }
    if (record) {
        local = record->localTimeSpan;
        reference = record->referenceTimeSpan;
        if (!unset(local) && !unset(reference)) return true;
    } else {
        local = FbxTickTimeSpan();
        reference = FbxTickTimeSpan();
    }
    // Without compute the caller gets what the record holds, even if a span is still zero.
    if (!compute) return record != nullptr;
    // The take's interval from its animation: the node tree and the camera switcher's node on the take's stack;
    // a take without animation spans one second from 0.
    auto* stack = static_cast<FbxAnimStack*>(
            scene.RootProperty().FindSrcObjectMatching(FbxObjectQuery::ObjectType(FbxAnimStack::StaticClassId()), name));
    FbxTickTimeSpan interval;
    if (FbxNode* root = scene.GetRootNode()) root->GetAnimationInterval(interval, stack, 0);
    if (FbxNode* switcher = SwitcherNode(scene)) {
        FbxTickTimeSpan other;
        switcher->GetAnimationInterval(other, stack, 0);
        interval.UnionAssign(other, 1);
    }
    // A start later than the stop marks an interval that holds no animation.
    if (interval.GetStart() > interval.GetStop()) {
        FbxTickTime second;
        second.SetTimeCodeInt(0, 0, 1, 0, 0);
        interval.Set(FbxTickTime(0), second);
    }
    // Each span is filled on its own: a record with a local span of 10 to 20 and a reference span
    // of 0 to 0 keeps the first and takes the computed interval for the second.
    if (unset(local)) local = interval;
    if (unset(reference)) reference = interval;
    // The spans are kept for this write only (the summary repeats them); the document's records stay unchanged.
    mTakeSpans[name] = TakeSpans{local, reference};
    return true;
}

// Calls TakeSpansOf with compute on, so takes whose record lacks a span leave their computed spans
// in mTakeSpans for later callers.
bool FbxFileWriter5::WriteTakes(FbxScene& scene)
{
    FbxFieldFile& file = *mContainer;
    const std::vector<std::string> names = AnimStackNames(scene);
    SectionComment(file, "Takes and animation section");
    file.FieldWriteBegin("Takes");
    file.FieldWriteBlockBegin();
    // The active stack's name is written as it stands, before the loop decides which takes are
    // listed.
    file.FieldWriteStringField("Current", scene.ActiveAnimStackName.GetText().GetChars());
    for (const std::string& name : names) {
        if (name == "Default") continue;
        FbxTickTimeSpan local, reference;
        if (!TakeSpansOf(scene, name.c_str(), local, reference, true)) continue;
        const FbxTakeRecord* record = scene.FindTakeRecord(name.c_str());
        file.FieldWriteBegin("Take");
        file.FieldWriteString(name.c_str());
        file.FieldWriteBlockBegin();
        // The file name is derived from the take name: "Run Cycle" gives "Run_Cycle.tak", while
        // the Take field itself keeps the space.
        std::string fileName = name + ".tak";
        for (char& c : fileName) {
            if (c == ' ' || c == '\t') c = '_';
        }
        file.FieldWriteStringField("FileName", fileName.c_str());
        file.FieldWriteTimeSpanField("LocalTime", local);
        file.FieldWriteTimeSpanField("ReferenceTime", reference);
        if (record && !record->description.IsEmpty())
            file.FieldWriteStringField("Comments", record->description.GetChars());
        if (FbxDocumentInfo* info = scene.GetDocumentInfo()) WriteThumbnail(*info);

        auto* stack = static_cast<FbxAnimStack*>(scene.RootProperty().FindSrcObjectMatching(
                FbxObjectQuery::ObjectType(FbxAnimStack::StaticClassId()), name.c_str()));
        // Channels are read from the stack's first layer only; curves on further layers do not
        // reach the take.
        FbxAnimLayer* layer = stack ? stack->GetLayer(0) : nullptr;
        // A stack without a layer gives a take without channels; the later takes are still written.
        if (layer) {
            SectionComment(file, "Models animation");
            if (FbxNode* switcher = SwitcherNode(scene)) WriteObjectTakeChannels(*switcher, "Model", layer, false);
            if (FbxNode* root = scene.GetRootNode()) WriteNodeTakeChannels(*root, layer);
            SectionComment(file, "Textures animation");
            for (int32_t i = 0; i < scene.GetTextureCount(); ++i) {
                if (FbxObject* texture = scene.GetTexture(i)) WriteObjectTakeChannels(*texture, "Texture", layer, false);
            }
            SectionComment(file, "Materials animation");
            for (int32_t i = 0; i < scene.GetMaterialCount(); ++i) {
                // Materials are the only objects passed with true, which turns on the shininess
                // scaling in WriteChannelBlock.
                if (FbxObject* material = scene.GetMaterial(i))
                    WriteObjectTakeChannels(*material, "Material", layer, true);
            }
        }
        file.FieldWriteBlockEnd();
        file.FieldWriteEnd();
    }
    file.FieldWriteBlockEnd();
    file.FieldWriteEnd();
    return true;
}

// Walks the tree depth first, a parent before its children. The node passed in gets no record
// itself, so the scene's root node is never listed.
void FbxFileWriter5::WriteNodeTakeChannels(FbxNode& node, FbxAnimLayer* layer)
{
    for (int32_t i = 0; i < node.GetChildCount(); ++i) {
        FbxNode* child = node.GetChild(i);
        if (!child) continue;
        WriteObjectTakeChannels(*child, "Model", layer, false);
        WriteNodeTakeChannels(*child, layer);
    }
}

// Gathers the object's animated properties on the layer as channels under one temporary root, has
// WriteChannelBlock store them, then takes the tree apart again. An object without animation still
// gets its record, with a block that holds just the version.
void FbxFileWriter5::WriteObjectTakeChannels(FbxObject& object, const char* recordName, FbxAnimLayer* layer,
                                             bool material)
{
    FbxFieldFile& file = *mContainer;
    file.FieldWriteBegin(recordName);
    file.FieldWriteString(object.GetNameWithTypePrefix());
    FbxChannelNode* root = FbxChannelNode::Create("temp", "");
    std::vector<FbxAnimCurveNode*> used;
    if (root) {
        for (FbxObjectProperty p = object.RootProperty().GetFirstBelow(); p.IsValid();
             p = object.RootProperty().GetNextBelow(p)) {
            auto* curveNode = static_cast<FbxAnimCurveNode*>(p.GetCurveNodeInLayer(layer, false));
            if (!curveNode) continue;
            FbxChannelNode* channel = curveNode->BuildChannelNode(false);
            // A channel that already has a parent is left where it is. Only channels attached here
            // go into the list, so the loop after the write detaches nothing else.
            if (!channel || channel->GetParent() || !root->AddChild(channel)) continue;
            used.push_back(curveNode);
        }
        WriteChannelBlock(*root, material);
        // The curve nodes' trees are taken back out of the temporary root before they are released.
        for (FbxAnimCurveNode* curveNode : used) {
            if (FbxChannelNode* channel = curveNode->GetChannelNode()) root->RemoveChild(channel);
            curveNode->ReleaseChannelNode();
        }
        FbxChannelNode::Destroy(root);
    }
    file.FieldWriteEnd();
}

// Stores the children of the root but not the root itself, so the name "temp" never reaches the
// file.
void FbxFileWriter5::WriteChannelBlock(FbxChannelNode& root, bool material)
{
    FbxFieldFile& file = *mContainer;
    file.FieldWriteBlockBegin();
    file.FieldWriteDoubleField("Version", 1.1);
    // FBX 5 stores a material's shininess scaled by 100. The scaled values go into a copy of the curve that stands
    // in for the scene's curve while the channels are written, so the scene's curve is never touched.
    FbxChannelNode* shininess = material ? root.FindChild("Shininess") : nullptr;
    KFCurve* original = shininess ? shininess->GetCurve() : nullptr;
    KFCurve* scaled = nullptr;
    if (original) {
        scaled = KFCurveCreate();
        if (scaled) {
            scaled->CopyFrom(*original, true);
            // The default value and every key are scaled alike: 0.2 is written as 20. The copy has
            // the same keys as the original, so one index serves both.
            scaled->SetDefaultValue(original->GetDefaultValue() * 100.0f);
            for (int k = 0; k < scaled->KeyGetCount(); ++k) scaled->KeySetValue(k, original->KeyGetValue(k) * 100.0f);
            shininess->SetCurve(scaled);
        }
    }
    const int keyFormat = ChannelKeyFormat();
    for (int32_t i = 0; i < root.GetChildCount(); ++i) root.GetChild(i)->Store(file, nullptr, keyFormat);
    if (scaled) {
        // The scene's curve goes back into the channel before the copy is destroyed; in the other
        // order the channel would point at a freed curve.
        shininess->SetCurve(original);
        KFCurveDestroy(scaled);
    }
    file.FieldWriteBlockEnd();
}

} // namespace Tessarine::fbx
