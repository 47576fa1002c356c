/*
 * Supplies a fixed, identity-matrix camera for drawing in texture space, along with a filter
 * saying which objects take part. Planes, angle and lens matrix are constants; of the camera
 * answers here, only the priority comes from a parameter. SetAspectRatio restores identity each
 * time it is called, so other values written to the view or projection do not last.
 */
#include "scenegraph/cameras/UVCameraNode.h"

namespace Tessarine::Scenegraph {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_uVCameraNodeListed = ListParameterTable("UVCameraNode", kUVCameraNodeParameters);

} // namespace

UVCameraNode::UVCameraNode() : m_objectNodes("Object Nodes")
{
    NameParameters(*this, kUVCameraNodeParameters);
    m_objectNodes.AddAcceptedType(kObjectNodeTypeId);
    m_view.SetIdentity();
    m_previousView.SetIdentity();
    m_projection.SetIdentity();
}

UVCameraNode::~UVCameraNode() = default;

uint32_t UVCameraNode::GetTypeId() const { return kTypeId; }

int32_t UVCameraNode::GetNodeInputs(NodeInputList& out)
{
    out.PushBack(&m_objectNodes);
    return 1 + BaseCameraNode::GetNodeInputs(out);
}

void UVCameraNode::SetAspectRatio(float)
{
    m_view.SetIdentity();
    m_projection.SetIdentity();
}

float UVCameraNode::GetNearPlane() { return 0.0f; }

float UVCameraNode::GetFarPlane() { return 100.0f; }

float UVCameraNode::GetPriority() { return m_priority.GetValue(); }

// An identity projection leaves w at 1, so depth causes no foreshortening.
bool UVCameraNode::IsOrthographic() { return true; }

float UVCameraNode::GetFieldOfViewDegrees() { return 1.0f; }

Core::Matrix44& UVCameraNode::GetLensMatrix(Core::Matrix44& out)
{
    out.SetIdentity();
    return out;
}

bool UVCameraNode::IncludesNode(const BaseNode* node) const
{
    // An empty list means no limit, so removing the last link widens the camera to every object.
    if (m_objectNodes.GetNumLinks() == 0)
        return true;
    for (uint32_t i = 0; i < m_objectNodes.GetNumLinks(); ++i)
        if (m_objectNodes.GetNode(i) == node)
            return true;
    return false;
}

} // namespace Tessarine::Scenegraph
