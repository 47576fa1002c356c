/*
 * Turns a texture sample into shader text and supplies that text with its values at draw time.
 * EmitNodeDeclarations declares six variables, EmitNodeCode writes an expression that reads them,
 * and SetShaderParameters looks up the same names in the effect and fills them. The name strings
 * tie these steps together, so all three must use the same members. The texture is chosen anew on
 * each call of SetShaderParameters, but the channel is part of the text, so a new channel shows
 * only once the code is emitted again.
 */
#include "fwd/shading/TextureShadingNode.h"

#include "d3d11/ShaderParam.h"
#include "d3d11/Texture.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/WhiteTexture.h"

namespace Tessarine::Fwd {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_textureShadingNodeListed =
        Scenegraph::ListParameterTable("TextureShadingNode", kTextureShadingNodeParameters);

} // namespace

namespace {

// What surrounds the scaled sample for each channel; an unknown channel is
// taken whole.
struct ChannelForm {
    const char* prefix;
    // Follows the dot after the bracketed sample, so it starts with a swizzle and then closes what
    // the prefix opened: kRGB gives float4((sample).xyz,1.0f).
    const char* suffix;
};
// Indexed by TextureChannel, so the rows must keep the enum's order. In the last row the scalar
// spreads over three components: (0.9, 0.3, 0.3) gives about 0.5.
const ChannelForm kChannelForms[TextureShadingNode::kTextureChannelCount] = {
    {" ", "xyzw"}, {" ", "x"}, {" ", "y"}, {" ", "z"}, {" ", "w"}, {"float4(", "xyz,1.0f)"},
    {"dot(", "xyz,0.333333f)"}};

} // namespace

TextureShadingNode::TextureShadingNode() { Scenegraph::DeclareParameters(*this, kTextureShadingNodeParameters); }

TextureShadingNode::~TextureShadingNode()
{
    // Gives back the reference SetShaderParameters may have taken; the fallback texture is not
    // owned and is left alone.
    ReleaseTransparentTexture(m_emptyTexture);
}

int32_t TextureShadingNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    const int32_t base = ShadingBaseNode::GetNodeInputs(out);
    out.PushBack(&m_texture);
    return base + 1;
}

D3D11::Texture* TextureShadingNode::FindTexture()
{
    m_texture.RequestMipMaps();
    if (D3D11::Texture* linked = m_texture.GetTexture()) return linked;
    if (m_fallbackTexture) m_fallbackTexture->GenerateMips(~0u);
    return m_fallbackTexture;
}

void TextureShadingNode::SetShaderParameters(RenderContext* context, BaseShader* effect)
{
    SetMatrixVariable(effect, m_transformName, m_localMatrix);
    SetFloatVariable(effect, m_amountName, m_blendAmount.GetValue());
    SetFloatVariable(effect, m_intensityName, m_intensity.GetValue());
    D3D11::ShaderParam* textureParam =
        effect && !m_textureName.empty() ? effect->GetVariableByName(m_textureName.c_str()) : nullptr;
    // Tested before the texture is resolved, so an effect without the variable neither requests
    // mip maps nor takes the transparent texture.
    if (textureParam) {
        D3D11::Texture* texture = FindTexture();
        // Nothing to sample reads as transparent black, not as whatever the
        // slot held before.
        if (!texture && !m_emptyTexture) m_emptyTexture = TakeTransparentTexture();
        textureParam->SetTexture(texture ? texture : m_emptyTexture);
    }
    if (effect && !m_uvScaleName.empty())
        if (D3D11::ShaderParam* p = effect->GetVariableByName(m_uvScaleName.c_str())) {
            const float scale[2] = {m_uvScaleX.GetValue(), m_uvScaleY.GetValue()};
            p->SetFloat2(scale);
        }
    if (effect && !m_uvOffsetName.empty())
        if (D3D11::ShaderParam* p = effect->GetVariableByName(m_uvOffsetName.c_str())) {
            const float offset[2] = {m_uvOffsetX.GetValue(), m_uvOffsetY.GetValue()};
            p->SetFloat2(offset);
        }
    ShadingBaseNode::SetShaderParameters(context, effect);
}

std::string TextureShadingNode::ValueExpression() const
{
    // Guards the table index, as the channel is a plain public integer that can hold a value
    // outside the enum.
    const bool known = m_textureChannel >= 0 && m_textureChannel < kTextureChannelCount;
    const ChannelForm& form = kChannelForms[known ? m_textureChannel : kRGBA];
    // The explicit level 0 needs no screen derivatives, so the sample also works outside pixel
    // shaders; it reads the top mip only.
    return std::string(form.prefix) + "(" + m_textureName +
           ".SampleLevel(ProceduralShadingNodeLinearWrapSampler, " +
           TransformedCoordinate(m_mappingType, m_transformName) + ".xy * " + m_uvScaleName + " + " + m_uvOffsetName +
           ", 0) * " + m_intensityName + ")." + form.suffix;
}

void TextureShadingNode::EmitNodeCode(std::string& text, int32_t)
{
    text += ComposeStatement(ValueExpression(), m_amountName);
}

void TextureShadingNode::EmitNodeDeclarations(std::string& text, uint32_t& counter)
{
    // The declared types must agree with the setters above: both UV pairs are float2 and go
    // through SetFloat2.
    DeclareVariable(text, counter, "TextureNodeTransform", "float4x4", m_transformName);
    DeclareVariable(text, counter, "TextureNodeIntensity", "float", m_intensityName);
    DeclareVariable(text, counter, "TextureNodeAmount", "float", m_amountName);
    DeclareVariable(text, counter, "TextureNodeTexture", "Texture2D <float4>", m_textureName);
    DeclareVariable(text, counter, "TextureNodeUVScale", "float2", m_uvScaleName);
    DeclareVariable(text, counter, "TextureNodeUVOffset", "float2", m_uvOffsetName);
}

} // namespace Tessarine::Fwd
