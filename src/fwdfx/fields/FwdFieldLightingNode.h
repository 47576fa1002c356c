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
inline constexpr PropertyChoice kFieldPostBlendModes[] = {
        {0, "Replace"}, {1, "Linear Blend"}, {2, "Additive"}, {3, "Subtractive"}, {4, "Multiply"}};

class FwdFieldLightingNode : public FwdBaseModifier {
public:
    FwdFieldLightingNode();
    ~FwdFieldLightingNode() override;

    const char* GetTypeName() const override { return "Field Lighting"; }
    void ApplyProperties(FXBase::RuntimeNode* target) override;

    Fwd::FieldLightingNode& GetLightingNode() { return m_node; }

private:
    FXBase::Resource* m_shader = nullptr;
    Fwd::FieldLightingNode m_node;
};

} // namespace Tessarine::FwdFX
