#pragma once
// The camera-tracking manager as camera nodes see it: at most one exists at
// a time, named by m_instance (null while tracking is not set up), holding
// the tracked cameras.
//
// Each instance keeps four camera-data records: the one received last and
// the one before it, and the render copy with the one before it. Data
// arrives through PushCameraData; LatchFrame, once per rendered frame on the
// main thread, copies what was received into the render copies, so every
// reader of a frame sees the same record. Camera nodes read instance 0's
// render copy. Images that came with a record live in the instance's pool
// of image buffers, named by index from the record, and go back to the
// pool when the record is dropped.
//
// This is the seam to the tracking system: no client fills it yet, so the
// manager stays null in a running engine and camera nodes fall back to
// their own settings. Tests fill instances directly.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Tessarine::Core {

class NCAMManager {
public:
    // One tracked camera's data for a frame.
    struct CameraData {
        CameraData();

        int32_t m_values[5];       // the tracker's status values, 0 at start
        double m_lensPose[12];     // 3 x 4, identity at start
        double m_cameraMatrix[16]; // 4 x 4, row-major in the tracker's axes, identity at start
        double m_lens[8];          // lens values, 0 at start; m_lens[kFieldOfView] in degrees
        int32_t m_imageBuffers[3]; // image buffers of this record, -1 for none

        static constexpr int32_t kFieldOfView = 0;
    };

    struct ImageBuffer {
        std::unique_ptr<uint8_t[]> m_pixels;
        int32_t m_width = 0;
        int32_t m_height = 0;
        int32_t m_format = 0;
        int32_t m_bytesPerPixel = 0;
        bool m_used = false;
    };

    class BaseNCAMInstance {
    public:
        BaseNCAMInstance() = default;
        virtual ~BaseNCAMInstance();

        BaseNCAMInstance(const BaseNCAMInstance&) = delete;
        BaseNCAMInstance& operator=(const BaseNCAMInstance&) = delete;

        // True when the instance delivers data.
        virtual bool IsValid();

        CameraData m_received;
        CameraData m_previousReceived;
        CameraData m_renderCopy;
        CameraData m_previousRenderCopy;
        std::string m_name;
        std::vector<std::unique_ptr<ImageBuffer>> m_imageBuffers;
    };

    // The largest image buffer the pool makes.
    static constexpr uint64_t kMaxImageBufferBytes = uint64_t(1) << 30;

    // Becomes the process's manager.
    NCAMManager();
    // Deletes the instances; clears the process's manager when it is this one.
    ~NCAMManager();

    NCAMManager(const NCAMManager&) = delete;
    NCAMManager& operator=(const NCAMManager&) = delete;

    static NCAMManager* GetManager() { return m_instance; }

    int32_t GetInstanceCount() const { return int32_t(m_instances.size()); }
    // Null outside the list; an entry may itself be null (no data yet).
    BaseNCAMInstance* GetInstance(int32_t index) const;
    // Takes ownership; null is allowed.
    void AddInstance(BaseNCAMInstance* instance) { m_instances.emplace_back(instance); }

    // Stores the record as the instance's received data: the record received
    // before the last goes, its image buffers back to the pool. False (and
    // logged) for an instance that does not exist.
    bool PushCameraData(int32_t instance, const CameraData& data);
    // Every instance's render copy becomes what was received last, the
    // render copy before it the previous one.
    void LatchFrame();
    // The index of a free buffer of the same size and format, or of a new
    // one, now in use; -1 (logged) for an instance that does not exist, a
    // size of 0 or less, or a buffer above kMaxImageBufferBytes.
    int32_t AcquireImageBuffer(int32_t instance, int32_t width, int32_t height, int32_t bytesPerPixel,
                               int32_t format);
    // Gives the buffer back to the pool; releasing a free one is logged.
    void ReleaseImageBuffer(int32_t instance, int32_t index);

    static NCAMManager* m_instance;

private:
    std::vector<std::unique_ptr<BaseNCAMInstance>> m_instances;
};

} // namespace Tessarine::Core
