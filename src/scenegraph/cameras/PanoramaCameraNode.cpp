/*
 * Fixes the lens for rendering cube faces: the angle and the refusal of the viewport's aspect hold
 * whatever the parameters say. Face orientation comes from the shared CubeFaceView helper.
 */
#include "scenegraph/cameras/PanoramaCameraNode.h"

#include "scenegraph/cameras/CubeFaceView.h"

#include <initializer_list>

namespace Tessarine::Scenegraph {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_panoramaCameraNodeListed =
        ListParameterTable("PanoramaCameraNode", kPanoramaCameraNodeParameters);

} // namespace

PanoramaCameraNode::PanoramaCameraNode() { NameParameters(*this, kPanoramaCameraNodeParameters); }

PanoramaCameraNode::~PanoramaCameraNode() = default;

uint32_t PanoramaCameraNode::GetTypeId() const { return kTypeId; }

bool PanoramaCameraNode::UsesViewportAspect() { return false; }

// Six square faces of 90 degrees meet edge to edge; a narrower angle would leave gaps, a wider one
// overlaps.
float PanoramaCameraNode::GetFieldOfViewDegrees() { return 90.0f; }

Core::Matrix44 PanoramaCameraNode::GetCubeFaceView(int32_t face) { return CubeFaceView(face); }

} // namespace Tessarine::Scenegraph
