#pragma once
// A node placed at a tracked source of the motion-capture manager: a rigid
// body (by name), one marker of a marker set (by set and marker name) or a
// labelled marker (by model and marker ID). Its local transform is
// scale x the source's orientation x its position; the node's own position
// and rotation envelopes do not enter. Without the manager, or when the
// source is not found, it stands at the identity pose.

#include "scenegraph/Node.h"

#include <string>

namespace Tessarine::Scenegraph {

class MotiveRigidBodyNode : public Node {
public:
    enum SourceKind : int32_t { kRigidBody = 0, kMarkerSetMarker = 1, kLabelledMarker = 2 };

    MotiveRigidBodyNode() = default;
    ~MotiveRigidBodyNode() override = default;

    void Update(BaseNode* parent, RenderContext* context, BaseRenderManager* manager) override;
    void ProcessFrame(RenderContext* context, BaseRenderManager* manager) override;
    void SetWorldTransform(RenderContext* context, BaseNode* parent) override;

    using Node::Evaluate;
    // Reads the source's current pose from the manager, then places the node.
    void Evaluate(RenderContext* context = nullptr);

    float m_position[3] = {0, 0, 0};
    float m_orientation[4] = {0, 0, 0, 1}; // x, y, z, w
    int32_t m_sourceKind = kRigidBody;
    std::string m_sourceName;
    std::string m_markerName;
    int32_t m_markerId = 0;
    int32_t m_modelId = 0;
};

} // namespace Tessarine::Scenegraph
