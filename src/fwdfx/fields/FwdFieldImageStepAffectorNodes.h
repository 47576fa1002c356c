#pragma once
// "Reaction-Diffusion" and "Derivative Feedback": the document sides of the
// two 2D field affectors that rewrite a field layer with an iterated
// image-processing step. Both register "Amount" (an envelope), "Iterations"
// and "Shader" (a resource that replaces the affector's own effect).

#include "fwd/fields/FieldImageStepAffectorNodes.h"
#include "fwdfx/base/FwdBaseNode.h"
#include "fxbase/effect/PropertyRows.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FXBase {
class Resource;
}

namespace Tessarine::FwdFX {

// The rows both types declare, applied to their run-time node.
class FwdFieldImageStepSettings {
public:
    void AddProperties(FwdBaseNode& node);
    void Apply(FwdBaseNode& node, Fwd::FieldImageStepAffectorNode& affector) const;

private:
    FXBase::Resource* m_shader = nullptr;
    FXBase::PropertyRowsOf<Fwd::FieldImageStepAffectorNode, FwdFieldImageStepSettings>* m_rows = nullptr;
};

// One type over its run-time affector; the node takes the type's name.
template <class Affector>
class FwdFieldImageStepAffectorType : public FwdBaseNode {
public:
    ~FwdFieldImageStepAffectorType() override { BindSceneNode(nullptr); }

    void ApplyProperties(FXBase::RuntimeNode* target) override
    {
        FwdBaseNode::ApplyProperties(target);
        m_settings.Apply(*this, FXBase::ApplyTargetOf<Affector>(target, m_node, Fwd::FieldAffectorNode::kTypeId));
    }

    Affector& GetAffector() { return m_node; }

protected:
    explicit FwdFieldImageStepAffectorType(const char* name) : FwdBaseNode(name)
    {
        BindSceneNode(&m_node);
        SetName(name);
        m_node.SetName(name);
        m_settings.AddProperties(*this);
    }

private:
    FwdFieldImageStepSettings m_settings;
    Affector m_node;
};

class FwdFieldReactionDiffusionAffectorNode
    : public FwdFieldImageStepAffectorType<Fwd::FieldReactionDiffusionAffectorNode> {
public:
    FwdFieldReactionDiffusionAffectorNode() : FwdFieldImageStepAffectorType("Reaction-Diffusion") {}
    const char* GetTypeName() const override { return "Field Reaction-Diffusion"; }
};

class FwdFieldDerivativeFeedbackAffectorNode
    : public FwdFieldImageStepAffectorType<Fwd::FieldDerivativeFeedbackAffectorNode> {
public:
    FwdFieldDerivativeFeedbackAffectorNode() : FwdFieldImageStepAffectorType("Derivative Feedback") {}
    const char* GetTypeName() const override { return "Field Derivative Feedback"; }
};

} // namespace Tessarine::FwdFX
