/*
 * Gives a modelling node neutral answers to the shader generator's questions, so that a kind
 * overrides just the hooks it needs and the rest leave the record, the grid data and the shader
 * values untouched.
 */
#include "fwd/meshingbase/MeshingBaseNode.h"

#include "fwd/meshingbase/ProceduralShaderGenerator.h"

namespace Tessarine::Fwd {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_meshingBaseNodeListed =
        Scenegraph::ListParameterTable("MeshingBaseNode", kMeshingBaseNodeParameters);

} // namespace

// Runs before a derived constructor's body, so the blend weight is named ahead of the kind's own
// parameters.
MeshingBaseNode::MeshingBaseNode() { Scenegraph::NameParameters(*this, kMeshingBaseNodeParameters); }
MeshingBaseNode::~MeshingBaseNode() = default;

void MeshingBaseNode::PrepareGridResources(RenderContext*, const Core::Matrix44&, int32_t, int32_t, int32_t, int32_t,
                                           int32_t)
{
}

void MeshingBaseNode::ReleaseGridResources() {}

void MeshingBaseNode::FillGeneratorRecord(MeshingNodeRecord&) const {}

std::string MeshingBaseNode::GenerateFragment(ProceduralShaderGenerator&, const MeshingNodeRecord&, bool)
{
    return std::string();
}

void MeshingBaseNode::SetGeneratorParameters(const MeshingNodeRecord&, const MeshingParameterFrame&) {}

} // namespace Tessarine::Fwd
