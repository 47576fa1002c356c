/*
 * Turns the node's ordinary local transform into a camera placement on a sphere around the node's
 * position. The base class builds the local matrix first; its forward and up rows and its
 * translation are read, and the matrix is then replaced. Only unit axes are carried over, which is
 * how scale drops out.
 */
#include "scenegraph/cameras/OrbitCameraNode.h"

#include "core/math/MatrixFunctions.h"

namespace Tessarine::Scenegraph {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_orbitCameraNodeListed = ListParameterTable("OrbitCameraNode", kOrbitCameraNodeParameters);

} // namespace

namespace {

constexpr float kMinimumDistance = 0.001f;

Core::Vector3 Row(const Core::Matrix44& m, int row) { return Core::Vector3(m.m[row][0], m.m[row][1], m.m[row][2]); }

// A zero axis, as from a zero scale, is returned unchanged instead of being divided by its length.
Core::Vector3 NormalisedUnlessZero(Core::Vector3 v)
{
    const float length = v.Length();
    return length != 0.0f ? v * (1.0f / length) : v;
}

} // namespace

OrbitCameraNode::OrbitCameraNode() { NameParameters(*this, kOrbitCameraNodeParameters); }

OrbitCameraNode::~OrbitCameraNode() = default;

void OrbitCameraNode::UpdateLocalTransform(BaseNode* parent)
{
    Node::UpdateLocalTransform(parent);
    const Core::Vector3 forward = NormalisedUnlessZero(Row(m_localMatrix, 2));
    const Core::Vector3 up = NormalisedUnlessZero(Row(m_localMatrix, 1));
    const float value = m_distance.GetValue();
    // Zero, negative and NaN distances all become 0.001, since a look-at needs eye and target
    // apart.
    const float d = value > kMinimumDistance ? value : kMinimumDistance;

    Core::Matrix44 view;
    view.SetLookAt(Core::Vector3(0, 0, 0), forward * -d, up);
    Core::Matrix44 placement;
    placement.SetInverse(view, false, nullptr);
    const Core::Vector3 position = Core::MatrixGetTranslation(m_localMatrix);
    // The look-at was built around the origin, so the node's position is added last: position (0,
    // 0, 5), forward +z and distance 10 put the camera at (0, 0, -5).
    Core::MatrixSetTranslation(placement, Core::MatrixGetTranslation(placement) + position);
    m_localMatrix = placement;
}

} // namespace Tessarine::Scenegraph
