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
//
// Both are declared by their catalogue rows (GeometryTypeOf); the embedded
// groups, the page's answers and the connection rule are their own.

#include "fwd/geometry/Primitive2DNode.h"
#include "fwd/geometry/Primitive3DNode.h"
#include "fwdfx/base/FwdBaseNode.h"
#include "fwdfx/geometry/GeometryTypeOf.h"
#include "fxbase/effect/LineMaterialPropertyGroup.h"
#include "fxbase/effect/MaterialPropertyGroup.h"

namespace Tessarine::FwdFX {

// The shape type, which the apply step hands the run-time node.
struct Shape3DValues {
    int32_t m_shapeType = 0;
};

// A document-side class for answers of its own, values it keeps itself, an
// apply step of its own, property changes it handles, hooks of its own.
class FwdPrimitive3DNode : public GeometryTypeOf<FwdPrimitive3DNode, Fwd::Primitive3DNode, Shape3DValues> {
public:
    using N = Fwd::Primitive3DNode;
    using V = Shape3DValues;
    using Row = FXBase::PropertyRow<N, V>;
    static constexpr const char* kClassId = "5C4F85F2-C5EE-491A-94C6-2403EC4F6297";
    static constexpr int32_t kColour = 0xCCAA99;
    static const Row kRows[];

    FwdPrimitive3DNode();

    void ApplyProperties(FXBase::RuntimeNode* target) override;
    bool DescribeProperty(FXBase::PropertyRequest& request) override;
    int OnPropertyChanged(FXBase::Property* property) override;
    bool CanConnectFrom(FXBase::Node* other) override;
    // Its shape is drawn afresh each frame, unless a shader of the
    // document's own draws it (it may keep what it writes).
    bool DrawsAfreshEachFrame() const override { return !m_material.GetResource("Shader"); }

    Fwd::Primitive3DNode& GetPrimitiveNode() { return m_node; }

private:
    FXBase::LineMaterialPropertyGroup m_lines;
    FXBase::MaterialPropertyGroup m_material;
};

// A document-side class for answers of its own, an apply step of its own,
// property changes it handles.
class FwdPrimitive2DNode : public GeometryTypeOf<FwdPrimitive2DNode, Fwd::Primitive2DNode> {
public:
    using N = Fwd::Primitive2DNode;
    using Row = FXBase::PropertyRow<N>;
    static constexpr const char* kClassId = "7F41FCED-9CE1-44A1-BC74-89E1EAC5C6BF";
    static constexpr int32_t kColour = 0xCCAA99;
    static const Row kRows[];

    FwdPrimitive2DNode();

    void ApplyProperties(FXBase::RuntimeNode* target) override;
    bool DescribeProperty(FXBase::PropertyRequest& request) override;
    int OnPropertyChanged(FXBase::Property* property) override;

    Fwd::Primitive2DNode& GetPrimitiveNode() { return m_node; }

private:
    FXBase::MaterialPropertyGroup m_material;
};

} // namespace Tessarine::FwdFX
