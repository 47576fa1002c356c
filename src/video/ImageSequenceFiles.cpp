/*
 * Turns a numbered run of picture files into frames of one fixed size and format. Open lists the
 * files, takes size and format from the first one Probe accepts, and sizes the scratch buffer to
 * match; decoding works only after it has succeeded. A frame then goes from ReadFile, which keeps
 * recent files' raw bytes in a small cache, through DecodeToScratch into m_scratch, and
 * DecodeFrame copies the rows from there to the caller. Cache and scratch buffer are shared by all
 * calls, so a returned pointer lasts only until a later call reuses its storage.
 */
#include "video/ImageSequenceFiles.h"

#include "core/renderer/EXRLoader.h"
#include "core/renderer/JPEGFile.h"
#include "core/renderer/PNGLoader.h"
#include "core/system/FileStream.h"
#include "core/system/LogMessage.h"
#include "core/system/StringUtils.h"
#include "core/system/ZipUtils.h"
#include "d3d11/TGALoader.h"
#include "platform/gpu/FormatInfo.h"
#include "platform/gpu/image/TextureFile.h"
#include "platform/os/ByteReader.h"
#include "video/MovieFileFormats.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

namespace Tessarine::TessarineVideo {

namespace Gpu = Platform::Gpu;

namespace {

const char* const ImageSequenceFilesLogSource = "Avi";

// Digit counts above this still name files, but only this many numbers'
// worth of them are ever tried.
constexpr uint32_t MaxCountedDigits = 9;

// A MemStream over bytes it does not own.
struct BorrowedStream : Core::MemStream {
    explicit BorrowedStream(const std::vector<uint8_t>& bytes)
    {
        // The const_cast only satisfies Open's parameter type. The vector must outlive the stream
        // and must not be resized while it is in use.
        Open(const_cast<uint8_t*>(bytes.data()), bytes.size(), false);
    }
};

// Turns OpenEXR's pixel type (0 uint, 1 half, 2 float) into a four-channel format, as CopyRGBA
// writes whole RGBA pixels: half gives 4 x 2 = 8 bytes a pixel. The 0 for other types makes Probe
// refuse the file.
uint32_t ExrFormat(int32_t pixelType)
{
    switch (pixelType) {
    case 0: return Gpu::FORMAT_R32G32B32A32_UINT;
    case 1: return Gpu::FORMAT_R16G16B16A16_FLOAT;
    case 2: return Gpu::FORMAT_R32G32B32A32_FLOAT;
    default: return 0;
    }
}

// The picture size in a TGA header; 0 x 0 when the bytes are too short.
void TgaSize(const std::vector<uint8_t>& bytes, uint32_t& width, uint32_t& height)
{
    // The two sizes sit at bytes 12 and 14 of the 18-byte TGA header; both callers check for those
    // 18 bytes first.
    Platform::ByteReader header(bytes.data(), bytes.size());
    width = header.U16At(12);
    height = header.U16At(14);
}

// Accepts a null stream so that OpenListedFile's result can be passed in directly. A short read
// counts as failure, so a true result means bytes holds the whole file.
bool ReadWholeStream(Core::Stream* file, std::vector<uint8_t>& bytes)
{
    if (!file) return false;
    const uint64_t size = file->GetSize();
    try {
        bytes.resize(size_t(size));
    } catch (const std::bad_alloc&) {
        return false;
    }
    return file->Read(bytes.data(), size) == size;
}

} // namespace

ImageSequenceFiles::ImageSequenceFiles() = default;

ImageSequenceFiles::~ImageSequenceFiles() = default;

// Expects a File's source, not its path: a name inside the archive when m_archive is set, a disk
// path otherwise. The caller owns the stream in both cases.
std::unique_ptr<Core::Stream> ImageSequenceFiles::OpenListedFile(const std::string& path) const
{
    if (m_archive) {
        Core::Stream* entry = nullptr;
        if (!Core::ZipUtils::OpenEntryStream(m_archive, path, &entry)) return nullptr;
        return std::unique_ptr<Core::Stream>(entry);
    }
    auto file = std::make_unique<Core::FileStream>();
    if (!file->OpenDirect(path, true, false)) return nullptr;
    return file;
}

bool ImageSequenceFiles::Open(const std::string& path, bool diskOnly)
{
    // Where the files come from is settled here, once: the prefetcher's
    // worker reads them later and must not follow the current archive or
    // the search folders, which the main thread changes between loads.
    m_archive = diskOnly ? nullptr : Core::g_currentZipFile;
    // Everything from an earlier sequence goes before listing starts, cached files included, as
    // the slots are keyed by frame number alone.
    m_files.clear();
    m_largestFile = 0;
    m_cacheReady = false;
    for (CacheSlot& slot : m_cache) slot = CacheSlot();
    m_width = m_height = 0;
    m_format = m_bytesPerPixel = 0;

    std::string drive, folder, name, extension;
    Core::SplitPath(path, drive, folder, name, extension);
    // Lower case so that ".PNG" meets the comparisons in Probe and DecodeToScratch; the candidate
    // names below keep the extension as it was given.
    m_extension = Core::ToLower(extension);

    // Trailing digits, never the name's first character.
    size_t digits = 0;
    // "shot_0007" gives four digits and the base "shot_"; "0007" gives three digits and the base
    // "0".
    while (digits + 1 < name.size() && name[name.size() - 1 - digits] >= '0' && name[name.size() - 1 - digits] <= '9')
        ++digits;
    const std::string base = name.substr(0, name.size() - digits);
    uint64_t start = 0;
    // Held at UINT32_MAX after each digit, so a long run of digits cannot overflow the 64-bit sum.
    for (size_t i = name.size() - digits; i < name.size(); ++i) start = std::min<uint64_t>(start * 10 + uint64_t(name[i] - '0'), UINT32_MAX);
    uint64_t numbers = 1;
    // Four digits allow 10000 numbers to be tried, counted from start.
    for (size_t i = 0; i < std::min<size_t>(digits, MaxCountedDigits); ++i) numbers *= 10;

    // Counts misses in a row, as each file found sets it back to 0. A gap of 5000 is still
    // crossed; miss 5001 ends the listing.
    uint32_t misses = 0;
    for (uint64_t n = 0; n < numbers && misses <= MaxConsecutiveMisses; ++n) {
        char number[32];
        std::snprintf(number, sizeof(number), "%0*llu", int(digits), static_cast<unsigned long long>(start + n));
        std::string candidate;
        Core::MakePath(candidate, drive, folder, base + number, extension);
        Core::FileStream file;
        // Opened here only to learn the size and where the file was found; its contents are read
        // later through OpenListedFile.
        const bool opened = diskOnly ? file.OpenDirect(candidate, true, false) : file.Open(candidate, true, false);
        if (!opened) {
            ++misses;
            continue;
        }
        misses = 0;
        const uint64_t size = file.GetSize();
        // The name it was found under: inside the archive, or on the disk
        // (through the search folders when not disk only).
        m_files.push_back({candidate, file.GetPath().empty() ? candidate : file.GetPath(), size});
        m_largestFile = std::max(m_largestFile, size);
    }
    // Stays false when nothing was found or each file is empty, which makes ReadFile refuse all
    // frames.
    m_cacheReady = m_largestFile != 0;
    m_frameRate = DefaultFrameRate;

    std::vector<uint8_t> bytes;
    // Unreadable or unsuitable files are passed over here but stay in the list, so frame numbers
    // keep matching m_files. The temporary stream lives until the whole condition has been
    // evaluated, which makes get() valid for the read.
    for (const File& file : m_files)
        if (ReadWholeStream(OpenListedFile(file.source).get(), bytes) && Probe(bytes)) break;
    if (m_width <= 0 || m_height <= 0) {
        TESS_LOG(2, ImageSequenceFilesLogSource, "false") << "unable to find the size of image sequence " << path;
        m_width = m_height = 0;
        return false;
    }
    // At least four bytes a pixel, because DecodeToScratch decodes grey JPEGs at that width even
    // when the sequence keeps one byte. A 1920 x 1080 R8 sequence gets 8294400 bytes, not 2073600.
    const uint64_t scratch = uint64_t(m_width) * uint64_t(m_height) * std::max<uint32_t>(m_bytesPerPixel, 4);
    try {
        m_scratch.assign(size_t(scratch), 0);
    } catch (const std::bad_alloc&) {
        TESS_LOG(2, ImageSequenceFilesLogSource, "false") << "image sequence frames too large: " << m_width << "x" << m_height;
        // A zero width is what DecodeFramePixels tests to refuse decoding after a failed Open.
        m_width = m_height = 0;
        return false;
    }
    return true;
}

// Stores size and format only after all checks have passed, so a refused file leaves the members
// as they were and Open can try the next one.
bool ImageSequenceFiles::Probe(const std::vector<uint8_t>& bytes)
{
    int32_t width = 0, height = 0;
    uint32_t format = 0;
    if (m_extension == ".exr") {
        BorrowedStream stream(bytes);
        Core::EXRLoader loader;
        if (!loader.ParseHeader(stream)) return false;
        int32_t map[4];
        int32_t maxType = -1;
        if (loader.GetChannelMap(map, maxType) == 0) return false;
        width = loader.GetWidth();
        height = loader.GetHeight();
        format = ExrFormat(maxType);
    } else if (m_extension == ".tga") {
        if (bytes.size() < 18) return false;
        uint32_t w = 0, h = 0;
        TgaSize(bytes, w, h);
        width = int32_t(w);
        height = int32_t(h);
        // TGA files are taken as RGBA8 whatever their own depth; DecodeToScratch has the loader
        // write four bytes a pixel.
        format = Gpu::FORMAT_R8G8B8A8_UNORM;
    } else {
        Gpu::ImageInfo info;
        if (Gpu::GetImageInfoFromMemory(bytes.data(), bytes.size(), &info) < 0) return false;
        width = int32_t(info.Width);
        height = int32_t(info.Height);
        format = uint32_t(info.Format);
        // A PNG of 4 x 16 = 64 bits a pixel overrides the reported format, so that m_bytesPerPixel
        // becomes 8 and agrees with the depth test in DecodeToScratch.
        if (m_extension == ".png") {
            BorrowedStream stream(bytes);
            Core::PngImage png;
            if (png.Load(stream, nullptr, 0) && png.m_bitsPerPixel == 64) format = Gpu::FORMAT_R16G16B16A16_UNORM;
        }
    }
    if (width <= 0 || height <= 0) return false;
    if (uint32_t(width) > MovieMaxDimension || uint32_t(height) > MovieMaxDimension || format == 0) {
        TESS_LOG(2, ImageSequenceFilesLogSource, "false") << "image sequence frame refused: " << width << "x" << height << " format "
                                        << format;
        return false;
    }
    const Gpu::FormatInfo& info = Gpu::GetFormatInfo(Gpu::Format(format));
    // Block-compressed formats are refused, since rows are counted as width times bytes per pixel
    // from here on.
    if (info.blockSize != 1 || info.bytesPerBlock == 0) return false;
    m_width = width;
    m_height = height;
    m_format = format;
    m_bytesPerPixel = info.bytesPerBlock;
    return true;
}

// The result points into a cache slot and holds until that slot is filled with another file.
const std::vector<uint8_t>* ImageSequenceFiles::ReadFile(int32_t frame)
{
    if (!m_cacheReady || frame < 0 || frame >= GetFrameCount()) return nullptr;
    // Each request ages all slots by one and sets the used one to 0, so the greatest age marks the
    // slot unused for longest.
    for (CacheSlot& slot : m_cache) ++slot.age;
    for (CacheSlot& slot : m_cache)
        if (slot.index == frame) {
            slot.age = 0;
            return &slot.buffer;
        }
    // An empty slot (the last one), else the oldest.
    CacheSlot* target = nullptr;
    for (CacheSlot& slot : m_cache)
        if (slot.index < 0) target = &slot;
    if (!target) {
        target = &m_cache[0];
        for (CacheSlot& slot : m_cache)
            if (slot.age > target->age) target = &slot;
    }
    // Emptied before reading, so that a failed read cannot leave half a file filed under the old
    // frame number.
    target->index = -1;
    target->age = 0;
    const File& file = m_files[size_t(frame)];
    // Counted before the file is opened, so failed attempts are included.
    ++m_fileReads;
    std::unique_ptr<Core::Stream> stream = OpenListedFile(file.source);
    if (!stream) return nullptr;
    try {
        target->buffer.resize(size_t(file.size));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    // The file must still be the size it had when listed.
    if (stream->GetSize() != file.size || stream->Read(target->buffer.data(), file.size) != file.size) return nullptr;
    target->index = frame;
    return &target->buffer;
}

// May leave m_scratch partly overwritten when it fails, as some checks follow the decoding.
// DecodeFrame therefore copies to the caller only after success.
bool ImageSequenceFiles::DecodeToScratch(const std::vector<uint8_t>& bytes)
{
    const uint32_t width = uint32_t(m_width), height = uint32_t(m_height);
    const uint32_t pitch = width * m_bytesPerPixel;
    if (m_extension == ".png") {
        BorrowedStream stream(bytes);
        Core::PngImage png;
        if (!png.Load(stream, nullptr, 0)) return false;
        // The copy below takes pitch x height bytes, so the picture must have exactly the
        // sequence's size and depth.
        if (png.m_width != width || png.m_height != height || png.m_bitsPerPixel != m_bytesPerPixel * 8) return false;
        std::memcpy(m_scratch.data(), png.m_pixels, size_t(pitch) * height);
        return true;
    }
    if (m_extension == ".jpg") {
        // Decoded at four bytes a pixel's room; grey pictures give one byte
        // per pixel, which an R8 sequence keeps and an RGBA one spreads out.
        if ((m_bytesPerPixel != 4 && m_bytesPerPixel != 1) || bytes.size() > UINT32_MAX) return false;
        const uint32_t decodePitch = width * 4;
        Core::JPEGImageInfo info;
        if (!Core::DecodeJPEGToPixels(info, m_scratch.data(), bytes.data(), uint32_t(bytes.size()), decodePitch,
                                      nullptr))
            return false;
        if (info.width != m_width || info.height != m_height) return false;
        // Colour rows are already tightly packed, since decodePitch equals pitch at four bytes a
        // pixel.
        if (info.isColour) return m_bytesPerPixel == 4;
        for (uint32_t y = 0; y < height; ++y) {
            const uint8_t* grey = m_scratch.data() + size_t(y) * decodePitch;
            if (m_bytesPerPixel == 1) {
                // Closes the gaps between rows: at width 100, row 1 moves from byte 400 to byte
                // 100. Going top down, a row lands before all rows still to be moved.
                std::memmove(m_scratch.data() + size_t(y) * width, grey, width);
                continue;
            }
            uint8_t* row = m_scratch.data() + size_t(y) * decodePitch;
            // Runs from right to left because grey and row start at the same byte. Pixel x writes
            // bytes 4x to 4x + 3, past the grey values still to be read; from the left, pixel 0
            // would overwrite the values of pixels 1 to 3.
            for (uint32_t x = width; x-- > 0;) {
                const uint8_t value = grey[x];
                row[4 * x] = row[4 * x + 1] = row[4 * x + 2] = value;
                row[4 * x + 3] = 255;
            }
        }
        return true;
    }
    if (m_extension == ".tga") {
        if (m_bytesPerPixel != 4 || bytes.size() < 18) return false;
        uint32_t w = 0, h = 0;
        TgaSize(bytes, w, h);
        // Compared before loading, because the loader writes straight into m_scratch at this
        // pitch.
        if (w != width || h != height) return false;
        BorrowedStream stream(bytes);
        D3D11::TGALoader loader;
        return loader.Load(nullptr, stream, m_scratch.data(), pitch) && loader.m_width == width &&
               loader.m_height == height;
    }
    if (m_extension == ".exr") {
        BorrowedStream stream(bytes);
        Core::EXRLoader loader;
        if (!loader.Load(stream)) return false;
        int32_t map[4];
        int32_t maxType = -1;
        // A file of another pixel type, such as half in a float sequence, would have rows of
        // another length than pitch.
        if (loader.GetChannelMap(map, maxType) == 0 || ExrFormat(maxType) != m_format) return false;
        if (loader.GetWidth() != m_width || loader.GetHeight() != m_height) return false;
        loader.CopyRGBA(m_scratch.data(), pitch);
        return true;
    }
    return false; // ".bmp" and the rest: no decoder
}

const uint8_t* ImageSequenceFiles::DecodeFramePixels(int32_t frame)
{
    if (m_width <= 0) return nullptr;
    const std::vector<uint8_t>* bytes = ReadFile(frame);
    if (!bytes || !DecodeToScratch(*bytes)) return nullptr;
    return m_scratch.data();
}

bool ImageSequenceFiles::DecodeFrame(int32_t frame, uint8_t* destination, uint32_t rowPitch)
{
    const uint32_t rowBytes = uint32_t(m_width) * m_bytesPerPixel;
    if (!destination || rowPitch < rowBytes) return false;
    const uint8_t* pixels = DecodeFramePixels(frame);
    if (!pixels) return false;
    // Row by row, because the destination's rows may be further apart: ten RGBA8 pixels take 40
    // bytes even if rowPitch is 256. The bytes between rows are left alone.
    for (int32_t y = 0; y < m_height; ++y)
        std::memcpy(destination + size_t(y) * rowPitch, pixels + size_t(y) * rowBytes, rowBytes);
    return true;
}

} // namespace Tessarine::TessarineVideo
