#pragma once
// Two 2D field affectors that rewrite a whole field layer with an
// image-processing step, iterated "Iterations" times per update (clamped to
// 1..64; 0 runs once, larger and negative counts run 64 times):
//
// - FieldReactionDiffusionAffectorNode runs a Gray-Scott reaction-diffusion
//   of two chemicals (A, B), keeps their state between frames in a target of
//   its own and replaces the field's colour with a picture of B. A linked
//   "Parameter Image" shifts feed and kill per cell and seeds B; without one
//   the field stays black. Leaving the time range (frame resources released)
//   restarts the reaction from an empty state.
// - FieldDerivativeFeedbackAffectorNode replaces the field's velocity with a
//   tenth of itself plus a push along the gradient of the colour's
//   magnitude, so that colour structures move along their own edges.
//
// Both act only on 2D fields with a colour target (a level-set root's
// distances count as colour); 3D fields and flow fields are left alone.

#include "fwd/fields/FieldAffectorNode.h"
#include "fwd/fields/FieldNodeTypeDeclaration.h"
#include "fwd/familybase/ImageNodeInput.h"
#include "scenegraph/Parameter.h"

#include <cstdint>

namespace Tessarine::Fwd {

class BaseShader;

// What both share: "Amount", the iteration count and the effect.
class FieldImageStepAffectorNode : public Scenegraph::WithParameters<FieldImageStepAffectorNode, FieldAffectorNode> {
public:
    static constexpr int32_t kMaxIterations = 64;

    void Apply3D(RenderContext*, D3D11::VolumeTexture**, D3D11::VolumeTexture**, int32_t) override {}

    // The iteration count as a pass runs it.
    static int32_t ClampIterations(int32_t iterations);

    Scenegraph::Envelope m_amount;
    int32_t m_iterations = 1;
    int32_t m_iterationCounter = 0;
    BaseShader* m_shaderInUse = nullptr; // the class effect when null

protected:
    explicit FieldImageStepAffectorNode(const char* effectName);
    ~FieldImageStepAffectorNode() override;
    // The common start: a colour target, the iteration clamp, an effect with
    // "Affect2D" selected and AMOUNT set. Null when nothing should run.
    BaseShader* BeginPasses(D3D11::RenderTarget** colour);

private:
    const char* m_effectName;
    BaseShader** m_classGlobal;
    BaseShader* m_classShader = nullptr;
};

class FieldReactionDiffusionAffectorNode : public FieldImageStepAffectorNode {
public:
    static constexpr const char* kEffectName = "FieldReactionDiffusionShader.fx";

    FieldReactionDiffusionAffectorNode();
    ~FieldReactionDiffusionAffectorNode() override;

    // "Parameter Image" first, then the node's.
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;
    void ReleaseFrameResources() override;
    void Apply2D(RenderContext* context, D3D11::RenderTarget** colour, D3D11::RenderTarget** velocity,
                 int32_t levelSet) override;

    ImageNodeInput m_parameterImage{"Parameter Image", 1};
    D3D11::RenderTarget* m_reactionState = nullptr; // borrowed; (A, B) per cell
};

class FieldDerivativeFeedbackAffectorNode : public FieldImageStepAffectorNode {
public:
    static constexpr const char* kEffectName = "FieldDerivativeFeedbackShader.fx";

    FieldDerivativeFeedbackAffectorNode();

    void ReleaseFrameResources() override;
    void Apply2D(RenderContext* context, D3D11::RenderTarget** colour, D3D11::RenderTarget** velocity,
                 int32_t levelSet) override;
};

using FieldImageStepAffectorParameter = Scenegraph::Parameter<FieldImageStepAffectorNode>;
inline constexpr FieldImageStepAffectorParameter kFieldImageStepAffectorParameters[] = {
        FieldImageStepAffectorParameter{&FieldImageStepAffectorNode::m_amount, "Amount", "1"}.Feeds("AMOUNT"),
};
constexpr const auto& ParametersOf(const FieldImageStepAffectorNode*) { return kFieldImageStepAffectorParameters; }

// The two image-step affectors share their rows, over the run-time base of
// both, and drive any field affector; their node-graph colour is the
// fields' own.
using FieldImageStepRow = Scenegraph::PropertyRow<FieldImageStepAffectorNode>;
inline constexpr FieldImageStepRow kFieldImageStepRows[] = {
        FieldImageStepRow::Of("Attributes", kFieldImageStepAffectorParameters, &FieldImageStepAffectorNode::m_amount),
        FieldImageStepRow{"Attributes", "Iterations", "4"}.Copies(&FieldImageStepAffectorNode::m_iterations),
        FieldShaderRow<FieldImageStepAffectorNode>("Attributes"),
};

struct FieldReactionDiffusionAffectorNodeType : Scenegraph::NodeTypeDeclaration<FieldReactionDiffusionAffectorNode> {
    static constexpr Scenegraph::NodeTypeIdentity kIdentity{"4D026BE5-2BB5-44D9-97E2-97608F4577E8",
                                                            "Reaction-Diffusion",
                                                            "Reaction-Diffusion",
                                                            "WIP",
                                                            0x7733AA,
                                                            "FwdFieldReactionDiffusionAffectorNode"};
    static constexpr const char* kTypeName = "Field Reaction-Diffusion";
    static constexpr const char* kNodeName = "Reaction-Diffusion";
    static constexpr uint32_t kApplyTypeId = FieldAffectorNode::kTypeId;
    static constexpr int32_t kNodeColour = kIdentity.m_colour;
    static constexpr const auto& kFieldRows = kFieldImageStepRows;
};

struct FieldDerivativeFeedbackAffectorNodeType : Scenegraph::NodeTypeDeclaration<FieldDerivativeFeedbackAffectorNode> {
    static constexpr Scenegraph::NodeTypeIdentity kIdentity{"7DC6CFC9-CE15-4712-BCB5-E8CC634CFB61",
                                                            "Derivative Feedback",
                                                            "Derivative Feedback",
                                                            "Fields::Affectors",
                                                            0x7733AA,
                                                            "FwdFieldDerivativeFeedbackAffectorNode"};
    static constexpr const char* kTypeName = "Field Derivative Feedback";
    static constexpr const char* kNodeName = "Derivative Feedback";
    static constexpr uint32_t kApplyTypeId = FieldAffectorNode::kTypeId;
    static constexpr int32_t kNodeColour = kIdentity.m_colour;
    static constexpr const auto& kFieldRows = kFieldImageStepRows;
};

} // namespace Tessarine::Fwd
