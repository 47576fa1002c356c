/*
 * Holds the common steps for tracing rays through a triangle octree with compute passes and
 * showing the result on the first render layer. Render only queues a job; the work starts when
 * that job calls ExecuteJob. SetUpJob chooses the octree and fills the effect's inputs, Borrow
 * supplies work buffers, the two dispatch methods run techniques, and Composite draws the colours
 * into a new composition buffer. GenerateDispatchDrawCall has to come before DispatchIndirect,
 * which reads the arguments it writes. The node's own octree is built once and kept until
 * ReleaseFrameResources.
 */
#include "fwd/raytrace/OctreeScreenRaytracer.h"

#include "d3d11/ConstantBuffer.h"
#include "d3d11/DepthStencil.h"
#include "d3d11/DrawIndirectArgumentBuffer.h"
#include "d3d11/GenerateDrawCall.h"
#include "d3d11/RawBuffer.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/StructuredBuffer.h"
#include "fwd/familybase/BaseGeometry.h"
#include "fwd/familybase/PrimitiveGeometry.h"
#include "fwd/familybase/ObjectComputePass.h"
#include "fwd/postfxbase/AffectingObjectMask.h"
#include "fwd/raytrace/OmniLightPacking.h"
#include "fwd/raytrace/RaytraceSky.h"
#include "fwd/geometry/TriangleOctree.h"
#include "fwd/raytrace/TriangleOctreeNode.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/ProcessShared.h"
#include "fwd/render/RenderContext.h"
#include "fwd/render/RenderLayer.h"
#include "fwd/render/RenderManager.h"
#include "fwd/render/RenderPass.h"
#include "fwd/shaders/common/DeferredLightingStructures.h"

#include <cstring>

namespace Tessarine::Fwd {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_octreeScreenRaytracerListed =
        Scenegraph::ListParameterTable("OctreeScreenRaytracer", kOctreeScreenRaytracerParameters);

} // namespace

namespace {

// One quad for all nodes of this class, counted like the effect. The effect's shared pointer comes
// from the constructor's caller instead, so different effects can be shared separately.
BaseGeometry* g_screenRaytracerQuad = nullptr;

// The composition target's size code: the render device's viewport.
constexpr int32_t kBackBufferSize = int32_t(0x80000000u);

// Null while there is no render device; Borrow and Composite give up in that case.
D3D11::RenderTargetCache* ScreenRaytracerCache()
{
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    return device ? device->GetRenderTargetCache() : nullptr;
}

} // namespace

void OctreeScreenRaytracerJob::Execute(RenderContext* context, RenderManager* manager)
{
    if (m_node) m_node->ExecuteJob(context, manager);
}

// The caller hands in the shared effect pointer by reference, along with the name of the embedded
// effect to create for it. Without a device only the octree object and the parameter names are set
// up, and the quad and buffers stay null, which is why later methods test for them.
OctreeScreenRaytracer::OctreeScreenRaytracer(BaseShader*& sharedEffect, const char* effectName)
    : m_sharedEffect(sharedEffect), m_octree(std::make_unique<TriangleOctree>())
{
    Scenegraph::NameParameters(*this, kOctreeScreenRaytracerParameters);
    if (!D3D11::RenderDevice::GetInstance()) return;
    const std::string name = effectName;
    m_defaultEffect = TakeShared(m_sharedEffect, [&] { return BaseShader::CreateFromEmbedded(name.c_str()).Detach(); });
    m_quadGeometry = TakeShared(g_screenRaytracerQuad, [] { return CreateQuadGeometry(false, false, false); });
    m_dispatchArgs.Reset(new D3D11::DrawIndirectArgumentBuffer());
    m_dispatchArgs->Create(D3D11::DrawIndirectArgumentBuffer::kDispatch);
    m_countBuffer.Reset(new D3D11::RawBuffer());
    // Receives the append counter in GenerateDispatchDrawCall and is then bound to the effect as
    // COUNTBUFFER.
    m_countBuffer->Create(16, true, false);
    m_lightBuffer.Reset(new D3D11::ConstantBuffer());
    // Sized by the structure from the shader header, so a change there carries over to this
    // buffer.
    m_lightBuffer->Create(sizeof(ShaderShared::DeferredLightBufferStruct));
}

OctreeScreenRaytracer::~OctreeScreenRaytracer()
{
    // A job that is still queued finds no node and does nothing.
    m_job->m_node = nullptr;
    if (m_octree) m_octree->ReleaseBuffers();
    ReleaseShared(m_defaultEffect, m_sharedEffect);
    ReleaseShared(m_quadGeometry, g_screenRaytracerQuad);
}

int32_t OctreeScreenRaytracer::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_cutObjects);
    out.PushBack(&m_triangleOctree);
    out.PushBack(&m_boundingBox);
    out.PushBack(&m_skybox);
    // The 4 stands for the inputs pushed above and has to change with them.
    return 4 + BaseNode::GetNodeInputs(out);
}

void OctreeScreenRaytracer::SetOctreeShader(BaseShader* shader)
{
    if (m_octree) m_octree->SetEffect(shader);
}

// Buffers and flag have to go together: SetUpJob builds only while the flag is false, so releasing
// the buffers alone would leave the octree without data and never rebuild it.
void OctreeScreenRaytracer::ReleaseFrameResources()
{
    if (m_octree) m_octree->ReleaseBuffers();
    m_octreeBuilt = false;
}

void OctreeScreenRaytracer::Render(Scenegraph::RenderContext*, Scenegraph::BaseRenderManager* baseManager)
{
    auto* manager = static_cast<RenderManager*>(baseManager);
    if (!m_enabled || !manager || !CurrentEffect()) return;
    if (RenderPass* pass = manager->GetRenderPass(-5)) pass->AddPostRenderJob(m_job.Get());
}

// Gives 0 when nothing is linked. SetUpJob writes that value too, so no mask from an earlier job
// stays in the effect.
uint32_t OctreeScreenRaytracer::BuildCutObjectMask(RenderManager* manager) const
{
    if (!manager || m_cutObjects.GetNumLinks() == 0) return 0;
    return BuildAffectingObjectMask(m_cutObjects, *manager);
}

// The lights are packed with the octree's world-to-grid matrix, so the octree must be chosen and
// built first. On false the caller leaves the buffer unbound.
bool OctreeScreenRaytracer::FillDeferredLightBuffer(RenderContext* context, TriangleOctree& octree)
{
    return context && FillOmniLightConstantBuffer(m_lightBuffer.Get(), context->m_lights.GetItems(),
                                                  size_t(context->m_lights.GetCount()), octree.GetWorldToGrid());
}

// Makes the arguments for the next DispatchIndirect from the buffer's append counter, without
// reading the counter back to the CPU. Call it after the pass that fills the buffer and before the
// one that consumes it.
void OctreeScreenRaytracer::GenerateDispatchDrawCall(RenderContext*, D3D11::StructuredBuffer* appendBuffer)
{
    if (!appendBuffer || !m_countBuffer || !m_dispatchArgs) return;
    if (appendBuffer->GetUnorderedAccessView()) appendBuffer->CopyCountTo(m_countBuffer.Get());
    if (D3D11::GenerateDrawCall* generator = m_dispatchArgs->GetGenerator())
        generator->GenerateDispatchRaw(m_dispatchArgs.Get(), m_countBuffer.Get(), 0, kGroupSize,
                                       appendBuffer->GetElementCount());
    if (BaseShader* effect = CurrentEffect())
        if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("COUNTBUFFER")) p->SetRawBuffer(m_countBuffer.Get());
}

// Lends a buffer that the caller must return through GiveBack. The result is null without a cache,
// for a count of 0 or when the cache has none to give, so callers have to test it.
D3D11::StructuredBuffer* OctreeScreenRaytracer::Borrow(uint32_t count, uint32_t stride, bool counter,
                                                       uint32_t clearValue)
{
    D3D11::RenderTargetCache* cache = ScreenRaytracerCache();
    if (!cache || count == 0) return nullptr;
    D3D11::StructuredBuffer* buffer = cache->GetStructuredBuffer(count, stride, false, counter);
    if (!buffer) return nullptr;
    // A cached buffer may hold data from earlier use. Clearing the view does not touch its hidden
    // counter, which is why that is reset separately.
    buffer->ClearUnorderedAccessView(clearValue);
    if (counter) buffer->ResetCounter();
    return buffer;
}

void OctreeScreenRaytracer::GiveBack(D3D11::StructuredBuffer* buffer) { ObjectCompute::GiveBack(buffer); }

void OctreeScreenRaytracer::Bind(const char* semantic, D3D11::StructuredBuffer* buffer)
{
    ObjectCompute::Bind(CurrentEffect(), semantic, buffer);
}

void OctreeScreenRaytracer::BindUInt(const char* semantic, uint32_t value)
{
    ObjectCompute::BindUInt(CurrentEffect(), semantic, value);
}

// Takes the size in pixels and converts it to thread groups. If the effect lacks the technique
// nothing runs and the caller is not told, so the output keeps what it held before.
void OctreeScreenRaytracer::DispatchScreen(RenderContext* context, const char* technique, uint32_t width,
                                           uint32_t height)
{
    BaseShader* effect = CurrentEffect();
    D3D11::ShaderTechnique* t = effect ? effect->GetTechnique(technique) : nullptr;
    if (!t || !effect->SetTechnique(t)) return;
    effect->DispatchAllPasses(*context, ScreenGroups(width), ScreenGroups(height), 1);
}

// The number of groups comes from m_dispatchArgs, so GenerateDispatchDrawCall must have run for
// the list that this technique reads.
void OctreeScreenRaytracer::DispatchIndirect(RenderContext* context, const char* technique)
{
    BaseShader* effect = CurrentEffect();
    D3D11::ShaderTechnique* t = effect ? effect->GetTechnique(technique) : nullptr;
    if (!t || !m_dispatchArgs || !effect->SetTechnique(t)) return;
    effect->DispatchAllPassesIndirect(*context, m_dispatchArgs.Get());
}

// Returns the octree to trace, or null if the job should stop. Width and height can be relied on
// only when the result is not null, since the first checks return before they are written.
TriangleOctree* OctreeScreenRaytracer::SetUpJob(RenderContext* context, RenderManager* manager, uint32_t& width,
                                                uint32_t& height)
{
    BaseShader* effect = CurrentEffect();
    if (!effect || !context || !manager || manager->GetRenderLayerCount() == 0) return nullptr;
    RenderLayer* layer = manager->GetRenderLayer(0);
    D3D11::DepthStencil* depth = layer ? layer->GetDepthStencil(context) : nullptr;
    if (!depth) return nullptr;

    TriangleOctree* octree = nullptr;
    Scenegraph::BaseNode* linked = m_triangleOctree.GetNumLinks() > 0 ? m_triangleOctree.GetNode(0) : nullptr;
    // Only the first link counts. A linked octree node lends its octree, which is then neither
    // built nor released here; a missing link or another kind of node selects the node's own.
    const bool own = !(linked && linked->IsKindOf(TriangleOctreeNode::kTypeId));
    octree = own ? m_octree.get() : &static_cast<TriangleOctreeNode*>(linked)->GetOctree();
    if (!octree) return nullptr;

    context->m_currentRenderLayer = nullptr;
    // At least 1 each way, because Borrow refuses a count of 0.
    width = std::max<uint32_t>(context->m_frameWidth, 1);
    height = std::max<uint32_t>(context->m_frameHeight, 1);
    BindUInt("OUTPUTBUFFERWIDTH", width);
    BindUInt("OUTPUTBUFFERHEIGHT", height);

    BindRaytraceSky(effect, FindLinkedSky(m_skybox), m_envmapBrightness.GetValue(), nullptr);
    // Sums the ambient colour of all lights in the three colour channels; the fourth stays 0. Two
    // lights with red 0.1 and 0.2 give 0.3.
    float ambient[4] = {0, 0, 0, 0};
    for (int32_t i = 0; i < context->m_lights.GetCount(); ++i)
        for (int32_t c = 0; c < 3; ++c) ambient[c] += context->m_lights[i].ambientColour[c];
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("SCENEAMBIENTCOLOUR")) p->SetFloat4(ambient);
    BindUInt("CUTOBJECTIDMASK", BuildCutObjectMask(manager));

    if (own) {
        // The context's world matrix is set before Build, which receives the context: it comes
        // from the first linked box or, without one, from this node.
        Scenegraph::BaseNode* box = m_boundingBox.GetNumLinks() > 0 ? m_boundingBox.GetNode(0) : nullptr;
        if (box) {
            context->m_world = box->m_worldMatrix;
            context->UpdateWorldMatrices();
        } else {
            context->m_world = m_worldMatrix;
        }
        // Built on the first job and then kept, so a box that moves later does not reach Build
        // until the flag is cleared. The scene textures are collected for each job all the same.
        if (!m_octreeBuilt) {
            octree->ReleaseBuffers();
            octree->Build(context, manager, nullptr, nullptr, false, true);
            m_octreeBuilt = true;
        }
        octree->CollectSceneTextures(manager);
    }
    // Tested after the build, which the node's own octree depends on. A linked octree is taken as
    // its node left it.
    if (!octree->IsTraceable()) return nullptr;

    octree->BindToShader(effect);
    Bind("MATERIALPARAMETERSBUFFER", manager->GetBatchBuffer());
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("DEPTHBUFFER")) p->SetTexture(depth->GetTexture());
    // A missing target sets null, so a texture from an earlier job does not stay bound; the same
    // goes for the normals.
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("COLOURBUFFER"))
        p->SetTexture(layer->m_colourTarget ? layer->m_colourTarget->GetTexture() : nullptr);
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("NORMALBUFFER"))
        p->SetTexture(layer->m_normalTarget ? layer->m_normalTarget->GetTexture() : nullptr);
    if (FillDeferredLightBuffer(context, *octree))
        if (D3D11::ShaderParam* p = effect->GetVariableByName("DeferredLightBuffer"))
            p->SetConstantBuffer(m_lightBuffer.Get());
    return octree;
}

// Draws the colours into a freshly borrowed target and makes that the layer's composition buffer,
// in place of the old one. manager must not be null.
void OctreeScreenRaytracer::Composite(RenderContext* context, RenderManager* manager,
                                      D3D11::StructuredBuffer* colours)
{
    BaseShader* effect = CurrentEffect();
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    D3D11::RenderTargetCache* cache = ScreenRaytracerCache();
    if (!effect || !device || !cache || !m_quadGeometry || manager->GetRenderLayerCount() == 0) return;
    RenderLayer* layer = manager->GetRenderLayer(0);
    D3D11::RenderTarget* old = layer->m_compositionBuffer;
    // Keeps the format of the buffer being replaced; the float format applies only when the layer
    // has none yet.
    const Platform::Gpu::Format format =
            old ? old->GetFormat() : Platform::Gpu::FORMAT_R16G16B16A16_FLOAT;
    D3D11::RenderTarget* target = cache->GetRenderTarget(kBackBufferSize, kBackBufferSize, format, 1);
    if (!target) return;
    D3D11::ShaderTechnique* technique = effect->GetTechnique("CompositeToScreen");
    Bind("OUTPUTBUFFER", colours);
    if (!technique || !device->PushRenderTargets(&target, 1, nullptr, false)) {
        // On failure the new target goes back to the cache and the layer keeps its old composition
        // buffer.
        cache->UnlockRenderTarget(target);
        return;
    }
    effect->SetTechnique(technique);
    m_quadGeometry->Render(context, effect);
    device->PopRenderTargets();
    Bind("OUTPUTBUFFER", nullptr);
    // Only the old buffer is unlocked. The new one stays locked because the layer holds it from
    // here on, and the next Composite gives it back in the same way.
    if (old) cache->UnlockRenderTarget(old);
    layer->m_compositionBuffer = target;
}

} // namespace Tessarine::Fwd
