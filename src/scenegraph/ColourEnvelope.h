#pragma once
// A four-channel colour driven by linked colour sources or colour envelopes.
// Channels may be tied to scalar envelopes: they seed the colour and receive
// the result.

#include "scenegraph/Envelope.h"

namespace Tessarine::Scenegraph {

class ColourEnvelope : public Envelope {
public:
    ColourEnvelope();
    explicit ColourEnvelope(const char* name);
    ~ColourEnvelope() override = default;

    bool IsColour() const override;
    void ApplyModulation(RenderContext* context, BaseNode* owner, float localTime, float time, bool flag) override;

    void SetChannelEnvelopes(Envelope* r, Envelope* g, Envelope* b, Envelope* a);

    float m_defaultColour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float m_colour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    Envelope* m_channelEnvelopes[4] = {nullptr, nullptr, nullptr, nullptr};
};

} // namespace Tessarine::Scenegraph
