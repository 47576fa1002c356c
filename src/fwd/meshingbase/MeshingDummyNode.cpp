#include "fwd/meshingbase/MeshingDummyNode.h"

namespace Tessarine::Fwd {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_meshingDummyNodeListed =
        Scenegraph::ListParameterTable("MeshingDummyNode", kMeshingDummyNodeParameters);

} // namespace

MeshingDummyNode::MeshingDummyNode() { Scenegraph::NameParameters(*this, kMeshingDummyNodeParameters); }

} // namespace Tessarine::Fwd
