#pragma once
// The run-time base of the procedural image generators. A generator draws
// a pattern with its own effect, in one of two settings:
//
// - as an image source, into its own output target (R16G16B16A16_FLOAT,
//   borrowed from the render-target cache and kept while its size holds),
//   regenerated on the frames in which something uses it: image inputs and
//   material texture slots that link it, the node graph's thumbnail and the
//   image-sequence export set the output-requested flag (which then stays
//   set) and read GetOutputTexture;
// - as an effect on someone else's image: a video node whose children
//   include it, or a field that owns it, calls Emit2D / Emit3D with its own
//   target, and the pattern is blended in with the generator's blend mode.
//
// The base holds what every generator shares: the "Active" and "Blend
// Amount" envelopes, the "Colour Ramp" input, the base colour, blend mode,
// output size, time, the static-image rule, the child effects that work on
// the output, the viewport preview and the parameters every generator
// effect receives. Subclasses implement Emit2D and Emit3D, usually through
// BeginEmit / DrawQuad2D / DrawQuad3D (the emit skeleton).
//
// All generator classes share one type id: every one answers
// IsKindOf(kPrime), and they cannot be told apart by it.

#include "fwd/familybase/ImageSource.h"
#include "fwd/familybase/NodeTypeIds.h"
#include "fwd/familybase/PatternGenerator.h"
#include "fwd/familybase/PostProcessHost.h"
#include "fwd/render/RenderJob.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/Node.h"
#include "scenegraph/NodeInput.h"
#include "scenegraph/Parameter.h"

#include <cstdint>
#include <memory>

namespace Tessarine::D3D11 {
class RenderTarget;
class Texture;
class VolumeTexture;
} // namespace Tessarine::D3D11

namespace Tessarine::Fwd {

class BaseGeneratorNode;
class BaseGeometry;
class BaseShader;
class RenderContext;
class RenderManager;
class VisionProcessingUtils;

// Draws a generator's output over the view after the frame.
class BaseGeneratorPreviewInViewportJob : public RenderJob {
public:
    static constexpr int32_t kPriority = 200000;
    explicit BaseGeneratorPreviewInViewportJob(BaseGeneratorNode* node) : m_node(node) {}
    int32_t GetPriority() override { return kPriority; }
    void Execute(RenderContext* context, RenderManager* manager) override;

    BaseGeneratorNode* m_node; // the owner; cleared when it goes
};

class BaseGeneratorNode : public Scenegraph::WithParameters<BaseGeneratorNode, Scenegraph::Node>,
                          public ImageSource,
                          public PostProcessHost,
                          public PatternGenerator {
public:
    static constexpr uint32_t kPrime = kGeneratorPrime;
    static constexpr uint32_t kTypeId = Core::DerivedTypeId(Scenegraph::Node::kTypeId, kPrime);
    // Kinds the base treats apart.
    static constexpr uint32_t kColourRampPrime = Fwd::kColourRampPrime;
    static constexpr uint32_t kPostProcessPrime = 431;
    static constexpr uint32_t kVideoExportPrime = 2081;
    // The output's side is clamped to this range (compared unsigned, so a
    // negative size gives the largest).
    static constexpr uint32_t kMinSize = 4;
    static constexpr uint32_t kMaxSize = 8192;
    static constexpr int32_t kBlendStates = 11;
    // "Active" below this draws nothing.
    static constexpr float kActiveThreshold = 0.001f;

    BaseGeneratorNode();
    ~BaseGeneratorNode() override;
    BaseGeneratorNode(const BaseGeneratorNode&) = delete;
    BaseGeneratorNode& operator=(const BaseGeneratorNode&) = delete;

    // The node as a generator, or null. The type id alone does not decide
    // it: another family (a camera kind) carries the same prime.
    static BaseGeneratorNode* FromNode(Scenegraph::BaseNode* node);
    static uint32_t ClampSize(int32_t size);
    // 0 for the blend modes that draw the pattern into the colour (0 and 4
    // to 9), else 1.
    static int32_t BlendModeUsesAlpha(int32_t mode);
    // The render manager's blend state index of a mode: above 10 (unsigned) 10.
    static int32_t BlendStateIndex(int32_t mode);

    uint32_t GetTypeId() const override { return kTypeId; }
    // During the scene walk: children that read the output ask for it, a
    // preview asks for it, and a requested output is generated.
    void Render(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager) override;
    // The same for a generator at scene level (no parent).
    void ProcessFrame(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager) override;
    // Returns the output target to the cache and forgets it.
    void ReleaseFrameResources() override;
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;
    bool IsOutputUsed() override;

    virtual void ResetTime();
    // Draws the output target anew (unless the static-image rule keeps it).
    virtual void Generate(RenderContext* context);
    // Draws the pattern into the target in the slot (into whatever is bound
    // when the slot is empty). The base draws nothing.
    virtual void Emit2D(RenderContext* context, D3D11::RenderTarget** slot);
    // Draws the pattern into every slice of the volume. The base draws nothing.
    virtual void Emit3D(RenderContext* context, D3D11::VolumeTexture** slot);
    // Draws the output texture over the bound target (its alpha as grey
    // with the alpha preview).
    virtual void DrawPreview(RenderContext* context, RenderManager* manager);

    // The output target's texture; null without one.
    D3D11::Texture* GetOutputTexture() const;
    D3D11::RenderTarget* GetOutputTarget() const { return m_outputTarget; }

    // As an image source: the output texture (none without), with no
    // transform; a texture slot marks the output as used first.
    D3D11::Texture* SlotImage() override;
    D3D11::Texture* InputImage(const RenderContext* context, Core::Matrix44* transform) override;
    void RequestImage() override { m_outputRequested = true; }
    // Its post-effect children work on its output.
    bool RunsPostProcessChildren() const override { return true; }
    // As a child of a video-processing node, or linked to its masks.
    void EmitPattern2D(RenderContext* context, D3D11::RenderTarget*& colour) override { Emit2D(context, &colour); }
    bool PatternParametersChanged() const override { return m_parametersChanged; }
    void ClearPatternParametersChanged() override { m_parametersChanged = false; }
    // The parameters every generator effect receives (see the .cpp).
    void SetCommonParameters(RenderContext* context, BaseShader* shader);
    // Lets the post-process and video children work on the image in the slot.
    void ApplyChildEffects(D3D11::RenderTarget** slot, RenderContext* context);
    // The static-image rule's change test: pushed values, a change of the
    // enabled state, or a child effect that changed.
    bool HasInputChanged();
    void ClearInputChanged();
    // The texture of the first "Colour Ramp" link when it is a colour ramp.
    D3D11::Texture* GetColourRampTexture();
    double GetGenerationTime() const { return m_generationTime; }

    Scenegraph::Envelope m_active, m_blendAmount;
    Scenegraph::NodeInput m_colourRamp{"Colour Ramp", Scenegraph::NodeInput::kMaxLinks};
    float m_baseColour[4] = {1, 1, 1, 1};
    int32_t m_blendMode = 1;
    // 0 locked to the timecode, 1 running.
    int32_t m_timeMode = 0;
    int32_t m_staticImage = 0;
    int32_t m_width = 256;
    int32_t m_height = 256;
    // Set by consumers of the output; never cleared.
    bool m_outputRequested = false;
    // Set by the document node whenever it pushes values.
    bool m_parametersChanged = false;
    bool m_enabledAtLastGeneration = false;
    bool m_generatedThisFrame = false;
    bool m_previewInViewport = false;
    bool m_previewAlphaInViewport = false;
    bool m_thumbnailExpanded = false;
    // The effect the emits draw with: the class effect or the document's
    // "Shader"; never released through this pointer.
    BaseShader* m_currentShader = nullptr;

protected:
    // The emit skeleton, first steps: the class effect when there is no
    // current shader, the generation time advanced by the frame's step, and
    // the technique selected with the common parameters set. False (draw
    // nothing) when "Active" is below the threshold, there is no shader or
    // it lacks the technique.
    bool BeginEmit(RenderContext* context, BaseShader* classEffect, const char* technique);
    // Draws the shared quad with the current shader into the target in the
    // slot (or the bound target), then runs the child effects on it.
    void DrawQuad2D(RenderContext* context, D3D11::RenderTarget** slot);
    // Draws the quad once per slice of the volume.
    void DrawQuad3D(RenderContext* context, D3D11::VolumeTexture** slot);
    // The node's matrix relative to its parent (world x parent inverse).
    Core::Matrix44 GetLocalToParent() const;

    // Sets the context's world matrix (and the matrices derived from it)
    // for a scope, and puts the old one back.
    class WorldScope {
    public:
        WorldScope(RenderContext* context, const Core::Matrix44& world);
        ~WorldScope();
        WorldScope(const WorldScope&) = delete;
        WorldScope& operator=(const WorldScope&) = delete;

    private:
        RenderContext* m_context;
        Core::Matrix44 m_saved;
    };

    double m_generationTime = 0.0;

private:
    BaseGeometry* GetQuad();
    void RequestFromChildren(bool processing);
    void GenerateAndQueuePreview(RenderContext* context, RenderManager* manager);

    D3D11::RenderTarget* m_outputTarget = nullptr;
    BaseGeneratorPreviewInViewportJob* m_previewJob = nullptr; // one reference
    BaseGeometry* m_quad = nullptr;                            // one reference on the shared quad
    std::unique_ptr<VisionProcessingUtils> m_previewCopier;
};

// Every generator's envelopes; each generator feeds "Blend Amount" to its
// effect in its own way (see the generators' tables).
inline constexpr Scenegraph::Parameter<BaseGeneratorNode> kBaseGeneratorParameters[] = {
        {&BaseGeneratorNode::m_active, "Active", "1"},
        {&BaseGeneratorNode::m_blendAmount, "Blend Amount", "1"},
};
constexpr const auto& ParametersOf(const BaseGeneratorNode*) { return kBaseGeneratorParameters; }

} // namespace Tessarine::Fwd
