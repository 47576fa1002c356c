#pragma once
// Depth frames that a streaming server sends over the network from a
// RealSense camera on another machine. All network work is done by the
// streaming client library, loaded at run time and driven through twenty
// named functions; one stream per server port, each with a receiving
// thread that leaves the newest depth image in the stream's buffer under
// the thread's lock. The process has one streamer (constructing one makes
// it the instance). This platform has no client library: Load logs that it
// failed and every operation answers false or -1. A host (or a test) can
// supply the functions itself through the resolving Load.
//
//   Realsense2Streamer streamer;
//   if (streamer.Load() && streamer.Connect(0)) {   // 0: the first server found
//       Realsense2Stream* stream = streamer.GetStream(0);
//       stream->m_thread->Lock(); ... stream->m_thread->Unlock();
//   }

#include "core/system/Thread.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Tessarine::Core {

// The client library's functions. Waits end after the time-out given (in
// milliseconds) when no frame arrives; the depth copy is bounded by the
// buffer size given.
struct Realsense2StreamerFunctions {
    void* (*m_createClient)() = nullptr;
    void (*m_deleteClient)(void* client) = nullptr;
    int32_t (*m_init)(void* client, int32_t port, int32_t timeout) = nullptr;
    int32_t (*m_waitForFrame)(void* client, int32_t timeoutMs) = nullptr;
    uint16_t (*m_getStreamWidth)(void* client) = nullptr;
    uint16_t (*m_getStreamHeight)(void* client) = nullptr;
    void* m_getDepthPixel = nullptr;
    void* m_getStreamIntrinsics = nullptr;
    void* m_getStreamIntrinsicValues = nullptr;
    void* m_getStreamTimestamp = nullptr;
    uint16_t (*m_findServers)(void* client) = nullptr;
    const char* (*m_getServerHostName)(void* client, int32_t server) = nullptr;
    const char* (*m_getServerIp)(void* client, int32_t server) = nullptr;
    uint16_t (*m_getServerPort)(void* client, int32_t server) = nullptr;
    void* m_getServerVersion = nullptr;
    void* m_getClientVersion = nullptr;
    int32_t (*m_getStreamType)(void* client) = nullptr;
    void (*m_getDepthFrame)(void* client, void* buffer, uint32_t bufferSize) = nullptr;
    void* m_getDepthFramePointer = nullptr;
    void* m_sendServerCommand = nullptr;
};

class Realsense2StreamerThread;

struct Realsense2Stream {
    const uint16_t* m_depth = nullptr; // width x height values
    uint32_t m_width = 0;
    uint32_t m_height = 0;
    std::atomic<bool> m_newFrame{false};
    Thread* m_thread = nullptr; // its Lock / Unlock guard the image

    bool m_initialised = false;
    void* m_client = nullptr;
    int32_t m_port = 0;
    std::vector<uint8_t> m_buffer;
};

class Realsense2Streamer {
public:
    static constexpr int32_t kFunctionCount = 20;
    // The names the functions are found by, in table order.
    static const char* const kFunctionNames[kFunctionCount];
    // The longest wait of a receiving thread for one frame.
    static constexpr int32_t kFrameWaitMs = 100;

    using Resolver = std::function<void*(const char* name)>;

    Realsense2Streamer();
    virtual ~Realsense2Streamer();
    Realsense2Streamer(const Realsense2Streamer&) = delete;
    Realsense2Streamer& operator=(const Realsense2Streamer&) = delete;

    static Realsense2Streamer* m_instance;

    // Loads the client library and finds its functions; without it says the
    // network-streams notice (once a process). True once loaded.
    bool Load();
    // Takes the functions from the resolver: loaded when all twenty exist.
    bool Load(const Resolver& resolve);
    bool IsLoaded() const { return m_loaded; }
    // A stream on the port (0: the first server discovery finds); true when
    // one exists or was made.
    bool Connect(int32_t port);
    // Stops and removes the stream at the index (the others keep their
    // order).
    void Disconnect(int32_t index);
    // Stops every stream and unloads the library.
    void Shutdown();

    // The forms the depth handlers and nodes use.
    virtual bool LoadStreamingLibrary() { return Load(); }
    virtual uint32_t GetStreamCount() const { return uint32_t(m_streams.size()); }
    // Loaded: streams can be opened.
    virtual bool IsConnected() const { return m_loaded; }
    // The index of the stream on the port, or -1.
    virtual int32_t FindStream(int32_t port) const;
    virtual bool OpenStream(int32_t port) { return Connect(port); }
    // Null at or past the count.
    virtual Realsense2Stream* GetStream(uint32_t index);

    const Realsense2StreamerFunctions& GetFunctions() const { return m_functions; }

private:
    void StopStream(Realsense2Stream& stream);

    void* m_library = nullptr;
    bool m_loaded = false;
    Realsense2StreamerFunctions m_functions;
    std::vector<std::unique_ptr<Realsense2Stream>> m_streams;
};

// The receiving thread of one stream.
class Realsense2StreamerThread : public Thread {
public:
    Realsense2StreamerThread(const Realsense2StreamerFunctions& functions, Realsense2Stream& stream)
        : m_functions(functions), m_stream(stream)
    {
    }
    void Run() override;
    // One turn: waits for a frame and copies a depth frame into the stream.
    void ReceiveFrame();

private:
    const Realsense2StreamerFunctions& m_functions;
    Realsense2Stream& m_stream;
};

} // namespace Tessarine::Core
