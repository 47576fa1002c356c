#pragma once
// "Gradient 2D": a transformable two-colour gradient, linear (by the
// distance from the node's horizontal axis) or radial (by the distance from
// its origin), shaped by an inner and outer range and a falloff power, or
// read from linked colour ramps that switch on the timeline or cross-fade
// on a timer. It is shown as a full-screen background behind the scene, as
// a quad placed in 3D by the node's transform, or as a tint multiplied into
// the surface colour of chosen objects in deferred frames. Other image
// effects (tilt shift, Voronoi) read its parameters through
// SetGradientParameters even while it draws nothing itself.

#include "core/system/Ref.h"
#include "fwd/render/RenderJob.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/Parameter.h"
#include "scenegraph/Node.h"
#include "scenegraph/NodeInput.h"

#include <cstdint>

namespace Tessarine::D3D11 {
class Texture;
}

namespace Tessarine::Fwd {

class BaseGeometry;
class BaseShader;
class EffectRenderElement;
class Gradient2DNode;
class RenderContext;
class RenderManager;

// The node's object-shading work, queued before the solid geometry's
// post-processing of pass 1.
class Gradient2DPostOperation : public RenderJob {
public:
    static constexpr int32_t kDefaultPriority = 90000;

    explicit Gradient2DPostOperation(Gradient2DNode* node) : m_postProcess(node) {}
    int32_t GetPriority() override { return m_priority; }
    void Execute(RenderContext* context, RenderManager* manager) override;

    Gradient2DNode* m_postProcess; // the owner
    int32_t m_priority = kDefaultPriority;
};

class Gradient2DNode : public Scenegraph::WithParameters<Gradient2DNode, Scenegraph::Node> {
public:
    static constexpr uint32_t kPrime = 2207;
    static constexpr uint32_t kTypeId = Core::DerivedTypeId(Scenegraph::Node::kTypeId, kPrime);
    static constexpr const char* kEffectName = "Gradient2DShader.fx";
    // Queue position of the object-shading job in pass 1.
    static constexpr int32_t kObjectShadingPriority = 25000;
    // The background quad's depth: just in front of the far plane.
    static constexpr float kBackgroundDepth = 0.999999f;

    enum Mode : int32_t { kLinear = 0, kRadial = 1 };
    enum ApplyMode : int32_t { kBackground = 0, kQuad3D = 1, kObjectShading = 2, kApplyNone = 3 };
    enum TransitionMode : int32_t { kTimelineSwitch = 0, kTimedFade = 1 };

    // Which of n ramps shows at a time under the timed fade, and how far
    // the cross-fade to the next one has gone (0 current only, 1 next only).
    struct RampFade {
        int32_t m_current = 0;
        int32_t m_next = 0;
        float m_blend = 0.0f;
    };
    static RampFade ComputeRampFade(float timeSeconds, float transitionTime, float blendDuration, int32_t rampCount);

    // The ranges as bound: inner at least 0, outer above inner by at least
    // 0.001, a power of at least 1e-6.
    struct Ranges {
        float m_inner, m_outer, m_power;
    };
    static Ranges ClampRanges(float inner, float outer, float power);

    Gradient2DNode();
    ~Gradient2DNode() override;
    Gradient2DNode(const Gradient2DNode&) = delete;
    Gradient2DNode& operator=(const Gradient2DNode&) = delete;

    uint32_t GetTypeId() const override { return kTypeId; }
    void Render(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager) override;
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;

    // The object-shading pass (apply mode 2) on the current layer.
    virtual void ApplyGradient(RenderContext* context, RenderManager* manager);
    // Binds this gradient's parameters on any effect; the ramp textures
    // are brought up to date for the context's time.
    void SetGradientParameters(BaseShader* shader, RenderContext* context);
    // The neutral gradient for effects that have no gradient node: black
    // along the horizontal centre line, rising linearly to white at the
    // top and bottom edges.
    static void SetDefaultGradientParameters(BaseShader* shader);
    // Draws the background or 3D quad (the element's callback).
    void DrawGradientQuad(RenderContext* context, RenderManager* manager);

    // The per-node effect (a document's shader, not owned); null uses the
    // class's own.
    void SetShader(BaseShader* shader) { m_shader = shader; }
    BaseShader* GetShader() const { return m_shader; }
    BaseShader* GetOwnEffect() const { return m_ownEffect; }
    Gradient2DPostOperation& GetPostOperation() { return *m_job; }

    Scenegraph::NodeInput m_colourRamp{"Colour Ramp", 1000};
    Scenegraph::NodeInput m_affectedObjects{"Affected Objects", 1000};
    float m_colour0[4] = {0, 0, 0, 1};
    float m_colour1[4] = {1, 1, 1, 1};
    Scenegraph::Envelope m_innerRange, m_outerRange, m_falloffPower, m_alpha, m_transitionTime,
            m_transitionBlendDuration, m_distortionAmount, m_distortionScale;
    int32_t m_mode = kLinear;
    bool m_visible = true;
    int32_t m_applyMode = kObjectShading;
    int32_t m_transitionMode = kTimelineSwitch;

private:
    // The effect drawn with: the per-node one, filled from the class's own.
    BaseShader* CurrentShader();
    // The object bits of the linked objects' render elements (all bits
    // without links).
    uint32_t BuildAffectedObjectMask(RenderManager* manager) const;

    BaseShader* m_shader = nullptr;               // not owned
    BaseShader* m_ownEffect = nullptr;            // one reference on the shared effect
    BaseGeometry* m_quadGeometry = nullptr;       // one reference on the shared quad
    BaseGeometry* m_fullScreenTriangle = nullptr; // owned (one reference)
    // On the heap: a queued job outlives the node until the frame resets.
    Core::Ref<Gradient2DPostOperation> m_job{new Gradient2DPostOperation(this)};
};

using Gradient2DNodeParameter = Scenegraph::Parameter<Gradient2DNode>;
inline constexpr Gradient2DNodeParameter kGradient2DNodeParameters[] = {
        {&Gradient2DNode::m_innerRange, "Inner Range"},
        {&Gradient2DNode::m_outerRange, "Outer Range", "1"},
        {&Gradient2DNode::m_falloffPower, "Falloff Power", "1"},
        Gradient2DNodeParameter{&Gradient2DNode::m_alpha, "Alpha", "1"}.Feeds("GRADIENTALPHA"),
        {&Gradient2DNode::m_distortionAmount, "Distortion Amount"},
        {&Gradient2DNode::m_distortionScale, "Distortion Scale", "5"},
        {&Gradient2DNode::m_transitionTime, "Transition Time", "10"},
        {&Gradient2DNode::m_transitionBlendDuration, "Transition Blend Duration", "2"},
};
constexpr const auto& ParametersOf(const Gradient2DNode*) { return kGradient2DNodeParameters; }

} // namespace Tessarine::Fwd
