#pragma once
// The shared part of "Loop Time" and "Jump To Time": an "Active" value bound
// to the run-time node's envelope, a "Mode" (0 "Local To Layer": the
// run-time node maps the time of its sub-nodes while the scene graph is
// walked; 1 "Global": the node maps the document time of the update itself,
// and everything updated after it in the frame sees the mapped time), and a
// reset of the run-time mapping on time and reset-state events.

#include "fxbase/application/Event.h"
#include "fxbase/application/UpdateContext.h"
#include "fxbase/effect/BuiltInNode.h"
#include "fxbase/effect/PropertyChoices.h"
#include "scenegraph/RenderContext.h"

#include <cstdint>

namespace Tessarine::FXBase {

template <class Runtime> class TimeMappingNode : public StandardBuiltInNode<Runtime> {
public:
    static constexpr int32_t kNodeShape = 7;


    void Update(UpdateContext& context) override
    {
        this->WriteTimeBar();
        if (m_mode == 1) {
            // The run-time mapping works in seconds with a render context of
            // its own; the document time is in hundredths.
            const double time = context.m_globalTime * 0.01;
            m_mapContext.m_time = float(time);
            m_mapContext.m_absoluteTime = float(time);
            m_mapContext.m_deltaTime = float(context.m_step);
            context.m_globalTime = this->m_runtime.StepTime(&m_mapContext, time, context.m_step) * 100.0;
        }
        Node::Update(context);
    }

    void OnEvent(Event& event) override
    {
        this->EvaluateProperties(0.0f, 0.0f);
        if (event.GetType() == EVENT_TIME || event.GetType() == EVENT_RESETSTATE) ResetRuntime();
        Node::OnEvent(event);
    }

    bool DescribeProperty(PropertyRequest& request) override
    {
        static const PropertyChoice kModes[] = {{0, "Local To Layer"}, {1, "Global"}};
        if (PropertyChoices::IsFor(request, "Mode") && PropertyChoices::AnswerDropDown(request, kModes))
            return true;
        return StandardBuiltInNode<Runtime>::DescribeProperty(request);
    }

    float m_activeValue = 1.0f;
    int m_mode = 0;

protected:
    TimeMappingNode() { this->SetNodeShape(kNodeShape); }
    // Pushes "Active" and the global-mode flag.
    void ApplyActiveAndMode()
    {
        this->BindEnvelope("Attributes", "Active", 0, &this->m_runtime.m_activeEnvelope);
        this->m_runtime.m_mode = m_mode == 1 ? Runtime::kModeGlobal : Runtime::kModeLocalToLayer;
    }
    // Forget the mapping state: the loop or jump starts afresh.
    virtual void ResetRuntime() = 0;

private:
    Scenegraph::RenderContext m_mapContext;
};

} // namespace Tessarine::FXBase
