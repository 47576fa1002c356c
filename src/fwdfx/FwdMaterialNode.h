#pragma once
// "Material": a material of the document that geometry nodes link to their
// "Material" input. Its material group drives the run-time material node's
// parameters; shading nodes below it extend the material's shader.

#include "fwd/MaterialNode.h"
#include "fwdfx/MaterialParametersTarget.h"
#include "fxbase/effect/MaterialNode.h"

namespace Tessarine::FwdFX {

class FwdMaterialNode : public FXBase::MaterialNode {
public:
    FwdMaterialNode();
    ~FwdMaterialNode() override;

    void ApplyProperties(FXBase::RuntimeNode* node) override;
    const char* GetTypeName() const override { return "Material"; }
    FXBase::MaterialTarget* GetMaterialNode() override { return &m_target; }

    Fwd::MaterialNode& GetRuntimeMaterial() { return m_node; }

private:
    Fwd::MaterialNode m_node;
    MaterialParametersTarget m_target{m_node.m_parameters};
};

} // namespace Tessarine::FwdFX
