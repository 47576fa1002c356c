#include "resource/RealflowParticleNode.h"

namespace Tessarine::TessarineResource {

RealflowParticleNode::RealflowParticleNode()
    : m_speed("Speed", 1.0f)
    , m_particleSize("Particle Size", 1.0f)
    , m_particleAlpha("Particle Alpha", 1.0f)
    , m_scaleFactor("Scale Factor", 1.0f)
    , m_animStartTime("Anim Start Time", 0.0f)
    , m_animEndTime("Anim End Time", 10.0f)
{
}

RealflowParticleNode::~RealflowParticleNode() = default;

uint32_t RealflowParticleNode::GetTypeId() const { return kTypeId; }

int32_t RealflowParticleNode::GetEnvelopes(Scenegraph::EnvelopeList& out)
{
    const int32_t count = Node::GetEnvelopes(out);
    for (Scenegraph::Envelope* envelope :
         {&m_speed, &m_particleSize, &m_particleAlpha, &m_scaleFactor, &m_animStartTime, &m_animEndTime})
        out.PushBack(envelope);
    return count + 6;
}

void RealflowParticleNode::CopyTo(Scenegraph::BaseNode* destination)
{
    Node::CopyTo(destination);
    if (auto* node = dynamic_cast<RealflowParticleNode*>(destination)) node->m_data = m_data;
}

} // namespace Tessarine::TessarineResource
