/*
 * Keeps one start and end span in step with the time bar that owns it and with an optional
 * property group. A setter that changes the span stores the values, then tells the owner so that
 * it measures its own span again, and last rewrites the group if RefreshProperties has built one.
 * Load writes the fields directly and then tells the owner itself.
 */
#include "fxbase/application/TimeSegment.h"

#include "core/system/LogMessage.h"
#include "core/system/Stream.h"
#include "fxbase/application/LoadContext.h"
#include "fxbase/application/SaveContext.h"
#include "fxbase/application/Time.h"
#include "fxbase/application/TimeSegmentPropertyManager.h"
#include "fxbase/property/PropertyGroup.h"
#include "fxbase/property/PropertyNumber.h"
#include "fxbase/application/XmlText.h"

#include <limits>

namespace Tessarine::FXBase {

static const char* const kTimeSegmentSource = "Application\\TimeSegment";

TimeSegment::~TimeSegment()
{
    // Gives back the creation reference that RefreshProperties kept; the owner pointer is left
    // alone because the segment does not own its time bar.
    if (m_propertyGroup) m_propertyGroup->Release();
    delete m_propertyManager;
}

void TimeSegment::SetStart(int32_t start)
{
    // Subtracts in 64 bits so that extreme values cannot overflow. With the end at 500, a start of
    // 494 is stored (6 left) and 495 is ignored (5 left).
    if (int64_t(m_end) - start > 5) m_start = start;
    if (m_owner) m_owner->SegmentsChanged();
    RefreshIfShown();
}

void TimeSegment::SetEnd(int32_t end)
{
    // The limit is one unit lower than in SetStart: with the start at 0, an end of 5 is stored and
    // 4 is ignored.
    if (int64_t(end) - m_start > 4) m_end = end;
    if (m_owner) m_owner->SegmentsChanged();
    RefreshIfShown();
}

void TimeSegment::SetRange(int32_t start, int32_t end)
{
    // The span is at least 5 long; a start so late that no 5 units follow
    // it is moved back to the last start that leaves them.
    constexpr int32_t kLatestStart = std::numeric_limits<int32_t>::max() - 5;
    // Without this limit the start + 5 below could overflow.
    if (start > kLatestStart) {
        TESS_LOG(1, kTimeSegmentSource, "start <= INT_MAX - 5")
                << "segment start " << start << " leaves no room for its span: " << kLatestStart << " used";
        start = kLatestStart;
    }
    m_start = start;
    // Start 100 with end 102 gives 100 to 105; an end before the start is widened the same way.
    m_end = int64_t(end) - start < 5 ? start + 5 : end;
    if (m_owner) m_owner->SegmentsChanged();
    RefreshIfShown();
}

void TimeSegment::Shift(int32_t delta)
{
    // The same delta on both ends keeps the length: 100 to 600 shifted by -50 becomes 50 to 550.
    m_start += delta;
    m_end += delta;
    if (m_owner) m_owner->SegmentsChanged();
    RefreshIfShown();
}

void TimeSegment::SetLocalOffset(int32_t offset)
{
    // The offset changes only local time, not the span, so the owner is not told.
    m_localOffset = offset;
    RefreshIfShown();
}

void TimeSegment::SetName(const std::string& name)
{
    m_name = name;
    RefreshIfShown();
}

void TimeSegment::SetTime(Time* owner)
{
    m_owner = owner;
    RefreshIfShown();
}

void TimeSegment::RefreshProperties()
{
    static const char* const kNames[] = {"Start Time", "End Time", "Time Offset"};
    const int32_t values[] = {m_start, m_end, m_localOffset};
    if (!m_propertyGroup) {
        m_propertyGroup = new PropertyGroup();
        // Names and values are paired by index, so both arrays must keep the same order.
        for (int i = 0; i < 3; ++i)
            m_propertyGroup->AddIntProperty(kNames[i], std::to_string(values[i]), nullptr);
        if (!m_propertyManager) m_propertyManager = new TimeSegmentPropertyManager();
        m_propertyManager->AddGroup(m_propertyGroup); // the segment keeps the creation reference
    }
    m_propertyGroup->SetName("Time Segment: " + m_name);
    // Runs on the first call too; a name the group does not find is skipped.
    for (int i = 0; i < 3; ++i)
        if (Property* property = m_propertyGroup->FindProperty(kNames[i]))
            property->FromText(std::to_string(values[i]).c_str());
}

TimeSegment* TimeSegment::Clone() const
{
    // The copy's owner, group and manager stay null, so it builds its own group when first asked.
    // The caller owns the copy.
    TimeSegment* copy = new TimeSegment();
    copy->m_start = m_start;
    copy->m_end = m_end;
    copy->m_localOffset = m_localOffset;
    copy->m_anchors = m_anchors;
    copy->m_name = m_name;
    return copy;
}

bool TimeSegment::Save(SaveContext* context) const
{
    Core::Stream* stream = GetSaveStream(context, kTimeSegmentSource);
    if (!stream) return false;
    // An empty name leaves the attribute out, which Load accepts. A name that is written is
    // escaped so that quotes in it cannot end the attribute early.
    if (m_name.empty())
        stream->Printf("\t<Segment start=\"%d\" end=\"%d\" localOffset=\"%d\" anchors=\"%d\" />\n",
                                     m_start, m_end, m_localOffset, m_anchors);
    else
        stream->Printf(
            "\t<Segment start=\"%d\" end=\"%d\" localOffset=\"%d\" anchors=\"%d\" name=\"%s\"/>\n", m_start,
            m_end, m_localOffset, m_anchors, EscapeXmlAttribute(m_name).c_str());
    return true;
}

bool TimeSegment::Load(LoadContext* context)
{
    if (!context) {
        TESS_LOG(2, kTimeSegmentSource, "false") << "invalid loadContext";
        return false;
    }
    const Core::XmlNode* element = context->GetCurrentNode();
    if (!element) {
        TESS_LOG(2, kTimeSegmentSource, "false") << "invalid xmlNode";
        return false;
    }
    if (!LoadContext::GetIntAttribute(element, "start", m_start) ||
        !LoadContext::GetIntAttribute(element, "end", m_end)) {
        TESS_LOG(2, kTimeSegmentSource, "false") << "invalid timeSegment";
        return false;
    }
    // The segment's own time base and name come back too, so that a saved
    // segment reads back whole.
    LoadContext::GetIntAttribute(element, "localOffset", m_localOffset);
    // The results are not checked, so an element without these attributes still loads.
    LoadContext::GetIntAttribute(element, "anchors", m_anchors);
    LoadContext::GetAttribute(element, "name", m_name);
    // The owner keeps its earliest start and latest end as stored values, which would otherwise
    // still describe the old span.
    if (m_owner) m_owner->SegmentsChanged();
    return true;
}

} // namespace Tessarine::FXBase
