#include "fwdfx/deformers/FwdBaseObjectDeformerNode.h"

#include "core/renderer/BaseTexture.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/Texture.h"
#include "fwd/deformers/BaseObjectDeformerNode.h"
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

const std::vector<PropertyAnswer>& Answers()
{
    static const std::vector<PropertyAnswer> answers = {
        {"Subdivision Order", Request::WIDGET_DROPDOWN, {{0, "Before Subdivision"}, {1, "After Subdivision"}}, {}},
        // The name is spelled so in documents.
        {"Displacment Direction", Request::WIDGET_DROPDOWN, {{0, "Normal"}, {1, "Spherical"}, {2, "Planar"}}, {}},
        // The sine and ocean deformers spell it so.
        {"Displacement Direction", Request::WIDGET_DROPDOWN, {{0, "Normal"}, {1, "Spherical"}, {2, "Planar"}}, {}},
        {"Weightmap", Request::WIDGET_DROPDOWN, {}, {}},
        {"Vertex Source Mode", Request::WIDGET_DROPDOWN, {{0, "Vertex Positions"}, {1, "Chunks"}}, {}},
        {"Deformer Transform Space", Request::WIDGET_DROPDOWN, {{0, "Local"}, {1, "World"}}, {}},
        {"Update Time Mode", Request::WIDGET_DROPDOWN, kUpdateTimeModeChoices, {}},
        {"Falloff Enabled", Request::WIDGET_CHECKBOX, {}, {}},
        {"Invert Falloff", Request::WIDGET_CHECKBOX, {}, {}},
        {"Shader", Request::WIDGET_NONE, {}, {kShaderResourceType}},
        {"Image", Request::WIDGET_NONE, {},
         {"D0A4CD06-9DB6-4a28-BF94-810233742698", "EC3727C4-3318-4a9d-81E5-BE1D25BC4259"}},
    };
    return answers;
}

// The node, or the first of its sub-nodes depth first, other than the
// deformer, with an input link from the deformer's GUID.
FXBase::Node* FindLinking(FXBase::Node* node, const FXBase::Node& deformer)
{
    if (!node) return nullptr;
    if (node != &deformer)
        for (int32_t i = 0; i < node->GetNumInputLinks(); ++i)
            if (node->GetInputLink(i).m_guid == deformer.GetGuid()) return node;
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
    std::vector<FXBase::PropertyListEntry> entries = {{0, "0", "<None>"}};
    FXBase::Layer* layer = deformer.GetLayer();
    FXBase::Node* linking = nullptr;
    for (int32_t i = 0; layer && !linking && i < layer->GetNumNodes(); ++i) linking = FindLinking(layer->GetNode(i), deformer);
    Scenegraph::BaseNode* runtime = linking ? FXBase::SceneNodeOf(linking->GetSceneNode()) : nullptr;
    if (!runtime || !runtime->IsKindOf(Fwd::ObjectNode::kTypeId)) return entries;
    const Fwd::ObjectLayer* objectLayer = static_cast<Fwd::ObjectNode*>(runtime)->GetCurrentLayer();
    if (!objectLayer || !objectLayer->m_weightMaps) return entries;
    const std::vector<std::string>& names = objectLayer->m_weightMaps->m_names;
    for (size_t i = 0; i < names.size(); ++i)
        entries.push_back({int32_t(i + 1), std::to_string(i + 1), names[i]});
    return entries;
}

FwdBaseObjectDeformerNode::FwdBaseObjectDeformerNode(const char* displayName, bool hasFalloff)
    : FwdBaseNode(displayName), m_hasFalloff(hasFalloff)
{
    SetNodeShape(7);
    AddFloatProperty("Attributes", "Blend Amount", "1", &m_blendAmount);
    AddIntProperty("Attributes", "Subdivision Order", "0", &m_subdivisionOrder);
    AddIntProperty("Attributes", "Subdivision Level", "100", &m_subdivisionLevel);
    AddIntProperty("Attributes", "Weightmap", "0", &m_weightMap);
    AddIntProperty("Attributes", "Vertex Source Mode", "0", &m_vertexSourceMode);
    AddIntProperty("Attributes", "Deformer Transform Space", "1", &m_transformSpace);
    AddIntProperty("Attributes", "Update Time Mode", "1", &m_updateTimeMode);
    if (hasFalloff) {
        AddIntProperty("Falloff", "Falloff Enabled", "0", &m_falloffEnabled);
        AddFloatProperty("Falloff", "Falloff Range", "10", &m_falloffRange);
        AddFloatProperty("Falloff", "Falloff Inner Range", "0", &m_falloffInnerRange);
        AddFloatProperty("Falloff", "Falloff Curve Power", "1", &m_falloffCurvePower);
        AddIntProperty("Falloff", "Invert Falloff", "0", &m_invertFalloff);
    }
    AddResourceProperty("Attributes", "Shader", "0", &m_shader);
}

FwdBaseObjectDeformerNode::~FwdBaseObjectDeformerNode() = default;

D3D11::Texture* FwdBaseObjectDeformerNode::ImageTextureOf(FXBase::Resource* resource)
{
    if (!resource) return nullptr;
    if (auto* image = dynamic_cast<FXBase::Image*>(resource)) {
        Core::BaseTexture* texture = image->GetTexture();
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
    FwdBaseNode::ApplyProperties(target);
    Fwd::BaseObjectDeformerNode* own = GetDeformerNode();
    if (!own) return;
    Scenegraph::BaseNode* given = FXBase::SceneNodeOf(target);
    Fwd::BaseObjectDeformerNode& d = given && given->IsKindOf(Fwd::BaseObjectDeformerNode::kTypeId)
                                         ? static_cast<Fwd::BaseObjectDeformerNode&>(*given)
                                         : *own;
    BindEnvelope("Attributes", "Blend Amount", 0, &d.m_blendAmount);
    if (m_hasFalloff) {
        BindEnvelope("Falloff", "Falloff Range", 0, &d.m_falloffRange);
        BindEnvelope("Falloff", "Falloff Inner Range", 0, &d.m_falloffInnerRange);
        BindEnvelope("Falloff", "Falloff Curve Power", 0, &d.m_falloffCurvePower);
        d.m_invertFalloff = m_invertFalloff;
        d.m_falloffEnabled = m_falloffEnabled;
    }
    d.m_subdivisionOrder = m_subdivisionOrder;
    d.m_subdivisionLevel = m_subdivisionLevel;
    d.m_weightMap = m_weightMap;
    d.m_vertexSourceMode = m_vertexSourceMode;
    d.m_transformSpace = m_transformSpace;
    d.m_updateTimeMode = m_updateTimeMode;
}

bool FwdBaseObjectDeformerNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    if (request.m_code == Request::REQUEST_LIST_ENTRIES && request.m_property &&
        request.m_property->GetName() == "Weightmap") {
        request.m_listEntries = GetWeightMapEntries();
        return true;
    }
    return AnswerFromTable(request, Answers()) || FwdBaseNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
