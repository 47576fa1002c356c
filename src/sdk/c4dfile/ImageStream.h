#pragma once

// The byte source and sink the image codecs read from and write to, with
// memory forms. A file name of the library (disk file or memory block) opens
// as one of these.
#include <cstdint>
#include <vector>

namespace Tessarine::c4dfile {

class ImageReader {
public:
    virtual ~ImageReader() = default;
    // Reads up to size bytes; the count read, 0 at the end, below 0 on error.
    virtual int64_t Read(uint8_t* buffer, int64_t size) = 0;
};

class ImageWriter {
public:
    virtual ~ImageWriter() = default;
    virtual bool Write(const uint8_t* bytes, int64_t size) = 0;
    // Whether any write failed.
    virtual bool Failed() const = 0;
};

// Reads a caller's block; the block must outlive the reader.
class MemoryImageReader : public ImageReader {
public:
    MemoryImageReader(const uint8_t* data, int64_t size) : m_data(data), m_size(data && size > 0 ? size : 0) {}
    int64_t Read(uint8_t* buffer, int64_t size) override;

private:
    const uint8_t* m_data;
    int64_t m_size;
    int64_t m_position = 0;
};

// Collects the written bytes.
class MemoryImageWriter : public ImageWriter {
public:
    bool Write(const uint8_t* bytes, int64_t size) override;
    bool Failed() const override { return m_failed; }
    const std::vector<uint8_t>& Bytes() const { return m_bytes; }

private:
    std::vector<uint8_t> m_bytes;
    bool m_failed = false;
};

} // namespace Tessarine::c4dfile
