/*
 * Computes a small volume of noise cells on the GPU and hands it, with the scale, amplitude and
 * colours, to the shader generated for the modelling tree. PrepareGridResources borrows and fills
 * the volume, and SetGeneratorParameters then binds it, so they have to run in that order within a
 * frame. The volume pointer is the state they share, and the release methods and the destructor
 * return it to the cache.
 */
#include "fwd/meshing/MeshingPyroclasticNode.h"

#include "d3d11/RenderTargetCache.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/VolumeTexture.h"
#include "fwd/deferred/ShadowMapResources.h"
#include "fwd/meshing/MeshingNoiseNodes.h"
#include "fwd/meshing/MeshingRecordValues.h"
#include "fwd/meshingbase/ProceduralShaderGenerator.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/GpuMarker.h"
#include "fwd/render/RenderContext.h"

#include <algorithm>

namespace Tessarine::Fwd {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_meshingPyroclasticNodeListed =
        Scenegraph::ListParameterTable("MeshingPyroclasticNode", kMeshingPyroclasticNodeParameters);

} // namespace

using PyroclasticRecord = MeshingNodeRecord;

namespace {

// One pointer for the whole class: each node's effect slot refers to it, so the built-in effect is
// not loaded per node.
BaseShader* g_pyroclasticEffect = nullptr;

} // namespace

MeshingPyroclasticNode::MeshingPyroclasticNode() : m_classEffect(g_pyroclasticEffect, kEffectName)
{
    Scenegraph::NameParameters(*this, kMeshingPyroclasticNodeParameters);
}

// Covers a node that is destroyed between preparing and releasing, while it still holds a borrowed
// volume.
MeshingPyroclasticNode::~MeshingPyroclasticNode() { ShadowMapResources::GiveBack(m_cellVolume); }

BaseShader* MeshingPyroclasticNode::EffectInUse() { return m_classEffect.Get(m_shader); }

void MeshingPyroclasticNode::PrepareGridResources(RenderContext* context, const Core::Matrix44&, int32_t, int32_t,
                                                  int32_t, int32_t, int32_t)
{
    // Returned ahead of the checks, so that last frame's volume is not held through a frame in
    // which the effect or the cache is missing.
    ShadowMapResources::GiveBack(m_cellVolume);
    BaseShader* effect = EffectInUse();
    D3D11::RenderTargetCache* cache = ShadowMapResources::Cache();
    if (!effect || !context || !cache) return;
    m_cellVolume = cache->GetVolumeTexture(kCellGrid, kCellGrid, kCellGrid, Platform::Gpu::FORMAT_R16_FLOAT,
                                           Platform::Gpu::FORMAT_R16_FLOAT, 1, true);
    if (!m_cellVolume) return;
    const float size[3] = {float(kCellGrid), float(kCellGrid), float(kCellGrid)};
    // Float division is essential: 1.0f / 64 gives 0.015625, while integer division would give 0.
    const float inverse[3] = {1.0f / kCellGrid, 1.0f / kCellGrid, 1.0f / kCellGrid};
    if (auto* p = effect->GetVariableBySemantic("RWPYROCLASTICCELLBUFFER"))
        p->SetUnorderedAccessView(m_cellVolume->GetUnorderedAccessView());
    if (auto* p = effect->GetVariableBySemantic("GRIDDIMENSION")) p->SetUInt(kCellGrid);
    if (auto* p = effect->GetVariableBySemantic("GRIDSIZE")) p->SetFloat3(size);
    if (auto* p = effect->GetVariableBySemantic("INVGRIDSIZE")) p->SetFloat3(inverse);
    // The setting is in hundredths: the default of 3 reaches the shader as 0.03.
    if (auto* p = effect->GetVariableBySemantic("BLOBSIZE")) p->SetFloat(m_blobSize.GetValue() * 0.01f);
    if (auto* p = effect->GetVariableBySemantic("BLOBANIMATIONRATE")) p->SetFloat(m_animationRate.GetValue());
    D3D11::ShaderTechnique* technique = effect->GetTechnique(kTechnique);
    if (!technique || !effect->SetTechnique(technique)) return;
    GpuMarker marker(kTechnique);
    // 64 / 4 gives 16 groups on each axis, which matches a shader thread group of 4 by 4 by 4. The
    // grid size must stay a multiple of 4, or the division drops the last cells.
    effect->DispatchAllPasses(*context, kCellGrid / 4, kCellGrid / 4, kCellGrid / 4);
    // The volume is read by the generated effect next: unbind the write.
    if (auto* p = effect->GetVariableBySemantic("RWPYROCLASTICCELLBUFFER")) p->SetUnorderedAccessView(nullptr);
}

void MeshingPyroclasticNode::ReleaseGridResources() { ShadowMapResources::GiveBack(m_cellVolume); }

void MeshingPyroclasticNode::ReleaseFrameResources()
{
    ShadowMapResources::GiveBack(m_cellVolume);
    // The base class has frame resources of its own to release, so this call must stay.
    MeshingBaseNode::ReleaseFrameResources();
}

// Bounded like the fractal's octaves: the count is a loop of the generated code.
void MeshingPyroclasticNode::FillGeneratorRecord(PyroclasticRecord& record) const
{
    record.option1 = std::min(m_octaves, MeshingFractalNode::kMaxOctaves);
}

void MeshingPyroclasticNode::SetGeneratorParameters(const PyroclasticRecord& record, const MeshingParameterFrame&)
{
    using namespace MeshingRecordValues;
    SetMatrix(record, PyroclasticRecord::kTransform, m_worldMatrix);
    SetFloat(record, PyroclasticRecord::kTransformScale, m_noiseScale.GetValue());
    SetFloat(record, PyroclasticRecord::kSlot2, m_amplitude.GetValue());
    // Passes whatever the last preparation left, so a volume from an earlier frame must not be
    // bound after it has gone back to the cache.
    SetVolume(record, PyroclasticRecord::kTexture, m_cellVolume);
    // The record's field names do not match their use here: the blend weight slot carries the
    // first colour and the colour slot the second. The generated code has to read them the same
    // way.
    SetFloat4(record, PyroclasticRecord::kBlendWeight, m_colour0);
    SetFloat4(record, PyroclasticRecord::kColour, m_colour1);
}

} // namespace Tessarine::Fwd
