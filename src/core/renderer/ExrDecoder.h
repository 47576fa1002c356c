#pragma once
// OpenEXR decoding of whole files held in memory: single-part scan-line
// images with the NONE, ZIPS, ZIP and PIZ compressions. Every size in the
// file is checked against the file before it is used.

#include <cstdint>
#include <string>

namespace Tessarine::Core {

enum : int32_t {
    EXR_PIXELTYPE_UINT = 0,
    EXR_PIXELTYPE_HALF = 1,
    EXR_PIXELTYPE_FLOAT = 2,
    EXR_COMPRESSION_NONE = 0,
    EXR_COMPRESSION_RLE = 1,
    EXR_COMPRESSION_ZIPS = 2,
    EXR_COMPRESSION_ZIP = 3,
    EXR_COMPRESSION_PIZ = 4,
    EXR_MAX_CHANNELS = 64,
    EXR_MAX_ATTRIBUTES = 128,
    EXR_ERROR_INVALID_ARGUMENT = -1,
    EXR_ERROR_HEADER_MISMATCH = -3,
    EXR_ERROR_UNSUPPORTED_VERSION = -4,
    EXR_ERROR_UNSUPPORTED_COMPRESSION = -5,
    EXR_ERROR_INVALID_CHANNELS = -6,
    EXR_ERROR_INVALID_DATA = -7
};

struct EXRAttribute {
    std::string name;
    std::string type;
    int32_t size = 0;
    uint8_t* value = nullptr;
};

struct EXRImageRecord {
    EXRAttribute customAttributes[EXR_MAX_ATTRIBUTES];
    int32_t customAttributeCount = 0;
    int32_t channelCount = 0;
    std::string channelNames[EXR_MAX_CHANNELS];
    uint8_t* images[EXR_MAX_CHANNELS] = {};
    int32_t sampleSteps[EXR_MAX_CHANNELS] = {};     // in samples of the channel's output size
    int32_t pixelTypes[EXR_MAX_CHANNELS] = {};      // as stored
    int32_t requestedPixelTypes[EXR_MAX_CHANNELS] = {}; // as held in images
    uint8_t ownedImages[EXR_MAX_CHANNELS] = {};     // allocated by DecodeExr
    int32_t width = 0;
    int32_t height = 0;
    float pixelAspectRatio = 1.0f;
    int32_t compression = EXR_COMPRESSION_ZIP;
    int32_t lineOrder = 0;
    int32_t dataWindow[4] = {};
    int32_t displayWindow[4] = {};
    float screenWindowCenter[2] = {};
    float screenWindowWidth = 1.0f;
};

// Bytes of one sample held in a channel's buffer (requested type).
int32_t ExrSampleSize(int32_t pixelType);

// Reads the header into the record (channels, windows, compression...);
// buffers the record owned are freed first. 0 or a negative code.
int32_t ParseExrHeader(EXRImageRecord* record, const uint8_t* data, uint64_t size, std::string* error);

// Decodes every scan line into the channels' buffers; channels without one
// get width x height samples of their requested type, step 1. rowPitch is
// the byte distance between rows of every channel's buffer, 0 for packed
// rows. The file must have the header the record was parsed from.
int32_t DecodeExr(EXRImageRecord* record, const uint8_t* data, uint64_t size, std::string* error,
                  uint32_t rowPitch);

// Frees the buffers DecodeExr allocated.
void FreeExrImages(EXRImageRecord* record);

float HalfToFloat(uint16_t half);

} // namespace Tessarine::Core
