#pragma once
// "Field Shadow": the document side of the post affector that self-shadows
// a field along an axis and, optionally, casts the shadow onto the scene's
// solid objects.

#include "fwd/fields/FieldShadowNode.h"
#include "fwdfx/base/FwdBaseModifier.h"

namespace Tessarine::FXBase {
class Resource;
}

namespace Tessarine::FwdFX {

class FwdFieldShadowNode : public FwdBaseModifier {
public:
    FwdFieldShadowNode();
    ~FwdFieldShadowNode() override;

    const char* GetTypeName() const override { return "Field Shadow"; }
    void ApplyProperties(FXBase::RuntimeNode* target) override;

    Fwd::FieldShadowNode& GetShadowNode() { return m_node; }

private:
    float m_tintColour[4] = {0.5f, 0.5f, 0.5f, 0.0f};
    int32_t m_lightDirection = 3;
    float m_temperatureColour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    FXBase::Resource* m_shader = nullptr;
    Fwd::FieldShadowNode m_node;
};

} // namespace Tessarine::FwdFX
