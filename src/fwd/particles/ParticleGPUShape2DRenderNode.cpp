/*
 * Draws each particle as a flat shape, using one effect technique per shape. The work is spread
 * over the frame: ExecutePostLighting prepares a depth sort or, when sorting is off, a capture;
 * DrawPass draws in the main pass; ExecutePostRender lets the capture go. SetShaderParameters
 * feeds both the capture and the draw, so the two work from the same settings.
 */
#include "fwd/particles/ParticleGPUShape2DRenderNode.h"

#include "fwd/render/FeedParameters.h"
#include "core/math/Matrix44.h"
#include "d3d11/ShaderParam.h"
#include "fwd/familybase/ObjectComputePass.h"
#include "fwd/particlebase/ParticleGPUBufferSet.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/GpuMarker.h"
#include "fwd/render/ProcessShared.h"
#include "fwd/render/RenderContext.h"

namespace Tessarine::Fwd {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_particleGPUShape2DRenderNodeListed =
        Scenegraph::ListParameterTable("ParticleGPUShape2DRenderNode", kParticleGPUShape2DRenderNodeParameters);

} // namespace

namespace {

BaseShader* g_shape2DShader = nullptr;

// Indexed directly by the Shape enum, so both must keep the same order: kRing is 6 and picks
// "RenderRing".
const char* const kShapeTechniques[ParticleGPUShape2DRenderNode::kShapeCount] = {
        "RenderBox",     "RenderCircle",  "RenderRoundedBox", "RenderTriangle",
        "RenderChevron", "RenderHoleBox", "RenderRing",       "RenderHoleTriangle",
};

} // namespace

ParticleGPUShape2DRenderNode::ParticleGPUShape2DRenderNode() : WithParameters(g_shape2DShader, kEffectName)
{
    Scenegraph::NameParameters(*this, kParticleGPUShape2DRenderNodeParameters);
    ResetEnvelopes({&m_particleSize, &m_particleXScale, &m_particleYScale, &m_particleAlpha, &m_visible,
                    &m_scaleOverTime, &m_sizeRandomness, &m_rotation, &m_rotationRandomness, &m_depthBias, &m_softness,
                    &m_innerRadius});
    SetJobs(new ParticleGPUShape2DPreRender(this), new ParticleGPUShape2DPostLightingRender(this),
            new ParticleGPUShape2DPostRender(this));
}

// A virtual call made in a destructor resolves to this class's version, so it is this node's
// capture that is released.
ParticleGPUShape2DRenderNode::~ParticleGPUShape2DRenderNode() { ReleaseFrameResources(); }

void ParticleGPUShape2DRenderNode::RenderChildren(Scenegraph::BaseNode* parent, Scenegraph::RenderContext* context,
                                                  Scenegraph::BaseRenderManager* manager)
{
    Scenegraph::Node::RenderChildren(parent, context, manager);
}

const char* ParticleGPUShape2DRenderNode::GetShapeTechnique(int32_t shapeType)
{
    // Values such as -1 or 8 give null, which DrawPass takes as nothing to draw.
    return shapeType >= 0 && shapeType < kShapeCount ? kShapeTechniques[shapeType] : nullptr;
}

void ParticleGPUShape2DRenderNode::ReleaseFrameResources() { m_capture.Release(); }

void ParticleGPUShape2DRenderNode::ExecutePostRender(RenderContext*, RenderManager*) { ReleaseFrameResources(); }

void ParticleGPUShape2DRenderNode::SetShaderParameters(RenderContext* context)
{
    BaseShader* effect = m_activeShader;
    ParticleGPUBufferSet* buffers = m_particleBuffers;
    if (!effect) return;
    using namespace ObjectCompute;
    // The system's master scale multiplies the node's size: a size of 2 with a master of 0.5 is
    // bound as 1. Without buffers the size goes through unchanged.
    const float master = buffers ? buffers->m_masterSizeScale : 1.0f;
    BindScreenParameters(context, effect, m_sorter.GetCellIndexBuffer(), m_particleAlpha.GetValue(),
                         m_particleSize.GetValue() * master);
    BindSpriteShape(effect, m_particleXScale.GetValue(), m_particleYScale.GetValue(), m_sizeRandomness.GetValue(),
                    m_rotationRandomness.GetValue());
    ParticleScreen::BindDepthOfField(effect, context);
    BindUInt(effect, "ROTATIONFOLLOWSDIRECTION", m_rotationFollowsDirection != 0 ? 1u : 0u);
    BindUInt(effect, "SCALEALPHAMODE", uint32_t(m_scaleAlphaMode));
    // Uploads the table rows that name an effect variable: scale over time, rotation, softness and
    // inner radius. Size, alpha, the axis scales and the randomness values have no such name and
    // are bound by hand above.
    FeedParameters(effect, *this, kParticleGPUShape2DRenderNodeParameters);
    BindUInt(effect, "SCALEWITHTIMEMODE", uint32_t(m_scaleOverTimeMode));
    // The two flags exclude each other: mode 7 gives premultiply 1 and additive 0, mode 0 gives 0
    // and 1, and the modes between give 0 for both.
    BindUInt(effect, "PREMULTIPLYALPHAENABLED", m_blendMode == kLightBlendMode ? 1u : 0u);
    BindFloat(effect, "ADDITIVEBLENDCOEFF", m_blendMode == 0 ? 1.0f : 0.0f);
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("BILLBOARDTRANSFORM")) {
        Core::Matrix44 identity;
        identity.SetIdentity();
        p->SetMatrix(identity);
    }
}

void ParticleGPUShape2DRenderNode::ExecutePostLighting(RenderContext* context, RenderManager*)
{
    ParticleGPUBufferSet* buffers = m_particleBuffers;
    if (!buffers || !context) return;
    if (!m_activeShader) m_activeShader = GetOwnShader();
    // The old capture is dropped before the branch, so switching sorting on does not leave one
    // from an earlier frame behind.
    m_capture.Release();
    // The world matrix has to be in place before the sort or the parameter upload, as both are
    // handed this context.
    context->m_world = buffers->m_systemTransform;
    context->UpdateWorldMatrices();
    if (m_sortParticles) {
        m_sorter.Sort(0.0f, context, buffers, 50.0f);
    } else if (m_activeShader) {
        // The capture runs with the active shader, so its parameters must be set first.
        SetShaderParameters(context);
        m_capture.Capture(context, m_activeShader, buffers);
    }
}

void ParticleGPUShape2DRenderNode::DrawPass(RenderContext* context, int32_t passType)
{
    // Visibility acts as a switch for the whole renderer: below 0.001 nothing is drawn, and above
    // that it does not fade the particles.
    if (passType != kMainPass || m_visible.GetValue() < 0.001f) return;
    BaseShader* effect = m_activeShader;
    const char* technique = GetShapeTechnique(m_shapeType);
    if (!technique || !BeginMainPass(context, effect, m_blendMode) || !effect->GetTechnique(technique)) return;
    SetShaderParameters(context);
    BindBlendState(context, effect, m_blendMode);
    // Null arguments mean an unsorted draw over all particle slots. That happens with sorting off,
    // and also when the sorter has no arguments to give, so SORTENABLED follows the pointer rather
    // than the setting.
    D3D11::DrawIndirectArgumentBuffer* arguments = m_sortParticles ? m_sorter.GetDrawArguments() : nullptr;
    ObjectCompute::BindUInt(effect, "SORTENABLED", arguments ? 1u : 0u);
    GpuMarker marker("RenderPoints");
    ParticleScreen::DrawPoints(context, effect, technique, m_particleBuffers->m_particleCount, arguments);
}

} // namespace Tessarine::Fwd
