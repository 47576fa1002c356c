#pragma once
// Writes the frames of one export with libavcodec and libavformat. What is
// written follows from the start record:
//
//   frames of 8-bit pixels (blue-red swapped for the movie, GIF and image
//   kinds, in red-green-blue order for the "jpeg" and "png " codecs of the
//   GPU QuickTime kind):
//     image sequence kind   one file per frame, NAME0000.EXT, NAME0001.EXT...
//                           (PNG, JPEG or BMP by the extension)
//     ".gif"                animated GIF
//     ".avi"                Motion JPEG in AVI
//     ".mp4"                H.264 in MP4
//     ".mov"                by codec: "avc1"/"h264" H.264, "jpeg" Motion
//                           JPEG, "png " PNG, "hapa" HAP with alpha, "hapq"
//                           HAP Q, any other HAP (HAP with alpha when the
//                           alpha flag is set)
//   frames of GPU-compressed blocks ("dxdi" and "hap1" BC1, "hapa" BC3,
//   "hapq" BC3 in scaled YCoCg): wrapped as HAP frames in MOV without
//   encoding again.
//
// Anything else (DXV files, "qdc4", the stream codecs) is refused by Open.
// Audio is not written.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;
struct AVStream;
struct SwsContext;

namespace Tessarine::Encoder {

struct StartRecord {
    uint32_t m_width = 0;
    uint32_t m_height = 0;
    uint32_t m_type = 0; // the exporter kind, 0 to 5
    uint32_t m_codec = 0; // four characters, the first in the highest byte
    uint32_t m_quality = 0;
    bool m_alpha = false;
    double m_frameRate = 0;
    std::string m_path;
};

constexpr uint32_t FourCC(const char (&text)[5])
{
    return uint32_t(uint8_t(text[0])) << 24 | uint32_t(uint8_t(text[1])) << 16 | uint32_t(uint8_t(text[2])) << 8 |
           uint32_t(uint8_t(text[3]));
}

class MovieEncoder {
public:
    MovieEncoder() = default;
    ~MovieEncoder();
    MovieEncoder(const MovieEncoder&) = delete;
    MovieEncoder& operator=(const MovieEncoder&) = delete;

    // Chooses the output and opens it; false with GetError set.
    bool Open(const StartRecord& start);
    // One frame of the record's layout; index orders the frames in time
    // (a frame the engine lost leaves a gap).
    bool WriteFrame(const uint8_t* data, size_t size, int32_t index);
    // Flushes the encoder and closes the file.
    bool Finish();
    const std::string& GetError() const { return m_error; }

private:
    enum class Input { Rgba, Bgra, Bc1, Bc3 };
    enum class Output { None, Images, Movie, HapWrap };

    bool Fail(const std::string& text);
    bool OpenCodec(int codecId, int pixelFormat, const char* hapFormat);
    bool OpenContainer(const char* formatName);
    bool WritePackets();
    bool WriteImage(const AVPacket* packet, int32_t index);
    int64_t NextPts(int32_t index);
    void Release();

    StartRecord m_start;
    Input m_input = Input::Rgba;
    Output m_output = Output::None;
    uint8_t m_hapType = 0; // the HAP section's format nibble
    size_t m_frameBytes = 0;
    std::string m_imageBase; // path without extension, image sequences
    std::string m_imageExtension;
    std::string m_error;
    int64_t m_lastPts = -1;
    bool m_finished = false;

    AVFormatContext* m_format = nullptr;
    AVStream* m_stream = nullptr;
    AVCodecContext* m_codec = nullptr;
    AVFrame* m_frame = nullptr;
    AVPacket* m_packet = nullptr;
    SwsContext* m_scaler = nullptr;
    std::vector<uint8_t> m_hapFrame;
};

} // namespace Tessarine::Encoder
