/*
 * Collects the measured entries of a frame in an array and sums the times of the outermost ones
 * for a given user value; parents are referred to by array index, so entries have to keep their
 * order.
 */
#include "core/renderer/ProfilerCapture.h"

namespace Tessarine::Core {

uint32_t ProfilerCapture::AddEntry(const char* name, double gpuMilliseconds, double cpuMilliseconds,
                                   uint32_t userValue)
{
    ProfilerCaptureEntry entry;
    entry.m_name = name ? name : "";
    entry.m_gpuMilliseconds = gpuMilliseconds;
    entry.m_cpuMilliseconds = cpuMilliseconds;
    entry.m_userValue = userValue;
    return AddEntry(entry);
}

uint32_t ProfilerCapture::AddEntry(const ProfilerCaptureEntry& entry)
{
    m_entries.PushBack(entry);
    return uint32_t(m_entries.GetCount() - 1);
}

void ProfilerCapture::CopyFrom(const ProfilerCapture& capture)
{
    // Clear would empty the source too if both were the same object.
    if (&capture == this) return;
    m_frameNumber = capture.m_frameNumber;
    m_reserved = capture.m_reserved;
    Clear();
    for (const ProfilerCaptureEntry& entry : capture.m_entries) m_entries.PushBack(entry);
}

uint32_t ProfilerCapture::SumTopLevel(double& gpuTotal, double& cpuTotal, uint32_t userValue) const
{
    gpuTotal = 0.0;
    cpuTotal = 0.0;
    uint32_t count = 0;
    const int32_t n = m_entries.GetCount();
    for (int32_t i = 0; i < n; ++i) {
        const ProfilerCaptureEntry& entry = m_entries[i];
        if (entry.m_userValue != userValue) continue;
        // A parent index outside the capture counts as no parent.
        const int32_t parent = entry.m_parentIndex;
        // A section nested in one with the same value is already part of its parent's time: a
        // child of 3 ms inside a parent of 10 ms leaves the total at 10.
        const bool topLevel = parent < 0 || parent >= n || m_entries[parent].m_userValue != userValue;
        if (!topLevel) continue;
        gpuTotal += entry.m_gpuMilliseconds;
        cpuTotal += entry.m_cpuMilliseconds;
        ++count;
    }
    return count;
}

} // namespace Tessarine::Core
