/*
 * Runs a tree of image filters, each node taking its parent's image and handing its own result to
 * its children. Process is the centre: it makes the node's image, applies effect children, mixes
 * by mask, replaces alpha, keeps copies for outside readers and then runs the video children.
 * Render targets are borrowed from the device's cache, so each one must end up with the caller, in
 * a kept member or back in the cache. A separate walk answers whether a chain needs to run again;
 * it leaves visit marks that ClearVisited has to remove before the next query.
 */
#include "fwd/familybase/VideoProcessingBaseNode.h"

#include "d3d11/GenerateMipMaps.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/Texture.h"
#include "fwd/familybase/BasePostProcessNode.h"
#include "fwd/familybase/PatternGenerator.h"
#include "fwd/render/ProcessShared.h"
#include "fwd/render/RenderContext.h"
#include "fwd/render/RenderManager.h"
#include "fwd/familybase/VisionProcessingUtils.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Resource.h"

#include <algorithm>

namespace Tessarine::Fwd {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_videoProcessingBaseNodeListed =
        Scenegraph::ListParameterTable("VideoProcessingBaseNode", kVideoProcessingBaseNodeParameters);

// Shared by the nodes that have asked for mip maps; each takes it once through TakeShared and lets
// go of it in its destructor.
D3D11::GenerateMipMaps* g_mipGenerator = nullptr;

D3D11::RenderTargetCache* VideoProcessingCache()
{
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    return device ? device->GetRenderTargetCache() : nullptr;
}

// Null targets and a missing cache are skipped, so callers can hand back whatever they hold
// without testing it first.
void Return(D3D11::RenderTarget* target)
{
    if (!target) return;
    if (D3D11::RenderTargetCache* cache = VideoProcessingCache()) cache->UnlockRenderTarget(target);
}

// Gives a result back unless the caller still holds it under another name.
void ReturnUnlessHeld(D3D11::RenderTarget* target, const D3D11::RenderTarget* a, const D3D11::RenderTarget* b)
{
    if (target && target != a && target != b) Return(target);
}

// Accepts null, so the result of GetChild or GetNode can be passed straight in.
VideoProcessingBaseNode* AsVideo(Scenegraph::BaseNode* node)
{
    return node && node->IsKindOf(VideoProcessingBaseNode::kTypeId) ? static_cast<VideoProcessingBaseNode*>(node)
                                                                   : nullptr;
}

BasePostProcessNode* AsPostProcess(Scenegraph::BaseNode* node)
{
    return node && node->IsKindOf(BasePostProcessNode::kTypeId) ? static_cast<BasePostProcessNode*>(node) : nullptr;
}

// Effect children change this node's own image, while video children start from it and make their
// own. The node must not be null.
bool IsEffectChild(const Scenegraph::BaseNode* node)
{
    return node->IsKindOf(BasePostProcessNode::kTypeId) ||
           node->IsKindOf(VideoProcessingBaseNode::kGeneratorPrime);
}

} // namespace

void VideoProcessingPreviewInViewportJob::Execute(RenderContext* context, RenderManager* manager)
{
    if (m_node) m_node->DrawPreview(context, manager);
}

VideoProcessingBaseNode::VideoProcessingBaseNode() : m_visionUtils(std::make_unique<VisionProcessingUtils>())
{
    Scenegraph::DeclareParameters(*this, kVideoProcessingBaseNodeParameters);
    m_previewJob = new VideoProcessingPreviewInViewportJob(this);
}

VideoProcessingBaseNode::~VideoProcessingBaseNode()
{
    ReturnKeptOutputs();
    if (m_previewJob) {
        // A render manager may still have the job queued when the node goes. Clearing the back
        // pointer before the release turns a late Execute into a no-op.
        m_previewJob->m_node = nullptr;
        m_previewJob->Release();
    }
    ReleaseShared(m_mipGenerator, g_mipGenerator);
}

Scenegraph::BaseNode* VideoProcessingBaseNode::ResolveSource(Scenegraph::BaseNode* node)
{
    // Follows forwarding nodes until one does not forward, has no source or is not a video node:
    // if A forwards to B and B does not forward, the answer is B. The step limit ends the walk
    // when nodes forward to each other in a ring.
    for (int32_t step = 0; node && step < kMaxForwarding && node->IsKindOf(kTypeId); ++step) {
        auto* video = static_cast<VideoProcessingBaseNode*>(node);
        if (!video->m_forwarding || !video->m_forwardedSource) break;
        node = video->m_forwardedSource;
    }
    return node;
}

D3D11::Texture* VideoProcessingBaseNode::SlotImage()
{
    RequestImage();
    return GetOutputTexture();
}

D3D11::Texture* VideoProcessingBaseNode::InputImage(const RenderContext*, Core::Matrix44* transform)
{
    D3D11::Texture* texture = GetOutputTexture();
    // The transform is written only when there is an image; otherwise the caller's matrix keeps
    // its value.
    if (texture && transform) *transform = m_worldMatrix;
    return texture;
}

void VideoProcessingBaseNode::RequestImageMipMaps()
{
    if (HasKeptOutput()) BuildMipMappedOutput();
}

D3D11::Texture* VideoProcessingBaseNode::SecondImage()
{
    return GetOutputTexture() ? GetSecondaryOutputTexture() : nullptr;
}

// The caller owns the copy and must return it to the cache. Null means there was no source, cache,
// texture or GPU context, and callers treat that as a step to leave out.
D3D11::RenderTarget* VideoProcessingBaseNode::CopyTarget(const D3D11::RenderTarget* source)
{
    D3D11::RenderTargetCache* cache = VideoProcessingCache();
    if (!source || !cache || !source->GetTexture()) return nullptr;
    // Same size and format as the source, because CopyResource needs matching dimensions and
    // compatible formats.
    D3D11::RenderTarget* copy =
        cache->GetRenderTarget(int32_t(source->GetWidth()), int32_t(source->GetHeight()), source->GetFormat(), 1);
    Platform::Gpu::Context* gpu = D3D11::RenderDevice::GetGpuContext();
    // A target may have been borrowed even though the copy cannot go ahead, so it goes back before
    // the failure is reported.
    if (!copy || !copy->GetTexture() || !gpu) {
        Return(copy);
        return nullptr;
    }
    gpu->CopyResource(copy->GetTexture()->GetTexture(), source->GetTexture()->GetTexture());
    return copy;
}

// ---- the scene graph's side

void VideoProcessingBaseNode::Initialise(Scenegraph::BaseNode* parent)
{
    // Makes the first IsChainDirty query return true, so a new node is not taken for unchanged.
    m_needsProcessing = 1;
    BaseNode::Initialise(parent);
    OrderChildrenByInputs();
}

void VideoProcessingBaseNode::Render(Scenegraph::RenderContext*, Scenegraph::BaseRenderManager* manager)
{
    if (m_enabled) QueuePreviewAndResolve(static_cast<RenderManager*>(manager));
}

void VideoProcessingBaseNode::ProcessFrame(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager)
{
    // A disabled or out-of-range node gives its kept images back at once instead of holding cache
    // entries. A missing context counts as in range.
    if (!m_enabled || (context && !IsInRangeAt(context->m_time))) ReleaseFrameResources();
    if (!m_enabled) return;
    QueuePreviewAndResolve(static_cast<RenderManager*>(manager));
}

void VideoProcessingBaseNode::QueuePreviewAndResolve(RenderManager* manager)
{
    // The preview goes over the composed frame, as the last thing drawn.
    if ((m_previewInViewport || m_previewAlphaInViewport) && m_previewJob && manager) {
        // DrawPreview reads the kept output, and Process keeps one only when it was requested.
        m_outputRequested = 1;
        manager->AddPostRenderOperation(m_previewJob);
    }
    m_alphaImage.Resolve();
    m_effectMask.Resolve();
}

void VideoProcessingBaseNode::ReturnKeptOutputs()
{
    Return(m_keptOutput);
    Return(m_keptSecondOutput);
    if (m_mipMappedOutput)
        if (D3D11::RenderTargetCache* cache = VideoProcessingCache()) cache->UnlockCacheEntry(cache->GetTextureList(), m_mipMappedOutput);
    // Clearing the pointers makes a repeated call harmless; ReleaseFrameResources, Process and the
    // destructor may each come here in turn.
    m_keptOutput = m_keptSecondOutput = nullptr;
    m_mipMappedOutput = nullptr;
}

void VideoProcessingBaseNode::ReleaseFrameResources()
{
    ReturnKeptOutputs();
}

int32_t VideoProcessingBaseNode::GetImageInputs(Scenegraph::NodeList& out)
{
    // The list may already hold entries from other nodes, so the return value counts only what
    // this call added: 2 before and 5 after gives 3. Children append theirs too, and duplicates
    // stay in.
    const uint32_t before = out.GetCount();
    for (ImageNodeInput* input : {&m_effectMask, &m_alphaImage})
        if (input->GetNumLinks() > 0 && AsVideo(input->GetNode(0))) out.PushBack(input->GetNode(0));
    for (uint32_t i = 0; i < GetNumChildren(); ++i)
        if (BaseNode* child = GetChild(i)) child->GetImageInputs(out);
    return int32_t(out.GetCount() - before);
}

int32_t VideoProcessingBaseNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_effectMask);
    out.PushBack(&m_alphaImage);
    return 2 + BaseNode::GetNodeInputs(out);
}

bool VideoProcessingBaseNode::IsOutputUsed()
{
    return m_previewInViewport || m_previewAlphaInViewport || m_thumbnailExpanded;
}

// ---- outputs

D3D11::Texture* VideoProcessingBaseNode::GetOutputTexture()
{
    // Once built, the mip-mapped texture takes the place of the plain copy for readers, until
    // ReturnKeptOutputs drops both.
    if (m_mipMappedOutput) return m_mipMappedOutput;
    return m_keptOutput ? m_keptOutput->GetTexture() : nullptr;
}

D3D11::Texture* VideoProcessingBaseNode::GetSecondaryOutputTexture()
{
    return m_keptSecondOutput ? m_keptSecondOutput->GetTexture() : nullptr;
}

bool VideoProcessingBaseNode::BuildMipMappedOutput()
{
    if (!m_keptOutput || !m_keptOutput->GetTexture()) return false;
    // Built once per kept image; the next Process returns it, so its levels cannot outlast the
    // image they came from.
    if (m_mipMappedOutput) return true;
    D3D11::RenderTargetCache* cache = VideoProcessingCache();
    // The generator is shared by every video node; made at the first request.
    if (!m_mipGenerator && cache) m_mipGenerator = TakeShared(g_mipGenerator, [] { return new D3D11::GenerateMipMaps(); });
    if (!m_mipGenerator || !cache) return false;
    uint32_t levels = 1, w = m_keptOutput->GetWidth(), h = m_keptOutput->GetHeight();
    // Halves both sides until neither exceeds 4. A 64 x 64 image goes through 32, 16 and 8 to 4,
    // giving 5 levels; 1920 x 1080 ends at 3 x 2 with 10. The short side of a narrow image may
    // reach 0 here, but only the level count is used.
    while (w > 4 || h > 4) {
        w /= 2, h /= 2;
        ++levels;
    }
    const auto format = m_keptOutput->GetFormat();
    m_mipMappedOutput = cache->GetTexture(m_keptOutput->GetWidth(), m_keptOutput->GetHeight(), format, format, levels,
                                          false, Platform::Gpu::Format(0));
    if (!m_mipMappedOutput) return false;
    return m_mipGenerator->GenerateMips(m_mipMappedOutput, m_keptOutput->GetTexture());
}

void VideoProcessingBaseNode::DrawPreview(RenderContext* context, RenderManager*)
{
    D3D11::Texture* texture = GetOutputTexture();
    if (!texture) return;
    // With both preview flags set, the alpha view wins.
    if (m_previewAlphaInViewport) m_visionUtils->CopyAlphaToScreen(texture, context);
    else m_visionUtils->CopyToScreen(texture, context);
}

// ---- the chain walk

void VideoProcessingBaseNode::ProcessImages(RenderContext* context, D3D11::RenderTarget*& outColour,
                                            D3D11::RenderTarget*&, D3D11::RenderTarget* inColour,
                                            D3D11::RenderTarget*)
{
    // The second image is left null here, which makes Process pass the incoming one on. A filter
    // that produces a second image has to override this method.
    ProcessImage(context, outColour, inColour);
}

// Leaving the output null is how a node says it made nothing; Process then uses the input image.
void VideoProcessingBaseNode::ProcessImage(RenderContext*, D3D11::RenderTarget*&, D3D11::RenderTarget*) {}

bool VideoProcessingBaseNode::ApplyEffectChild(Scenegraph::BaseNode* child, RenderContext* context,
                                               D3D11::RenderTarget*& colour)
{
    if (ApplyPostProcessChild(child, context, colour)) return true;
    // A generator child draws its pattern into the image, blended by its mode.
    auto* generator = dynamic_cast<PatternGenerator*>(child);
    if (!generator) return false;
    generator->EmitPattern2D(context, colour);
    return true;
}

bool VideoProcessingBaseNode::ApplyPostProcessChild(Scenegraph::BaseNode* child, RenderContext* context,
                                                    D3D11::RenderTarget*& colour)
{
    BasePostProcessNode* effect = AsPostProcess(child);
    if (!effect) return false;
    // The effect gives back the image it replaces.
    effect->ProcessColourBuffer(colour, context);
    // True means the child was a post-process, not that the image changed.
    return true;
}

void VideoProcessingBaseNode::Process(RenderContext* context, D3D11::RenderTarget*& outColour,
                                      D3D11::RenderTarget*& outSecond, D3D11::RenderTarget* inColour,
                                      D3D11::RenderTarget* inSecond)
{
    // Last run's copies go back first, so the cache can lend them again during this run and no
    // reader finds an old image if this run keeps none.
    ReturnKeptOutputs();
    D3D11::RenderTarget* colour = nullptr;
    D3D11::RenderTarget* second = nullptr;
    const float time = context ? context->m_time : 0.0f;
    if (m_enabled && IsInRangeAt(time)) {
        // Chain children are reached by the chain run only (the scene walk
        // does not draw them): their producers are asked for output here.
        m_alphaImage.Resolve();
        m_effectMask.Resolve();
        D3D11::Texture* mask = m_effectMask.GetTextureAndTransform(context, nullptr);
        D3D11::Texture* alpha = m_alphaImage.GetTextureAndTransform(context, nullptr);
        ProcessImages(context, colour, second, inColour, inSecond);
        m_processed = 1;
        if (colour) {
            m_outputWidth = colour->GetWidth();
            m_outputHeight = colour->GetHeight();
            // Publishes the size of the image as both default and current value of the two
            // envelopes.
            for (Scenegraph::Envelope* e : {&m_imageWidth, &m_imageHeight}) {
                const float value = float(e == &m_imageWidth ? m_outputWidth : m_outputHeight);
                e->SetDefaultValue(value);
                e->SetValue(value);
            }
            bool effectChildren = false;
            for (uint32_t i = 0; i < GetNumChildren(); ++i)
                effectChildren = effectChildren || (GetChild(i) && IsEffectChild(GetChild(i)));
            // The output before the effect children, for the mask to mix back.
            D3D11::RenderTarget* unprocessed = mask && effectChildren ? CopyTarget(colour) : nullptr;
            for (uint32_t i = 0; i < GetNumChildren(); ++i) {
                BaseNode* child = GetChild(i);
                if (!child || !child->m_enabled || !child->IsInRangeAt(time) || !IsEffectChild(child)) continue;
                // Post-processes give back the image they replace: the
                // input, which stays the parent's, reaches them as a copy.
                if (colour == inColour && AsPostProcess(child)) {
                    D3D11::RenderTarget* copy = CopyTarget(colour);
                    // Without a copy the effect is skipped, since running it would give away an
                    // image the parent still owns. After the first copy, colour differs from
                    // inColour and later effects work on it directly.
                    if (!copy) continue;
                    colour = copy;
                }
                ApplyEffectChild(child, context, colour);
            }
            // Null when there is no mask, no effect child or the copy failed; the effects then
            // stay at full strength everywhere.
            if (unprocessed) {
                const float white[4] = {1, 1, 1, 1};
                m_visionUtils->BlendTargetWithMask(colour, unprocessed->GetTexture(), mask, context, white);
                Return(unprocessed);
            }
            if (alpha) {
                // The copy supplies the pixels to read while colour is written, as D3D11 does not
                // allow one texture to be render target and shader input at once.
                if (D3D11::RenderTarget* copy = CopyTarget(colour)) {
                    m_visionUtils->CopyToAlpha(colour, copy->GetTexture(), alpha, context);
                    Return(copy);
                }
            }
        }
    }
    // Pass-through: what the node did not produce comes from its input.
    if (!colour) colour = inColour;
    if (!second) second = inSecond;
    if (!colour) return;
    // Copies are kept because the working target may go back to the cache or on to the caller
    // below. They hold this node's image with its effects, before any video child has run.
    if (m_outputRequested) {
        m_keptOutput = CopyTarget(colour);
        if (second) m_keptSecondOutput = CopyTarget(second);
    }
    for (uint32_t i = 0; i < GetNumChildren(); ++i)
        if (BaseNode* child = GetChild(i)) ProcessChild(child, context, colour, second, outColour, outSecond);
    // With no result from a child, this node's image is the chain's result. Otherwise it was an
    // intermediate: for input A, own image B and child result C, C goes out and B goes back. B
    // stays held if the child passed it through, and A is left to the caller.
    if (!outColour) outColour = colour;
    else ReturnUnlessHeld(colour, outColour, inColour);
    if (!outSecond) outSecond = second;
    else ReturnUnlessHeld(second, outSecond, inSecond);
}

void VideoProcessingBaseNode::ProcessChild(Scenegraph::BaseNode* child, RenderContext* context,
                                           D3D11::RenderTarget* colour, D3D11::RenderTarget* second,
                                           D3D11::RenderTarget*& resultColour, D3D11::RenderTarget*& resultSecond)
{
    if (!child) return;
    if (VideoProcessingBaseNode* video = AsVideo(child)) {
        D3D11::RenderTarget* c = nullptr;
        D3D11::RenderTarget* s = nullptr;
        video->Process(context, c, s, colour, second);
        // The first video child reached decides the result, even a disabled one, which passes its
        // input through. Results of later siblings go back to the cache unless they are that same
        // target or the shared input.
        if (!resultColour) resultColour = c;
        else if (c != resultColour && c != colour) Return(c);
        if (!resultSecond) resultSecond = s;
        else if (s != resultSecond && s != second) Return(s);
        return;
    }
    // Process has already applied its direct post-process children, and neither kind is searched
    // for video nodes. Other nodes act as plain groups, and video nodes below them receive the
    // same input images.
    if (child->IsKindOf(BasePostProcessNode::kTypeId) || child->IsKindOf(kObjectDeformerPrime)) return;
    for (uint32_t i = 0; i < child->GetNumChildren(); ++i)
        ProcessChild(child->GetChild(i), context, colour, second, resultColour, resultSecond);
}

bool VideoProcessingBaseNode::HasActiveExporter()
{
    for (uint32_t i = 0; i < GetNumChildren(); ++i) {
        BaseNode* child = GetChild(i);
        if (!child) continue;
        if (child->IsFrameExporter()) return true;
        if (VideoProcessingBaseNode* video = AsVideo(child); video && video->HasActiveExporter()) return true;
    }
    return false;
}

bool VideoProcessingBaseNode::IsOutputRequestedInChain()
{
    // A disabled node cuts off its whole branch, so requests below it do not count. An enabled
    // frame exporter counts as a request.
    if (!m_enabled) return false;
    if (m_outputRequested) return true;
    for (uint32_t i = 0; i < GetNumChildren(); ++i) {
        BaseNode* child = GetChild(i);
        if (!child || !child->m_enabled) continue;
        if (VideoProcessingBaseNode* video = AsVideo(child); video && video->IsOutputRequestedInChain()) return true;
        if (child->IsFrameExporter()) return true;
    }
    return false;
}

void VideoProcessingBaseNode::SetRootSource(Scenegraph::BaseNode* source)
{
    m_rootSource = source;
    for (uint32_t i = 0; i < GetNumChildren(); ++i)
        if (VideoProcessingBaseNode* video = AsVideo(GetChild(i))) video->SetRootSource(source);
}

void VideoProcessingBaseNode::SetProcessedFlag(uint8_t value)
{
    m_processed = value;
    for (uint32_t i = 0; i < GetNumChildren(); ++i)
        if (VideoProcessingBaseNode* video = AsVideo(GetChild(i))) video->SetProcessedFlag(value);
}

// ---- dirty tracking

bool VideoProcessingBaseNode::IsChainDirty()
{
    // The node's own state is tested before the visit mark, so a changed node reports true even
    // when met again. Switching it on or off counts as a change.
    if (m_needsProcessing || m_lastEnabled != m_enabled) return true;
    // Mask and alpha links can lead back to a node already on the walk; answering false there ends
    // the loop. The mark stays set on return, so a second query without ClearVisited would not
    // look below this node.
    if (m_visiting) return false;
    m_visiting = 1;
    for (uint32_t i = 0; i < GetNumChildren(); ++i)
        if (VideoProcessingBaseNode* video = AsVideo(GetChild(i)); video && video->IsChainDirty()) return true;
    if (HasChangedPostProcessChild()) return true;
    for (ImageNodeInput* input : {&m_effectMask, &m_alphaImage}) {
        if (input->GetNumLinks() == 0) continue;
        if (VideoProcessingBaseNode* video = AsVideo(input->GetNode(0)); video && video->IsChainDirty()) return true;
        // A pattern generator used as an input is not a video node, so its parameter changes are
        // asked for separately.
        if (auto* generator = dynamic_cast<const PatternGenerator*>(input->GetNode(0));
            generator && generator->PatternParametersChanged())
            return true;
    }
    return false;
}

void VideoProcessingBaseNode::ClearChainDirty()
{
    m_needsProcessing = 0;
    m_lastEnabled = m_enabled;
    // Descends through children only. Video nodes linked as mask or alpha keep their flags, while
    // linked pattern generators are cleared here.
    for (uint32_t i = 0; i < GetNumChildren(); ++i)
        if (VideoProcessingBaseNode* video = AsVideo(GetChild(i))) video->ClearChainDirty();
    for (ImageNodeInput* input : {&m_effectMask, &m_alphaImage})
        if (auto* generator = input->GetNumLinks() ? dynamic_cast<PatternGenerator*>(input->GetNode(0)) : nullptr)
            generator->ClearPatternParametersChanged();
    ClearPostProcessChildChanges();
}

bool VideoProcessingBaseNode::HasChangedPostProcessChild() const
{
    for (uint32_t i = 0; i < GetNumChildren(); ++i)
        if (BasePostProcessNode* effect = AsPostProcess(GetChild(i)); effect && effect->m_changed) return true;
    return false;
}

void VideoProcessingBaseNode::ClearPostProcessChildChanges()
{
    for (uint32_t i = 0; i < GetNumChildren(); ++i)
        if (BasePostProcessNode* effect = AsPostProcess(GetChild(i))) effect->m_changed = false;
}

void VideoProcessingBaseNode::ClearVisited()
{
    VideoProcessingBaseNode* node = this;
    // The alpha-image link continues the walk in place, so long chains of
    // such links do not deepen the stack.
    while (node && node->m_visiting) {
        node->m_visiting = 0;
        for (uint32_t i = 0; i < node->GetNumChildren(); ++i)
            if (VideoProcessingBaseNode* video = AsVideo(node->GetChild(i))) video->ClearVisited();
        if (node->m_effectMask.GetNumLinks() > 0)
            if (VideoProcessingBaseNode* mask = AsVideo(node->m_effectMask.GetNode(0))) mask->ClearVisited();
        VideoProcessingBaseNode* alpha =
            node->m_alphaImage.GetNumLinks() > 0 ? AsVideo(node->m_alphaImage.GetNode(0)) : nullptr;
        node = alpha;
    }
}

// ---- sibling order

void VideoProcessingBaseNode::OrderChildrenByInputs()
{
    // Orders each child's own children first, then this level.
    for (uint32_t i = 0; i < GetNumChildren(); ++i)
        if (VideoProcessingBaseNode* video = AsVideo(GetChild(i))) video->OrderChildrenByInputs();
    Scenegraph::NodeList inputs;
    for (uint32_t i = 0; i < GetNumChildren(); ++i) {
        VideoProcessingBaseNode* video = AsVideo(GetChild(i));
        if (!video) continue;
        inputs.Clear();
        video->GetImageInputs(inputs);
        // Inputs past kMaxImageInputs are not considered for the order.
        const uint32_t count = std::min(inputs.GetCount(), kMaxImageInputs);
        // Finds the last later sibling that this child, or a video chain below it, reads from and
        // swaps the two, so that the producer runs first. With children A, B, C where A reads C,
        // last becomes 2 and the order C, B, A. Each position is handled once, so two siblings
        // that read each other cannot keep the loop going.
        uint32_t last = i;
        for (uint32_t j = i + 1; j < GetNumChildren(); ++j)
            for (uint32_t k = 0; k < count; ++k)
                if (inputs[k] == GetChild(j)) last = j;
        if (last != i) std::swap(m_children[i], m_children[last]);
    }
}

} // namespace Tessarine::Fwd
