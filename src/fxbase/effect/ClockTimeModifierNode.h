#pragma once
// "Clock Time Modifier": the wall-clock time (or a time the author sets) as
// a modifier value, for example the rotation of a clock hand.

#include "fxbase/effect/BuiltInNode.h"
#include "scenegraph/modifiers/ClockTimeModifierNode.h"

#include <string>

namespace Tessarine::FXBase {

class ClockTimeModifierNode : public BuiltInNode<Scenegraph::ClockTimeModifierNode> {
public:
    ClockTimeModifierNode();

    bool Activate() override { return EvaluateAndApply(); }
    int OnPropertyChanged(Property* property) override { return NodeChangedThenApply(property); }
    void ApplyProperties(RuntimeNode* node) override;
    bool DescribeProperty(PropertyRequest& request) override;

    // "hours:minutes[:seconds]"; missing fields are 0.
    static void ParseClockTime(const std::string& text, int32_t& hours, int32_t& minutes, int32_t& seconds);
    // "day.month.year" to the run-time date (month counted from 0; a month
    // of 0 stays 0). An empty text gives (0, 0).
    static void ParseDate(const std::string& text, int32_t& month, int32_t& day);

    int m_timeMode = 0;
    int m_valueMode = 0;
    float m_scale = 1.0f;
    int m_operation = 0;
    std::string m_userTime;
    std::string m_userEndTime;
    std::string m_userDate;
};

} // namespace Tessarine::FXBase
