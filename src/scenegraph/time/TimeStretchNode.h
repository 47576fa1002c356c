#pragma once
// Plays its children at another speed or at an animated absolute time. In
// speed mode it integrates "Speed" over its local time (incrementally for
// forward steps of at most 0.1 s, from the start of its range for jumps and
// backward steps); in absolute mode it takes "Time". "Time Offset" is added,
// and the children see the result as their time and as the owner time.
// With "Affects LWS Only" ordinary children keep the parent's time and only
// nodes that follow the owner time see the stretched one.

#include "scenegraph/modifiers/BaseModifierNode.h"
#include "scenegraph/Parameter.h"

namespace Tessarine::Scenegraph {

class TimeStretchNode : public WithParameters<TimeStretchNode, BaseModifierNode> {
public:
    static constexpr uint32_t kPrime = 47;
    static constexpr uint32_t kTypeId = Core::DerivedTypeId(BaseModifierNode::kTypeId, kPrime);
    static constexpr int32_t kSpeedMode = 0;
    static constexpr int32_t kAbsoluteMode = 1;
    static constexpr double kIntegrationStep = 0.05;

    TimeStretchNode();
    ~TimeStretchNode() override = default;

    uint32_t GetTypeId() const override;
    void RenderHierarchy(BaseNode* parent, RenderContext* context, BaseRenderManager* manager) override;
    void RenderNode(BaseNode* parent, RenderContext* context, BaseRenderManager* manager) override;
    void EvaluateHierarchy(BaseNode* parent, RenderContext* context) override;
    void EvaluatePath(RenderContext* context, const NodeList& path, int32_t length, int32_t& index) override;
    void EvaluateEnvelopes(RenderContext* context, float time, bool flag) override;
    bool ChildrenInheritTimeRange() override;
    void RemapTime(RenderContext* context, float savedTime, float savedPreviousTime) override;

    // The integral of "Speed" from the start of the range to local time l.
    float IntegrateSpeed(RenderContext* context, float l, bool flag);

    Envelope m_timeEnvelope;
    Envelope m_speed;
    Envelope m_timeOffset;
    Envelope m_stretchEnabled;
    Envelope m_previousTimeOffset;
    float m_unused = 0.0f;
    int32_t m_timeMode = kSpeedMode;
    float m_lastLocalTime = 0.0f;
    float m_integratedTime = 0.0f;
    bool m_affectsLWSOnly = false;
    bool m_stretchActive = true;

private:
    enum class Pass { Render, Evaluate, Path };
    // The traversal shared by the three passes; children are visited by
    // visitChildren.
    template <typename VisitChildren>
    void Traverse(BaseNode* parent, RenderContext* context, BaseRenderManager* manager, Pass pass,
                  VisitChildren visitChildren);
};

using TimeStretchNodeParameter = Parameter<TimeStretchNode>;
inline constexpr TimeStretchNodeParameter kTimeStretchNodeParameters[] = {
        TimeStretchNodeParameter{&TimeStretchNode::m_timeEnvelope, "Time", "0"},
        TimeStretchNodeParameter{&TimeStretchNode::m_timeOffset, "Time Offset", "0"},
        TimeStretchNodeParameter{&TimeStretchNode::m_speed, "Speed", "0"},
        TimeStretchNodeParameter{&TimeStretchNode::m_stretchEnabled, "Time Stretch Enabled", "1"},
        TimeStretchNodeParameter{&TimeStretchNode::m_previousTimeOffset, "Previous Time Offset", "0"},
};
constexpr const auto& ParametersOf(const TimeStretchNode*) { return kTimeStretchNodeParameters; }

} // namespace Tessarine::Scenegraph
