/*
 * Runs a generator's frame: decides whether its image is wanted, draws it into a borrowed target
 * and queues the viewport preview. Render and ProcessFrame gather the children's requests into
 * m_outputRequested, then GenerateAndQueuePreview calls Generate, which calls the subclass's
 * Emit2D. An emit can go through BeginEmit and then DrawQuad2D or DrawQuad3D; the 2D one ends by
 * running the child effects on the result. Change flags are read before an image is drawn and
 * cleared after it, and m_currentShader has to be set before a quad is drawn.
 */
#include "fwd/generators/BaseGeneratorNode.h"

#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/Texture.h"
#include "d3d11/VolumeTexture.h"
#include "fwd/familybase/BaseGeometry.h"
#include "fwd/familybase/BasePostProcessNode.h"
#include "fwd/render/BaseShader.h"
#include "fwd/familybase/PrimitiveGeometry.h"
#include "fwd/render/ProcessShared.h"
#include "fwd/render/RenderContext.h"
#include "fwd/render/RenderManager.h"
#include "fwd/familybase/VideoProcessingBaseNode.h"
#include "fwd/familybase/VisionProcessingUtils.h"

namespace Tessarine::Fwd {

namespace {

// One quad for all generators: GetQuad takes a reference on it and the destructor gives that
// reference back.
BaseGeometry* g_quad = nullptr;

// Null while there is no render device, so callers test the result before they borrow or return a
// target.
D3D11::RenderTargetCache* Cache()
{
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    return device ? device->GetRenderTargetCache() : nullptr;
}

// The type id decides the cast, so a child of another kind, or a null child, gives null and the
// loops over the children can skip it.
VideoProcessingBaseNode* AsVideo(Scenegraph::BaseNode* node)
{
    return node && node->IsKindOf(VideoProcessingBaseNode::kTypeId) ? static_cast<VideoProcessingBaseNode*>(node)
                                                                   : nullptr;
}

BasePostProcessNode* PostProcessChild(Scenegraph::BaseNode* node)
{
    return node && node->IsKindOf(BasePostProcessNode::kTypeId) ? static_cast<BasePostProcessNode*>(node) : nullptr;
}

// A child's local time: the context's minus the child's start.
bool ChildInRange(const Scenegraph::BaseNode* child, const RenderContext* context)
{
    // Without a context the child is tested at time 0.
    return child->IsInRangeAt(context ? context->m_time : 0.0f);
}

void SetFloat4(BaseShader* shader, const char* semantic, const float value[4])
{
    // An effect that does not declare the semantic is left as it is, so the same call serves
    // effects with different parameter sets.
    if (D3D11::ShaderParam* p = shader->GetVariableBySemantic(semantic)) p->SetFloat4(value);
}

} // namespace

// The old matrix is copied before the new one is written. The context must not be null, because
// the initialiser list already reads from it.
BaseGeneratorNode::WorldScope::WorldScope(RenderContext* context, const Core::Matrix44& world)
    : m_context(context), m_saved(context->m_world)
{
    context->m_world = world;
    context->UpdateWorldMatrices();
}

// Runs on every way out of the scope, so an early return in an emit cannot leave the node's matrix
// in the context.
BaseGeneratorNode::WorldScope::~WorldScope()
{
    m_context->m_world = m_saved;
    m_context->UpdateWorldMatrices();
}

void BaseGeneratorPreviewInViewportJob::Execute(RenderContext* context, RenderManager* manager)
{
    // The destructor of the generator clears m_node, so a job that is still referenced elsewhere
    // then draws nothing.
    if (m_node) m_node->DrawPreview(context, manager);
}

BaseGeneratorNode::BaseGeneratorNode() : m_previewCopier(std::make_unique<VisionProcessingUtils>())
{
    m_colourRamp.AddAcceptedType(kColourRampPrime);
    Scenegraph::DeclareParameters(*this, kBaseGeneratorParameters);
    // The job points back at this node without owning it; the node holds one reference on the job
    // until its destructor.
    m_previewJob = new BaseGeneratorPreviewInViewportJob(this);
}

BaseGeneratorNode::~BaseGeneratorNode()
{
    ReleaseFrameResources();
    if (m_previewJob) {
        // The back pointer is cut before the reference is dropped, since the job may live on after
        // this Release.
        m_previewJob->m_node = nullptr;
        m_previewJob->Release();
    }
    ReleaseShared(m_quad, g_quad);
}

BaseGeneratorNode* BaseGeneratorNode::FromNode(Scenegraph::BaseNode* node)
{
    if (!node || !node->IsKindOf(kPrime)) return nullptr;
    // A class from another family can pass the id test above. The dynamic cast turns it into null,
    // where a static cast would give a pointer to the wrong type.
    return dynamic_cast<BaseGeneratorNode*>(node);
}

D3D11::Texture* BaseGeneratorNode::SlotImage()
{
    // The request only sets a flag. Before the first generation the texture returned here is null,
    // and it appears once Generate has run.
    RequestImage();
    return GetOutputTexture();
}

D3D11::Texture* BaseGeneratorNode::InputImage(const RenderContext*, Core::Matrix44*) { return GetOutputTexture(); }

uint32_t BaseGeneratorNode::ClampSize(int32_t size)
{
    // The unsigned conversion folds negative sizes into the upper clamp: -1 becomes 4294967295 and
    // gives 8192, while 0 gives 4 and 256 stays 256.
    const uint32_t value = uint32_t(size);
    return value < kMinSize ? kMinSize : value > kMaxSize ? kMaxSize : value;
}

int32_t BaseGeneratorNode::BlendModeUsesAlpha(int32_t mode)
{
    // The conditional applies to the whole test: modes 0 and 4 to 9 give 0, while 1, 2, 3, 10 and
    // anything outside the range give 1.
    return mode == 0 || (mode >= 4 && mode <= 9) ? 0 : 1;
}

int32_t BaseGeneratorNode::BlendStateIndex(int32_t mode)
{
    // One unsigned comparison catches both ends: -1 and 11 both give 10, and 3 stays 3.
    return uint32_t(mode) > uint32_t(kBlendStates - 1) ? kBlendStates - 1 : mode;
}

// ---- what the node offers

int32_t BaseGeneratorNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_colourRamp);
    return 1 + Node::GetNodeInputs(out);
}

bool BaseGeneratorNode::IsOutputUsed()
{
    return m_previewInViewport || m_previewAlphaInViewport || m_thumbnailExpanded;
}

D3D11::Texture* BaseGeneratorNode::GetOutputTexture() const
{
    return m_outputTarget ? m_outputTarget->GetTexture() : nullptr;
}

void BaseGeneratorNode::ResetTime()
{
    m_generationTime = 0.0;
}

void BaseGeneratorNode::ReleaseFrameResources()
{
    // The target belongs to the cache, so it is unlocked and not released. The pointer is
    // forgotten in either case, which makes a second call harmless.
    if (m_outputTarget)
        if (D3D11::RenderTargetCache* cache = Cache()) cache->UnlockRenderTarget(m_outputTarget);
    m_outputTarget = nullptr;
}

// ---- the frame

void BaseGeneratorNode::RequestFromChildren(bool processing)
{
    // The two callers differ in what counts: with processing set, disabled children are passed
    // over and a video export child also asks for the output; without it, disabled video children
    // are asked too. The flag is only raised here, so a child that stops asking does not withdraw
    // its request.
    for (uint32_t i = 0; i < GetNumChildren(); ++i) {
        Scenegraph::BaseNode* child = GetChild(i);
        if (!child || (processing && !child->m_enabled)) continue;
        if (VideoProcessingBaseNode* video = AsVideo(child)) {
            if (video->IsOutputRequestedInChain()) m_outputRequested = true;
        } else if (processing && child->IsKindOf(kVideoExportPrime)) {
            m_outputRequested = true;
        }
    }
}

void BaseGeneratorNode::GenerateAndQueuePreview(RenderContext* context, RenderManager* manager)
{
    if (m_outputRequested) Generate(context);
    // Tested after Generate, because on the first requested frame the output texture does not
    // exist until then.
    if (!(m_previewInViewport || m_previewAlphaInViewport) || !GetOutputTexture() || !m_previewJob || !manager) return;
    // The preview goes over the composed frame, as the last thing drawn.
    if (!manager->GetRenderPass(1)) return;
    m_outputRequested = true;
    manager->AddPostRenderOperation(m_previewJob);
}

void BaseGeneratorNode::Render(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager)
{
    // Children are asked before the enabled test, so a request made while the node is disabled is
    // remembered and served once it is enabled.
    RequestFromChildren(false);
    if (!m_enabled || !context) return;
    if (m_previewInViewport || m_previewAlphaInViewport) m_outputRequested = true;
    GenerateAndQueuePreview(static_cast<RenderContext*>(context), static_cast<RenderManager*>(manager));
}

void BaseGeneratorNode::ProcessFrame(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager)
{
    // The scene evaluates a scene-level node just before this, which leaves
    // the node's local time (the scene's minus its start) in the context.
    RequestFromChildren(true);
    if (!m_enabled || !context) return;
    if (m_previewInViewport || m_previewAlphaInViewport) m_outputRequested = true;
    // The range test comes after the requests are noted, so outside its time range the node keeps
    // the request but draws neither image nor preview.
    if (!IsTimeInRange(context->m_time)) return;
    GenerateAndQueuePreview(static_cast<RenderContext*>(context), static_cast<RenderManager*>(manager));
}

// Brings the output up to date in a fixed order: drop a target of the wrong size, test for
// changes, keep a static image or draw a new one, then clear the change flags. If no target can be
// had it returns before the flags are cleared, so pushed values still count as changed on the next
// call.
void BaseGeneratorNode::Generate(RenderContext* context)
{
    if (!context) return;
    const uint32_t width = ClampSize(m_width), height = ClampSize(m_height);
    // Dropping the target also defeats the static-image rule below, which needs an existing
    // target: going from 256 to 512 wide redraws even when nothing else changed.
    if (m_outputTarget && (m_outputTarget->GetWidth() != width || m_outputTarget->GetHeight() != height))
        ReleaseFrameResources();
    // Has to be read before m_enabledAtLastGeneration is updated below, since the test compares
    // against the value from the previous generation.
    const bool changed = HasInputChanged();
    if (m_outputTarget && m_staticImage && !changed) {
        m_generatedThisFrame = false;
        return;
    }
    m_enabledAtLastGeneration = m_enabled != 0;
    if (!m_outputTarget)
        if (D3D11::RenderTargetCache* cache = Cache())
            m_outputTarget = cache->GetRenderTarget(int32_t(width), int32_t(height),
                                                    Platform::Gpu::FORMAT_R16G16B16A16_FLOAT, 1);
    // Without an output there is nothing to draw into: the pattern must not
    // land in whatever target happens to be bound.
    if (!m_outputTarget) return;
    // The pattern is blended into the target, so what the last generation left there has to go
    // first.
    m_outputTarget->Clear(0, 0, 0, 0);
    {
        WorldScope world(context, m_worldMatrix);
        // The member's own address is passed, so when a child effect replaces the target in the
        // slot, GetOutputTexture serves the replacement.
        Emit2D(context, &m_outputTarget);
    }
    ClearInputChanged();
    m_generatedThisFrame = true;
}

void BaseGeneratorNode::Emit2D(RenderContext*, D3D11::RenderTarget**) {}

void BaseGeneratorNode::Emit3D(RenderContext*, D3D11::VolumeTexture**) {}

void BaseGeneratorNode::DrawPreview(RenderContext* context, RenderManager*)
{
    D3D11::Texture* texture = GetOutputTexture();
    if (!texture) return;
    // With both previews switched on, the alpha preview wins.
    if (m_previewAlphaInViewport) m_previewCopier->CopyAlphaToScreen(texture, context);
    else m_previewCopier->CopyToScreen(texture, context);
}

// ---- change tracking and child effects

bool BaseGeneratorNode::HasInputChanged()
{
    // Only reads the flags, so repeated calls agree until ClearInputChanged runs. A child's
    // enabled state or time range plays no part in the test.
    if (m_parametersChanged || m_enabledAtLastGeneration != (m_enabled != 0)) return true;
    for (uint32_t i = 0; i < GetNumChildren(); ++i) {
        VideoProcessingBaseNode* video = AsVideo(GetChild(i));
        if (!video) continue;
        // The answer is kept in a local so that ClearVisited runs for dirty and unchanged chains
        // alike, ahead of the early return.
        const bool dirty = video->IsChainDirty();
        video->ClearVisited();
        if (dirty) return true;
    }
    for (uint32_t i = 0; i < GetNumChildren(); ++i)
        if (BasePostProcessNode* effect = PostProcessChild(GetChild(i)); effect && effect->m_changed) return true;
    return false;
}

void BaseGeneratorNode::ClearInputChanged()
{
    m_parametersChanged = false;
    for (uint32_t i = 0; i < GetNumChildren(); ++i)
        if (VideoProcessingBaseNode* video = AsVideo(GetChild(i))) video->ClearChainDirty();
    for (uint32_t i = 0; i < GetNumChildren(); ++i)
        if (BasePostProcessNode* effect = PostProcessChild(GetChild(i))) effect->m_changed = false;
}

void BaseGeneratorNode::ApplyChildEffects(D3D11::RenderTarget** slot, RenderContext* context)
{
    if (!slot || !*slot) return;
    // The post-process children work on the image first, each replacing it
    // in the slot; then the video children process it in turn.
    for (uint32_t i = 0; i < GetNumChildren(); ++i) {
        BasePostProcessNode* effect = PostProcessChild(GetChild(i));
        if (!effect || !effect->m_enabled || !ChildInRange(effect, context)) continue;
        effect->ProcessColourBuffer(*slot, context);
        // An effect may leave the slot empty; there is then no image for the remaining children to
        // work on.
        if (!*slot) return;
    }
    for (uint32_t i = 0; i < GetNumChildren(); ++i) {
        VideoProcessingBaseNode* video = AsVideo(GetChild(i));
        if (!video || !video->m_enabled || !ChildInRange(video, context)) continue;
        D3D11::RenderTarget* colour = nullptr;
        D3D11::RenderTarget* second = nullptr;
        video->Process(context, colour, second, *slot, nullptr);
        D3D11::RenderTargetCache* cache = Cache();
        if (!cache) continue;
        // Returns the extra targets the child handed back. The comparisons keep the image in the
        // slot locked and stop one target from being unlocked twice when colour and second are the
        // same.
        if (colour && colour != *slot) cache->UnlockRenderTarget(colour);
        if (second && second != *slot && second != colour) cache->UnlockRenderTarget(second);
    }
}

// ---- the shader side

D3D11::Texture* BaseGeneratorNode::GetColourRampTexture()
{
    // Only the first link counts: if it is not a colour ramp the result is null, even when a later
    // link is one.
    if (m_colourRamp.GetNumLinks() == 0) return nullptr;
    Scenegraph::BaseNode* first = m_colourRamp.GetNode(0);
    D3D11::Texture* ramp = nullptr;
    if (first && first->IsKindOf(kColourRampPrime))
        if (auto* source = dynamic_cast<ImageSource*>(first)) ramp = source->SlotImage();
    return ramp;
}

void BaseGeneratorNode::SetCommonParameters(RenderContext*, BaseShader* shader)
{
    if (!shader) return;
    SetFloat4(shader, "BASECOLOUR", m_baseColour);
    D3D11::Texture* ramp = GetColourRampTexture();
    // Both values are written without a ramp too. Nodes can share an effect, and a ramp set by one
    // would otherwise still be in place when the next one draws.
    shader->SetInt("USECOLOURRAMP", ramp ? 1 : 0);
    shader->SetTexture("COLOURRAMPTEXTURE", ramp);
    if (D3D11::ShaderParam* blend = shader->GetDrawStateParameters().m_blendState)
        if (RenderManager* manager = RenderManager::GetInstance())
            blend->SetBlendState(manager->GetBlendState(BlendStateIndex(m_blendMode)));
    // Mode 4 gives 0 here and 1 in the next line, mode 1 gives 1 and 0, and mode 5 gives 0 for
    // both.
    shader->SetInt("BLENDMODEUSESALPHA", BlendModeUsesAlpha(m_blendMode));
    shader->SetInt("BLENDMODEMLTIPLY", m_blendMode == 4 ? 1 : 0);
}

Core::Matrix44 BaseGeneratorNode::GetLocalToParent() const
{
    // With world = local x parent, multiplying by the parent's inverse on the right leaves the
    // local matrix; the order of the factors matters.
    return m_worldMatrix * Core::MatrixInverse(nullptr, m_parentMatrix);
}

bool BaseGeneratorNode::BeginEmit(RenderContext* context, BaseShader* classEffect, const char* technique)
{
    // A shader that is already set, such as the document's, takes precedence. The class effect,
    // once adopted, stays current for later calls.
    if (!m_currentShader) m_currentShader = classEffect;
    // Time moves on before the Active test, so a generator that is faded out does not resume at
    // the moment it vanished.
    if (context) m_generationTime += double(context->m_deltaTime);
    if (!context || m_active.GetValue() < kActiveThreshold || !m_currentShader) return false;
    D3D11::ShaderTechnique* selected = m_currentShader->GetTechnique(technique);
    if (!selected || !m_currentShader->SetTechnique(selected)) return false;
    SetCommonParameters(context, m_currentShader);
    return true;
}

BaseGeometry* BaseGeneratorNode::GetQuad()
{
    // Made with the first generator that draws on a device.
    if (!m_quad && D3D11::RenderDevice::GetInstance())
        m_quad = TakeShared(g_quad, [] { return CreateQuadGeometry(false, false, false); });
    return m_quad;
}

void BaseGeneratorNode::DrawQuad2D(RenderContext* context, D3D11::RenderTarget** slot)
{
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    if (!GetQuad() || !m_currentShader || !device) return;
    D3D11::RenderTarget* target = slot ? *slot : nullptr;
    // With an empty slot the quad goes to whatever is bound, and the child effects are not run
    // because there is no target to hand them.
    if (!target) {
        m_quad->Render(context, m_currentShader);
        return;
    }
    if (!device->PushRenderTargets(&target, 1, nullptr, false)) return;
    m_quad->Render(context, m_currentShader);
    // The target is unbound before the child effects run, because Direct3D 11 does not let a
    // texture be read while it is bound for output.
    device->PopRenderTargets();
    ApplyChildEffects(slot, context);
}

void BaseGeneratorNode::DrawQuad3D(RenderContext* context, D3D11::VolumeTexture** slot)
{
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    D3D11::VolumeTexture* volume = slot ? *slot : nullptr;
    if (!GetQuad() || !m_currentShader || !device || !volume || !volume->GetRenderTargetView()) return;
    // A temporary target around the volume's view, so that the volume fits the render-target
    // stack; the Ref drops it on each return.
    Core::Ref<D3D11::RenderTarget> view(new D3D11::RenderTarget());
    if (!view->Create(volume->GetRenderTargetView(), volume->GetDesc())) return;
    D3D11::RenderTarget* target = view.Get();
    if (!device->PushRenderTargets(&target, 1, nullptr, false)) return;
    // The viewport covers one slice at the volume's width and height, whatever size was in use
    // before.
    Platform::Gpu::Viewport viewport{};
    viewport.Width = float(volume->GetDesc().Width);
    viewport.Height = float(volume->GetDesc().Height);
    viewport.MaxDepth = 1.0f;
    device->GetRenderTargetStack().SetViewport(viewport);
    // One instance per slice in a single call, so a depth of 64 draws 64 quads. Child effects are
    // not run on volumes.
    m_quad->DrawInstanced(context, m_currentShader, nullptr, volume->GetDesc().Depth);
    device->PopRenderTargets();
}

} // namespace Tessarine::Fwd
