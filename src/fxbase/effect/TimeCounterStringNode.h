#pragma once
// "Time Counter As Text": a counting clock as text, starting at an initial
// time given as "hours:minutes:seconds".

#include "fxbase/effect/BuiltInNode.h"
#include "scenegraph/text/TimeCounterStringNode.h"

#include <cstdint>
#include <string>

namespace Tessarine::FXBase {

class TimeCounterStringNode : public StandardBuiltInNode<Scenegraph::TimeCounterStringNode> {
public:
    TimeCounterStringNode();

    void ApplyProperties(RuntimeNode* node) override;
    bool DescribeProperty(PropertyRequest& request) override;

    // "[-]hours:minutes:seconds" to hundredths of a second. False (and 0)
    // when fewer than two fields are given; fields past the third are not
    // read, and the seconds count modulo 60.
    static bool ParseInitialTime(const std::string& text, int64_t& hundredths);

    int m_displayMode = 0;
    std::string m_initialTime;
    float m_timeOffset = 0.0f;
    std::string m_separator;
    int m_clampToZero = 0;
    int m_subSecondFrameRate = 25;
};

} // namespace Tessarine::FXBase
