#pragma once
// Numbered image files played as a movie: "shot_0007.png" opens the files
// shot_0007.png, shot_0008.png... (the same number of digits, counting up
// from the opened one; gaps of up to 5000 missing numbers are passed over).
// The first file that tells its size fixes the sequence's size and texture
// format; frames are decoded by the extension (PNG, JPEG, TGA, OpenEXR)
// straight into texture rows, through a cache of the last files read.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Tessarine::Core {
class Stream;
namespace ZipUtils { struct ZipFile; }
} // namespace Tessarine::Core

namespace Tessarine::TessarineVideo {

class ImageSequenceFiles {
public:
    static constexpr int CacheSlots = 16;
    static constexpr uint32_t MaxConsecutiveMisses = 5000;
    static constexpr float DefaultFrameRate = 30.0f;

    ImageSequenceFiles();
    ~ImageSequenceFiles();
    ImageSequenceFiles(const ImageSequenceFiles&) = delete;
    ImageSequenceFiles& operator=(const ImageSequenceFiles&) = delete;

    // Lists the files and probes them for the size and format. False when no
    // file of the sequence tells a size. The files come from the disk alone
    // when diskOnly is set; otherwise through the engine's file system as it
    // stands now (the current project archive is kept for later reads).
    bool Open(const std::string& path, bool diskOnly = false);

    // Writes the frame's pixels into height rows of the destination, one
    // every rowPitch bytes, in the probed format. False (destination
    // untouched) when the file cannot be read or decoded, when its picture
    // differs in size or layout from the sequence's, or when the extension
    // has no decoder here (".bmp", ".tif", ".dds", ".hdr").
    bool DecodeFrame(int32_t frame, uint8_t* destination, uint32_t rowPitch);
    // The same into a buffer of the sequence's own: height tightly packed
    // rows of width x bytes per pixel, valid until the next decode; null on
    // failure.
    const uint8_t* DecodeFramePixels(int32_t frame);

    int32_t GetFrameCount() const { return int32_t(m_files.size()); }
    int32_t GetWidth() const { return m_width; }
    int32_t GetHeight() const { return m_height; }
    uint32_t GetFormat() const { return m_format; } // DXGI number; 0 when unknown
    uint32_t GetBytesPerPixel() const { return m_bytesPerPixel; }
    float GetFrameRate() const { return m_frameRate; }
    void SetFrameRate(float rate) { m_frameRate = rate; }
    const std::string& GetExtension() const { return m_extension; }
    const std::string& GetFilePath(int32_t frame) const { return m_files[size_t(frame)].path; }
    // How many times a file was read from its source (cache misses).
    uint64_t GetFileReads() const { return m_fileReads; }

private:
    struct File {
        std::string path;   // as the sequence's name makes it
        std::string source; // where it was found: in the archive or on the disk
        uint64_t size;
    };
    struct CacheSlot {
        int32_t index = -1;
        int32_t age = 1000000;
        std::vector<uint8_t> buffer;
    };

    // A listed file from where the sequence was opened, or null.
    std::unique_ptr<Core::Stream> OpenListedFile(const std::string& path) const;
    // The bytes of the file through the cache, or null.
    const std::vector<uint8_t>* ReadFile(int32_t frame);
    bool Probe(const std::vector<uint8_t>& bytes);
    // Decodes into m_scratch as tightly packed rows of the format.
    bool DecodeToScratch(const std::vector<uint8_t>& bytes);

    std::vector<File> m_files;
    Core::ZipUtils::ZipFile* m_archive = nullptr; // not owned
    std::string m_extension;
    uint64_t m_largestFile = 0;
    CacheSlot m_cache[CacheSlots];
    bool m_cacheReady = false;
    std::vector<uint8_t> m_scratch;
    int32_t m_width = 0;
    int32_t m_height = 0;
    uint32_t m_format = 0;
    uint32_t m_bytesPerPixel = 0;
    float m_frameRate = DefaultFrameRate;
    uint64_t m_fileReads = 0;
};

} // namespace Tessarine::TessarineVideo
