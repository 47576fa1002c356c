// The FBX 7 animation object records (stacks, layers, curve nodes, curves with their keys) and the "Takes"
// section.
#include <cstring>

#include "sdk/fbx/animation/FbxAnimCurve.h"
#include "sdk/fbx/animation/FbxAnimCurveNode.h"
#include "sdk/fbx/animation/FbxAnimStack.h"
#include "sdk/fbx/io/FbxFieldFile.h"
#include "sdk/fbx/scene/FbxAnimLayer.h"
#include "sdk/fbx/scene/FbxGlobalSettings.h"
#include "sdk/fbx/scene/FbxScene.h"
#include "sdk/fbx/scene/FbxThumbnail.h"
#include "sdk/fbx/writer/fbx7/FbxFileWriter7.h"
#include "sdk/fbx/writer/records/FbxWriteAnimShared.h"

namespace Tessarine::fbx {

namespace {

// File versions: 7100 is "FBX201100", 7400 "FBX201400".
constexpr int kFirstFileVersion = 7100;
constexpr int kLastStackThumbnailVersion = 7400;
// Tangent override bits that the 4007 key format cannot hold, and the mode holding explicit slopes.
constexpr uint32_t kUnheldTangentBits = 0x6000;
constexpr uint32_t kUserTangentMode = 0x400;

// Both bits must be set together: a mode of 0x6400 counts, while 0x2400 masks to 0x2000 and does
// not. WriteAnimationCurveKeys asks this of the scene's curve to choose a path, and of its copy to
// pick the keys to change.
bool HasUnheldTangent(const FbxAnimCurve& curve, int32_t key)
{
    return (curve.KeyGetTangentMode(key, true) & kUnheldTangentBits) == kUnheldTangentBits;
}

} // namespace

bool FbxFileWriter7Impl::WriteAnimationStack(FbxAnimStack* stack)
{
    // A missing stack or field file counts as nothing to write and gives true, so the caller goes
    // on; the layer, curve node and curve methods below do the same.
    if (stack == nullptr || fieldFile == nullptr) return true;
    WriteObjectHeader(stack, "AnimationStack", stack->GetTypeName());
    fieldFile->FieldWriteBlockBegin();
    AdvanceProgress(stack);
    WritePropertyBlock(stack);
    // Files up to "FBX201400" repeat the scene thumbnail in every stack.
    if (FileVersion() <= kLastStackThumbnailVersion) {
        // The thumbnail belongs to the document, not to the stack, so each stack written gets the
        // same one. Version 7400 itself still takes this branch. A document without a thumbnail
        // leaves the stack's own properties alone in the block.
        if (FbxThumbnail* thumbnail = DocumentSceneThumbnail(writtenDocument)) {
            AdvanceProgress(thumbnail);
            WritePropertyBlock(thumbnail);
            WriteThumbnailRecord(thumbnail);
        }
    }
    fieldFile->FieldWriteBlockEnd();
    fieldFile->FieldWriteEnd();
    return true;
}

bool FbxFileWriter7Impl::WriteAnimationLayer(FbxAnimLayer* layer)
{
    if (layer == nullptr || fieldFile == nullptr) return true;
    WriteObjectHeader(layer, "AnimationLayer", layer->GetTypeName());
    fieldFile->FieldWriteBlockBegin();
    AdvanceProgress(layer);
    WritePropertyBlock(layer);
    fieldFile->FieldWriteBlockEnd();
    fieldFile->FieldWriteEnd();
    return true;
}

bool FbxFileWriter7Impl::WriteAnimationCurveNode(FbxAnimCurveNode* curveNode)
{
    if (curveNode == nullptr || fieldFile == nullptr) return true;
    WriteObjectHeader(curveNode, "AnimationCurveNode", curveNode->GetTypeName());
    fieldFile->FieldWriteBlockBegin();
    AdvanceProgress(curveNode);
    WritePropertyBlock(curveNode);
    fieldFile->FieldWriteBlockEnd();
    fieldFile->FieldWriteEnd();
    return true;
}

bool FbxFileWriter7Impl::WriteAnimationCurve(FbxAnimCurve* curve)
{
    // A curve without keys gets no record at all.
    if (curve == nullptr || fieldFile == nullptr || curve->KeyGetCount() == 0) return true;
    WriteObjectHeader(curve, "AnimationCurve", curve->GetTypeName());
    fieldFile->FieldWriteBlockBegin();
    AdvanceProgress(curve);
    WritePropertyBlock(curve);
    // The keys go inside the curve's open block, after its properties. The check at the top means
    // at least one key is there to store.
    WriteAnimationCurveKeys(curve);
    fieldFile->FieldWriteBlockEnd();
    fieldFile->FieldWriteEnd();
    return true;
}

// Picks one of three ways to store the keys: the newer format for any version but 7100, the curve
// itself in the 4007 format, or a changed temporary copy in the 4007 format. The flag given to
// Store is true for the 4007 format.
void FbxFileWriter7Impl::WriteAnimationCurveKeys(FbxAnimCurve* curve)
{
    if (FileVersion() != kFirstFileVersion) {
        curve->Store(*fieldFile, false);
        return;
    }
    // "FBX201100" files hold keys in the 4007 format. Keys with tangents it cannot hold are written with their
    // slopes made explicit, from a copy: the scene's curve stays as it is.
    const int32_t keys = curve->KeyGetCount();
    bool unheld = false;
    // Stops at the first such key, since one is enough to need the copy.
    for (int32_t i = 0; i < keys && !unheld; ++i) unheld = HasUnheldTangent(*curve, i);
    if (!unheld) {
        curve->Store(*fieldFile, true);
        return;
    }
    FbxAnimCurve* copy = FbxAnimCurve::Create(manager, curve->GetName());
    // When the copy cannot be made or filled, the curve is stored as it stands, so the record
    // still gets its keys. A copy that was created but not filled has to be destroyed here, as
    // this method returns at once.
    if (copy == nullptr || !copy->CopyCurve(*curve, true)) {
        if (copy != nullptr) copy->Destroy();
        curve->Store(*fieldFile, true);
        return;
    }
    // All key changes lie between KeyModifyBegin and KeyModifyEnd, and the copy is stored after
    // the closing call.
    copy->KeyModifyBegin();
    for (int32_t i = 0; i < keys; ++i) {
        if (!HasUnheldTangent(*copy, i)) continue;
        // Time and slopes are read from the untouched curve. The copy's key already has its new
        // mode by the time the slopes are set, so evaluating the copy would no longer give the
        // slopes of the former tangents.
        const FbxTickTime time = curve->KeyGetTime(i);
        // The mode is set before the two slopes it is to hold. 0x400 shares no bit with 0x6000, so
        // the key no longer counts as unheld.
        copy->KeySetTangentMode(i, kUserTangentMode);
        copy->KeySetLeftDerivative(i, curve->EvaluateLeftDerivative(time));
        copy->KeySetRightDerivative(i, curve->EvaluateRightDerivative(time));
    }
    copy->KeyModifyEnd();
    copy->Store(*fieldFile, true);
    // The copy was made for this one Store call and is owned here.
    copy->Destroy();
}

bool FbxFileWriter7Impl::WriteTakes(FbxDocument* takesDocument)
{
    // Writes no section at all for a document that is not a scene, and reports success. The class
    // check is also what makes the cast below valid.
    if (takesDocument == nullptr || !takesDocument->Is(FbxScene::StaticClassId()) || fieldFile == nullptr)
        return true;
    auto* takesScene = static_cast<FbxScene*>(takesDocument);
    FbxFieldFile& file = *fieldFile;

    // Starts empty, so that without global settings the span stays recognisable as unset and
    // becomes 0 to one second further down.
    FbxTickTimeSpan timeline = EmptyTakeSpan();
    if (const FbxGlobalSettings* settings = takesScene->GetGlobalSettings()) settings->ReadTimelineSpan(timeline);
    FbxThumbnail* thumbnail = DocumentSceneThumbnail(takesDocument);

    WriteTakesComment(file, "Takes section", false);
    file.WriteComment("");
    file.FieldWriteBegin("Takes");
    file.FieldWriteBlockBegin();
    // The field is written even when the document names no active stack; its text is then empty.
    file.FieldWriteStringField("Current", ActiveTakeName(takesDocument).GetChars());
    for (const FbxTakeEntry& take : CollectTakes(takesDocument)) {
        if (std::strcmp(take.name.GetChars(), kDefaultTakeName) == 0) continue;
        const FbxAnimStack* stack = take.stack;

        // The stack's own key range; the timeline without curve nodes.
        FbxTickTimeSpan computed = timeline;
        if (StackHasCurveNodes(stack)) {
            // The timeline has to be dropped before widening, because WidenByKeyRange starts from
            // what the span holds. With a timeline of 0 to 10 s and keys from 2 to 5 s the take
            // should span 2 to 5 s, not 0 to 10 s.
            computed = EmptyTakeSpan();
            for (int32_t l = 0; l < stack->GetLayerCount(); ++l) {
                const FbxAnimLayer* layer = stack->GetLayer(l);
                if (layer == nullptr) continue;
                for (int32_t n = 0; n < layer->GetCurveNodeCount(); ++n) {
                    if (const FbxAnimCurveNode* curveNode = layer->GetCurveNode(n)) curveNode->WidenByKeyRange(computed);
                }
            }
        }
        // Curve nodes without a key range leave the span empty. Such a take gets 0 to one second,
        // not the timeline, which was given up above.
        computed = NonEmptyTakeSpan(computed);

        file.FieldWriteBegin("Take");
        file.FieldWriteString(take.name);
        file.FieldWriteBlockBegin();
        file.FieldWriteStringField("FileName", TakeFileName(take.name.GetChars()).GetChars());
        // One end set on the stack itself is enough for the stack's whole span to be used; the
        // computed span stands in when both ends are inherited. The reference span is decided
        // separately, so a take can mix the two.
        const bool localSet = !stack->LocalStart.IsValueInherited() || !stack->LocalStop.IsValueInherited();
        const bool referenceSet =
                !stack->ReferenceStart.IsValueInherited() || !stack->ReferenceStop.IsValueInherited();
        file.FieldWriteTimeSpanField("LocalTime", localSet ? stack->GetLocalTimeSpan() : computed);
        file.FieldWriteTimeSpanField("ReferenceTime", referenceSet ? stack->GetReferenceTimeSpan() : computed);
        FbxText comments;
        stack->Description.Get(comments);
        if (!comments.IsEmpty()) file.FieldWriteStringField("Comments", comments.GetChars());
        if (thumbnail != nullptr) WriteThumbnailRecord(thumbnail);
        file.FieldWriteBlockEnd();
        file.FieldWriteEnd();
    }
    file.FieldWriteBlockEnd();
    file.FieldWriteEnd();
    return true;
}

} // namespace Tessarine::fbx
