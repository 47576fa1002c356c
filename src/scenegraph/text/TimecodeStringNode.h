#pragma once
// Shows the frame's time as minutes, seconds and hundredths ("MM:SS:HH",
// with a leading "-" for negative times; minutes are not wrapped into hours).

#include "scenegraph/text/TextStringNode.h"

#include <string>

namespace Tessarine::Scenegraph {

class TimecodeStringNode : public TextStringNode {
public:
    TimecodeStringNode() = default;
    ~TimecodeStringNode() override = default;

    void Update(BaseNode* parent, RenderContext* context, BaseRenderManager* manager) override;
    void ProcessFrame(RenderContext* context, BaseRenderManager* manager) override;
    const char16_t* GetText() override;

    void FormatTimecode(const RenderContext* context);
    // The text for a time in seconds.
    static std::string FormatTime(double seconds);

    std::u16string m_text;
};

} // namespace Tessarine::Scenegraph
