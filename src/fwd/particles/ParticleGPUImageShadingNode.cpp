/*
 * Projects a linked image onto the particles by handing its texture, matrix and blend and wrap
 * settings to a compute effect. Apply finds the texture and the effect first and returns before
 * any binding when either is missing. The effect is the node's override or one kept in a
 * file-level pointer that the nodes share: GetEffect takes it and the destructor gives it back.
 */
#include "fwd/particles/ParticleGPUImageShadingNode.h"

#include "fwd/render/FeedParameters.h"
#include "d3d11/ShaderParam.h"
#include "fwd/particlebase/ParticleGPUBufferSet.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/RenderContext.h"

namespace Tessarine::Fwd {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_particleGPUImageShadingNodeListed =
        Scenegraph::ListParameterTable("ParticleGPUImageShadingNode", kParticleGPUImageShadingNodeParameters);

} // namespace

namespace {

BaseShader* g_imageShadingEffect = nullptr;

} // namespace

ParticleGPUImageShadingNode::ParticleGPUImageShadingNode()
{
    Scenegraph::DeclareParameters(*this, kParticleGPUImageShadingNodeParameters);
}

ParticleGPUImageShadingNode::~ParticleGPUImageShadingNode() { ReleaseShadingEffect(m_shader, g_imageShadingEffect); }

int32_t ParticleGPUImageShadingNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_imageNode);
    return 1 + ParticleGPUShadingNode::GetNodeInputs(out);
}

BaseShader* ParticleGPUImageShadingNode::GetEffect()
{
    // An override wins and leaves the shared effect untaken.
    if (m_overrideShader) return m_overrideShader;
    return TakeShadingEffect(m_shader, g_imageShadingEffect, "ParticleImageShadingShader.fx");
}

Core::Matrix44 ParticleGPUImageShadingNode::ImageTransformOf(const RenderContext& context,
                                                             const Core::Matrix44& mapping) const
{
    // The result equals inverse(local) x inverse(mapping) x world, since inverting a product
    // reverses its order.
    const Core::Matrix44 placed = Core::MatrixInverse(nullptr, context.m_world) * mapping * m_localMatrix;
    return Core::MatrixInverse(nullptr, placed);
}

void ParticleGPUImageShadingNode::Apply(RenderContext* context, ParticleGPUBufferSet* buffers, int32_t pass)
{
    // Calls for other passes, or without a context or buffer set, leave the particles alone.
    if (pass != kShadingPass || !context || !buffers) return;
    // Starts as identity, so the mapping is defined even if the input leaves it alone.
    Core::Matrix44 mapping;
    mapping.SetIdentity();
    D3D11::Texture* texture = m_imageNode.GetTextureAndTransform(context, &mapping);
    BaseShader* effect = GetEffect();
    if (!texture || !effect) return;
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("IMAGETRANSFORM"))
        p->SetMatrix(ImageTransformOf(*context, mapping));
    effect->SetTexture("IMAGETEXTURE", texture);
    effect->SetInt("COLOURBLENDMODE", m_colourBlendMode);
    FeedParameters(effect, *this, kParticleGPUImageShadingNodeParameters);
    effect->SetInt("WRAPMODEX", m_wrapModeX);
    effect->SetInt("WRAPMODEY", m_wrapModeY);
    DispatchShading(context, buffers, effect);
}

} // namespace Tessarine::Fwd
