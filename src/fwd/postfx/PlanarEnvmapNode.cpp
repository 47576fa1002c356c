/*
 * Adds the reflection of a flat image to deferred-shaded surfaces in a tiled pass. Render only
 * queues a job behind the G-buffer pass; when that pass runs its post jobs, the job calls
 * ApplyPlanarEnvmap, which picks the image, builds mips for it where it is large enough, feeds the
 * effect and runs the tile analysis and the drawing. The job is counted by reference and points
 * back at the node, so the node cuts that link when it is destroyed.
 */
#include "fwd/postfx/PlanarEnvmapNode.h"

#include "d3d11/DrawIndirectArgumentBuffer.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/Texture.h"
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
#include "platform/gpu/Context.h"
#include "platform/gpu/Resource.h"

namespace Tessarine::Fwd {

namespace Gpu = Platform::Gpu;

namespace {

[[maybe_unused]] const bool g_planarEnvmapParametersListed =
        Scenegraph::ListParameterTable("PlanarEnvmapNode", kPlanarEnvmapNodeParameters);

BaseShader* g_planarEnvmapEffect = nullptr;

} // namespace

void PlanarEnvmapRenderJob::Execute(RenderContext* context, RenderManager* manager)
{
    // Null once the node is gone: a job still queued then does nothing.
    if (m_node) m_node->ApplyPlanarEnvmap(context, manager);
}

PlanarEnvmapNode::PlanarEnvmapNode() : m_objects("Objects", 1000), m_controller("Envmap Controller", 1000)
{
    m_objects.AddAcceptedType(ObjectNode::kTypeId);
    m_controller.AddAcceptedType(Scenegraph::Node::kTypeId);
    Scenegraph::DeclareParameters(*this, kPlanarEnvmapNodeParameters);
    m_job = new PlanarEnvmapRenderJob(this);
    m_classEffect = TakeClassEffect(g_planarEnvmapEffect, kEffectName);
}

PlanarEnvmapNode::~PlanarEnvmapNode()
{
    // The pass may still hold the job after this release, so the back pointer is cleared first;
    // otherwise Execute could call into a destroyed node.
    m_job->m_node = nullptr;
    m_job->Release();
    if (m_arguments) m_arguments->Release();
    SetShader(nullptr);
    ReleaseShared(m_classEffect, g_planarEnvmapEffect);
}

void PlanarEnvmapNode::SetShader(BaseShader* shader)
{
    // The new reference is taken before the old one is dropped, so setting the shader already in
    // use cannot destroy it in between.
    if (shader) shader->AddRef();
    if (m_shader) m_shader->Release();
    m_shader = shader;
}

uint32_t PlanarEnvmapNode::MipLevelsFor(uint32_t width, uint32_t height)
{
    // Both sides must reach the limit: 256 by 256 gets 8 levels, from 256 down to 2, while 1024 by
    // 128 gets just 1.
    return width >= kMipChainSize && height >= kMipChainSize ? kMipLevels : 1;
}

int32_t PlanarEnvmapNode::AddressMode(int32_t wrap)
{
    // In C++ the remainder keeps the sign of the dividend, hence the second step: -1 gives -1,
    // then 2, and 4 gives 1.
    return ((wrap % 3) + 3) % 3;
}

int32_t PlanarEnvmapNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_image);
    out.PushBack(&m_objects);
    out.PushBack(&m_controller);
    return 3 + Node::GetNodeInputs(out);
}

void PlanarEnvmapNode::Render(Scenegraph::RenderContext*, Scenegraph::BaseRenderManager* baseManager)
{
    auto* manager = static_cast<RenderManager*>(baseManager);
    if (!m_enabled || !manager || !CurrentEffect()) return;
    // The image input is resolved here, ahead of the job that reads its texture later in the
    // frame.
    m_image.Resolve();
    if (RenderPass* gbuffer = manager->GetRenderPass(-5)) gbuffer->AddPostRenderJob(m_job);
}

void PlanarEnvmapNode::ApplyPlanarEnvmap(RenderContext* context, RenderManager* manager)
{
    BaseShader* effect = CurrentEffect();
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    D3D11::RenderTargetCache* cache = device ? device->GetRenderTargetCache() : nullptr;
    Gpu::Context* gpu = device ? device->GetContext() : nullptr;
    if (!effect || !context || !manager || !cache || !gpu || manager->GetRenderLayerCount() == 0) return;
    // A linked image takes precedence; the texture from SetSourceTexture is used when there is no
    // link or the link yields no texture.
    D3D11::Texture* linked = m_image.GetNumLinks() > 0 ? m_image.GetTextureAndTransform(context, nullptr) : nullptr;
    D3D11::Texture* image = linked ? linked : m_sourceTexture;
    if (!image || !image->GetTexture()) return;
    RenderLayer* layer = context->m_currentRenderLayer ? context->m_currentRenderLayer : manager->GetRenderLayer(0);
    DeferredTilePass pass(effect, context, manager, layer);
    // All early returns lie before the chain is taken from the cache, so every path that takes one
    // also reaches the unlock at the end.
    if (!pass.IsReady()) return;

    // The image with its mips (large images only), a box-filtered chain
    // made from a copy, so every level the roughness reads is written.
    const uint32_t levels = MipLevelsFor(image->GetWidth(), image->GetHeight());
    D3D11::Texture* chain = levels > 1 ? cache->GetTexture(image->GetWidth(), image->GetHeight(), image->GetFormat(),
                                                          image->GetFormat(), levels, false, Gpu::FORMAT_UNKNOWN)
                                       : nullptr;
    if (chain && chain->GetTexture()) {
        // Only the top level is copied; GenerateMips fills the smaller ones from it. The source
        // image itself is not written.
        gpu->CopySubresourceRegion(chain->GetTexture(), 0, 0, 0, 0, image->GetTexture(), 0, nullptr);
        gpu->GenerateMips(chain->GetShaderResourceView());
    }
    effect->SetTexture("DEFERREDENVMAPTEXTURE", chain ? chain : image);
    FeedParameters(effect, *this, kPlanarEnvmapNodeParameters);
    effect->SetInt("AFFECTINGOBJECTMASK", int32_t(BuildAffectingObjectMask(m_objects, *manager)));
    const Scenegraph::BaseNode* controller = m_controller.GetNumLinks() > 0 ? m_controller.GetNode(0) : nullptr;
    const Core::Matrix44 placed =
        controller && controller->IsKindOf(Scenegraph::Node::kTypeId) ? controller->m_worldMatrix : m_worldMatrix;
    // The inverse takes world space into the controller's space, where the image lies on the plane
    // z = 0.
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("ENVMAPTRANSFORM"))
        p->SetMatrix(Core::MatrixInverse(nullptr, placed));
    D3D11::ShaderParam* sampler = effect->GetVariableByName("EnvmapTextureSampler");
    if (sampler) sampler->SetSampler(manager->GetSamplerState(1, AddressMode(m_wrapU), AddressMode(m_wrapV)));

    GpuMarker section("EnvironmentMap");
    pass.Run(m_arguments, "AnalyseTiles", "ApplyEnvmap");
    // Unbound before the chain goes back, since the cache may hand the unlocked texture to another
    // user.
    effect->SetTexture("DEFERREDENVMAPTEXTURE", nullptr);
    // Unlocked only after the tile pass has used it, so that the cache cannot give it away
    // earlier.
    if (chain) cache->UnlockCacheEntry(cache->GetTextureList(), chain);
}

} // namespace Tessarine::Fwd
