#pragma once
// Device-independent bases of the GPU-side depth-camera and tracking
// handlers (second-generation Kinect, RealSense 2, RealSense 2 network
// streams, NCAM). The first-generation Kinect handler's base is
// BaseKinectHandler, which also carries the skeleton sensors.

namespace Tessarine::Core {

class BaseKinect2Handler {
public:
    virtual ~BaseKinect2Handler() = default;
};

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
