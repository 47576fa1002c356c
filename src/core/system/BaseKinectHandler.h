#pragma once
// The depth-camera handler: the process-wide list of Kinect sensors whose
// body tracking the skeleton nodes read. The device runtime that fills the
// sensors plugs in here by deriving from this class; on Linux there is
// none, m_instance stays null and the nodes take their "no handler" path.
// The base holds sensors added from outside (tests, a future runtime).

#include <cstdint>
#include <vector>

namespace Tessarine::Core {

class KinectSensor;

class BaseKinectHandler {
public:
    // Becomes the process's handler (one at a time).
    BaseKinectHandler();
    virtual ~BaseKinectHandler();
    BaseKinectHandler(const BaseKinectHandler&) = delete;
    BaseKinectHandler& operator=(const BaseKinectHandler&) = delete;

    static BaseKinectHandler* m_instance;

    virtual uint32_t GetDeviceCount() const;
    // The sensor at the index; null at or past the count.
    virtual KinectSensor* GetSkeleton(uint32_t index) const;

    // Appends a sensor (may be null: a slot without a device); not owned.
    void AddSensor(KinectSensor* sensor) { m_sensors.push_back(sensor); }

private:
    std::vector<KinectSensor*> m_sensors;
};

} // namespace Tessarine::Core
