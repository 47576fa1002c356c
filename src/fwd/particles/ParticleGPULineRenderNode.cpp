/*
 * Draws one point per particle slot through a line effect whose single instance is shared by the
 * nodes of this class. The post-lighting job sorts the particles by view depth, and the main pass
 * then sizes the point geometry, picks the thin or thick technique and fills the effect through
 * SetShaderParameters, which also hands over the sorter's index buffer. Shadow passes branch off
 * to DrawShadowMap before any of that. Because the effect is shared, its parameters are written
 * again before each main-pass draw.
 */
#include "fwd/particles/ParticleGPULineRenderNode.h"

#include "fwd/render/FeedParameters.h"
#include "d3d11/ShaderParam.h"
#include "fwd/familybase/BaseGeometry.h"
#include "fwd/particlebase/ParticleGPUBufferSet.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/GpuMarker.h"
#include "fwd/render/ProcessShared.h"
#include "fwd/render/RenderContext.h"
#include "fwd/render/WhiteTexture.h"

namespace Tessarine::Fwd {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_particleGPULineRenderNodeListed =
        Scenegraph::ListParameterTable("ParticleGPULineRenderNode", kParticleGPULineRenderNodeParameters);

} // namespace

namespace {

BaseShader* g_lineEffect = nullptr;
// The view depths the sort spreads its cells over.
constexpr float kLineSortNear = 0.0f;
constexpr float kLineSortFar = 50.0f;

} // namespace

ParticleGPULineRenderNode::ParticleGPULineRenderNode() : m_lineGeometry(new BaseGeometry())
{
    // With a point list one vertex is one primitive, which is why DrawPass sets both counts to the
    // same number: 5000 slots give 5000 vertices and 5000 primitives.
    m_lineGeometry->m_topology = Platform::Gpu::PRIMITIVE_TOPOLOGY_POINTLIST;
    Scenegraph::DeclareParameters(*this, kParticleGPULineRenderNodeParameters);
    SetJobs(new ParticleGPURenderJob(this, ParticleGPURenderJob::kPreRender),
            new ParticleGPURenderJob(this, ParticleGPURenderJob::kPostLighting),
            new ParticleGPURenderJob(this, ParticleGPURenderJob::kPostRender));
    // A virtual call made during construction resolves to this class's own override, so the shared
    // effect is taken here.
    GetOwnShader();
    m_defaultTexture = TakeWhiteTexture();
}

ParticleGPULineRenderNode::~ParticleGPULineRenderNode()
{
    ReleaseWhiteTexture(m_defaultTexture);
    ReleaseShared(m_ownShader, g_lineEffect);
}

BaseShader* ParticleGPULineRenderNode::GetOwnShader()
{
    // The null test makes this take one reference per node however often it is called, matching
    // the single release in the destructor.
    if (!m_ownShader)
        m_ownShader = TakeShared(g_lineEffect, [] { return BaseShader::CreateFromEmbedded(kEffectName).Detach(); });
    return m_ownShader;
}

void ParticleGPULineRenderNode::PrepareRenderDefaults()
{
    // Fills the slot only when it is empty, so a texture that is already set stays. The pointer is
    // borrowed from m_defaultTexture, so no extra reference needs releasing.
    if (!m_texture) m_texture = m_defaultTexture;
}

int32_t ParticleGPULineRenderNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    // Pushed before the family's inputs, so it precedes them in the list; the 1 in the returned
    // count stands for it.
    out.PushBack(&m_lineOrigin);
    return 1 + ParticleGPURenderNode::GetNodeInputs(out);
}

bool ParticleGPULineRenderNode::WantsRenderPass(int32_t passType)
{
    return passType == kMainPass || (passType == kShadowMapPass && m_castShadows != 0);
}

void ParticleGPULineRenderNode::ExecutePostLighting(RenderContext* context, RenderManager*)
{
    if (!context || !m_particleBuffers) return;
    m_depthSorter.Sort(kLineSortNear, context, m_particleBuffers, kLineSortFar);
}

void ParticleGPULineRenderNode::SetShaderParameters(RenderContext* context)
{
    BaseShader* effect = GetActiveShader();
    ParticleGPUBufferSet* buffers = m_particleBuffers;
    if (!effect || !buffers || !context) return;
    BindParticleBuffers(effect, buffers);
    BindEmitterMask(effect);
    effect->SetStructuredBuffer("SORTINDEXBUFFER", m_depthSorter.GetCellIndexBuffer());
    FeedParameters(effect, *this, kParticleGPULineRenderNodeParameters);
    // Set by hand because the table entry feeds no semantic and the value needs the buffer set's
    // scale: a thickness of 2 with a master scale of 0.5 arrives as 1.
    effect->SetFloat("LINETHICKNESS", m_lineThickness.GetValue() * buffers->m_masterSizeScale);
    effect->SetInt("LINEORIGINMODE", m_lineOriginMode);
    float origin[3] = {0.0f, 0.0f, 0.0f};
    // Only the first linked node counts, and row 3 of its world matrix holds the position. Without
    // a link or node the zero origin is still written, so the shared effect does not keep the
    // origin of another node.
    if (m_lineOrigin.GetNumLinks() > 0)
        if (Scenegraph::BaseNode* node = m_lineOrigin.GetNode(0)) {
            origin[0] = node->m_worldMatrix.m[3][0];
            origin[1] = node->m_worldMatrix.m[3][1];
            origin[2] = node->m_worldMatrix.m[3][2];
        }
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("LINEORIGINPOS")) p->SetFloat3(origin);
}

void ParticleGPULineRenderNode::DrawPass(RenderContext* context, int32_t passType)
{
    if (!m_particleBuffers || !context) return;
    if (passType == kShadowMapPass) {
        DrawShadowMap(context);
        return;
    }
    if (passType != kMainPass) return;
    BaseShader* effect = GetActiveShader();
    if (!BeginMainPass(context, effect, m_blendMode)) return;
    // Refreshed at each draw, since the node may be given a buffer set with another particle
    // count.
    m_lineGeometry->m_vertexCount = m_particleBuffers->m_particleCount;
    m_lineGeometry->m_primitiveCount = m_particleBuffers->m_particleCount;
    D3D11::ShaderTechnique* technique = effect->GetTechnique(m_thickLines ? "RenderThickLines" : "RenderLines");
    // An effect without the chosen technique draws nothing; there is no fallback from thick to
    // thin lines.
    if (!technique) return;
    effect->SetTechnique(technique);
    SetShaderParameters(context);
    GpuMarker marker("RenderLines");
    m_lineGeometry->Render(context, effect);
}

} // namespace Tessarine::Fwd
