/*
 * Gathers the selection settings into one Selection value and hands it, with the two linked
 * materials, to the render context or to an object's sub-material. Both apply methods start from
 * MakeSelection, so the two targets share the same fallbacks and the same floor on the falloff
 * power. Each then resets the second material's state, fills both states when two materials are
 * found, and falls back to the white texture for the second one's colour. That texture is fetched
 * on demand and held until the node is destroyed.
 */
#include "fwd/shading/MultiMaterialSelectNode.h"

#include "d3d11/RenderDevice.h"
#include "d3d11/Texture.h"
#include "fwd/shading/MaterialNode.h"
#include "fwd/shading/SubMaterialShading.h"
#include "fwd/render/RenderContext.h"
#include "fwd/render/WhiteTexture.h"
#include "platform/gpu/GpuTypes.h"
#include "resource/SubMaterial.h"

#include <algorithm>

namespace Tessarine::Fwd {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_multiMaterialSelectNodeListed =
        Scenegraph::ListParameterTable("MultiMaterialSelectNode", kMultiMaterialSelectNodeParameters);

} // namespace

MultiMaterialSelectNode::MultiMaterialSelectNode()
{
    Scenegraph::NameParameters(*this, kMultiMaterialSelectNodeParameters);
    m_materials.AddAcceptedType(TessarineResource::MaterialNode::kTypeId);
    // The defaults hold until the node's first evaluation.
    for (Scenegraph::Envelope* envelope : {&m_selectThreshold, &m_blendSharpness, &m_falloffPower})
        envelope->SetValue(envelope->GetDefaultValue());
}

MultiMaterialSelectNode::~MultiMaterialSelectNode()
{
    ReleaseWhiteTexture(m_whiteTexture);
}

int32_t MultiMaterialSelectNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_materials);
    out.PushBack(&m_selectTexture);
    out.PushBack(&m_falloffNode);
    // The 3 counts the inputs pushed just above and has to change with them; the base class adds
    // its own inputs and their number.
    return 3 + BaseNode::GetNodeInputs(out);
}

TessarineResource::MaterialParameters* MultiMaterialSelectNode::GetMaterial(uint32_t index) const
{
    if (index >= m_materials.GetNumLinks()) return nullptr;
    Scenegraph::BaseNode* node = m_materials.GetNode(index);
    // A link can hold no node or one of another type, and the cast below is valid only after this
    // type check. The returned pointer points into the node itself, so it must not outlive the
    // node.
    if (!node || !node->IsKindOf(TessarineResource::MaterialNode::kTypeId)) return nullptr;
    return &static_cast<TessarineResource::MaterialNode*>(node)->m_parameters;
}

// While there is no device this returns null and a later call tries again. Once taken, the texture
// is kept, so the node takes one reference however often it is asked.
D3D11::Texture* MultiMaterialSelectNode::GetWhiteTexture()
{
    // Made by the first instance that needs it once the device exists.
    if (!m_whiteTexture && D3D11::RenderDevice::GetInstance())
        m_whiteTexture = TakeWhiteTexture();
    return m_whiteTexture;
}

MultiMaterialSelectNode::Selection MultiMaterialSelectNode::MakeSelection(const RenderContext* context) const
{
    Selection s;
    s.m_falloff.SetIdentity();
    s.m_texture = m_selectTexture.GetTextureAndTransform(context, nullptr);
    // The linked input wins; the document's image is used when the input yields no texture, and
    // the result is null when neither has one.
    if (!s.m_texture) s.m_texture = m_selectImage;
    s.m_threshold = m_selectThreshold.GetValue();
    s.m_hardness = m_blendSharpness.GetValue();
    // Without a falloff link the mode stays 0, the power 1 and the matrix the identity set above.
    if (m_falloffNode.GetNumLinks() > 0) {
        if (Scenegraph::BaseNode* falloff = m_falloffNode.GetNode(0))
            s.m_falloff = Core::MatrixInverse(nullptr, falloff->m_worldMatrix);
        s.m_falloffMode = 1;
        // The shader raises 0 (outside the sphere) to this power: a power
        // of 0 or less would make that undefined or infinite.
        s.m_falloffPower = std::max(m_falloffPower.GetValue(), kMinFalloffPower);
    }
    return s;
}

bool MultiMaterialSelectNode::ApplyToRenderContext(RenderContext* context)
{
    if (!context) return false;
    const Selection s = MakeSelection(context);
    Scenegraph::ObjectDrawSettings& d = context->m_drawSettings;
    d.m_materialSelectTexture = s.m_texture;
    d.m_materialSelectThreshold = s.m_threshold;
    d.m_materialSelectHardness = s.m_hardness;
    d.m_materialSelectFalloff = s.m_falloff;
    d.m_materialSelectFalloffPower = s.m_falloffPower;
    d.m_materialSelectFalloffMode = s.m_falloffMode;

    // Without a second material the selection blends with a plain white
    // one, never with what another node left in the context.
    MaterialShadingState& two = context->m_materialState2;
    // The reset has to come before the fill below, which would otherwise be wiped. With fewer than
    // two materials the first state, m_materialState, is not written at all.
    two.Reset();
    const TessarineResource::MaterialParameters* first = GetMaterial(0);
    const TessarineResource::MaterialParameters* second = GetMaterial(1);
    if (first && second) {
        MaterialNode::FillShadingState(*first, context->m_materialState, context);
        MaterialNode::FillShadingState(*second, two, context);
    }
    // White goes in only when the slot has neither a texture nor a texture node; a linked node
    // keeps its slot even while no texture is there.
    if (!two.HasTexture(MaterialShadingState::kColourTexture) &&
        !two.m_textureNodes[MaterialShadingState::kColourTexture])
        two.m_textures[MaterialShadingState::kColourTexture] = GetWhiteTexture();
    return first && second;
}

bool MultiMaterialSelectNode::ApplyToSubMaterial(TessarineResource::SubMaterial* subMaterial, RenderContext* context)
{
    if (!subMaterial) return false;
    const Selection s = MakeSelection(context);
    subMaterial->m_selectionTexture = s.m_texture;
    subMaterial->m_selectionThreshold = s.m_threshold;
    subMaterial->m_selectionHardness = s.m_hardness;
    subMaterial->m_selectionMapping = s.m_falloff;
    subMaterial->m_selectionFactor = s.m_falloffPower;
    subMaterial->m_selectionFlag = uint32_t(s.m_falloffMode);

    using State = TessarineResource::MaterialShadingState;
    State& two = subMaterial->m_thirdState;
    two.Reset();
    TessarineResource::MaterialParameters* first = GetMaterial(0);
    TessarineResource::MaterialParameters* second = GetMaterial(1);
    if (first && second) {
        // The inputs' textures are stored in the parameters first, because the fills that follow
        // read the parameters. This is why the two pointers are not const here, unlike in
        // ApplyToRenderContext.
        UpdateMaterialTextureInputs(*first);
        UpdateMaterialTextureInputs(*second);
        // The first material goes through the helper that keeps the current state's texture
        // references in step; the second is written straight into the third state, without any
        // counting here.
        FillSubMaterialState(*first, *subMaterial, context, true);
        second->FillShadingState(two, context, true);
    }
    State::TextureSlotEntry& colour = two.m_textures[State::kColourTexture];
    if (!colour.m_texture) colour.m_texture = GetWhiteTexture();
    return first && second;
}

} // namespace Tessarine::Fwd
