#pragma once
// "Field Lighting": the document side of the post affector that lights a 3D
// field with the lights linked to "Lights".

#include "fwd/fields/FieldLightingNode.h"
#include "fwdfx/base/FwdBaseModifier.h"
#include "fwdfx/base/PropertyAnswers.h"

namespace Tessarine::FXBase {
class Resource;
}

namespace Tessarine::FwdFX {

// The mixing modes of the field lighting post affectors ("Replace" ...
// "Multiply").
const std::vector<PropertyChoice>& FieldPostBlendChoices();

class FwdFieldLightingNode : public FwdBaseModifier {
public:
    FwdFieldLightingNode();
    ~FwdFieldLightingNode() override;

    const char* GetTypeName() const override { return "Field Lighting"; }
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    bool DescribeProperty(FXBase::PropertyRequest& request) override;

    Fwd::FieldLightingNode& GetLightingNode() { return m_node; }

private:
    float m_blendAmount = 1.0f;
    int32_t m_blendMode = 0;
    float m_shadowDensity = 1.0f;
    FXBase::Resource* m_shader = nullptr;
    Fwd::FieldLightingNode m_node;
};

} // namespace Tessarine::FwdFX
