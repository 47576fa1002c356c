/*
 * Adds to the row tables of the motion-capture nodes what rows cannot express. The two network
 * skeletons receive their server address and port together, and the stream node receives the
 * recording inside its resource. The hot zone works the other way round: its Update writes
 * run-time results back into read-only properties. The availability tests look at the embedded
 * run-time nodes or at the kept resource, so they reflect what was last applied or chosen.
 */
#include "fwdfx/input/FwdMocapNodes.h"

#include "core/renderer/BaseRenderDevice.h"
#include "core/system/EnlivenManager.h"
#include "core/system/PerceptionNeuronManager.h"
#include "core/system/StringUtils.h"
#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/resources/SensorRecordingResources.h"
#include "fxbase/application/Event.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/NodeAction.h"
#include "fxbase/effect/PropertyRows.h"
#include "fxbase/effect/SceneNodeOf.h"
#include "fxbase/property/Property.h"
#include "fxbase/property/PropertyGroup.h"

#include <cstdio>

namespace Tessarine::FwdFX {

namespace {

constexpr const char* kMocapAttributes = "Attributes";
const char* const kMocapSetInitialPose = "Set Initial Pose";

// Shared by the skeletons and the sensor, so the action has the same name in each;
// FwdMocapSensorNode::RunAction compares against that name.
void ListInitialPose(std::vector<FXBase::NodeAction>& actions)
{
    FXBase::NodeAction action;
    action.m_name = kMocapSetInitialPose;
    actions.push_back(action);
}

// The manager is reached through the render device, so without a device there is none and callers
// must test for null.
Core::PerceptionNeuronManager* NeuronManager()
{
    Core::BaseRenderDevice* device = Core::BaseRenderDevice::m_instance;
    return device ? device->GetPerceptionNeuronManager() : nullptr;
}

Core::EnlivenManager* EnlivenManagerOfDevice()
{
    Core::BaseRenderDevice* device = Core::BaseRenderDevice::m_instance;
    return device ? device->GetEnlivenManager() : nullptr;
}

} // namespace

// ---------------------------------------------------------------- Perception Neuron

void FwdPerceptionNeuronSkeletonNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    Scenegraph::PerceptionNeuronSkeletonNode& node =
            FXBase::ApplyTargetOf<Scenegraph::PerceptionNeuronSkeletonNode>(target, m_node, Scenegraph::Node::kTypeId);
    // m_texts[0] is the text of row 0, the server address. Moving that row in kRows would send
    // another row's text as the address. The port comes from the kept value, 7009 by default.
    node.SetServer(RowValues().m_texts[0], m_port);
}

bool FwdPerceptionNeuronSkeletonNode::IsSourceAvailable() const
{
    const Core::PerceptionNeuronManager* manager = NeuronManager();
    // Asks for the connection by the address and port stored in the embedded node, so a newly
    // typed server counts only once it has been handed over by SetServer.
    return manager && manager->FindConnection(m_node.m_serverAddress, m_node.m_serverPort);
}

void FwdPerceptionNeuronSkeletonNode::ListActions(std::vector<FXBase::NodeAction>& actions) { ListInitialPose(actions); }

// The rest pose comes from the rig itself: nothing to capture.
void FwdPerceptionNeuronSkeletonNode::RunAction(const std::string&, void*) {}

// ---------------------------------------------------------------- Enliven

void FwdEnlivenSkeletonNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    Scenegraph::EnlivenSkeletonNode& node =
            FXBase::ApplyTargetOf<Scenegraph::EnlivenSkeletonNode>(target, m_node, Scenegraph::Node::kTypeId);
    // Row 0 must stay the address here too, as the text is fetched by position and not by name.
    node.SetServer(RowValues().m_texts[0], m_port);
}

bool FwdEnlivenSkeletonNode::IsSourceAvailable() const
{
    const Core::EnlivenManager* manager = EnlivenManagerOfDevice();
    return manager && manager->FindConnection(m_node.m_serverAddress, m_node.m_serverPort);
}

void FwdEnlivenSkeletonNode::ListActions(std::vector<FXBase::NodeAction>& actions) { ListInitialPose(actions); }

void FwdEnlivenSkeletonNode::RunAction(const std::string&, void*) {}

// ---------------------------------------------------------------- Mocap Stream

void FwdMocapStreamNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseModifier::ApplyProperties(target);
    Scenegraph::MocapStreamNode& node = FXBase::ApplyTargetOf<Scenegraph::MocapStreamNode>(target, m_node);
    const auto* resource = dynamic_cast<const FwdPNMocapStreamResource*>(m_stream);
    // Assigned in every case, so taking the resource away, or choosing one of another type, also
    // removes the earlier recording from the node.
    node.m_recording = resource ? resource->GetRecording() : nullptr;
}

void FwdMocapStreamNode::OnEvent(FXBase::Event& event)
{
    // Evaluated at time zero before the event is handled, so the reset and the base work with
    // current property values.
    EvaluateProperties(0.0f, 0.0f);
    // Leaving the time range or a state reset puts the stream back to its start state; other
    // events leave playback alone.
    if (event.GetType() == FXBase::EVENT_OUTOFRANGE || event.GetType() == FXBase::EVENT_RESETSTATE) m_node.Reset();
    FwdBaseModifier::OnEvent(event);
}

bool FwdMocapStreamNode::IsSourceAvailable() const { return m_stream != nullptr; }

// ---------------------------------------------------------------- Hot Zone

void FwdHotZoneNode::Update(FXBase::UpdateContext& context)
{
    FwdBaseNode::Update(context);
    // Read after the base update. The order must match kHitValues, as the loop pairs them by
    // index: entry 0 is the current zone, entry 1 whether any zone is hit.
    const float values[2] = {m_node.m_currentHitZone.GetValue(), m_node.m_anyZoneHit.GetValue()};
    // Results travel as text with six decimals, so a zone value of 2 is written as "2.000000". A
    // property that cannot be found is skipped.
    for (int i = 0; i < 2; ++i)
        if (FXBase::Property* property = FindProperty(kMocapAttributes, kHitValues[i]))
            property->FromString(Core::FormatString("%f", double(values[i])));
}

void FwdHotZoneNode::OnEvent(FXBase::Event& event)
{
    EvaluateProperties(0.0f, 0.0f);
    FwdBaseNode::OnEvent(event);
}

// Without a linked test point there is nothing that could enter the zone.
bool FwdHotZoneNode::IsSourceAvailable() const { return m_node.m_testPoints.GetNumLinks() > 0; }

// ---------------------------------------------------------------- Mocap Sensor

void FwdMocapSensorNode::ListActions(std::vector<FXBase::NodeAction>& actions) { ListInitialPose(actions); }

void FwdMocapSensorNode::RunAction(const std::string& name, void*)
{
    if (name == kMocapSetInitialPose) m_node.SetInitialPose();
}

} // namespace Tessarine::FwdFX
