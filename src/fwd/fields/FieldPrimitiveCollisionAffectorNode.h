#pragma once
// Primitive collision affector of fields and flow fields: an analytic
// obstacle (circle, sphere, ring, torus, box or plane, optionally inverted)
// placed by the affector's transform relative to the field. Outside it the
// velocity is untouched; in a shell one cell deep just inside its surface the
// part of the velocity that points into it is reflected and the result
// scaled by "Collision Velocity"; deeper inside the velocity stops. Each call
// writes a new velocity resource and gives the old one back to the cache.

#include "fwd/fields/FieldAffectorNode.h"
#include "fwd/fields/FieldNodeTypeDeclaration.h"
#include "scenegraph/Parameter.h"

#include <cstdint>
#include <memory>

namespace Tessarine::Fwd {

class BaseShader;
class BoundingBoxDrawer;

class FieldPrimitiveCollisionAffectorNode
    : public Scenegraph::WithParameters<FieldPrimitiveCollisionAffectorNode, FieldAffectorNode> {
public:
    static constexpr const char* kEffectName = "FieldPrimitiveCollisionAffectorShader.fx";
    enum Shape : int32_t { kCircle = 0, kSphere = 1, kRing = 2, kTorus = 3, kBox = 4, kPlane = 5 };

    FieldPrimitiveCollisionAffectorNode();
    ~FieldPrimitiveCollisionAffectorNode() override;

    void DrawInViewport(Scenegraph::RenderContext* context) override;

    void Apply2D(RenderContext* context, D3D11::RenderTarget** colour, D3D11::RenderTarget** velocity,
                 int32_t levelSet) override;
    void Apply3D(RenderContext* context, D3D11::VolumeTexture** density, D3D11::VolumeTexture** velocity,
                 int32_t levelSet) override;

    // A 2D field has no sphere, torus or plane: they act as circle, ring and box.
    static int32_t ShapeIn2D(int32_t shape);

    Scenegraph::Envelope m_collisionVelocity;
    Scenegraph::Envelope m_radiusOuter;
    Scenegraph::Envelope m_radiusInner;
    int32_t m_shapeType = kCircle;
    int32_t m_invertShape = 0;
    // The document's "Shader" or null; the class effect is taken when null.
    BaseShader* m_shaderInUse = nullptr;

private:
    // The effect with the technique selected and the shape's variables set;
    // null when there is none or it lacks the technique.
    BaseShader* Prepare(RenderContext* context, const char* technique, int32_t shape);

    BaseShader* m_classEffect = nullptr;                // one reference on the shared one
    std::unique_ptr<BoundingBoxDrawer> m_outlineDrawer; // made on first use
};

using FieldPrimitiveCollisionAffectorParameter = Scenegraph::Parameter<FieldPrimitiveCollisionAffectorNode>;
inline constexpr FieldPrimitiveCollisionAffectorParameter kFieldPrimitiveCollisionAffectorParameters[] = {
        {&FieldPrimitiveCollisionAffectorNode::m_collisionVelocity, "Collision Velocity", "1"},
        FieldPrimitiveCollisionAffectorParameter{&FieldPrimitiveCollisionAffectorNode::m_radiusOuter, "Radius Outer",
                                                 "1"}
                .Feeds("RADIUS0"),
        FieldPrimitiveCollisionAffectorParameter{&FieldPrimitiveCollisionAffectorNode::m_radiusInner, "Radius Inner",
                                                 "0.2"}
                .Feeds("RADIUS1"),
};
constexpr const auto& ParametersOf(const FieldPrimitiveCollisionAffectorNode*)
{
    return kFieldPrimitiveCollisionAffectorParameters;
}

struct FieldPrimitiveCollisionAffectorNodeType : Scenegraph::NodeTypeDeclaration<FieldPrimitiveCollisionAffectorNode> {
    using N = FieldPrimitiveCollisionAffectorNode;
    static constexpr Scenegraph::NodeTypeIdentity kIdentity{"0542AD5B-4F5A-4755-94EA-F4133216C28D",
                                                            "Primitive Collision Affector",
                                                            "Primitive Collision Affector",
                                                            "Fields::Affectors",
                                                            0x7733AA,
                                                            "FwdFieldPrimitiveCollisionAffectorNode"};
    static constexpr const char* kTypeName = "Field Primitive Collision Affector";
    static constexpr Scenegraph::PropertyChoice kShapes[] = {{0, "Circle"}, {1, "Sphere"}, {2, "Ring"},
                                                             {3, "Torus"},  {4, "Box"},    {5, "Plane"}};
    static constexpr Row kFieldRows[] = {
            Row{"Attributes", "Shape Type", "0"}.Copies(&N::m_shapeType).NumberedChoices(kShapes),
            Row::Of("Attributes", kFieldPrimitiveCollisionAffectorParameters, &N::m_collisionVelocity),
            Row::Of("Attributes", kFieldPrimitiveCollisionAffectorParameters, &N::m_radiusOuter),
            Row::Of("Attributes", kFieldPrimitiveCollisionAffectorParameters, &N::m_radiusInner),
            Row{"Attributes", "Invert Shape", "0"}
                    .Copies(&N::m_invertShape)
                    .Widget(Scenegraph::PropertyWidgets::WIDGET_CHECKBOX),
            FieldShaderRow<N>("Attributes"),
    };
};

} // namespace Tessarine::Fwd
