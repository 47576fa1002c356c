#include "sdk/fbx/animation/FbxChannelNode.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <strings.h>

#include "sdk/fbx/animation/FbxAnimCurve.h"
#include "sdk/fbx/animation/FbxAnimCurveNode.h"
#include "sdk/fbx/animation/FbxAnimFilter.h"
#include "sdk/fbx/animation/KFCurve.h"
#include "sdk/fbx/core/FbxAffineMatrix.h"
#include "sdk/fbx/core/FbxObject.h"
#include "sdk/fbx/core/FbxObjectProperty.h"
#include "sdk/fbx/core/FbxObjectQuery.h"
#include "sdk/fbx/core/FbxQuat.h"
#include "sdk/fbx/scene/FbxAnimLayer.h"

namespace Tessarine::fbx {

namespace {

// base := base + layer, keyed at both curves' key times. A layer without keys adds its default value.
void MergeKernel(FbxChannelNode& base, const KFCurve* layer)
{
    if (!layer) return;
    KFCurve* curve = base.GetCurve();
    if (!curve) {
        curve = KFCurveCreate();
        if (!curve) return;
        base.SetCurve(curve);
    }
    if (curve->KeyGetCount() == 0 && layer->KeyGetCount() == 0) {
        curve->SetDefaultValue(curve->GetDefaultValue() + layer->GetDefaultValue());
        return;
    }
    const std::vector<int64_t> times = FbxCurveFilter::UnionKeyTimes(*curve, layer);
    std::vector<float> values;
    for (int64_t time : times) values.push_back(curve->Evaluate(time) + layer->Evaluate(time));
    FbxCurveFilter::WriteValuesAt(*curve, times.data(), values.data(), times.size());
}

void MergeChannel(FbxChannelNode& base, const FbxChannelNode& layer)
{
    MergeKernel(base, layer.GetCurve());
    for (int32_t i = 0; i < layer.GetChildCount(); ++i) {
        const FbxChannelNode* from = layer.GetChild(i);
        FbxChannelNode* to = nullptr;
        for (int32_t j = 0; j < base.GetChildCount() && !to; ++j)
            if (strcasecmp(base.GetChild(j)->GetName(), from->GetName()) == 0) to = base.GetChild(j);
        if (!to && i < base.GetChildCount()) to = base.GetChild(i);
        if (to) MergeChannel(*to, *from);
    }
}

void WarpKernel(KFCurve& curve, const KFCurve& warp)
{
    if (curve.KeyGetCount() == 0) return;
    const std::vector<int64_t> times = FbxCurveFilter::UnionKeyTimes(curve, &warp);
    KFCurve* source = KFCurveCreate();
    if (!source) return;
    source->CopyFrom(curve, true);
    std::vector<float> values;
    for (int64_t time : times) {
        FbxTickTime local;
        local.SetSecondsDouble(static_cast<double>(warp.Evaluate(time)));
        values.push_back(source->Evaluate(local.Get()));
    }
    FbxCurveFilter::WriteValuesAt(curve, times.data(), values.data(), times.size());
    KFCurveDestroy(source);
}

void WarpChannel(FbxChannelNode& node, const KFCurve& warp)
{
    if (node.GetCurve()) WarpKernel(*node.GetCurve(), warp);
    for (int32_t i = 0; i < node.GetChildCount(); ++i) WarpChannel(*node.GetChild(i), warp);
}

} // namespace

// ---- Time-warp table ----

void FbxTimeWarpTable::Add(int32_t id, FbxChannelNode* node, const FbxObject* curve)
{
    mById[id] = node;
    if (curve) mByCurve[curve] = id;
}

FbxChannelNode* FbxTimeWarpTable::Find(int32_t id) const
{
    const auto found = mById.find(id);
    return found == mById.end() ? nullptr : found->second;
}

int32_t FbxTimeWarpTable::IdOf(const FbxChannelNode* node) const
{
    if (!node) return -1;
    for (const auto& entry : mById)
        if (entry.second == node) return entry.first;
    return -1;
}

int32_t FbxTimeWarpTable::IdOfCurve(const FbxObject* curve) const
{
    const auto found = mByCurve.find(curve);
    return found == mByCurve.end() ? -1 : found->second;
}

FbxChannelNode* FbxTimeWarpTable::FindByCurve(const FbxObject* curve) const
{
    const int32_t id = IdOfCurve(curve);
    return id < 0 ? nullptr : Find(id);
}

void FbxTimeWarpTable::DestroyNodes()
{
    for (auto& entry : mById) FbxChannelNode::Destroy(entry.second);
    Clear();
}

void FbxTimeWarpTable::Clear()
{
    mById.clear();
    mByCurve.clear();
}

// ---- Channel ----

FbxChannelNode* FbxChannelNode::Create(const char* name, const char* type, int32_t layout)
{
    auto* node = new FbxChannelNode();
    node->mName = name ? name : "";
    node->mType = type ? type : "Number";
    node->mLayout = layout;
    return node;
}

void FbxChannelNode::Destroy(FbxChannelNode* node) { delete node; }

FbxChannelNode::~FbxChannelNode()
{
    for (FbxChannelNode* child : mChildren) delete child;
    for (FbxChannelNode* layer : mLayers) delete layer;
    if (mCurve) KFCurveDestroy(mCurve);
    if (mAttachment) mAttachment->Release();
}

KFCurve* FbxChannelNode::DetachCurve()
{
    KFCurve* curve = mCurve;
    mCurve = nullptr;
    return curve;
}

double FbxChannelNode::GetDefaultValue() const { return mCurve ? mCurve->GetDefaultValue() : 0.0; }

bool FbxChannelNode::AddChild(FbxChannelNode* child)
{
    if (!child || child == this || child->mParent) return false;
    child->mParent = this;
    mChildren.push_back(child);
    return true;
}

bool FbxChannelNode::RemoveChild(FbxChannelNode* child)
{
    for (auto it = mChildren.begin(); it != mChildren.end(); ++it) {
        if (*it != child) continue;
        mChildren.erase(it);
        child->mParent = nullptr;
        return true;
    }
    return false;
}

FbxChannelNode* FbxChannelNode::GetChild(int32_t index) const
{
    if (index < 0 || index >= GetChildCount()) return nullptr;
    return mChildren[static_cast<size_t>(index)];
}

bool FbxChannelNode::MatchesName(const char* name) const
{
    if (strcasecmp(mName.GetChars(), name) == 0) return true;
    // "Lcl Translation" and the other transform names stand for their short channel names.
    const char* shortName = FbxAnimCurveNode::ShortTransformName(name);
    if (strcasecmp(mName.GetChars(), shortName) == 0) return true;
    // The channel kinds: a translation, rotation or scaling channel answers to "T", "R", "S".
    const char* kind = nullptr;
    if (mLayout == 1 || strcmp(mType.GetChars(), "Translation") == 0) kind = "T";
    else if (mLayout == 2 || mLayout == 4 || strcmp(mType.GetChars(), "Lcl Rotation") == 0) kind = "R";
    else if (mLayout == 3 || strcmp(mType.GetChars(), "Scaling") == 0) kind = "S";
    return kind && strcasecmp(kind, shortName) == 0;
}

FbxChannelNode* FbxChannelNode::FindChild(const char* name) const
{
    if (!name) return nullptr;
    for (FbxChannelNode* child : mChildren) {
        if (child->MatchesName(name)) return child;
        if (FbxChannelNode* found = child->FindChild(name)) return found;
    }
    return nullptr;
}

bool FbxChannelNode::SetLayer(int32_t id, FbxChannelNode* layer)
{
    if (!layer || id <= 0 || layer == this || layer->mParent) return false;
    layer->mParent = this;
    layer->mLayerId = id;
    auto position = std::lower_bound(mLayers.begin(), mLayers.end(), id,
                                     [](const FbxChannelNode* node, int32_t value) { return node->mLayerId < value; });
    if (position != mLayers.end() && (*position)->mLayerId == id) {
        delete *position;
        *position = layer;
    } else {
        mLayers.insert(position, layer);
    }
    return true;
}

FbxChannelNode* FbxChannelNode::GetLayer(int32_t id) const
{
    if (id == 0) return const_cast<FbxChannelNode*>(this);
    for (FbxChannelNode* layer : mLayers)
        if (layer->mLayerId == id) return layer;
    return nullptr;
}

bool FbxChannelNode::MergeLayers()
{
    if (mLayers.empty()) return false;
    for (FbxChannelNode* layer : mLayers) {
        MergeChannel(*this, *layer);
        delete layer;
    }
    mLayers.clear();
    return true;
}

bool FbxChannelNode::ApplyTimeWarp()
{
    if (!mTimeWarp || !mTimeWarp->GetCurve() || mTimeWarp->GetCurve()->KeyGetCount() == 0) return false;
    WarpChannel(*this, *mTimeWarp->GetCurve());
    mTimeWarp = nullptr;
    return true;
}

bool FbxChannelNode::SetQuaternionInterpolation(uint16_t mode)
{
    if (mode > 4) return false;
    mQuaternionInterpolation = mode;
    return true;
}

int32_t FbxChannelNode::Evaluate(double* values, int32_t count, FbxTickTime time) const
{
    if (!values || count <= 0) return 0;
    if (mChildren.empty()) {
        values[0] = mCurve ? static_cast<double>(mCurve->Evaluate(time.Get())) : 0.0;
        return 1;
    }
    const int32_t written = std::min(count, GetChildCount());
    for (int32_t i = 0; i < written; ++i) {
        const KFCurve* curve = mChildren[static_cast<size_t>(i)]->mCurve;
        values[i] = curve ? static_cast<double>(curve->Evaluate(time.Get())) : 0.0;
    }
    const bool rotation = mLayout == 2 || strcmp(mType.GetChars(), "Lcl Rotation") == 0;
    if (!rotation || mQuaternionInterpolation == 0 || GetChildCount() != 3 || written < 3) return written;
    const KFCurve* curves[3] = {mChildren[0]->mCurve, mChildren[1]->mCurve, mChildren[2]->mCurve};
    if (!curves[0] || !curves[1] || !curves[2]) return written;
    const int keys = curves[0]->KeyGetCount();
    for (int c = 1; c < 3; ++c)
        if (curves[c]->KeyGetCount() != keys) return written;
    for (int k = 0; k < keys; ++k)
        if (curves[1]->KeyGetTime(k) != curves[0]->KeyGetTime(k)
            || curves[2]->KeyGetTime(k) != curves[0]->KeyGetTime(k))
            return written;
    int hint = 0;
    const double position = curves[0]->KeyFind(time.Get(), &hint);
    if (position < 0.0 || position >= keys - 1 || position == std::floor(position)) return written;
    const int left = static_cast<int>(std::floor(position));
    // Constant segments hold the left key.
    if (curves[0]->KeyGetInterpolation(left) == kKFCurveInterpolationConstant) return written;
    const int64_t t0 = curves[0]->KeyGetTime(left);
    const int64_t t1 = curves[0]->KeyGetTime(left + 1);
    const double fraction = static_cast<double>(time.Get() - t0) / static_cast<double>(t1 - t0);
    FbxAffineMatrix matrix;
    matrix.SetRotationEuler(
            FbxVec4d(curves[0]->KeyGetValue(left), curves[1]->KeyGetValue(left), curves[2]->KeyGetValue(left), 0.0));
    const FbxQuat q0 = matrix.GetQuaternion();
    matrix.SetRotationEuler(FbxVec4d(curves[0]->KeyGetValue(left + 1), curves[1]->KeyGetValue(left + 1),
                                     curves[2]->KeyGetValue(left + 1), 0.0));
    const FbxQuat q1 = matrix.GetQuaternion();
    matrix.SetRotationQuaternion(q0.Slerp(q1, fraction));
    const FbxVec4d euler = matrix.GetRotationEuler();
    // The angles closest to the Euler evaluation, so the result stays continuous with the keys.
    for (int a = 0; a < 3; ++a) values[a] = euler[a] + 360.0 * std::round((values[a] - euler[a]) / 360.0);
    return written;
}

void FbxChannelNode::SetAttachment(FbxChannelAttachment* attachment)
{
    if (attachment == mAttachment) return;
    if (attachment) attachment->AddRef();
    if (mAttachment) mAttachment->Release();
    mAttachment = attachment;
}

bool FbxChannelNode::Complete() { return true; }

// ---- Handle ----

FbxChannelNodeRef FbxChannelNodeRef::FromCurveNode(FbxAnimCurveNode* curveNode)
{
    return FbxChannelNodeRef(curveNode ? curveNode->BuildChannelNode(false) : nullptr);
}

FbxChannelNodeRef FbxChannelNodeRef::CreateNamed(const char* name)
{
    return FbxChannelNodeRef(FbxChannelNode::Create(name, "Number", 0));
}

FbxChannelNodeRef FbxChannelNodeRef::BuildTimeWarp(const FbxAnimCurve* curve, const char* fallbackName)
{
    const KFCurve* kernel = curve ? curve->GetKFCurve() : nullptr;
    if (!kernel) return FbxChannelNodeRef();
    const char* name = curve->GetName();
    if (!name || !*name) name = fallbackName;
    FbxChannelNode* node = FbxChannelNode::Create(name, "TimeWarp", 0);
    KFCurve* copy = KFCurveCreate();
    if (copy) copy->CopyFrom(*kernel, true);
    node->SetCurve(copy);
    return FbxChannelNodeRef(node);
}

bool FbxChannelNodeRef::ReadFields(FbxFieldFile& file, const FbxTimeWarpTable* timeWarps)
{
    return mNode && mNode->Retrieve(file, timeWarps);
}

const char* FbxChannelNodeRef::Name() const { return mNode ? mNode->GetName() : ""; }

uint32_t FbxChannelNodeRef::GetChildCount() const { return mNode ? static_cast<uint32_t>(mNode->GetChildCount()) : 0u; }

FbxChannelNodeRef FbxChannelNodeRef::ChildAt(int32_t index) const
{
    return FbxChannelNodeRef(mNode ? mNode->GetChild(index) : nullptr);
}

FbxChannelNodeRef FbxChannelNodeRef::FindChild(const char* name) const
{
    return FbxChannelNodeRef(mNode ? mNode->FindChild(name) : nullptr);
}

FbxChannelNodeRef FbxChannelNodeRef::GetLayer(int32_t id) const
{
    return FbxChannelNodeRef(mNode ? mNode->GetLayer(id) : nullptr);
}

FbxChannelNodeRef FbxChannelNodeRef::TimeWarp() const
{
    return FbxChannelNodeRef(mNode ? mNode->GetTimeWarp() : nullptr);
}

KFCurve* FbxChannelNodeRef::CurveAt(int32_t index) const
{
    if (!mNode) return nullptr;
    if (index == -1) return mNode->GetCurve();
    const FbxChannelNode* child = mNode->GetChild(index);
    return child ? child->GetCurve() : nullptr;
}

void FbxChannelNodeRef::SetCurveAt(KFCurve* curve, int32_t index)
{
    if (!mNode) return;
    if (index == -1) {
        mNode->SetCurve(curve);
        return;
    }
    if (FbxChannelNode* child = mNode->GetChild(index)) child->SetCurve(curve);
}

bool FbxChannelNodeRef::LinkTimeWarp(const FbxAnimCurveNode* curveNode, const FbxTimeWarpTable& timeWarps)
{
    if (!mNode || !curveNode) return false;
    FbxObjectQuery query;
    FbxObjectQuery::ObjectType(query, FbxAnimCurve::StaticClassId());
    const FbxObject* warpCurve = curveNode->RootProperty().GetSrcObjectMatching(query, 0);
    FbxChannelNode* warp = warpCurve ? timeWarps.FindByCurve(warpCurve) : nullptr;
    if (!warp) return false;
    mNode->SetTimeWarp(warp);
    return true;
}

void FbxChannelNodeRef::DestroyNode()
{
    if (!mNode) return;
    if (mNode->GetChildCount() == 0) mNode->DetachCurve();
    FbxChannelNode::Destroy(mNode);
    mNode = nullptr;
}

void FbxChannelNodeRef::Release(FbxAnimCurveNode* curveNode)
{
    if (curveNode) curveNode->ReleaseChannelNode();
    mNode = nullptr;
}

// ---- Merging ----

void MergeLayersAndTimeWarps(FbxObject* object, FbxAnimLayer* layer)
{
    if (!object || !layer) return;
    for (FbxObjectProperty property = object->GetFirstProperty(); property.IsValid();
         property = object->GetNextProperty(property)) {
        auto* curveNode = static_cast<FbxAnimCurveNode*>(property.GetCurveNodeInLayer(layer, false));
        if (!curveNode) continue;
        // The tree exists once the curve node builds its legacy channels; its layers and warps go into the curves.
        if (FbxChannelNode* tree = curveNode->BuildChannelNode(false)) {
            if (tree->GetLayerCount() > 0) {
                tree->MergeLayers();
                tree->ApplyTimeWarp();
            }
            curveNode->ReleaseChannelNode();
        }
        if (GetConstantKeyReduction()) {
            FbxCurveFilterConstantKeyReducer reducer;
            reducer.ApplyToCurveNode(curveNode);
        }
    }
}

} // namespace Tessarine::fbx
