/*
 * Sets up an animation layer's properties, edits its blend-mode bypass mask, and creates and lists
 * its curve nodes. A curve node belongs to the layer by being a source of the layer's root
 * property, and drives a property by being a source of that one too. Listing therefore queries the
 * connections, and no separate member list is kept here.
 */
#include "sdk/fbx/scene/FbxAnimLayer.h"

#include "sdk/fbx/core/FbxClassRecords.h"
#include "sdk/fbx/core/FbxDataTypes.h"
#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/core/FbxObjectQuery.h"
#include "sdk/fbx/animation/FbxAnimCurveNode.h"
#include "sdk/fbx/scene/FbxScene.h"

namespace Tessarine::fbx {

FBX_IMPLEMENT_CLASS(FbxAnimLayer, AnimLayer);

FbxAnimLayer::FbxAnimLayer(FbxManager* manager, const char* name) : FbxCollection(manager, name) {}
FbxAnimLayer::~FbxAnimLayer() = default;

// These defaults are repeated in Reset, so a change to one must be made in both. The enum value 0
// here matches the additive, by-layer and multiply modes set there.
void FbxAnimLayer::InitPropertyValues(bool force)
{
    FbxCollection::InitPropertyValues(force);
    const double weight = 100.0;
    const bool no = false;
    const double color[3] = {0.8, 0.8, 0.8};
    const int32_t first = 0;
    const uint64_t noBypass = 0;
    Weight.StaticInit(this, "Weight", FbxDataTypeHandle(FbxDataTypeIndex::Number), &weight, force, 2);
    Mute.StaticInit(this, "Mute", FbxDataTypeHandle(FbxDataTypeIndex::Bool), &no, force);
    Solo.StaticInit(this, "Solo", FbxDataTypeHandle(FbxDataTypeIndex::Bool), &no, force);
    Lock.StaticInit(this, "Lock", FbxDataTypeHandle(FbxDataTypeIndex::Bool), &no, force);
    Color.StaticInit(this, "Color", FbxDataTypeHandle(FbxDataTypeIndex::Color), color, force);
    BlendMode.StaticInit(this, "BlendMode", FbxDataTypeHandle(FbxDataTypeIndex::Enum), &first, force);
    RotationAccumulationMode.StaticInit(this, "RotationAccumulationMode", FbxDataTypeHandle(FbxDataTypeIndex::Enum),
                                        &first, force);
    ScaleAccumulationMode.StaticInit(this, "ScaleAccumulationMode", FbxDataTypeHandle(FbxDataTypeIndex::Enum), &first,
                                     force);
    BlendModeBypass.StaticInit(this, "BlendModeBypass", FbxDataTypeHandle(FbxDataTypeIndex::ULongLong), &noBypass,
                               force);
}

void FbxAnimLayer::Reset()
{
    const double color[3] = {0.8, 0.8, 0.8};
    Weight.Set(100.0);
    Mute.Set(false);
    Solo.Set(false);
    Lock.Set(false);
    Color.Set(color);
    BlendMode.Set(eBlendAdditive);
    RotationAccumulationMode.Set(eRotationByLayer);
    ScaleAccumulationMode.Set(eScaleMultiply);
    BlendModeBypass.Set(0);
}

// Reads the mask, changes it and writes it back, so other types keep their bits. From an empty
// mask, enabling type 3 gives 8; disabling it again gives 0.
void FbxAnimLayer::SetBlendModeBypass(int32_t type, bool enable)
{
    if (type < 1 || type > kBypassAllTypes) return;
    uint64_t mask = 0;
    BlendModeBypass.Get(mask);
    // The all-types case replaces the whole mask. Disabling type 1 afterwards leaves 0xFFFFFD.
    if (type == kBypassAllTypes) mask = enable ? 0x00FFFFFFull : 0;
    else if (enable) mask |= uint64_t{1} << type;
    else mask &= ~(uint64_t{1} << type);
    BlendModeBypass.Set(mask);
}

bool FbxAnimLayer::GetBlendModeBypass(int32_t type) const
{
    if (type < 1 || type >= kBypassAllTypes) return false;
    uint64_t mask = 0;
    BlendModeBypass.Get(mask);
    // The shift binds tighter than the mask: with a mask of 8, type 3 gives 8 >> 3 & 1 = 1.
    return (mask >> type & 1u) != 0;
}

// The checks and the creation come before any connection or flag change, so a null answer leaves
// the layer's connections and the property's flag as they were.
FbxAnimCurveNode* FbxAnimLayer::CreateCurveNode(const FbxObjectProperty& property)
{
    if (!property.IsValid() || !property.GetFlag(2)) return nullptr;
    auto* scene = static_cast<FbxScene*>(GetScene());
    if (scene == nullptr) return nullptr;
    FbxAnimCurveNode* node = FbxAnimCurveNode::CreateTypedCurveNode(property, scene);
    if (node == nullptr) return nullptr;
    RootProperty().ConnectSrcObject(node);
    // The argument is const, so the flag and the connection are changed through a copy that refers
    // to the same property.
    FbxObjectProperty animated = property;
    animated.ModifyFlag(4, true);
    animated.ConnectSrcObject(node);
    return node;
}

int32_t FbxAnimLayer::GetCurveNodeCount() const
{
    FbxObjectQuery query;
    FbxObjectQuery::ObjectType(query, FbxAnimCurveNode::StaticClassId());
    return RootProperty().GetSrcObjectCountMatching(query);
}

// Uses the same filter as GetCurveNodeCount, so indices from 0 to the count less one match it. The
// filter also makes the downcast valid, since other members of the layer are not counted.
FbxAnimCurveNode* FbxAnimLayer::GetCurveNode(int32_t index) const
{
    FbxObjectQuery query;
    FbxObjectQuery::ObjectType(query, FbxAnimCurveNode::StaticClassId());
    return static_cast<FbxAnimCurveNode*>(RootProperty().GetSrcObjectMatching(query, index));
}

} // namespace Tessarine::fbx
