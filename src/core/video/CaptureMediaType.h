#pragma once
// The capture filter's media-type decisions, as pure functions on a neutral
// description of a media type (no capture system involved): which input it
// accepts, which transform, what buffers it asks for and which output type
// it offers. Answers are the capture system's result codes.

#include <cstdint>

namespace Tessarine::TessarineVideo {

namespace CaptureResult {
constexpr int32_t Ok = 0;
constexpr int32_t False = 1;                         // S_FALSE
constexpr int32_t NoMoreItems = 0x00040103;          // VFW_S_NO_MORE_ITEMS
constexpr int32_t Pointer = int32_t(0x80004003u);    // E_POINTER
constexpr int32_t Fail = int32_t(0x80004005u);       // E_FAIL
constexpr int32_t InvalidArg = int32_t(0x80070057u); // E_INVALIDARG
constexpr int32_t Unexpected = int32_t(0x8000FFFFu); // E_UNEXPECTED
} // namespace CaptureResult

// Pixel-type codes of the accepted input (bytes per pixel 3 and 4).
constexpr uint32_t kPixelTypeRgb24 = 20;
constexpr uint32_t kPixelTypeRgb32 = 22;
uint32_t BytesPerPixel(uint32_t pixelType);

enum class MediaMajor : uint8_t { Other, Video };
enum class MediaSubtype : uint8_t { Other, Rgb24, Rgb32 };
enum class MediaFormat : uint8_t { Other, VideoInfo };

// The bitmap header of a video-info block: the 40 bytes from its size field.
struct BitmapHeader {
    uint32_t size = 40;
    int32_t width = 0;
    int32_t height = 0;
    uint16_t planes = 1;
    uint16_t bitCount = 0;
    uint32_t compression = 0;
    uint32_t imageSize = 0;
    int32_t xPelsPerMeter = 0;
    int32_t yPelsPerMeter = 0;
    uint32_t coloursUsed = 0;
    uint32_t coloursImportant = 0;
    bool operator==(const BitmapHeader&) const = default;
};

struct MediaTypeRecord {
    MediaMajor major = MediaMajor::Other;
    MediaSubtype subtype = MediaSubtype::Other;
    MediaFormat format = MediaFormat::Other;
    uint32_t formatBlockSize = 0; // a video-info block is at least 88 bytes
    BitmapHeader header;
    bool fixedSizeSamples = false;
    uint32_t sampleSize = 0;
};

// What an accepted input tells the filter.
struct AcceptedInput {
    int32_t width = 0;
    int32_t height = 0;
    uint32_t pixelType = 0;
};

struct AllocatorRequest {
    uint32_t bufferCount = 0;
    uint32_t bufferSize = 0;
};

constexpr uint32_t kVideoInfoSize = 88;
constexpr uint32_t kVariableSampleBufferSize = 100000;

// Null type: Pointer. Accepts only 32-bit RGB video with a video-info block
// and fills *accepted (pixel type 0 when the header's bit count is not 32).
int32_t CheckInputType(const MediaTypeRecord* type, AcceptedInput* accepted);
int32_t CheckTransform(const MediaTypeRecord* input, const MediaTypeRecord* output, AcceptedInput* accepted);
// What to ask of the allocator for the connected input type (null: not
// connected, Unexpected).
int32_t DecideBufferRequest(const MediaTypeRecord* connected, AllocatorRequest* request);
// The allocator's answer measured against the request: Fail when it granted
// fewer or smaller buffers, else the allocator's own result.
int32_t CheckAllocatorGrant(const AllocatorRequest& asked, const AllocatorRequest& granted, int32_t allocatorResult);
// Output type at a position: the connected input's type at position 0.
int32_t GetOutputMediaType(const MediaTypeRecord* connected, int32_t position, MediaTypeRecord* type);

} // namespace Tessarine::TessarineVideo
