#include "fwd/cloners/CloneToProceduralsNode.h"

#include "core/system/LogMessage.h"
#include "fwd/cloners/BaseMoEffectorNode.h"

namespace Tessarine::Fwd {

namespace {
bool g_reportedUnavailable = false;
}

CloneToProceduralsNode::CloneToProceduralsNode()
{
    m_effectors.AddAcceptedType(Scenegraph::BaseMoEffectorNode::kTypeId);
    m_proceduralRoot.AddAcceptedType(Scenegraph::Node::kTypeId * kMeshingBaseRootPrime);
}

CloneToProceduralsNode::~CloneToProceduralsNode() = default;

bool CloneToProceduralsNode::HasReportedUnavailable() { return g_reportedUnavailable; }

void CloneToProceduralsNode::RenderChildren(Scenegraph::BaseNode*, Scenegraph::RenderContext*,
                                            Scenegraph::BaseRenderManager*)
{
    if (g_reportedUnavailable) return;
    g_reportedUnavailable = true;
    TESS_LOG(Core::LogLevel::Warning, "CloneToProceduralsNode", "proceduralMeshing")
        << "Clone To Procedurals: procedural meshing is not available; \"" << GetName() << "\" draws nothing";
}

int32_t CloneToProceduralsNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_proceduralRoot);
    out.PushBack(&m_effectors);
    out.PushBack(&m_boundingBox);
    return 3 + Node::GetNodeInputs(out);
}

int32_t CloneToProceduralsNode::GetEnvelopes(Scenegraph::EnvelopeList& out)
{
    int32_t n = Node::GetEnvelopes(out);
    for (Scenegraph::Envelope* e : {&m_numVoxelsX, &m_numVoxelsY, &m_numVoxelsZ, &m_scaleStiffness,
                                    &m_rotationStiffness, &m_cloneScale, &m_distanceThreshold,
                                    &m_minDistanceThreshold}) {
        out.PushBack(e);
        ++n;
    }
    return n;
}

} // namespace Tessarine::Fwd
