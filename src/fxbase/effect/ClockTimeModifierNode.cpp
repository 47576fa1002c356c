/*
 * Feeds a run-time clock modifier from two modes, a scale, an operation and three texts. The texts
 * stay strings in the properties and are parsed on every ApplyProperties, which runs at
 * activation, after the properties are evaluated, and again after each property change.
 */
#include "fxbase/effect/ClockTimeModifierNode.h"

#include "fxbase/effect/PropertyChoices.h"
#include "fxbase/effect/TextFields.h"

namespace Tessarine::FXBase {

namespace {

const PropertyChoice kTimeModes[] = {{0, "System Clock Time"}, {1, "User Set Time"}, {2, "Looping User Set Time"}};

// The number is what gets stored and handed to the run-time node, not the position in the list: 5
// stands before 4 only for display. Renumbering would change the meaning of stored values.
const PropertyChoice kValueModes[] = {
    {0, "Seconds As Rotation"},
    {1, "Minutes As Rotation"},
    {2, "Hours As 12-Hour Rotation"},
    {3, "Hours As 24-Hour Rotation"},
    {5, "Hours + Minutes As 12-Hour Rotation"},
    {4, "Hours + Minutes As 24-Hour Rotation"},
    {6, "Seconds As Value"},
    {7, "Milliseconds As Value"},
};

} // namespace

ClockTimeModifierNode::ClockTimeModifierNode()
{
    AddIntProperty("Attributes", "Time Mode", "0", &m_timeMode);
    AddIntProperty("Attributes", "Value Mode", "0", &m_valueMode);
    AddFloatProperty("Attributes", "Scale", "1", &m_scale);
    AddIntProperty("Attributes", "Operation", "0", &m_operation);
    AddStringProperty("Attributes", "User Time", "00:00", &m_userTime);
    AddStringProperty("Attributes", "User End Time", "23:59", &m_userEndTime);
    AddStringProperty("Attributes", "User Date", "1.1.2014", &m_userDate);
}

// All three outputs are written on every call, so "12:30" gives 12, 30 and 0 whatever they held
// before.
void ClockTimeModifierNode::ParseClockTime(const std::string& text, int32_t& hours, int32_t& minutes,
                                           int32_t& seconds)
{
    const std::vector<std::string> fields = TextFields::Split(text, ':', 3);
    hours = int32_t(TextFields::IntegerAt(fields, 0));
    minutes = int32_t(TextFields::IntegerAt(fields, 1));
    seconds = int32_t(TextFields::IntegerAt(fields, 2));
}

// "24.12.2014" gives day 24 and month 11. The test for 0 keeps a missing month from becoming -1.
void ClockTimeModifierNode::ParseDate(const std::string& text, int32_t& month, int32_t& day)
{
    // The year is the third field; the clock does not use it.
    const std::vector<std::string> fields = TextFields::Split(text, '.', 3);
    day = int32_t(TextFields::IntegerAt(fields, 0));
    month = int32_t(TextFields::IntegerAt(fields, 1));
    if (month != 0) --month;
}

void ClockTimeModifierNode::ApplyProperties(RuntimeNode* node)
{
    // An instance's own run-time node receives the values when its class matches; otherwise they
    // go to the embedded one.
    Scenegraph::ClockTimeModifierNode* target = MatchingTarget(node);
    target->m_timeMode = m_timeMode;
    target->m_valueMode = m_valueMode;
    target->m_operation = m_operation;
    // The scale is bound to the target's member through its envelope, while the modes and the
    // operation are plain copies that stay as they are until the next push.
    BindEnvelope("Attributes", "Scale", 0, &target->m_scale);

    int32_t month = 0;
    int32_t day = 0;
    ParseDate(m_userDate, month, day);
    target->SetUserDate(month, day);
    int32_t hours = 0;
    int32_t minutes = 0;
    int32_t seconds = 0;
    ParseClockTime(m_userTime, hours, minutes, seconds);
    target->SetUserTime(hours, minutes, seconds, 0);
    // The variables of the start time can be reused because the parser overwrites each of them.
    ParseClockTime(m_userEndTime, hours, minutes, seconds);
    target->SetUserEndTime(hours, minutes, seconds, 0);
}

bool ClockTimeModifierNode::DescribeProperty(PropertyRequest& request)
{
    if (PropertyChoices::IsFor(request, "Time Mode") && PropertyChoices::AnswerDropDown(request, kTimeModes))
        return true;
    if (PropertyChoices::IsFor(request, "Value Mode") && PropertyChoices::AnswerDropDown(request, kValueModes))
        return true;
    if (PropertyChoices::IsFor(request, "Operation") &&
        PropertyChoices::AnswerDropDown(request, PropertyChoices::kOperations))
        return true;
    return Effect::DescribeProperty(request);
}

} // namespace Tessarine::FXBase
