/*
 * Feeds the distortion effect and runs it over mesh vertices and particles through the base class.
 * Besides its envelopes and mask, the effect needs two random tables, which instances share
 * through file-level slots. An instance takes its reference on a table when BindParameters first
 * asks for it and gives it back in the destructor.
 */
#include "fwd/deformers/DistortionDeformerNode.h"

#include "d3d11/Texture.h"
#include "fwd/deformers/TurbulenceDeformerNode.h"
#include "fwd/postfxbase/DistortionRandomTable.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/FeedParameters.h"
#include "fwd/render/ProcessShared.h"

namespace Tessarine::Fwd {

namespace {

[[maybe_unused]] const bool g_distortionDeformerNodeParametersListed =
        Scenegraph::ListParameterTable("DistortionDeformerNode", kDistortionDeformerParameters);

BaseShader* g_distortionDeformerEffect = nullptr;
// The shared slots, one per entry of kTableOffsets; TakeShared and ReleaseShared work on them by
// reference.
D3D11::Texture* g_distortionDeformerTables[2] = {nullptr, nullptr};

} // namespace

DistortionDeformerNode::DistortionDeformerNode()
{
    Scenegraph::NameParameters(*this, kDistortionDeformerParameters);
    UseClassEffect(g_distortionDeformerEffect, kEffectName);
}

DistortionDeformerNode::~DistortionDeformerNode()
{
    // Pairs with the TakeShared in GetRandomTable; the index k must name the same slot in both.
    for (uint32_t k = 0; k < 2; ++k) ReleaseShared(m_tables[k], g_distortionDeformerTables[k]);
}

int32_t DistortionDeformerNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_maskImage);
    return 1 + BaseObjectDeformerNode::GetNodeInputs(out);
}

D3D11::Texture* DistortionDeformerNode::GetRandomTable(uint32_t k)
{
    // Guards the two-entry arrays: k = 2 or more gives null.
    if (k >= 2) return nullptr;
    // The cached pointer keeps an instance to one reference per table however many passes it runs,
    // matching the single release in the destructor. A null result is not remembered as a failure,
    // so the next call tries again.
    if (!m_tables[k]) {
        // Table 0 is made with offset 0 and table 1 with offset 13, which makes their contents
        // differ in indexing.
        const uint32_t offset = kTableOffsets[k];
        m_tables[k] = TakeShared(g_distortionDeformerTables[k], [offset] { return CreateDistortionRandomTable(offset); });
    }
    return m_tables[k];
}

void DistortionDeformerNode::BindParameters(RenderContext* context, BaseShader* effect)
{
    FeedParameters(effect, *this, kDistortionDeformerParameters);
    effect->SetInt("WORLDSPACEDEFORMER", 0);
    BindCommonParameters(context, effect);
    BindDeformerMask(effect, context, m_maskImage);
    // The first pass may create the tables here; later passes reuse the cached pointers.
    effect->SetTexture("RANDOMTABLE", GetRandomTable(0));
    effect->SetTexture("RANDOMTABLE2", GetRandomTable(1));
}

void DistortionDeformerNode::DeformMesh(RenderContext* context, const DeformerBuffers& buffers)
{
    RunMeshOperation(context, buffers, nullptr);
}

void DistortionDeformerNode::DeformMeshIndirect(RenderContext* context, const DeformerBuffers& buffers,
                                                D3D11::DrawIndirectArgumentBuffer* indirect)
{
    RunMeshOperation(context, buffers, indirect);
}

void DistortionDeformerNode::DeformParticles(RenderContext* context, ParticleGPUBufferSet* buffers)
{
    RunParticleOperation(context, buffers);
}

} // namespace Tessarine::Fwd
