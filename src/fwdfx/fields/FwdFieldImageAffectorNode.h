#pragma once
// "Image Affector" of fields: the image resource used when no linked node
// yields an image, the amount (an envelope), the blend mode, the bump-map
// switch and the "Shader" that replaces the affector's effect.

#include "fwd/fields/FieldImageAffectorNode.h"
#include "fwdfx/base/FwdBaseNode.h"

namespace Tessarine::FXBase {
class Resource;
}

namespace Tessarine::FwdFX {

class FwdFieldImageAffectorNode : public FwdBaseNode {
public:
    FwdFieldImageAffectorNode();
    ~FwdFieldImageAffectorNode() override;

    const char* GetTypeName() const override { return "Field Image Affector"; }
    void ApplyProperties(FXBase::RuntimeNode* target) override;

    Fwd::FieldImageAffectorNode& GetAffector() { return m_node; }

private:
    FXBase::Resource* m_colourImage = nullptr;
    FXBase::Resource* m_shader = nullptr;
    Fwd::FieldImageAffectorNode m_node;
};

} // namespace Tessarine::FwdFX
