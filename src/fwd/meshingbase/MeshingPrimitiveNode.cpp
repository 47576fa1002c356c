/*
 * Turns the animated sizes of one primitive shape into the values the generated shader reads and
 * into a box for the editor view. The shape and fill mode go into the generator's record and so
 * decide the shader text, while the sizes are fetched anew through ShaderSize and need no
 * recompile. ShaderSize and BoundsSize read the same envelopes but pack them differently for each
 * shape, so a new shape needs a case in both.
 */
#include "fwd/meshingbase/MeshingPrimitiveNode.h"

#include "core/math/Colour.h"
#include "d3d11/RenderDevice.h"
#include "fwd/meshingbase/ProceduralShaderGenerator.h"
#include "fwd/render/BoundingBoxDrawer.h"
#include "fwd/render/RenderContext.h"

#include <cmath>

namespace Tessarine::Fwd {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_meshingPrimitiveNodeListed =
        Scenegraph::ListParameterTable("MeshingPrimitiveNode", kMeshingPrimitiveNodeParameters);

} // namespace

namespace {

// (x, y) / |(x, y)|, unchanged when the length is 0.
void MeshingPrimitiveNormalise(float x, float y, float* out)
{
    const float length = std::sqrt(x * x + y * y);
    out[0] = length > 0.0f ? x / length : x;
    out[1] = length > 0.0f ? y / length : y;
}

} // namespace

MeshingPrimitiveNode::MeshingPrimitiveNode() { Scenegraph::NameParameters(*this, kMeshingPrimitiveNodeParameters); }
MeshingPrimitiveNode::~MeshingPrimitiveNode() = default;

void MeshingPrimitiveNode::FillGeneratorRecord(MeshingNodeRecord& record) const
{
    // ProceduralShaderGenerator reads option0 as the fill mode and option1 as the shape. Both are
    // compared when it looks for changes, so altering either one rebuilds the shader text.
    record.option0 = m_fillMode;
    record.option1 = m_primitiveType;
}

void MeshingPrimitiveNode::ShaderSize(float out[4]) const
{
    out[0] = out[1] = out[2] = out[3] = 0.0f;
    switch (m_primitiveType) {
    case kSphere:
        out[0] = m_sphereRadius.GetValue();
        break;
    case kCylinder:
        out[0] = m_cylinderRadius.GetValue();
        out[1] = m_cylinderHeight.GetValue();
        break;
    case kCone:
        // The slope's unit direction from the apex down to the rim, over a height of 2. A base
        // radius of 1 gives about (0.447, -0.894).
        MeshingPrimitiveNormalise(m_coneBaseRadius.GetValue(), -2.0f, out);
        break;
    case kPyramid:
        MeshingPrimitiveNormalise(m_pyramidSizeX.GetValue(), -2.0f, out);
        MeshingPrimitiveNormalise(m_pyramidSizeZ.GetValue(), -2.0f, out + 2);
        break;
    case kTorus:
        out[0] = m_torusInnerRadius.GetValue();
        out[1] = m_torusOuterRadius.GetValue();
        break;
    // Box, and plane too, whose fragment does not read the size. The bevel is taken off here
    // because the shader adds it back as a rounding radius: size 1 with bevel 0.2 is sent as 0.8
    // and 0.2.
    default: {
        const float bevel = m_boxBevelRadius.GetValue();
        out[0] = m_boxSizeX.GetValue() - bevel;
        out[1] = m_boxSizeY.GetValue() - bevel;
        out[2] = m_boxSizeZ.GetValue() - bevel;
        out[3] = bevel;
        break;
    }
    }
}

void MeshingPrimitiveNode::BoundsSize(float out[3]) const
{
    // Axes that a shape does not set keep 1, such as the height of a cone or pyramid, which runs
    // from -1 to 1.
    out[0] = out[1] = out[2] = 1.0f;
    switch (m_primitiveType) {
    case kBox:
        out[0] = m_boxSizeX.GetValue();
        out[1] = m_boxSizeY.GetValue();
        out[2] = m_boxSizeZ.GetValue();
        break;
    case kCylinder:
        out[0] = out[2] = m_cylinderRadius.GetValue();
        out[1] = m_cylinderHeight.GetValue();
        break;
    case kSphere:
        out[0] = out[1] = out[2] = m_sphereRadius.GetValue();
        break;
    case kPlane:
        out[0] = m_boxSizeX.GetValue();
        out[1] = 0.0001f;
        out[2] = m_boxSizeZ.GetValue();
        break;
    case kCone:
        out[0] = out[2] = m_coneBaseRadius.GetValue();
        break;
    case kPyramid:
        out[0] = m_pyramidSizeX.GetValue();
        out[2] = m_pyramidSizeZ.GetValue();
        break;
    case kTorus:
        out[0] = out[2] = m_torusOuterRadius.GetValue();
        break;
    default:
        break;
    }
}

void MeshingPrimitiveNode::DrawInViewport(Scenegraph::RenderContext* sceneContext)
{
    if (!sceneContext || !D3D11::RenderDevice::GetInstance()) return;
    auto* context = static_cast<RenderContext*>(sceneContext);
    if (!m_boundsDrawer) m_boundsDrawer = std::make_unique<BoundingBoxDrawer>();
    float size[3];
    BoundsSize(size);
    Core::Matrix44 scale;
    scale.SetScale(size[0], size[1], size[2]);
    // The scale comes first in the product, so the unit box is sized in the node's own space
    // before it is placed in the world.
    const Core::Matrix44 world = scale * m_worldMatrix;
    const Core::Colour colour(1.0f, 1.0f, 1.0f, 0.8f);
    // A drawer made before the device makes its shapes at its first draw.
    if (!m_boundsDrawer->m_boxLines) m_boundsDrawer->Draw(context, nullptr, world, colour);
    m_boundsDrawer->Draw(context, m_boundsDrawer->m_boxLines, world, colour);
}

} // namespace Tessarine::Fwd
