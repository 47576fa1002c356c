// The document's preferences record and the document information texts.
#include "sdk/c4dfile/DocumentPref.h"

#include "sdk/c4dfile/GeContainer.h"
#include "sdk/c4dfile/HyperFile.h"

#include <cmath>
#include <cstring>

namespace Tessarine::c4dfile
{

namespace
{

const GeTime kEarliestTime(-600.0, 1.0);

// Equality counts as in range: a value that TimeIsEarlier can't tell from the bound keeps its own
// numerator and denominator.
void ClampUp(GeTime& value, const GeTime& bound)
{
    if (TimeIsEarlier(value, bound)) value = bound;
}

void ClampDown(GeTime& value, const GeTime& bound)
{
    if (TimeIsEarlier(bound, value)) value = bound;
}

DocumentClock g_clock = nullptr;

} // namespace

// Cross-multiplying avoids a division, but it keeps the order only while both denominators are
// positive. For 1/2 against 2/3 it compares 3 with 4, so the first is earlier. Cross products that
// share a floor count as the same time, so neither side is earlier.
bool TimeIsEarlier(const GeTime& a, const GeTime& b)
{
    if (a.Numerator() == b.Numerator() && a.Denominator() == b.Denominator()) return false;
    return std::floor(b.Denominator() * a.Numerator()) < std::floor(a.Denominator() * b.Numerator());
}

DocumentPref::DocumentPref()
    : m_maxTime(GeTime::FromSeconds(3.0))
{
    // The inner range starts out as the whole range, which satisfies the order the setters
    // maintain.
    m_subMinTime = m_minTime;
    m_subMaxTime = m_maxTime;
}

// False means the chunk belongs to someone else. A matching chunk with a null file still counts as
// handled, and the members keep their values.
bool DocumentPref::ReadRecord(HyperFile* file, int32_t chunkId, int32_t level)
{
    if (chunkId != kChunkDocumentPref) return false;
    if (file == nullptr) return true;
    int32_t ignored = 0;
    // Write puts a 0 in this slot; it has to be consumed to keep the following fields aligned.
    file->ReadInt32(ignored);
    file->ReadInt32(m_frameRate);
    file->ReadTime(m_minTime);
    // The lower limit is applied directly because SetMinTime would also clamp against m_maxTime,
    // which has not been read yet. With the default maximum of 3 s, a stored range of 5 to 10 s
    // would have its start cut to 3 s.
    ClampUp(m_minTime, kEarliestTime);
    file->ReadTime(m_maxTime);
    file->ReadTime(m_subMinTime);
    file->ReadTime(m_subMaxTime);
    for (int32_t i = 1; i < 5; ++i) file->ReadBool(m_flags[i]);
    // Later fields were appended by level, so each is read only from records that carry it;
    // otherwise the member keeps its current value. This is also why flag 0 comes after flags 1 to
    // 4.
    if (level >= 1) file->ReadReal(m_realValue);
    if (level >= 2) file->ReadBool(m_flags[0]);
    if (level >= 3) file->ReadBool(ignored);
    if (level >= 4) file->ReadBool(ignored);
    // Skipping the rest lets a record with a higher level and extra fields at its end still be
    // read.
    file->SkipToChunkEnd();
    return true;
}

void DocumentPref::Write(HyperFile* file)
{
    if (file == nullptr) return;
    // The level tells ReadRecord which trailing fields to expect, so it must change together with
    // the fields written below, whose order mirrors the reads.
    file->WriteChunkStart(kChunkDocumentPref, 4);
    file->WriteInt32(0);
    file->WriteInt32(m_frameRate);
    file->WriteTime(m_minTime);
    file->WriteTime(m_maxTime);
    file->WriteTime(m_subMinTime);
    file->WriteTime(m_subMaxTime);
    for (int32_t i = 1; i < 5; ++i) file->WriteBool(m_flags[i]);
    file->WriteReal(m_realValue);
    file->WriteBool(m_flags[0]);
    file->WriteBool(0);
    file->WriteBool(0);
    file->WriteChunkEnd();
}

void DocumentPref::SetFrameRate(int32_t rate)
{
    m_frameRate = rate < 1 ? 1 : (rate > 1000 ? 1000 : rate);
}

void DocumentPref::SetMinTime(const GeTime& time)
{
    m_minTime = time;
    ClampUp(m_minTime, kEarliestTime);
    // The maximum does not move to make room: with a range of 0 to 3 s, a new minimum of 5 s
    // becomes 3 s, and both inner times are then pulled up to 3 s.
    ClampDown(m_minTime, m_maxTime);
    ClampUp(m_subMinTime, m_minTime);
    ClampDown(m_subMinTime, m_maxTime);
    ClampUp(m_subMaxTime, m_minTime);
    ClampDown(m_subMaxTime, m_maxTime);
}

void DocumentPref::SetMaxTime(const GeTime& time)
{
    m_maxTime = time;
    // A maximum before the minimum is raised to it, and only then are the inner times fitted, so
    // they are checked against the final range.
    ClampUp(m_maxTime, m_minTime);
    ClampUp(m_subMinTime, m_minTime);
    ClampDown(m_subMinTime, m_maxTime);
    ClampUp(m_subMaxTime, m_minTime);
    ClampDown(m_subMaxTime, m_maxTime);
}

void DocumentPref::SetSubMinTime(const GeTime& time)
{
    m_subMinTime = time;
    ClampUp(m_subMinTime, m_minTime);
    ClampDown(m_subMinTime, m_maxTime);
    // The time being set gives way to the other inner time: 2.5 s with an inner end of 2 s is
    // stored as 2 s.
    ClampDown(m_subMinTime, m_subMaxTime);
}

void DocumentPref::SetSubMaxTime(const GeTime& time)
{
    m_subMaxTime = time;
    ClampUp(m_subMaxTime, m_minTime);
    ClampDown(m_subMaxTime, m_maxTime);
    ClampUp(m_subMaxTime, m_subMinTime);
}

// Nothing is clamped here; the times are copied as a set and keep whatever order they had in the
// source.
void DocumentPref::AssignValues(const DocumentPref& source)
{
    m_realValue = source.m_realValue;
    m_frameRate = source.m_frameRate;
    m_minTime = source.m_minTime;
    m_maxTime = source.m_maxTime;
    m_subMinTime = source.m_subMinTime;
    m_subMaxTime = source.m_subMaxTime;
    std::memcpy(m_flags, source.m_flags, sizeof(m_flags));
    std::memcpy(m_nbits, source.m_nbits, sizeof(m_nbits));
}

GeString ProgramText(const GeContainer& data, int32_t nameId, int32_t idId)
{
    GeString text = data.GetString(nameId);
    const int32_t id = data.GetInt32(idId, 0);
    if (id == 0) return text;
    // This must be noted before the first Append, because the text has content afterwards even
    // when there was no name.
    const bool named = text.HasContent();
    text.Append(GeString(named ? " (#" : "#", EncodingCodePage));
    text.Append(GeString::FromInt(id));
    if (named) text.Append(GeString(")", EncodingCodePage));
    return text;
}

// The bit pattern is copied rather than the number converted, since a conversion to an integer
// would drop the fraction and with it the time of day: 2440588.5 is noon.
int64_t DayNumberBits(double dayNumber)
{
    int64_t bits = 0;
    std::memcpy(&bits, &dayNumber, sizeof(bits));
    return bits;
}

double DayNumberFromBits(int64_t bits)
{
    double value = 0.0;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

GeString DateText(const GeContainer& data, int32_t dateId)
{
    const int64_t bits = data.GetInt64(dateId, 0);
    const double dayNumber = DayNumberFromBits(bits);
    // Zero bits cover a missing entry, whose default is 0. The comparison with 0.0 also catches
    // negative zero, whose bits are not 0, and the last test drops infinities and NaN, which
    // arbitrary stored bits can form.
    if (bits == 0 || dayNumber == 0.0 || !std::isfinite(dayNumber)) return GeString();
    const DateTimeValue utc = DateTimeValue::FromDayNumber(dayNumber);
    DateTimeValue local;
    if (!UtcToLocal(utc, local)) return GeString();
    return FormatDateTime(local, "%Y/%m/%d %H:%M:%S");
}

void SetDocumentClock(DocumentClock clock) { g_clock = clock; }

bool DocumentClockNow(DateTimeValue& utc)
{
    // An installed clock's result is final: if it returns false, the system clock is not tried.
    if (g_clock != nullptr) return g_clock(utc);
    return CurrentUtcDateTime(utc);
}

} // namespace Tessarine::c4dfile
