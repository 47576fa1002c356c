/*
 * Turns the chosen envelope name into an index into the linked node's envelope list and stores it
 * in the run-time node. ApplyExtra does the lookup; activation, layer changes and Update reach it
 * through ApplyProperties. An index of -1 means not found, and Update retries while it stands.
 */
#include "fxbase/effect/ExtractorModifierNode.h"

namespace Tessarine::FXBase {

using R = Scenegraph::ExtractorModifierNode;

// GetSourceEnvelope reads the texts at index 0, so "Source Envelope" has to stay the first row.
ExtractorModifierNode::ExtractorModifierNode()
    : ValueModifierNode("Extractor", "Extractor",
                        {{"Attributes", "Source Envelope", kNoSource, nullptr, nullptr, nullptr, 0, kRowText},
                         ModifierOperationProperty<R>(),
                         {"Attributes", "Scale", "1", &R::m_scale, nullptr},
                         {"Attributes", "Offset", "0", &R::m_offset, nullptr}})
{}

Scenegraph::BaseNode* ExtractorModifierNode::GetSourceNode()
{
    const Core::NodeInput& input = m_runtime.m_sourceNode;
    if (input.GetNumLinks() == 0) return nullptr;
    return static_cast<Scenegraph::BaseNode*>(input.GetLink(0).m_node);
}

void ExtractorModifierNode::ApplyExtra(Scenegraph::ExtractorModifierNode* target)
{
    // Reset first, so that each early exit leaves -1 and not an index found earlier in another
    // list.
    target->m_envelopeIndex = -1;
    Scenegraph::BaseNode* source = GetSourceNode();
    if (!source) return;
    Scenegraph::EnvelopeList envelopes;
    source->GetEnvelopes(envelopes);
    const std::string& wanted = GetSourceEnvelope();
    for (uint32_t i = 0; i < envelopes.GetCount(); ++i) {
        const Core::Envelope* envelope = envelopes[i];
        // Null and unnamed entries are skipped but still counted: with a null entry followed by
        // "Zoom", wanting "Zoom" gives 1. The first of duplicate names wins.
        if (envelope && envelope->GetName() && wanted == envelope->GetName()) {
            target->m_envelopeIndex = int32_t(i);
            return;
        }
    }
}

bool ExtractorModifierNode::Activate()
{
    // Evaluation comes first because ApplyProperties pushes the values the properties hold by
    // then.
    EvaluateProperties(0.0f, 0.0f);
    ApplyProperties(GetSceneNode());
    return Effect::Activate();
}

void ExtractorModifierNode::Update(UpdateContext& context)
{
    ValueModifierNode::Update(context);
    if (m_runtime.m_envelopeIndex == -1) ApplyProperties(GetSceneNode());
}

void ExtractorModifierNode::OnEvent(Event& event)
{
    ValueModifierNode::OnEvent(event);
    // A layer change can alter the source's envelopes, so even an index already found is looked up
    // again.
    if (event.GetType() == EVENT_LAYERCHANGE) ApplyProperties(GetSceneNode());
}

std::string ExtractorModifierNode::GetDescription() const
{
    const std::string& source = GetSourceEnvelope();
    return source.empty() ? std::string() : ": " + source;
}

bool ExtractorModifierNode::DescribeProperty(PropertyRequest& request)
{
    if (PropertyChoices::IsFor(request, "Source Envelope")) {
        if (PropertyChoices::AnswerWidget(request, PropertyRequest::WIDGET_DROPDOWN)) return true;
        if (request.m_code == PropertyRequest::REQUEST_LIST_ENTRIES) {
            PropertyListEntry none;
            // Listed even with no source linked, so the choice can be cleared.
            none.m_text = none.m_displayText = kNoSource;
            request.m_listEntries.push_back(none);
            if (Scenegraph::BaseNode* source = GetSourceNode()) {
                Scenegraph::EnvelopeList envelopes;
                source->GetEnvelopes(envelopes);
                for (uint32_t i = 0; i < envelopes.GetCount(); ++i) {
                    if (!envelopes[i] || !envelopes[i]->GetName()) continue;
                    PropertyListEntry entry;
                    entry.m_text = entry.m_displayText = envelopes[i]->GetName();
                    request.m_listEntries.push_back(entry);
                }
            }
            return true;
        }
    }
    return ValueModifierNode::DescribeProperty(request);
}

} // namespace Tessarine::FXBase
