#pragma once
// "Water Ripple Deformer": the document side of the deformer that shows an
// image through rippling water. The six float properties drive its
// envelopes; "Trigger Source Channel" picks a linked field's velocities (0)
// or colours; "Width" and "Height" override the grid size (each kept within
// [0, 8192]); "Shader" replaces the water solver's effect.

#include "fwd/fields/FieldWaterRippleAffectorNode.h"
#include "fwdfx/base/FwdBaseNode.h"

namespace Tessarine::FXBase {
class Resource;
}

namespace Tessarine::FwdFX {

class FwdWaterRippleAffectorNode : public FwdBaseNode {
public:
    FwdWaterRippleAffectorNode();
    ~FwdWaterRippleAffectorNode() override;

    const char* GetTypeName() const override { return "Field Water Ripple Affector"; }
    void ApplyProperties(FXBase::RuntimeNode* target) override;

    Fwd::FieldWaterRippleAffectorNode& GetRipples() { return m_node; }

private:
    Fwd::FieldWaterRippleAffectorNode m_node;
    int m_width = 0;
    int m_height = 0;
    FXBase::Resource* m_shader = nullptr;
};

} // namespace Tessarine::FwdFX
