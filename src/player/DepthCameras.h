#pragma once
// The player's start of the depth-camera managers that the project's
// settings ask for. The managers are the process's static objects; starting
// one without its runtime logs that the camera is not available and leaves
// its device list empty, so the handlers and nodes take their no-camera
// paths.

namespace Tessarine::FXBase {
class Settings;
}

namespace Tessarine::FXApplication {

// "KinectEnabled" starts the first-generation Kinect manager with the
// project's Kinect values, "Kinect2Enabled" the second-generation one,
// "RealsenseEnabled" the RealSense 2 manager, and the RealSense 1 manager
// when the RealSense 2 library is not available. Call before the handlers
// are made, so that they find the devices started.
void StartDepthCameraManagers(const FXBase::Settings& settings);

} // namespace Tessarine::FXApplication
