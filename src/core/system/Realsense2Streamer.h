#pragma once
// The RealSense 2 network-streaming manager as the depth handlers see it:
// streams of 16-bit depth images filled by receiving threads. The streaming
// runtime plugs in by deriving from this class and becoming the instance; on
// Linux there is none, m_instance stays null and the handlers do nothing.

#include <atomic>
#include <cstdint>

namespace Tessarine::Core {

class Thread;

struct Realsense2Stream {
    const uint16_t* m_depth = nullptr; // width x height values
    uint32_t m_width = 0;
    uint32_t m_height = 0;
    std::atomic<bool> m_newFrame{false};
    Thread* m_thread = nullptr; // its Lock / Unlock guard the image
};

class Realsense2Streamer {
public:
    virtual ~Realsense2Streamer() = default;
    static Realsense2Streamer* m_instance;

    // Loads the network-streaming library; false without one.
    virtual bool LoadStreamingLibrary() { return false; }
    virtual uint32_t GetStreamCount() const = 0;
    // Loaded and connected to a streaming server.
    virtual bool IsConnected() const { return false; }
    // The index of the open stream on the port, or -1.
    virtual int32_t FindStream(int32_t /*port*/) const { return -1; }
    // Opens a stream on the port while connected; true when one is open.
    virtual bool OpenStream(int32_t /*port*/) { return false; }
    virtual Realsense2Stream* GetStream(uint32_t index) = 0;
};

} // namespace Tessarine::Core
