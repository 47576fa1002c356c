#pragma once
// The process's second-generation Kinect manager: its list of sensors, which
// the GPU handler and the skeleton nodes read by index. This version has no
// sensor runtime: Start only reports that Kinect is disabled and adds no
// device, so every reader finds none. A runtime (or a test) adds devices
// itself. The process's manager is a static object, the instance from
// before the program's entry to its exit. Constructing another manager (a
// runtime's, a test's) makes that one the instance; destroying it gives the
// instance back to the manager it replaced.
//
//   Kinect2Manager::m_instance->Start(0, 0);   // 1114, "Kinect 2: not available on Linux ..."

#include "core/system/Kinect2Device.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Tessarine::Core {

class Kinect2Manager {
public:
    static Kinect2Manager* m_instance;
    // The result of a start that finds no runtime.
    static constexpr int32_t kNotAvailable = 1114;

    Kinect2Manager();
    virtual ~Kinect2Manager();
    Kinect2Manager(const Kinect2Manager&) = delete;
    Kinect2Manager& operator=(const Kinect2Manager&) = delete;

    // 0 when already running; otherwise keeps both values, says the Kinect 2
    // notice (once a process) and answers kNotAvailable.
    int32_t Start(int32_t mode, int32_t value);
    void Stop() { m_running = false; }
    bool IsRunning() const { return m_running; }

    virtual uint32_t GetDeviceCount() const { return uint32_t(m_devices.size()); }
    // Null at or past the count.
    virtual Kinect2Device* GetDevice(uint32_t index);
    // Takes a device over (a runtime's or a test's sensor).
    void AddDevice(std::unique_ptr<Kinect2Device> device) { m_devices.push_back(std::move(device)); }

private:
    std::vector<std::unique_ptr<Kinect2Device>> m_devices;
    Kinect2Manager* m_replaced; // the instance before this one
    bool m_running = false;
    int32_t m_startMode = 0;
    int32_t m_startValue = 0;
    std::string m_text;
};

} // namespace Tessarine::Core
