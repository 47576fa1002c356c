#include "scenegraph/cameras/PanoramaCameraNode.h"

#include "scenegraph/cameras/CubeFaceView.h"

#include <initializer_list>

namespace Tessarine::Scenegraph {

PanoramaCameraNode::PanoramaCameraNode()
    : m_interocularDistance("Interoccular Distance", 0.05f),
      m_convergenceDistance("Convergence Distance", 5.0f),
      m_maxNearSeparation("Max Near Separation", 1.0f),
      m_vr180MaskAngle("VR180 Mask Angle", 90.0f),
      m_vr180WarpAmount("VR180 Warp Amount", 1.0f),
      m_vr180Zoom("VR180 Zoom", 0.0f),
      m_meshUScale("Mesh U Scale", 1.0f),
      m_meshVScale("Mesh V Scale", 1.0f)
{
}

PanoramaCameraNode::~PanoramaCameraNode() = default;

uint32_t PanoramaCameraNode::GetTypeId() const { return kTypeId; }

int32_t PanoramaCameraNode::GetEnvelopes(EnvelopeList& out)
{
    const int32_t count = CameraNode::GetEnvelopes(out);
    for (Envelope* e : {&m_interocularDistance, &m_convergenceDistance, &m_maxNearSeparation, &m_vr180MaskAngle,
                        &m_vr180WarpAmount, &m_vr180Zoom, &m_meshUScale, &m_meshVScale})
        out.PushBack(e);
    return count + 8;
}

bool PanoramaCameraNode::UsesViewportAspect() { return false; }

float PanoramaCameraNode::GetFieldOfViewDegrees() { return 90.0f; }

Core::Matrix44 PanoramaCameraNode::GetCubeFaceView(int32_t face) { return CubeFaceView(face); }

} // namespace Tessarine::Scenegraph
