#pragma once
// The process's RealSense 2 manager: it opens every camera the camera
// library lists, hands the cameras to the GPU handler by index, and records
// the first camera's depth and colour to "<path>.Realsense2" (with an empty
// "<path>.kskel"), a file the ".kinect" reader plays. Constructing a manager
// makes it the instance. This platform has no camera library: Init answers
// kNotAvailable; a runtime or a test hands its library to the other Init.
//
//   Realsense2Manager manager;
//   manager.Init(0, 0, &library);
//   manager.StartRecording("take");   // take.Realsense2, take.kskel
//   ...
//   manager.StopRecording();

#include "core/system/RealsenseRecorder.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Tessarine::Core {

class Realsense2BaseInstance;
class Realsense2Instance;
class Realsense2Library;

class Realsense2Manager {
public:
    static Realsense2Manager* m_instance;
    static constexpr int32_t kNotAvailable = 1114;

    Realsense2Manager();
    virtual ~Realsense2Manager();
    Realsense2Manager(const Realsense2Manager&) = delete;
    Realsense2Manager& operator=(const Realsense2Manager&) = delete;

    // Loads the camera library: there is none on this platform, which is
    // reported on the debugger output; kNotAvailable. 0 when initialised.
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
    // Removes and deletes every camera of that name.
    void RemoveInstance(const std::string& name);

    // Starts recording the first camera (initialised and not recording);
    // false when the recording file cannot be made.
    bool StartRecording(const std::string& path);
    void StopRecording();
    // Wakes the recording thread.
    void SignalFrame();
    // Stops recording and deletes the cameras.
    void Shutdown();

    bool IsInitialised() const { return m_initialised; }
    bool IsRecording() const { return m_recorder.IsRecording(); }
    // A frame for the recording (see RealsenseRecorder::Queue).
    void QueueRecordingFrame(const uint8_t* colour, uint32_t colourWidth, uint32_t colourHeight,
                             const uint16_t* depth, uint32_t depthWidth, uint32_t depthHeight);
    RealsenseRecorder& GetRecorder() { return m_recorder; }

private:
    Realsense2Library* m_library = nullptr;
    std::vector<std::unique_ptr<Realsense2Instance>> m_instances;
    bool m_initialised = false;
    int32_t m_mode = 0;
    int32_t m_value = 0;
    std::string m_recordingPath;
    RealsenseRecorder m_recorder;
};

} // namespace Tessarine::Core
