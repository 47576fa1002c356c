#pragma once
// The time bar of a layer or a node: its time segments, kept sorted by start
// and owned. Converts scene time to local time and back.
//
// Ranges: the integer GlobalToLocal includes a segment's end, the floating
// GlobalToLocal and every Contains exclude it.

#include "core/system/DynamicArray.h"

#include <cstdint>

namespace Tessarine::FXBase {

class Layer;
class Node;
class TimeSegment;
class LoadContext;
class SaveContext;

class Time {
public:
    Time() = default;
    ~Time();

    Time(const Time&) = delete;
    Time& operator=(const Time&) = delete;

    // Takes ownership, names an unnamed segment "S<count>" and sorts.
    bool AddSegment(TimeSegment* segment);
    // Removes and deletes the segment.
    bool RemoveSegment(TimeSegment* segment);
    void Clear();
    int32_t GetNumSegments() const { return m_segments.GetCount(); }
    bool HasMultipleSegments() const { return m_segments.GetCount() >= 2; }
    // Null (and a log record) for an index out of range.
    TimeSegment* GetSegment(int32_t index) const;

    // 2147483647 without segments.
    int32_t GetStart() const { return m_spanStart; }
    // -2147483648 without segments.
    int32_t GetEnd() const { return m_spanEnd; }
    // GetEnd() - GetStart(), wrapping.
    int32_t GetLength() const;

    bool Contains(int32_t time) const;
    bool Contains(double time) const;
    // Whether the owner takes part at the time: the time lies between the
    // earliest start (included) and the latest end (excluded) and in a
    // segment, not in a gap between segments.
    bool IsActiveAt(double time) const;

    int32_t GlobalToLocal(int32_t time, bool noFallback, bool* inside) const;
    double GlobalToLocal(double time) const;
    // The second argument is not read.
    int32_t LocalToGlobal(int32_t localTime, int32_t unused, bool* inside) const;

    void RemoveDuplicateSegments();
    void Sort();
    // A segment of this bar moved: the span is measured again.
    void SegmentsChanged();

    void SetLayer(Layer* layer) { m_layer = layer; }
    void SetNode(Node* node) { m_node = node; }
    Layer* GetLayer() const { return m_layer; }
    Node* GetNode() const { return m_node; }

    // Writes the <Time> element with its segments.
    bool Save(SaveContext* context) const;
    // Adds the <Segment> children of the context's current element.
    bool Load(LoadContext* context);

private:
    // The earliest start and latest end of the segments, and whether there
    // is just one, kept as they change: the frame asks for them many times
    // a node, so they come first (see Node's frame words).
    int32_t m_spanStart = 2147483647;
    int32_t m_spanEnd = -2147483647 - 1;
    bool m_oneSegment = false;
    DynamicArray<TimeSegment*> m_segments;
    Layer* m_layer = nullptr;
    Node* m_node = nullptr;
};

} // namespace Tessarine::FXBase
