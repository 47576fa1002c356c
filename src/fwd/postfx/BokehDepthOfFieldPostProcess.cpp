/*
 * Replaces the first layer's colour image with a depth-blurred one, in a job that Render queues
 * and ApplyPostProcess carries out. Focus weights come first, then a compute pass splits the image
 * into two sprite lists and a remainder, the lists are drawn into two smaller targets, the
 * remainder is blurred, and two composites join everything. Passes talk through named shader slots
 * that are rebound between draws, so the order of binding and drawing is part of the algorithm.
 * Surfaces are borrowed from the render target cache and handed back in the same call, except the
 * sprite composite and the sprite count, which live on into the next frame.
 */
#include "fwd/postfx/BokehDepthOfFieldPostProcess.h"

#include "d3d11/DepthStencil.h"
#include "d3d11/DrawIndirectArgumentBuffer.h"
#include "d3d11/GenerateDrawCall.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/StructuredBuffer.h"
#include "d3d11/Texture.h"
#include "fwd/familybase/BaseGeometry.h"
#include "fwd/particles/ParticleGPUSortedPointRenderNode.h"
#include "fwd/postfxbase/ClassEffectHolder.h"
#include "fwd/postfxbase/PostEffectPasses.h"
#include "fwd/postfx/TiltShiftPostProcess.h"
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
#include "scenegraph/cameras/BaseCameraNode.h"

#include <algorithm>

namespace Tessarine::Fwd {

namespace {

// The call is wanted for its side effect during static initialisation; the bool merely gives it a
// place to run.
[[maybe_unused]] const bool g_bokehParametersListed =
        Scenegraph::ListParameterTable("BokehDepthOfFieldPostProcess", kBokehDepthOfFieldPostProcessParameters);

namespace Gpu = Platform::Gpu;
using namespace PostEffectPasses;

BaseShader* g_bokehEffect = nullptr;
// Stride of one entry in both sprite lists; the shader's own sprite structure has to have the same
// size.
constexpr uint32_t kSpriteBytes = 16;

// Null until a render device exists, which ApplyPostProcess takes as a reason to do nothing.
D3D11::RenderTargetCache* Cache()
{
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    return device ? device->GetRenderTargetCache() : nullptr;
}

// Shorthand for a pass with a single target. The result is looked at for the final composite,
// where it decides whether the layer gets the new image.
bool DrawPass(BaseShader* e, const char* technique, BaseGeometry* geometry, RenderContext* context,
              D3D11::RenderTarget* target)
{
    return PostEffectPasses::DrawPass(e, technique, geometry, context, &target, 1);
}

} // namespace

// Clamps to 0..50 and then scales by 1/1024: 1 gives about 0.00098, 80 is cut to 50 and gives
// about 0.0488, and a negative size gives 0.
float BokehDepthOfFieldPostProcess::BlurSizeFor(float blurSize)
{
    return std::min(std::max(blurSize, 0.0f), kMaxBlurSize) / 1024.0f;
}

BokehDepthOfFieldPostProcess::BokehDepthOfFieldPostProcess()
{
    Scenegraph::NameParameters(*this, kBokehDepthOfFieldPostProcessParameters);
    m_particleRenderNodes.AddAcceptedType(ParticleGPUSortedPointRenderNode::kTypeId);
    m_ownEffect = TakeClassEffect(g_bokehEffect, kEffectName);
    // Without a GPU device this stays null, and the readiness test in ApplyPostProcess then skips
    // the whole effect.
    if (D3D11::RenderDevice::GetGpuDevice()) m_generateDrawCall = new D3D11::GenerateDrawCall();
}

BokehDepthOfFieldPostProcess::~BokehDepthOfFieldPostProcess()
{
    ReleaseFrameResources();
    // Borrowed surfaces go back to the cache, while the two objects below were created with new by
    // this node and are released instead.
    GiveBack(m_lastSpriteCount);
    if (m_drawArguments) m_drawArguments->Release();
    if (m_generateDrawCall) m_generateDrawCall->Release();
    // m_shader may be an alias of the own effect, whose reference goes on the next line. Clearing
    // it leaves no stale pointer for the base destructor, which runs afterwards.
    if (m_shader == m_ownEffect) m_shader = nullptr;
    ReleaseShared(m_ownEffect, g_bokehEffect);
}

// Also runs on each disabled frame, so a switched-off node does not hold on to a full-size target.
void BokehDepthOfFieldPostProcess::ReleaseFrameResources() { GiveBack(m_previousComposite); }

int32_t BokehDepthOfFieldPostProcess::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    // The node's own input goes ahead of the base's and accounts for the 1 in the returned count;
    // another input pushed here must raise it.
    out.PushBack(&m_particleRenderNodes);
    return 1 + BasePostProcessNode::GetNodeInputs(out);
}

void BokehDepthOfFieldPostProcess::Render(Scenegraph::RenderContext* sceneContext,
                                          Scenegraph::BaseRenderManager* baseManager)
{
    auto* context = static_cast<RenderContext*>(sceneContext);
    auto* manager = static_cast<RenderManager*>(baseManager);
    // Tested before the pointers, so the feedback image is given up even when context or manager
    // is missing. The exits further down keep it.
    if (!m_enabled) {
        ReleaseFrameResources();
        return;
    }
    if (!context || !manager || (context->m_camera && context->m_camera->IsOrthographic())) return;
    RenderPass* pass = manager->GetRenderPass(1);
    PostProcessPostOperation* job = GetPostOperation();
    if (!pass || !job) return;
    job->m_priority = kJobPriority;
    if (m_solidGeometryOnly) pass->AddPreRenderJob(job);
    else pass->AddPostRenderJob(job);
}

// Returns -1 when no count was taken or the buffer cannot be locked; the 64-bit result leaves room
// for that beside the full unsigned range. The quarter-size list and the linked particle sprites
// are counted in another buffer and are not included.
int64_t BokehDepthOfFieldPostProcess::ReadLastSpriteCount()
{
    if (!m_lastSpriteCount) return -1;
    auto* words = static_cast<const uint32_t*>(m_lastSpriteCount->LockDebugBuffer());
    if (!words) return -1;
    const int64_t count = words[0];
    m_lastSpriteCount->GetDebugBuffer()->Unlock();
    return count;
}

void BokehDepthOfFieldPostProcess::ApplyPostProcess(RenderContext* context, RenderManager* manager)
{
    BaseShader* e = CurrentEffect();
    D3D11::RenderTargetCache* cache = Cache();
    Gpu::Context* gpu = D3D11::RenderDevice::GetGpuContext();
    // Nothing has been borrowed yet, so leaving here needs no cleanup.
    if (!e || !cache || !gpu || !context || !manager || manager->GetRenderLayerCount() == 0) return;
    RenderLayer* layer = manager->GetRenderLayer(0);
    if (!layer || !layer->m_colourTarget) return;
    D3D11::RenderTarget* colour = layer->m_colourTarget;
    const uint32_t w = colour->GetWidth(), h = colour->GetHeight();
    const float fw = float(w), fh = float(h);
    const Gpu::Format half4 = Gpu::FORMAT_R16G16B16A16_FLOAT, float4 = Gpu::FORMAT_R32G32B32A32_FLOAT;
    BaseGeometry* quad = GetQuadGeometry();

    const float blurSize = BlurSizeFor(m_blurSize.GetValue());
    e->SetFloat("BLURSIZE", blurSize);
    // The variable is optional in the effect. The 64 counts four-float entries, so the shared
    // table must hold at least that many in one contiguous block.
    if (D3D11::ShaderParam* p = e->GetVariableByName("PoissonSamples"))
        p->SetFloat4Array(TiltShiftPostProcess::GetSampleTable()[0].data(), 64);
    // Entries are focus plane depth, focus range and in-focus range, in that order. A zero or
    // negative range becomes 0.0001, which caps the inverse at 10000.
    const float* dof = context->m_dofParams;
    const float range = dof[1] > 1e-4f ? dof[1] : 1e-4f; // a range of 0 would divide by zero
    e->SetFloat("BLURFOCUSPLANEDEPTH", dof[0]);
    e->SetFloat("BLURFOCUSRANGE", range);
    e->SetFloat("BLURINFOCUSRANGE", dof[2]);
    e->SetFloat("BLURINVFOCUSRANGE", 1.0f / range);
    e->SetTexture("BOKEHTEXTURE", m_bokehTexture);
    // Uploads the table rows that name a shader variable. Blur Size and Sprite Feedback name none:
    // the first needs clamping and the second depends on a previous image, so both are set by
    // hand.
    FeedParameters(e, *this, kBokehDepthOfFieldPostProcessParameters);
    e->SetInt("PARTICLESONLY", m_particlesOnly);

    // A multisampled image is resolved first.
    D3D11::RenderTarget* resolved = nullptr;
    // input is what the passes read; colour stays the layer's own target, whose format and sample
    // count the final output must copy.
    D3D11::RenderTarget* input = colour;
    if (colour->GetSampleCount() > 1) {
        resolved = cache->GetRenderTarget(int32_t(w), int32_t(h), colour->GetFormat(), 1);
        if (!resolved) return;
        gpu->ResolveSubresource(resolved->GetTexture()->GetTexture(), 0, colour->GetTexture()->GetTexture(), 0,
                                colour->GetFormat());
        input = resolved;
    }
    SetTarget(e, "COLOURBUFFER", input);
    D3D11::DepthStencil* depth = layer->GetDepthStencil(context);
    const uint32_t samples = depth ? depth->GetSampleCount() : 1;
    // Depth sits in at most one of the two slots, chosen by its sample count, and the other is
    // cleared so that nothing from an earlier use stays bound. Without depth both are null and the
    // sample count is 1.
    e->SetTexture("DEPTHBUFFER", depth && samples <= 1 ? depth->GetTexture() : nullptr);
    e->SetMultisampleTexture("DEPTHBUFFERMS", depth && samples > 1 ? depth->GetTexture() : nullptr);
    e->SetInt("NUMAASAMPLES", int32_t(samples));

    // If the technique, the depth or the quad is missing, the layer keeps its image and just the
    // cleanup at the end runs.
    if (e->GetTechnique("RenderPointSprites") && depth && quad) {
        GpuMarker marker("BokehDof");
        SetFloat2(e, "IMAGESIZE", fw, fh);
        SetFloat2(e, "INVIMAGESIZE", 1.0f / fw, 1.0f / fh);
        e->SetFloat("IMAGEWIDTH", fw);
        // Everything the first half needs is borrowed up front, so one failed request skips the
        // effect as a whole instead of leaving it half drawn.
        D3D11::RenderTarget* f0 = cache->GetRenderTarget(int32_t(w), int32_t(h), half4, 1);
        D3D11::RenderTarget* f1 = cache->GetRenderTarget(int32_t(w), int32_t(h), half4, 1);
        D3D11::RenderTarget* f2 = cache->GetRenderTarget(int32_t(w), int32_t(h), half4, 1);
        D3D11::RenderTarget* l1 = cache->GetRenderTarget(int32_t(w), int32_t(h), half4, 1);
        D3D11::RenderTarget* local = cache->GetRenderTarget(int32_t(w), int32_t(h), half4, 1);
        // A texture rather than a render target because the compute pass writes it through an
        // unordered access view.
        D3D11::Texture* g = cache->GetTexture(w, h, half4, half4, 1, true, half4);
        D3D11::RenderTarget* b1 = cache->GetRenderTarget(int32_t(w), int32_t(h), half4, 1);
        D3D11::RenderTarget* b2 = cache->GetRenderTarget(int32_t(w), int32_t(h), half4, 1);
        // Room for one sprite per pixel: 1920x1080 gives 2073600 entries of 16 bytes, about 33 MB.
        // The low-resolution list has a quarter of that, and at least one entry, since a tiny
        // image would otherwise ask for none.
        D3D11::StructuredBuffer* points = cache->GetStructuredBuffer(w * h, kSpriteBytes, true, false);
        D3D11::StructuredBuffer* lowPoints =
                cache->GetStructuredBuffer(std::max(1u, w * h / 4), kSpriteBytes, true, false);
        const bool ready = f0 && f1 && f2 && l1 && local && g && b1 && b2 && points && lowPoints && m_generateDrawCall;
        // Created once and kept for later frames. A failed creation leaves the member null, so the
        // next frame tries again.
        if (ready && !m_drawArguments) {
            auto* arguments = new D3D11::DrawIndirectArgumentBuffer();
            if (arguments->Create(D3D11::DrawIndirectArgumentBuffer::kDrawInstanced)) m_drawArguments = arguments;
            else arguments->Release();
        }
        if (ready && m_drawArguments) {
            // Blur amounts: focus weights, then blurred towards farther ones.
            DrawPass(e, "CalculateFocusWeights", quad, context, f0);
            {
                GpuMarker blur("BlurFocusBuffer");
                // Horizontal pass from f0 to f1, then vertical from f1 to f2. The slot is rebound
                // in between because a pass cannot read the target it draws into.
                SetTarget(e, "FOCUSBUFFER", f0);
                DrawPass(e, "BlurFocusBufferX", quad, context, f1);
                SetTarget(e, "FOCUSBUFFER", f1);
                DrawPass(e, "BlurFocusBufferY", quad, context, f2);
            }
            // Later passes get both forms: the sharp weights return to their slot beside the
            // blurred ones.
            SetTarget(e, "FOCUSBUFFER", f0);
            SetTarget(e, "BLURREDFOCUSBUFFER", f2);
            {
                GpuMarker blur("BlurLocalColourBuffer");
                DrawPass(e, "BlurLocalColourBufferX", quad, context, l1);
                SetTarget(e, "COLOURBUFFER", l1);
                DrawPass(e, "BlurLocalColourBufferY", quad, context, local);
                // The compute pass needs the unblurred picture here, with the local average next
                // to it in the blurred slot.
                SetTarget(e, "COLOURBUFFER", input);
            }
            SetTarget(e, "BLURREDCOLOURBUFFER", local);
            {
                GpuMarker generate("GenerateColourBuffer");
                // An append counter belongs to the buffer and survives its reuse, so without the
                // reset new sprites would follow an earlier user's count.
                points->ResetCounter();
                lowPoints->ResetCounter();
                SetUAV(e, "RWPOINTBUFFER", points);
                SetUAV(e, "RWLOWRESPOINTBUFFER", lowPoints);
                SetUAV(e, "RWCOLOURTARGET", g);
                // Groups cover 8x8 pixels and the division rounds up so edge pixels are not lost:
                // 1920x1080 takes 240x135 groups, and a width of 1921 takes 241.
                if (D3D11::ShaderTechnique* t = e->GetTechnique("GenerateColourBuffer"); t && e->SetTechnique(t))
                    e->DispatchAllPasses(*context, (w + 7) / 8, (h + 7) / 8, 1);
                // The buffers are read as shader inputs next, which Direct3D does not allow while
                // they are bound for writing. The casts pick the SetUAV overload.
                SetUAV(e, "RWPOINTBUFFER", static_cast<D3D11::StructuredBuffer*>(nullptr));
                SetUAV(e, "RWLOWRESPOINTBUFFER", static_cast<D3D11::StructuredBuffer*>(nullptr));
                SetUAV(e, "RWCOLOURTARGET", static_cast<D3D11::Texture*>(nullptr));
            }
            e->SetTexture("COLOURBUFFER", g);

            // Sprites are drawn at half size unless motion blur renders several subframes. At
            // 1920x1080 that means 960x540 for the main list and 480x270 for the low one; with
            // subframes both double.
            const uint32_t scale = context->m_motionBlurEnabled && context->m_motionBlurSubFrames > 1 ? 1 : 2;
            D3D11::RenderTarget* lowTarget = cache->GetRenderTarget(int32_t(std::max(1u, w / (2 * scale))),
                                                                    int32_t(std::max(1u, h / (2 * scale))), float4, 1);
            D3D11::RenderTarget* pointTarget = cache->GetRenderTarget(int32_t(std::max(1u, w / scale)),
                                                                      int32_t(std::max(1u, h / scale)), float4, 1);
            // Last frame's count is handed back this late so that ReadLastSpriteCount can use it
            // between frames; a frame that skips this path leaves the older count in place.
            GiveBack(m_lastSpriteCount);
            m_lastSpriteCount = cache->GetStructuredBuffer(4, 4, false, false);
            D3D11::StructuredBuffer* lowCount = cache->GetStructuredBuffer(4, 4, false, false);
            if (lowTarget && pointTarget && m_lastSpriteCount && lowCount) {
                // The counts move from the hidden append counters into ordinary buffers on the
                // GPU, so the draws below need no readback.
                lowPoints->CopyCountTo(lowCount);
                points->CopyCountTo(m_lastSpriteCount);
                // Targets from the cache may hold an earlier user's pixels, so they are cleared
                // before sprites are added.
                lowTarget->Clear(0, 0, 0, 0);
                SetFloat2(e, "IMAGESIZE", float(lowTarget->GetWidth()), float(lowTarget->GetHeight()));
                SetFloat2(e, "INVIMAGESIZE", 1.0f / float(lowTarget->GetWidth()), 1.0f / float(lowTarget->GetHeight()));
                // This width follows the source image and not the target: for a 1920 wide image it
                // is 960 for the low list and 1920 for the full one, whatever the scale.
                e->SetFloat("IMAGEWIDTH", fw / 2.0f);
                e->SetStructuredBuffer("POINTBUFFER", lowPoints);
                // One argument buffer serves all sprite draws, so each GenerateDraw has to come
                // directly before the DrawPoints that uses it.
                m_generateDrawCall->GenerateDraw(m_drawArguments, lowCount, 0, 1);
                DrawPoints(e, "RenderPointSprites", context, lowTarget, 0, m_drawArguments);
                pointTarget->Clear(0, 0, 0, 0);
                SetFloat2(e, "IMAGESIZE", float(pointTarget->GetWidth()), float(pointTarget->GetHeight()));
                SetFloat2(e, "INVIMAGESIZE", 1.0f / float(pointTarget->GetWidth()),
                          1.0f / float(pointTarget->GetHeight()));
                e->SetFloat("IMAGEWIDTH", fw);
                e->SetStructuredBuffer("POINTBUFFER", points);
                m_generateDrawCall->GenerateDraw(m_drawArguments, m_lastSpriteCount, 0, 1);
                DrawPoints(e, "RenderPointSprites", context, pointTarget, 0, m_drawArguments);
                // The linked point renderers' own sprites, each with its count.
                for (uint32_t i = 0; i < m_particleRenderNodes.GetNumLinks(); ++i) {
                    Scenegraph::BaseNode* node = m_particleRenderNodes.GetNode(i);
                    // The cast below is unchecked, so the node's type is confirmed first.
                    if (!node || !node->IsKindOf(ParticleGPUSortedPointRenderNode::kPrime)) continue;
                    D3D11::StructuredBuffer* sprites =
                            static_cast<ParticleGPUSortedPointRenderNode*>(node)->GenerateParticleDofSprites(context);
                    if (!sprites) continue;
                    // lowCount can be overwritten because the draw that used it has already been
                    // issued, and the GPU keeps the order. m_lastSpriteCount stays untouched for
                    // the readback.
                    sprites->CopyCountTo(lowCount);
                    m_generateDrawCall->GenerateDraw(m_drawArguments, lowCount, 0, 1);
                    e->SetStructuredBuffer("POINTBUFFER", sprites);
                    DrawPoints(e, "RenderParticlePointSprites", context, pointTarget, 0, m_drawArguments);
                    // Unbound before it returns to the cache, where another user could pick it up
                    // for writing. The list a renderer hands out is this method's to give back.
                    e->SetStructuredBuffer("POINTBUFFER", nullptr);
                    GiveBack(sprites);
                }
                e->SetStructuredBuffer("POINTBUFFER", nullptr);
            }
            GiveBack(lowCount);
            // The sprite draws left their own target sizes in these variables; the remaining
            // passes are full size again.
            SetFloat2(e, "IMAGESIZE", fw, fh);
            SetFloat2(e, "INVIMAGESIZE", 1.0f / fw, 1.0f / fh);
            e->SetFloat("IMAGEWIDTH", fw);

            {
                GpuMarker blur("BlurColourBuffer");
                DrawPass(e, "BlurColourBufferX", quad, context, b1);
                SetTarget(e, "COLOURBUFFER", b1);
                DrawPass(e, "BlurColourBufferY", quad, context, b2);
            }
            // The slot held the local average until now; from here it carries the blurred
            // remainder for the composites.
            SetTarget(e, "BLURREDCOLOURBUFFER", b2);

            D3D11::RenderTarget* composite = cache->GetRenderTarget(int32_t(w), int32_t(h), half4, 1);
            if (composite && pointTarget && lowTarget) {
                SetTarget(e, "POINTTARGET", pointTarget);
                SetTarget(e, "LOWRESPOINTTARGET", lowTarget);
                SetTarget(e, "COLOURBUFFER", m_previousComposite);
                // With no previous image the weight is 0, so the empty slot adds nothing on the
                // first frame.
                e->SetFloat("SPRITEFEEDBACK", m_previousComposite ? m_spriteFeedback.GetValue() : 0.0f);
                DrawPass(e, "CompositeSpriteTargets", quad, context, composite);
                SetTarget(e, "COLOURBUFFER", nullptr);
                GiveBack(m_previousComposite);
                m_previousComposite = composite;
                // The member now owns the composite; clearing the local keeps the cleanup below
                // from returning an image that the next frame still reads.
                composite = nullptr;

                D3D11::RenderTarget* output =
                        cache->GetRenderTarget(int32_t(w), int32_t(h), colour->GetFormat(), colour->GetSampleCount());
                SetTarget(e, "SPRITECOMPOSITE", m_previousComposite);
                // The layer is pointed at the new target before the old one is returned. If the
                // borrow or the draw fails, the layer keeps its picture and the unused output goes
                // back.
                if (output && DrawPass(e, "CompositeSpriteLayers", quad, context, output)) {
                    layer->m_colourTarget = output;
                    GiveBack(colour);
                } else {
                    GiveBack(output);
                }
            }
            GiveBack(composite);
            GiveBack(lowTarget);
            GiveBack(pointTarget);
        }
        // Surfaces must leave their slots before they are returned, or the next borrower could
        // render into a texture that is still bound as an input.
        for (const char* s : {"COLOURBUFFER", "FOCUSBUFFER", "BLURREDFOCUSBUFFER", "BLURREDCOLOURBUFFER", "POINTTARGET",
                              "LOWRESPOINTTARGET", "SPRITECOMPOSITE"})
            e->SetTexture(s, nullptr);
        // These were requested before the readiness test, so they are returned whether or not the
        // passes ran.
        for (D3D11::RenderTarget** t : {&f0, &f1, &f2, &l1, &local, &b1, &b2}) GiveBack(*t);
        GiveBack(g);
        GiveBack(points);
        GiveBack(lowPoints);
    }
    e->SetTexture("DEPTHBUFFER", nullptr);
    e->SetTexture("DEPTHBUFFERMS", nullptr);
    GiveBack(resolved);
}

} // namespace Tessarine::Fwd
