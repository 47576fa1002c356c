#pragma once
// What the two full-body mocap skeleton nodes share: a fixed 21-joint
// skeleton fed by one 59-bone sample per frame (position and three Euler
// angles in degrees), whose rotations are composed down the joint hierarchy
// and written as new local rotations into the scene nodes bound to each
// joint: those linked to the joint's input and every node under "Hierarchy
// Root" whose name contains the joint's name. Targets keep their own
// positions; only their rotations follow the skeleton.

#include "core/math/Matrix44.h"
#include "core/math/Quaternion.h"
#include "core/system/DynamicArray.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/Node.h"
#include "scenegraph/NodeInput.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Tessarine::Scenegraph {

class MocapSkeletonNode : public Node {
public:
    static constexpr int32_t kNumJoints = 21;
    static constexpr int32_t kStoredTransformId = 255;
    // Calls of the update between two connection attempts.
    static constexpr double kRetryCalls = 10.0;

    static const int32_t kSourceBones[kNumJoints];
    static const int32_t kJointParents[kNumJoints];
    static const int32_t kProcessingOrder[kNumJoints];
    // The bind-pose corrections (x, y, z, w) of the joints.
    static const Core::Quaternion kReferenceOrientations[kNumJoints];

    // jointNames: 21 names, the joint inputs' names and the name-match texts.
    explicit MocapSkeletonNode(const char* const* jointNames);
    ~MocapSkeletonNode() override;

    // Node's update, then the skeleton update.
    void Update(BaseNode* parent, RenderContext* context, BaseRenderManager* manager) override;
    // The skeleton update only.
    void ProcessFrame(RenderContext* context, BaseRenderManager* manager) override;
    // Collects the targets, takes the sample and applies it (enabled only).
    virtual void UpdateSkeleton(RenderContext* context) = 0;

    // The joint nodes: the joint inputs' links, then the matches below
    // "Hierarchy Root" (depth first).
    void CollectJointTargets();
    void MatchJointNames(BaseNode* node);

    // Applies one sample per joint (row j: position, three angles), scaled
    // by scale; mirrored negates the x position and the rotations' y and z.
    void ApplySamples(const float samples[kNumJoints][6], float scale, bool mirrored, RenderContext* context);

    // The rotation of a sample's three angles (degrees): about Z (third
    // angle) first, then X (second), then Y (first).
    static Core::Matrix44 SampleRotation(const float angles[3]);

    NodeInput& GetJointInput(int32_t joint) { return *m_jointInputs[joint]; }
    const DynamicArray<BaseNode*>& GetJointTargets(int32_t joint) const { return m_jointTargets[joint]; }
    const char* GetJointName(int32_t joint) const { return m_jointNames[joint]; }

    NodeInput m_hierarchyRoot;
    std::unique_ptr<NodeInput> m_jointInputs[kNumJoints];
    Envelope m_inputSkeletonScale;
    DynamicArray<BaseNode*> m_jointTargets[kNumJoints]; // not owned
    Core::Matrix44 m_jointWorld[kNumJoints];
    Core::Quaternion m_jointRotation[kNumJoints]; // world rotations of the last update
    float m_boneLengths[kNumJoints];
    int32_t m_rotateBindPose = 1;
    std::string m_serverAddress;
    int32_t m_serverPort = 0;
    double m_retryTimer = 0.0;
    bool m_serverStored = false;

protected:
    // Called in an update without a source: counts the retry timer down
    // (while the manager exists) and answers whether to connect again now.
    bool ShouldRetryConnect(bool managerExists);
    // Stores the server's address and port; true when they name another
    // server than the last call did (or this is the first), so that a
    // connection is asked for once per server, not every time the node's
    // properties apply.
    bool StoreServer(const std::string& address, int32_t port);
    // Pushes the joints' own inputs (in joint order).
    int32_t PushJointInputs(NodeInputList& out);

private:
    void ApplyToTarget(Node& target, int32_t joint, RenderContext* context);

    const char* const* m_jointNames;
};

} // namespace Tessarine::Scenegraph
