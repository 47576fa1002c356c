#pragma once
// A time of day as a value: from the system clock, from a user-set time (or
// the time of a linked feed entry, with an eased transition when it
// changes), or from a user-set time that runs faster and loops between two
// times; handed on as a dial angle or a plain number.

#include "scenegraph/modifiers/BaseModifierNode.h"
#include "scenegraph/NodeInput.h"
#include "scenegraph/Parameter.h"

#include <cstdint>

namespace Tessarine::Scenegraph {

class ClockTimeModifierNode : public WithParameters<ClockTimeModifierNode, BaseModifierNode> {
public:
    static constexpr uint32_t kPrime = 1583;
    static constexpr uint32_t kTypeId = Core::DerivedTypeId(BaseModifierNode::kTypeId, kPrime);
    static constexpr uint32_t kFeedPrime = 1579;
    static constexpr uint32_t kFeedSelectorPrime = 1601;

    enum TimeMode : int32_t { kSystemClock = 0, kUserSetTime = 1, kLoopingUserSetTime = 2 };
    enum ValueMode : int32_t {
        kSecondsAsRotation = 0,
        kMinutesAsRotation = 1,
        kHoursAs12HourRotation = 2,
        kHoursAs24HourRotation = 3,
        kHoursMinutesAs24HourRotation = 4,
        kHoursMinutesAs12HourRotation = 5,
        kSecondsAsValue = 6,
        kMillisecondsAsValue = 7,
        kDayCount = 8,
    };

    struct ClockTime {
        int32_t month = 0; // 0-11
        int32_t day = 0;
        int32_t hour = 0;
        int32_t minute = 0;
        int32_t second = 0;
        int32_t millisecond = 0;

        bool SameClock(const ClockTime& o) const
        {
            return hour == o.hour && minute == o.minute && second == o.second && millisecond == o.millisecond;
        }
    };

    ClockTimeModifierNode();
    ~ClockTimeModifierNode() override = default;

    uint32_t GetTypeId() const override;
    int32_t GetNodeInputs(NodeInputList& out) override;
    // The per-frame clock step.
    void Render(RenderContext* context, BaseRenderManager* manager) override;
    void ApplyToEnvelope(RenderContext* context, BaseNode* owner, Envelope* envelope, float ownerTime,
                         bool flag) override;

    void SetUserTime(int32_t hour, int32_t minute, int32_t second, int32_t millisecond);
    void SetUserEndTime(int32_t hour, int32_t minute, int32_t second, int32_t millisecond);
    void SetUserDate(int32_t month, int32_t day);

    float ComputeClockValue(const ClockTime& time) const;
    // The step with the frame's delta (Render calls it while active).
    void Step(float deltaTime);

    // Local wall-clock time now.
    static void ReadSystemClock(ClockTime& out);
    // The local time of a UTC instant by the fixed rule used when the
    // host's time zone cannot be read: UTC+1, and UTC+2 from the last
    // Sunday of March 2:00 to the last Sunday of October 3:00 local time.
    static void FallbackLocalTime(int64_t utcSeconds, int32_t utcMilliseconds, ClockTime& out);

    NodeInput m_timeSourceNode;
    Envelope m_scale;
    Envelope m_transitionTime;
    int32_t m_timeMode = kSystemClock;
    int32_t m_valueMode = kSecondsAsRotation;
    ClockTime m_shown;
    ClockTime m_target;
    ClockTime m_user;
    ClockTime m_userEnd;
    float m_clockRate = 30.0f;
    float m_transitionRemaining = 0.0f;

private:
    void StepUserTime();
    void StepLoopingTime(float deltaTime);
};

using ClockTimeModifierNodeParameter = Parameter<ClockTimeModifierNode>;
inline constexpr ClockTimeModifierNodeParameter kClockTimeModifierNodeParameters[] = {
        ClockTimeModifierNodeParameter{&ClockTimeModifierNode::m_scale, "Scale", "1"},
        ClockTimeModifierNodeParameter{&ClockTimeModifierNode::m_transitionTime, "Transition Time", "0"},
};
constexpr const auto& ParametersOf(const ClockTimeModifierNode*) { return kClockTimeModifierNodeParameters; }

} // namespace Tessarine::Scenegraph
