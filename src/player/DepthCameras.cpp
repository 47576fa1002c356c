/*
 * Starts the depth-camera managers that the settings enable, passing each its configured values.
 * The two Kinect generations are independent and may both start, while the RealSense pair is a
 * chain in which the older manager is tried only after the newer one. A manager without an
 * instance is skipped, and the caller gets no result back.
 */
#include "player/DepthCameras.h"

#include "core/system/DepthCameraManagers.h"
#include "core/system/RealsenseManager.h"
#include "fxbase/application/Settings.h"

namespace Tessarine::FXApplication {

void StartDepthCameraManagers(const FXBase::Settings& settings)
{
    if (Core::KinectManager* kinect = Core::KinectManager::m_instance; kinect && settings.m_kinectEnabled)
        kinect->Init(settings.m_maxNumKinects, settings.m_kinectSkeletonEnabled, settings.m_kinectNearModeEnabled,
                     settings.m_kinectColourEnabled, settings.m_kinectDepthResolution);
    if (Core::Kinect2Manager* kinect2 = Core::Kinect2Manager::m_instance; kinect2 && settings.m_kinect2Enabled)
        kinect2->Start(settings.m_kinect2SkeletonEnabled, settings.m_kinect2ColourEnabled);
    if (!settings.m_realsenseEnabled) return;
    const int32_t colour = settings.m_realsenseColourEnabled ? 1 : 0;
    Core::Realsense2Manager* realsense2 = Core::Realsense2Manager::m_instance;
    // A null instance counts as kNotAvailable, so it too leads on to the older manager; any other
    // result ends the chain here.
    const int32_t result = realsense2 ? realsense2->Init(colour, settings.m_maxNumRealsenseSensors)
                                      : Core::Realsense2Manager::kNotAvailable;
    if (result != Core::Realsense2Manager::kNotAvailable) return;
    if (Core::RealsenseManager* realsense = Core::RealsenseManager::m_instance)
        realsense->Init(colour, settings.m_maxNumRealsenseSensors);
}

} // namespace Tessarine::FXApplication
