#pragma once
// Shows a base time plus an animated offset in one of eight layouts of hours,
// minutes, seconds, hundredths or frames, joined by a separator.
//
// Layouts (m_displayMode): 0 h:m:s, 1 M:s, 2 M:s:c, 3 h:m:s:c, 4 S:c,
// 5 h:m:s:f, 6 M:s:f, 7 S:f, where h are hours (not wrapped at 24), m and s
// minutes and seconds within their hour and minute, M and S total minutes and
// total seconds, c hundredths and f frames at m_subSecondFrameRate. Any other
// layout shows the sign alone.

#include "scenegraph/Envelope.h"
#include "scenegraph/text/TextStringNode.h"
#include "scenegraph/Parameter.h"

#include <string>

namespace Tessarine::Scenegraph {

class TimeCounterStringNode : public WithParameters<TimeCounterStringNode, TextStringNode, BaseNode> {
public:
    TimeCounterStringNode();
    ~TimeCounterStringNode() override = default;

    void Update(BaseNode* parent, RenderContext* context, BaseRenderManager* manager) override;
    void ProcessFrame(RenderContext* context, BaseRenderManager* manager) override;
    const char16_t* GetText() override;

    void FormatCounter();
    // The text for a total time in seconds with the node's settings.
    std::string FormatTotal(double total) const;

    double m_baseTime = 0.0;
    int32_t m_displayMode = 0;
    int32_t m_clampToZero = 0;
    int32_t m_subSecondFrameRate = 25;
    Envelope m_offset;
    std::string m_separator = ":";
    std::u16string m_text;
};

using TimeCounterStringNodeParameter = Parameter<TimeCounterStringNode>;
inline constexpr TimeCounterStringNodeParameter kTimeCounterStringNodeParameters[] = {
        TimeCounterStringNodeParameter{&TimeCounterStringNode::m_offset, "Time Offset Seconds", "0"},
};
constexpr const auto& ParametersOf(const TimeCounterStringNode*) { return kTimeCounterStringNodeParameters; }

} // namespace Tessarine::Scenegraph
