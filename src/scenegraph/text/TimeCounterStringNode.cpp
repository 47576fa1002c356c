/*
 * Turns the base time plus offset into text whenever the node is updated or its frame is
 * processed. GetText only hands out the stored result, so a changed setting shows after the next
 * FormatCounter, and the text is empty before the first. FormatTotal changes no state.
 */
#include "scenegraph/text/TimeCounterStringNode.h"

#include "core/system/StringUtils.h"
#include "scenegraph/time/TimeText.h"

namespace Tessarine::Scenegraph {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_timeCounterStringNodeListed =
        ListParameterTable("TimeCounterStringNode", kTimeCounterStringNodeParameters);

} // namespace

TimeCounterStringNode::TimeCounterStringNode() { NameParameters(*this, kTimeCounterStringNodeParameters); }

void TimeCounterStringNode::Update(BaseNode*, RenderContext*, BaseRenderManager*) { FormatCounter(); }

void TimeCounterStringNode::ProcessFrame(RenderContext*, BaseRenderManager*) { FormatCounter(); }

const char16_t* TimeCounterStringNode::GetText() { return m_text.c_str(); }

void TimeCounterStringNode::FormatCounter()
{
    WidenBytes(FormatTotal(double(m_offset.GetValue()) + m_baseTime), m_text);
}

std::string TimeCounterStringNode::FormatTotal(double total) const
{
    // Written as a negated comparison so that NaN also becomes zero, not just negative totals.
    if (m_clampToZero && !(total > 0.0))
        total = 0.0;
    const TimeText::Parts parts = TimeText::Split(total);
    const long long S = parts.totalSeconds;
    const long long M = parts.totalMinutes;
    // With S = 3725 and M = 62 this gives s = 5, m = 2 and h = 1: layout 0 reads 01:02:05, layout
    // 1 reads 62:05.
    const long long s = S % 60;
    const long long m = M % 60;
    const long long h = M / 60;
    const long long c = parts.hundredths;
    // Multiplies before the integer division, which would otherwise lose the fraction. At 25
    // frames, 99 hundredths give 2475 / 100 = 24, rounded down.
    const long long f = c * static_cast<long long>(m_subSecondFrameRate) / 100;
    const char* sep = m_separator.c_str();

    std::string text = (total < 0.0 && !m_clampToZero) ? "-" : "";
    switch (m_displayMode) {
    case 0:
        text += Core::FormatString("%.2lld%s%.2lld%s%.2lld", h, sep, m, sep, s);
        break;
    case 1:
        text += Core::FormatString("%lld%s%.2lld", M, sep, s);
        break;
    case 2:
        text += Core::FormatString("%lld%s%.2lld%s%.2lld", M, sep, s, sep, c);
        break;
    case 3:
        text += Core::FormatString("%.2lld%s%.2lld%s%.2lld%s%.2lld", h, sep, m, sep, s, sep, c);
        break;
    case 4:
        text += Core::FormatString("%lld%s%.2lld", S, sep, c);
        break;
    case 5:
        text += Core::FormatString("%.2lld%s%.2lld%s%.2lld%s%.2lld", h, sep, m, sep, s, sep, f);
        break;
    case 6:
        text += Core::FormatString("%lld%s%.2lld%s%.2lld", M, sep, s, sep, f);
        break;
    case 7:
        text += Core::FormatString("%lld%s%.2lld", S, sep, f);
        break;
    default:
        break;
    }
    return text;
}

} // namespace Tessarine::Scenegraph
