/*
 * Turns a time of day into one number for the envelope the modifier drives. While the node is
 * active, Render passes the frame delta to Step, which first runs down any transition and then
 * updates m_shown from the system clock, the user or feed time, or the looping clock.
 * ApplyToEnvelope only reads that state: it converts m_shown, and during a transition m_target
 * too, through ComputeClockValue, then scales and stores the result. The two steps are therefore
 * separate, and the clock moves once per Step however often the value is applied.
 */
#include "scenegraph/modifiers/ClockTimeModifierNode.h"

#include "scenegraph/time/ClockTimeSource.h"
#include "scenegraph/RenderContext.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>

namespace Tessarine::Scenegraph {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_clockTimeModifierNodeListed =
        ListParameterTable("ClockTimeModifierNode", kClockTimeModifierNodeParameters);

} // namespace

namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr double kClockTimePi = 3.141592653589793;

// Seconds since the epoch of 1:00 UTC on the last Sunday of a month.
int64_t LastSundayAtOneUtc(int32_t year, int32_t month)
{
    // The month argument counts from 1 and tm_mon from 0, so passing it unchanged names the
    // following month. For October 2024 that is Friday 1 November at 1:00; one day back is
    // Thursday the 31st with tm_wday 4, and four more days back is Sunday the 27th.
    std::tm day{};
    day.tm_year = year - 1900;
    day.tm_mon = month; // the first of the next month, then back
    day.tm_mday = 1;
    day.tm_hour = 1;
    // December has no following month in the same year, so it moves on to January of the next.
    if (month == 12) {
        day.tm_year += 1;
        day.tm_mon = 0;
    }
    int64_t t = int64_t(timegm(&day)) - 86400;
    std::tm check{};
    const time_t probe = time_t(t);
    gmtime_r(&probe, &check);
    return t - int64_t(check.tm_wday) * 86400;
}

void FromTm(const std::tm& tm, int32_t milliseconds, ClockTimeModifierNode::ClockTime& out)
{
    // The month stays 0-based as in std::tm, which is what ClockTime and the day count expect.
    out.month = tm.tm_mon;
    out.day = tm.tm_mday;
    out.hour = tm.tm_hour;
    out.minute = tm.tm_min;
    out.second = tm.tm_sec;
    out.millisecond = milliseconds;
}

} // namespace

ClockTimeModifierNode::ClockTimeModifierNode() : m_timeSourceNode("Time Source Node")
{
    NameParameters(*this, kClockTimeModifierNodeParameters);
}

uint32_t ClockTimeModifierNode::GetTypeId() const { return kTypeId; }

int32_t ClockTimeModifierNode::GetNodeInputs(NodeInputList& out)
{
    // This node's own input goes ahead of the base's, and the returned count has to include it.
    out.PushBack(&m_timeSourceNode);
    return 1 + BaseModifierNode::GetNodeInputs(out);
}

void ClockTimeModifierNode::SetUserTime(int32_t hour, int32_t minute, int32_t second, int32_t millisecond)
{
    // Only the clock part changes; the date is kept. The values are stored without a range check
    // and reach m_shown at a later Step.
    m_user.hour = hour;
    m_user.minute = minute;
    m_user.second = second;
    m_user.millisecond = millisecond;
}

void ClockTimeModifierNode::SetUserEndTime(int32_t hour, int32_t minute, int32_t second, int32_t millisecond)
{
    // StepLoopingTime compares only the hour and minute of the end time.
    m_userEnd.hour = hour;
    m_userEnd.minute = minute;
    m_userEnd.second = second;
    m_userEnd.millisecond = millisecond;
}

void ClockTimeModifierNode::SetUserDate(int32_t month, int32_t day)
{
    m_user.month = month;
    m_user.day = day;
}

float ClockTimeModifierNode::ComputeClockValue(const ClockTime& time) const
{
    const double h = float(time.hour);
    const double m = float(time.minute);
    const double s = float(time.second);
    const double ms = float(time.millisecond);
    // A full turn is 2 pi, and angles are not wrapped: hour 18 on the 12-hour dial gives 3 pi.
    // With minutes included, 6:30 is 390 of 720 minutes, about 3.403 radians.
    switch (m_valueMode) {
    case kSecondsAsRotation:
        return float(s * kTwoPi / 60.0);
    case kMinutesAsRotation:
        return float(m * kTwoPi / 60.0);
    case kHoursAs12HourRotation:
        return float(h * kTwoPi / 12.0);
    case kHoursAs24HourRotation:
        return float(h * kTwoPi / 24.0);
    case kHoursMinutesAs24HourRotation:
        return float((h * 60.0 + m) * kTwoPi / 1440.0);
    case kHoursMinutesAs12HourRotation:
        return float((h * 60.0 + m) * kTwoPi / 720.0);
    case kSecondsAsValue:
        return float(s / 60.0);
    case kMillisecondsAsValue:
        return float(ms / 1000.0);
    case kDayCount:
        // The clamped hours span at most 12 of 24, half a turn, and each day past the threshold
        // adds another half turn. So 21:00 on one day and 9:00 on the next give the same angle,
        // and the value carries on across the night. Month 8, day 11 makes 259, one day past 258,
        // and adds pi.
        return float((std::min(std::max(h - 9.0, 0.0), 12.0) + m / 60.0) * kTwoPi / 24.0 +
                     std::max(31.0 * time.month + time.day - 258.0, 0.0) * kClockTimePi);
    default:
        return 0.0f;
    }
}

void ClockTimeModifierNode::ApplyToEnvelope(RenderContext* context, BaseNode* owner, Envelope* envelope,
                                            float ownerTime, bool flag)
{
    // Has to come before m_scale and m_transitionTime are read below.
    EvaluateOwnEnvelopes(context, flag);
    float v = ComputeClockValue(m_shown);
    if (m_transitionRemaining > 0.0f) {
        // A transition time changed to 0 mid-way ends the transition at
        // the target rather than dividing by zero.
        const float length = m_transitionTime.GetValue();
        // The weight of the old value, eased by a cosine: 1 with the full length remaining, 0.5
        // halfway and 0 at the end.
        const float w =
            length > 0.0f ? (1.0f - std::cos(m_transitionRemaining / length * 3.1415927f)) * 0.5f : 0.0f;
        // The blend is between the two converted values, not between the two times.
        v = (1.0f - w) * ComputeClockValue(m_target) + w * v;
    }
    StoreValue(m_scale.GetValue() * v);
    BaseModifierNode::ApplyToEnvelope(context, owner, envelope, ownerTime, flag);
}

void ClockTimeModifierNode::Render(RenderContext* context, BaseRenderManager*)
{
    if (m_active)
        Step(context->m_deltaTime);
}

void ClockTimeModifierNode::Step(float deltaTime)
{
    // Runs in all modes and may go below zero; only a positive remainder counts as a transition.
    m_transitionRemaining -= deltaTime;
    // A countdown that lands on 0 exactly ends the transition too: the
    // output would otherwise fall back to the old time for a frame.
    if (m_transitionRemaining <= 0.0f && m_transitionTime.GetValue() > 0.0f)
        m_shown = m_target;

    switch (m_timeMode) {
    case kSystemClock:
        ReadSystemClock(m_shown);
        // Clearing the countdown and matching the target leaves no blend behind from another mode.
        m_transitionRemaining = 0.0f;
        m_target = m_shown;
        break;
    case kUserSetTime:
        StepUserTime();
        break;
    case kLoopingUserSetTime:
        StepLoopingTime(deltaTime);
        m_target = m_shown;
        break;
    default:
        break;
    }
}

void ClockTimeModifierNode::StepUserTime()
{
    // The user's time stands unless a linked feed delivers one, so a failed read falls back to it.
    ClockTime candidate = m_user;
    BaseNode* source = m_timeSourceNode.GetNumLinks() > 0 ? m_timeSourceNode.GetNode(0) : nullptr;
    if (source && (source->IsKindOf(kFeedPrime) || source->IsKindOf(kFeedSelectorPrime))) {
        // The feed gives no seconds, so they are set to 0. Its date key packs month and day by 31:
        // 259 splits into month 8, day 11.
        int32_t hour = 0, minute = 0, dateKey = 0;
        auto* feed = dynamic_cast<ClockTimeSource*>(source);
        if (feed && feed->GetClockSourceTime(hour, minute, dateKey))
            candidate = ClockTime{dateKey / 31, dateKey % 31, hour, minute, 0, 0};
    }

    auto takeDate = [this](const ClockTime& from) {
        m_shown.month = from.month;
        m_shown.day = from.day;
    };
    // Equality ignores the date, so a change of date alone is taken at once and starts no
    // transition.
    if (candidate.SameClock(m_shown)) {
        takeDate(candidate);
    } else if (m_transitionTime.GetValue() > 0.0f) {
        // The countdown starts only when the target changes. Without this test it would restart at
        // each step and the transition would never finish.
        if (!candidate.SameClock(m_target)) {
            m_transitionRemaining = m_transitionTime.GetValue();
            m_target = candidate;
        }
        takeDate(candidate);
    } else {
        m_shown = candidate;
        m_target = candidate;
    }
}

void ClockTimeModifierNode::StepLoopingTime(float deltaTime)
{
    // Compared in whole minutes, so the end minute plays out in full: with an end of 18:00 the
    // clock passes 18:00:59 and restarts on the step after it reaches 18:01. An end earlier than
    // the start holds the clock at the start time.
    const int32_t c = m_shown.hour * 60 + m_shown.minute;
    if (c < m_user.hour * 60 + m_user.minute || c > m_userEnd.hour * 60 + m_userEnd.minute) {
        m_shown = m_user;
    } else {
        // At the default rate of 30, a frame of 0.02 s advances the clock by 600 ms.
        const double step = std::trunc(double(deltaTime) * 1000.0 * double(m_clockRate));
        // A frame of days at most; negative deltas add nothing.
        int64_t ms = int64_t(m_shown.millisecond) + int64_t(std::clamp(step, 0.0, 8.64e7));
        // Whole seconds, minutes and hours carry upward before the remainders are stored. The hour
        // does not wrap at 24, so the clock can still exceed a late end such as 23:59 and loop.
        int64_t s = m_shown.second + ms / 1000;
        int64_t m = m_shown.minute + s / 60;
        m_shown.millisecond = int32_t(ms % 1000);
        m_shown.second = int32_t(s % 60);
        m_shown.minute = int32_t(m % 60);
        m_shown.hour = int32_t(std::min<int64_t>(m_shown.hour + m / 60, INT32_MAX));
    }
    m_shown.month = m_user.month;
    m_shown.day = m_user.day;
}

void ClockTimeModifierNode::ReadSystemClock(ClockTime& out)
{
    const auto now = std::chrono::system_clock::now();
    const int64_t ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
    const time_t seconds = time_t(ms / 1000);
    std::tm local{};
    if (localtime_r(&seconds, &local))
        FromTm(local, int32_t(ms % 1000), out);
    else
        FallbackLocalTime(ms / 1000, int32_t(ms % 1000), out);
}

void ClockTimeModifierNode::FallbackLocalTime(int64_t utcSeconds, int32_t utcMilliseconds, ClockTime& out)
{
    std::tm utc{};
    const time_t t = time_t(utcSeconds);
    // The changeover instants are in UTC, so the year is taken from UTC too.
    gmtime_r(&t, &utc);
    const int32_t year = utc.tm_year + 1900;
    // Daylight time: from 1:00 UTC on the last Sunday of March to 1:00 UTC
    // on the last Sunday of October.
    const bool daylight = utcSeconds >= LastSundayAtOneUtc(year, 3) && utcSeconds < LastSundayAtOneUtc(year, 10);
    // The offset is added to the instant and the sum broken down as if it were UTC, which yields
    // local fields without the host's time zone. Whole-second offsets leave the milliseconds as
    // they are.
    const time_t local = time_t(utcSeconds + (daylight ? 7200 : 3600));
    std::tm tm{};
    gmtime_r(&local, &tm);
    FromTm(tm, utcMilliseconds, out);
}

} // namespace Tessarine::Scenegraph
