#pragma once
// "Custom Shader Post Effect": runs the effect of the "Shader" resource over
// the layer's image. The effect's scalar variables (as the run-time node
// chooses them) appear as float properties of the group "Shader
// Parameters", each bound to the run-time envelope of its name, so the
// document can animate them. A change of "Shader" rebuilds the group: a
// parameter whose name the new effect still has keeps its property object
// (value, keyframes and modifiers), the others go, new ones start at 0;
// an effect without parameters leaves no group.
//
// The rebuild replaces the run-time envelopes: the views the document held
// of the old ones are dropped first and every kept property is bound to its
// new envelope straight after.

#include "fwd/postfx/CustomShaderPostProcess.h"
#include "fwdfx/postfx/FwdBasePostProcessNode.h"

namespace Tessarine::FXBase {
class PropertyGroup;
}

namespace Tessarine::FwdFX {

// A document-side class for values it keeps itself, an apply step of its own.
class FwdCustomShaderPostFXNode : public FwdBasePostProcessNode {
public:
    static constexpr const char* kParameterGroup = "Shader Parameters";

    FwdCustomShaderPostFXNode();
    ~FwdCustomShaderPostFXNode() override;

    void ApplyProperties(FXBase::RuntimeNode* target) override;
    int OnPropertyChanged(FXBase::Property* property) override;

    Fwd::CustomShaderPostProcess& GetPostProcess() { return m_node; }

private:
    // The "Shader Parameters" group rebuilt from the run-time parameters.
    void RebuildParameterGroup();
    // Each run-time parameter envelope bound to its property of the group.
    void BindParameters(Fwd::CustomShaderPostProcess& node);

    Fwd::CustomShaderPostProcess m_node;
    // The group the last rebuild took out of the manager (one reference).
    FXBase::PropertyGroup* m_oldParameterGroup = nullptr;
};

} // namespace Tessarine::FwdFX
