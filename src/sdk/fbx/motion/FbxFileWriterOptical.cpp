/*
 * Writes the flagged marker nodes of a scene to a marker motion file, one frame of global
 * positions and occlusion flags at a time. The path must be opened first, which creates the
 * format's file object; WriteDocument then does the export, and CloseFile ends the session.
 * WriteDocument chooses the search root and the markers on the caller's scene, clones the scene
 * and swaps each chosen node for its clone. WriteScene bakes and samples only that clone, which is
 * destroyed afterwards whether or not the write succeeded.
 */
#include "sdk/fbx/motion/FbxFileWriterOptical.h"

#include "sdk/fbx/animation/FbxAnimCurve.h"
#include "sdk/fbx/animation/FbxAnimStack.h"
#include "sdk/fbx/animation/FbxCloneManager.h"
#include "sdk/fbx/core/FbxAffineMatrix.h"
#include "sdk/fbx/core/FbxErrorState.h"
#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/geometry/FbxWeightedMap.h"
#include "sdk/fbx/io/FbxIOSettings.h"
#include "sdk/fbx/motion/FbxMotionOptions.h"
#include "sdk/fbx/scene/FbxAnimLayer.h"
#include "sdk/fbx/scene/FbxMarker.h"
#include "sdk/fbx/scene/FbxNode.h"
#include "sdk/fbx/scene/FbxScene.h"

#include <cstring>
#include <string>

namespace Tessarine::fbx {

namespace {

// Setting paths used by SearchRoot and WriteScene. Their lookups pass these fallbacks: start 0, no
// frames, the global time mode's rate, gaps not valid, no real format, and from global position
// on.
constexpr const char* kOptExportStart = "Export|AdvOptGrp|FileFormat|Motion_Base|MotionStart";
constexpr const char* kOptExportFrameCount = "Export|AdvOptGrp|FileFormat|Motion_Base|MotionFrameCount";
constexpr const char* kOptExportFrameRate = "Export|AdvOptGrp|FileFormat|Motion_Base|MotionFrameRate";
constexpr const char* kOptGapsAsValid = "Export|AdvOptGrp|FileFormat|Motion_Base|MotionGapsAsValidData";
constexpr const char* kOptC3dReal = "Export|AdvOptGrp|FileFormat|Motion_Base|MotionC3DRealFormat";
constexpr const char* kOptFromGlobal = "Export|AdvOptGrp|FileFormat|Motion_Base|MotionFromGlobalPosition";

// The node's name after its last colon (a name without one stays whole).
FbxText MarkerExportName(const FbxNode* node)
{
    const char* name = node->GetName();
    // Only the last colon counts: "TRC:LeftHand" gives "LeftHand", and "a:b:c" gives "c".
    const char* colon = std::strrchr(name, ':');
    return FbxText(colon != nullptr ? colon + 1 : name);
}

// Picks the stack whose name equals the scene's active stack name. If that name is empty or
// matches none, the first stack is used; null means the scene has no stack.
FbxAnimStack* ExportStack(FbxScene* scene)
{
    const FbxText active = scene->ActiveAnimStackName.GetText();
    FbxAnimStack* first = nullptr;
    for (int32_t i = 0; i < scene->GetAnimStackCount(); ++i) {
        FbxObject* object = scene->GetAnimStack(i);
        if (object == nullptr || !object->Is(FbxAnimStack::StaticClassId())) continue;
        auto* stack = static_cast<FbxAnimStack*>(object);
        if (first == nullptr) first = stack;
        if (!active.IsEmpty() && active == object->GetName()) return stack;
    }
    return first;
}

} // namespace

FbxFileWriterOptical::FbxFileWriterOptical(FbxManager& manager, int writerId, FbxErrorState* status,
                                           const char* description)
    : FbxFileWriter(manager, writerId, status), mDescription(description)
{
}

// Silent: an open file object is discarded (its temporary file removed) without touching the shared status.
FbxFileWriterOptical::~FbxFileWriterOptical()
{
    if (mFile != nullptr) mFile->Close();
    mFile.reset();
}

// Gives null when there is no file object, no path, or the open fails. In the last two cases the
// new file object is released on return, so the caller has nothing to clean up.
std::unique_ptr<FbxMarkerMotionFile> FbxFileWriterOptical::OpenStream(const char* path)
{
    std::unique_ptr<FbxMarkerMotionFile> file = NewMarkerFile();
    if (file == nullptr || path == nullptr || !file->Open(path, WriteMode())) return nullptr;
    return file;
}

bool FbxFileWriterOptical::OpenFile(const char* fileName)
{
    // A file still open from an earlier call is closed first. If the new open then fails, the
    // writer is left with no file.
    if (mFile != nullptr) {
        mFile->Close();
        mFile.reset();
    }
    mFile = OpenStream(fileName);
    if (mFile == nullptr) {
        GetStatus().SetError(1, "Cannot open file \"%s\" for writing", fileName != nullptr ? fileName : "");
        return false;
    }
    return true;
}

// Unlike the destructor, this reports an error when nothing is open, so a second call in a row
// returns false.
bool FbxFileWriterOptical::CloseFile()
{
    if (mFile == nullptr) {
        GetStatus().SetError(1, "File not opened");
        return false;
    }
    mFile->Close();
    mFile.reset();
    return true;
}

// Both steps do nothing here. WriteDocument gives up when the first returns false, and runs the
// second only after a successful write, ignoring its result.
bool FbxFileWriterOptical::PreprocessScene(FbxObject*) { return true; }
bool FbxFileWriterOptical::PostprocessScene(FbxObject*) { return true; }

// Follows the chain of only children below the scene root and returns the first node with the user
// flag set. A fork or a leaf reached before a flagged node gives null: root, A, B with B flagged
// gives B, but a root with two children gives null at once.
FbxObject* FbxFileWriterOptical::FindSkeletonRoot(FbxObject* object)
{
    if (object == nullptr || !object->Is(FbxScene::StaticClassId())) return nullptr;
    FbxNode* root = static_cast<FbxScene*>(object)->GetRootNode();
    if (root == nullptr || root->GetChildCount() != 1) return nullptr;
    // Down the chain of only children; bounded by the scene's node count through the loop's own progress.
    for (FbxNode* node = root->GetChild(0); node != nullptr;) {
        if (node->GetUserFlag()) return node;
        if (node->GetChildCount() != 1) return nullptr;
        node = node->GetChild(0);
    }
    return nullptr;
}

bool FbxFileWriterOptical::WriteDocument(FbxObject* document)
{
    if (document == nullptr) {
        GetStatus().SetError(1, "Invalid document handle");
        return false;
    }
    if (!document->Is(FbxScene::StaticClassId())) {
        GetStatus().SetError(1, "Document not supported");
        return false;
    }
    // Runs before the open file is checked, so a scene can be preprocessed even though the call
    // then fails.
    if (!PreprocessScene(document)) return false;
    if (mFile == nullptr) {
        GetStatus().SetError(1, "File not opened");
        return false;
    }
    // The marker nodes are chosen on the caller's scene (the user flags live there), then sampled on a copy whose
    // pivots are baked: the caller's scene stays as it was.
    auto* original = static_cast<FbxScene*>(document);
    FbxNode* searchRoot = SearchRoot(original);
    std::vector<FbxNode*> markers = CollectMarkers(searchRoot);
    // Maps each source object to its clone, which is how the nodes chosen on the original are
    // found again in the copy.
    FbxCloneManager::CloneSet cloneSet;
    FbxObject* cloned = original->Clone(0, nullptr, &cloneSet);
    // Gives null when the node was not cloned or its clone is not a node; either one stops the
    // export below.
    auto cloneOf = [&cloneSet](FbxNode* node) -> FbxNode* {
        auto found = cloneSet.find(node);
        FbxObject* copy = found != cloneSet.end() ? found->second.clone : nullptr;
        return copy != nullptr && copy->Is(FbxNode::StaticClassId()) ? static_cast<FbxNode*>(copy) : nullptr;
    };
    bool mapped = cloned != nullptr && cloned->Is(FbxScene::StaticClassId()) && searchRoot != nullptr;
    FbxNode* copiedRoot = mapped ? cloneOf(searchRoot) : nullptr;
    mapped = mapped && copiedRoot != nullptr;
    // Replaces the pointers in place and keeps their order. After a failed lookup the list mixes
    // original and cloned nodes, but the function returns before using it.
    for (FbxNode*& node : markers) {
        if (!mapped) break;
        node = cloneOf(node);
        mapped = node != nullptr;
    }
    if (!mapped) {
        if (cloned != nullptr) cloned->Destroy(true);
        GetStatus().SetError(1, "Could not prepare the scene for writing");
        return false;
    }
    const bool ok = WriteScene(static_cast<FbxScene*>(cloned), copiedRoot, markers);
    // The copy belongs to this call, so it is destroyed before the result is looked at, just as on
    // the failed mapping path above.
    cloned->Destroy(true);
    if (!ok) {
        GetStatus().SetError(1, "Could not write file");
        return false;
    }
    PostprocessScene(document);
    return true;
}

// Without settings the from-global option counts as on. The scene root is the answer when the
// option is off or no skeleton root is found, and null comes back only for a scene without a root
// node.
FbxNode* FbxFileWriterOptical::SearchRoot(FbxScene* scene)
{
    FbxIOSettings* settings = OptionsObject();
    FbxNode* root = scene->GetRootNode();
    if (settings == nullptr || settings->GetBoolOption(kOptFromGlobal, true)) {
        FbxObject* found = FindSkeletonRoot(scene);
        if (found != nullptr) return static_cast<FbxNode*>(found);
    }
    return root;
}

std::vector<FbxNode*> FbxFileWriterOptical::CollectMarkers(FbxNode* searchRoot)
{
    // Depth first, parent before children, children in order (an explicit stack, no recursion).
    std::vector<FbxNode*> markers;
    if (searchRoot == nullptr) return markers;
    std::vector<FbxNode*> pending{searchRoot};
    while (!pending.empty()) {
        FbxNode* node = pending.back();
        pending.pop_back();
        FbxNodeAttribute* attribute = node->GetNodeAttribute();
        // A flagged node counts as a marker even without an attribute; only optical references are
        // left out. The children of a node that is passed over are still searched.
        if (node->GetUserFlag() && (attribute == nullptr || !attribute->Is(FbxOpticalReference::StaticClassId())))
            markers.push_back(node);
        // Pushed last to first because the stack pops the newest entry: for children A and B, A
        // and everything below it come out before B.
        for (int32_t i = node->GetChildCount() - 1; i >= 0; --i) pending.push_back(node->GetChild(i));
    }
    return markers;
}

// Calls the file object in a fixed order: header, marker names, frames, end. The first call that
// fails ends the write. The scene must be a disposable copy, because its nodes are changed here.
bool FbxFileWriterOptical::WriteScene(FbxScene* scene, FbxNode* searchRoot, const std::vector<FbxNode*>& markers)
{
    FbxIOSettings* settings = OptionsObject();
    // Has to come before any sampling, since the transforms evaluated below are those of the baked
    // nodes.
    searchRoot->ResetPivotsAndBakeAnimation(30.0, false, false, true);

    std::vector<FbxText> names;
    names.reserve(markers.size());
    // Names, positions and occlusion curves all share the index of the markers list; reordering
    // one alone would attach data to the wrong marker.
    for (FbxNode* node : markers) names.push_back(MarkerExportName(node));

    std::vector<FbxVec4d> positions(markers.size());
    for (size_t i = 0; i < markers.size(); ++i) {
        positions[i] = markers[i]->EvaluateGlobalTransform(FbxTickTime(FbxTickTime::kInfinite)).GetTranslation();
        positions[i].w = 0.0;
    }

    FbxAnimStack* stack = ExportStack(scene);
    FbxAnimLayer* layer = nullptr;
    // Only the first layer is searched, and only for occlusion curves. Without a layer, all
    // markers are written as visible.
    if (!markers.empty() && stack != nullptr && stack->GetLayerCount() > 0) layer = stack->GetLayer(0);

    const int32_t n = settings ? settings->GetIntOption(kOptExportFrameCount, 0) : 0;
    const FbxTickTime start = settings ? settings->GetTimeOption(kOptExportStart, FbxTickTime(0)) : FbxTickTime(0);
    const double defaultRate = FbxTickTime::GetFrameRate(FbxTickTime::GetGlobalTimeMode());
    const double rate = settings ? settings->GetDoubleOption(kOptExportFrameRate, defaultRate) : defaultRate;
    FbxTickTime period;
    if (settings != nullptr) {
        // The header gets the rate, while the sample times advance by this period. Without
        // settings the period is derived from the rate, so 120 frames per second gives 1/120 s,
        // and a rate that is not positive falls back to 1/30 s.
        period = settings->GetExportFramePeriod();
    } else {
        period.SetSecondsDouble(rate > 0.0 ? 1.0 / rate : 1.0 / 30.0);
    }
    const bool gapsAsValid = settings ? settings->GetBoolOption(kOptGapsAsValid, false) : false;
    // The sign carries the choice of number format: C3D marks floating-point coordinates with a
    // negative scale factor.
    const double factor = settings && settings->GetBoolOption(kOptC3dReal, false) ? -1.0 : 1.0;

    if (!mFile->WriteHeader(int32_t(markers.size()), start, n, rate, factor)) return false;
    if (!mFile->WriteMarkerNames(names)) return false;

    // The occlusion curves, found once.
    std::vector<FbxAnimCurve*> occlusionCurves(markers.size(), nullptr);
    // When gaps count as valid data no curve is looked up, so the flag stays 0 in all frames.
    if (layer != nullptr && !gapsAsValid) {
        for (size_t i = 0; i < markers.size(); ++i) {
            FbxNodeAttribute* attribute = markers[i]->GetNodeAttribute();
            // Nodes without a marker attribute keep a null curve and are never reported as
            // occluded.
            if (attribute == nullptr || !attribute->Is(FbxMarker::StaticClassId())) continue;
            FbxObjectProperty occlusion = static_cast<FbxMarker*>(attribute)->GetOcclusionProperty();
            if (!occlusion.IsValid()) continue;
            FbxObject* curve = occlusion.GetCurve(layer, occlusion.GetNameChars(), nullptr, false);
            if (curve != nullptr && curve->Is(FbxAnimCurve::StaticClassId()))
                occlusionCurves[i] = static_cast<FbxAnimCurve*>(curve);
        }
    }

    FbxTickTime t = start;
    for (int32_t k = 1; k <= n; ++k) {
        for (size_t i = 0; i < markers.size(); ++i) {
            positions[i] = markers[i]->EvaluateGlobalTransform(t, 0, false, false).GetTranslation();
            // The fourth component carries the occlusion flag, not a coordinate. It is set after
            // the translation, whose assignment overwrites all four. A curve value of 1 gives 1.0,
            // while exactly 0.5 still counts as visible.
            positions[i].w = occlusionCurves[i] != nullptr && occlusionCurves[i]->Evaluate(t) > 0.5f ? 1.0 : 0.0;
        }
        // Frames are numbered from 1, and frame k is sampled at start plus k - 1 periods. If a
        // frame fails, EndWrite is not called.
        if (!mFile->WriteFrame(positions.data(), int32_t(positions.size()), t, k)) return false;
        t = t + period;
    }
    return mFile->EndWrite();
}

} // namespace Tessarine::fbx
