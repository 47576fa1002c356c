#pragma once
// Writes recorded depth-camera streams (".kinect", the layout KinectStream
// reads): the header and the reserved index area of kMaxFrames entries go
// out first, each appended frame's LZF-compressed colour and depth blocks
// follow, and Finish writes the final header and the real index entries
// over the start of the reserved area. Frame data therefore begins at
// offset 24 + 24 x kMaxFrames.
//
//   KinectStreamWriter writer;
//   if (!writer.Create(path, 640, 480, 640, 480)) return;
//   writer.AppendFrame(colour, depth);   // colour may be null: no block
//   writer.Finish();
//
// The file is written to the disk even while a project archive is current.
// Failures (a file that cannot be made, a short write, a recording past the
// index's capacity) are logged once and make the writer refuse further
// frames; Finish still writes the index of the frames that were stored.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Tessarine::Core {
class FileStream;
}
namespace Tessarine::D3D11 {
class Texture;
}

namespace Tessarine::Fwd {

struct KinectStreamIndexEntry;

class KinectStreamWriter {
public:
    KinectStreamWriter();
    ~KinectStreamWriter();
    KinectStreamWriter(const KinectStreamWriter&) = delete;
    KinectStreamWriter& operator=(const KinectStreamWriter&) = delete;

    // Creates the file and writes the empty header and the reserved index
    // area; false (logged) when it cannot.
    bool Create(const std::string& path, uint32_t colourWidth, uint32_t colourHeight, uint32_t depthWidth,
                uint32_t depthHeight);
    // Compresses and appends one frame: colour (colour width x height x 4
    // bytes, RGBA) or null for a frame without colour, depth (depth width x
    // height 16-bit samples). False (logged once) after a failure or when
    // the index is full: the recording stops there.
    bool AppendFrame(const uint8_t* colour, const uint16_t* depth);
    // Writes the header with the stored frame count and the index, and
    // closes the file. False when anything of the recording failed.
    bool Finish();

    uint32_t GetFrameCount() const;
    bool HasFailed() const { return m_failed; }
    const std::string& GetPath() const { return m_path; }

private:
    bool WriteBytes(const void* data, uint64_t size);
    void Fail(const std::string& message);

    std::unique_ptr<Core::FileStream> m_file;
    std::string m_path;
    uint32_t m_colourWidth = 0;
    uint32_t m_colourHeight = 0;
    uint32_t m_depthWidth = 0;
    uint32_t m_depthHeight = 0;
    uint64_t m_position = 0;
    bool m_failed = false;
    std::vector<KinectStreamIndexEntry> m_index;
    std::vector<uint8_t> m_colourBlock;
    std::vector<uint8_t> m_depthBlock;
};

// Copies a staging texture's level 0, mapped for reading, into tightly
// packed rows of bytesPerPixel (out holds width x height of them); false
// when it cannot be mapped.
bool ReadPackedRows(D3D11::Texture* staging, uint32_t bytesPerPixel, void* out);

// The optimised form of a frame (KinectStream::WriteOptimised): depth
// samples s with nearLimit < s / 32767 < farLimit are kept, every other
// becomes 0, in place; then every colour pixel whose 3 x 3 neighbourhood in
// the depth image (scaled to the colour image) holds a 0 becomes
// transparent black.
void ClipKinectFrameToDepth(uint8_t* colour, uint32_t colourWidth, uint32_t colourHeight, uint16_t* depth,
                            uint32_t depthWidth, uint32_t depthHeight, float nearLimit, float farLimit);

// The recorded form of an exported frame (the stream exporter): colour
// pixels with alpha 0 become 0, in place; depth values are clamped to 0 to
// 1 and kept (x 32767, truncated) where the 3 x 3 neighbourhood in the
// colour image (scaled to the depth image) holds a pixel that is not 0,
// else 0.
void ClipKinectFrameToColour(uint8_t* colour, uint32_t colourWidth, uint32_t colourHeight, const float* depth,
                             uint32_t depthWidth, uint32_t depthHeight, uint16_t* outDepth);

} // namespace Tessarine::Fwd
