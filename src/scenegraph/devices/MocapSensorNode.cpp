/*
 * Turns a node by one sensor's orientation, looked up by m_sensorId in the shared sensor service.
 * Update and ProcessFrame both read the sensor before rebuilding the world matrix, so the matrix
 * uses the newest reading. Taking the initial pose stands apart: it changes the service's state,
 * not the node's.
 */
#include "scenegraph/devices/MocapSensorNode.h"

#include "core/system/MocapSensorManager.h"

namespace Tessarine::Scenegraph {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_mocapSensorNodeListed = ListParameterTable("MocapSensorNode", kMocapSensorNodeParameters);

} // namespace

MocapSensorNode::MocapSensorNode() { NameParameters(*this, kMocapSensorNodeParameters); }

void MocapSensorNode::Update(BaseNode* parent, RenderContext* context, BaseRenderManager* manager)
{
    BaseNode::Update(parent, context, manager);
    ReadSensor();
    SetWorldTransform(context, parent);
}

void MocapSensorNode::ProcessFrame(RenderContext* context, BaseRenderManager*)
{
    ReadSensor();
    SetWorldTransform(context, nullptr);
}

void MocapSensorNode::ReadSensor()
{
    Core::MocapSensorManager* service = Core::MocapSensorManager::m_instance;
    if (!service)
        return;
    Core::Quaternion q(0, 0, 0, 1);
    // The local q keeps a failed read from touching m_orientation.
    if (service->GetSensorOrientation(m_sensorId, q))
        m_orientation = q;
}

void MocapSensorNode::SetInitialPose()
{
    Core::MocapSensorManager* service = Core::MocapSensorManager::m_instance;
    if (!service)
        return;
    // Read once, so the index that is checked is also the one used for the whole copy.
    const int32_t bank = service->m_halfIndex;
    if (bank < 0 || bank >= Core::MocapSensorManager::kNumHalves)
        return;
    for (int32_t i = 0; i < Core::MocapSensorManager::kNumSensors; ++i)
        service->m_initialPose[i] = service->m_halves[bank][i];
    service->m_poseState = 2.0f;
}

void MocapSensorNode::SetWorldTransform(RenderContext*, BaseNode* parent)
{
    Core::Matrix44 R, S, T;
    R.SetRotationQuaternion(m_orientation);
    S.SetScale(m_transformEnvelopes[kScaleX].GetValue(), m_transformEnvelopes[kScaleY].GetValue(),
               m_transformEnvelopes[kScaleZ].GetValue());
    T.SetTranslation(m_transformEnvelopes[kPositionX].GetValue(), m_transformEnvelopes[kPositionY].GetValue(),
                     m_transformEnvelopes[kPositionZ].GetValue());
    // Row vectors meet the scale first: with scale 2, no rotation and translation 5 along x, the
    // point x = 1 lands at 7; translating first would give 12.
    Core::Matrix44 local = S * R * T;
    if (parent)
        local = local * parent->m_worldMatrix;
    m_worldMatrix = local;
    m_parentMatrix = local;
}

} // namespace Tessarine::Scenegraph
