#pragma once
// A small decoder of baseline JPEG (sequential DCT, Huffman coding, 8-bit
// samples, one or three components) working on a whole file in memory. Its
// state is this one block, which the caller zero-fills before every decode;
// besides it the decoder allocates at most the plane scratch.
//
//   zero the context, set planeScratch / spareSpace, Decode, Width, Height,
//   IsColour, GetImage, then FreeScratch.

#include <cstdint>

namespace Tessarine::Core {

struct BaselineJPEGDecoder {
    enum Status : int32_t {
        Ok = 0,
        NoContext = 1,
        NoImage = 2,
        InvalidArgument = 3,
        NotReadable = 4,
        OutOfMemory = 5,
        NotJpeg = 6,
        Unsupported = 7,
        SyntaxError = 8,
        InternalError = 9,
        ScanComplete = 10 // inside decoding only
    };

    struct Component {
        int32_t width, height, stride;
        uint8_t* plane;
        int32_t id, h, v;
        int32_t quantSelector, acTable, dcTable;
        int32_t predictor;
    };

    const uint8_t* position;
    int32_t valid;
    int32_t decoded;
    int32_t bytesLeft;
    int32_t segmentLength;
    int32_t width, height;
    int32_t mcuColumns, mcuRows;
    int32_t mcuWidth, mcuHeight;
    int32_t componentCount;
    Component components[3];
    uint32_t quantTablesUsed, quantTablesPresent;
    uint8_t quantTables[4][64];
    uint8_t huffmanTables[4][65536][2]; // by the next 16 bits: code length (0: none), symbol
    uint64_t bitBuffer;
    int32_t bitCount;
    int32_t block[64];
    int32_t restartInterval;
    int32_t exifLittleEndian;
    int32_t coSitedChroma;
    uint8_t* planeScratch;
    uint8_t* spareSpace;
    int32_t spareUsed;
    int32_t singleScratchMode;
    // Kept in the context so that decodes on other threads never mix.
    int32_t status;
    int32_t scratchOwned;       // planeScratch was allocated by Decode
    uint64_t spareSize;         // bytes at spareSpace; 0: unknown, never borrowed
    int32_t paddingBytes;       // bytes supplied past the end of the entropy data
    int32_t inputEnded;
    // Bytes at planeScratch; 0: unknown, taken as enough. In single scratch
    // mode a block known to be too small is replaced by one of Decode's own,
    // and Decode stores the size of a block it allocates here.
    uint64_t planeScratchSize;

    // Returns the context once the header is complete (a scan was reached),
    // also when the scan's data broke off; otherwise null.
    static BaselineJPEGDecoder* Decode(BaselineJPEGDecoder* context, const uint8_t* source, uint32_t size);
    static int32_t Width(BaselineJPEGDecoder* context);
    static int32_t Height(BaselineJPEGDecoder* context);
    static bool IsColour(BaselineJPEGDecoder* context);
    // Writes R, G, B, 255 per pixel (colour) or the luminance (grey) at the
    // pitch; the destination holds pitch x height bytes.
    static uint8_t* GetImage(BaselineJPEGDecoder* context, uint8_t* destination, int32_t pitch);
    // Frees a plane scratch that Decode allocated.
    static void FreeScratch(BaselineJPEGDecoder* context);
};

} // namespace Tessarine::Core
