/*
 * Supplies a run-time text clock with its format, offset and starting time. The settings are
 * copied in ApplyProperties, where the initial time passes through ParseInitialTime as hundredths
 * and arrives in seconds; only the offset is bound as an envelope.
 */
#include "fxbase/effect/TimeCounterStringNode.h"

#include "fxbase/effect/PropertyChoices.h"
#include "fxbase/effect/TextFields.h"

#include <cstdlib>

namespace Tessarine::FXBase {

namespace {

// The number beside each label is what m_displayMode holds and the run-time node receives
// unchanged, so relabelling is harmless but renumbering changes the mode chosen.
const PropertyChoice kDisplayModes[] = {
    {0, "Hours : Minutes : Seconds"},
    {1, "Minutes : Seconds"},
    {2, "Minutes : Seconds : Subseconds"},
    {3, "Hours : Minutes : Seconds : Subseconds"},
    {4, "Seconds : Subseconds"},
    {5, "Hours : Minutes : Seconds : Frames"},
    {6, " Minutes : Seconds : Frames"},
    {7, "Seconds : Frames"},
};

} // namespace

TimeCounterStringNode::TimeCounterStringNode()
{
    AddIntProperty("Attributes", "Display Mode", "0", &m_displayMode);
    AddStringProperty("Attributes", "Initial Time (Hours Minutes Seconds)", "00:00:00", &m_initialTime);
    AddFloatProperty("Attributes", "Time Offset Seconds", "0", &m_timeOffset);
    AddStringProperty("Attributes", "Separator", ":", &m_separator);
    AddIntProperty("Attributes", "Clamp To Zero", "0", &m_clampToZero);
    AddIntProperty("Attributes", "Sub-Second Frame Rate", "25", &m_subSecondFrameRate);
}

bool TimeCounterStringNode::ParseInitialTime(const std::string& text, int64_t& hundredths)
{
    hundredths = 0;
    const std::vector<std::string> fields = TextFields::Split(text, ':', 3);
    if (fields.size() < 2) return false;
    // The sign is taken from the text because "-00" reads as the integer 0: "-00:30:00" still has
    // to give -180000.
    const bool negative = !fields[0].empty() && fields[0][0] == '-';
    // Magnitudes are summed first and the sign is put on the total, so "-01:30:15" is 360000 +
    // 180000 + 1500 = 541500, returned as -541500.
    int64_t total = std::llabs(TextFields::LeadingInteger(fields[0])) * 360000;
    total += std::llabs(TextFields::LeadingInteger(fields[1])) * 6000;
    // Only seconds wrap: "00:01:75" gives 6000 + 1500 = 7500, whereas 90 minutes count in full as
    // 540000.
    if (fields.size() > 2) total += std::llabs(TextFields::LeadingInteger(fields[2]) % 60) * 100;
    hundredths = negative ? -total : total;
    return true;
}

void TimeCounterStringNode::ApplyProperties(RuntimeNode* /*node*/)
{
    BindEnvelope("Attributes", "Time Offset Seconds", 0, &m_runtime.m_offset);
    m_runtime.m_displayMode = m_displayMode;
    m_runtime.m_clampToZero = m_clampToZero;
    m_runtime.m_separator = m_separator;
    m_runtime.m_subSecondFrameRate = m_subSecondFrameRate;
    int64_t hundredths = 0;
    // The result can be ignored, since a failed parse leaves 0 and the clock then starts at zero.
    ParseInitialTime(m_initialTime, hundredths);
    // Hundredths to seconds: 541500 becomes 5415.
    m_runtime.m_baseTime = double(hundredths) * 0.01;
}

bool TimeCounterStringNode::DescribeProperty(PropertyRequest& request)
{
    if (PropertyChoices::IsFor(request, "Display Mode") && PropertyChoices::AnswerDropDown(request, kDisplayModes))
        return true;
    if (PropertyChoices::IsFor(request, "Clamp To Zero") &&
        PropertyChoices::AnswerWidget(request, PropertyRequest::WIDGET_CHECKBOX))
        return true;
    return StandardBuiltInNode::DescribeProperty(request);
}

} // namespace Tessarine::FXBase
