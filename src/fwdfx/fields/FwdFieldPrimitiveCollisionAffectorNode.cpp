/*
 * Exposes the shape, radii, collision velocity, invert switch and shader of a field collision
 * affector as properties. The constructor binds m_node and registers the rows against it; the
 * shape and invert rows copy straight into node members. The shader row is different: it keeps a
 * resource on this object, which ApplyProperties turns into a shader for the node it applies to.
 */
#include "fwdfx/fields/FwdFieldPrimitiveCollisionAffectorNode.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/PropertyRows.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

namespace {

constexpr const char* kCollisionAttributes = "Attributes";
// The numbers are what m_shapeType receives, so they must keep their meaning when entries are
// moved: "Box" is stored as 4. The primitive emitter's table uses the same numbers for these six
// shapes.
constexpr FXBase::PropertyChoice kCollisionShapes[] = {{0, "Circle"}, {1, "Sphere"}, {2, "Ring"},
                                                       {3, "Torus"},  {4, "Box"},    {5, "Plane"}};
using CollisionRow = FXBase::PropertyRow<Fwd::FieldPrimitiveCollisionAffectorNode, FwdFieldPrimitiveCollisionAffectorNode>;

} // namespace

FwdFieldPrimitiveCollisionAffectorNode::FwdFieldPrimitiveCollisionAffectorNode()
    : FwdBaseNode("Field Primitive Collision Affector")
{
    BindSceneNode(&m_node);
    SetName("Field Primitive Collision Affector");
    m_node.SetName("Field Primitive Collision Affector");
    using N = Fwd::FieldPrimitiveCollisionAffectorNode;
    constexpr const char* g = kCollisionAttributes;
    static const CollisionRow kRows[] = {
            CollisionRow{g, "Shape Type", "0"}.Copies(&N::m_shapeType).NumberedChoices(kCollisionShapes),
            CollisionRow::Of(g, Fwd::kFieldPrimitiveCollisionAffectorParameters, &N::m_collisionVelocity).Default("1"),
            CollisionRow::Of(g, Fwd::kFieldPrimitiveCollisionAffectorParameters, &N::m_radiusOuter).Default("1"),
            CollisionRow::Of(g, Fwd::kFieldPrimitiveCollisionAffectorParameters, &N::m_radiusInner).Default("0.2"),
            CollisionRow{g, "Invert Shape", "0"}.Copies(&N::m_invertShape).Widget(FXBase::PropertyRequest::WIDGET_CHECKBOX),
            CollisionRow{g, "Shader", "0"}
                    .Keeps(&FwdFieldPrimitiveCollisionAffectorNode::m_shader)
                    .Accepts(kShaderResourceTypes),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node);
}

FwdFieldPrimitiveCollisionAffectorNode::~FwdFieldPrimitiveCollisionAffectorNode()
{
    // The binding refers to a member of this object, so it is cleared before that member is
    // destroyed.
    BindSceneNode(nullptr);
}

void FwdFieldPrimitiveCollisionAffectorNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    // The result is a reference, with m_node supplied for the call to use, so there is no null
    // case to handle here.
    auto& node = FXBase::ApplyTargetOf<Fwd::FieldPrimitiveCollisionAffectorNode>(target, m_node);
    node.m_shaderInUse = ShaderResource::GetShaderOf(m_shader);
}

} // namespace Tessarine::FwdFX
