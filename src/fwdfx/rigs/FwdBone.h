#pragma once
// "Bone": one bone of a skeleton. Bones are parented to each other through
// the document's child links; the node hands its run-time bone the rest
// pose, rotation limits (kept in degrees here, radians there), strength
// and the weight map it deforms. Two actions record the current pose of a
// whole bone hierarchy as its rest pose and put it back.

#include "fwd/rigs/Bone.h"
#include "fwdfx/base/FwdBaseNode.h"
#include "fwdfx/base/NodeTypeOf.h"

#include <string>
#include <vector>

namespace Tessarine::FwdFX {

// Its properties are not rows: the rest pose lives in arrays the pose actions read and write.
// A document-side class for answers and actions of its own, an apply step of its own.
class FwdBone : public NodeTypeOf<FwdBone, FwdBaseNode, Fwd::Bone> {
public:
    static constexpr const char* kRecordRestPose = "Record Rest Pose";
    static constexpr const char* kResetToRestPose = "Reset To Rest Pose";
    static constexpr const char* kClassId = "4AA32E3F-8379-4DD2-BF36-18861BD96A5B";
    static constexpr NodeTypeNaming kNaming = NodeTypeNaming::kDocumentNode;

    // Registers the bone's properties.
    FwdBone();

    // Base values, then the bone settings into the given run-time node when
    // it is a bone, else into this type's own.
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    bool DescribeProperty(FXBase::PropertyRequest& request) override;
    // The editor's action buttons: "Record Rest Pose", "Reset To Rest Pose".
    void ListActions(std::vector<FXBase::NodeAction>& actions) override;
    // Runs the action of that exact name; other names do nothing.
    void RunAction(const std::string& name, void* ownerWindow) override;

    // The run-time bone's current position and rotation become the rest
    // pose, its first child bone's distance the rest length (kept when it
    // has none); then the same for the linked child bones, depth first.
    // Nothing happens outside a layer.
    void RecordRestPose();
    // The rest pose back into the "Transform" properties, down the linked
    // child bones. Nothing happens outside a layer.
    void ResetToRestPose();

    Fwd::Bone& GetBone() { return m_node; }

private:
    // The linked child nodes that are bones of this layer (not instances).
    template <typename Visit>
    void ForEachChildBone(Visit visit);
    void WriteAttribute(const char* name, float value);

    int m_active = 1;
    std::string m_weightMapName;
    int m_weightMapOnly = 0;
    float m_restPosition[3] = {0, 0, 0};
    float m_restRotation[3] = {0, 0, 0}; // heading, pitch, bank
    float m_restLength = 1.0f;
    float m_strength = 1.0f;
    float m_headingLimits[2] = {-360.0f, 360.0f};
    float m_pitchLimits[2] = {-360.0f, 360.0f};
    float m_bankLimits[2] = {-360.0f, 360.0f};
};

} // namespace Tessarine::FwdFX
