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
// The hot zone's outputs.
constexpr const char* kHitValues[2] = {"Current Hit Zone", "Any Zone Hit"};
const char* const kMocapSetInitialPose = "Set Initial Pose";
using MocapRequest = FXBase::PropertyRequest;

// The rows both network skeletons share.
template <class Row>
constexpr Row RotateBindPoseRow()
{
    return Row{kMocapAttributes, "Rotate Bind Pose Joints By Facing Direction", "0"}
            .Copies(&Scenegraph::MocapSkeletonNode::m_rotateBindPose)
            .Widget(MocapRequest::WIDGET_CHECKBOX);
}
template <class Row>
constexpr Row SkeletonScaleRow()
{
    return Row{kMocapAttributes, "Input Skeleton Scale", "0.01"}.Drives(
            &Scenegraph::MocapSkeletonNode::m_inputSkeletonScale);
}

constexpr PropertyChoice kStreamTimeModes[] = {
        {0, "Use Deltas (Continuous/Looping)"}, {1, "Locked To Timecode"}, {2, "Timecode (Animatable Playback Rate)"}};
constexpr PropertyChoice kZoneShapes[] = {{0, "Box 3D"}, {1, "Box 2D"}, {2, "Sphere"}, {3, "Circle"}};

void ListInitialPose(std::vector<FXBase::NodeAction>& actions)
{
    FXBase::NodeAction action;
    action.m_name = kMocapSetInitialPose;
    actions.push_back(action);
}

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

FwdPerceptionNeuronSkeletonNode::FwdPerceptionNeuronSkeletonNode() : FwdBaseNode("Perception Neuron Mocap Skeleton")
{
    BindSceneNode(&m_node);
    using N = Scenegraph::PerceptionNeuronSkeletonNode;
    using Row = FXBase::PropertyRow<N, FwdPerceptionNeuronSkeletonNode>;
    // The address is read back from the table (row 0) by ApplyProperties.
    static const Row kRows[] = {
            Row{kMocapAttributes, "Axis Neuron Server Address", "127.0.0.1"}.Kind(FXBase::kRowText),
            Row{kMocapAttributes, "Axis Neuron Server Port", "7009"}.Keeps(&FwdPerceptionNeuronSkeletonNode::m_port),
            Row{kMocapAttributes, "Avatar Index", "0"}.Copies(&N::m_avatarIndex),
            RotateBindPoseRow<Row>(),
            SkeletonScaleRow<Row>(),
            Row{kMocapAttributes, "Mirrored", "0"}.Copies(&N::m_mirrored).Widget(MocapRequest::WIDGET_CHECKBOX),
    };
    m_rows = &FXBase::AddPropertyRows(*this, kRows, m_node, Scenegraph::Node::kTypeId);
    SetName("Perception Neuron Mocap Skeleton");
    m_node.SetName("Perception Neuron Mocap Skeleton");
}

FwdPerceptionNeuronSkeletonNode::~FwdPerceptionNeuronSkeletonNode() { BindSceneNode(nullptr); }

void FwdPerceptionNeuronSkeletonNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    Scenegraph::PerceptionNeuronSkeletonNode& node =
            FXBase::ApplyTargetOf<Scenegraph::PerceptionNeuronSkeletonNode>(target, m_node, Scenegraph::Node::kTypeId);
    node.SetServer(m_rows->Values().m_texts[0], m_port);
}

bool FwdPerceptionNeuronSkeletonNode::IsSourceAvailable() const
{
    const Core::PerceptionNeuronManager* manager = NeuronManager();
    return manager && manager->FindConnection(m_node.m_serverAddress, m_node.m_serverPort);
}

void FwdPerceptionNeuronSkeletonNode::ListActions(std::vector<FXBase::NodeAction>& actions) { ListInitialPose(actions); }

// The rest pose comes from the rig itself: nothing to capture.
void FwdPerceptionNeuronSkeletonNode::RunAction(const std::string&, void*) {}

// ---------------------------------------------------------------- Enliven

FwdEnlivenSkeletonNode::FwdEnlivenSkeletonNode() : FwdBaseNode("Enliven Mocap Skeleton")
{
    BindSceneNode(&m_node);
    using Row = FXBase::PropertyRow<Scenegraph::EnlivenSkeletonNode, FwdEnlivenSkeletonNode>;
    // The address is read back from the table (row 0) by ApplyProperties.
    static const Row kRows[] = {
            Row{kMocapAttributes, "Server Address", "127.0.0.1"}.Kind(FXBase::kRowText),
            Row{kMocapAttributes, "Server Port", "7009"}.Keeps(&FwdEnlivenSkeletonNode::m_port),
            RotateBindPoseRow<Row>(),
            SkeletonScaleRow<Row>(),
    };
    m_rows = &FXBase::AddPropertyRows(*this, kRows, m_node, Scenegraph::Node::kTypeId);
    SetName("Enliven Mocap Skeleton");
    m_node.SetName("Enliven Mocap Skeleton");
}

FwdEnlivenSkeletonNode::~FwdEnlivenSkeletonNode() { BindSceneNode(nullptr); }

void FwdEnlivenSkeletonNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    Scenegraph::EnlivenSkeletonNode& node =
            FXBase::ApplyTargetOf<Scenegraph::EnlivenSkeletonNode>(target, m_node, Scenegraph::Node::kTypeId);
    node.SetServer(m_rows->Values().m_texts[0], m_port);
}

bool FwdEnlivenSkeletonNode::IsSourceAvailable() const
{
    const Core::EnlivenManager* manager = EnlivenManagerOfDevice();
    return manager && manager->FindConnection(m_node.m_serverAddress, m_node.m_serverPort);
}

void FwdEnlivenSkeletonNode::ListActions(std::vector<FXBase::NodeAction>& actions) { ListInitialPose(actions); }

void FwdEnlivenSkeletonNode::RunAction(const std::string&, void*) {}

// ---------------------------------------------------------------- Mocap Stream

FwdMocapStreamNode::FwdMocapStreamNode() : FwdBaseModifier("Mocap Stream Source")
{
    BindSceneNode(&m_node);
    using N = Scenegraph::MocapStreamNode;
    using Row = FXBase::PropertyRow<N, FwdMocapStreamNode>;
    static const char* const kStreamTypes[] = {FwdPNMocapStreamResource::kTypeId, nullptr};
    static const Row kRows[] = {
            Row{kMocapAttributes, "Mocap Stream", "0"}.Keeps(&FwdMocapStreamNode::m_stream).Accepts(kStreamTypes),
            Row{kMocapAttributes, "Active", "1"}.Drives(&N::m_activeEnvelope),
            Row{kMocapAttributes, "Time Mode", "1"}.Copies(&N::m_timeMode).NumberedChoices(kStreamTimeModes),
            Row{kMocapAttributes, "Time Offset", "0"}.Drives(&N::m_timeOffset),
            Row{kMocapAttributes, "Playback Rate", "1"}.Drives(&N::m_playbackRate),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node);
    SetName("Mocap Stream Source");
}

FwdMocapStreamNode::~FwdMocapStreamNode() { BindSceneNode(nullptr); }

void FwdMocapStreamNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseModifier::ApplyProperties(target);
    Scenegraph::MocapStreamNode& node = FXBase::ApplyTargetOf<Scenegraph::MocapStreamNode>(target, m_node);
    const auto* resource = dynamic_cast<const FwdPNMocapStreamResource*>(m_stream);
    node.m_recording = resource ? resource->GetRecording() : nullptr;
}

void FwdMocapStreamNode::OnEvent(FXBase::Event& event)
{
    EvaluateProperties(0.0f, 0.0f);
    if (event.GetType() == FXBase::EVENT_OUTOFRANGE || event.GetType() == FXBase::EVENT_RESETSTATE) m_node.Reset();
    FwdBaseModifier::OnEvent(event);
}

bool FwdMocapStreamNode::IsSourceAvailable() const { return m_stream != nullptr; }

// ---------------------------------------------------------------- Hot Zone

FwdHotZoneNode::FwdHotZoneNode() : FwdBaseNode("Hot Zone")
{
    BindSceneNode(&m_node);
    using Row = FXBase::PropertyRow<Scenegraph::HotZoneNode>;
    // The two hit values are written by Update.
    static const Row kRows[] = {
            Row{kMocapAttributes, kHitValues[0], "0"}.Kind(FXBase::kRowFloat).ReadOnly(),
            Row{kMocapAttributes, kHitValues[1], "0"}.Kind(FXBase::kRowFloat).ReadOnly(),
            Row{kMocapAttributes, "Shape", "0"}.Copies(&Scenegraph::HotZoneNode::m_shape).NumberedChoices(kZoneShapes),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node, Scenegraph::Node::kTypeId);
    SetColour(0xFFAAAA);
    SetName("Hot Zone");
    m_node.SetName("Hot Zone");
}

FwdHotZoneNode::~FwdHotZoneNode() { BindSceneNode(nullptr); }

void FwdHotZoneNode::Update(FXBase::UpdateContext& context)
{
    FwdBaseNode::Update(context);
    const float values[2] = {m_node.m_currentHitZone.GetValue(), m_node.m_anyZoneHit.GetValue()};
    for (int i = 0; i < 2; ++i)
        if (FXBase::Property* property = FindProperty(kMocapAttributes, kHitValues[i]))
            property->FromString(Core::FormatString("%f", double(values[i])));
}

void FwdHotZoneNode::OnEvent(FXBase::Event& event)
{
    EvaluateProperties(0.0f, 0.0f);
    FwdBaseNode::OnEvent(event);
}

bool FwdHotZoneNode::IsSourceAvailable() const { return m_node.m_testPoints.GetNumLinks() > 0; }

// ---------------------------------------------------------------- Mocap Sensor

FwdMocapSensorNode::FwdMocapSensorNode() : FwdBaseNode("Mocap Sensor")
{
    BindSceneNode(&m_node);
    using N = Scenegraph::MocapSensorNode;
    using Row = FXBase::PropertyRow<N>;
    static const Row kRows[] = {
            Row{kMocapAttributes, "Prediction Amount", "1"}.Drives(&N::m_predictAmount),
            Row{kMocapAttributes, "Smoothing", "0.5"}.Drives(&N::m_smoothing),
            Row{kMocapAttributes, "Max Step Size", "0.2"}.Drives(&N::m_maxStepDistance),
            Row{kMocapAttributes, "Sensor Id", "0"}.Copies(&N::m_sensorId),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node, Scenegraph::Node::kTypeId);
    SetName("Mocap Sensor");
    m_node.SetName("Mocap Sensor");
}

FwdMocapSensorNode::~FwdMocapSensorNode() { BindSceneNode(nullptr); }

void FwdMocapSensorNode::ListActions(std::vector<FXBase::NodeAction>& actions) { ListInitialPose(actions); }

void FwdMocapSensorNode::RunAction(const std::string& name, void*)
{
    if (name == kMocapSetInitialPose) m_node.SetInitialPose();
}

} // namespace Tessarine::FwdFX
