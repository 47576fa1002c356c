/*
 * Draws the colour buffer through one of four blur techniques, picked by which of the two optional
 * images yields a texture for this draw. The constructor asks for the effect shared between
 * instances; with no GPU device it stays null, and ProcessColourBuffer asks again while m_shader
 * is empty. Each draw binds textures and values by semantic, renders into a new target through the
 * caller's pointer reference, then unbinds.
 */
#include "fwd/postfx/DirectionalBlurNode.h"

#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "fwd/render/FeedParameters.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/ProcessShared.h"

namespace Tessarine::Fwd {

namespace {

[[maybe_unused]] const bool g_directionalBlurNodeParametersListed =
        Scenegraph::ListParameterTable("DirectionalBlurNode", kDirectionalBlurNodeParameters);

BaseShader* g_directionalBlurEffect = nullptr;

constexpr double kDirectionalBlurDegrees = 0.017453293;

} // namespace

DirectionalBlurNode::DirectionalBlurNode()
{
    Scenegraph::NameParameters(*this, kDirectionalBlurNodeParameters);
    m_blurLength.Evaluate(0.0f);
    AcquireOwnEffect();
}

DirectionalBlurNode::~DirectionalBlurNode()
{
    // m_shader may merely alias m_ownEffect. It is cleared before the reference is given up, so
    // the base destructor, which runs later, finds no pointer to a released effect.
    if (m_shader == m_ownEffect) m_shader = nullptr;
    ReleaseShared(m_ownEffect, g_directionalBlurEffect);
}

BaseShader* DirectionalBlurNode::AcquireOwnEffect()
{
    if (!m_ownEffect && D3D11::RenderDevice::GetGpuDevice())
        m_ownEffect =
                TakeShared(g_directionalBlurEffect, [] { return BaseShader::CreateFromEmbedded(kEffectName).Detach(); });
    return m_ownEffect;
}

int32_t DirectionalBlurNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_blurLengthImage);
    out.PushBack(&m_angleImage);
    return 2 + BaseImagePostProcessNode::GetNodeInputs(out);
}

const char* DirectionalBlurNode::TechniqueFor(bool lengthImage, bool angleImage)
{
    // Both images must be tested first, or a single-image test would match and ignore the other.
    if (lengthImage && angleImage) return "BlurVariableLengthAngle";
    if (lengthImage) return "BlurVariableLength";
    if (angleImage) return "BlurVariableAngle";
    return "BlurConstant";
}

void DirectionalBlurNode::ProcessColourBuffer(D3D11::RenderTarget*& colourBuffer, RenderContext* context)
{
    if (!m_shader) m_shader = AcquireOwnEffect();
    BaseShader* effect = m_shader;
    if (!effect || !m_enabled || !colourBuffer || !context) return;
    D3D11::Texture* length = m_blurLengthImage.GetTextureAndTransform(context, nullptr);
    D3D11::Texture* angle = m_angleImage.GetTextureAndTransform(context, nullptr);
    BindBlendParameters(effect);
    effect->SetTexture("INPUTBUFFER", colourBuffer->GetTexture());
    effect->SetTexture("ANGLETEXTURE", angle);
    effect->SetTexture("BLURLENGTHTEXTURE", length);
    // "Angle" has no Feeds entry in the table, so it is sent here, in radians: 90 degrees becomes
    // about 1.571.
    effect->SetFloat("ANGLE", float(double(m_angle.GetValue()) * kDirectionalBlurDegrees));
    FeedParameters(effect, *this, kDirectionalBlurNodeParameters);
    DrawIntoNewTarget(effect, TechniqueFor(length != nullptr, angle != nullptr), colourBuffer, context);
    effect->SetTexture("INPUTBUFFER", nullptr);
    effect->SetTexture("ANGLETEXTURE", nullptr);
    effect->SetTexture("BLURLENGTHTEXTURE", nullptr);
}

} // namespace Tessarine::Fwd
