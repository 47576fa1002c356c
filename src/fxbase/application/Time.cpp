/*
 * Keeps an owned list of time segments, sorted by start as they are added, and converts times
 * between the global timeline and the segments' local time. Whatever changes the list ends in
 * SegmentsChanged, which refreshes the cached span and the one-segment flag. Contains for doubles
 * answers from that cache when there is one segment, so a segment whose start or end is altered in
 * place needs the same call.
 */
#include "fxbase/application/Time.h"

#include "core/system/LogMessage.h"
#include "core/system/Stream.h"
#include "core/system/StringUtils.h"
#include "fxbase/application/LoadContext.h"
#include "fxbase/application/SaveContext.h"
#include "fxbase/application/TimeSegment.h"
#include "core/system/OwnedPointers.h"

#include <algorithm>
#include <climits>

namespace Tessarine::FXBase {

static const char* const kTimeSource = "Application\\Time";

Time::~Time()
{
    Clear();
}

bool Time::AddSegment(TimeSegment* segment)
{
    if (!segment) {
        TESS_LOG(2, kTimeSource, "false") << "invalid segment";
        return false;
    }
    segment->SetTime(this);
    m_segments.PushBack(segment);
    // The number is the count after the insertion, so the third segment added without a name
    // becomes "S3", wherever sorting then puts it.
    if (segment->GetName().empty()) segment->SetName(Core::FormatString("S%d", m_segments.GetCount()));
    Sort();
    SegmentsChanged();
    return true;
}

bool Time::RemoveSegment(TimeSegment* segment)
{
    const int32_t count = m_segments.GetCount();
    for (int32_t i = 0; i < count; ++i) {
        if (m_segments[i] != segment) continue;
        // Closing the gap by shifting keeps the remaining segments in order.
        for (int32_t j = i + 1; j < count; ++j) m_segments[j - 1] = m_segments[j];
        m_segments.SetCount(count - 1);
        delete segment;
        SegmentsChanged();
        return true;
    }
    return false;
}

void Time::Clear()
{
    Core::DeleteOwned(m_segments);
    m_segments.SetCount(0);
    SegmentsChanged();
}

TimeSegment* Time::GetSegment(int32_t index) const
{
    if (index < 0 || index >= GetNumSegments()) {
        TESS_LOG(2, kTimeSource, "index < GetNumSegments()") << "index out of bounds";
        return nullptr;
    }
    return m_segments[index];
}

void Time::SegmentsChanged()
{
    // An empty list leaves the start at INT_MAX and the end at INT_MIN, a span that holds no time.
    int32_t start = INT_MAX;
    int32_t end = INT_MIN;
    for (const TimeSegment* segment : m_segments) {
        start = std::min(start, segment->GetStart());
        end = std::max(end, segment->GetEnd());
    }
    m_spanStart = start;
    m_spanEnd = end;
    m_oneSegment = m_segments.GetCount() == 1;
}

int32_t Time::GetLength() const
{
    // Unsigned subtraction wraps where a signed one would be undefined: from -2000000000 to
    // 2000000000 the result is -294967296.
    return int32_t(uint32_t(GetEnd()) - uint32_t(GetStart()));
}

bool Time::Contains(int32_t time) const
{
    // The end is exclusive: with segments 0-100 and 100-200, time 100 lies in the second only.
    for (const TimeSegment* segment : m_segments)
        if (segment->GetStart() <= time && time < segment->GetEnd()) return true;
    return false;
}

bool Time::Contains(double time) const
{
    // One segment is the span.
    if (m_oneSegment) return double(m_spanStart) <= time && time < double(m_spanEnd);
    for (const TimeSegment* segment : m_segments)
        if (double(segment->GetStart()) <= time && time < double(segment->GetEnd())) return true;
    return false;
}

bool Time::IsActiveAt(double time) const
{
    const double start = GetStart();
    const double d = time - start;
    // The overall extent rejects most outside times cheaply; Contains is still needed for gaps
    // between segments.
    return d >= 0.0 && d < double(GetEnd()) - start && Contains(time);
}

// The end counts as inside here, unlike in the double version, so where two segments touch the
// earlier one in the list answers. A segment 100-200 with local offset 50 maps 120 to 70 and 200
// to 150.
int32_t Time::GlobalToLocal(int32_t time, bool noFallback, bool* inside) const
{
    if (inside) *inside = false;
    for (const TimeSegment* segment : m_segments) {
        const int64_t d = int64_t(time) - segment->GetStart();
        if (d >= 0 && d <= int64_t(segment->GetEnd()) - segment->GetStart()) {
            if (inside) *inside = true;
            return int32_t(segment->GetLocalOffset() + d);
        }
    }
    // Outside the segments the first one is extended in both directions: with 100-200 and offset
    // 50, time 90 gives 40 although "inside" stays false. With noFallback the time comes back
    // unchanged.
    if (noFallback || m_segments.GetCount() == 0) return time;
    const TimeSegment* first = m_segments[0];
    return int32_t(int64_t(time) - first->GetStart() + first->GetLocalOffset());
}

double Time::GlobalToLocal(double time) const
{
    for (const TimeSegment* segment : m_segments) {
        const double d = time - segment->GetStart();
        if (d >= 0.0 && d < double(segment->GetEnd()) - double(segment->GetStart()))
            return segment->GetLocalOffset() + d;
    }
    // There is no extension of the first segment here; an outside time is returned as it is.
    return time;
}

int32_t Time::LocalToGlobal(int32_t localTime, int32_t /*unused*/, bool* inside) const
{
    if (inside) *inside = false;
    int32_t result = localTime;
    // The first segment that holds the local time wins. Otherwise the last one whose offset is not
    // beyond it is extended past its end, and with none the input is returned. Given 0-100 at
    // offset 0 and 200-300 at offset 150, local 160 gives 210 inside, while 120 gives 120 outside.
    for (const TimeSegment* segment : m_segments) {
        if (localTime < segment->GetLocalOffset()) continue;
        const int64_t global = int64_t(segment->GetStart()) + localTime - segment->GetLocalOffset();
        result = int32_t(global);
        if (int64_t(localTime) < int64_t(segment->GetLocalOffset()) + segment->GetEnd() - segment->GetStart()) {
            if (inside) *inside = true;
            return result;
        }
    }
    return result;
}

void Time::RemoveDuplicateSegments()
{
    // Compacts in place, with the kept segments at the front. The earliest of equal spans
    // survives; name and local offset are not compared, so those of a deleted duplicate are lost.
    int32_t kept = 0;
    for (int32_t i = 0; i < m_segments.GetCount(); ++i) {
        TimeSegment* segment = m_segments[i];
        bool duplicate = false;
        for (int32_t j = 0; j < kept && !duplicate; ++j)
            duplicate = m_segments[j]->GetStart() == segment->GetStart() &&
                        m_segments[j]->GetEnd() == segment->GetEnd();
        if (duplicate)
            delete segment;
        else
            m_segments[kept++] = segment;
    }
    m_segments.SetCount(kept);
    SegmentsChanged();
}

void Time::Sort()
{
    // Stable sorting keeps segments with equal starts in their existing order, which matters
    // because the conversions take the first match.
    std::stable_sort(m_segments.begin(), m_segments.end(),
                     [](const TimeSegment* a, const TimeSegment* b) { return a->GetStart() < b->GetStart(); });
}

bool Time::Save(SaveContext* context) const
{
    Core::Stream* stream = GetSaveStream(context, kTimeSource);
    if (!stream) return false;
    stream->Printf("\t<Time>\n");
    for (const TimeSegment* segment : m_segments) {
        if (!segment->Save(context)) {
            TESS_LOG(2, kTimeSource, "false") << "unable to save timeSegment";
            return false;
        }
    }
    stream->Printf("\t</Time>\n");
    return true;
}

bool Time::Load(LoadContext* context)
{
    if (!context) {
        TESS_LOG(2, kTimeSource, "false") << "invalid loadContext";
        return false;
    }
    const Core::XmlNode* element = context->GetCurrentNode();
    if (!element) {
        TESS_LOG(2, kTimeSource, "false") << "invalid xmlNode";
        return false;
    }
    for (int32_t i = 0; i < LoadContext::GetNumChildren(element); ++i) {
        Core::XmlNode* child = LoadContext::GetChild(element, i);
        // The segment's Load receives only the context, so the child must be made current first.
        // The context is not set back to the Time element afterwards.
        context->SetCurrentNode(child);
        if (!child) {
            TESS_LOG(2, kTimeSource, "false") << "invalid childNode";
            return false;
        }
        if (!LoadContext::IsNamed(child, "Segment")) continue;
        TimeSegment* segment = new TimeSegment();
        if (!segment->Load(context)) {
            TESS_LOG(2, kTimeSource, "false") << "unable to load segment";
            delete segment;
            return false;
        }
        // Segments join those already in the list, and the ones added before a failing child
        // remain.
        AddSegment(segment);
    }
    return true;
}

} // namespace Tessarine::FXBase
