/*
 * Judges a frame new by two counters; the initial 0 and -10 already pass once frame data exists.
 */
#include "core/system/Kinect2Device.h"

#include "core/system/DepthCameraManagers.h"

namespace Tessarine::Core {

bool Kinect2Device::HasNewFrame() { return m_frameData && m_writtenFrame != m_consumedFrame + 1; }

void Kinect2Device::CopyFrame(const Kinect2FrameTargets&) {}

} // namespace Tessarine::Core
