/*
 * Fills one sample of six floats per joint, from the first usable linked stream or else from the
 * live connection, and passes the set to ApplySamples. Mirroring exchanges the left and right
 * samples before that. Without a source no samples are applied, the validity output drops to 0 and
 * a reconnect may be tried.
 */
#include "scenegraph/devices/PerceptionNeuronSkeletonNode.h"

#include "core/renderer/BaseRenderDevice.h"
#include "core/system/PerceptionNeuronManager.h"
#include "scenegraph/devices/MocapStreamNode.h"
#include "scenegraph/RenderContext.h"

#include <cstring>
#include <utility>

namespace Tessarine::Scenegraph {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_perceptionNeuronSkeletonNodeListed =
        ListParameterTable("PerceptionNeuronSkeletonNode", kPerceptionNeuronSkeletonNodeParameters);

} // namespace

namespace {

constexpr float kActiveThreshold = 0.001f;

// Null without a render device, so callers test the result before use.
Core::PerceptionNeuronManager* DeviceManager()
{
    Core::BaseRenderDevice* device = Core::BaseRenderDevice::m_instance;
    return device ? device->GetPerceptionNeuronManager() : nullptr;
}

} // namespace

// The order is fixed: the index is the joint number used with kSourceBones and by the mirroring in
// UpdateSkeleton, which counts on right leg 1 to 3, left leg 4 to 6, right arm 7 to 10 and left
// arm 11 to 14.
const char* const PerceptionNeuronSkeletonNode::kJointNames[kNumJoints] = {
    "Hips",         "RightUpLeg",  "RightLeg", "RightToeBase", "LeftUpLeg",     "LeftLeg",      "LeftToeBase",
    "RightShoulder", "RightArm",   "RightForeArm", "RightHand", "LeftShoulder", "LeftArm",      "LeftForeArm",
    "LeftHand",     "Head",        "Neck",     "Spine3",       "Spine2",        "Spine1",       "Spine",
};

PerceptionNeuronSkeletonNode::PerceptionNeuronSkeletonNode()
    : WithParameters(kJointNames), m_mocapStream("Mocap Stream")
{
    NameParameters(*this, kPerceptionNeuronSkeletonNodeParameters);
    m_mocapStream.AddAcceptedType(MocapStreamNode::kTypeId);
}

PerceptionNeuronSkeletonNode::~PerceptionNeuronSkeletonNode() = default;

int32_t PerceptionNeuronSkeletonNode::GetNodeInputs(NodeInputList& out)
{
    out.PushBack(&m_hierarchyRoot);
    out.PushBack(&m_mocapStream);
    const int32_t joints = PushJointInputs(out);
    // The count must equal the number of inputs pushed: the two above, the joints and the base's
    // own.
    return 2 + joints + Node::GetNodeInputs(out);
}

void PerceptionNeuronSkeletonNode::SetServer(const std::string& address, int32_t port)
{
    // A false answer from StoreServer ends the call without a connection request.
    if (!StoreServer(address, port)) return;
    if (Core::PerceptionNeuronManager* manager = DeviceManager()) manager->Connect(address, port);
}

// Link order decides between several usable streams. A stream whose active envelope is at or below
// 0.001 is passed over.
MocapStreamNode* PerceptionNeuronSkeletonNode::FindActiveStream(float time) const
{
    for (uint32_t l = 0; l < m_mocapStream.GetNumLinks(); ++l) {
        BaseNode* node = m_mocapStream.GetNode(l);
        // The kind check must come before the static_cast, which verifies nothing itself.
        if (!node || !node->IsKindOf(MocapStreamNode::kTypeId)) continue;
        auto* stream = static_cast<MocapStreamNode*>(node);
        if (stream->IsInRangeAt(time) && stream->m_activeEnvelope.GetValue() > kActiveThreshold) return stream;
    }
    return nullptr;
}

void PerceptionNeuronSkeletonNode::UpdateSkeleton(RenderContext* context)
{
    if (!m_active) return;
    CollectJointTargets();

    float samples[kNumJoints][6] = {};
    bool haveSource = false;
    Core::PerceptionNeuronManager* manager = DeviceManager();
    // A recorded stream wins over the live connection. Without a context the streams are looked up
    // at time 0.
    if (const MocapStreamNode* stream = FindActiveStream(context ? context->m_time : 0.0f)) {
        for (int32_t j = 0; j < kNumJoints; ++j)
            std::memcpy(samples[j], stream->GetBoneSample(kSourceBones[j]), sizeof(samples[j]));
        haveSource = true;
    } else if (manager) {
        if (const Core::PerceptionNeuronConnection* connection =
                    manager->FindConnection(m_serverAddress, m_serverPort)) {
            for (int32_t j = 0; j < kNumJoints; ++j)
                std::memcpy(samples[j], connection->GetSample(m_avatarIndex, kSourceBones[j]), sizeof(samples[j]));
            haveSource = true;
        }
    }

    if (!haveSource) {
        // The manager is used on a true answer, so ShouldRetryConnect has to answer false when
        // told there is none.
        if (ShouldRetryConnect(manager != nullptr)) manager->Connect(m_serverAddress, m_serverPort);
        m_skeletonValid.SetDefault(0.0f);
        m_skeletonValid.SetValue(0.0f);
        return;
    }

    if (m_mirrored) {
        // Swaps whole samples between the sides, for example RightArm (8) with LeftArm (12). Hips
        // and joints 15 to 20 lie on the middle line and stay. The numbers themselves are not
        // reflected here; ApplySamples receives the flag too.
        for (int32_t j = 1; j <= 3; ++j) std::swap(samples[j], samples[j + 3]);
        for (int32_t j = 7; j <= 10; ++j) std::swap(samples[j], samples[j + 4]);
    }
    ApplySamples(samples, m_inputSkeletonScale.GetValue(), m_mirrored != 0, context);
    m_skeletonValid.SetDefault(1.0f);
    m_skeletonValid.SetValue(1.0f);
}

} // namespace Tessarine::Scenegraph
