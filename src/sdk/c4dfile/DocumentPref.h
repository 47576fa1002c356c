#pragma once

// The document's frame rate, time range and document-wide settings, and the
// texts the document derives from the program and date entries of its data
// container.

#include "sdk/c4dfile/BaseTime.h"
#include "sdk/c4dfile/DateTime.h"
#include "sdk/c4dfile/Element.h"
#include "sdk/c4dfile/GeString.h"

#include <cstdint>

namespace Tessarine::c4dfile
{

class GeContainer;

// Chunk of the preferences record, written inside the document's chunk.
constexpr int32_t kChunkDocumentPref = 110015;

// Document information ids in the document's data container.
enum : int32_t {
    kDocCreatorName = 2000,
    kDocCreatorId = 2001,
    kDocCreatorText = 2002,
    kDocWriterName = 2003,
    kDocWriterId = 2004,
    kDocWriterText = 2005,
    kDocAuthor = 2006,
    kDocRights = 2007,
    kDocCreationDate = 2020,
    kDocCreationDateText = 2021,
    kDocSaveDate = 2022,
    kDocSaveDateText = 2023,
    kDocUnitScale = 2117,
};

class DocumentPref : public GeListNode
{
public:
    DocumentPref();
    ~DocumentPref() override = default;

    bool IsInstanceOf(int32_t type) const override { return type == 0; }
    void Write(HyperFile* file) override;
    bool GetParameter(const ParameterId&, GeValue&) override { return false; }
    bool SetParameter(const ParameterId&, const GeValue&) override { return false; }

    // Only chunk 110015 is this record's: read, then skipped to its end.
    virtual bool ReadRecord(HyperFile* file, int32_t chunkId, int32_t level);

    // Clamped to 1..1000.
    void SetFrameRate(int32_t rate);
    // Each setter stores the time and then keeps the range ordered:
    // -600 s <= min <= subMin <= subMax <= max.
    void SetMinTime(const GeTime& time);
    void SetMaxTime(const GeTime& time);
    void SetSubMinTime(const GeTime& time);
    void SetSubMaxTime(const GeTime& time);
    // Values and node bits, not the list links or alias goal.
    void AssignValues(const DocumentPref& source);

    int32_t GetFrameRate() const { return m_frameRate; }
    const GeTime& GetMinTime() const { return m_minTime; }
    const GeTime& GetMaxTime() const { return m_maxTime; }
    const GeTime& GetSubMinTime() const { return m_subMinTime; }
    const GeTime& GetSubMaxTime() const { return m_subMaxTime; }
    double GetRealValue() const { return m_realValue; }
    void SetRealValue(double value) { m_realValue = value; }
    int32_t GetFlag(int32_t index) const { return (index >= 0 && index < 5) ? m_flags[index] : 0; }
    void SetFlag(int32_t index, int32_t value)
    {
        if (index >= 0 && index < 5) m_flags[index] = value;
    }

private:
    double m_realValue = 1.0;
    int32_t m_frameRate = 30;
    GeTime m_minTime;
    GeTime m_maxTime;
    GeTime m_subMinTime;
    GeTime m_subMaxTime;
    int32_t m_flags[5] = {0, 1, 1, 1, 1};
};

// Times compare as fractions: equal fields, else by the floors of the
// cross products.
bool TimeIsEarlier(const GeTime& a, const GeTime& b);

// "name", "name (#id)", "#id" or "" from a name entry and an id entry.
GeString ProgramText(const GeContainer& data, int32_t nameId, int32_t idId);
// The text of a date entry (the bits of a universal day number) in local
// time, "%Y/%m/%d %H:%M:%S"; empty for 0 or when the conversion fails.
GeString DateText(const GeContainer& data, int32_t dateId);
// A day number stored as the bits of its double.
int64_t DayNumberBits(double dayNumber);
double DayNumberFromBits(int64_t bits);

// The clock the writer stamps documents with: the current universal time.
// Tests install a fixed one; null brings the system clock back.
using DocumentClock = bool (*)(DateTimeValue& utc);
void SetDocumentClock(DocumentClock clock);
bool DocumentClockNow(DateTimeValue& utc);

} // namespace Tessarine::c4dfile
