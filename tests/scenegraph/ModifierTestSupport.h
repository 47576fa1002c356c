#pragma once
// Drives modifier nodes by hand: frames of a given length, the node's
// evaluation at a time, and one application to a fresh envelope.

#include "SceneGraphTestSupport.h"

namespace SgTest {

class ModifierDriver {
public:
    // Moves the clock to t (times of the context all equal) and evaluates
    // the node there, as the scene traversal does before applications.
    void EvaluateAt(BaseNode& node, float t)
    {
        SetTime(t);
        node.Evaluate(nullptr, &context);
    }

    // One frame of dt seconds: the clock advances, the per-frame step runs,
    // then the node is evaluated at the new time.
    void Frame(BaseNode& node, float dt)
    {
        SetTime(context.m_absoluteTime + dt);
        context.m_deltaTime = dt;
        node.ProcessFrame(&context, nullptr);
        node.Evaluate(nullptr, &context);
    }

    // The incoming value after the modifier acted on it (Add with "Blend
    // Amount" 1 gives the modifier's value on top of incoming).
    float Apply(BaseModifierNode& modifier, float incoming = 0.0f, float ownerTime = 0.0f, bool flag = false)
    {
        Envelope target("Target", incoming);
        target.SetValue(incoming);
        modifier.ApplyToEnvelope(&context, nullptr, &target, ownerTime, flag);
        return target.GetValue();
    }

    void SetTime(float t)
    {
        context.m_time = t;
        context.m_previousTime = t;
        context.m_absoluteTime = t;
        context.m_time2 = t;
    }

    RenderContext context;
};

} // namespace SgTest
