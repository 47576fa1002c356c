/*
 * Projects a picture onto what a render layer already shows, by drawing a quad whose effect reads
 * the layer's positions or depth. Render only checks, resolves the video input and queues the job;
 * the drawing happens later, when the pass runs the job and it calls DrawProjection. The effect
 * and the quad are shared between nodes through the two global slots, while the pictures belong to
 * the node. PictureLookup works out on the CPU which point of the picture falls on a local
 * position.
 */
#include "fwd/images/ProjectImageNode.h"

#include "d3d11/DepthStencil.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/Texture.h"
#include "fwd/familybase/BaseGeometry.h"
#include "fwd/familybase/PrimitiveGeometry.h"
#include "fwd/objectbase/ObjectLoaderProvider.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/ProcessShared.h"
#include "fwd/render/RenderContext.h"
#include "fwd/render/RenderLayer.h"
#include "fwd/render/RenderManager.h"
#include "resource/BaseObjectLoaderHandler.h"
#include "fwd/render/RenderPass.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace Tessarine::Fwd {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_projectImageNodeListed =
        Scenegraph::ListParameterTable("ProjectImageNode", kProjectImageNodeParameters);

} // namespace

namespace {

BaseShader* g_projectEffect = nullptr;
BaseGeometry* g_projectQuad = nullptr;

} // namespace

void ProjectImageRenderJob::Execute(RenderContext* context, RenderManager* manager)
{
    // A job that outlives its node finds a null pointer here and draws nothing.
    if (m_node) m_node->DrawProjection(context, manager);
}

ProjectImageNode::ProjectImageNode()
{
    Scenegraph::DeclareParameters(*this, kProjectImageNodeParameters);
    m_job = new ProjectImageRenderJob(this);
    // The handler has to be there before AcquireShared, which asks it for the default texture.
    m_loaderHandler = ObjectLoaderProvider::Acquire();
    AcquireShared();
}

ProjectImageNode::~ProjectImageNode()
{
    // The job may still be queued in a pass that holds it, so it is cut off from the node before
    // anything it would use is released.
    if (m_job) {
        m_job->m_node = nullptr;
        m_job->Release();
        m_job = nullptr;
    }
    // The shader in use may be the shared one: its reference goes first,
    // so that the release of the last shared one clears the shared slot.
    m_shader.Reset();
    ReleaseShared(m_defaultShader, g_projectEffect);
    ReleaseShared(m_quadGeometry, g_projectQuad);
    m_defaultTexture.Reset();
    if (m_loaderHandler) m_loaderHandler->Release();
    m_ownTexture.Reset();
}

bool ProjectImageNode::AcquireShared()
{
    // Without a GPU device nothing is created and the answer tells whether effect and quad already
    // exist. Render calls this again, so a node made before the device catches up later.
    if (!D3D11::RenderDevice::GetGpuDevice()) return m_defaultShader && m_quadGeometry;
    if (!m_defaultShader)
        m_defaultShader =
            TakeShared(g_projectEffect, [] { return BaseShader::CreateFromEmbedded(kEffectName).Detach(); });
    if (!m_quadGeometry)
        m_quadGeometry = TakeShared(g_projectQuad, [] { return CreateQuadGeometry(false, false, false); });
    // The default texture is optional: failing to get it does not change the result, which depends
    // on the effect and the quad.
    if (!m_defaultTexture && m_loaderHandler)
        m_defaultTexture.Reset(dynamic_cast<D3D11::Texture*>(m_loaderHandler->GetDefaultTexture()));
    return m_defaultShader && m_quadGeometry;
}

void ProjectImageNode::SetOwnTexture(D3D11::Texture* texture)
{
    m_ownTexture = Core::Ref<D3D11::Texture>::Share(texture);
}

void ProjectImageNode::SetShader(BaseShader* shader)
{
    m_shader = Core::Ref<BaseShader>::Share(shader);
}

int32_t ProjectImageNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_videoNode);
    return 1 + Node::GetNodeInputs(out);
}

int32_t ProjectImageNode::BlendStateIndex(int32_t blendFunction)
{
    // Negative values and those above the last state both give the last state, so the index passed
    // to GetBlendState stays within 0 to kLastBlendState.
    return blendFunction < 0 || blendFunction > kLastBlendState ? kLastBlendState : blendFunction;
}

ProjectImageNode::Lookup ProjectImageNode::PictureLookup(float localX, float localY) const
{
    Lookup out;
    // Local -1..1 becomes 0..1 before scale and offset. At localX 0.5 with scale 2 and offset 0, u
    // is 0.75 * 2 = 1.5: outside, so not drawn when cropping is on. With cropping off it is drawn,
    // at u = 1 for wrap mode 0 and at 1.5 for other modes.
    float u = (localX * 0.5f + 0.5f) * m_uvScaleX.GetValue() + m_uvOffsetX.GetValue();
    float v = (localY * 0.5f + 0.5f) * m_uvScaleY.GetValue() + m_uvOffsetY.GetValue();
    // The comparisons are strict, so a coordinate of exactly 0 or 1 counts as outside.
    const bool inside = u > 0.0f && u < 1.0f && v > 0.0f && v < 1.0f;
    out.m_drawn = inside || m_uvCropEnabled == 0;
    if (m_wrapModeU == 0) u = std::clamp(u, 0.0f, 1.0f);
    if (m_wrapModeV == 0) v = std::clamp(v, 0.0f, 1.0f);
    // The flip comes last and works on the clamped value: 0.25 becomes 0.75, and an unclamped 1.5
    // becomes -0.5.
    if (m_flipImage != 0) v = 1.0f - v;
    out.m_u = u;
    out.m_v = v;
    return out;
}

void ProjectImageNode::Render(Scenegraph::RenderContext*, Scenegraph::BaseRenderManager* baseManager)
{
    auto* manager = static_cast<RenderManager*>(baseManager);
    if (!m_enabled || !manager) return;
    AcquireShared();
    // The shared effect is used only when no shader has been set.
    if (!m_shader) SetShader(m_defaultShader);
    if (!m_shader) return;
    // The input is resolved here, ahead of the job, which then just asks it for its texture.
    m_videoNode.Resolve();
    if (RenderPass* pass = manager->GetRenderPass(kAfterPass)) pass->AddPostRenderJob(m_job);
}

void ProjectImageNode::DrawProjection(RenderContext* context, RenderManager* manager)
{
    if (!context || !manager) return;
    if (!m_shader) SetShader(m_defaultShader);
    BaseShader* effect = m_shader;
    D3D11::Texture* picture = m_videoNode.GetTexture();
    // A linked video node wins over the node's own texture, which serves when the input yields
    // none.
    if (!picture) picture = m_ownTexture;
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    // Checked before the context is touched, so a node with no picture leaves its state alone.
    if (!effect || !picture || !m_quadGeometry || !device) return;

    context->m_world = m_worldMatrix;
    context->m_previousWorld = m_previousWorldMatrix;
    context->UpdateWorldMatrices();
    MaterialShadingState& m = context->m_materialState;
    std::copy(m_colour, m_colour + 4, m.m_colour);
    // The node's alpha multiplies the copy and not m_colour itself, which would fade further with
    // every frame. A colour alpha of 0.5 and an alpha of 0.5 give 0.25.
    m.m_colour[3] *= m_alpha.GetValue();
    m.m_textures[MaterialShadingState::kColourTexture] = picture;
    // Cleared so that no node from an earlier draw stays paired with this picture.
    m.m_textureNodes[MaterialShadingState::kColourTexture] = nullptr;
    m.m_uvScale[0] = m_uvScaleX.GetValue();
    m.m_uvScale[1] = m_uvScaleY.GetValue();
    m.m_uvOffset[0] = m_uvOffsetX.GetValue();
    m.m_uvOffset[1] = m_uvOffsetY.GetValue();

    // The projection goes onto the first layer only.
    RenderLayer* layer = manager->GetRenderLayerCount() > 0 ? manager->GetRenderLayer(0) : nullptr;
    if (!layer) return;
    effect->SetInt("FLIPIMAGE", m_flipImage);
    effect->SetInt("WRAPMODEU", m_wrapModeU);
    effect->SetInt("WRAPMODEV", m_wrapModeV);
    effect->SetInt("UVCROPENABLED", m_uvCropEnabled);
    // Positions come from the layer's world-position buffer when it keeps
    // one, else they are rebuilt from its depth; a multisampled buffer is
    // read sample by sample (the pass runs once per sample).
    D3D11::RenderTarget* world = layer->m_worldPositionTarget;
    D3D11::DepthStencil* depth = world ? nullptr : layer->GetDepthStencil(context);
    const uint32_t depthSamples = depth ? depth->GetSampleCount() : 1;
    const uint32_t worldSamples = world ? world->GetSampleCount() : 1;
    // At most one of the four inputs below gets a texture, picked by source and by sample count;
    // the others are set to null, so none keeps a buffer from an earlier draw. With a
    // world-position buffer the depth is null and its sample count counts as 1.
    effect->SetTexture("DEPTHBUFFER", depth && depthSamples <= 1 ? depth->GetTexture() : nullptr);
    effect->SetMultisampleTexture("DEPTHBUFFERMS", depth && depthSamples > 1 ? depth->GetTexture() : nullptr);
    effect->SetInt("DEPTHSAMPLECOUNT", int32_t(depthSamples));
    effect->SetTexture("WORLDSPACEPOSITIONBUFFER", world && worldSamples <= 1 ? world->GetTexture() : nullptr);
    effect->SetMultisampleTexture("WORLDSPACEPOSITIONBUFFERMS",
                                  world && worldSamples > 1 ? world->GetTexture() : nullptr);
    effect->SetInt("WORLDSPACEPOSITIONSAMPLECOUNT", int32_t(worldSamples));
    // An effect without this variable is still drawn, with the blend state it has itself.
    if (D3D11::ShaderParam* blend = effect->GetVariableByName("CurrentBlendState"))
        blend->SetBlendState(manager->GetBlendState(BlendStateIndex(m_blendFunction)));
    D3D11::ShaderTechnique* technique = effect->GetTechnique(world ? "ProjectImageWorld" : "ProjectImage");
    // The job runs after the lighting composite: the lit picture is what
    // is seen, so that is what the projection goes over.
    D3D11::RenderTarget* colour =
        layer->GetCompositionBuffer() ? layer->GetCompositionBuffer() : layer->GetColourTarget();
    // Without positions or depth there is nothing to project onto.
    if (!technique || !colour || (!world && !depth)) return;
    // No depth target is bound, because the layer's depth may be an input of this draw and D3D11
    // does not allow a resource to be read and bound for writing at once.
    if (!device->PushRenderTargets(&colour, 1, nullptr, false)) return;
    effect->SetTechnique(technique);
    m_quadGeometry->Render(context, effect);
    device->PopRenderTargets();
    // The buffers are the layer's: none may stay bound as an input.
    for (const char* name : {"DEPTHBUFFER", "DEPTHBUFFERMS", "WORLDSPACEPOSITIONBUFFER", "WORLDSPACEPOSITIONBUFFERMS"})
        effect->SetTexture(name, nullptr);
}

} // namespace Tessarine::Fwd
