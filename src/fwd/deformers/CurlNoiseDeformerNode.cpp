/*
 * Displaces points by curl noise whose vectors are animated on the CPU and handed to the shader as
 * a small float texture. Three vector tables are moved to the current animation time, packed into
 * texels and uploaded, both on Render and whenever parameters are bound. Mesh calls leave the
 * context's time alone, whereas particle and 2D calls scale it by "Simulation Speed" while they
 * run and then restore it.
 */
#include "fwd/deformers/CurlNoiseDeformerNode.h"

#include "core/math/Matrix44.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/Texture.h"
#include "fwd/deformers/TurbulenceDeformerNode.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/FlowNoiseTexture.h"
#include "fwd/render/RenderContext.h"

#include <cstring>
#include <vector>

namespace Tessarine::Fwd {

namespace {

[[maybe_unused]] const bool g_curlNoiseDeformerNodeParametersListed =
        Scenegraph::ListParameterTable("CurlNoiseDeformerNode", kCurlNoiseDeformerParameters);

BaseShader* g_curlNoiseDeformerEffect = nullptr;

} // namespace

CurlNoiseDeformerNode::CurlNoiseDeformerNode()
{
    Scenegraph::NameParameters(*this, kCurlNoiseDeformerParameters);
    UseClassEffect(g_curlNoiseDeformerEffect, kEffectName);
    // Each table gets its own seed but the same speed variation, so the three differ in their
    // vectors.
    for (int i = 0; i < 3; ++i) m_tables[i].Init(kSeeds[i], kSpeedVariation);
}

CurlNoiseDeformerNode::~CurlNoiseDeformerNode() = default;

int32_t CurlNoiseDeformerNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_maskImage);
    return 1 + BaseObjectDeformerNode::GetNodeInputs(out);
}

float CurlNoiseDeformerNode::TableTime() const
{
    // Multiplied in double and narrowed to float only at the end, so that a large time keeps its
    // precision through the scaling.
    return float(GetAnimationTime() * double(kTableTimeScale) * double(m_simulationSpeed.GetValue()));
}

// The caller must provide room for kFlowRows x kFlowColumns x 4 floats.
void CurlNoiseDeformerNode::FillFlowTexels(float* texels) const
{
    const Core::Vector3* t0 = m_tables[0].GetVectors();
    const Core::Vector3* t1 = m_tables[1].GetVectors();
    const Core::Vector3* t2 = m_tables[2].GetVectors();
    for (uint32_t i = 0; i < kFlowRows; ++i) {
        // One row holds four texels: a vector from each table, then an empty one. The components
        // are rotated differently per table, so a vector (1, 2, 3) is stored as 1, 2, 3 from the
        // first table, 2, 3, 1 from the second and 3, 1, 2 from the third. The fourth channel is
        // 0.
        const float row[kFlowColumns * 4] = {t0[i].x, t0[i].y, t0[i].z, 0, t1[i].y, t1[i].z, t1[i].x, 0,
                                             t2[i].z, t2[i].x, t2[i].y, 0, 0,       0,       0,       0};
        std::memcpy(texels + size_t(i) * kFlowColumns * 4, row, sizeof(row));
    }
}

bool CurlNoiseDeformerNode::UpdateFlowNoiseTexture()
{
    const float time = TableTime();
    // All tables move to the same time before packing, so a row never mixes two moments.
    for (Core::CurlNoiseVectorTable& table : m_tables) table.Animate(time);
    if (!CreateFlowNoiseTexture(m_flowNoise)) return false;
    std::vector<float> texels(size_t(kFlowRows) * kFlowColumns * 4);
    FillFlowTexels(texels.data());
    void* data = nullptr;
    uint32_t pitch = 0;
    // When the lock fails nothing is uploaded and there is nothing to unlock.
    if (!m_flowNoise->Lock(0, &data, &pitch)) return false;
    const uint32_t rowBytes = kFlowColumns * 4 * sizeof(float);
    if (pitch < rowBytes) pitch = rowBytes;
    // Copied row by row because the texture's rows may be further apart than the packed ones: with
    // a pitch of 256 bytes, row 2 starts at byte 512 whatever the row's own size.
    for (uint32_t row = 0; row < kFlowRows; ++row)
        std::memcpy(static_cast<uint8_t*>(data) + size_t(row) * pitch, texels.data() + size_t(row) * kFlowColumns * 4,
                    rowBytes);
    m_flowNoise->Unlock(0);
    return true;
}

void CurlNoiseDeformerNode::Render(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager)
{
    BaseObjectDeformerNode::Render(context, manager);
    UpdateFlowNoiseTexture();
}

void CurlNoiseDeformerNode::BindParameters(RenderContext* context, BaseShader* effect)
{
    // The texture follows the deformer's time whichever owner runs first.
    UpdateFlowNoiseTexture();
    effect->SetInt("DISPLACEMENTDIRECTIONMODE", m_displacementDirection);
    // The inverse world matrix takes world directions into the deformer's own space.
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("DISPLACEMENTDIRECTIONTRANSFORM"))
        p->SetMatrix(Core::MatrixInverse(nullptr, m_worldMatrix));
    BindCommonParameters(context, effect);
    BindDeformerMask(effect, context, m_maskImage);
    const float amount = m_displacementAmount.GetValue();
    effect->SetFloat("DISPLACEMENTAMOUNT", amount * kAmountScale);
    effect->SetFloat("NOISESCALE", m_noiseSize.GetValue() * kNoiseScale);
    // Carries the same scaled amount as DISPLACEMENTAMOUNT, so a change to one formula usually
    // belongs in both.
    effect->SetFloat("CURLNOISEAMOUNT", amount * kAmountScale);
    effect->SetTexture("FLOWNOISETEXTURE", m_flowNoise.Get());
}

void CurlNoiseDeformerNode::DeformMesh(RenderContext* context, const DeformerBuffers& buffers)
{
    RunMeshOperation(context, buffers, nullptr);
}

void CurlNoiseDeformerNode::DeformMeshIndirect(RenderContext* context, const DeformerBuffers& buffers,
                                               D3D11::DrawIndirectArgumentBuffer* indirect)
{
    RunMeshOperation(context, buffers, indirect);
}

void CurlNoiseDeformerNode::DeformParticles(RenderContext* context, ParticleGPUBufferSet* buffers)
{
    if (!context) return;
    // The particles' field runs on the context's time x "Simulation Speed"
    // (put back when the operation ends).
    const float saved = context->m_time;
    // At time 10 with a speed of 0.5 the operation sees 5.
    context->m_time = saved * m_simulationSpeed.GetValue();
    RunParticleOperation(context, buffers);
    // The saved value is put back rather than dividing by the speed, which would fail at a speed
    // of 0.
    context->m_time = saved;
}

// The target pointer is passed by reference, so the operation is able to replace it for the
// caller.
void CurlNoiseDeformerNode::Deform2D(RenderContext* context, D3D11::RenderTarget*& texture)
{
    if (!context) return;
    const float saved = context->m_time;
    context->m_time = saved * m_simulationSpeed.GetValue();
    Run2DOperation(context, texture);
    context->m_time = saved;
}

} // namespace Tessarine::Fwd
