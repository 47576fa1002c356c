#pragma once
// "Multi Material": two linked materials on one surface, mixed by a
// selection image ("Select Image", or a node linked to "Select Texture")
// with a threshold and a sharpness, optionally only near a falloff node.
// Drawing nodes take it wherever they take a material.

#include "fwd/shading/MultiMaterialSelectNode.h"
#include "fwdfx/base/FwdBaseModifier.h"

namespace Tessarine::FXBase {
class Resource;
}

namespace Tessarine::FwdFX {

class FwdMultiMaterialSelectNode : public FwdBaseModifier {
public:
    static const char* const kClassId;

    FwdMultiMaterialSelectNode();
    ~FwdMultiMaterialSelectNode() override;

    void ApplyProperties(FXBase::RuntimeNode* target) override;
    const char* GetTypeName() const override { return "Multi Material"; }

    Fwd::MultiMaterialSelectNode& GetSelectNode() { return m_node; }

private:
    Fwd::MultiMaterialSelectNode m_node;
    FXBase::Resource* m_selectImage = nullptr;
};

} // namespace Tessarine::FwdFX
