/*
 * Paints the mesh's colour buffer with either a colour ramp or a projected image. In both
 * deformers the direct and indirect mesh calls meet in Paint, which binds the colour buffer for
 * writing just around the mesh operation. BindParameters supplies the shader with the values, mask
 * and textures particular to each deformer. Particle calls go straight to the particle operation
 * and bind no colour buffer.
 */
#include "fwd/deformers/ColourDeformerNodes.h"

#include "core/math/Matrix44.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/StructuredBuffer.h"
#include "fwd/deformers/TurbulenceDeformerNode.h"
#include "fwd/familybase/ObjectComputePass.h"
#include "fwd/render/FeedParameters.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/RenderContext.h"
#include "fwd/shading/ColourRampNode.h"

namespace Tessarine::Fwd {

namespace {

// The call matters, not the value: it runs during static initialisation and lists the table under
// the node's name. Nothing reads the flag, hence maybe_unused.
[[maybe_unused]] const bool g_colourRampDeformerParametersListed =
        Scenegraph::ListParameterTable("ColourRampDeformerNode", kColourRampDeformerNodeParameters);

namespace OC = ObjectCompute;

BaseShader* g_colourRampDeformerEffect = nullptr;
BaseShader* g_colourMapDeformerEffect = nullptr;

// Binds the colour buffer around the mesh operation; nothing without one.
template <class Run>
void PaintColours(BaseShader* effect, const DeformerBuffers& buffers, Run&& run)
{
    // Positions are required as well, although it is the colours that get painted.
    if (!effect || !buffers.m_colours || !buffers.m_positions) return;
    OC::Bind(effect, "RWCOLOURBUFFER", buffers.m_colours);
    run();
    // Cleared so that later passes can read the colour buffer, which Direct3D 11 does not allow
    // while it is still bound for writing.
    OC::Bind(effect, "RWCOLOURBUFFER", nullptr);
}

} // namespace

// ---- colour ramp

ColourRampDeformerNode::ColourRampDeformerNode()
{
    // The envelopes are declared without names or defaults, so this has to run before anything
    // relies on either.
    Scenegraph::NameParameters(*this, kColourRampDeformerNodeParameters);
    UseClassEffect(g_colourRampDeformerEffect, kEffectName);
    m_colourRamp.AddAcceptedType(ColourRampNode::kPrime);
}

ColourRampDeformerNode::~ColourRampDeformerNode() = default;

int32_t ColourRampDeformerNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_colourRamp);
    out.PushBack(&m_maskImage);
    return 2 + BaseObjectDeformerNode::GetNodeInputs(out);
}

void ColourRampDeformerNode::BindParameters(RenderContext* context, BaseShader* effect)
{
    // The noise runs on "Animation Rate" x the time (the operation's scope
    // puts the time back).
    context->m_time *= m_animationRate.GetValue();
    // From here on the context carries the scaled time: at time 4 with a rate of 0.5, the calls
    // below see 2.
    BindCommonParameters(context, effect);
    BindDeformerMask(effect, context, m_maskImage);
    FeedParameters(effect, *this, kColourRampDeformerNodeParameters);
    // Stays null without a link, or when the first link is not a colour ramp; later links are not
    // looked at.
    D3D11::Texture* ramp = nullptr;
    if (m_colourRamp.GetNumLinks() > 0)
        if (Scenegraph::BaseNode* first = m_colourRamp.GetNode(0); first && first->IsKindOf(ColourRampNode::kTypeId)) {
            auto* node = static_cast<ColourRampNode*>(first);
            // Brings the ramp up to date before its texture is fetched. The qualified name selects
            // the Update of ColourRampTexture itself.
            node->ColourRampTexture::Update();
            ramp = node->GetRampTexture();
        }
    // Lets the shader tell a missing ramp from a bound one.
    effect->SetInt("USECOLOURRAMP", ramp ? 1 : 0);
    effect->SetTexture("COLOURRAMPTEXTURE", ramp);
    effect->SetInt("SOURCECHANNEL", m_sourceChannel);
    effect->SetInt("MODULATEFUNCTION", m_modulateFunction);
    m_noiseTextures.Bind(effect);
}

void ColourRampDeformerNode::Paint(RenderContext* context, const DeformerBuffers& buffers,
                                   D3D11::DrawIndirectArgumentBuffer* indirect)
{
    // The lambda captures by reference, which holds because PaintColours runs it before returning
    // and does not keep it.
    PaintColours(EffectInUse(), buffers, [&] { RunMeshOperation(context, buffers, indirect); });
}

void ColourRampDeformerNode::DeformMesh(RenderContext* context, const DeformerBuffers& buffers)
{
    Paint(context, buffers, nullptr);
}

void ColourRampDeformerNode::DeformMeshIndirect(RenderContext* context, const DeformerBuffers& buffers,
                                                D3D11::DrawIndirectArgumentBuffer* indirect)
{
    Paint(context, buffers, indirect);
}

void ColourRampDeformerNode::DeformParticles(RenderContext* context, ParticleGPUBufferSet* buffers)
{
    RunParticleOperation(context, buffers);
}

// ---- colour map

ColourMapDeformerNode::ColourMapDeformerNode()
{
    UseClassEffect(g_colourMapDeformerEffect, kEffectName);
    // The map's strength is the base's blend envelope under this name.
    m_blendAmount.SetName("Displacement Amount");
    // The base declares this envelope with 1; here the default becomes 0.
    m_blendAmount.SetDefault(0.0f);
}

ColourMapDeformerNode::~ColourMapDeformerNode() = default;

int32_t ColourMapDeformerNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_image);
    out.PushBack(&m_maskImage);
    return 2 + BaseObjectDeformerNode::GetNodeInputs(out);
}

void ColourMapDeformerNode::BindParameters(RenderContext* context, BaseShader* effect)
{
    BindCommonParameters(context, effect);
    BindDeformerMask(effect, context, m_maskImage);
    Core::Matrix44 mapping;
    // Fills in the mapping along with the texture, whereas Paint passes null because it only needs
    // to know whether there is an image.
    D3D11::Texture* image = m_image.GetTextureAndTransform(context, &mapping);
    // The inverse is bound so that a point on the mesh can be taken back to its place in the
    // image. An effect that does not declare the variable is skipped.
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("IMAGETRANSFORM"))
        p->SetMatrix(Core::MatrixInverse(nullptr, mapping));
    effect->SetTexture("IMAGETEXTURE", image);
}

void ColourMapDeformerNode::Paint(RenderContext* context, const DeformerBuffers& buffers,
                                  D3D11::DrawIndirectArgumentBuffer* indirect)
{
    // Without an image there is nothing to paint with.
    if (!context || !m_image.GetTextureAndTransform(context, nullptr)) return;
    // By this point an image is known to exist; the effect and the mesh buffers are checked in
    // PaintColours.
    PaintColours(EffectInUse(), buffers, [&] { RunMeshOperation(context, buffers, indirect); });
}

void ColourMapDeformerNode::DeformMesh(RenderContext* context, const DeformerBuffers& buffers)
{
    Paint(context, buffers, nullptr);
}

void ColourMapDeformerNode::DeformMeshIndirect(RenderContext* context, const DeformerBuffers& buffers,
                                               D3D11::DrawIndirectArgumentBuffer* indirect)
{
    Paint(context, buffers, indirect);
}

void ColourMapDeformerNode::DeformParticles(RenderContext* context, ParticleGPUBufferSet* buffers)
{
    // Unlike Paint, this path does not ask for an image first.
    RunParticleOperation(context, buffers);
}

} // namespace Tessarine::Fwd
