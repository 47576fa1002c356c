/*
 * Picks one item from the first list of a linked feed node and keeps a copy of one of its fields
 * as the node's text. Render only runs the countdown down; the change itself happens in
 * EvaluateEnvelopes, once the countdown is below zero or while no item has been picked. ChangeText
 * then chooses an index by the selection mode, restarts the countdown and copies the field. The
 * opacity, image and time queries work from that same index and countdown, looking the item up in
 * the feed's current list.
 */
#include "scenegraph/feeds/RSSTextSelectorNode.h"

#include "scenegraph/feeds/FeedClock.h"
#include "scenegraph/modifiers/ClockTimeModifierNode.h"
#include "scenegraph/feeds/FeedText.h"
#include "scenegraph/feeds/RSSFeedItem.h"
#include "scenegraph/feeds/RSSFeedItemList.h"
#include "scenegraph/feeds/RSSFeedNode.h"
#include "scenegraph/RenderContext.h"

#include <cmath>

namespace Tessarine::Scenegraph {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_rSSTextSelectorNodeListed =
        ListParameterTable("RSSTextSelectorNode", kRSSTextSelectorNodeParameters);

} // namespace

RSSTextSelectorNode::RSSTextSelectorNode() : m_feedInput("RSS Feed", 1), m_timeSourceInput("Time Source Node", 1)
{
    NameParameters(*this, kRSSTextSelectorNodeParameters);
    m_feedInput.AddAcceptedType(RSSFeedNode::kTypeId);
    m_timeSourceInput.AddAcceptedType(ClockTimeModifierNode::kTypeId);
}

uint32_t RSSTextSelectorNode::GetTypeId() const { return kTypeId; }

int32_t RSSTextSelectorNode::GetNodeInputs(NodeInputList& out)
{
    out.PushBack(&m_timeSourceInput);
    out.PushBack(&m_feedInput);
    // The returned count covers the two inputs pushed here plus those the base appends, so it must
    // change along with the pushes.
    return 2 + BaseNode::GetNodeInputs(out);
}

const char16_t* RSSTextSelectorNode::GetText() { return m_text.c_str(); }

// Callers use GetList() on the result without a null check, so a feed with no list has to count as
// no feed here. The type test guards the static_cast.
RSSFeedNode* RSSTextSelectorNode::GetFeed() const
{
    if (m_feedInput.GetNumLinks() == 0)
        return nullptr;
    BaseNode* node = m_feedInput.GetNode(0);
    if (!node || !node->IsKindOf(RSSFeedNode::kTypeId))
        return nullptr;
    auto* feed = static_cast<RSSFeedNode*>(node);
    return feed->GetList() ? feed : nullptr;
}

bool RSSTextSelectorNode::GetClock(FeedClock& out) const
{
    return m_timeSourceInput.GetNumLinks() > 0 && FeedClock::Read(m_timeSourceInput.GetNode(0), out);
}

void RSSTextSelectorNode::Render(RenderContext* context, BaseRenderManager*)
{
    if (!context)
        return;
    FeedClock clock;
    // Only a clock in time mode 2 scales the countdown: at a clock rate of 60, a frame delta of
    // 0.02 takes off 1.2.
    const float scale = GetClock(clock) && clock.timeMode == 2 ? clock.clockRate : 1.0f;
    m_textCountdown -= context->m_deltaTime * scale;
}

void RSSTextSelectorNode::EvaluateEnvelopes(RenderContext* context, float time, bool flag)
{
    BaseNode::EvaluateEnvelopes(context, time, flag);
    SelectIfDue();
}

void RSSTextSelectorNode::SelectIfDue()
{
    // While no feed is available the countdown keeps falling, so the change comes at the first
    // evaluation that finds one.
    if (GetFeed() && (m_textCountdown < 0.0f || m_selectedIndex < 0))
        ChangeText();
}

int32_t RSSTextSelectorNode::NextEndingEntry() const
{
    const RSSFeedNode* feed = GetFeed();
    FeedClock clock;
    if (!feed || !GetClock(clock))
        return -1;
    const RSSFeedItemList* list = feed->GetList();
    const int32_t now = clock.MinuteOfDay();
    int32_t best = -1;
    int32_t bound = 1000000000;
    for (int32_t i = 0; i < list->GetCount(); ++i) {
        const RSSFeedItem& item = *list->Get(i);
        const int32_t end = item.GetEndMinute();
        // Both comparisons are strict: at minute 600, ends of 600, 660 and 630 give the item
        // ending at 630, and of equal ends the lowest index wins.
        if (RSSFeedNode::IsEligible(item, &clock) && end > now && end < bound) {
            bound = end;
            best = i;
        }
    }
    return best;
}

void RSSTextSelectorNode::ChangeText()
{
    RSSFeedNode* feed = GetFeed();
    if (!feed)
        return;
    const RSSFeedItemList* list = feed->GetList();
    const int32_t count = list->GetCount();
    FeedClock clock;
    const FeedClock* clockPtr = GetClock(clock) ? &clock : nullptr;
    const int32_t current = m_selectedIndex;

    // Sequential: eligible items are still to come today.
    auto eligible = [&](const RSSFeedItem& item) {
        // An item starting in the clock's current minute no longer counts. Without a clock every
        // item does.
        return !clockPtr || !item.hasTimes ||
               (item.startDateKey == clockPtr->DateKey() && item.GetStartMinute() > clockPtr->MinuteOfDay());
    };

    int32_t index = current;
    switch (m_selectionMode) {
    case 0:
    case 4: {
        int32_t n = 0, before = 0;
        for (int32_t i = 0; i < count; ++i)
            if (eligible(*list->Get(i))) {
                if (i < current)
                    ++before;
                ++n;
            }
        if (current < 0 || current >= count)
            before = 0;
        if (n > 0) {
            // Steps by rank among the eligible items, wrapping at the end. With items 0, 2, 3 and
            // 5 eligible and 2 current, before is 1, so rank 2 selects item 3.
            const int32_t target = (before + 1) % n;
            for (int32_t i = 0, seen = 0; i < count; ++i)
                if (eligible(*list->Get(i)) && seen++ == target) {
                    index = i;
                    break;
                }
        }
        break;
    }
    case 1:
        if (count > 2)
            index = FeedText::DrawIndex(m_randomCounter, count, current);
        else
            index = current < 0 ? 0 : 1 - current;
        break;
    case 2:
    case 5: {
        const int32_t next = NextEndingEntry();
        // When nothing ends later today, the current index stays.
        if (next >= 0)
            index = next;
        break;
    }
    case 3:
        if (current != 0)
            index = 0;
        else
            index = count > 2 ? FeedText::DrawIndex(m_randomCounter, count, 0) : 1;
        break;
    case 6:
        index = 0;
        break;
    case 7: {
        const float value = m_selectItemIndex.GetValue();
        // The upper bound keeps the cast within int32_t, whose maximum a float cannot hold
        // exactly. Fractions are cut, so 2.9 selects item 2.
        index = value < 1.0f ? 0 : (value >= 2147483520.0f ? INT32_MAX : int32_t(value));
        break;
    }
    default:
        break;
    }

    m_selectedIndex = index;
    m_textCountdown = m_textChangeRate.GetValue();
    // With no item at the index or no such field, the previous text stays.
    if (const RSSFeedItem* item = list->Get(index))
        if (const std::u16string* field = item->GetTextField(m_textField))
            m_text = *field;
    if (m_text.empty())
        m_text.assign(1, u' ');
}

float RSSTextSelectorNode::GetTextOpacity()
{
    if (m_selectionMode != 4 && m_selectionMode != 5)
        return 1.0f;
    // At a rate of 10, ordinary fields show while the countdown is above 5, and fields 6 to 9 from
    // 5 downwards.
    bool shown = m_textCountdown > m_textChangeRate.GetValue() * 0.5f;
    if (m_textField >= 6 && m_textField <= 9)
        shown = !shown;
    return shown ? 1.0f : 0.0f;
}

std::string RSSTextSelectorNode::GetCurrentImageFilename() const
{
    const RSSFeedNode* feed = GetFeed();
    const RSSFeedItem* item = feed ? feed->GetList()->Get(m_selectedIndex) : nullptr;
    return item ? item->imageFile : std::string();
}

bool RSSTextSelectorNode::GetCurrentEntryMidTime(int32_t& hour, int32_t& minute, int32_t& dateKey) const
{
    const RSSFeedNode* feed = GetFeed();
    const RSSFeedItem* item = feed ? feed->GetList()->Get(m_selectedIndex) : nullptr;
    if (!item || item->fromText.empty())
        return false;
    // Integer division rounds down: 10:00 to 11:01 is (600 + 661) / 2 = 630, giving 10:30.
    const int32_t half = (item->GetStartMinute() + item->GetEndMinute()) / 2;
    hour = half / 60;
    minute = half - hour * 60;
    dateKey = item->startDateKey;
    return true;
}

bool RSSTextSelectorNode::GetClockSourceTime(int32_t& hour, int32_t& minute, int32_t& dateKey)
{
    return GetCurrentEntryMidTime(hour, minute, dateKey);
}

} // namespace Tessarine::Scenegraph
