/*
 * Gives the deformer types their shared properties and carries the values into a run-time
 * deformer. The constructor adds the rows, with the falloff's only where the type asks for them,
 * and keeps the row sets that ApplyProperties later writes out. The weight map list is not stored:
 * each request for it searches the layer for the object that links this deformer. Derived types
 * supply their embedded deformer through GetDeformerNode, without which the shared rows are
 * applied to nothing.
 */
#include "fwdfx/deformers/FwdBaseObjectDeformerNode.h"

#include "core/renderer/BaseTexture.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/Texture.h"
#include "fwd/fields/BaseObjectDeformerNode.h"
#include "fwd/objects/ObjectLayer.h"
#include "fwd/objects/ObjectNode.h"
#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/resources/FwdScreenResource.h"
#include "fxbase/application/Image.h"
#include "fxbase/application/Layer.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/SceneNodeOf.h"
#include "fxbase/property/Property.h"

namespace Tessarine::FwdFX {

namespace {

using Request = FXBase::PropertyRequest;
using Deformer = Fwd::BaseObjectDeformerNode;
using DeformerRow = FXBase::PropertyRow<Deformer, FwdBaseObjectDeformerNode>;

constexpr const char* kWeightmap = "Weightmap";
constexpr const char* kFalloffGroup = "Falloff";

constexpr PropertyChoice kSubdivisionOrders[] = {{0, "Before Subdivision"}, {1, "After Subdivision"}};
constexpr PropertyChoice kVertexSourceModes[] = {{0, "Vertex Positions"}, {1, "Chunks"}};
constexpr PropertyChoice kTransformSpaces[] = {{0, "Local"}, {1, "World"}};

// The node, or the first of its sub-nodes depth first, other than the
// deformer, with an input link from the deformer's GUID.
FXBase::Node* FindLinking(FXBase::Node* node, const FXBase::Node& deformer)
{
    // Lets the callers pass on what GetNode and GetSubNode return without a check of their own.
    if (!node) return nullptr;
    // The deformer cannot count as its own linking node, but its sub-nodes are still searched
    // below.
    if (node != &deformer)
        for (int32_t i = 0; i < node->GetNumInputLinks(); ++i)
            if (node->GetInputLink(i).m_guid == deformer.GetGuid()) return node;
    // A node is tested before its sub-nodes, and the first match ends the whole walk.
    for (uint32_t i = 0; i < node->GetNumSubNodes(); ++i)
        if (FXBase::Node* found = FindLinking(node->GetSubNode(i), deformer)) return found;
    return nullptr;
}

} // namespace

std::vector<FXBase::PropertyListEntry> FwdBaseObjectDeformerNode::GetWeightMapEntries()
{
    return LinkedObjectWeightMapEntries(*this);
}

std::vector<FXBase::PropertyListEntry> LinkedObjectWeightMapEntries(const FXBase::Node& deformer)
{
    // Put in first so that each early return below still gives a list with a valid choice for the
    // default value 0.
    std::vector<FXBase::PropertyListEntry> entries = {{0, "0", "<None>"}};
    FXBase::Layer* layer = deformer.GetLayer();
    FXBase::Node* linking = nullptr;
    // Stops at the first linking node. If several objects link the deformer, only the first one's
    // weight maps are offered.
    for (int32_t i = 0; layer && !linking && i < layer->GetNumNodes(); ++i) linking = FindLinking(layer->GetNode(i), deformer);
    Scenegraph::BaseNode* runtime = linking ? FXBase::SceneNodeOf(linking->GetSceneNode()) : nullptr;
    // The kind check makes the cast below valid. When the linking node is not an object, the
    // search does not go on to another one.
    if (!runtime || !runtime->IsKindOf(Fwd::ObjectNode::kTypeId)) return entries;
    const Fwd::ObjectLayer* objectLayer = static_cast<Fwd::ObjectNode*>(runtime)->GetCurrentLayer();
    if (!objectLayer || !objectLayer->m_weightMaps) return entries;
    const std::vector<std::string>& names = objectLayer->m_weightMaps->m_names;
    // Values are shifted by one because 0 means none: the names "Top" and "Side" become 1 and 2.
    // The stored weight map number is therefore one more than the index into m_names.
    for (size_t i = 0; i < names.size(); ++i)
        entries.push_back({int32_t(i + 1), std::to_string(i + 1), names[i]});
    return entries;
}

FwdBaseObjectDeformerNode::FwdBaseObjectDeformerNode(const char* displayName, bool hasFalloff)
    : FwdBaseNode(displayName), m_hasFalloff(hasFalloff)
{
    SetNodeShape(7);
    using D = Deformer;
    constexpr int32_t kCheckBox = Request::WIDGET_CHECKBOX;
    // Applied by ApplyProperties to the deformer it finds.
    static const DeformerRow kRows[] = {
            DeformerRow{"Attributes", "Blend Amount", "1"}.Drives(&D::m_blendAmount),
            DeformerRow{"Attributes", "Subdivision Order", "0"}
                    .Copies(&D::m_subdivisionOrder)
                    .NumberedChoices(kSubdivisionOrders),
            DeformerRow{"Attributes", "Subdivision Level", "100"}.Copies(&D::m_subdivisionLevel),
            // Its entries are the weight maps of the linking object.
            DeformerRow{"Attributes", kWeightmap, "0"}.Copies(&D::m_weightMap).Widget(Request::WIDGET_DROPDOWN),
            DeformerRow{"Attributes", "Vertex Source Mode", "0"}
                    .Copies(&D::m_vertexSourceMode)
                    .NumberedChoices(kVertexSourceModes),
            DeformerRow{"Attributes", "Deformer Transform Space", "1"}
                    .Copies(&D::m_transformSpace)
                    .NumberedChoices(kTransformSpaces),
            DeformerRow{"Attributes", "Update Time Mode", "1"}
                    .Copies(&D::m_updateTimeMode)
                    .NumberedChoices(kUpdateTimeModes),
    };
    static const DeformerRow kFalloffRows[] = {
            DeformerRow{kFalloffGroup, "Falloff Enabled", "0"}.Copies(&D::m_falloffEnabled).Widget(kCheckBox),
            DeformerRow{kFalloffGroup, "Falloff Range", "10"}.Drives(&D::m_falloffRange),
            DeformerRow{kFalloffGroup, "Falloff Inner Range", "0"}.Drives(&D::m_falloffInnerRange),
            DeformerRow{kFalloffGroup, "Falloff Curve Power", "1"}.Drives(&D::m_falloffCurvePower),
            DeformerRow{kFalloffGroup, "Invert Falloff", "0"}.Copies(&D::m_invertFalloff).Widget(kCheckBox),
    };
    // The shader is kept in this node, not copied to the deformer, so ApplyProperties does not
    // need this row set and its address is not saved.
    static const DeformerRow kShaderRows[] = {
            DeformerRow{"Attributes", "Shader", "0"}
                    .Keeps(&FwdBaseObjectDeformerNode::m_shader)
                    .Accepts(kShaderResourceTypes),
    };
    // The row tables are static and shared by all nodes of this class; the row sets saved here
    // belong to this node's properties.
    m_rows = &FXBase::AddPropertyRows(*this, kRows);
    // Without the flag the pointer stays null, which is what ApplyProperties tests.
    if (hasFalloff) m_falloffRows = &FXBase::AddPropertyRows(*this, kFalloffRows);
    FXBase::AddPropertyRows(*this, kShaderRows);
}

FwdBaseObjectDeformerNode::~FwdBaseObjectDeformerNode() = default;

D3D11::Texture* FwdBaseObjectDeformerNode::ImageTextureOf(FXBase::Resource* resource)
{
    if (!resource) return nullptr;
    if (auto* image = dynamic_cast<FXBase::Image*>(resource)) {
        Core::BaseTexture* texture = image->GetTexture();
        // A texture of another dimension kind gives null, as does an image that has no texture
        // yet.
        if (texture && texture->GetDimensionKind() == Core::BaseTexture::kDimension2D)
            return dynamic_cast<D3D11::Texture*>(texture);
        return nullptr;
    }
    if (auto* screen = dynamic_cast<FwdScreenResource*>(resource))
        if (D3D11::RenderTarget* capture = screen->GetRenderTarget()) return capture->GetTexture();
    return nullptr;
}

void FwdBaseObjectDeformerNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    // Runs before the early return, so the base's values are applied even when the type has no
    // deformer.
    FwdBaseNode::ApplyProperties(target);
    Fwd::BaseObjectDeformerNode* own = GetDeformerNode();
    // This comes before the target is looked at: a type without a deformer of its own writes no
    // rows, even into a given node that is one.
    if (!own) return;
    Scenegraph::BaseNode* given = FXBase::SceneNodeOf(target);
    // A given deformer of any kind is accepted, since the rows touch only fields of the shared
    // base. Null or another kind of node falls back to the embedded deformer.
    Fwd::BaseObjectDeformerNode& d = given && given->IsKindOf(Fwd::BaseObjectDeformerNode::kTypeId)
                                         ? static_cast<Fwd::BaseObjectDeformerNode&>(*given)
                                         : *own;
    m_rows->ApplyTo(*this, d);
    if (m_falloffRows) m_falloffRows->ApplyTo(*this, d);
}

bool FwdBaseObjectDeformerNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    // Only the list request for the weight map is answered here; the base must still see the
    // others.
    if (request.m_code == Request::REQUEST_LIST_ENTRIES && request.m_property
        && request.m_property->GetName() == kWeightmap) {
        request.m_listEntries = GetWeightMapEntries();
        return true;
    }
    return FwdBaseNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
