/*
 * Draws a voxel texture set with a full-screen ray-trace pass that is queued first and run later.
 * Render adds an element to the manager, and its callback calls RaytraceVoxels, which binds the
 * set held in m_record, draws, and drops the record. SetVoxelConstants holds the bindings shared
 * with the curl-noise affector. The shadow renderer's part here sets up and reports its light
 * input.
 */
#include "fwd/meshing/VoxelRendererNode.h"

#include "d3d11/RenderTarget.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/StructuredBuffer.h"
#include "d3d11/VolumeTexture.h"
#include "fwd/fields/FluidPassSupport.h"
#include "fwd/familybase/BaseGeometry.h"
#include "fwd/familybase/PrimitiveGeometry.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/EffectRenderElement.h"
#include "fwd/render/GpuMarker.h"
#include "fwd/render/RenderContext.h"
#include "fwd/render/RenderManager.h"
#include "scenegraph/lights/LightNode.h"

namespace Tessarine::Fwd {

namespace {

namespace FP = FluidPass;

// An effect that lacks the semantic is left as it is, so techniques need not declare each matrix.
void SetMatrix(BaseShader* effect, const char* semantic, const Core::Matrix44& m)
{
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic(semantic)) p->SetMatrix(m);
}

} // namespace

VoxelRendererNode::VoxelRendererNode() : m_triangle(CreateFullScreenTriangleGeometry()) {}

VoxelRendererNode::~VoxelRendererNode() = default;

void VoxelRendererNode::Render(Scenegraph::RenderContext* baseContext, Scenegraph::BaseRenderManager* baseManager)
{
    auto* context = static_cast<RenderContext*>(baseContext);
    auto* manager = static_cast<RenderManager*>(baseManager);
    if (!m_effect || !context || !manager || !m_triangle) return;
    const Core::Matrix44 saved = context->m_world;
    // The node's matrix is in place only while the element is added; the caller's matrix returns
    // before the next node renders.
    context->m_world = m_worldMatrix;
    context->UpdateWorldMatrices();
    if (EffectRenderElement* element = manager->AddEffectRenderElement(context, m_triangle.Get(), m_effect)) {
        // The element keeps a plain pointer to this node, so the node has to stay alive until the
        // manager has run the callback.
        element->m_callbackUser = this;
        element->m_callback = [](void* user, EffectRenderElement*, RenderContext* c, RenderManager*, int32_t,
                                 BaseShader*) {
            if (!user) return true;
            static_cast<VoxelRendererNode*>(user)->RaytraceVoxels(c);
            return false;
        };
    }
    context->m_world = saved;
    context->UpdateWorldMatrices();
}

void VoxelRendererNode::RaytraceVoxels(RenderContext* context)
{
    BaseShader* e = m_effect;
    if (!m_record || !m_enabled || !e || !context) {
        // The record is dropped even when nothing is drawn, so a node enabled later does not draw
        // an old set.
        m_record = nullptr;
        return;
    }
    // This refers to the set itself, not a copy: the pass sees what the set holds when the
    // callback runs, and the set must still exist then.
    const MeshingVoxelTextureSet& r = *m_record;
    SetVoxelConstants(e, r, r.m_voxelTexture);
    FP::SetTarget(e, "RAYMARCHTARGET", r.m_outputTarget);
    FP::SetVolume(e, "VOXELPOSITIONTEXTURE", r.m_positionTexture);
    m_noiseTextures.Bind(e);
    {
        GpuMarker marker("RaytraceVoxels");
        if (FP::Select(e, "RaytraceVoxels")) {
            BaseShader::BindStandardSemantics(*context, e->GetStandardParameters());
            e->DrawFullScreen("RaytraceVoxels");
        }
    }
    // A record is drawn once per hand-over.
    m_record = nullptr;
}

// The sizes volume supplies only the grid dimensions and may differ from the voxel texture: the
// ray tracer passes the voxel texture, the curl-noise affector the position volume.
void VoxelRendererNode::SetVoxelConstants(BaseShader* e, const MeshingVoxelTextureSet& r,
                                          const D3D11::VolumeTexture* sizes)
{
    if (!e) return;
    FP::SetVolume(e, "VOXELTEXTURE", r.m_voxelTexture);
    SetMatrix(e, "GRIDTOWORLD", r.m_gridToWorld);
    SetMatrix(e, "WORLDTOGRID", r.m_worldToGrid);
    FP::SetVolume(e, "BRICKINDEXTEXTURE", r.m_brickMap);
    if (D3D11::ShaderParam* p = e->GetVariableBySemantic("BRICKMAPBUFFER")) p->SetStructuredBuffer(r.m_buffers[0]);
    FP::SetInt(e, "BRICKSIZE", kBrickSize);
    // Without a volume to measure, the textures and matrices are already bound but the size
    // constants keep their earlier values.
    if (!sizes) return;
    const auto& desc = sizes->GetDesc();
    const float w = float(desc.Width), h = float(desc.Height), d = float(desc.Depth);
    FP::SetFloat3(e, "GRIDSIZE", w, h, d);
    // One cell's extent in 0..1 grid coordinates: 128 x 64 x 32 cells give 0.0078125, 0.015625 and
    // 0.03125.
    FP::SetFloat3(e, "INVGRIDSIZE", 1.0f / w, 1.0f / h, 1.0f / d);
    if (D3D11::ShaderParam* p = e->GetVariableBySemantic("GRIDDIMENSIONS")) p->SetUInt3(desc.Width, desc.Height, desc.Depth);
}

VoxelShadowRendererNode::VoxelShadowRendererNode()
    : m_light("Light", 1000), m_triangle(CreateFullScreenTriangleGeometry()), m_geometry(new BaseGeometry())
{
    // The input is limited to light nodes by their type id.
    m_light.AddAcceptedType(Scenegraph::LightNode::kTypeId);
}

VoxelShadowRendererNode::~VoxelShadowRendererNode() = default;

int32_t VoxelShadowRendererNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    // The light goes in ahead of the base's inputs, and the 1 in the returned count stands for it;
    // another input pushed here must raise that number.
    out.PushBack(&m_light);
    return 1 + BaseNode::GetNodeInputs(out);
}

} // namespace Tessarine::Fwd
