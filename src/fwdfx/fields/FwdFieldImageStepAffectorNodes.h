#pragma once
// "Reaction-Diffusion" and "Derivative Feedback": the document sides of the
// two 2D field affectors that rewrite a field layer with an iterated
// image-processing step. Both register "Amount" (an envelope), "Iterations"
// and "Shader" (a resource that replaces the affector's own effect).

#include "fwd/fields/FieldImageStepAffectorNodes.h"
#include "fwdfx/base/FwdBaseNode.h"

#include <cstdint>

namespace Tessarine::FXBase {
class Resource;
}

namespace Tessarine::FwdFX {

// The properties both types register, bound into their run-time node.
class FwdFieldImageStepSettings {
public:
    void AddProperties(FwdBaseNode& node);
    void Apply(FwdBaseNode& node, Fwd::FieldImageStepAffectorNode& affector) const;
    static bool Describe(FXBase::PropertyRequest& request);

private:
    float m_amount = 1.0f;
    int32_t m_iterations = 4;
    FXBase::Resource* m_shader = nullptr;
};

class FwdFieldReactionDiffusionAffectorNode : public FwdBaseNode {
public:
    FwdFieldReactionDiffusionAffectorNode();
    ~FwdFieldReactionDiffusionAffectorNode() override;

    const char* GetTypeName() const override { return "Field Reaction-Diffusion"; }
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    bool DescribeProperty(FXBase::PropertyRequest& request) override;

    Fwd::FieldReactionDiffusionAffectorNode& GetAffector() { return m_node; }

private:
    FwdFieldImageStepSettings m_settings;
    Fwd::FieldReactionDiffusionAffectorNode m_node;
};

class FwdFieldDerivativeFeedbackAffectorNode : public FwdBaseNode {
public:
    FwdFieldDerivativeFeedbackAffectorNode();
    ~FwdFieldDerivativeFeedbackAffectorNode() override;

    const char* GetTypeName() const override { return "Field Derivative Feedback"; }
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    bool DescribeProperty(FXBase::PropertyRequest& request) override;

    Fwd::FieldDerivativeFeedbackAffectorNode& GetAffector() { return m_node; }

private:
    FwdFieldImageStepSettings m_settings;
    Fwd::FieldDerivativeFeedbackAffectorNode m_node;
};

} // namespace Tessarine::FwdFX
