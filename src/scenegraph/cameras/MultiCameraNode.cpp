/*
 * Holds links to cameras and answers, view by view, whether a layer is drawn. The view index
 * doubles as the link index, so the order of the links decides which camera filters which view.
 * The group's own matrices stay identity, whatever aspect ratio it is given.
 */
#include "scenegraph/cameras/MultiCameraNode.h"

namespace Tessarine::Scenegraph {

MultiCameraNode::MultiCameraNode() : m_cameraNodes("Camera Nodes")
{
    m_cameraNodes.AddAcceptedType(BaseCameraNode::kPrime);
}

MultiCameraNode::~MultiCameraNode() = default;

uint32_t MultiCameraNode::GetTypeId() const { return kTypeId; }

int32_t MultiCameraNode::GetNodeInputs(NodeInputList& out)
{
    out.PushBack(&m_cameraNodes);
    return 1 + BaseCameraNode::GetNodeInputs(out);
}

void MultiCameraNode::SetAspectRatio(float)
{
    m_projection.SetIdentity();
    m_view.SetIdentity();
    m_previousView.SetIdentity();
}

bool MultiCameraNode::RendersLayer(BaseNode* layer, int32_t viewIndex)
{
    if (!BaseCameraNode::RendersLayer(layer, viewIndex))
        return false;
    // With two links, view 2 has no camera of its own, so the group's filter, passed above,
    // decides alone.
    if (viewIndex < 0 || uint32_t(viewIndex) >= m_cameraNodes.GetNumLinks())
        return true;
    BaseNode* linked = m_cameraNodes.GetNode(uint32_t(viewIndex));
    // A group linked into itself answers with its own filter only.
    if (!linked || linked == this || !linked->IsKindOf(BaseCameraNode::kPrime))
        return true;
    return static_cast<BaseCameraNode*>(linked)->RendersLayer(layer, viewIndex);
}

} // namespace Tessarine::Scenegraph
