/*
 * Advects a voxel position volume by drawing it into a second volume of the same size and swapping
 * the two in the shared set. UpdateVoxels stores the set and runs the step at once; the set keeps
 * the old volume unless the draw succeeds. The render context is changed to the node's own time
 * and world matrix for the draw and put back afterwards.
 */
#include "fwd/meshing/VoxelCurlNoiseAffectorNode.h"

#include "d3d11/Texture.h"
#include "d3d11/VolumeTexture.h"
#include "fwd/fields/FluidPassSupport.h"
#include "fwd/familybase/BaseGeometry.h"
#include "fwd/familybase/PrimitiveGeometry.h"
#include "fwd/meshing/VoxelRendererNode.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/FlowNoiseTexture.h"
#include "fwd/render/GpuMarker.h"
#include "fwd/render/RenderContext.h"

namespace Tessarine::Fwd {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_voxelCurlNoiseAffectorNodeListed =
        Scenegraph::ListParameterTable("VoxelCurlNoiseAffectorNode", kVoxelCurlNoiseAffectorNodeParameters);

} // namespace

namespace {

namespace FP = FluidPass;

constexpr const char* kCurlTechnique = "VoxelCurlNoise";

} // namespace

VoxelCurlNoiseAffectorNode::VoxelCurlNoiseAffectorNode()
    : m_triangle(CreateFullScreenTriangleGeometry()), m_slices(new BaseGeometry())
{
    Scenegraph::NameParameters(*this, kVoxelCurlNoiseAffectorNodeParameters);
    m_vectorTable.Init(kVectorSeed, kSpeedVariation);
    // The defaults hold until the node's first evaluation.
    for (Scenegraph::Envelope* e : {&m_simulationSpeed, &m_amount, &m_noiseSize, &m_radius})
        e->SetValue(e->GetDefaultValue());
}

VoxelCurlNoiseAffectorNode::~VoxelCurlNoiseAffectorNode() = default;

void VoxelCurlNoiseAffectorNode::UpdateVoxels(RenderContext* context, MeshingVoxelTextureSet* set)
{
    m_record = set;
    ApplyCurlNoise(context);
}

void VoxelCurlNoiseAffectorNode::ApplyCurlNoise(RenderContext* context)
{
    BaseShader* e = m_effect;
    if (!context || !m_enabled || !m_record || !e || !m_record->m_positionTexture) return;
    // An effect without the technique would leave a new volume undrawn:
    // the positions stay as they are.
    if (!e->GetTechnique(kCurlTechnique)) return;
    MeshingVoxelTextureSet& record = *m_record;
    const auto& desc = record.m_positionTexture->GetDesc();
    // The grid size comes from the position volume, since that is the volume being redrawn.
    VoxelRendererNode::SetVoxelConstants(e, record, record.m_positionTexture);

    // The context is shared with other nodes, so its values are saved before being scaled. The
    // early returns above come before any change and need no restore.
    const Core::Matrix44 savedWorld = context->m_world;
    const float savedTime = context->m_time, savedDelta = context->m_deltaTime;
    const float speed = m_simulationSpeed.GetValue();
    context->m_deltaTime *= speed;
    // The start time counts hundredths of the context's time unit: time 12, start 200 and speed
    // 0.5 give (12 - 2) * 0.5 = 5.
    context->m_time = (context->m_time - float(m_startTime) * 0.01f) * speed;
    context->m_world = m_worldMatrix;
    context->UpdateWorldMatrices();

    UploadFlowNoise(m_flowNoise, m_vectorTable, context->m_time * kTableTimeScale);
    FP::SetFloat(e, "AFFECTORRADIUS", m_radius.GetValue());
    FP::SetFloat(e, "NOISESCALE", m_noiseSize.GetValue() * kNoiseScale);
    FP::SetFloat(e, "CURLNOISEAMOUNT", m_amount.GetValue() * kAmountScale);
    e->SetTexture("FLOWNOISETEXTURE", m_flowNoise.Get());
    FP::SetFloat(e, "TIMEDELTA", context->m_deltaTime);
    // The geometry is resized to the volume on each call: a depth of 64 needs 192 vertices for 64
    // triangles.
    m_slices->m_vertexCount = 3 * desc.Depth;
    m_slices->m_primitiveCount = desc.Depth;
    FP::SetVolume(e, "VOXELPOSITIONTEXTURE", record.m_positionTexture);

    // A separate target is needed because Direct3D 11 cannot sample a volume while rendering into
    // it.
    D3D11::VolumeTexture* moved =
            FP::BorrowVolume(desc.Width, desc.Height, desc.Depth, Platform::Gpu::FORMAT_R16G16B16A16_FLOAT);
    // This stays false when the borrow, the push, the technique or the draw fails, and the set
    // then keeps its old positions.
    bool drawn = false;
    {
        GpuMarker marker(kCurlTechnique);
        if (moved && FP::PushVolume(moved)) {
            if (FP::Select(e, kCurlTechnique)) drawn = m_slices->Render(context, e);
            FP::Pop();
        }
    }
    // The effect lets go of the old volume before that volume can return to the cache.
    FP::SetVolume(e, "VOXELPOSITIONTEXTURE", nullptr);
    if (drawn) {
        FP::ReturnVolume(record.m_positionTexture);
        record.m_positionTexture = moved;
    } else {
        FP::ReturnVolume(moved);
    }

    // Saved copies are used because dividing the speed back out would fail at speed 0.
    context->m_world = savedWorld;
    context->m_time = savedTime;
    context->m_deltaTime = savedDelta;
    context->UpdateWorldMatrices();
}

} // namespace Tessarine::Fwd
