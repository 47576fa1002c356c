#pragma once
// Device-independent bases of the GPU-side depth-camera and tracking
// handlers (second-generation Kinect, RealSense 2, RealSense 2 network
// streams, NCAM). The first-generation Kinect handler's base is
// BaseKinectHandler, which also carries the skeleton sensors.

#include "core/system/BaseKinect2Handler.h"

namespace Tessarine::Core {

class BaseRealsense2Handler {
public:
    virtual ~BaseRealsense2Handler() = default;
};

class BaseRealsense2StreamerHandler {
public:
    virtual ~BaseRealsense2StreamerHandler() = default;
};

class BaseNCAMHandler {
public:
    virtual ~BaseNCAMHandler() = default;
};

} // namespace Tessarine::Core
