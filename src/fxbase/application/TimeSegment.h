#pragma once
// One span of a layer's or node's time bar, in hundredths of a second, with
// its own local time base: inside the segment, local time starts at the
// local offset.

#include <cstdint>
#include <string>

namespace Tessarine::FXBase {

class Time;
class LoadContext;
class PropertyGroup;
class SaveContext;
class TimeSegmentPropertyManager;

class TimeSegment {
public:
    TimeSegment() = default;
    // Releases the property group and deletes its manager.
    virtual ~TimeSegment();

    TimeSegment(const TimeSegment&) = delete;
    TimeSegment& operator=(const TimeSegment&) = delete;

    int32_t GetStart() const { return m_start; }
    int32_t GetEnd() const { return m_end; }
    // Wraps as the owner's length does when the span exceeds the int range.
    int32_t GetLength() const { return int32_t(uint32_t(m_end) - uint32_t(m_start)); }
    int32_t GetLocalOffset() const { return m_localOffset; }
    int32_t GetAnchors() const { return m_anchors; }
    const std::string& GetName() const { return m_name; }
    Time* GetOwner() const { return m_owner; }
    // Project time to the owner's local time inside this segment, and back.
    int32_t ToLocalTime(int32_t time) const { return time - m_start + m_localOffset; }
    int32_t ToGlobalTime(int32_t time) const { return time + m_start - m_localOffset; }

    // Keeps the start unless more than 5 units remain before the end.
    void SetStart(int32_t start);
    // Keeps the end unless more than 4 units remain after the start.
    void SetEnd(int32_t end);
    // Sets both; a span shorter than 5 units is widened to 5 (a start within
    // 5 of the int limit is moved back to it, with a record).
    void SetRange(int32_t start, int32_t end);
    void Shift(int32_t delta);
    void SetLocalOffset(int32_t offset);
    void SetAnchors(int32_t anchors) { m_anchors = anchors; }
    void SetName(const std::string& name);
    void SetTime(Time* owner);

    // The setters above keep the group up to date once it exists.
    // The first call makes the group "Time Segment: <name>" with the integer
    // properties "Start Time", "End Time" and "Time Offset" in a manager of
    // their own; every call renames the group and writes the three values.
    void RefreshProperties();
    PropertyGroup* GetPropertyGroup() const { return m_propertyGroup; }
    TimeSegmentPropertyManager* GetPropertyManager() const { return m_propertyManager; }

    // Same start, end, offset, name and anchors; no owner.
    TimeSegment* Clone() const;

    // Writes the <Segment> element.
    bool Save(SaveContext* context) const;
    // Reads "start" and "end" (both required) of the context's current element.
    bool Load(LoadContext* context);

private:
    void RefreshIfShown()
    {
        if (m_propertyGroup) RefreshProperties();
    }

    TimeSegmentPropertyManager* m_propertyManager = nullptr;
    PropertyGroup* m_propertyGroup = nullptr;
    int32_t m_start = 0;
    int32_t m_end = 500;
    int32_t m_localOffset = 0;
    int32_t m_anchors = 0;
    Time* m_owner = nullptr;
    std::string m_name;
};

} // namespace Tessarine::FXBase
