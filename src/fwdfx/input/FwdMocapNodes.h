#pragma once
// The motion-capture node types: "Perception Neuron Mocap Skeleton" and
// "Enliven Mocap Skeleton" (a rig driven by a full-body skeleton stream),
// "Mocap Stream" (a recorded Perception Neuron stream played back), "Hot
// Zone" (which zone tracked points enter) and "Mocap Sensor" (a node turned
// by an orientation sensor). Each pushes its properties into its run-time
// node on ApplyProperties.

#include "fwd/input/MocapSkeletonDrawing.h"
#include "fwdfx/base/FwdBaseModifier.h"
#include "fwdfx/base/FwdBaseNode.h"
#include "fwdfx/base/NodeTypeOf.h"
#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/resources/SensorRecordingResources.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/PropertyRows.h"
#include "scenegraph/devices/MocapSensorNode.h"
#include "scenegraph/devices/MocapStreamNode.h"

#include <string>
#include <vector>

namespace Tessarine::FXBase {
class Resource;
}

namespace Tessarine::FwdFX {

// The rows both network skeletons share.
template <class Row>
constexpr Row MocapRotateBindPoseRow()
{
    return Row{"Attributes", "Rotate Bind Pose Joints By Facing Direction", "0"}
            .Copies(&Scenegraph::MocapSkeletonNode::m_rotateBindPose)
            .Widget(FXBase::PropertyRequest::WIDGET_CHECKBOX);
}
template <class Row>
constexpr Row MocapSkeletonScaleRow()
{
    return Row{"Attributes", "Input Skeleton Scale", "0.01"}.Drives(
            &Scenegraph::MocapSkeletonNode::m_inputSkeletonScale);
}

// The server port a network skeleton keeps for its apply step.
struct MocapServerPort {
    int m_port = 7009;
};

// A document-side class for actions of its own, values it keeps itself, an apply step of its own.
class FwdPerceptionNeuronSkeletonNode : public NodeTypeOf<FwdPerceptionNeuronSkeletonNode, FwdBaseNode,
                                                          Fwd::PerceptionNeuronSkeletonNode, MocapServerPort> {
public:
    using N = Scenegraph::PerceptionNeuronSkeletonNode;
    using Row = FXBase::PropertyRow<N, MocapServerPort>;
    static constexpr const char* kClassId = "3B97A1A7-A822-47BB-BC98-F60C54B63FEC";
    static constexpr NodeTypeNaming kNaming = NodeTypeNaming::kBoth;
    static constexpr uint32_t kApplyTypeId = Scenegraph::Node::kTypeId;
    // The address is read back from the table (row 0) by ApplyProperties.
    static constexpr Row kRows[] = {
            Row{"Attributes", "Axis Neuron Server Address", "127.0.0.1"}.Kind(FXBase::kRowText),
            Row{"Attributes", "Axis Neuron Server Port", "7009"}.Keeps(&MocapServerPort::m_port),
            Row{"Attributes", "Avatar Index", "0"}.Copies(&N::m_avatarIndex),
            MocapRotateBindPoseRow<Row>(),
            MocapSkeletonScaleRow<Row>(),
            Row{"Attributes", "Mirrored", "0"}.Copies(&N::m_mirrored).Widget(FXBase::PropertyRequest::WIDGET_CHECKBOX),
    };

    // The rows, then the server into the skeleton the values go to.
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    bool IsSourceAvailable() const override;
    void ListActions(std::vector<FXBase::NodeAction>& actions) override;
    void RunAction(const std::string& name, void* ownerWindow) override;

    Fwd::PerceptionNeuronSkeletonNode& GetSkeletonNode() { return m_node; }
};

// A document-side class for actions of its own, values it keeps itself, an apply step of its own.
class FwdEnlivenSkeletonNode
    : public NodeTypeOf<FwdEnlivenSkeletonNode, FwdBaseNode, Fwd::EnlivenSkeletonNode, MocapServerPort> {
public:
    using N = Scenegraph::EnlivenSkeletonNode;
    using Row = FXBase::PropertyRow<N, MocapServerPort>;
    static constexpr const char* kClassId = "6874DCBD-1C21-4567-87A7-A1270BED30FE";
    static constexpr NodeTypeNaming kNaming = NodeTypeNaming::kBoth;
    static constexpr uint32_t kApplyTypeId = Scenegraph::Node::kTypeId;
    // The address is read back from the table (row 0) by ApplyProperties.
    static constexpr Row kRows[] = {
            Row{"Attributes", "Server Address", "127.0.0.1"}.Kind(FXBase::kRowText),
            Row{"Attributes", "Server Port", "7009"}.Keeps(&MocapServerPort::m_port),
            MocapRotateBindPoseRow<Row>(),
            MocapSkeletonScaleRow<Row>(),
    };

    // The rows, then the server into the skeleton the values go to.
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    bool IsSourceAvailable() const override;
    void ListActions(std::vector<FXBase::NodeAction>& actions) override;
    void RunAction(const std::string& name, void* ownerWindow) override;

    Fwd::EnlivenSkeletonNode& GetSkeletonNode() { return m_node; }
};

struct MocapStreamResource {
    FXBase::Resource* m_stream = nullptr;
};

// A document-side class for events of its own, values it keeps itself, an apply step of its own.
class FwdMocapStreamNode
    : public NodeTypeOf<FwdMocapStreamNode, FwdBaseModifier, Scenegraph::MocapStreamNode, MocapStreamResource> {
public:
    using N = Scenegraph::MocapStreamNode;
    using Row = FXBase::PropertyRow<N, MocapStreamResource>;
    static constexpr const char* kClassId = "2D940946-51E3-4E8F-83D2-6BEBC756A917";
    static constexpr const char* kTypeName = "Mocap Stream Source";
    static constexpr NodeTypeNaming kNaming = NodeTypeNaming::kDocumentNode;
    static inline const char* const kStreamTypes[] = {FwdPNMocapStreamResource::kTypeId, nullptr};
    static constexpr PropertyChoice kTimeModes[] = {{0, "Use Deltas (Continuous/Looping)"},
                                                    {1, "Locked To Timecode"},
                                                    {2, "Timecode (Animatable Playback Rate)"}};
    static constexpr Row kRows[] = {
            Row{"Attributes", "Mocap Stream", "0"}.Keeps(&MocapStreamResource::m_stream).Accepts(kStreamTypes),
            Row{"Attributes", "Active", "1"}.Drives(&N::m_activeEnvelope),
            Row{"Attributes", "Time Mode", "1"}.Copies(&N::m_timeMode).NumberedChoices(kTimeModes),
            Row{"Attributes", "Time Offset", "0"}.Drives(&N::m_timeOffset),
            Row{"Attributes", "Playback Rate", "1"}.Drives(&N::m_playbackRate),
    };

    // The rows, then the recording of the stream resource.
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    void OnEvent(FXBase::Event& event) override;
    bool IsSourceAvailable() const override;

    Scenegraph::MocapStreamNode& GetStreamNode() { return m_node; }
};

// A document-side class for events of its own, an update step of its own.
class FwdHotZoneNode : public NodeTypeOf<FwdHotZoneNode, FwdBaseNode, Fwd::HotZoneNode> {
public:
    using Row = FXBase::PropertyRow<Scenegraph::HotZoneNode>;
    static constexpr const char* kClassId = "F546F4E7-14CD-47C3-A04D-8DA5988F46BA";
    static constexpr NodeTypeNaming kNaming = NodeTypeNaming::kBoth;
    static constexpr uint32_t kApplyTypeId = Scenegraph::Node::kTypeId;
    // The zone's outputs, written by Update.
    static constexpr const char* kHitValues[2] = {"Current Hit Zone", "Any Zone Hit"};
    static constexpr PropertyChoice kShapes[] = {{0, "Box 3D"}, {1, "Box 2D"}, {2, "Sphere"}, {3, "Circle"}};
    static constexpr Row kRows[] = {
            Row{"Attributes", kHitValues[0], "0"}.Kind(FXBase::kRowFloat).ReadOnly(),
            Row{"Attributes", kHitValues[1], "0"}.Kind(FXBase::kRowFloat).ReadOnly(),
            Row{"Attributes", "Shape", "0"}.Copies(&Scenegraph::HotZoneNode::m_shape).NumberedChoices(kShapes),
    };

    FwdHotZoneNode() { SetColour(0xFFAAAA); }

    void Update(FXBase::UpdateContext& context) override;
    void OnEvent(FXBase::Event& event) override;
    bool IsSourceAvailable() const override;

    Fwd::HotZoneNode& GetZoneNode() { return m_node; }
};

// A document-side class for actions of its own.
class FwdMocapSensorNode : public NodeTypeOf<FwdMocapSensorNode, FwdBaseNode, Scenegraph::MocapSensorNode> {
public:
    using N = Scenegraph::MocapSensorNode;
    using Row = FXBase::PropertyRow<N>;
    static constexpr const char* kClassId = "38B0EA16-5E08-4DA4-A9FE-18633A8726BF";
    static constexpr NodeTypeNaming kNaming = NodeTypeNaming::kBoth;
    static constexpr uint32_t kApplyTypeId = Scenegraph::Node::kTypeId;
    static constexpr Row kRows[] = {
            Row{"Attributes", "Prediction Amount", "1"}.Drives(&N::m_predictAmount),
            Row{"Attributes", "Smoothing", "0.5"}.Drives(&N::m_smoothing),
            Row{"Attributes", "Max Step Size", "0.2"}.Drives(&N::m_maxStepDistance),
            Row{"Attributes", "Sensor Id", "0"}.Copies(&N::m_sensorId),
    };

    void ListActions(std::vector<FXBase::NodeAction>& actions) override;
    void RunAction(const std::string& name, void* ownerWindow) override;

    Scenegraph::MocapSensorNode& GetSensorNode() { return m_node; }
};

} // namespace Tessarine::FwdFX
