/*
 * Lists the node's envelope table, declares the envelopes from it on construction, and copies
 * nodes.
 */
#include "resource/RealflowParticleNode.h"

namespace Tessarine::TessarineResource {

namespace {

// Listed for the checks that walk every table.
[[maybe_unused]] const bool g_realflowParticleNodeParametersListed =
        Scenegraph::ListParameterTable("RealflowParticleNode", kRealflowParticleNodeParameters);

} // namespace

RealflowParticleNode::RealflowParticleNode() { Scenegraph::DeclareParameters(*this, kRealflowParticleNodeParameters); }

RealflowParticleNode::~RealflowParticleNode() = default;

uint32_t RealflowParticleNode::GetTypeId() const { return kTypeId; }

void RealflowParticleNode::CopyTo(Scenegraph::BaseNode* destination)
{
    Node::CopyTo(destination);
    // A destination of another type keeps just what Node copied. Otherwise both nodes end up
    // pointing at one track set, which neither deletes.
    if (auto* node = dynamic_cast<RealflowParticleNode*>(destination)) node->m_data = m_data;
}

} // namespace Tessarine::TessarineResource
