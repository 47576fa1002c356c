#pragma once
// The depth-camera managers as the GPU handlers see them: first- and
// second-generation Kinect and RealSense 2. Each names its process-wide
// instance through m_instance; a device runtime plugs in by deriving from
// the manager and becoming the instance. On Linux no runtime exists, the
// instances stay null and the handlers report the cameras as not available.

#include <cstdint>

namespace Tessarine::Core {

// Where a device writes one image: mapped texture memory and its row pitch.
struct MappedImage {
    void* m_data = nullptr;
    uint32_t m_rowPitch = 0;
};

class KinectDevice {
public:
    virtual ~KinectDevice() = default;
    // A frame counter differs from the last one uploaded.
    virtual bool HasNewColour() = 0;
    virtual bool HasNewDepth() = 0;
    // The colour image must be written again (its content was replaced).
    virtual bool IsColourChanged() const { return false; }
    virtual void CopyColour(const MappedImage& target) = 0;
    virtual void CopyDepth(const MappedImage& target) = 0;
};

class KinectManager {
public:
    static KinectManager* m_instance;
    virtual ~KinectManager() = default;
    virtual uint32_t GetDeviceCount() const = 0;
    // Null at or past the count.
    virtual KinectDevice* GetDevice(uint32_t index) = 0;
    virtual uint32_t GetColourWidth() const = 0;
    virtual uint32_t GetColourHeight() const = 0;
    virtual uint32_t GetDepthWidth() const = 0;
    virtual uint32_t GetDepthHeight() const = 0;
};

// One frame of the second-generation Kinect: depth, and with colour enabled
// the colour image and the colour-to-depth mapping (null otherwise).
struct Kinect2FrameTargets {
    MappedImage m_depth;
    MappedImage m_colour;
    MappedImage m_mapping;
};

class Kinect2Device {
public:
    virtual ~Kinect2Device() = default;
    virtual bool HasNewFrame() = 0;
    virtual uint32_t GetColourWidth() const = 0;
    virtual uint32_t GetColourHeight() const = 0;
    virtual uint32_t GetDepthWidth() const = 0;
    virtual uint32_t GetDepthHeight() const = 0;
    virtual bool IsColourEnabled() const = 0;
    virtual void CopyFrame(const Kinect2FrameTargets& targets) = 0;
};

class Kinect2Manager {
public:
    static Kinect2Manager* m_instance;
    virtual ~Kinect2Manager() = default;
    virtual uint32_t GetDeviceCount() const = 0;
    virtual Kinect2Device* GetDevice(uint32_t index) = 0;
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

// A RealSense 2 camera: its newest colour (32-bit pixels) and depth (16-bit
// values) images, kept by the runtime that receives them.
class Realsense2Instance {
public:
    virtual ~Realsense2Instance() = default;
    virtual bool HasFrame() { return true; }
    uint32_t GetDepthWidth() const { return m_depthWidth; }
    uint32_t GetDepthHeight() const { return m_depthHeight; }
    uint32_t GetColourWidth() const { return m_colourWidth; }
    uint32_t GetColourHeight() const { return m_colourHeight; }
    bool HasColour() const { return m_hasColour; }
    // Copies the newest images row by row into the targets; without a depth
    // target nothing is written and a warning is logged.
    void UpdateTextures(const Realsense2TextureData& data) const;

protected:
    uint32_t m_depthWidth = 0;
    uint32_t m_depthHeight = 0;
    uint32_t m_colourWidth = 0;
    uint32_t m_colourHeight = 0;
    bool m_hasColour = false;
    const uint16_t* m_newestDepth = nullptr; // depth width x height
    const uint8_t* m_newestColour = nullptr; // colour width x height x 4
};

class Realsense2Manager {
public:
    static Realsense2Manager* m_instance;
    virtual ~Realsense2Manager() = default;
    virtual uint32_t GetInstanceCount() const = 0;
    // Null beyond the count.
    virtual Realsense2Instance* GetInstance(uint32_t index) = 0;
};

} // namespace Tessarine::Core
