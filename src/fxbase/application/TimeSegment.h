#pragma once
// One span of a layer's or node's time bar, in hundredths of a second, with
// its own local time base: inside the segment, local time starts at the
// local offset.

#include <cstdint>
#include <string>

namespace Tessarine::FXBase {

class Time;
class LoadContext;
class SaveContext;

class TimeSegment {
public:
    TimeSegment() = default;
    virtual ~TimeSegment() = default;

    TimeSegment(const TimeSegment&) = delete;
    TimeSegment& operator=(const TimeSegment&) = delete;

    int32_t GetStart() const { return m_start; }
    int32_t GetEnd() const { return m_end; }
    int32_t GetLength() const { return m_end - m_start; }
    int32_t GetLocalOffset() const { return m_localOffset; }
    int32_t GetAnchors() const { return m_anchors; }
    const std::string& GetName() const { return m_name; }
    Time* GetOwner() const { return m_owner; }

    // Keeps the start unless more than 5 units remain before the end.
    void SetStart(int32_t start);
    // Keeps the end unless more than 4 units remain after the start.
    void SetEnd(int32_t end);
    // Sets both; a span shorter than 5 units is widened to 5.
    void SetRange(int32_t start, int32_t end);
    void Shift(int32_t delta);
    void SetLocalOffset(int32_t offset) { m_localOffset = offset; }
    void SetAnchors(int32_t anchors) { m_anchors = anchors; }
    void SetName(const std::string& name) { m_name = name; }
    void SetOwner(Time* owner) { m_owner = owner; }

    // Same start, end, offset, name and anchors; no owner.
    TimeSegment* Clone() const;

    // Writes the <Segment> element.
    bool Save(SaveContext* context) const;
    // Reads "start" and "end" (both required) of the context's current element.
    bool Load(LoadContext* context);

private:
    int32_t m_start = 0;
    int32_t m_end = 500;
    int32_t m_localOffset = 0;
    int32_t m_anchors = 0;
    Time* m_owner = nullptr;
    std::string m_name;
};

} // namespace Tessarine::FXBase
