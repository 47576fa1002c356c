/*
 * Places a node at the pose of a tracked rigid body or marker held by the shared NatNet manager.
 * Evaluate copies the matching pose into the node's own position and orientation under the
 * manager's lock, and SetWorldTransform builds the matrix from that copy. Update builds it a
 * second time with the parent, while ProcessFrame leaves it without one.
 */
#include "scenegraph/devices/MotiveRigidBodyNode.h"

#include "core/math/Quaternion.h"
#include "core/system/NatNetManager.h"

namespace Tessarine::Scenegraph {

namespace {

// A null p gives the origin and a null q the identity (0, 0, 0, 1), so markers, which pass no
// orientation, come out unrotated.
void SetPose(float (&position)[3], float (&orientation)[4], const float* p, const float* q)
{
    for (int i = 0; i < 3; ++i) position[i] = p ? p[i] : 0.0f;
    for (int i = 0; i < 4; ++i) orientation[i] = q ? q[i] : (i == 3 ? 1.0f : 0.0f);
}

} // namespace

void MotiveRigidBodyNode::Update(BaseNode* parent, RenderContext* context, BaseRenderManager* manager)
{
    BaseNode::Update(parent, context, manager);
    Evaluate(context);
    // Must follow Evaluate, which has just set the world matrix without the parent.
    SetWorldTransform(context, parent);
}

void MotiveRigidBodyNode::ProcessFrame(RenderContext* context, BaseRenderManager*)
{
    Evaluate(context);
}

void MotiveRigidBodyNode::Evaluate(RenderContext* context)
{
    // Resetting first means that a source that isn't found puts the node at the origin instead of
    // leaving it at its last pose.
    SetPose(m_position, m_orientation, nullptr, nullptr);
    Core::NatNetManager* manager = Core::NatNetManager::m_instance;
    if (manager && manager->IsInitialised()) {
        Core::CriticalSection& lock = manager->GetLock();
        // The lock covers the whole search, as the lists and the pose pointers belong to the
        // manager. Each break leaves only its loop, so Leave is still reached; a return added in
        // between would keep the lock held.
        lock.Enter();
        if (m_sourceKind == kRigidBody && !m_sourceName.empty()) {
            for (const auto& body : manager->m_rigidBodies) {
                if (body.m_name != m_sourceName) continue;
                SetPose(m_position, m_orientation, body.m_currentPosition, body.m_currentOrientation);
                break;
            }
        } else if (m_sourceKind == kMarkerSetMarker && !m_sourceName.empty() && !m_markerName.empty()) {
            for (const auto& set : manager->m_markerSets) {
                if (set.m_name != m_sourceName) continue;
                for (const auto& marker : set.m_markers) // the last of a repeated name
                    if (marker.m_name == m_markerName) SetPose(m_position, m_orientation, marker.m_currentPosition, nullptr);
                // Only the first set of that name is searched, even if it lacks the marker.
                break;
            }
        } else if (m_sourceKind == kLabelledMarker) {
            for (const auto& marker : manager->m_currentLabelledMarkers) {
                // Both ids must match; a marker id alone does not select a marker.
                if (marker.m_markerId != m_markerId || marker.m_modelId != m_modelId) continue;
                SetPose(m_position, m_orientation, marker.m_position, nullptr);
                break;
            }
        }
        lock.Leave();
    }
    SetWorldTransform(context, nullptr);
}

void MotiveRigidBodyNode::SetWorldTransform(RenderContext*, BaseNode* parent)
{
    Core::Matrix44 scale, rotation, translation;
    scale.SetScale(m_transformEnvelopes[kScaleX].GetValue(), m_transformEnvelopes[kScaleY].GetValue(),
                   m_transformEnvelopes[kScaleZ].GetValue());
    rotation.SetRotationQuaternion(Core::Quaternion(m_orientation[0], m_orientation[1], m_orientation[2], m_orientation[3]));
    translation.SetTranslation(m_position[0], m_position[1], m_position[2]);
    // The envelopes supply only the scale here; rotation and position come from the tracked pose.
    Core::Matrix44 world = scale * rotation * translation;
    if (parent) world = world * parent->m_worldMatrix;
    m_worldMatrix = world;
    m_previousWorldMatrix = world;
}

} // namespace Tessarine::Scenegraph
