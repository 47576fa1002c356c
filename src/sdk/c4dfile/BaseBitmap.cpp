/*
 * Keeps a picture either as decoded pixels in a store it owns, with grey alpha bitmaps beside it,
 * or as the bytes of an encoded image file. InitType and SetFileData both call Free, so taking on
 * one form drops the other together with the alpha channels. Pixel access is checked against the
 * bounds here and then passed to the store; an alpha channel is a whole bitmap reached through the
 * same calls. CopyTo rebuilds the target in the source's form and recurses into the alpha
 * channels, and Save hands the bitmap to a saver picked by format id.
 */
#include "sdk/c4dfile/BaseBitmap.h"

#include "sdk/c4dfile/Host.h"
#include "sdk/c4dfile/BmpSaver.h"
#include "sdk/c4dfile/JpgSaver.h"

#include <cstring>
#include <memory>
#include <new>

namespace Tessarine::c4dfile {

BaseBitmap::~BaseBitmap() { Free(); }

// Pointers to the store or to an alpha channel that were taken earlier dangle after this call, and
// so also after InitType and SetFileData. Each pointer is cleared once its target is gone, so a
// second call finds nothing to release.
void BaseBitmap::Free()
{
    for (AlphaSlot& slot : alphaChannels) {
        delete slot.channel;
        slot.channel = nullptr;
        slot.flag = 0;
    }
    delete port;
    port = nullptr;
    HostFree(fileData);
    fileData = nullptr;
    fileDataSize = 0;
}

int32_t BaseBitmap::Init(int32_t width, int32_t height, int32_t depth, int32_t flags)
{
    const int32_t colorType = (flags & 2) ? ColorTypes::Refused : ((flags & 1) ? ColorTypes::Grey : ColorTypes::RGB);
    return InitType(width, height, depth, colorType, 0);
}

int32_t BaseBitmap::InitType(int32_t width, int32_t height, int32_t depth, int32_t colorType, int32_t)
{
    Free();
    if (width < 1) width = 1;
    if (height < 1) height = 1;
    // The old contents are already gone at this point: a refused size such as 16001 leaves the
    // bitmap empty, not unchanged.
    if (width > MaxSize || height > MaxSize) return ImageResults::WrongType;
    // A depth of 64, for instance, is reported and the picture is then made with 16 bits instead
    // of being refused.
    if ((depth < 1 || depth > 32) && depth != 48 && depth != 96) {
        ReportFailure(1904, kBitmapSource);
        depth = 16;
    }
    port = MakeDrawPort(colorType, depth);
    if (!port) return ImageResults::OutOfMemory;
    port->owner = this;
    if (port->AllocPixels(width, height) != 1) {
        delete port;
        port = nullptr;
        return ImageResults::OutOfMemory;
    }
    // The mode is taken from the store that was made, not from the arguments. A grey store of 16
    // bits gives Grey16, an RGB store of 48 bits gives RGB16, and an RGB store of 24 bits gives
    // plain RGB.
    if (port->colorType == ColorTypes::Grey) {
        mode = port->bitsPerPixel == 8 ? PixelModes::Grey
                                       : (port->bitsPerPixel == 16 ? PixelModes::Grey16 : PixelModes::GreyFloat);
    } else {
        mode = port->bitsPerPixel == 48 ? PixelModes::RGB16
                                        : (port->bitsPerPixel == 96 ? PixelModes::RGBFloat : PixelModes::RGB);
    }
    return ImageResults::Ok;
}

int32_t BaseBitmap::GetBitmapWidth() const { return port ? port->width : 0; }

int32_t BaseBitmap::GetBitmapHeight() const { return port ? port->height : 0; }

const uint8_t* BaseBitmap::GetFileData(int32_t* size) const
{
    if (size) *size = fileData ? fileDataSize : 0;
    return fileData;
}

bool BaseBitmap::RunInside(int32_t x, int32_t y, int32_t count) const
{
    if (!port || count < 1) return false;
    // Summed in 64 bits because x + count can pass the 32-bit range. With width 100, x 90 and
    // count 10 end at 99 and fit; count 11 ends at 100, and the run is refused whole, not clipped.
    const int64_t last = int64_t(x) + count - 1;
    return x >= 0 && x < port->width && y >= 0 && y < port->height && last < port->width;
}

void BaseBitmap::ReadPixelRun(int32_t x, int32_t y, int32_t count, uint8_t* buffer, int32_t increment,
                              PixelMode runMode, int32_t flags, int32_t reserved)
{
    if (!buffer || !RunInside(x, y, count)) return;
    port->ReadRun(x, y, count, buffer, increment, runMode, flags, reserved);
}

int32_t BaseBitmap::WritePixelRun(int32_t x, int32_t y, int32_t count, const uint8_t* values, int32_t increment,
                                  PixelMode runMode, int32_t flags)
{
    if (!values || !RunInside(x, y, count)) return 0;
    port->WriteRun(x, y, count, values, increment, runMode, flags);
    return 0;
}

int32_t BaseBitmap::WriteLineOfDepth(int32_t y, const uint8_t* line, int32_t depth)
{
    if (!line || !port || port->width <= 0 || y < 0 || y >= port->height) return 0;
    return port->WriteLineOfDepth(y, line, depth) ? 1 : 0;
}

int32_t BaseBitmap::SetFileData(const uint8_t* bytes, int32_t size)
{
    if (!bytes || size < 1) {
        Free();
        return ImageResults::NoSourceData;
    }
    // Copied before the old contents go, so that a bitmap can take bytes of
    // its own.
    uint8_t* copy = static_cast<uint8_t*>(HostAllocClear(size));
    if (copy) std::memcpy(copy, bytes, size_t(size));
    Free();
    if (!copy) return ImageResults::OutOfMemory;
    fileData = copy;
    fileDataSize = size;
    return ImageResults::Ok;
}

bool BaseBitmap::CopyTo(BaseBitmap* target) const
{
    if (!target) return false;
    if (target == this) return true;
    if (fileData && fileDataSize > 0) return target->SetFileData(fileData, fileDataSize) == ImageResults::Ok;
    if (!port) {
        target->Free();
        return true;
    }
    // InitType empties the target first, so alpha channels it had before do not survive into the
    // copy. A failure further down returns false and leaves the target partly filled.
    if (target->InitType(port->width, port->height, port->bitsPerPixel, port->colorType, 0) != ImageResults::Ok)
        return false;
    if (!port->CopyPixelsTo(target->port)) return false;
    for (int32_t i = 0; i < MaxAlphaChannels; ++i) {
        const AlphaSlot& from = alphaChannels[i];
        AlphaSlot& to = target->alphaChannels[i];
        to.flag = from.flag;
        if (!from.channel) continue;
        if (!to.channel) to.channel = new (std::nothrow) BaseBitmap;
        if (!to.channel || !from.channel->CopyTo(to.channel)) return false;
    }
    return true;
}

BaseBitmap* BaseBitmap::Clone() const
{
    // The holder deletes a half-made copy when CopyTo fails; the caller owns what is returned.
    std::unique_ptr<BaseBitmap> copy(new (std::nothrow) BaseBitmap);
    if (!copy || !CopyTo(copy.get())) return nullptr;
    return copy.release();
}

BaseBitmap* BaseBitmap::AddAlphaChannel(int32_t flag, int32_t)
{
    if (!port) return nullptr;
    const bool grey = port->colorType == ColorTypes::Grey;
    // The channel matches the bits per component of the picture: RGB 48 or grey 16 gives 16, RGB
    // 96 or grey 32 gives 32, and the rest gives 8. RGB with 32 bits therefore still gets an 8-bit
    // channel.
    int32_t depth = 8;
    if (port->bitsPerPixel == 48 || (grey && port->bitsPerPixel == 16)) depth = 16;
    else if (port->bitsPerPixel == 96 || (grey && port->bitsPerPixel == 32)) depth = 32;
    for (AlphaSlot& slot : alphaChannels) {
        if (slot.channel) continue;
        std::unique_ptr<BaseBitmap> channel(new (std::nothrow) BaseBitmap);
        if (!channel || channel->InitType(port->width, port->height, depth, ColorTypes::Grey, 0) != ImageResults::Ok)
            return nullptr;
        slot.channel = channel.release();
        slot.flag = flag;
        return slot.channel;
    }
    return nullptr;
}

void BaseBitmap::RemoveAlphaChannel(BaseBitmap* channel)
{
    if (!channel) return;
    for (AlphaSlot& slot : alphaChannels) {
        // Matched by address, so a bitmap that is not one of the channels is left alone. Later
        // slots do not move up; the gap is the next one AddAlphaChannel fills if no earlier slot
        // is free.
        if (slot.channel != channel) continue;
        delete slot.channel;
        slot.channel = nullptr;
        slot.flag = 0;
        return;
    }
}

BaseBitmap* BaseBitmap::GetMainAlphaChannel()
{
    // The first channel with a non-zero flag wins; only without one does the first channel of any
    // kind count.
    for (const AlphaSlot& slot : alphaChannels)
        if (slot.channel && slot.flag != 0) return slot.channel;
    for (const AlphaSlot& slot : alphaChannels)
        if (slot.channel) return slot.channel;
    return nullptr;
}

int32_t BaseBitmap::CountAlphaChannels()
{
    int32_t count = 0;
    for (const AlphaSlot& slot : alphaChannels) count += slot.channel ? 1 : 0;
    return count;
}

BaseBitmap* BaseBitmap::GetAlphaChannelAt(int32_t index)
{
    for (const AlphaSlot& slot : alphaChannels) {
        // The index counts used slots, not positions: with slots 0 and 2 filled, index 1 gives
        // slot 2. A negative index never reaches 0 and ends in null.
        if (!slot.channel) continue;
        if (index == 0) return slot.channel;
        --index;
    }
    return nullptr;
}

void BaseBitmap::ReadAlphaValue(BaseBitmap* channel, int32_t x, int32_t y, uint16_t* value)
{
    if (!channel || !value || !channel->port) return;
    DrawPort* store = channel->port;
    // Outside the channel the caller's value stays as it was, so it should be set beforehand.
    if (x < 0 || x >= store->width || y < 0 || y >= store->height) return;
    uint16_t red = 0, green = 0, blue = 0;
    store->ReadPixel(x, y, &red, &green, &blue);
    *value = red;
}

int32_t BaseBitmap::WriteAlphaValue(BaseBitmap* channel, int32_t x, int32_t y, int32_t value)
{
    if (!channel || !channel->port) return 0;
    DrawPort* store = channel->port;
    if (x < 0 || x >= store->width || y < 0 || y >= store->height) return 0;
    return store->WritePixel(x, y, value, value, value, value);
}

int32_t BaseBitmap::WriteAlphaRun(int32_t x, int32_t y, int32_t count, const uint8_t* values, int32_t increment,
                                  BaseBitmap* channel)
{
    if (!port || !channel) return 0;
    // WritePixelRun checks the run against the channel's own size, not the size of this bitmap.
    return channel->WritePixelRun(x, y, count, values, increment, PixelModes::Grey, 0);
}

void BaseBitmap::ReadAlphaRun(int32_t x, int32_t y, int32_t count, uint8_t* buffer, int32_t increment,
                              BaseBitmap* channel)
{
    if (!port || !channel) return;
    channel->ReadPixelRun(x, y, count, buffer, increment, PixelModes::Grey, 0, 0);
}

int32_t BaseBitmap::Save(GeFilename* name, int32_t format, GeContainer* settings, int32_t flags)
{
    std::unique_ptr<BitmapSaverData> saver;
    if (format == ImageFormats::Bmp) saver.reset(new (std::nothrow) BmpSaver);
    else if (format == ImageFormats::Jpeg) saver.reset(new (std::nothrow) JpgSaver);
    else return ImageResults::OutOfMemory;
    if (!saver) return ImageResults::OutOfMemory;
    return saver->Save(name, this, settings, flags);
}

} // namespace Tessarine::c4dfile
