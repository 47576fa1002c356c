/*
 * Gives bare curve kernels and animation curves one common handle, copies keys and property
 * animation, and answers whether properties carry keys. The handle stores an untyped pointer and a
 * flag that tells which of the two types it points to; the getters branch on that flag, so both
 * fields must change together. The copy functions work on the keys of one curve or on the
 * connections of curve nodes layer by layer. The queries look at key counts and not at values, so
 * a single key counts as animation.
 */
#include "sdk/fbx/animation/FbxLegacyCurve.h"

#include "sdk/fbx/animation/FbxAnimCurve.h"
#include "sdk/fbx/animation/FbxAnimCurveNode.h"
#include "sdk/fbx/animation/KFCurve.h"
#include "sdk/fbx/core/FbxObject.h"
#include "sdk/fbx/core/FbxObjectProperty.h"
#include "sdk/fbx/core/FbxObjectQuery.h"
#include "sdk/fbx/scene/FbxAnimLayer.h"
#include "sdk/fbx/scene/FbxScene.h"

namespace Tessarine::fbx {

namespace {

// Valid only while mIsAnimCurve is set: a void pointer must be cast back to the type it was stored
// as.
FbxAnimCurve* AsAnimCurve(void* curve) { return static_cast<FbxAnimCurve*>(curve); }

// Looks at one curve per channel, and a curve without keys does not count: three channels whose
// curves hold 0, 0 and 1 keys answer true.
bool CurveNodeHasKey(const FbxAnimCurveNode* node)
{
    const uint32_t channels = node->GetChannelsCount();
    for (uint32_t c = 0; c < channels; ++c) {
        const FbxAnimCurve* curve = node->GetCurve(static_cast<int32_t>(c));
        if (curve && curve->KeyGetCount() > 0) return true;
    }
    return false;
}

} // namespace

// ---- FbxLegacyCurveRef ----

void FbxLegacyCurveRef::Construct(KFCurve* curve)
{
    mCurve = curve;
    mIsAnimCurve = false;
}

void FbxLegacyCurveRef::ConstructFromAnimCurve(FbxObject* object)
{
    Reset();
    if (object && object->Is(FbxAnimCurve::StaticClassId())) {
        // Cast to FbxAnimCurve before it becomes a void pointer, because AsAnimCurve casts back to
        // that type and not to FbxObject.
        mCurve = static_cast<FbxAnimCurve*>(object);
        mIsAnimCurve = true;
    }
}

void FbxLegacyCurveRef::Reset()
{
    // The handle owns nothing, so the curve is let go and not destroyed.
    mCurve = nullptr;
    mIsAnimCurve = false;
}

KFCurve* FbxLegacyCurveRef::GetKernel() const
{
    if (!mCurve) return nullptr;
    return mIsAnimCurve ? AsAnimCurve(mCurve)->GetKFCurve() : static_cast<KFCurve*>(mCurve);
}

int32_t FbxLegacyCurveRef::GetBeforeExtrapolationMode() const
{
    if (!mCurve) return kKFCurveExtrapolationConstant;
    return mIsAnimCurve ? AsAnimCurve(mCurve)->GetBeforeExtrapolationMode()
                        : static_cast<KFCurve*>(mCurve)->GetPreExtrapolation();
}

int32_t FbxLegacyCurveRef::GetBeforeExtrapolationCount() const
{
    if (!mCurve) return 0;
    return mIsAnimCurve ? AsAnimCurve(mCurve)->GetBeforeExtrapolationCount()
                        : static_cast<KFCurve*>(mCurve)->GetPreExtrapolationCount();
}

int32_t FbxLegacyCurveRef::GetAfterExtrapolationMode() const
{
    if (!mCurve) return kKFCurveExtrapolationConstant;
    return mIsAnimCurve ? AsAnimCurve(mCurve)->GetAfterExtrapolationMode()
                        : static_cast<KFCurve*>(mCurve)->GetPostExtrapolation();
}

int32_t FbxLegacyCurveRef::GetAfterExtrapolationCount() const
{
    if (!mCurve) return 0;
    return mIsAnimCurve ? AsAnimCurve(mCurve)->GetAfterExtrapolationCount()
                        : static_cast<KFCurve*>(mCurve)->GetPostExtrapolationCount();
}

float FbxLegacyCurveRef::GetDefaultValue() const
{
    if (!mCurve) return 0.0f;
    return mIsAnimCurve ? AsAnimCurve(mCurve)->GetDefaultValue() : static_cast<KFCurve*>(mCurve)->GetDefaultValue();
}

int32_t FbxLegacyCurveRef::GetKeyCount() const
{
    if (!mCurve) return 0;
    return mIsAnimCurve ? AsAnimCurve(mCurve)->KeyGetCount() : static_cast<KFCurve*>(mCurve)->KeyGetCount();
}

void FbxLegacyCurveRef::SetKeyStore(KFCurve* kernel)
{
    if (!mCurve || !mIsAnimCurve) return;
    FbxAnimCurve* curve = AsAnimCurve(mCurve);
    // Only this concrete class is given a kernel; for an animation curve of another class the call
    // does nothing.
    if (!curve->Is(FbxAnimCurveKFCurve::StaticClassId())) return;
    auto* concrete = static_cast<FbxAnimCurveKFCurve*>(curve);
    if (concrete->GetKFCurve() == kernel) return;
    concrete->AdoptKernel(kernel);
}

// ---- Curve copies ----

bool CopyLegacyCurve(FbxAnimCurve* curve, const KFCurve* legacy)
{
    if (!curve || !legacy) return false;
    KFCurve* kernel = curve->GetKFCurve();
    if (!kernel) return false;
    // When the legacy curve is the animation curve's own kernel there are no keys to copy, but the
    // extrapolation settings still have to reach the curve below.
    if (kernel != legacy) kernel->CopyFrom(*legacy, true);
    // Read all four first: each setter writes the curve's settings back into its kernel, which may be the legacy
    // curve itself.
    const int32_t preMode = legacy->GetPreExtrapolation();
    const int32_t preCount = legacy->GetPreExtrapolationCount();
    const int32_t postMode = legacy->GetPostExtrapolation();
    const int32_t postCount = legacy->GetPostExtrapolationCount();
    // The settings also go through the curve's setters, so that the curve's own settings agree
    // with the copied kernel.
    curve->SetBeforeExtrapolationMode(preMode);
    curve->SetBeforeExtrapolationCount(preCount);
    curve->SetAfterExtrapolationMode(postMode);
    curve->SetAfterExtrapolationCount(postCount);
    return true;
}

void CopyPropertyAnimation(FbxObjectProperty& target, const FbxObjectProperty& source, FbxScene* scene)
{
    if (!scene || !target.IsValid() || !source.IsValid()) return;
    FbxObjectQuery query;
    FbxObjectQuery::ObjectType(query, FbxAnimLayer::StaticClassId());
    const int32_t layers = scene->RootProperty().GetSrcObjectCountMatching(query);
    for (int32_t l = 0; l < layers; ++l) {
        auto* layer = static_cast<FbxAnimLayer*>(scene->RootProperty().GetSrcObjectMatching(query, l));
        // The source's node is only looked up, while the target's is made on demand. Asking in
        // this order keeps layers without source animation from getting an empty node on the
        // target.
        auto* from = static_cast<FbxAnimCurveNode*>(source.GetCurveNodeInLayer(layer, false));
        if (!from) continue;
        auto* to = static_cast<FbxAnimCurveNode*>(target.GetCurveNodeInLayer(layer, true));
        if (!to) continue;
        const uint32_t channels = from->GetChannelsCount();
        for (uint32_t c = 0; c < channels; ++c) {
            const int32_t curves = from->CountCurves(static_cast<int32_t>(c));
            // Nothing here disconnects curves that the target's channel already has; the source's
            // curves are added to them.
            for (int32_t k = 0; k < curves; ++k)
                to->ConnectToChannel(from->GetCurve(static_cast<int32_t>(c), k), static_cast<int32_t>(c));
        }
    }
}

// ---- Queries ----

bool HasAnimatedProperty(const FbxObject* object)
{
    if (!object) return false;
    FbxObjectQuery query;
    FbxObjectQuery::ObjectType(query, FbxAnimCurveNode::StaticClassId());
    for (FbxObjectProperty property = object->GetFirstProperty(); property.IsValid();
         property = object->GetNextProperty(property)) {
        if (!property.GetFlag(2)) continue;
        // Asks for the curve nodes connected to the property itself, without naming a layer, so
        // nodes of different layers are all seen.
        const int32_t count = property.GetSrcObjectCountMatching(query);
        for (int32_t i = 0; i < count; ++i) {
            auto* node = static_cast<FbxAnimCurveNode*>(property.GetSrcObjectMatching(query, i));
            if (node && CurveNodeHasKey(node)) return true;
        }
    }
    return false;
}

bool IsChannelAnimated(const FbxObject* object, const char* propertyName, const char* channelName)
{
    if (!object || !propertyName) return false;
    const FbxObjectProperty property = object->FindProperty(propertyName, true);
    if (!property.IsValid() || !property.GetFlag(2)) return false;
    FbxObjectQuery query;
    FbxObjectQuery::ObjectType(query, FbxAnimCurveNode::StaticClassId());
    // Only the first node counts here, unlike in HasAnimatedProperty: if just the second node has
    // keys, that function answers true and this one false.
    auto* node = static_cast<FbxAnimCurveNode*>(property.GetSrcObjectMatching(query, 0));
    if (!node) return false;
    const int32_t channel = node->GetChannelIndex(channelName);
    if (channel < 0) return false;
    const FbxAnimCurve* curve = node->GetCurve(channel);
    return curve && curve->KeyGetCount() > 0;
}

} // namespace Tessarine::fbx
