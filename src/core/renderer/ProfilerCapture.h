#pragma once
// The measured sections of one frame, in the order they were opened.

#include "core/renderer/ProfilerCaptureEntry.h"
#include "core/system/DynamicArray.h"

#include <cstdint>

namespace Tessarine::Core {

class ProfilerCapture {
public:
    ProfilerCapture() = default;
    ProfilerCapture(const ProfilerCapture&) = delete;
    ProfilerCapture& operator=(const ProfilerCapture&) = delete;

    // Forgets the entries; the storage is kept.
    void Clear() { m_entries.SetCount(0); }
    // Appends an entry without a parent; returns its index.
    uint32_t AddEntry(const char* name, double gpuMilliseconds, double cpuMilliseconds, uint32_t userValue);
    uint32_t AddEntry(const ProfilerCaptureEntry& entry);
    // Copies the frame number, the second word and the entries.
    void CopyFrom(const ProfilerCapture& capture);
    // Totals of the entries with that user value that are top level for it:
    // no parent, or a parent with another user value. Returns how many.
    uint32_t SumTopLevel(double& gpuTotal, double& cpuTotal, uint32_t userValue) const;

    const DynamicArray<ProfilerCaptureEntry>& GetEntries() const { return m_entries; }
    uint32_t GetFrameNumber() const { return m_frameNumber; }
    void SetFrameNumber(uint32_t frame) { m_frameNumber = frame; }

    DynamicArray<ProfilerCaptureEntry> m_entries;
    uint32_t m_frameNumber = 0;
    uint32_t m_reserved = 0;
};

} // namespace Tessarine::Core
