#pragma once
// Helpers of the scene-graph tests: frames run the way the run-time scene
// runs them, keyframe tracks, and small node classes.

#include "core/math/Keyframe.h"
#include "core/math/KeyframeKey.h"
#include "scenegraph/cameras/BaseCameraNode.h"
#include "scenegraph/modifiers/BaseModifierNode.h"
#include "scenegraph/BaseRenderManager.h"
#include "scenegraph/RenderContext.h"
#include "scenegraph/Scene.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <initializer_list>
#include <utility>

namespace SgTest {

using namespace Tessarine;
using namespace Tessarine::Scenegraph;

// The render manager is reference-counted: a test holds the creation
// reference and drops it at the end.
class ManagerRef {
public:
    ManagerRef() : m_manager(new BaseRenderManager) {}
    ~ManagerRef() { m_manager->Release(); }
    ManagerRef(const ManagerRef&) = delete;
    ManagerRef& operator=(const ManagerRef&) = delete;
    BaseRenderManager* get() const { return m_manager; }
    BaseRenderManager* operator->() const { return m_manager; }
    operator BaseRenderManager&() const { return *m_manager; }

private:
    BaseRenderManager* m_manager;
};

// Start 0, end far away: in range for every test time.
inline void Always(Core::BaseNode& node, int32_t start = 0, int32_t end = 1000000)
{
    node.m_startTime = start;
    node.m_endTime = end;
}

// A linear one-channel track from (seconds, value) pairs.
inline Core::Keyframe* LinearTrack(std::initializer_list<std::pair<float, float>> keys)
{
    auto* track = new Core::Keyframe;
    track->SetNumChannels(1, false);
    for (const auto& [time, value] : keys) {
        Core::KeyframeKey* key = track->CreateKey();
        key->SetTime(time);
        key->m_values[0] = value;
        key->m_interpolation = Core::kKeyframeLinear;
        track->AddKey(key, false);
    }
    track->UpdateKeyIndex();
    return track;
}

// One frame at time t, in the order the run-time scene drives it.
inline void RunFrame(BaseNode& root, RenderContext& context, BaseRenderManager& manager, float t)
{
    context.BeginFrame();
    context.m_renderManager = &manager;
    context.m_time = t;
    context.m_previousTime = t;
    context.m_absoluteTime = t;
    context.m_ownerTime = FLT_MAX;
    root.UpdateTime(nullptr, &context, &manager);
    context.m_ownerTime = context.m_time;
    root.Update(nullptr, &context, &manager);
    root.RenderHierarchy(nullptr, &context, &manager);
}

inline void Prepare(BaseNode& root)
{
    root.ResetInstanceCounts(nullptr);
    root.Initialise(nullptr);
}

// A modifier whose value is its own envelope "Value", evaluated at its own
// time the way value modifiers do.
class ValueModifier : public BaseModifierNode {
public:
    ValueModifier() : m_amount("Value", 0.0f) {}

    int32_t GetEnvelopes(EnvelopeList& out) override
    {
        BaseModifierNode::GetEnvelopes(out);
        out.PushBack(&m_amount);
        return 2;
    }

    void ApplyToEnvelope(RenderContext* context, BaseNode* owner, Envelope* envelope, float ownerTime,
                         bool flag) override
    {
        const float t = float(m_startTime) * 0.01f + (flag ? m_modifierSecondTime : m_modifierTime);
        EvaluateEnvelopes(context, t, flag);
        m_previousValue = m_value;
        m_value = m_amount.GetValue();
        BaseModifierNode::ApplyToEnvelope(context, owner, envelope, ownerTime, flag);
    }

    Envelope m_amount;
};

// A camera with a settable priority.
class TestCamera : public BaseCameraNode {
public:
    explicit TestCamera(float priority = 0.0f) : m_priority(priority) {}
    float GetPriority() override { return m_priority; }
    void SetAspectRatio(float aspect) override
    {
        m_lastAspect = aspect;
        m_view = Core::MatrixInverse(nullptr, m_worldMatrix);
        m_projection.SetPerspectiveFovLH(1.0f, aspect, 0.5f, 50.0f);
    }
    float GetNearPlane() override { return 0.5f; }
    float GetFarPlane() override { return 50.0f; }

    float m_priority;
    float m_lastAspect = 0.0f;
};

inline void ExpectMatrixNear(const Core::Matrix44& a, const Core::Matrix44& b, float tolerance = 1e-5f)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(a.m[r][c], b.m[r][c], tolerance) << "element " << r << "," << c;
}

} // namespace SgTest
