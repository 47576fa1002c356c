/*
 * Draws an image over a field target with a quad pass, in 2D or across a volume. Emit2D and Emit3D
 * check the target, let Prepare choose the effect and feed its variables, draw, and then unbind
 * the image. The default effect is shared by the nodes through one file-level pointer, taken in
 * the constructor and given back in the destructor.
 */
#include "fwd/fields/FieldImageEmitterNode.h"

#include "d3d11/ShaderParam.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/FeedParameters.h"
#include "fwd/render/ProcessShared.h"
#include "fwd/render/RenderContext.h"

namespace Tessarine::Fwd {

namespace {

BaseShader* g_imageEmitterEffect = nullptr;

[[maybe_unused]] const bool g_fieldImageEmitterParametersListed =
        Scenegraph::ListParameterTable("FieldImageEmitterNode", kFieldImageEmitterParameters);

} // namespace

FieldImageEmitterNode::FieldImageEmitterNode()
{
    Scenegraph::DeclareParameters(*this, kFieldImageEmitterParameters);
    m_defaultEffect =
            TakeShared(g_imageEmitterEffect, [] { return BaseShader::CreateFromEmbedded(kEffectName).Detach(); });
}

FieldImageEmitterNode::~FieldImageEmitterNode() { ReleaseShared(m_defaultEffect, g_imageEmitterEffect); }

int32_t FieldImageEmitterNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_imageNode);
    // The result has to match what was pushed: one input here plus whatever the base call adds.
    return 1 + Node::GetNodeInputs(out);
}

BaseShader* FieldImageEmitterNode::Prepare(RenderContext* context, const char* technique)
{
    BaseShader* effect = context ? BeginEmit(m_effectInUse, m_defaultEffect, technique) : nullptr;
    if (!effect) return nullptr;
    D3D11::Texture* image = m_imageNode.GetTextureAndTransform(context, nullptr);
    if (!image) image = m_fallbackTexture;
    FeedParameters(effect, *this, kFieldImageEmitterParameters);
    effect->SetTexture("IMAGETEXTURE", image);
    effect->SetInt("FIELDHASIMAGE", image ? 1 : 0);
    // The inverse takes a position in the field back into the image's own space, so the picture
    // follows the emitter when it moves.
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("IMAGETRANSFORM"))
        p->SetMatrix(Core::MatrixInverse(nullptr, m_localMatrix));
    SetBlendMode(effect, m_blendMode);
    return effect;
}

void FieldImageEmitterNode::Emit2D(RenderContext* context, D3D11::RenderTarget** target, D3D11::RenderTarget**)
{
    if (!target || !*target) return;
    BaseShader* effect = Prepare(context, "EmitImage2D");
    if (effect && DrawQuad2D(context, effect, *target)) ++m_emissionCount;
    // Unbinding also follows a failed draw, so the effect does not keep hold of a texture that
    // belongs to another node.
    if (effect) effect->SetTexture("IMAGETEXTURE", nullptr);
}

void FieldImageEmitterNode::Emit3D(RenderContext* context, D3D11::VolumeTexture** target, D3D11::VolumeTexture**)
{
    if (!target || !*target) return;
    BaseShader* effect = Prepare(context, "EmitImage3D");
    if (effect && DrawQuad3D(context, effect, *target)) ++m_emissionCount;
    // As in 2D, only a successful draw raises the emission count, while the unbinding happens
    // either way.
    if (effect) effect->SetTexture("IMAGETEXTURE", nullptr);
}

} // namespace Tessarine::Fwd
