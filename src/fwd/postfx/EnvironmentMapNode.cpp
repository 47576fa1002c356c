/*
 * Lights deferred surfaces from an environment image through a prefiltered cube map. Render just
 * queues a job on the G-buffer pass; the job then calls ApplyEnvironmentMap, which keeps or
 * rebuilds the cube and runs a tiled pass for the selected objects. The cube is borrowed from the
 * render-target cache and held across frames, so whatever makes it stale goes through ReturnCube,
 * and a null m_cube is the signal to build a new one. Effects are reference counted, and a node's
 * own shader wins over the one shared by the class.
 */
#include "fwd/postfx/EnvironmentMapNode.h"

#include "d3d11/DrawIndirectArgumentBuffer.h"
#include "d3d11/EffectDraw.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/StructuredBuffer.h"
#include "d3d11/Texture.h"
#include "d3d11/TextureArray.h"
#include "fwd/deferred/DeferredRenderer.h"
#include "fwd/images/ImagePlaneNode.h"
#include "fwd/objects/ObjectNode.h"
#include "fwd/postfxbase/AffectingObjectMask.h"
#include "fwd/postfxbase/ClassEffectHolder.h"
#include "fwd/postfxbase/DeferredTilePass.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/FeedParameters.h"
#include "fwd/render/GpuMarker.h"
#include "fwd/render/ProcessShared.h"
#include "fwd/render/RenderContext.h"
#include "fwd/render/RenderLayer.h"
#include "fwd/render/RenderManager.h"
#include "fwd/render/RenderPass.h"
#include "fwd/familybase/VideoProcessingBaseNode.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Resource.h"

#include <algorithm>
#include <cmath>

namespace Tessarine::Fwd {

namespace Gpu = Platform::Gpu;

namespace {

[[maybe_unused]] const bool g_envmapParametersListed =
        Scenegraph::ListParameterTable("EnvironmentMapNode", kEnvironmentMapNodeParameters);

constexpr const char* kEnvmapSource = "Fwd\\EnvironmentMapNode";
constexpr Gpu::Format kEnvmapFormat = Gpu::FORMAT_R16G16B16A16_FLOAT;
// With ten levels, level 3 is filtered from level 2, while levels 7, 8 and 9 read level 6.
constexpr uint32_t kEnvmapFilterSourceLimit = 6; // filtered mips read at most this level

BaseShader* g_envmapEffect = nullptr;

D3D11::RenderTargetCache* EnvmapCache()
{
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    return device ? device->GetRenderTargetCache() : nullptr;
}

// The cube and its scratch copy both come from here, so their sizes, formats and mip counts match,
// as the subresource copies in PrefilterEnvmap need.
D3D11::TextureArray* BorrowEnvmapCube(D3D11::RenderTargetCache* cache)
{
    return cache->GetTextureArray(EnvironmentMapNode::kCubeSize, EnvironmentMapNode::kCubeSize, 6, kEnvmapFormat,
                                  kEnvmapFormat, false, EnvironmentMapNode::kCubeMips, false, 0,
                                  Gpu::BIND_RENDER_TARGET | Gpu::BIND_SHADER_RESOURCE);
}

// One triangle over each of the six slices of the target, drawn with the
// technique (its geometry stage picks the slice).
void DrawCubeFaces(BaseShader* effect, const char* technique, D3D11::RenderTarget* faces)
{
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    if (!device || !faces || !device->PushRenderTargets(&faces, 1, nullptr, false)) return;
    D3D11::DrawTechnique(kEnvmapSource, effect, technique, nullptr, 0, Gpu::PRIMITIVE_TOPOLOGY_TRIANGLELIST, 3, 6);
    device->PopRenderTargets();
}

} // namespace

void EnvmapRenderJob::Execute(RenderContext* context, RenderManager* manager)
{
    if (m_node) m_node->ApplyEnvironmentMap(context, manager);
}

EnvironmentMapNode::EnvironmentMapNode() : m_objects("Objects", 1000), m_controller("Envmap Controller", 1000)
{
    m_objects.AddAcceptedType(ObjectNode::kTypeId);
    m_controller.AddAcceptedType(Scenegraph::Node::kTypeId);
    Scenegraph::DeclareParameters(*this, kEnvironmentMapNodeParameters);
    m_job = new EnvmapRenderJob(this);
    m_classEffect = TakeClassEffect(g_envmapEffect, kEffectName);
}

EnvironmentMapNode::~EnvironmentMapNode()
{
    // A render pass may still hold the job after this Release; with the back pointer cleared, its
    // Execute does nothing instead of reaching a destroyed node.
    m_job->m_node = nullptr;
    m_job->Release();
    if (m_arguments) m_arguments->Release();
    ReturnCube();
    SetShader(nullptr);
    ReleaseShared(m_classEffect, g_envmapEffect);
}

void EnvironmentMapNode::SetShader(BaseShader* shader)
{
    // The new reference is taken before the old one is dropped, so setting the shader already held
    // cannot destroy it in between.
    if (shader) shader->AddRef();
    if (m_shader) m_shader->Release();
    m_shader = shader;
}

void EnvironmentMapNode::SetSourceTexture(D3D11::Texture* texture)
{
    if (texture != m_sourceTexture) ReturnCube();
    m_sourceTexture = texture;
}

void EnvironmentMapNode::SetMapping(int32_t mapping)
{
    if (mapping != m_mapping) ReturnCube();
    m_mapping = mapping;
}

void EnvironmentMapNode::ReturnCube()
{
    // Without a device there is no cache to unlock the cube in, and the pointer is just dropped.
    // The sample count describes the cube, so it is reset with it.
    if (m_cube)
        if (D3D11::RenderTargetCache* cache = EnvmapCache()) cache->UnlockTextureArray(m_cube);
    m_cube = nullptr;
    m_cubeSamples = 0;
}

void EnvironmentMapNode::ReleaseFrameResources()
{
    ReturnCube();
    Node::ReleaseFrameResources();
}

int32_t EnvironmentMapNode::SampleCount(float quality)
{
    // Quality 1 gives 1024 samples and 0.5 gives 512; 0.01 would give 10 and is raised to 32,
    // while 10 would give 10240 and is cut to 8192. Clamping comes before the cast, so a huge
    // quality cannot overflow the integer.
    return int32_t(std::clamp(quality * 1024.0f, 32.0f, 8192.0f));
}

int32_t EnvironmentMapNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_objects);
    out.PushBack(&m_controller);
    out.PushBack(&m_image);
    // The 3 counts the inputs pushed above and has to change with them.
    return 3 + Node::GetNodeInputs(out);
}

void EnvironmentMapNode::Render(Scenegraph::RenderContext*, Scenegraph::BaseRenderManager* baseManager)
{
    auto* manager = static_cast<RenderManager*>(baseManager);
    if (!m_enabled || !manager) return;
    // Queued as a post-render job because the apply reads the G-buffer, which has to be filled
    // first.
    if (RenderPass* gbuffer = manager->GetRenderPass(-5)) gbuffer->AddPostRenderJob(m_job);
}

D3D11::Texture* EnvironmentMapNode::CurrentSource(RenderContext* context) const
{
    // A linked image wins over the texture from SetSourceTexture, which is the fallback when the
    // link yields no texture.
    D3D11::Texture* linked = m_image.GetNumLinks() > 0 ? m_image.GetTextureAndTransform(context, nullptr) : nullptr;
    return linked ? linked : m_sourceTexture;
}

bool EnvironmentMapNode::SourceChanged(RenderContext* context, D3D11::Texture* source) const
{
    if (m_image.GetNumLinks() == 0) return false;
    Scenegraph::BaseNode* linked = m_image.GetNode(0);
    // A different texture is noticed by its pointer; the checks below decide whether the same
    // texture may hold new contents.
    if (!linked || !linked->m_enabled || source != m_cubeSource) return true;
    // A still source keeps its cube; a playing one is filtered again for
    // every new frame it shows.
    if (linked->IsKindOf(VideoProcessingBaseNode::kPrime)) {
        auto* video = static_cast<VideoProcessingBaseNode*>(linked);
        return video->m_processed != 0 && video->GetOutputTexture() != nullptr;
    }
    // An image plane's picture is still unless a movie or a linked node
    // draws it; a new picture has a new revision.
    if (linked->IsKindOf(ImagePlaneNode::kTypeId)) {
        auto* plane = static_cast<ImagePlaneNode*>(linked);
        if (plane->GetImageSource() || plane->m_videoNode.GetTexture()) return true;
        return plane->GetImageRevision() != m_cubeSourceRevision;
    }
    // Rendered images (layers, generators, fields, ramps) may change every
    // frame.
    (void)context;
    return true;
}

uint32_t EnvironmentMapNode::LinkedImageRevision() const
{
    Scenegraph::BaseNode* linked = m_image.GetNumLinks() > 0 ? m_image.GetNode(0) : nullptr;
    // Stored when the cube is made and compared in SourceChanged, which is how a new picture on
    // the same image plane is noticed.
    return linked && linked->IsKindOf(ImagePlaneNode::kTypeId) ? static_cast<ImagePlaneNode*>(linked)->GetImageRevision()
                                                               : 0u;
}

D3D11::TextureArray* EnvironmentMapNode::PrefilterEnvmap(RenderContext* context, int32_t sampleCount)
{
    BaseShader* effect = CurrentEffect();
    D3D11::RenderTargetCache* cache = EnvmapCache();
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    Gpu::Context* gpu = device ? device->GetContext() : nullptr;
    D3D11::Texture* source = CurrentSource(context);
    m_cubeSource = source;
    m_cubeSourceRevision = LinkedImageRevision();
    if (!effect || !cache || !gpu || !source) return nullptr;
    FeedParameters(effect, *this, kEnvironmentMapNodeParameters);
    effect->SetTexture("DEFERREDENVMAPTEXTURE", source);
    effect->SetInt("NUMBLURSAMPLES", sampleCount);
    // The square root is rounded down: 1024 samples give 32, and 32 give 5. The floor of 4 takes
    // effect below 16 samples, which SampleCount never returns for a number.
    effect->SetInt("NUMBLURSAMPLESQSRT", std::max(4, int32_t(std::sqrt(float(sampleCount)))));
    m_cubeSamples = sampleCount;

    D3D11::TextureArray* cube = BorrowEnvmapCube(cache);
    if (!cube) return nullptr;
    ++m_prefilters;
    DrawCubeFaces(effect, m_mapping == kDualParaboloid ? "RenderDualParabaloidToEnvmap" : "RenderSphericalToEnvmap",
                  cube->GetLevelRenderTarget(0));
    effect->SetTexture("DEFERREDENVMAPTEXTURE", nullptr);

    const uint32_t levels = cube->GetDesc().MipLevels;
    D3D11::ShaderParam* read = effect->GetVariableBySemantic("ENVMAPCUBEMAP");
    if (!effect->GetTechnique("BlurCubemap") || !effect->GetTechnique("BlurCubemapBoxFilter") || !read) {
        // An effect without the filters: the mips the apply reads by
        // roughness are the image scaled down, not left unwritten.
        gpu->GenerateMips(cube->GetShaderResourceView());
        return cube;
    }
    // Each level is drawn beside the cube and copied in: an array is never
    // read and drawn into at once.
    D3D11::TextureArray* scratch = BorrowEnvmapCube(cache);
    if (!scratch) {
        gpu->GenerateMips(cube->GetShaderResourceView());
        return cube;
    }
    GpuMarker section("PrefilterEnvmap");
    for (uint32_t level = 1; level < levels; ++level) {
        // A level is filtered from a finer one of the cube, so the levels have to be made in
        // ascending order, and each copied back before the next round reads it.
        read->SetShaderResourceView(cube->GetLevelArrayShaderView(std::min(level - 1, kEnvmapFilterSourceLimit)));
        // With ten levels, level 3 is filtered for roughness 0.3 and the last, level 9, for 0.9.
        effect->SetFloat("ROUGHNESSLEVEL", float(level) / float(levels));
        DrawCubeFaces(effect, level <= 2 ? "BlurCubemapBoxFilter" : "BlurCubemap", scratch->GetLevelRenderTarget(level));
        read->SetShaderResourceView(nullptr);
        for (uint32_t face = 0; face < 6; ++face) {
            // Direct3D numbers subresources by mip within each slice: with ten levels, level 3 of
            // face 2 is 2 * 10 + 3 = 23.
            const uint32_t subresource = face * levels + level;
            gpu->CopySubresourceRegion(cube->GetTexture(), subresource, 0, 0, 0, scratch->GetTexture(), subresource,
                                       nullptr);
        }
    }
    cache->UnlockTextureArray(scratch);
    return cube;
}

void EnvironmentMapNode::ApplyEnvironmentMap(RenderContext* context, RenderManager* manager)
{
    BaseShader* effect = CurrentEffect();
    if (!effect || !context || !manager || manager->GetRenderLayerCount() == 0) return;
    const int32_t samples = SampleCount(m_sampleQuality.GetValue());
    // The sample quality is an envelope, so its count is evaluated at each apply, and a different
    // count makes the cube stale just as a new image does.
    if (m_cube && (SourceChanged(context, CurrentSource(context)) || samples != m_cubeSamples)) ReturnCube();
    // A prefilter that fails leaves m_cube null, so the next apply tries again.
    if (!m_cube) m_cube = PrefilterEnvmap(context, samples);

    static const char* const kApply[3] = {"ApplyEnvmapReflection", "ApplyEnvmapRefraction", "ApplyEnvmapAsMapping"};
    // The mode is a plain public integer, so its range is checked before it indexes kApply; the
    // cube has already been brought up to date by then.
    if (m_applyMode < 0 || m_applyMode > 2) return;
    // Layer 0 exists here, because an empty layer list returned at the top.
    RenderLayer* layer = context->m_currentRenderLayer ? context->m_currentRenderLayer : manager->GetRenderLayer(0);
    DeferredTilePass pass(effect, context, manager, layer);
    if (!pass.IsReady()) return;

    effect->SetInt("AFFECTINGOBJECTMASK", int32_t(BuildAffectingObjectMask(m_objects, *manager)));
    // Fed here although the prefilter does it too: that runs only when the cube is missing, and a
    // shared effect may hold another node's values.
    FeedParameters(effect, *this, kEnvironmentMapNodeParameters);
    effect->SetTexture("DEFERREDENVMAPTEXTURE", CurrentSource(context));
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("ENVMAPCUBEMAP")) p->SetTextureArray(m_cube);
    // Without a cube the apply still runs, with 256 and a single mip as fallback values.
    effect->SetFloat("ENVMAPSIZE", m_cube ? float(m_cube->GetDesc().Width) : 256.0f);
    effect->SetFloat("NUMENVMAPMIPS", m_cube ? float(m_cube->GetDesc().MipLevels) : 1.0f);
    const Scenegraph::BaseNode* controller = m_controller.GetNumLinks() > 0 ? m_controller.GetNode(0) : nullptr;
    // A linked controller replaces the node's own transform instead of adding to it.
    const Core::Matrix44 transform =
        controller && controller->IsKindOf(Scenegraph::Node::kTypeId) ? controller->m_worldMatrix : m_worldMatrix;
    const Core::Matrix44 inverse = Core::MatrixInverse(nullptr, transform);
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("ENVMAPTRANSFORM")) p->SetMatrix(transform);
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("INVENVMAPTRANSFORM")) p->SetMatrix(inverse);

    GpuMarker section("EnvironmentMap");
    pass.Run(m_arguments, "AnalyseTiles", kApply[m_applyMode]);
    // The effect can outlive the loan of the cube, so it must not keep the cube bound after the
    // draw.
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("ENVMAPCUBEMAP")) p->SetTextureArray(nullptr);
}

} // namespace Tessarine::Fwd
