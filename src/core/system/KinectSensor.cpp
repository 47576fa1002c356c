/*
 * Keeps skeleton frames in a ring whose write index names the next slot to overwrite, so readers
 * step back one.
 */
#include "core/system/KinectSensor.h"

namespace Tessarine::Core {

void KinectSensor::WriteFrame(const KinectSkeletonFrame& frame)
{
    KinectSkeletonFrame& entry = m_frames[m_writeIndex];
    entry = frame;
    // Set after the copy, which brings the caller's own flag and counter along.
    entry.m_valid = 1;
    entry.m_counter = 0;
    m_writeIndex = (m_writeIndex + 1) % kNumFrames;
}

KinectSkeletonFrame& KinectSensor::GetLatestEntry()
{
    // Adding kNumFrames keeps the index from going negative: a cursor at 0 gives (0 + 4 - 1) % 4 =
    // 3.
    return m_frames[(m_writeIndex + kNumFrames - 1) % kNumFrames];
}

const KinectSkeletonFrame* KinectSensor::GetLatestSkeletonFrame() const
{
    const KinectSkeletonFrame& entry = m_frames[(m_writeIndex + kNumFrames - 1) % kNumFrames];
    return entry.m_valid && entry.m_counter < kStaleCount ? &entry : nullptr;
}

} // namespace Tessarine::Core
