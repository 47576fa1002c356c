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
#include "fxbase/effect/PropertyRows.h"
#include "scenegraph/devices/MocapSensorNode.h"
#include "scenegraph/devices/MocapStreamNode.h"

#include <string>
#include <vector>

namespace Tessarine::FXBase {
class Resource;
}

namespace Tessarine::FwdFX {

class FwdPerceptionNeuronSkeletonNode : public FwdBaseNode {
public:
    FwdPerceptionNeuronSkeletonNode();
    ~FwdPerceptionNeuronSkeletonNode() override;

    void ApplyProperties(FXBase::RuntimeNode* target) override;
    bool IsSourceAvailable() const override;
    void ListActions(std::vector<FXBase::NodeAction>& actions) override;
    void RunAction(const std::string& name, void* ownerWindow) override;
    const char* GetTypeName() const override { return "Perception Neuron Mocap Skeleton"; }

    Fwd::PerceptionNeuronSkeletonNode& GetSkeletonNode() { return m_node; }

private:
    Fwd::PerceptionNeuronSkeletonNode m_node;
    int m_port = 7009;
    FXBase::PropertyRowsOf<Scenegraph::PerceptionNeuronSkeletonNode, FwdPerceptionNeuronSkeletonNode>* m_rows = nullptr;
};

class FwdEnlivenSkeletonNode : public FwdBaseNode {
public:
    FwdEnlivenSkeletonNode();
    ~FwdEnlivenSkeletonNode() override;

    void ApplyProperties(FXBase::RuntimeNode* target) override;
    bool IsSourceAvailable() const override;
    void ListActions(std::vector<FXBase::NodeAction>& actions) override;
    void RunAction(const std::string& name, void* ownerWindow) override;
    const char* GetTypeName() const override { return "Enliven Mocap Skeleton"; }

    Fwd::EnlivenSkeletonNode& GetSkeletonNode() { return m_node; }

private:
    Fwd::EnlivenSkeletonNode m_node;
    int m_port = 7009;
    FXBase::PropertyRowsOf<Scenegraph::EnlivenSkeletonNode, FwdEnlivenSkeletonNode>* m_rows = nullptr;
};

class FwdMocapStreamNode : public FwdBaseModifier {
public:
    FwdMocapStreamNode();
    ~FwdMocapStreamNode() override;

    void ApplyProperties(FXBase::RuntimeNode* target) override;
    void OnEvent(FXBase::Event& event) override;
    bool IsSourceAvailable() const override;
    const char* GetTypeName() const override { return "Mocap Stream Source"; }

    Scenegraph::MocapStreamNode& GetStreamNode() { return m_node; }

private:
    Scenegraph::MocapStreamNode m_node;
    FXBase::Resource* m_stream = nullptr;
};

class FwdHotZoneNode : public FwdBaseNode {
public:
    FwdHotZoneNode();
    ~FwdHotZoneNode() override;

    void Update(FXBase::UpdateContext& context) override;
    void OnEvent(FXBase::Event& event) override;
    bool IsSourceAvailable() const override;
    const char* GetTypeName() const override { return "Hot Zone"; }

    Fwd::HotZoneNode& GetZoneNode() { return m_node; }

private:
    Fwd::HotZoneNode m_node;
};

class FwdMocapSensorNode : public FwdBaseNode {
public:
    FwdMocapSensorNode();
    ~FwdMocapSensorNode() override;

    void ListActions(std::vector<FXBase::NodeAction>& actions) override;
    void RunAction(const std::string& name, void* ownerWindow) override;
    const char* GetTypeName() const override { return "Mocap Sensor"; }

    Scenegraph::MocapSensorNode& GetSensorNode() { return m_node; }

private:
    Scenegraph::MocapSensorNode m_node;
};

} // namespace Tessarine::FwdFX
