#pragma once
// The procedural shape node types.
//
// "Shape 3D": a solid or line shape (sphere, box, plane, cylinder, line,
// line array, curved plane, circle, ring) placed in the 3D scene. The shape
// settings are copied into the run-time Primitive3DNode, which rebuilds its
// mesh only when one of them changes; the rendering settings drive its
// envelopes. Embeds a "Lines" and a "Material" group.
//
// "Shape 2D": a flat shape with a soft edge (circle, ring, box, rounded
// box, box with a hole, line, chevron); its settings drive the run-time
// Primitive2DNode. Embeds a "Material" group.

#include "fwd/geometry/Primitive2DNode.h"
#include "fwd/geometry/Primitive3DNode.h"
#include "fwdfx/base/FwdBaseNode.h"
#include "fxbase/effect/LineMaterialPropertyGroup.h"
#include "fxbase/effect/MaterialPropertyGroup.h"

namespace Tessarine::FwdFX {

class FwdPrimitive3DNode : public FwdBaseNode {
public:
    FwdPrimitive3DNode();
    ~FwdPrimitive3DNode() override;

    void ApplyProperties(FXBase::RuntimeNode* target) override;
    bool DescribeProperty(FXBase::PropertyRequest& request) override;
    int OnPropertyChanged(FXBase::Property* property) override;
    bool CanConnectFrom(FXBase::Node* other) override;
    const char* GetTypeName() const override { return "Shape 3D"; }

    Fwd::Primitive3DNode& GetPrimitiveNode() { return m_node; }

private:
    Fwd::Primitive3DNode m_node;
    int32_t m_shapeType = 0;
    FXBase::LineMaterialPropertyGroup m_lines;
    FXBase::MaterialPropertyGroup m_material;
};

class FwdPrimitive2DNode : public FwdBaseNode {
public:
    FwdPrimitive2DNode();
    ~FwdPrimitive2DNode() override;

    void ApplyProperties(FXBase::RuntimeNode* target) override;
    bool DescribeProperty(FXBase::PropertyRequest& request) override;
    int OnPropertyChanged(FXBase::Property* property) override;
    const char* GetTypeName() const override { return "Shape 2D"; }

    Fwd::Primitive2DNode& GetPrimitiveNode() { return m_node; }

private:
    Fwd::Primitive2DNode m_node;
    FXBase::MaterialPropertyGroup m_material;
};

} // namespace Tessarine::FwdFX
