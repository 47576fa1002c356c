#pragma once
// A recorded depth-camera stream (".kinect"): a 24-byte header (version 1,
// colour and depth sizes, frame count), then one 24-byte index entry per
// frame (data offset, kind, colour and depth block lengths, reserved), then
// the LZF-compressed colour and depth blocks the entries point at.
//
// An opened stream plays through the stream prefetcher: its worker
// decompresses frames ahead of use into 16 frame slots, each a colour
// texture (R8G8B8A8_UNORM) and a depth texture (R16_UINT) with their staging
// twins. A stream read from the project archive is held in memory whole, any
// other stays an open file that only the worker reads once playback runs.
//
//   int32_t n = stream.FrameInRange(KinectStream::FramesAt(seconds, rate), start, end);
//   if (KinectStreamCacheFrame* frame = stream.PlayFrame(n))
//       draw(frame->GetColourTexture(), frame->GetDepthTexture());

#include "core/system/BaseStreamCacheFrame.h"
#include "core/system/StreamPrefetcher.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Tessarine::Core {
class Stream;
}
namespace Tessarine::D3D11 {
class Texture;
}

namespace Tessarine::Fwd {

struct KinectStreamIndexEntry {
    uint64_t m_dataOffset = 0;
    uint32_t m_kind = 0;
    uint32_t m_colourLength = 0;
    uint32_t m_depthLength = 0;
};

// One frame slot: the decompressed colour and depth images of one frame.
class KinectStreamCacheFrame : public Core::BaseStreamCacheFrame {
public:
    KinectStreamCacheFrame() = default;
    ~KinectStreamCacheFrame() override;

    // Creates each of the four textures that does not exist yet: false when
    // one cannot be made.
    bool CreateTextures(uint32_t colourWidth, uint32_t colourHeight, uint32_t depthWidth, uint32_t depthHeight);
    // Maps the staging textures that are not mapped yet for writing.
    bool BeginLoad();
    // Unmaps both staging textures and copies each into its shader texture.
    bool EndLoad();
    bool Map() override { return BeginLoad(); }
    bool Upload() override { return EndLoad(); }

    D3D11::Texture* GetColourTexture() const { return m_colourTexture; }
    D3D11::Texture* GetDepthTexture() const { return m_depthTexture; }
    // Copies the frame the slot holds, as its staging textures keep it, into
    // tightly packed images (RGBA bytes, 16-bit samples); false when a
    // staging texture cannot be read.
    bool ReadImages(std::vector<uint8_t>& colour, std::vector<uint16_t>& depth);

    // Written by the stream's worker while the slot is being loaded.
    uint8_t* m_colourMemory = nullptr;
    uint32_t m_colourPitch = 0;
    uint8_t* m_depthMemory = nullptr;
    uint32_t m_depthPitch = 0;

private:
    D3D11::Texture* m_colourStaging = nullptr;
    D3D11::Texture* m_depthStaging = nullptr;
    D3D11::Texture* m_colourTexture = nullptr;
    D3D11::Texture* m_depthTexture = nullptr;
};

class KinectStream : public Core::StreamPrefetcher {
public:
    static constexpr uint32_t kVersion = 1;
    static constexpr uint32_t kHeaderSize = 24;
    static constexpr uint32_t kEntrySize = 24;
    // The writers reserve room for this many index entries.
    static constexpr uint32_t kMaxFrames = 200000;
    static constexpr uint32_t kFrameSlots = 16;
    // Playing frame n asks for n and the frames after it.
    static constexpr uint32_t kLookAhead = 4;
    // The largest image side a stream may declare (the texture limit).
    static constexpr uint32_t kMaxImageSide = 16384;

    // A key of the playback rate: time in hundredths of a second, rate in
    // frames per second.
    struct RateKey {
        float m_time = 0.0f;
        float m_rate = 0.0f;
    };

    KinectStream();
    ~KinectStream() override;

    // Opens the file through the engine's file stream (from the disk only
    // when fromDisk is set), reads its header and index and starts playback
    // (see StartPlayback). False when it does not open, is refused by Read
    // or its frame slots cannot be made.
    bool Open(const std::string& path, bool fromDisk = false);
    // Takes the stream over: false for a version other than 1, image sizes
    // of 0 or beyond the texture limit, a frame count above the writers'
    // limit or an index that the stream does not hold whole (all but the
    // version logged). A refused stream is destroyed.
    bool Read(std::unique_ptr<Core::Stream> stream);
    // Makes the frame slots and starts the worker. A stream without frames
    // is never played, and without a GPU device playback is not available:
    // both leave the stream open and answer true. False (logged) when the
    // slots cannot be made.
    bool StartPlayback();
    // Stops playback and drops the index and the stream.
    void Close();
    // Sizes the worker's buffers for the index read (StartPlayback does it
    // before the worker starts).
    void PrepareDecoding();

    // The slot holding frame n (0 <= n < frame count), waiting for it to be
    // decompressed, with the frames after it requested; null when the frame
    // lies outside the stream, playback is not available or the frame could
    // not be read.
    KinectStreamCacheFrame* PlayFrame(int32_t frame);

    // Writes the frames first, first + step, ... before end (and before the
    // stream's end) into a new stream at the path, step = 30 / rate (at
    // least 1), with depth outside near to far (sliders of 0 to 1, in the
    // camera generation's window) cleared and colour next to a cleared or
    // missing depth sample made transparent black. Frames that cannot be
    // fetched are skipped. False (logged) when playback is not available or
    // the file cannot be written whole.
    bool WriteOptimised(const std::string& path, float nearValue, float farValue, int32_t first, int32_t end,
                        int32_t rate);
    // A depth image 424 rows high comes from a second-generation camera.
    static constexpr uint32_t kSecondGenerationDepthHeight = 424;

    // The stream position for a time in seconds: with two or more rate keys
    // the frames played through the keyed span up to that time (the stream
    // stands still outside it), else rate x seconds; truncated, 0 when
    // negative.
    static int32_t FramesAt(float seconds, float rate, const std::vector<RateKey>& keys = {});
    // The frame for a position in the played range [start, end): start +
    // position modulo the range's length (at least 1).
    int32_t FrameInRange(int32_t position, int32_t start, int32_t end) const;

    // Worker thread: reads and decompresses frame n into the slot's mapped
    // memory; false (logged) for a frame that does not lie in the stream or
    // does not decompress to its image size.
    bool DecodeFrame(Core::BaseStreamCacheFrame* cacheFrame, int32_t frame) override;

    const std::vector<KinectStreamIndexEntry>& GetIndex() const { return m_index; }
    uint32_t GetColourWidth() const { return m_colourWidth; }
    uint32_t GetColourHeight() const { return m_colourHeight; }
    uint32_t GetDepthWidth() const { return m_depthWidth; }
    uint32_t GetDepthHeight() const { return m_depthHeight; }
    bool IsOpen() const { return m_stream != nullptr; }
    bool IsPlaying() const { return GetThread() != nullptr; }
    const std::string& GetPath() const { return m_path; }

private:
    bool DecodeBlock(uint32_t length, uint32_t rawSize, int32_t frame, const char* what);

    std::string m_path;
    std::unique_ptr<Core::Stream> m_stream;
    uint64_t m_streamSize = 0;
    std::vector<KinectStreamIndexEntry> m_index;
    uint32_t m_colourWidth = 0;
    uint32_t m_colourHeight = 0;
    uint32_t m_depthWidth = 0;
    uint32_t m_depthHeight = 0;
    // Worker only: one compressed block, and one decompressed image before
    // it is copied row by row into the mapped slot.
    std::vector<uint8_t> m_readBuffer;
    std::vector<uint8_t> m_image;
};

} // namespace Tessarine::Fwd
