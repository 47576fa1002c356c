/*
 * Declares the feed node's properties and carries their values to the embedded run-time node by
 * two routes. The address and backup data are passed on when their property changes, while rates,
 * modes and cache folder follow each time properties are applied. Drop-down requests are answered
 * here and others go to the base.
 */
#include "fxbase/effect/RSSFeedNode.h"

#include "fxbase/effect/FeedChoices.h"
#include "fxbase/effect/TextFields.h"
#include "fxbase/property/Property.h"

namespace Tessarine::FXBase {

namespace {

const PropertyChoice kTimeModes[] = {{0, "Locked To Timecode"}, {1, "Use Deltas (Free/Looping)"}};

} // namespace

RSSFeedNode::RSSFeedNode()
{
    AddStringProperty("Attributes", "URL", "", &m_url);
    AddStringProperty("Attributes", "Cache Directory", "", &m_cacheDirectory);
    AddStringProperty("Attributes", "Backup Data", "", &m_backupData);
    AddFloatProperty("Attributes", "Text Change Rate", "1", &m_textChangeRate);
    AddFloatProperty("Attributes", "Update Feed Rate (Minutes)", "2", &m_updateFeedRate);
    AddIntProperty("Attributes", "Display Mode", "0", &m_displayMode);
    AddIntProperty("Attributes", "Choose Entry Mode", "0", &m_chooseEntryMode);
    AddIntProperty("Attributes", "Time Mode", "1", &m_timeMode);
}

// The base handler runs for each change, including the two forwarded here.
int RSSFeedNode::OnPropertyChanged(Property* property)
{
    if (property && property->GetName() == "URL") {
        m_runtime.SetFeedUrl(TextFields::PropertyText(property));
    } else if (property && property->GetName() == "Backup Data") {
        m_runtime.SetLocalFile(TextFields::PropertyText(property));
    }
    return StandardBuiltInNode::OnPropertyChanged(property);
}

// Works on the embedded node whatever node is passed. The two rates are bound as envelopes, while
// the modes are plain copies that stay as they are until the next call.
void RSSFeedNode::ApplyProperties(RuntimeNode* /*node*/)
{
    BindEnvelope("Attributes", "Text Change Rate", 0, &m_runtime.m_textChangeRate);
    BindEnvelope("Attributes", "Update Feed Rate (Minutes)", 0, &m_runtime.m_updateFeedRate);
    m_runtime.m_textField = m_displayMode;
    m_runtime.m_selectionMode = m_chooseEntryMode;
    m_runtime.m_timeMode = m_timeMode;
    m_runtime.SetCacheFolder(m_cacheDirectory);
}

bool RSSFeedNode::DescribeProperty(PropertyRequest& request)
{
    // The explicit count offers only the leading entries of the shared list. A request that is not
    // about a drop-down falls through to the base, even for this property.
    if (PropertyChoices::IsFor(request, "Display Mode") &&
        PropertyChoices::AnswerDropDown(request, FeedChoices::kDisplayModes, FeedChoices::kFeedDisplayModes))
        return true;
    if (PropertyChoices::IsFor(request, "Choose Entry Mode") &&
        PropertyChoices::AnswerDropDown(request, FeedChoices::kEntryModes, FeedChoices::kFeedEntryModes))
        return true;
    if (PropertyChoices::IsFor(request, "Time Mode") && PropertyChoices::AnswerDropDown(request, kTimeModes))
        return true;
    return StandardBuiltInNode::DescribeProperty(request);
}

} // namespace Tessarine::FXBase
