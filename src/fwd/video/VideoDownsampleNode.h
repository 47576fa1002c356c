#pragma once
// Halves the chain's image a number of times (sides rounded down at each
// halving, never below 1) by one of five samplings: 0 the binomial
// filter, 1 point sampling, 2 the minimum and 3 the maximum of each 2 x 2
// block, 4 its mean. A mode outside 0 to 4 is clamped, with one record.

#include "fwd/video/VideoIteratedFilterNode.h"

namespace Tessarine::Fwd {

class VideoDownsampleNode : public VideoIteratedFilterNode {
public:
    static constexpr int32_t kModeCount = 5;

    // Kept by hand: the processing base's table, which the iterated filter
    // between them leaves out.
    int32_t GetEnvelopes(Scenegraph::EnvelopeList& out) override;

    int32_t m_mode = 0;

protected:
    D3D11::RenderTarget* RunPass(RenderContext* context, D3D11::Texture* input) override;
    // No cap on the count, but halving stops once both sides are 1.
    int32_t PassCount(int32_t count, const D3D11::RenderTarget& input) override;
    bool PassesInputWhenNegative() const override { return false; }

private:
    bool m_modeReported = false;
};

} // namespace Tessarine::Fwd
