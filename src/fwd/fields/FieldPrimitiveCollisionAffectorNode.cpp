/*
 * Deflects the velocity of a 2D or 3D field around an analytic obstacle and draws that obstacle's
 * outline in the viewport. Apply2D and Apply3D check the velocity resource, let Prepare choose the
 * effect and fill in its variables, then leave the drawing to FieldCollisionPass. The class effect
 * is shared between nodes and keeps the values set last, so Prepare has to run before each pass.
 * The outline path is separate and reads only the node's shape, radii and world matrix.
 */
#include "fwd/fields/FieldPrimitiveCollisionAffectorNode.h"

#include "core/math/Colour.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/VolumeTexture.h"
#include "fwd/fields/FieldGridPasses.h"
#include "fwd/fields/FieldCollisionPass.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/BoundingBoxDrawer.h"
#include "fwd/render/FeedParameters.h"
#include "fwd/render/ProcessShared.h"
#include "fwd/render/RenderContext.h"

namespace Tessarine::Fwd {

namespace {

BaseShader* g_primitiveCollisionEffect = nullptr;

[[maybe_unused]] const bool g_fieldPrimitiveCollisionAffectorParametersListed = Scenegraph::ListParameterTable(
        "FieldPrimitiveCollisionAffectorNode", kFieldPrimitiveCollisionAffectorParameters);

} // namespace

FieldPrimitiveCollisionAffectorNode::FieldPrimitiveCollisionAffectorNode()
{
    Scenegraph::DeclareParameters(*this, kFieldPrimitiveCollisionAffectorParameters);
}

FieldPrimitiveCollisionAffectorNode::~FieldPrimitiveCollisionAffectorNode()
{
    // m_classEffect stays null until the first Prepare, so a node that was never applied arrives
    // here without a reference.
    ReleaseShared(m_classEffect, g_primitiveCollisionEffect);
}

// Shapes with a flat form pass through: kTorus (3) becomes kRing (2), while kBox (4) stays 4. A
// number outside the enum is returned unchanged too.
int32_t FieldPrimitiveCollisionAffectorNode::ShapeIn2D(int32_t shape)
{
    if (shape == kSphere) return kCircle;
    if (shape == kTorus) return kRing;
    if (shape == kPlane) return kBox;
    return shape;
}

BaseShader* FieldPrimitiveCollisionAffectorNode::Prepare(RenderContext* context, const char* technique, int32_t shape)
{
    FieldGridPasses::TakeEffect(m_shaderInUse, m_classEffect, g_primitiveCollisionEffect, kEffectName);
    // The collision velocity has no Feeds name in the parameter table, so it is handed over here
    // with the matrix and the invert flag. The table feed below supplies the two radii.
    BaseShader* effect = FieldCollisionPass::Select(context, m_shaderInUse, technique, m_worldMatrix,
                                                    m_collisionVelocity.GetValue(), m_invertShape);
    if (!effect) return nullptr;
    FeedParameters(effect, *this, kFieldPrimitiveCollisionAffectorParameters);
    // Takes the argument rather than m_shapeType, because Apply2D passes the flattened shape.
    effect->SetInt("SHAPETYPE", shape);
    return effect;
}

void FieldPrimitiveCollisionAffectorNode::Apply2D(RenderContext* context, D3D11::RenderTarget** colour,
                                                  D3D11::RenderTarget** velocity, int32_t)
{
    // Only the velocity is required; colour goes on to the pass unchecked.
    if (!context || !velocity || !*velocity) return;
    BaseShader* effect = Prepare(context, "ApplyPrimitive2D", ShapeIn2D(m_shapeType));
    if (effect) FieldCollisionPass::Run2D(context, effect, GetQuad(), colour, velocity);
}

void FieldPrimitiveCollisionAffectorNode::Apply3D(RenderContext* context, D3D11::VolumeTexture** density,
                                                  D3D11::VolumeTexture** velocity, int32_t)
{
    if (!context || !velocity || !*velocity) return;
    BaseShader* effect = Prepare(context, "ApplyPrimitive3D", m_shapeType);
    if (effect) FieldCollisionPass::Run3D(context, effect, GetQuad(), density, velocity);
}

void FieldPrimitiveCollisionAffectorNode::DrawInViewport(Scenegraph::RenderContext* baseContext)
{
    auto* context = static_cast<RenderContext*>(baseContext);
    if (!context || !D3D11::RenderDevice::GetInstance()) return;
    if (!m_outlineDrawer) m_outlineDrawer = std::make_unique<BoundingBoxDrawer>();
    BoundingBoxDrawer& drawer = *m_outlineDrawer;
    const Core::Colour white(1.0f, 1.0f, 1.0f, 1.0f);
    // Scales evenly by a radius on top of the node's transform: 2 doubles each axis. The factors
    // must keep this order, since matrix products do not commute.
    auto scaled = [this](float radius) {
        Core::Matrix44 scale;
        scale.SetScale(radius, radius, radius);
        return scale * m_worldMatrix;
    };
    const float outer = m_radiusOuter.GetValue(), inner = m_radiusInner.GetValue();
    // Uses the shape as set, without ShapeIn2D, so a sphere acting on a 2D field is still outlined
    // as a sphere. A torus shows as two spheres, one per radius, and a plane ignores both radii.
    switch (m_shapeType) {
    case kCircle: drawer.Draw(context, drawer.m_circleLines, scaled(outer), white); break;
    case kSphere: drawer.Draw(context, drawer.m_sphereLines, scaled(outer), white); break;
    case kRing:
        drawer.Draw(context, drawer.m_circleLines, scaled(outer), white);
        drawer.Draw(context, drawer.m_circleLines, scaled(inner), white);
        break;
    case kTorus:
        drawer.Draw(context, drawer.m_sphereLines, scaled(outer), white);
        drawer.Draw(context, drawer.m_sphereLines, scaled(inner), white);
        break;
    case kBox: drawer.Draw(context, drawer.m_boxLines, scaled(outer), white); break;
    case kPlane: drawer.Draw(context, drawer.m_squareLines, m_worldMatrix, white); break;
    default: break;
    }
}

} // namespace Tessarine::Fwd
