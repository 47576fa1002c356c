/*
 * Fetches one skeleton's joint samples from the render device's Enliven connection and hands them
 * to the inherited posing code. SetServer stores an address and connects at once. UpdateSkeleton
 * looks the connection up again on each active call and, while there is none, lets the inherited
 * retry check decide when to connect. Samples are gathered in this node's joint order through
 * kSourceBones.
 */
#include "scenegraph/devices/EnlivenSkeletonNode.h"

#include "core/renderer/BaseRenderDevice.h"
#include "core/system/EnlivenManager.h"

#include <cstring>

namespace Tessarine::Scenegraph {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_enlivenSkeletonNodeListed =
        ListParameterTable("EnlivenSkeletonNode", kEnlivenSkeletonNodeParameters);

} // namespace

namespace {

Core::EnlivenManager* DeviceManager()
{
    Core::BaseRenderDevice* device = Core::BaseRenderDevice::m_instance;
    return device ? device->GetEnlivenManager() : nullptr;
}

} // namespace

const char* const EnlivenSkeletonNode::kJointNames[kNumJoints] = {
    "Hips",          "RightUpLeg", "RightLeg",     "RightFoot", "LeftUpLeg",    "LeftLeg", "LeftFoot",
    "RightShoulder", "RightArm",   "RightForeArm", "RightHand", "LeftShoulder", "LeftArm", "LeftForeArm",
    "LeftHand",      "Head",       "Neck",         "Spine3",    "Spine2",       "Spine1",  "Spine",
};

EnlivenSkeletonNode::EnlivenSkeletonNode() : WithParameters(kJointNames)
{
    NameParameters(*this, kEnlivenSkeletonNodeParameters);
    // Its scale envelope carries no name of its own.
    m_inputSkeletonScale.SetName("");
}

EnlivenSkeletonNode::~EnlivenSkeletonNode() = default;

int32_t EnlivenSkeletonNode::GetNodeInputs(NodeInputList& out)
{
    out.PushBack(&m_hierarchyRoot);
    // Pushed in a statement of its own, so the joints come before Node's inputs whatever order the
    // sum below is evaluated in.
    const int32_t joints = PushJointInputs(out);
    return 1 + joints + Node::GetNodeInputs(out);
}

void EnlivenSkeletonNode::SetServer(const std::string& address, int32_t port)
{
    if (!StoreServer(address, port)) return;
    if (Core::EnlivenManager* manager = DeviceManager()) manager->Connect(address, port);
}

void EnlivenSkeletonNode::UpdateSkeleton(RenderContext* context)
{
    if (!m_active) return;
    CollectJointTargets();
    Core::EnlivenManager* manager = DeviceManager();
    const Core::EnlivenConnection* connection = manager ? manager->FindConnection(m_serverAddress, m_serverPort) : nullptr;
    if (!connection) {
        // The manager is dereferenced on the strength of this check, so it must return false when
        // told that there is no manager.
        if (ShouldRetryConnect(manager != nullptr)) manager->Connect(m_serverAddress, m_serverPort);
        return;
    }
    float samples[kNumJoints][6];
    // Copies six floats per joint, so GetSample has to point at no fewer than six.
    for (int32_t j = 0; j < kNumJoints; ++j)
        std::memcpy(samples[j], connection->GetSample(kSourceBones[j]), sizeof(samples[j]));
    ApplySamples(samples, m_inputSkeletonScale.GetValue(), false, context);
}

} // namespace Tessarine::Scenegraph
