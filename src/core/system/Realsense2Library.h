#pragma once
// What the RealSense 2 manager needs of the camera library (librealsense2):
// a context listing devices, each device's sensors with their stream
// profiles, and sensors that open a profile and deliver frames to a
// callback on the library's threads. No such library exists on this
// platform; a runtime, or a test, supplies one through these classes.
// Library calls that fail throw RealsenseError, which carries the failing
// function's name and arguments.

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace Tessarine::Core {

class RealsenseError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct Realsense2Profile {
    // The library's numbering of the formats the manager chooses.
    static constexpr int32_t kFormatZ16 = 1;
    static constexpr int32_t kFormatBGRA8 = 8;

    std::string m_streamName;
    int32_t m_streamIndex = 0;
    bool m_video = true;
    int32_t m_format = 0;
    std::string m_formatName;
    uint32_t m_width = 0;
    uint32_t m_height = 0;
    uint32_t m_rate = 0;
};

// One frame as a sensor delivers it; the pixels are valid during the
// callback only.
struct Realsense2Frame {
    bool m_video = true;
    double m_timestamp = 0.0; // milliseconds
    uint32_t m_width = 0;
    uint32_t m_height = 0;
    const void* m_data = nullptr;
    uint64_t m_size = 0; // bytes at m_data
};

class Realsense2Sensor {
public:
    using FrameCallback = std::function<void(const Realsense2Frame&)>;

    virtual ~Realsense2Sensor() = default;
    // Empty when the sensor has no name.
    virtual std::string GetName() const = 0;
    // The sensor that reports a depth scale.
    virtual bool IsDepthSensor() const = 0;
    virtual std::vector<Realsense2Profile> GetProfiles() const = 0;
    virtual void Open(const Realsense2Profile& profile) = 0;
    virtual void Start(FrameCallback callback) = 0;
    virtual void Stop() = 0;
    virtual void Close() = 0;
};

class Realsense2Device {
public:
    virtual ~Realsense2Device() = default;
    virtual std::string GetSerial() const = 0;
    virtual uint32_t GetSensorCount() const = 0;
    virtual Realsense2Sensor* GetSensor(uint32_t index) = 0;
};

class Realsense2Library {
public:
    virtual ~Realsense2Library() = default;
    virtual uint32_t GetDeviceCount() = 0;
    // Null at or past the count.
    virtual Realsense2Device* GetDevice(uint32_t index) = 0;
};

} // namespace Tessarine::Core
