#pragma once

// The library's picture: decoded pixels in a pixel store with up to four
// alpha channels beside it, or the bytes of an encoded image file exactly as
// they came out of a scene file (never both).
#include "sdk/c4dfile/DrawPort.h"
#include "sdk/c4dfile/PixelConversion.h"

#include <cstdint>

namespace Tessarine::c4dfile {

class GeContainer;
class GeFilename;

// Result codes of bitmaps, loaders and savers.
namespace ImageResults {
constexpr int32_t Ok = 1;
constexpr int32_t NoFile = -1;       // the file does not open (loader)
constexpr int32_t WrongType = -2;    // size above the limit, or an image the loader cannot take
constexpr int32_t OutOfMemory = -3;  // out of memory, unsupported format, store refused, coding error
constexpr int32_t FileError = -4;    // savers: the file does not open or reports an error
constexpr int32_t NoSourceData = -6; // nothing to store or save
constexpr int32_t TooLarge = -7;     // larger than the saver's limit
} // namespace ImageResults

// Format ids of the savers and the loader.
namespace ImageFormats {
constexpr int32_t Bmp = 1102;
constexpr int32_t Jpeg = 1104;
} // namespace ImageFormats

class BaseBitmap {
public:
    static constexpr int32_t MaxSize = 16000;
    static constexpr int32_t MaxAlphaChannels = 4;

    BaseBitmap() = default;
    BaseBitmap(const BaseBitmap&) = delete;
    BaseBitmap& operator=(const BaseBitmap&) = delete;
    virtual ~BaseBitmap();

    // flags bit 1 asks for colour type 3 (always refused), bit 0 for grey,
    // neither for RGB.
    virtual int32_t Init(int32_t width, int32_t height, int32_t depth, int32_t flags);
    // The one way to pixels: frees, then makes and fills a store. Sizes below
    // 1 become 1; above 16000 give -2.
    virtual int32_t InitType(int32_t width, int32_t height, int32_t depth, int32_t colorType, int32_t reserved);
    virtual void ReadPixelRun(int32_t x, int32_t y, int32_t count, uint8_t* buffer, int32_t increment, PixelMode mode,
                              int32_t flags, int32_t reserved);
    virtual BaseBitmap* AddAlphaChannel(int32_t flag, int32_t reserved);
    virtual void RemoveAlphaChannel(BaseBitmap* channel);
    virtual void ReadAlphaValue(BaseBitmap* channel, int32_t x, int32_t y, uint16_t* value);
    virtual int32_t WriteAlphaValue(BaseBitmap* channel, int32_t x, int32_t y, int32_t value);
    virtual BaseBitmap* GetMainAlphaChannel();
    virtual int32_t CountAlphaChannels();
    virtual BaseBitmap* GetAlphaChannelAt(int32_t index);
    virtual int32_t WriteAlphaRun(int32_t x, int32_t y, int32_t count, const uint8_t* values, int32_t increment,
                                  BaseBitmap* channel);
    virtual void ReadAlphaRun(int32_t x, int32_t y, int32_t count, uint8_t* buffer, int32_t increment,
                              BaseBitmap* channel);

    void Free();
    bool CopyTo(BaseBitmap* target) const;
    BaseBitmap* Clone() const;
    // Keeps a copy of an encoded image file; the bytes are not inspected.
    int32_t SetFileData(const uint8_t* bytes, int32_t size);
    const uint8_t* GetFileData(int32_t* size) const;
    int32_t GetBitmapWidth() const;
    int32_t GetBitmapHeight() const;
    int32_t WriteLineOfDepth(int32_t y, const uint8_t* line, int32_t depth);
    int32_t WritePixelRun(int32_t x, int32_t y, int32_t count, const uint8_t* values, int32_t increment, PixelMode mode,
                          int32_t flags);
    // Saves through the saver of a format id (1102 BMP, 1104 JPEG).
    int32_t Save(GeFilename* name, int32_t format, GeContainer* settings, int32_t flags);

    struct AlphaSlot {
        BaseBitmap* channel = nullptr;
        int32_t flag = 0;
    };

    DrawPort* port = nullptr;
    PixelMode mode = 0;
    AlphaSlot alphaChannels[MaxAlphaChannels];
    uint8_t* fileData = nullptr;
    int32_t fileDataSize = 0;

private:
    bool RunInside(int32_t x, int32_t y, int32_t count) const;
};

} // namespace Tessarine::c4dfile
