#pragma once
// The process's RealSense 1 manager: the twin of the RealSense 2 manager
// for cameras of the first library generation. It opens every camera of the
// library, captures each on a thread of its own, and records the first
// camera to "<path>.Realsense" (with an empty "<path>.kskel"), a file the
// ".kinect" reader plays. The process's manager is a static object, the
// instance from before the program's entry to its exit; constructing another
// makes it the instance until it is destroyed.
// This platform has no camera library: Init answers kNotAvailable; a
// runtime or a test hands its library to the other Init.

#include "core/system/RealsenseCameraList.h"

#include <cstdint>

namespace Tessarine::Core {

class RealsenseInstance;
class RealsenseLibrary;

class RealsenseManager : public RealsenseCameraList<RealsenseInstance> {
public:
    static RealsenseManager* m_instance;
    static constexpr int32_t kNotAvailable = 1114;

    RealsenseManager();
    virtual ~RealsenseManager();
    RealsenseManager(const RealsenseManager&) = delete;
    RealsenseManager& operator=(const RealsenseManager&) = delete;

    // No camera library on this platform: the RealSense notice (once a
    // process), kNotAvailable. 0 when initialised.
    int32_t Init(int32_t mode, int32_t value);
    // Opens every camera of the library (mode non-zero: with colour); 0.
    int32_t Init(int32_t mode, int32_t value, RealsenseLibrary* library);

    uint32_t GetInstanceCount() const { return uint32_t(m_instances.size()); }
    // Null at or past the count.
    RealsenseInstance* GetInstance(uint32_t index);
    // Stops recording and deletes the cameras.
    void Shutdown();

private:
    RealsenseManager* m_replaced; // the instance before this one
};

} // namespace Tessarine::Core
