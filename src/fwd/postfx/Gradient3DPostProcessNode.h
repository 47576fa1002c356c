#pragma once
// "Gradient 3D": colours a deferred layer by a two-colour gradient laid out
// in 3D around the node: linear by the distance from the node's local XY
// plane (mirrored on both sides), radial by the distance from its origin,
// from "Inner Range" (colour 0) to "Outer Range" (colour 1), shaped by
// "Falloff Power", blended by one of five modes weighted by "Blend Amount"
// and limited to chosen objects by the object mask. Apply mode 0 blends it
// into the surface colour before the lights (job at priority 1000 of the
// G-buffer pass's post jobs), so the lit surfaces show it shaded; apply
// mode 1 into the lit colour after the composition (35000), unshaded.
// "Camera Relative" places the gradient by the node's transform taken in
// camera space, so it stays fixed to the view. Every instance shares the
// effect "Gradient3DShader".

#include "core/math/Matrix44.h"
#include "core/system/Ref.h"
#include "fwd/objectbase/ObjectNodeInput.h"
#include "fwd/postfxbase/ClassEffectHolder.h"
#include "fwd/render/RenderJob.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/Parameter.h"
#include "scenegraph/Node.h"

#include <cstdint>

namespace Tessarine::Fwd {

class BaseGeometry;
class BaseShader;
class Gradient3DPostProcessNode;
class RenderContext;
class RenderManager;

// The node's work, queued among the post jobs of the G-buffer pass.
class Gradient3DPostOperation : public RenderJob {
public:
    static constexpr int32_t kDefaultPriority = 90000;

    explicit Gradient3DPostOperation(Gradient3DPostProcessNode* node) : m_postProcess(node) {}
    int32_t GetPriority() override { return m_priority; }
    void Execute(RenderContext* context, RenderManager* manager) override;

    Gradient3DPostProcessNode* m_postProcess; // the owner, cleared when it goes
    int32_t m_priority = kDefaultPriority;
};

class Gradient3DPostProcessNode : public Scenegraph::WithParameters<Gradient3DPostProcessNode, Scenegraph::Node> {
public:
    static constexpr const char* kEffectName = "Gradient3DShader.fx";
    static constexpr int32_t kDiffusePriority = 1000;
    static constexpr int32_t kPostLightingPriority = 35000;

    enum Mode : int32_t { kLinear = 0, kRadial = 1 };
    enum ApplyMode : int32_t { kDiffuseColour = 0, kPostLightingColour = 1 };
    enum BlendMode : int32_t { kMultiply = 0, kAdd = 1, kSubtract = 2, kMax = 3, kMin = 4 };

    Gradient3DPostProcessNode();
    ~Gradient3DPostProcessNode() override;
    Gradient3DPostProcessNode(const Gradient3DPostProcessNode&) = delete;
    Gradient3DPostProcessNode& operator=(const Gradient3DPostProcessNode&) = delete;

    void Render(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager) override;
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;

    // The job's work on the context's current layer (else the manager's
    // first): the gradient drawn into a new twin of the target buffer.
    virtual void ApplyGradient(RenderContext* context, RenderManager* manager);

    // View space into the gradient's space for the view inverse given:
    // inverse view x inverse world, or the inverse world alone when camera
    // relative.
    Core::Matrix44 GetGradientTransform(const Core::Matrix44& viewInverse) const;

    // The per-node effect (a document's shader, not owned); null uses the
    // class's own.
    void SetShader(BaseShader* shader) { m_shader = shader; }
    BaseShader* GetShader() const { return m_shader; }
    BaseShader* GetOwnEffect() const { return m_ownEffect.Get(); }
    Gradient3DPostOperation& GetPostOperation() { return *m_job; }

    ObjectNodeInput m_affectedObjects{"Affected Objects", 1000};
    float m_colour0[4] = {0, 0, 0, 1};
    float m_colour1[4] = {1, 1, 1, 1};
    Scenegraph::Envelope m_innerRange, m_outerRange, m_falloffPower, m_blendAmount;
    bool m_cameraRelative = false;
    int32_t m_mode = kLinear;
    int32_t m_applyMode = kDiffuseColour;
    int32_t m_blendMode = kMultiply;

private:
    // The effect drawn with: the per-node one, filled from the class's own.
    BaseShader* CurrentShader();

    BaseShader* m_shader = nullptr; // not owned
    ClassEffectHolder m_ownEffect;
    BaseGeometry* m_fullScreenTriangle = nullptr; // owned (one reference)
    // On the heap: a queued job outlives the node until the frame resets.
    Core::Ref<Gradient3DPostOperation> m_job{new Gradient3DPostOperation(this)};
};

using Gradient3DPostProcessNodeParameter = Scenegraph::Parameter<Gradient3DPostProcessNode>;
inline constexpr Gradient3DPostProcessNodeParameter kGradient3DPostProcessNodeParameters[] = {
        {&Gradient3DPostProcessNode::m_innerRange, "Inner Range"},
        {&Gradient3DPostProcessNode::m_outerRange, "Outer Range", "10"},
        {&Gradient3DPostProcessNode::m_falloffPower, "Falloff Power", "1"},
        Gradient3DPostProcessNodeParameter{&Gradient3DPostProcessNode::m_blendAmount, "Blend Amount", "1"}.Feeds(
                "GRADIENTALPHA"),
};
constexpr const auto& ParametersOf(const Gradient3DPostProcessNode*) { return kGradient3DPostProcessNodeParameters; }

} // namespace Tessarine::Fwd
