/*
 * Gathers four channel envelopes into one colour, lets linked nodes replace it, then writes the
 * result back to the channels. Links are applied in list order and each replaces the whole colour,
 * so the last usable one wins.
 */
#include "scenegraph/ColourEnvelope.h"

#include "core/system/LogMessage.h"
#include "scenegraph/modifiers/BaseColourModifierNode.h"
#include "scenegraph/RenderContext.h"

namespace Tessarine::Scenegraph {

// ApplyModulation has work to do even without links: it fills m_colour from the channels.
ColourEnvelope::ColourEnvelope() { m_modulatesUnlinked = true; }

ColourEnvelope::ColourEnvelope(const char* name) : Envelope(name, 0.0f, false) { m_modulatesUnlinked = true; }

bool ColourEnvelope::IsColour() const { return true; }

void ColourEnvelope::SetChannelEnvelopes(Envelope* r, Envelope* g, Envelope* b, Envelope* a)
{
    // A null channel takes its m_defaultColour entry and gets no write-back.
    m_channelEnvelopes[0] = r;
    m_channelEnvelopes[1] = g;
    m_channelEnvelopes[2] = b;
    m_channelEnvelopes[3] = a;
}

void ColourEnvelope::ApplyModulation(RenderContext* context, BaseNode*, float, float, bool)
{
    for (int c = 0; c < 4; ++c)
        m_colour[c] = m_channelEnvelopes[c] ? m_channelEnvelopes[c]->GetValue() : m_defaultColour[c];

    const float now = context ? context->m_absoluteTime : 0.0f;
    const NestedModulation nesting;
    // When nesting is refused, zero links are walked and the channel or default colour stands.
    const uint32_t links = nesting.Allowed() ? GetNumLinks() : 0;
    for (uint32_t i = 0; i < links; ++i) {
        const Core::NodeInput::Link& link = GetLink(i);
        auto* node = static_cast<BaseNode*>(link.m_node);
        if (!node) {
            TESS_LOG(2, "Envelope", "m_input.GetNode(i)") << "null link skipped";
            continue;
        }
        // Skipping leaves the colour from earlier links in place.
        if (!node->IsInRangeAt(now))
            continue;
        if (node->IsKindOf(BaseColourModifierNode::kTypeId)) {
            float colour[4];
            static_cast<BaseColourModifierNode*>(node)->GetColour(colour);
            for (int c = 0; c < 4; ++c)
                m_colour[c] = colour[c];
        } else if (link.m_envelope && link.m_envelope->IsColour()) {
            // The cast relies on IsColour being true only for this class; the source's stored
            // colour is read without evaluating it here.
            const auto* source = static_cast<const ColourEnvelope*>(link.m_envelope);
            for (int c = 0; c < 4; ++c)
                m_colour[c] = source->m_colour[c];
        }
    }

    for (int c = 0; c < 4; ++c)
        if (m_channelEnvelopes[c])
            m_channelEnvelopes[c]->SetValue(m_colour[c]);
}

} // namespace Tessarine::Scenegraph
