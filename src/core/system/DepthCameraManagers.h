#pragma once
// The depth-camera managers as the GPU handlers see them: first- and
// second-generation Kinect and RealSense 2. Each names its process-wide
// instance through m_instance; a device runtime plugs in by deriving from
// the manager and becoming the instance. On Linux no runtime exists, the
// instances stay null and the handlers report the cameras as not available.

#include "core/system/KinectSensor.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Tessarine::Core {

// Where a device writes one image: mapped texture memory and its row pitch.
struct MappedImage {
    void* m_data = nullptr;
    uint32_t m_rowPitch = 0;
};

// A first-generation Kinect sensor as the manager lists it: its handle, the
// frame counters of its capture side and a ring of four skeleton frames.
// This version has no sensor runtime, so the record never sees a frame; a
// runtime derives from it to supply images.
class KinectDevice {
public:
    static constexpr int32_t kNumSkeletonFrames = 4;
    // A skeleton frame handed out this many frames is stale.
    static constexpr int32_t kStaleFrames = 20;

    struct SkeletonFrame {
        KinectSkeletonFrame m_frame;
        int32_t m_age = 100000; // frames since the capture side wrote it
        int32_t m_valid = 0;
    };

    virtual ~KinectDevice() = default;
    // A frame counter differs from the last one uploaded.
    virtual bool HasNewColour() { return HasNewColourFrame(); }
    virtual bool HasNewDepth() { return HasNewDepthFrame(); }
    // The colour image must be written again (its content was replaced).
    virtual bool IsColourChanged() const { return false; }
    // The record keeps no images: nothing is written. A runtime writes
    // colour as R8G8B8A8 pixels, red first: it is shown as written.
    virtual void CopyColour(const MappedImage& /*target*/) {}
    virtual void CopyDepth(const MappedImage& /*target*/) {}

    // The handle is set and the counter moved on from its previous value + 1.
    bool HasNewColourFrame() const { return m_handle && m_colourFrame != m_previousColourFrame + 1; }
    bool HasNewDepthFrame() const { return m_handle && m_depthFrame != m_previousDepthFrame + 1; }
    bool HasNewFrames() const { return HasNewColourFrame() || HasNewDepthFrame(); }
    // The ring slot before the newest index when it is valid and younger
    // than kStaleFrames; null otherwise.
    const KinectSkeletonFrame* GetLatestSkeletonFrame() const;

    void* m_handle = nullptr;
    int32_t m_colourFrame = 0;
    int32_t m_previousColourFrame = -10;
    int32_t m_depthFrame = 0;
    int32_t m_previousDepthFrame = -10;
    int32_t m_skeletonRingIndex = 0;
    SkeletonFrame m_skeletonFrames[kNumSkeletonFrames];
    std::wstring m_deviceId;
    int32_t m_colourWidth = 640;
    int32_t m_colourHeight = 480;
    int32_t m_depthWidth = 640;
    int32_t m_depthHeight = 480;
    int32_t m_thirdWidth = 640;
};

// The process's first-generation Kinect manager. This version has no
// sensor runtime: Init only reports that Kinect is disabled, and the device
// list stays empty unless a runtime (or a test) adds devices. The process's
// manager is a static object, the instance from before the program's entry
// to its exit; constructing another makes it the instance until it is
// destroyed, which gives the instance back to the manager it replaced.
class KinectManager {
public:
    static KinectManager* m_instance;
    static constexpr int32_t kNumJoints = 20;
    static constexpr int32_t kNotAvailable = 1114;

    KinectManager();
    virtual ~KinectManager();
    KinectManager(const KinectManager&) = delete;
    KinectManager& operator=(const KinectManager&) = delete;
    // 0 when initialised; otherwise keeps the five values, says the Kinect
    // notice (once a process) and answers kNotAvailable.
    int32_t Init(int32_t a, int32_t b, int32_t c, int32_t d, int32_t e);
    virtual uint32_t GetDeviceCount() const { return uint32_t(m_deviceList.size()); }
    // Null at or past the count.
    virtual KinectDevice* GetDevice(uint32_t index)
    {
        return index < m_deviceList.size() ? m_deviceList[index] : nullptr;
    }
    virtual uint32_t GetColourWidth() const { return m_colourWidth; }
    virtual uint32_t GetColourHeight() const { return m_colourHeight; }
    virtual uint32_t GetDepthWidth() const { return m_depthWidth; }
    virtual uint32_t GetDepthHeight() const { return m_depthHeight; }
    // The parent of each of the 20 skeleton joints; -1 for the root and
    // for anything outside 0..19.
    static int32_t GetJointParent(int32_t joint);
    // Orders the devices by device id, ascending.
    void SortDevices();
    // Appends a device (not owned).
    void AddDevice(KinectDevice* device) { m_deviceList.push_back(device); }

protected:
    uint32_t m_colourWidth = 640;
    uint32_t m_colourHeight = 480;
    uint32_t m_depthWidth = 640;
    uint32_t m_depthHeight = 480;
    bool m_initialised = false;
    int32_t m_initValues[5] = {4, 0, 0, 0, 640};
    std::vector<KinectDevice*> m_deviceList;

private:
    KinectManager* m_replaced; // the instance before this one
};

// One frame of the second-generation Kinect: depth, and with colour enabled
// the colour image and the colour-to-depth mapping (null otherwise).
struct Kinect2FrameTargets {
    MappedImage m_depth;
    MappedImage m_colour;
    MappedImage m_mapping;
};

// Where a RealSense 2 camera writes its newest frame. The depth texture's
// format decides how depth is written: 16-bit values for an R16_UINT
// texture, floats scaled by 1/65535 for a 32-bit float one.
struct Realsense2TextureData {
    enum class DepthFormat : uint8_t { UInt16, Float32 };
    void* m_colour = nullptr; // null: no colour wanted
    void* m_depth = nullptr;
    uint32_t m_colourPitch = 0;
    uint32_t m_depthPitch = 0;
    DepthFormat m_depthFormat = DepthFormat::UInt16;
};

// A RealSense 2 camera as the GPU handler sees it: its name, sizes and
// newest colour (32-bit pixels) and depth (16-bit values) images.
class Realsense2BaseInstance {
public:
    virtual ~Realsense2BaseInstance() = default;
    virtual bool HasFrame() { return true; }
    const std::string& GetName() const { return m_name; }
    uint32_t GetDepthWidth() const { return m_depthWidth; }
    uint32_t GetDepthHeight() const { return m_depthHeight; }
    uint32_t GetColourWidth() const { return m_colourWidth; }
    uint32_t GetColourHeight() const { return m_colourHeight; }
    bool HasColour() const { return m_hasColour; }
    // Copies the newest images row by row into the targets; without a depth
    // target nothing is written and a warning is logged.
    virtual void UpdateTextures(const Realsense2TextureData& data);
    // The copy of UpdateTextures from the given images (depth width x height
    // values, colour width x height x 4 bytes or null). Float depth is
    // v / 65535, where a 320-wide depth image first shifts v right by 3 bits.
    void WriteImages(const Realsense2TextureData& data, const uint16_t* depth, const uint8_t* colour) const;

protected:
    std::string m_name;
    uint32_t m_depthWidth = 0;
    uint32_t m_depthHeight = 0;
    uint32_t m_colourWidth = 0;
    uint32_t m_colourHeight = 0;
    bool m_hasColour = false;
    const uint16_t* m_newestDepth = nullptr; // depth width x height
    const uint8_t* m_newestColour = nullptr; // colour width x height x 4
};

} // namespace Tessarine::Core

// The second-generation Kinect and the RealSense 2 manager, which use the
// types above.
#include "core/system/Kinect2Manager.h"
#include "core/system/Realsense2Manager.h"
