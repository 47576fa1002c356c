/*
 * Runs a compute effect over linked lights in two stages, queueing and execution. Render only
 * hands a job to a render pass; the GPU work happens when that job executes and calls back into
 * RunLightingTest. There a volume borrowed from the render target cache is filled by the effect,
 * then bound for reading while the linked lights are dispatched one by one. The node and its job
 * point at each other, so destruction has to cut that link.
 */
#include "fwd/lights/LightingTestNode.h"

#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/StructuredBuffer.h"
#include "d3d11/VolumeTexture.h"
#include "fwd/deferred/DeferredRenderer.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/GpuMarker.h"
#include "fwd/render/RenderContext.h"
#include "fwd/render/RenderLayer.h"
#include "fwd/render/RenderManager.h"
#include "fwd/render/RenderPass.h"
#include "fwd/shaders/common/DeferredLightingStructures.h"
#include "platform/gpu/Context.h"
#include "scenegraph/lights/LightNode.h"
#include "scenegraph/lights/LightRecord.h"

namespace Tessarine::Fwd {

namespace {

// An effect without the semantic is left as it is; a null view unbinds the parameter.
void LightingTestSetUAV(BaseShader* shader, const char* semantic, Platform::Gpu::UnorderedAccessView* view)
{
    if (D3D11::ShaderParam* p = shader->GetVariableBySemantic(semantic)) p->SetUnorderedAccessView(view);
}

// Dispatches the technique through all its passes; false without it.
bool LightingTestDispatch(BaseShader* shader, RenderContext* context, const char* technique, uint32_t x, uint32_t y,
                          uint32_t z)
{
    if (!shader->SetTechnique(shader->GetTechnique(technique))) return false;
    shader->DispatchAllPasses(*context, x, y, z);
    // D3D11 does not let a resource be bound for writing and reading at once, so the slots are
    // emptied here for the next dispatch to read what this one wrote.
    if (Platform::Gpu::Context* gpu = D3D11::RenderDevice::GetGpuContext()) {
        Platform::Gpu::UnorderedAccessView* none[8] = {};
        gpu->CSSetUnorderedAccessViews(0, 8, none, nullptr);
    }
    return true;
}

} // namespace

void LightTestRenderJob::Execute(RenderContext* context, RenderManager* manager)
{
    if (m_node) m_node->RunLightingTest(context, manager);
}

LightingTestNode::LightingTestNode()
{
    m_lightNodes.AddAcceptedType(Scenegraph::LightNode::kTypeId);
    m_job = new LightTestRenderJob(this);
}

LightingTestNode::~LightingTestNode()
{
    if (m_job) {
        // Execute tests this pointer, so a job still held by a pass does nothing once the node is
        // gone.
        m_job->m_node = nullptr;
        m_job->Release();
    }
}

int32_t LightingTestNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_lightNodes);
    return 1 + BaseNode::GetNodeInputs(out);
}

void LightingTestNode::Render(Scenegraph::RenderContext*, Scenegraph::BaseRenderManager* baseManager)
{
    auto* manager = static_cast<RenderManager*>(baseManager);
    if (!m_enabled || !m_shader || !manager) return;
    if (RenderPass* pass = manager->GetRenderPass(-5)) pass->AddPostRenderJob(m_job);
}

const Scenegraph::LightRecord* LightingTestNode::FindLightRecord(const RenderContext& context, const void* light)
{
    // The null test keeps an unresolved link from matching a record that has no light node.
    for (int32_t i = 0; i < int32_t(context.m_lights.GetCount()); ++i)
        if (light && context.m_lights[i].lightNode == light) return &context.m_lights[i];
    return nullptr;
}

void LightingTestNode::ApplyLightGroups(uint32_t width, uint32_t height, uint32_t& x, uint32_t& y)
{
    // Rounds up so that a partial block at the edge still gets a group: 1920 x 1083 gives 240 x
    // 136.
    x = (width + 7) / 8;
    y = (height + 7) / 8;
}

void LightingTestNode::RunLightingTest(RenderContext* context, RenderManager* manager)
{
    // Reset ahead of the early returns, so a run that stops there reports zero lights.
    m_lastAppliedLights = 0;
    if (!context || !manager || !m_shader || manager->GetRenderLayerCount() == 0 || m_lightNodes.GetNumLinks() == 0)
        return;
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    D3D11::RenderTargetCache* cache = device ? device->GetRenderTargetCache() : nullptr;
    if (!cache) return;
    // The cache entry has to reach the unlock at the end, so after the null check the code skips
    // work with continue and does not return.
    D3D11::VolumeTexture* lookup =
            cache->GetVolumeTexture(kLookupWidth, kLookupHeight, kLookupDepth, Platform::Gpu::FORMAT_R16_FLOAT,
                                    Platform::Gpu::FORMAT_R16_FLOAT, 1, true);
    if (!lookup) return;
    LightingTestSetUAV(m_shader, "RWLIGHTLOOKUPTEXTURE", lookup->GetUnorderedAccessView());
    // These counts are tied to the lookup size: 128 / 16 leaves 8 texels per group along x and y,
    // and 32 / 32 leaves one slice.
    LightingTestDispatch(m_shader, context, "GenerateLookup", 16, 16, 32);
    LightingTestSetUAV(m_shader, "RWLIGHTLOOKUPTEXTURE", nullptr);

    RenderLayer* layer = manager->GetRenderLayer(0);
    if (D3D11::ShaderParam* p = m_shader->GetVariableBySemantic("MATERIALPARAMETERSBUFFER"))
        p->SetStructuredBuffer(manager->GetBatchBuffer());
    if (D3D11::ShaderParam* p = m_shader->GetVariableBySemantic("LIGHTLOOKUPTEXTURE")) p->SetVolumeTexture(lookup);
    DeferredRenderer* renderer = manager->GetDeferredRenderer();
    DeferredLayerTiles* tiles = renderer && layer ? renderer->GetLayerTiles(layer) : nullptr;
    D3D11::StructuredBuffer* lighting = tiles ? tiles->m_lighting : nullptr;
    D3D11::RenderTarget* target = layer ? layer->GetColourTarget() : nullptr;
    for (uint32_t i = 0; layer && i < m_lightNodes.GetNumLinks(); ++i) {
        const Scenegraph::LightRecord* record = FindLightRecord(*context, m_lightNodes.GetLink(i).m_node);
        if (!record) continue;
        DeferredLightEntry entry;
        entry.m_light = *record;
        // Zeroed first because the whole structure is copied to the shader as raw bytes.
        ShaderShared::DeferredLight light{};
        DeferredRenderer::FillDeferredLight(light, entry, manager);
        if (D3D11::ShaderParam* p = m_shader->GetVariableBySemantic("CURRENTDEFERREDLIGHT"))
            p->SetRawValue(&light, sizeof(light));
        layer->BindGBufferTextures(context, m_shader);
        if (!lighting || !target) continue;
        LightingTestSetUAV(m_shader, "RWLIGHTINGMSAABUFFER", lighting->GetUnorderedAccessView());
        {
            GpuMarker marker("LightingTest");
            uint32_t x, y;
            ApplyLightGroups(target->GetWidth(), target->GetHeight(), x, y);
            // Counts a light only if the effect has the technique.
            if (LightingTestDispatch(m_shader, context, "ApplyLight", x, y, 1)) ++m_lastAppliedLights;
        }
        LightingTestSetUAV(m_shader, "RWLIGHTINGMSAABUFFER", nullptr);
    }
    // The effect lets go of the volume before the cache may hand it to another user.
    if (D3D11::ShaderParam* p = m_shader->GetVariableBySemantic("LIGHTLOOKUPTEXTURE")) p->SetVolumeTexture(nullptr);
    cache->UnlockCacheEntry(cache->GetVolumeTextureList(), lookup);
}

} // namespace Tessarine::Fwd
