#pragma once
// The process's RealSense 2 manager: it opens every camera the camera
// library lists, hands the cameras to the GPU handler by index, and records
// the first camera's depth and colour to "<path>.Realsense2" (with an empty
// "<path>.kskel"), a file the ".kinect" reader plays. The process's manager
// is a static object, the instance from before the program's entry to its
// exit; constructing another makes it the instance until it is destroyed.
// This platform has no camera library: Init answers kNotAvailable; a
// runtime or a test hands its library to the other Init.
//
//   Realsense2Manager manager;   // the instance while it lives
//   manager.Init(0, 0, &library);
//   manager.StartRecording("take");   // take.Realsense2, take.kskel
//   ...
//   manager.StopRecording();

#include "core/system/RealsenseCameraList.h"

#include <cstdint>
#include <string>

namespace Tessarine::Core {

class Realsense2BaseInstance;
class Realsense2Instance;
class Realsense2Library;

class Realsense2Manager : public RealsenseCameraList<Realsense2Instance> {
public:
    static Realsense2Manager* m_instance;
    static constexpr int32_t kNotAvailable = 1114;

    Realsense2Manager();
    virtual ~Realsense2Manager();
    Realsense2Manager(const Realsense2Manager&) = delete;
    Realsense2Manager& operator=(const Realsense2Manager&) = delete;

    // Loads the camera library: there is none on this platform, which is
    // said once a process (the RealSense notice); kNotAvailable. 0 when
    // initialised.
    int32_t Init(int32_t mode, int32_t value);
    // Opens every camera of the library (the count is read again after
    // each); cameras that cannot be opened are dropped. Initialised with at
    // least one camera. 0, also when already initialised.
    int32_t Init(int32_t mode, int32_t value, Realsense2Library* library);

    virtual uint32_t GetInstanceCount() const;
    // Null when not initialised or at or past the count.
    virtual Realsense2BaseInstance* GetInstance(uint32_t index);
    // The same camera with its capture side.
    Realsense2Instance* GetCamera(uint32_t index);
    // Stops recording and deletes the cameras.
    void Shutdown();

private:
    Realsense2Manager* m_replaced; // the instance before this one
};

} // namespace Tessarine::Core
