#pragma once
// What the two RealSense managers share: their list of cameras, and the
// recording of the first camera to "<path><extension>" (with an empty
// "<path>.kskel") through a RealsenseRecorder. Camera is the manager's
// camera class (GetName, GetDepthWidth, GetDepthHeight, SetFeedsRecording);
// the member functions that touch a camera are instantiated where the
// camera class is complete (the managers' sources).

#include "core/system/RealsenseRecorder.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Tessarine::Core {

template <typename Camera>
class RealsenseCameraList {
public:
    RealsenseCameraList(const char* logSource, const char* extension) : m_recorder(logSource), m_extension(extension)
    {
    }

    // Removes and deletes every camera of that name.
    void RemoveInstance(const std::string& name)
    {
        std::erase_if(m_instances, [&](const std::unique_ptr<Camera>& c) { return c->GetName() == name; });
    }
    // Starts recording the first camera (initialised and not recording);
    // false when the recording file cannot be made.
    bool StartRecording(const std::string& path)
    {
        if (!m_initialised || m_instances.empty() || IsRecording()) return false;
        m_recordingPath = path;
        Camera& first = *m_instances[0];
        if (!m_recorder.Start(path, m_extension, first.GetDepthWidth(), first.GetDepthHeight())) return false;
        first.SetFeedsRecording(true);
        return true;
    }
    void StopRecording()
    {
        for (const auto& camera : m_instances) camera->SetFeedsRecording(false);
        m_recorder.Stop();
    }
    // Wakes the recording thread.
    void SignalFrame() { m_recorder.Signal(); }
    // A frame for the recording (see RealsenseRecorder::Queue).
    void QueueRecordingFrame(const uint8_t* colour, uint32_t colourWidth, uint32_t colourHeight,
                             const uint16_t* depth, uint32_t depthWidth, uint32_t depthHeight)
    {
        m_recorder.Queue(colour, colourWidth, colourHeight, depth, depthWidth, depthHeight);
    }
    bool IsInitialised() const { return m_initialised; }
    bool IsRecording() const { return m_recorder.IsRecording(); }
    RealsenseRecorder& GetRecorder() { return m_recorder; }

protected:
    // Stops recording and deletes the cameras.
    void CloseCameras()
    {
        StopRecording();
        m_instances.clear();
        m_initialised = false;
    }
    // Keeps the camera when open returned 0 or more.
    void AddOpened(std::unique_ptr<Camera> camera, int32_t result)
    {
        if (result >= 0) m_instances.push_back(std::move(camera));
    }

    std::vector<std::unique_ptr<Camera>> m_instances;
    bool m_initialised = false;
    int32_t m_mode = 0;
    int32_t m_value = 0;
    std::string m_recordingPath;
    RealsenseRecorder m_recorder;
    const char* m_extension;
};

} // namespace Tessarine::Core
