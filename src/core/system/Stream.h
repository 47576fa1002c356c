#pragma once
// One byte-stream interface for files, archive entries and memory blocks,
// with 64-bit sizes and positions, and helpers built only on the five
// virtual operations.

#include <cstdint>
#include <memory>
#include <string>

namespace Tessarine::Core {

class MemFill;

class Stream {
public:
    enum SeekOrigin : int32_t { SeekSet = 0, SeekCurrent = 1, SeekEnd = 2 };

    virtual ~Stream() = default;
    virtual uint64_t Read(void* buffer, uint64_t size) = 0;
    virtual uint64_t Write(const void* data, uint64_t size) = 0;
    virtual uint64_t GetSize() = 0;
    virtual uint64_t Tell() = 0;
    virtual uint64_t Seek(int64_t offset, int32_t origin) = 0;

    bool IsEndOfStream();

    uint64_t Read8(uint8_t& value) { return Read(&value, 1); }
    uint64_t Read16(uint16_t& value) { return Read(&value, 2); }
    uint64_t Read32(uint32_t& value) { return Read(&value, 4); }
    uint64_t ReadFloat(float& value) { return Read(&value, 4); }
    uint64_t Write8(const uint8_t& value) { return Write(&value, 1); }
    uint64_t Write16(const uint16_t& value) { return Write(&value, 2); }
    uint64_t Write32(const uint32_t& value) { return Write(&value, 4); }
    uint64_t WriteFloat(const float& value) { return Write(&value, 4); }

    // One line: "\r\n", "\n", a lone '\r' or a zero byte ends it (not stored).
    // With keepLineBreaks, reads up to a zero byte or the end, keeping '\n'
    // and dropping '\r'.
    void ReadLine(std::string& out, bool keepLineBreaks);
    // Writes the text with every "\n" as "\r\n", then a zero byte on request.
    void WriteString(const std::string& text, bool writeTerminator);
    // printf-style text written with WriteString (no terminator). Output of
    // any length is written whole.
    void Printf(const char* format, ...) __attribute__((format(printf, 2, 3)));
};

// A growable memory block that owns its block or borrows one.
class MemStream : public Stream {
public:
    MemStream() = default;
    ~MemStream() override;

    MemStream(const MemStream&) = delete;
    MemStream& operator=(const MemStream&) = delete;

    // Adopts the block as the whole contents (size and capacity = size). An
    // owned block is freed with delete[].
    bool Open(void* data, uint64_t size, bool owned);
    void Close();
    uint8_t* GetData() { return m_data; }
    bool IsOwned() const { return m_owned != 0; }
    uint64_t GetCapacity() const { return m_capacity; }
    // A block another thread is still writing (Open's size is its whole
    // size): reads wait for their bytes and fail once the writing failed,
    // a write waits for the whole block, and closing stops the writer and
    // waits for it to leave the block. GetData's readers wait themselves.
    void SetFill(std::shared_ptr<MemFill> fill) { m_fill = std::move(fill); }
    MemFill* GetFill() const { return m_fill.get(); }

    uint64_t Read(void* buffer, uint64_t size) override;
    uint64_t Write(const void* data, uint64_t size) override;
    uint64_t GetSize() override { return m_size; }
    uint64_t Tell() override { return m_position; }
    uint64_t Seek(int64_t offset, int32_t origin) override;

private:
    uint8_t* m_data = nullptr;
    uint64_t m_size = 0;
    uint64_t m_position = 0;
    uint32_t m_owned = 0;
    uint64_t m_capacity = 0;
    std::shared_ptr<MemFill> m_fill;
};

} // namespace Tessarine::Core
