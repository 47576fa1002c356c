#pragma once
// Records the frames of a depth camera to "<path><extension>" (the depth
// stream layout the ".kinect" reader plays: a 24-byte header, an index of
// kMaxFrames 24-byte entries, then per frame the LZF-compressed colour and
// depth images) with an empty "<path>.kskel" beside it. Producers queue
// pairs of images from any thread; the recording thread compresses and
// writes them; Stop writes what is still queued, then the header with the
// frame count and the index. Both images are stored at the depth size, and
// the header says so (colour size = depth size).
//
//   RealsenseRecorder recorder("System\\Realsense2Manager");
//   recorder.Start(path, ".Realsense2", 640, 480);
//   recorder.Queue(colour, 640, 480, depth);   // colour may be null
//   recorder.Stop();

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace Tessarine::Core {

class FileStream;

class RealsenseRecorder {
public:
    static constexpr uint32_t kVersion = 1;
    static constexpr uint32_t kHeaderSize = 24;
    static constexpr uint32_t kEntrySize = 24;
    static constexpr uint32_t kMaxFrames = 200000;
    static constexpr uint64_t kDataOffset = kHeaderSize + uint64_t(kEntrySize) * kMaxFrames;
    static constexpr uint32_t kFrameKind = 3;
    // The compression buffers hold at least this much.
    static constexpr uint32_t kScratchSize = 2457600;

    struct IndexEntry {
        uint64_t m_offset = 0;
        uint32_t m_colourSize = 0;
        uint32_t m_depthSize = 0;
    };

    explicit RealsenseRecorder(const char* logSource);
    ~RealsenseRecorder();
    RealsenseRecorder(const RealsenseRecorder&) = delete;
    RealsenseRecorder& operator=(const RealsenseRecorder&) = delete;

    // Creates both files (on the disk, even while a project archive is
    // current), writes the header (0 frames) and the empty index, and starts
    // the recording thread. False when already recording, for a size of 0
    // or when the recording file cannot be created (logged).
    bool Start(const std::string& path, const char* extension, uint32_t depthWidth, uint32_t depthHeight);
    // Copies one frame into the queue and wakes the thread: colour (colour
    // width x height x 4 bytes, or null) and depth (depth width x height
    // 16-bit values) are stored at the recording's depth size; what lies
    // outside it is cropped, what the image lacks is left 0. Nothing while
    // not recording.
    void Queue(const uint8_t* colour, uint32_t colourWidth, uint32_t colourHeight, const uint16_t* depth,
               uint32_t depthWidth, uint32_t depthHeight);
    // Wakes the thread.
    void Signal();
    // Writes the queued frames, then the header and the index, and closes
    // both files. Nothing when not recording.
    void Stop();

    bool IsRecording() const { return m_recording.load(); }
    // Frames written so far (index entries).
    uint32_t GetFrameCount();
    const std::string& GetPath() const { return m_path; }

private:
    struct Item {
        std::vector<uint8_t> m_colour; // empty: no colour
        std::vector<uint8_t> m_depth;
    };

    void Run();
    void WriteItem(const Item& item);
    bool WriteHeader(uint32_t frameCount);

    const char* m_logSource;
    std::string m_path;
    std::unique_ptr<FileStream> m_kskel;
    std::unique_ptr<FileStream> m_file;
    uint32_t m_width = 0;
    uint32_t m_height = 0;
    std::thread m_thread;
    std::atomic<bool> m_recording{false};
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stop = false;
    bool m_signalled = false;
    bool m_fullLogged = false;
    std::deque<Item> m_queue;
    std::vector<IndexEntry> m_index; // the recording thread's, then Stop's
    std::vector<uint8_t> m_colourScratch;
    std::vector<uint8_t> m_depthScratch;
};

} // namespace Tessarine::Core
