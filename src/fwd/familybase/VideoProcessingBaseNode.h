#pragma once
// The run-time base of the video-processing nodes. Video nodes form chains
// in the scene graph: a source at the root produces an image each frame and
// every video node below it takes its parent's output as its input, runs
// its own operation (ProcessImage) and hands its output to its children.
//
// The base owns what the family shares: the chain walk (Process) with its
// pass-through rule (a node that produces nothing, is disabled or out of
// range passes its input on) and its result rule (the first child subtree,
// in child order, that produced an image gives the result); the "Effect
// Mask" and "Alpha Image" inputs; the "Image Width" and "Image Height"
// envelopes; the copy of the output kept for readers elsewhere in the scene
// once somebody asked for it, and a mip-mapped copy on request; the preview
// in the viewport; the dirty tracking by which a source decides whether its
// chain must run; and the ordering of siblings that read each other.
//
// Every image along a chain is a render target borrowed from the device's
// render-target cache for the frame. A node never returns its input to the
// cache; kept copies belong to the node until its next Process or
// ReleaseFrameResources.
//
// The run-time scene orders the scene-level video nodes so that every node
// is processed after its sources. A forwarding node stands for the source
// it forwards.

#include "fwd/familybase/ImageNodeInput.h"
#include "fwd/familybase/ImageSource.h"
#include "fwd/familybase/PostProcessHost.h"
#include "fwd/render/RenderJob.h"
#include "scenegraph/BaseNode.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/Parameter.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace Tessarine::D3D11 {
class GenerateMipMaps;
class RenderTarget;
class Texture;
} // namespace Tessarine::D3D11

namespace Tessarine::Fwd {

class RenderContext;
class RenderManager;
class VideoProcessingBaseNode;
class VisionProcessingUtils;

// Draws a video node's output into the viewport after the main pass.
class VideoProcessingPreviewInViewportJob : public RenderJob {
public:
    static constexpr int32_t kPriority = 200000;
    explicit VideoProcessingPreviewInViewportJob(VideoProcessingBaseNode* node) : m_node(node) {}
    int32_t GetPriority() override { return kPriority; }
    void Execute(RenderContext* context, RenderManager* manager) override;

    VideoProcessingBaseNode* m_node; // the owner; cleared when it goes
};

class VideoProcessingBaseNode : public Scenegraph::WithParameters<VideoProcessingBaseNode, Scenegraph::BaseNode>,
                                public ImageSource,
                                public PostProcessHost {
public:
    static constexpr uint32_t kPrime = 577;
    static constexpr uint32_t kTypeId = Core::DerivedTypeId(Scenegraph::BaseNode::kTypeId, kPrime);
    // Kinds of children the chain walk treats apart.
    static constexpr uint32_t kPostProcessPrime = 431;
    static constexpr uint32_t kGeneratorPrime = Fwd::kGeneratorPrime;
    static constexpr uint32_t kObjectDeformerPrime = 499;
    // Entries OrderChildrenByInputs collects of one child's image inputs.
    static constexpr uint32_t kMaxImageInputs = 1024;

    VideoProcessingBaseNode();
    ~VideoProcessingBaseNode() override;
    VideoProcessingBaseNode(const VideoProcessingBaseNode&) = delete;
    VideoProcessingBaseNode& operator=(const VideoProcessingBaseNode&) = delete;

    uint32_t GetTypeId() const override { return kTypeId; }
    void Initialise(Scenegraph::BaseNode* parent) override;
    void Render(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager) override;
    void ProcessFrame(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager) override;
    void ReleaseFrameResources() override;
    int32_t GetImageInputs(Scenegraph::NodeList& out) override;
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;
    bool IsOutputUsed() override;
    // The node a chain of forwarding nodes ends at (the node itself when it
    // does not forward). Chains longer than kMaxForwarding or looping end
    // where they stop.
    static Scenegraph::BaseNode* ResolveSource(Scenegraph::BaseNode* node);
    static constexpr int32_t kMaxForwarding = 1024;

    // ---- the chain
    // Draws the output texture into the bound target (its alpha as grey
    // with "Preview Alpha In Viewport").
    virtual void DrawPreview(RenderContext* context, RenderManager* manager);
    // Runs the node and its subtree on the input pair; the result pair goes
    // into the out slots (see the file comment).
    virtual void Process(RenderContext* context, D3D11::RenderTarget*& outColour, D3D11::RenderTarget*& outSecond,
                         D3D11::RenderTarget* inColour, D3D11::RenderTarget* inSecond);
    // The node's operation on the pair; by default ProcessImage on the
    // colour image, the second image untouched.
    virtual void ProcessImages(RenderContext* context, D3D11::RenderTarget*& outColour,
                               D3D11::RenderTarget*& outSecond, D3D11::RenderTarget* inColour,
                               D3D11::RenderTarget* inSecond);
    // The node's own operation: a borrowed target, or the input itself to
    // pass it on, or nothing (the base's answer) when it has no output.
    virtual void ProcessImage(RenderContext* context, D3D11::RenderTarget*& outColour, D3D11::RenderTarget* inColour);
    // A child (or a video child's subtree) exports frames.
    virtual bool HasActiveExporter();
    // The mip-mapped output when built, else the kept output, else null.
    virtual D3D11::Texture* GetOutputTexture();
    virtual D3D11::Texture* GetSecondaryOutputTexture();

    // Builds the mip-mapped copy of the kept output (once a frame); false
    // without a kept output or a mip generator.
    bool BuildMipMappedOutput();
    bool HasKeptOutput() const { return m_keptOutput != nullptr; }

    // ---- as an image source: the output texture (none without), with the
    // node's world matrix; a texture slot marks it as used first. Its post
    // effect children work on its images.
    D3D11::Texture* SlotImage() override;
    D3D11::Texture* InputImage(const RenderContext* context, Core::Matrix44* transform) override;
    void RequestImage() override { m_outputRequested = 1; }
    // Builds the mip-mapped copy when it keeps an output.
    void RequestImageMipMaps() override;
    // The second output, null while it has no first.
    D3D11::Texture* SecondImage() override;
    bool RunsPostProcessChildren() const override { return true; }

    void SetRootSource(Scenegraph::BaseNode* source);
    void SetProcessedFlag(uint8_t value);
    bool IsChainDirty();
    void ClearChainDirty();
    void ClearVisited();
    // Moves a child behind the later sibling it reads through its image
    // inputs (one pass over the children, after ordering every video child's
    // own children).
    void OrderChildrenByInputs();
    bool IsOutputRequestedInChain();
    // One step of the walk: a video child processes the current pair; other
    // nodes (nulls, groups) are transparent; post-processes and deformers
    // take no part.
    void ProcessChild(Scenegraph::BaseNode* child, RenderContext* context, D3D11::RenderTarget* colour,
                      D3D11::RenderTarget* second, D3D11::RenderTarget*& resultColour,
                      D3D11::RenderTarget*& resultSecond);

    // A borrowed target of the source's size and format (one sample)
    // holding a copy of it; null when none can be had.
    static D3D11::RenderTarget* CopyTarget(const D3D11::RenderTarget* source);

    D3D11::RenderTarget* GetKeptOutput() const { return m_keptOutput; }
    D3D11::RenderTarget* GetKeptSecondOutput() const { return m_keptSecondOutput; }
    Scenegraph::BaseNode* GetRootSource() const { return m_rootSource; }
    VisionProcessingUtils& GetVisionUtils() { return *m_visionUtils; }

    ImageNodeInput m_effectMask{"Effect Mask", 1};
    ImageNodeInput m_alphaImage{"Alpha Image", 1};
    Scenegraph::Envelope m_imageWidth;
    Scenegraph::Envelope m_imageHeight;

    uint8_t m_forwarding = 0;
    // Somebody reads the output: keep a copy at every Process. Set by the
    // image inputs that read the node and by the preview; never cleared.
    uint8_t m_outputRequested = 0;
    uint8_t m_needsProcessing = 0;
    uint8_t m_lastEnabled = 1;
    uint8_t m_previewInViewport = 0;
    uint8_t m_previewAlphaInViewport = 0;
    uint8_t m_thumbnailExpanded = 0;
    // The node graph asked for a thumbnail of the output.
    uint8_t m_thumbnailRequest = 0;
    uint8_t m_visiting = 0;
    // 1 when the last chain run processed the node.
    uint8_t m_processed = 0;
    uint32_t m_outputWidth = 0;
    uint32_t m_outputHeight = 0;
    Scenegraph::BaseNode* m_forwardedSource = nullptr;

protected:
    // A post-process or generator child applied to the node's output (the
    // target in colour may be replaced by a new one, the replaced one then
    // given back to the cache); false when nothing was applied. A generator
    // draws its pattern into the output.
    virtual bool ApplyEffectChild(Scenegraph::BaseNode* child, RenderContext* context,
                                  D3D11::RenderTarget*& colour);
    // A post-process child runs its effect on the image (false for any other child).
    static bool ApplyPostProcessChild(Scenegraph::BaseNode* child, RenderContext* context,
                                      D3D11::RenderTarget*& colour);
    // A post-process child whose settings changed makes the chain dirty;
    // processing clears the mark.
    bool HasChangedPostProcessChild() const;
    void ClearPostProcessChildChanges();

private:
    void QueuePreviewAndResolve(RenderManager* manager);
    void ReturnKeptOutputs();

    std::unique_ptr<VisionProcessingUtils> m_visionUtils;
    D3D11::RenderTarget* m_keptOutput = nullptr;
    D3D11::RenderTarget* m_keptSecondOutput = nullptr;
    D3D11::Texture* m_mipMappedOutput = nullptr;
    Scenegraph::BaseNode* m_rootSource = nullptr;
    VideoProcessingPreviewInViewportJob* m_previewJob = nullptr; // one reference
    D3D11::GenerateMipMaps* m_mipGenerator = nullptr;            // one reference on the shared one
};

inline constexpr Scenegraph::Parameter<VideoProcessingBaseNode> kVideoProcessingBaseNodeParameters[] = {
        {&VideoProcessingBaseNode::m_imageWidth, "Image Width"},
        {&VideoProcessingBaseNode::m_imageHeight, "Image Height"},
};
constexpr const auto& ParametersOf(const VideoProcessingBaseNode*) { return kVideoProcessingBaseNodeParameters; }

} // namespace Tessarine::Fwd
