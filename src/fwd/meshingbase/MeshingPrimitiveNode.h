#pragma once
// A box, cylinder, sphere, plane, cone, pyramid or torus of a meshing tree.
// The node holds the animated sizes; the shape is a few lines the shader
// generator writes (GeneratePrimitiveCode) and the values it sets each frame.

#include "scenegraph/Parameter.h"
#include "fwd/meshingbase/MeshingBaseNode.h"

#include <memory>

namespace Tessarine::Fwd {

class BoundingBoxDrawer;

class MeshingPrimitiveNode : public Scenegraph::WithParameters<MeshingPrimitiveNode, MeshingBaseNode> {
public:
    static constexpr uint32_t kTypeId = Core::DerivedTypeId(MeshingBaseNode::kTypeId, MeshingKindFactor::kPrimitive);

    enum Shape : int32_t { kBox = 0, kCylinder, kSphere, kPlane, kCone, kPyramid, kTorus };
    enum FillMode : int32_t { kFilled = 0, kShell = 1 };

    MeshingPrimitiveNode();
    ~MeshingPrimitiveNode() override;

    uint32_t GetTypeId() const override { return kTypeId; }
    void FillGeneratorRecord(MeshingNodeRecord& record) const override;
    // Draws the shape's bounds as a box (white, alpha 0.8).
    void DrawInViewport(Scenegraph::RenderContext* context) override;
    // The half-size of the bounds box of the current shape and values.
    void BoundsSize(float out[3]) const;
    // The size value of the shape as the shader reads it (four floats, the
    // first one, two or four used).
    void ShaderSize(float out[4]) const;

    int32_t m_primitiveType = kBox;
    int32_t m_fillMode = kFilled;
    Scenegraph::Envelope m_shellThickness;
    Scenegraph::Envelope m_cylinderRadius;
    Scenegraph::Envelope m_cylinderHeight;
    Scenegraph::Envelope m_sphereRadius;
    Scenegraph::Envelope m_boxSizeX;
    Scenegraph::Envelope m_boxSizeY;
    Scenegraph::Envelope m_boxSizeZ;
    Scenegraph::Envelope m_boxBevelRadius;
    Scenegraph::Envelope m_coneBaseRadius;
    Scenegraph::Envelope m_pyramidSizeX;
    Scenegraph::Envelope m_pyramidSizeZ;
    Scenegraph::Envelope m_torusInnerRadius;
    Scenegraph::Envelope m_torusOuterRadius;

private:
    std::unique_ptr<BoundingBoxDrawer> m_boundsDrawer; // made on the first editor draw
};

inline constexpr Scenegraph::Parameter<MeshingPrimitiveNode> kMeshingPrimitiveNodeParameters[] = {
        {&MeshingPrimitiveNode::m_shellThickness, "Shell Thickness", "0.05"},
        {&MeshingPrimitiveNode::m_sphereRadius, "Sphere Radius", "1"},
        {&MeshingPrimitiveNode::m_boxSizeX, "Box Size X", "1"},
        {&MeshingPrimitiveNode::m_boxSizeY, "Box Size Y", "1"},
        {&MeshingPrimitiveNode::m_boxSizeZ, "Box Size Z", "1"},
        {&MeshingPrimitiveNode::m_cylinderRadius, "Cylinder Radius", "1"},
        {&MeshingPrimitiveNode::m_cylinderHeight, "Cylinder Height", "1"},
        {&MeshingPrimitiveNode::m_coneBaseRadius, "Cone Base Radius", "1"},
        {&MeshingPrimitiveNode::m_pyramidSizeX, "Pyramid Size X", "1"},
        {&MeshingPrimitiveNode::m_pyramidSizeZ, "Pyramid Size Z", "1"},
        {&MeshingPrimitiveNode::m_torusInnerRadius, "Torus Inner Radius", "0.25"},
        {&MeshingPrimitiveNode::m_torusOuterRadius, "Torus Outer Radius", "0.75"},
        {&MeshingPrimitiveNode::m_boxBevelRadius, "Box Bevel Radius"},
};
constexpr const auto& ParametersOf(const MeshingPrimitiveNode*) { return kMeshingPrimitiveNodeParameters; }

} // namespace Tessarine::Fwd
