// The "Channel" field form of legacy channels.
//
// A channel is one "Channel" field whose first value is its name; its block holds the curve fields ("Default",
// "KeyVer", the keys, extrapolations), "LayerType", "TimeWarpID" and nested "Channel" fields: the children, and the
// layers, which carry a "LayerID" above 0.

#include <cstring>
#include <vector>

#include "sdk/fbx/animation/FbxChannelNode.h"
#include "sdk/fbx/animation/KFCurve.h"
#include "sdk/fbx/animation/KFCurveStorage.h"
#include "sdk/fbx/core/FbxErrorState.h"
#include "sdk/fbx/io/FbxFieldFile.h"

namespace Tessarine::fbx {

namespace {

constexpr const char* kChannelIncompleteMessage = "Incomplete Animation data.";
// Channels nest a few levels in files that are sound (transform, vector, layer); deeper nesting is refused so that a
// hostile file cannot exhaust the stack.
constexpr int kChannelMaxDepth = 64;

// Does nothing but set the status, and is silent when the file has none; callers still have to
// stop or return null themselves.
void ReportIncomplete(FbxFieldFile& file)
{
    if (file.Status()) file.Status()->SetError(FbxErrorState::UnknownError, "%s", kChannelIncompleteMessage);
}

// Reads the current "Channel" field (name, then its block) into a new channel; null for an empty name (reported).
FbxChannelNode* ReadCurrentChannel(FbxFieldFile& file, const FbxTimeWarpTable* timeWarps, int depth)
{
    const char* name = file.FieldReadText();
    if (!name || !*name) {
        ReportIncomplete(file);
        return nullptr;
    }
    // The channel is created before its block is looked at, so a field with a name and no block
    // still gives a channel with its defaults.
    FbxChannelNode* node = FbxChannelNode::Create(name, "Number", 0);
    if (file.FieldReadBlockBegin()) {
        // The result is not used: a channel whose children are refused for their depth stays, with
        // the curve and ids read before that, and the status carries the error.
        node->Retrieve(file, timeWarps, depth);
        file.FieldReadBlockEnd();
    }
    return node;
}

} // namespace

// Reads the channel's own fields, then its nested channels by way of ReadCurrentChannel, which
// calls back here one level deeper. Each nested channel becomes a layer when its "LayerID" is
// above 0 and a child otherwise.
bool FbxChannelNode::Retrieve(FbxFieldFile& file, const FbxTimeWarpTable* timeWarps, int depth)
{
    if (KFCurve* curve = KFCurveRetrieveInto(file, mCurve, false, true)) mCurve = curve;
    // The present values serve as defaults, so a missing field changes nothing.
    mLayerId = file.FieldReadIntField("LayerID", mLayerId);
    mLayerType = file.FieldReadIntField("LayerType", mLayerType);
    const int32_t warpId = file.FieldReadIntField("TimeWarpID", -1);
    if (warpId >= 0 && timeWarps) mTimeWarp = timeWarps->Find(warpId);
    const int count = file.FieldInstanceCount("Channel");
    // The depth counts from 0 at the outermost channel. One at depth 64 is still read, but its
    // nested channels are not.
    if (count > 0 && depth >= kChannelMaxDepth) {
        ReportIncomplete(file);
        return false;
    }
    for (int i = 0; i < count; ++i) {
        if (!file.FieldReadBeginAt("Channel", i)) continue;
        FbxChannelNode* child = ReadCurrentChannel(file, timeWarps, depth + 1);
        file.FieldReadEnd();
        if (!child) continue;
        const int32_t layerId = child->mLayerId;
        // The id is taken off the channel before it is placed, so a plain child does not keep a
        // stray zero or negative id and a layer gets its place from the argument to SetLayer.
        child->mLayerId = 0;
        if (layerId <= 0) {
            PlaceReadChild(child);
        } else if (!SetLayer(layerId, child)) {
            Destroy(child);
        }
    }
    return true;
}

// Takes ownership of the child in every case: it is added, merged into a child of the same name,
// or destroyed. Two nested channels named "X" thus end as one, the second read into the first.
void FbxChannelNode::PlaceReadChild(FbxChannelNode* child)
{
    for (FbxChannelNode* existing : mChildren) {
        if (std::strcmp(existing->GetName(), child->GetName()) == 0) {
            existing->TakeReadContent(child);
            return;
        }
    }
    if (!AddChild(child)) Destroy(child);
}

// Merges a channel into this one and destroys it. What the read channel has wins: its curve and
// its time warp replace the present ones, while their absence keeps them. The layer type is taken
// over in either case.
void FbxChannelNode::TakeReadContent(FbxChannelNode* read)
{
    if (read->mCurve != nullptr) {
        if (mCurve != nullptr) mCurve->CopyFrom(*read->mCurve, true);
        else mCurve = read->DetachCurve();
    }
    mLayerType = read->mLayerType;
    if (read->mTimeWarp != nullptr) mTimeWarp = read->mTimeWarp;
    std::vector<FbxChannelNode*> children;
    // The lists are emptied before their nodes are moved, so destroying the read channel at the
    // end does not take the moved nodes with it.
    children.swap(read->mChildren);
    for (FbxChannelNode* child : children) {
        child->mParent = nullptr;
        PlaceReadChild(child);
    }
    std::vector<FbxChannelNode*> layers;
    layers.swap(read->mLayers);
    for (FbxChannelNode* layer : layers) {
        layer->mParent = nullptr;
        if (!SetLayer(layer->mLayerId, layer)) Destroy(layer);
    }
    Destroy(read);
}

// Writes the form Retrieve reads, calling itself for children and layers. Ids and types at their
// default are left out, since the reader falls back to the same values; "LayerID" is what tells a
// layer from a child again.
bool FbxChannelNode::Store(FbxFieldFile& file, const FbxTimeWarpTable* timeWarps, int keyVersion) const
{
    file.FieldWriteBegin("Channel");
    file.FieldWriteString(mName.GetChars());
    file.FieldWriteBlockBegin();
    if (mCurve) KFCurveFbxStore(*mCurve, file, false, false, keyVersion);
    if (mLayerId > 0) file.FieldWriteIntField("LayerID", mLayerId);
    if (mLayerType != 0) file.FieldWriteIntField("LayerType", mLayerType);
    const int32_t warpId = timeWarps ? timeWarps->IdOf(mTimeWarp) : -1;
    if (warpId >= 0) file.FieldWriteIntField("TimeWarpID", warpId);
    for (const FbxChannelNode* child : mChildren) child->Store(file, timeWarps, keyVersion);
    for (const FbxChannelNode* layer : mLayers) layer->Store(file, timeWarps, keyVersion);
    file.FieldWriteBlockEnd();
    file.FieldWriteEnd();
    return true;
}

// Reads the next unread "Channel" field, so repeated calls walk through them until the null
// result.
FbxChannelNodeRef FbxChannelNodeRef::ReadChannelField(FbxFieldFile& file, const FbxTimeWarpTable* timeWarps)
{
    if (!file.FieldReadBegin("Channel")) return FbxChannelNodeRef();
    FbxChannelNode* node = ReadCurrentChannel(file, timeWarps, 0);
    file.FieldReadEnd();
    return FbxChannelNodeRef(node);
}

FbxChannelNodeRef FbxChannelNodeRef::ReadChildChannel(FbxFieldFile& file, FbxChannelNodeRef parent,
                                                      const FbxTimeWarpTable* timeWarps)
{
    if (parent.IsNull()) return FbxChannelNodeRef();
    FbxChannelNodeRef child = ReadChannelField(file, timeWarps);
    if (child.IsNull()) return child;
    // The field has been read by now whatever happens; a channel the parent refuses is destroyed
    // here, as nobody else would own it.
    if (!parent.Get()->AddChild(child.Get())) {
        child.DestroyNode();
        return FbxChannelNodeRef();
    }
    return child;
}

void FbxChannelNodeRef::StoreAsChannel(FbxFieldFile& file, const FbxTimeWarpTable* timeWarps) const
{
    if (mNode) mNode->Store(file, timeWarps, 4005);
}

} // namespace Tessarine::fbx
