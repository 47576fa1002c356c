/*
 * Supplies the defaults a modelling node inherits: an empty shader fragment, no record options, no
 * parameters and no grid resources, so a kind overrides just the hooks it needs.
 */
#include "fwd/meshing/MeshingBaseNode.h"

#include "fwd/meshing/ProceduralShaderGenerator.h"

namespace Tessarine::Fwd {

MeshingBaseNode::MeshingBaseNode() = default;
MeshingBaseNode::~MeshingBaseNode() = default;

int32_t MeshingBaseNode::GetEnvelopes(Scenegraph::EnvelopeList& out)
{
    const int32_t count = Node::GetEnvelopes(out);
    out.PushBack(&m_csgBlendWeight);
    // The result covers Node's envelopes plus the one pushed here, so it must grow with each
    // further PushBack.
    return count + 1;
}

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
