/*
 * Turns the record of one tracked device into the node's world transform and envelope values.
 * Update and ProcessFrame refresh the axis locks and offset matrix through UpdateCameraOffset
 * while the node is enabled. SetWorldTransform then lets the base compute its transform and has
 * ApplyController overwrite it with the corrected pose, using whatever locks and offset the last
 * refresh left. Without a record the base transform stands.
 */
#include "fwd/input/VRTouchControllerNode.h"

#include "core/math/Colour.h"
#include "core/renderer/BaseHMD.h"
#include "fwd/input/HeadsetControllers.h"
#include "fwd/render/RenderContext.h"

namespace Tessarine::Fwd {

namespace {

// Writes the default along with the current value, so the two agree after every call.
void VRTouchControllerSetEnvelopeValue(Scenegraph::Envelope& envelope, float value)
{
    envelope.SetDefaultValue(value);
    envelope.SetValue(value);
}

[[maybe_unused]] const bool g_vrTouchControllerParametersListed =
        Scenegraph::ListParameterTable("VRTouchControllerNode", kVRTouchControllerNodeParameters);

} // namespace

VRTouchControllerNode::VRTouchControllerNode() { Scenegraph::NameParameters(*this, kVRTouchControllerNodeParameters); }

VRTouchControllerNode::~VRTouchControllerNode() = default;

void VRTouchControllerNode::Update(Scenegraph::BaseNode* parent, Scenegraph::RenderContext* context,
                                   Scenegraph::BaseRenderManager* manager)
{
    Node::Update(parent, context, manager);
    if (m_enabled) UpdateCameraOffset(context);
}

void VRTouchControllerNode::ProcessFrame(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager)
{
    Node::ProcessFrame(context, manager);
    // Out of range the node gives up its frame resources and returns before the refresh, so locks
    // and offset keep their last values.
    if (!IsActiveAt(context)) {
        ReleaseFrameResources();
        return;
    }
    if (m_enabled) UpdateCameraOffset(context);
}

void VRTouchControllerNode::UpdateCameraOffset(const Scenegraph::RenderContext* context)
{
    GetHeadsetCameraCorrection(context, m_axisLocks, m_offsetMatrix);
}

void VRTouchControllerNode::SetWorldTransform(Scenegraph::RenderContext* context, Scenegraph::BaseNode* parent)
{
    Node::SetWorldTransform(context, parent);
    ApplyController(GetHeadset());
}

void VRTouchControllerNode::ApplyController(const Core::BaseHMD* headset)
{
    // Cleared before the lookup so that the early return leaves it at 0. The other envelopes then
    // keep their last readings.
    VRTouchControllerSetEnvelopeValue(m_controllerActive, 0.0f);
    const Core::BaseHMDDeviceRecord* record = headset ? headset->GetControllerRecord(m_controllerId) : nullptr;
    m_poseApplied = record != nullptr;
    if (!record) return;

    const Core::Matrix44 pose = CorrectControllerPose(record->m_pose, *headset, m_axisLocks, m_offsetMatrix);
    m_worldMatrix = pose;
    // The previous matrix takes the same pose, so comparing the two shows no movement of the node.
    m_previousWorldMatrix = pose;

    // Bit 1 is A, bit 2 is B and bit 4 the thumb stick: a mask of 5 gives A 1, B 0, thumb 1.
    VRTouchControllerSetEnvelopeValue(m_buttonA, (record->m_buttons & 1u) ? 1.0f : 0.0f);
    VRTouchControllerSetEnvelopeValue(m_buttonB, (record->m_buttons & 2u) ? 1.0f : 0.0f);
    VRTouchControllerSetEnvelopeValue(m_thumbPressed, (record->m_buttons & 4u) ? 1.0f : 0.0f);
    VRTouchControllerSetEnvelopeValue(m_indexTrigger, record->m_indexTrigger);
    VRTouchControllerSetEnvelopeValue(m_handTrigger, record->m_handTrigger);
    VRTouchControllerSetEnvelopeValue(m_thumbStickX, record->m_thumbstickX);
    VRTouchControllerSetEnvelopeValue(m_thumbStickY, record->m_thumbstickY);

    // Row 3 of the pose holds the translation. The loop relies on the three position envelopes
    // following each other from kPositionX.
    for (int axis = 0; axis < 3; ++axis) VRTouchControllerSetEnvelopeValue(m_transformEnvelopes[kPositionX + axis], pose.m[3][axis]);
    Core::Quaternion rotation;
    rotation.SetFromMatrix(pose);
    float heading = 0.0f, pitch = 0.0f, bank = 0.0f;
    QuaternionToHeadingPitchBank(rotation, heading, pitch, bank);
    VRTouchControllerSetEnvelopeValue(m_transformEnvelopes[kRotationHeading], heading);
    VRTouchControllerSetEnvelopeValue(m_transformEnvelopes[kRotationPitch], pitch);
    VRTouchControllerSetEnvelopeValue(m_transformEnvelopes[kRotationBank], bank);

    // Written last: a record that exists but is inactive still moves the node and fills the
    // envelopes, while this one reads 0.
    VRTouchControllerSetEnvelopeValue(m_controllerActive, record->m_active ? 1.0f : 0.0f);
}

void VRTouchControllerNode::DrawInViewport(Scenegraph::RenderContext* context)
{
    const Core::Colour colour = m_controllerId == 0   ? Core::Colour(0.6f, 1.0f, 0.6f, 1.0f)
                                : m_controllerId == 1 ? Core::Colour(0.6f, 0.6f, 1.0f, 1.0f)
                                                      : Core::Colour(0.8f, 0.5f, 0.8f, 1.0f);
    Core::Matrix44 scale;
    scale.m[0][0] = scale.m[1][1] = scale.m[2][2] = 0.05f;
    m_boxDrawer.Draw(static_cast<RenderContext*>(context), m_boxDrawer.m_boxLines, scale * m_worldMatrix, colour);
}

} // namespace Tessarine::Fwd
