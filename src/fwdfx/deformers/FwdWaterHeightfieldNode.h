#pragma once
// "Water 2D Heightfield": a plane of water whose ripples the shared
// interaction grid drives and the height-field solver simulates. The node
// type embeds one run-time water node and pushes its properties into it:
// the render and solver effects, the colour image and colour, and the
// simulation envelopes.

#include "fwd/deformers/WaterHeightfieldNode.h"
#include "fwdfx/base/FwdBaseNode.h"
#include "fxbase/effect/PropertyRows.h"

namespace Tessarine::FXBase {
class Resource;
}

namespace Tessarine::FwdFX {

class FwdWaterHeightfieldNode : public FwdBaseNode {
public:
    FwdWaterHeightfieldNode();
    ~FwdWaterHeightfieldNode() override;

    const char* GetTypeName() const override { return "Water 2D Heightfield"; }
    void ApplyProperties(FXBase::RuntimeNode* target) override;

    Fwd::WaterHeightfieldNode& GetWaterNode() { return m_node; }

private:
    Fwd::WaterHeightfieldNode m_node;
    FXBase::Resource* m_shader = nullptr;
    FXBase::Resource* m_solverShader = nullptr;
    FXBase::Resource* m_colourImage = nullptr;
    float m_colour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    FXBase::PropertyRowsOf<Fwd::WaterHeightfieldNode, FwdWaterHeightfieldNode>* m_rows = nullptr;
};

} // namespace Tessarine::FwdFX
