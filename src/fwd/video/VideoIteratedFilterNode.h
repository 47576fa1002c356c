#pragma once
// The base of the video filters that repeat one operation a number of
// times, each pass reading the previous pass's result (erosion, dilation,
// smoothing, the median, halving and doubling). Every intermediate image is
// borrowed from the render-target cache and given back as soon as the next
// pass has read it.

#include "fwd/familybase/VideoProcessingBaseNode.h"

#include <cstdint>

namespace Tessarine::Fwd {

class VideoIteratedFilterNode : public VideoProcessingBaseNode {
public:
    static constexpr int32_t kMaxPasses = 10000;

    // A count of 0 produces nothing (the chain passes the input on); a
    // negative count passes the input itself as the output, or produces
    // nothing when the kind says so. Otherwise PassCount passes run.
    void ProcessImage(RenderContext* context, D3D11::RenderTarget*& outColour, D3D11::RenderTarget* inColour) override;
    // Kept by hand: lists nothing, not even the base's table (no envelopes
    // of their own; the base's are not offered either).
    int32_t GetEnvelopes(Scenegraph::EnvelopeList& out) override;

    int32_t m_iterations = 1;

protected:
    // One pass of the input into a borrowed target; null when it failed.
    virtual D3D11::RenderTarget* RunPass(RenderContext* context, D3D11::Texture* input) = 0;
    // The passes to run for the count on this input: min(count, kMaxPasses).
    virtual int32_t PassCount(int32_t count, const D3D11::RenderTarget& input);
    virtual bool PassesInputWhenNegative() const { return true; }
};

} // namespace Tessarine::Fwd
