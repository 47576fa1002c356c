#pragma once
// The live Perception Neuron skeleton stream: the latest 59-bone sample of
// up to eight avatars from a capture server, double-buffered for the
// skeleton nodes, and an optional recording of avatar 0 into a mocap stream
// file.
//
// The server is reached through the vendor's client library (four calls:
// connect, register the frame callback, register the calculation callback,
// close). No such library exists for this platform: Connect says the
// Perception Neuron notice (once a process) and fails, unless a client of the same four calls has
// been attached in-process (AttachClient), which then delivers frames on
// threads of its own exactly as the library would.
//
// The manager (one per render device) keeps at most one connection. Each
// connection has a thread that connects and keeps the connection open; the
// frames arrive on the client's threads through the callback, which writes
// the back half of the samples under the thread's lock. Update (once per
// frame, main thread) publishes: back halves over front halves, the front
// index flipped. Skeleton nodes read the front half on the main thread.

#include "core/system/HighResolutionTimer.h"
#include "core/system/Thread.h"

#include <cstdint>
#include <string>

namespace Tessarine::Core {

class FileStream;
class PerceptionNeuronThread;

// The client library's four calls. The frame callback gets the context it
// was registered with, the socket reference, the frame header (data count
// as uint16 at byte 6, displacement flag byte at 8, avatar index int32 at
// 10, frame index int32 at 46) and the frame's floats.
struct PerceptionNeuronClient {
    static constexpr uint32_t kHeaderSize = 50;
    using FrameCallback = void (*)(void* context, void* socket, const uint8_t* header, const float* data);
    using CalculationCallback = void (*)(void* context, void* socket, const uint8_t* header, const float* data);

    void* (*connectTo)(const char* address, int32_t port) = nullptr; // null on failure
    void (*registerFrameDataCallback)(void* context, FrameCallback callback) = nullptr;
    void (*registerCalculationDataCallback)(void* context, CalculationCallback callback) = nullptr;
    void (*closeSocket)(void* socket) = nullptr;
};

class PerceptionNeuronConnection {
public:
    static constexpr int32_t kNumAvatars = 8;
    static constexpr int32_t kNumBones = 59;
    static constexpr int32_t kFloatsPerSample = 6;
    // Longest server address: the client is handed a 256-byte buffer.
    static constexpr size_t kMaxAddressLength = 255;

    PerceptionNeuronConnection();
    ~PerceptionNeuronConnection();
    PerceptionNeuronConnection(const PerceptionNeuronConnection&) = delete;
    PerceptionNeuronConnection& operator=(const PerceptionNeuronConnection&) = delete;

    // Back halves over front halves, front index flipped (under the lock).
    void Publish();
    // One back-half sample; avatar 0-7 and bone 0-58 only.
    void SetBoneSample(int32_t avatar, int32_t bone, const float position[3], const float rotation[3]);
    // The front-half sample (zeros for an index out of range).
    const float* GetSample(int32_t avatar, int32_t bone) const;
    // True when there is no thread or its connection failed.
    bool HasFailed() const;
    // Stops the thread (request, join, delete).
    void Stop();
    // Recording target (under the lock): frames are written to the stream
    // as they come; the caller patches the count when it stops.
    void StartRecording(FileStream* stream);
    // Clears the target (under the lock) and answers the frames written.
    int32_t StopRecording();

    // Called by the thread's frame callback.
    void OnFrame(const uint8_t* header, const float* data, int32_t floatsPerBone);

    PerceptionNeuronThread* m_thread = nullptr;
    float m_samples[kNumAvatars][kNumBones][2][kFloatsPerSample] = {};
    int32_t m_frontIndex = 0;
    std::string m_address;
    int32_t m_port = 0;
    FileStream* m_recordingTarget = nullptr;
    int32_t m_recordedFrames = 0;
    double m_lastRecordedTime = 0.0;
    HighResolutionTimer m_recordingClock{false};

private:
    void RecordFrame();
};

class PerceptionNeuronThread : public Thread {
public:
    PerceptionNeuronThread(PerceptionNeuronConnection* connection, const std::string& address, int32_t port);
    ~PerceptionNeuronThread() override;

    void Run() override;
    // The frame callback the client calls (context = the thread).
    static void FrameCallback(void* context, void* socket, const uint8_t* header, const float* data);

    PerceptionNeuronConnection* m_connection;
    std::string m_address;
    int32_t m_port;
    void* m_socket = nullptr;
    bool m_formatDecided = false;
    int32_t m_firstFrameIndex = -1;
    int32_t m_firstDataCount = -1;
    int32_t m_floatsPerBone = 3;
    int32_t m_latestFrameIndex = -1;
    std::atomic<bool> m_failed{false};
    // Frames whose data count was below 59 bones' worth, dropped.
    std::atomic<int32_t> m_shortFrames{0};
};

class PerceptionNeuronManager {
public:
    PerceptionNeuronManager();
    ~PerceptionNeuronManager();
    PerceptionNeuronManager(const PerceptionNeuronManager&) = delete;
    PerceptionNeuronManager& operator=(const PerceptionNeuronManager&) = delete;

    static PerceptionNeuronManager* m_instance;

    // Makes an in-process client stand for the library (null: detach).
    // Main thread, while no connection runs.
    static void AttachClient(const PerceptionNeuronClient* client);
    static const PerceptionNeuronClient* GetClient();

    // Connects to a server; true at once when the connection is for exactly
    // this address and port. Any other connection is stopped and replaced.
    bool Connect(const std::string& address, int32_t port);
    // The calls of Connect so far, answered or not.
    int32_t GetConnectAttempts() const { return m_connectAttempts; }
    PerceptionNeuronConnection* FindConnection(const std::string& address, int32_t port) const;
    // Per frame: publishes the connection, or drops it when its thread failed.
    void Update();
    // Records avatar 0 into a mocap stream file; true without a connection
    // (nothing is recorded).
    bool StartRecording(const std::string& path);
    bool StopRecording();

    PerceptionNeuronConnection* GetConnection() const { return m_connection; }

private:
    void DeleteConnection();

    PerceptionNeuronConnection* m_connection = nullptr;
    FileStream* m_recordingStream = nullptr;
    const PerceptionNeuronClient* m_library = nullptr;
    int32_t m_connectAttempts = 0;
};

} // namespace Tessarine::Core
