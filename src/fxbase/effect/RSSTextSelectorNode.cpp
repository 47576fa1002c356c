/*
 * Declares the selector's properties, binds its rate and index to envelopes of the embedded
 * run-time node and copies its two modes there. Describe requests are answered from the complete
 * shared feed lists, and the rest go to the base.
 */
#include "fxbase/effect/RSSTextSelectorNode.h"

#include "fxbase/effect/FeedChoices.h"

namespace Tessarine::FXBase {

RSSTextSelectorNode::RSSTextSelectorNode()
{
    AddFloatProperty("Attributes", "Text Change Rate", "1", &m_textChangeRate);
    AddIntProperty("Attributes", "Display Mode", "0", &m_displayMode);
    AddIntProperty("Attributes", "Choose Entry Mode", "0", &m_chooseEntryMode);
    AddFloatProperty("Attributes", "Select Item Index", "0", &m_selectItemIndex);
}

void RSSTextSelectorNode::ApplyProperties(RuntimeNode* /*node*/)
{
    BindEnvelope("Attributes", "Text Change Rate", 0, &m_runtime.m_textChangeRate);
    BindEnvelope("Attributes", "Select Item Index", 0, &m_runtime.m_selectItemIndex);
    m_runtime.m_textField = m_displayMode;
    m_runtime.m_selectionMode = m_chooseEntryMode;
}

bool RSSTextSelectorNode::DescribeProperty(PropertyRequest& request)
{
    if (PropertyChoices::IsFor(request, "Display Mode") &&
        PropertyChoices::AnswerDropDown(request, FeedChoices::kDisplayModes))
        return true;
    if (PropertyChoices::IsFor(request, "Choose Entry Mode") &&
        PropertyChoices::AnswerDropDown(request, FeedChoices::kEntryModes))
        return true;
    // The index can be edited only in mode 7: with the default mode 0 the answer is disabled.
    // Returning true either way keeps the base from being asked.
    if (PropertyChoices::Asks(request, PropertyRequest::REQUEST_ENABLED, "Select Item Index")) {
        request.m_enabled = m_chooseEntryMode == kSelectedIndexMode;
        return true;
    }
    return StandardBuiltInNode::DescribeProperty(request);
}

} // namespace Tessarine::FXBase
