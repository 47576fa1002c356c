/*
 * Offers three counters through one drop-down and formats the run-time node's latest value as its
 * description.
 */
#include "fwdfx/modifiers/FwdFPSValueModifierNode.h"

#include <cstdio>
#include <iterator>

namespace Tessarine::FwdFX {

namespace {

const FXBase::PropertyChoice kCounterModes[] = {{0, "FPS"}, {1, "CPU Milliseconds"}, {2, "GPU Milliseconds"}};

using FPS = Fwd::FPSValueModifierNode;

} // namespace

// A value of 16.5 becomes " : 16.5000". Even the largest finite float takes under 50 characters,
// so 64 hold it uncut.
std::string DescribeModifierValue(float value)
{
    char text[64];
    std::snprintf(text, sizeof(text), " : %.4f", double(value));
    return text;
}

FwdFPSValueModifierNode::FwdFPSValueModifierNode()
    : FwdModifierNode("FPS Counter Value",
                      {DropDown("Counter Mode", "0", &FPS::m_counterMode, kCounterModes, std::size(kCounterModes), true)},
                      false, false)
{
}

std::string FwdFPSValueModifierNode::GetDescription() const { return DescribeModifierValue(m_runtime.m_value); }

} // namespace Tessarine::FwdFX
