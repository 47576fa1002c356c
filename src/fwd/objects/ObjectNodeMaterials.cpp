/*
 * Keeps an object node's material overlays in step with its layer and writes the materials to draw
 * with into the layer's sub-materials. Choosing a layer rebuilds the overlays; PrepareCapture then
 * starts the work for a draw. Each sub-material goes back to its loaded state, is offered to the
 * linked nodes in turn and falls back to its overlay's parameters. Only after that are the layer's
 * materials refreshed and registered. The sub-materials are changed in place, so nodes showing the
 * same ones overwrite each other's state, and the update has to come before each node's own draw.
 */
#include "fwd/objects/ObjectNodeMaterials.h"

#include "fwd/shading/SubMaterialShading.h"
#include "fwd/shading/MultiMaterialSelectNode.h"
#include "fwd/objects/ObjectLayer.h"
#include "fwd/render/RenderContext.h"
#include "fwd/render/RenderManager.h"
#include "resource/MaterialNode.h"
#include "resource/SubMaterial.h"
#include "scenegraph/modifiers/InputSelectorModifierNode.h"

namespace Tessarine::Fwd {

namespace {

using TessarineResource::SubMaterial;

// The input's name is the parameters' name text, set before the input is
// made.
const char* NameParameters(TessarineResource::MaterialParameters& parameters, const SubMaterial* subMaterial)
{
    if (subMaterial) parameters.m_name = subMaterial->m_name;
    // The input is handed a pointer into this string, so the name must not be assigned again while
    // the overlay lives.
    return parameters.m_name.c_str();
}

// Puts the selection values back to an unselected surface. It runs before the links are tried and
// again when a multi-material turns out to hold no material, so nothing half-set reaches the next
// link.
void ResetSelection(SubMaterial& subMaterial)
{
    subMaterial.m_selectionTexture = nullptr;
    subMaterial.m_selectionThreshold = 0.0f;
    subMaterial.m_selectionHardness = 10.0f;
    subMaterial.m_selectionMapping.SetIdentity();
    subMaterial.m_selectionFactor = 1.0f;
    subMaterial.m_selectionFlag = 0;
    // The second material of a multi-material is borrowed for one draw.
    subMaterial.m_thirdState.Reset();
}

} // namespace

// Members are built in the order they are declared, so m_parameters exists and has its name before
// m_input is made from it. Declaring m_input first would read an unbuilt string.
ObjectNode::MaterialOverlay::MaterialOverlay(TessarineResource::SubMaterial* subMaterial)
    : m_subMaterial(subMaterial), m_input(NameParameters(m_parameters, subMaterial))
{
    if (m_subMaterial) {
        m_subMaterial->AddRef();
        m_parameters.SetFromShadingState(m_subMaterial->m_loadedState);
        // The seeded values hold until the node's first evaluation.
        Scenegraph::EnvelopeList envelopes;
        m_parameters.GetEnvelopes(envelopes);
        for (uint32_t i = 0; i < envelopes.GetCount(); ++i) envelopes[i]->Evaluate(0.0f);
    }
    // These are the kinds ApplyMaterialNode knows how to handle; another kind accepted here would
    // be turned down there at each draw.
    m_input.AddAcceptedType(TessarineResource::MaterialNode::kTypeId);
    m_input.AddAcceptedType(Scenegraph::InputSelectorModifierNode::kTypeId);
    m_input.AddAcceptedType(MultiMaterialSelectNode::kTypeId);
}

ObjectNode::MaterialOverlay::~MaterialOverlay()
{
    if (m_subMaterial) m_subMaterial->Release();
}

// The number is stored first because both rebuilds ask for the current layer. The bone bindings
// hold pointers to the layer's own records, so they cannot outlast a change of layer.
void ObjectNode::SetLayerNumber(uint32_t number)
{
    m_layerNumber = number;
    RebuildBoneBindings();
    RebuildMaterialOverlays();
}

// The list is emptied and filled in place, so clones sharing the buffer see the new overlays too.
// Pointers got from GetMaterialOverlay or FindMaterialOverlay are dead after this, and links and
// edited parameters of the old overlays go with them.
void ObjectNode::RebuildMaterialOverlays()
{
    if (m_overlayBuffer) m_overlayBuffer->m_overlays.clear();
    const ObjectLayer* layer = GetCurrentLayer();
    if (!layer) return;
    if (!m_overlayBuffer) m_overlayBuffer = new MaterialOverlayBuffer();
    for (SubMaterial* subMaterial : layer->m_subMaterials)
        m_overlayBuffer->m_overlays.push_back(std::make_unique<MaterialOverlay>(subMaterial));
}

int32_t ObjectNode::GetMaterialOverlayCount() const
{
    return m_overlayBuffer ? int32_t(m_overlayBuffer->m_overlays.size()) : 0;
}

ObjectNode::MaterialOverlay* ObjectNode::GetMaterialOverlay(int32_t index) const
{
    if (index < 0 || index >= GetMaterialOverlayCount()) return nullptr;
    return m_overlayBuffer->m_overlays[size_t(index)].get();
}

ObjectNode::MaterialOverlay* ObjectNode::FindMaterialOverlay(const SubMaterial* subMaterial) const
{
    for (int32_t i = 0; subMaterial && i < GetMaterialOverlayCount(); ++i)
        if (m_overlayBuffer->m_overlays[size_t(i)]->m_subMaterial == subMaterial)
            return m_overlayBuffer->m_overlays[size_t(i)].get();
    return nullptr;
}

// Matches by the sub-material itself first, then by the first equal name, so values carry over
// between different meshes. Overlays without a match keep their own. The result is the number of
// this node's overlays, not of those copied.
int32_t ObjectNode::CopyMaterialOverlaysFrom(const ObjectNode& other)
{
    const int32_t count = GetMaterialOverlayCount();
    // Nodes sharing one buffer already have the same values.
    if (&other == this || other.m_overlayBuffer == m_overlayBuffer) return count;
    for (int32_t i = 0; i < count; ++i) {
        MaterialOverlay& own = *GetMaterialOverlay(i);
        const MaterialOverlay* source = other.FindMaterialOverlay(own.m_subMaterial);
        for (int32_t j = 0; !source && own.m_subMaterial && j < other.GetMaterialOverlayCount(); ++j) {
            const MaterialOverlay* candidate = other.GetMaterialOverlay(j);
            if (candidate->m_subMaterial && candidate->m_subMaterial->m_name == own.m_subMaterial->m_name)
                source = candidate;
        }
        if (source) own.m_parameters.CopyFrom(source->m_parameters);
    }
    return count;
}

// Returns true once a material has been written, which ends the search through the links; false
// lets the next link try. A null context counts as time 0.
bool ObjectNode::ApplyMaterialNode(Scenegraph::BaseNode* linked, SubMaterial* subMaterial, RenderContext* context)
{
    if (!linked || !subMaterial || !linked->m_enabled) return false;
    if (linked->GetTypeId() == MultiMaterialSelectNode::kTypeId) {
        if (!linked->IsInRangeAt(context ? context->m_absoluteTime : 0.0f)) return false;
        auto* select = static_cast<MultiMaterialSelectNode*>(linked);
        if (select->ApplyToSubMaterial(subMaterial, context)) return true;
        // One material linked: the surface shows it alone.
        TessarineResource::MaterialParameters* first = select->GetFirstMaterial();
        if (!first) {
            // No material: the next link or the overlay decides, unselected.
            ResetSelection(*subMaterial);
            return false;
        }
        UpdateMaterialTextureInputs(*first);
        FillSubMaterialState(*first, *subMaterial, context, true);
        return true;
    }
    // The selector is followed one step only: what it selects has to be a material node itself,
    // enabled and in range. The selector's own time range is not tested.
    if (linked->IsKindOf(Scenegraph::InputSelectorModifierNode::kTypeId))
        linked = static_cast<Scenegraph::InputSelectorModifierNode*>(linked)->GetSelectedNode();
    if (!linked || !linked->IsKindOf(TessarineResource::MaterialNode::kTypeId) || !linked->m_enabled) return false;
    const float time = context ? context->m_absoluteTime : 0.0f;
    if (!linked->IsInRangeAt(time)) return false;
    TessarineResource::MaterialParameters& parameters = static_cast<TessarineResource::MaterialNode*>(linked)->m_parameters;
    UpdateMaterialTextureInputs(parameters);
    FillSubMaterialState(parameters, *subMaterial, context, true);
    return true;
}

void ObjectNode::UpdateSubMaterialStates(RenderContext* context)
{
    for (int32_t i = 0; i < GetMaterialOverlayCount(); ++i) {
        MaterialOverlay& overlay = *GetMaterialOverlay(i);
        SubMaterial* subMaterial = overlay.m_subMaterial;
        if (!subMaterial) continue;
        // Every draw starts from what the sub-material was loaded with, so
        // a link taken away leaves nothing of its material behind.
        subMaterial->RestoreLoadedState();
        ResetSelection(*subMaterial);
        bool applied = false;
        for (uint32_t l = 0; l < overlay.m_input.GetNumLinks() && !applied; ++l)
            applied = ApplyMaterialNode(overlay.m_input.GetNode(l), subMaterial, context);
        // The overlay's own parameters count only when no link was accepted, and are filled with
        // allTextures false, where a linked material passes true.
        if (applied) continue;
        UpdateMaterialTextureInputs(overlay.m_parameters);
        FillSubMaterialState(overlay.m_parameters, *subMaterial, context, false);
    }
    if (ObjectLayer* layer = GetCurrentLayer()) layer->RefreshMaterials();
}

void ObjectNode::PrepareCapture(RenderContext* context)
{
    if (!m_enabled || !context) return;
    const auto* manager = static_cast<const RenderManager*>(context->m_renderManager);
    const bool forced = manager && manager->m_renderOutOfRange;
    // A node dissolved to 0.99 or more is skipped along with its material work, unless rendering
    // out of range is forced.
    if (m_objectDissolve.GetValue() >= 0.99f && !forced) return;
    ObjectLayer* layer = GetCurrentLayer();
    if (!layer) return;
    UpdateSubMaterialStates(context);
    layer->RegisterMaterials(context);
}

} // namespace Tessarine::Fwd
