#include "fwd/cloners/RigidBodyMoEffectorNode.h"

#include "core/system/LogMessage.h"

#include <algorithm>
#include <cmath>

namespace Tessarine::Fwd {

namespace {
constexpr const char* kSource = "Cloners\\RigidBodyMoEffectorNode";
}

Scenegraph::BaseNode* RigidBodyMoEffectorNode::CreateClone()
{
    auto* copy = new RigidBodyMoEffectorNode();
    CopyTo(copy);
    return copy;
}

void RigidBodyMoEffectorNode::CopyTo(Scenegraph::BaseNode* destination)
{
    BaseMoEffectorNode::CopyTo(destination);
    auto* d = dynamic_cast<RigidBodyMoEffectorNode*>(destination);
    if (!d || d == this) return;
    m_gravity.ShareTrack(&d->m_gravity);
    m_mass.ShareTrack(&d->m_mass);
    d->m_shaderOverride = m_shaderOverride;
}

int32_t RigidBodyMoEffectorNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_rigidBodies);
    out.PushBack(&m_rigidBodyAffectors);
    return 2 + BaseMoEffectorNode::GetNodeInputs(out);
}

int32_t RigidBodyMoEffectorNode::GetEnvelopes(Scenegraph::EnvelopeList& out)
{
    const int32_t base = BaseMoEffectorNode::GetEnvelopes(out);
    out.PushBack(&m_mass);
    out.PushBack(&m_gravity);
    return base + 2;
}

float RigidBodyMoEffectorNode::GetSolverMass() const
{
    const float mass = m_mass.GetValue();
    return std::isnan(mass) ? kMinimumMass : std::max(mass, kMinimumMass);
}

void RigidBodyMoEffectorNode::ApplyToClones(RenderContext*, D3D11::StructuredBuffer*, D3D11::StructuredBuffer*,
                                            D3D11::DrawIndirectArgumentBuffer*, const Core::Matrix44&)
{
    if (m_reportedUnavailable) return;
    m_reportedUnavailable = true;
    TESS_LOG(Core::LogLevel::Info, kSource, "")
        << "Rigid Body Effector: not available (no GPU rigid-body solver); the clones are left as they are";
}

} // namespace Tessarine::Fwd
