#pragma once
// "Shatter Primitive 3D": a sphere, a box or a linked object broken into
// pieces by seeded cutting planes. The shape type is copied into the
// run-time ShatterPrimitive3DNode; cuts, pieces, grouping, seed and wall
// thickness go through its setters, which rebuild the pieces only when a
// value changes. Embeds a "Material" group (the own material of both the
// outer surface and the cut faces).

#include "fwd/geometry/ShatterPrimitive3DNode.h"
#include "fwdfx/base/FwdBaseNode.h"
#include "fxbase/effect/MaterialPropertyGroup.h"

namespace Tessarine::FwdFX {

class FwdShatterPrimitive3DNode : public FwdBaseNode {
public:
    FwdShatterPrimitive3DNode();
    ~FwdShatterPrimitive3DNode() override;

    void ApplyProperties(FXBase::RuntimeNode* target) override;
    bool DescribeProperty(FXBase::PropertyRequest& request) override;
    int OnPropertyChanged(FXBase::Property* property) override;
    const char* GetTypeName() const override { return "Shatter 3D"; }

    Fwd::ShatterPrimitive3DNode& GetShatterNode() { return m_node; }

private:
    Fwd::ShatterPrimitive3DNode m_node;
    int32_t m_numCuts = 30;
    int32_t m_numPieces = 100;
    int32_t m_groupingMethod = 0;
    int32_t m_seed = 0;
    float m_thickness = 0.04f;
    FXBase::MaterialPropertyGroup m_material;
};

} // namespace Tessarine::FwdFX
