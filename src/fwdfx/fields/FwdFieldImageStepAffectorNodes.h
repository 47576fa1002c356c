#pragma once
// "Reaction-Diffusion" and "Derivative Feedback": the document sides of the
// two 2D field affectors that rewrite a field layer with an iterated
// image-processing step. Both declare "Amount" (an envelope), "Iterations"
// and "Shader" (a resource that replaces the affector's own effect).

#include "fwd/fields/FieldImageStepAffectorNodes.h"
#include "fwdfx/base/FwdBaseNode.h"
#include "fwdfx/fields/FieldTypeOf.h"

namespace Tessarine::FwdFX {

// One type over its run-time affector, the rows shared by both.
// Still a template of its own: its rows are one table over the run-time base both image-step types
// share.
template <class Self, class Affector>
class FwdFieldImageStepAffectorType : public FieldTypeOf<Self, FwdBaseNode, Affector> {
public:
    using StepRow = FXBase::PropertyRow<Fwd::FieldImageStepAffectorNode, FieldShaderOwner>;
    static constexpr uint32_t kApplyTypeId = Fwd::FieldAffectorNode::kTypeId;
    static constexpr StepRow kRows[] = {
            StepRow::Of("Attributes", Fwd::kFieldImageStepAffectorParameters,
                        &Fwd::FieldImageStepAffectorNode::m_amount),
            StepRow{"Attributes", "Iterations", "4"}.Copies(&Fwd::FieldImageStepAffectorNode::m_iterations),
            FieldTypeOf<Self, FwdBaseNode, Affector>::template ShaderRow<StepRow>("Attributes"),
    };

    FwdFieldImageStepAffectorType() { this->SetColour(0x7733AA); }

    Affector& GetAffector() { return this->m_node; }
};

class FwdFieldReactionDiffusionAffectorNode
    : public FwdFieldImageStepAffectorType<FwdFieldReactionDiffusionAffectorNode,
                                           Fwd::FieldReactionDiffusionAffectorNode> {
public:
    static constexpr const char* kClassId = "4D026BE5-2BB5-44D9-97E2-97608F4577E8";
    static constexpr const char* kTypeName = "Field Reaction-Diffusion";
    static constexpr const char* kNodeName = "Reaction-Diffusion";
};

class FwdFieldDerivativeFeedbackAffectorNode
    : public FwdFieldImageStepAffectorType<FwdFieldDerivativeFeedbackAffectorNode,
                                           Fwd::FieldDerivativeFeedbackAffectorNode> {
public:
    static constexpr const char* kClassId = "7DC6CFC9-CE15-4712-BCB5-E8CC634CFB61";
    static constexpr const char* kTypeName = "Field Derivative Feedback";
    static constexpr const char* kNodeName = "Derivative Feedback";
};

} // namespace Tessarine::FwdFX
