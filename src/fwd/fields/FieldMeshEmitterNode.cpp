/*
 * Writes linked meshes into a 2D or 3D field by turning them into a volume first and then drawing
 * quads over the field that sample it. The four entry points lead to Emit, which picks the
 * technique, has BuildVolume make either surface voxels or signed distances at the field's
 * resolution, sets the shader's values and draws. Voxels are made with the context's world matrix
 * as it came in and the draw uses the node's own, so the build has to precede the swap. Emit holds
 * the volume until the draw is done and then gives it back.
 */
#include "fwd/fields/FieldMeshEmitterNode.h"

#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/VolumeTexture.h"
#include "fwd/deferred/ShadowMapResources.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/FeedParameters.h"
#include "fwd/render/GpuMarker.h"
#include "fwd/render/ProcessShared.h"
#include "fwd/render/RenderContext.h"
#include "fwd/render/RenderContextWorldScope.h"
#include "fwd/render/RenderManager.h"
#include "platform/gpu/Context.h"

#include <algorithm>

namespace Tessarine::Fwd {

namespace Gpu = Platform::Gpu;
using ShadowMapResources::Cache;
using ShadowMapResources::GiveBack;

namespace {

BaseShader* g_meshEmitterEffect = nullptr;

// Pass kinds of the render pipeline's field voxelisation.
constexpr int32_t kVoxelPass = -20;
constexpr int32_t kVoxelWireframePass = -21;
// With several samples a pixel is shaded when any one of them is covered, so thin triangles that
// miss the pixel centre can still leave voxels.
constexpr uint32_t kVoxelRasterSamples = 4;

void SetSize3(BaseShader* effect, const char* semantic, float x, float y, float z)
{
    const float v[3] = {x, y, z};
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic(semantic)) p->SetFloat3(v);
}

[[maybe_unused]] const bool g_fieldMeshEmitterParametersListed =
        Scenegraph::ListParameterTable("FieldMeshEmitterNode", kFieldMeshEmitterParameters);

} // namespace

FieldMeshEmitterNode::FieldMeshEmitterNode()
{
    Scenegraph::DeclareParameters(*this, kFieldMeshEmitterParameters);
    m_defaultEffect =
            TakeShared(g_meshEmitterEffect, [] { return BaseShader::CreateFromEmbedded(kEffectName).Detach(); });
}

FieldMeshEmitterNode::~FieldMeshEmitterNode() { ReleaseShared(m_defaultEffect, g_meshEmitterEffect); }

int32_t FieldMeshEmitterNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_object);
    out.PushBack(&m_colourRamp);
    return 2 + Node::GetNodeInputs(out);
}

// The entry points differ in the kind and in which of the two targets is non-null, and Emit tells
// 2D from 3D by the latter. A null target emits nothing.
void FieldMeshEmitterNode::Emit2D(RenderContext* context, D3D11::RenderTarget** target, D3D11::RenderTarget**)
{
    if (target && *target) Emit(context, *target, nullptr, Kind::Emit);
}

void FieldMeshEmitterNode::Emit3D(RenderContext* context, D3D11::VolumeTexture** target, D3D11::VolumeTexture**)
{
    if (target && *target) Emit(context, nullptr, *target, Kind::Emit);
}

void FieldMeshEmitterNode::EmitLevelSet2D(RenderContext* context, D3D11::RenderTarget** levelSet,
                                          D3D11::RenderTarget**)
{
    if (levelSet && *levelSet) Emit(context, *levelSet, nullptr, Kind::LevelSet);
}

void FieldMeshEmitterNode::EmitLevelSet3D(RenderContext* context, D3D11::VolumeTexture** levelSet,
                                          D3D11::VolumeTexture**)
{
    if (levelSet && *levelSet) Emit(context, nullptr, *levelSet, Kind::LevelSet);
}

void FieldMeshEmitterNode::Emit(RenderContext* context, D3D11::RenderTarget* target, D3D11::VolumeTexture* volume,
                                Kind kind)
{
    if (!context || (!target && !volume)) return;
    const bool levelSet = kind == Kind::LevelSet;
    // A level set needs an inside and an outside, so it uses distances even when m_filled is 0. In
    // that case Emit3D selects EmitMesh3D and reads voxels, while EmitLevelSet3D selects
    // EmitMeshLevelSet3D and reads distances.
    const bool filled = levelSet || m_filled != 0;
    const char* technique = levelSet ? (volume ? "EmitMeshLevelSet3D" : "EmitMeshLevelSet2D")
                            : filled ? (volume ? "EmitMeshFilled3D" : "EmitMeshFilled2D")
                                     : (volume ? "EmitMesh3D" : "EmitMesh2D");
    BaseShader* effect = BeginEmit(m_effectInUse, m_defaultEffect, technique);
    if (!effect || !HasSource()) return;

    const uint32_t w = volume ? volume->GetDesc().Width : target->GetWidth();
    const uint32_t h = volume ? volume->GetDesc().Height : target->GetHeight();
    const uint32_t d = volume ? volume->GetDesc().Depth : 1;
    D3D11::VolumeTexture* built = BuildVolume(context, effect, w, h, d, filled);
    if (!built) return;
    // The volume build may have drawn with other techniques of the effect.
    effect->SetTechnique(effect->GetTechnique(technique));

    FeedParameters(effect, *this, kFieldMeshEmitterParameters);
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("MESHCOLOUR")) p->SetFloat4(m_colour);
    effect->SetInt("USEMESHCOLOURS", m_objectColours);
    SetColourRamp(effect, m_colourRamp);
    SetBlendMode(effect, m_blendMode);
    // Taken from the volume that was made, not from the size asked for, so the shader's cell size
    // fits the texture it samples.
    const auto& size = built->GetDesc();
    SetSize3(effect, "VOXELRESOLUTION", float(size.Width), float(size.Height), float(size.Depth));
    SetSize3(effect, "INVVOXELRESOLUTION", 1.0f / float(size.Width), 1.0f / float(size.Height),
             1.0f / float(size.Depth));
    const Gpu::Format format = volume ? volume->GetDesc().Format : target->GetFormat();
    effect->SetInt("OUTPUTCOLOURS", format == Gpu::FORMAT_R16G16B16A16_FLOAT ? 1 : 0);

    // Put back whether or not the draw worked. UpdateWorldMatrices has to follow each change,
    // since the assignment alone does not recompute the matrices derived from m_world.
    const Core::Matrix44 saved = context->m_world;
    context->m_world = m_worldMatrix;
    context->UpdateWorldMatrices();
    const bool drawn = volume ? DrawQuad3D(context, effect, volume) : DrawQuad2D(context, effect, target);
    context->m_world = saved;
    context->UpdateWorldMatrices();
    if (drawn) ++m_emissionCount;

    for (const char* semantic : {"VOXELBUFFER", "SDFVOXELBUFFER"})
        if (D3D11::ShaderParam* p = effect->GetVariableBySemantic(semantic)) p->SetVolumeTexture(nullptr);
    GiveBack(built);
}

// The two routes cover different sources: voxels collect the linked objects that are enabled and
// in range, distances come from the first object instance alone. Distances are laid out in the
// node's cube through m_worldMatrix, voxels in the cube of the context's current world matrix.
D3D11::VolumeTexture* FieldMeshEmitterNode::BuildVolume(RenderContext* context, BaseShader* effect, uint32_t w,
                                                        uint32_t h, uint32_t d, bool filled)
{
    if (!filled) {
        D3D11::VolumeTexture* voxels = BuildVoxelVolume(context, w, h, d);
        if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("VOXELBUFFER")) p->SetVolumeTexture(voxels);
        return voxels;
    }
    ObjectInstanceData instance;
    if (!m_object.GetFirstObjectInstance(instance, *context, true)) return nullptr;
    SDFMeshVolumes volumes;
    if (!m_generator.GenerateObjectDistanceField(volumes, instance, context, int32_t(w), int32_t(h), int32_t(d), true,
                                                 &m_worldMatrix, false, false))
        return nullptr;
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("SDFVOXELBUFFER"))
        p->SetVolumeTexture(volumes.m_distanceVolume);
    return volumes.m_distanceVolume;
}

D3D11::VolumeTexture* FieldMeshEmitterNode::BuildVoxelVolume(RenderContext* context, uint32_t w, uint32_t h,
                                                             uint32_t d)
{
    D3D11::RenderTargetCache* cache = ShadowMapResources::Cache();
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    Gpu::Context* gpu = D3D11::RenderDevice::GetGpuContext();
    RenderManager* manager = RenderManager::GetInstance();
    if (!cache || !device || !gpu || !manager) return nullptr;

    D3D11::VolumeTexture* voxels = cache->GetVolumeTexture(w, h, d, Gpu::FORMAT_R32_UINT, Gpu::FORMAT_R32_UINT, 1, true);
    if (!voxels) return nullptr;
    // Cells that no triangle reaches must read as zero, and a borrowed volume may hold old voxels.
    voxels->ClearUnorderedAccessView(0u);
    // Square with the longest side, so that each of the three viewports below fits. For a 128 x 64
    // x 32 grid they are 32 x 64, 128 x 32 and 128 x 64 in a 128 x 128 target.
    const int32_t side = int32_t(std::max({w, h, d}));
    D3D11::RenderTarget* raster = cache->GetRenderTarget(side, side, Gpu::FORMAT_R8G8B8A8_UNORM, kVoxelRasterSamples);
    if (!raster) {
        GiveBack(voxels);
        return nullptr;
    }
    int32_t drawn = 0;
    {
        GpuMarker marker("GenerateFieldMeshVoxels");
        RenderContextMatrixScope matrices(context);
        // Clip space is field space, depth in [0, 1].
        context->m_view = Core::MatrixInverse(nullptr, context->m_world);
        // With row vectors depth becomes 0.5 z + 0.5, so z = -1 maps to 0 and z = 1 to 1, while x
        // and y pass unchanged. The view above has to be derived before m_world is set to identity
        // below, or the field's placement would be lost.
        context->m_projection.SetRows(1, 0, 0, 0,
                                      0, 1, 0, 0,
                                      0, 0, 0.5f, 0,
                                      0, 0, 0.5f, 1);
        context->UpdateViewMatrices();
        context->m_world.SetIdentity();
        context->UpdateWorldMatrices();

        raster->Clear(0.0f, 0.0f, 0.0f, 0.0f);
        if (device->PushRenderTargets(&raster, 1, nullptr, false)) {
            // One viewport for each axis a triangle can be projected along: depth by height for x,
            // width by depth for y, width by height for z.
            const Gpu::Viewport viewports[3] = {
                {0, 0, float(d), float(h), 0, 0},
                {0, 0, float(w), float(d), 0, 0},
                {0, 0, float(w), float(h), 0, 0},
            };
            gpu->RSSetViewports(3, viewports);
            D3D11::VolumeTexture* savedTarget = context->m_voxelTargets[0];
            Scenegraph::BaseNode* savedNode = context->m_currentNode;
            const bool savedLighting = manager->m_forwardLighting;
            const bool savedWireframe = manager->m_wireframe;
            context->m_voxelTargets[0] = voxels;
            context->m_currentNode = nullptr;
            // Lighting can only be narrowed: it stays off when the manager has it off. Wireframe
            // is overridden either way.
            manager->m_forwardLighting = savedLighting && m_objectLighting != 0;
            manager->m_wireframe = m_wireframe != 0;
            for (uint32_t i = 0; i < m_object.GetNumLinks(); ++i) {
                Scenegraph::BaseNode* object = m_object.GetNode(i);
                if (!object || !object->m_enabled || !object->IsInRangeAt(context->m_time)) continue;
                // Drawing an object may leave its own matrix behind, so each one starts from
                // identity; the field's placement is already in the view.
                context->m_world.SetIdentity();
                context->UpdateWorldMatrices();
                drawn += manager->RenderNodeElements(context, object, m_wireframe ? kVoxelWireframePass : kVoxelPass,
                                                     true, true);
            }
            manager->m_forwardLighting = savedLighting;
            manager->m_wireframe = savedWireframe;
            context->m_voxelTargets[0] = savedTarget;
            context->m_currentNode = savedNode;
            // The pipeline's pixel-stage writes stay bound until unbound.
            gpu->OMSetRenderTargetsAndUnorderedAccessViews(0, nullptr, nullptr, 0, 0, nullptr, nullptr);
            device->PopRenderTargets();
        }
    }
    // The raster target only drove the rasteriser. The result went into the voxels through
    // m_voxelTargets, so nothing reads this one.
    cache->UnlockRenderTarget(raster);
    if (drawn == 0) GiveBack(voxels);
    return voxels;
}

} // namespace Tessarine::Fwd
