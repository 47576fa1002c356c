/*
 * Turns the context's m_time2 into UTF-16 text. Both per-frame hooks rebuild the stored string,
 * and GetText only hands it out, so the text is as fresh as the last hook run with a context.
 */
#include "scenegraph/text/TimecodeStringNode.h"

#include "core/system/StringUtils.h"
#include "scenegraph/RenderContext.h"
#include "scenegraph/time/TimeText.h"

#include <cmath>

namespace Tessarine::Scenegraph {

void TimecodeStringNode::Update(BaseNode*, RenderContext* context, BaseRenderManager*) { FormatTimecode(context); }

void TimecodeStringNode::ProcessFrame(RenderContext* context, BaseRenderManager*) { FormatTimecode(context); }

const char16_t* TimecodeStringNode::GetText() { return m_text.c_str(); }

void TimecodeStringNode::FormatTimecode(const RenderContext* context)
{
    if (!context)
        return;
    WidenBytes(FormatTime(double(context->m_time2)), m_text);
}

std::string TimecodeStringNode::FormatTime(double t)
{
    const TimeText::Parts parts = TimeText::Split(t);
    // Split drops the sign, so it is taken from t here: -3725.5 gives "-62:05:50".
    std::string text = t < 0.0 ? "-" : "";
    text += Core::FormatString("%.2lld:%.2lld:%.2lld", static_cast<long long>(parts.totalMinutes),
                               static_cast<long long>(parts.totalSeconds % 60), static_cast<long long>(parts.hundredths));
    return text;
}

} // namespace Tessarine::Scenegraph
