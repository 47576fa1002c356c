#pragma once
// Reading and writing the engine's stored records (".dob" objects and their
// meshes) on a stream: little-endian numbers, zero-terminated strings with
// line feeds as CR LF, fixed zero-filled text fields. The reader refuses a
// short read and any count that claims more bytes than the stream has left,
// so a truncated or hostile file never makes it allocate or read past the
// data.

#include <cstdint>
#include <string>

namespace Tessarine::Core {
class Stream;
}

namespace Tessarine::TessarineResource {

class RecordReader {
public:
    explicit RecordReader(Core::Stream& stream) : m_stream(stream) {}

    bool Read(void* out, uint64_t size);
    bool ReadInt(int32_t& out) { return Read(&out, 4); }
    bool ReadFloat(float& out) { return Read(&out, 4); }
    // Up to the zero byte; CR LF reads back as LF. False at the end of the
    // stream before the zero byte.
    bool ReadString(std::string& out);
    // True when count records of size bytes can still be in the stream.
    bool CanHold(uint64_t count, uint64_t size);

    Core::Stream& GetStream() { return m_stream; }

private:
    Core::Stream& m_stream;
};

class RecordWriter {
public:
    explicit RecordWriter(Core::Stream& stream) : m_stream(stream) {}

    void Write(const void* data, uint64_t size);
    void WriteInt(int32_t value) { Write(&value, 4); }
    void WriteFloat(float value) { Write(&value, 4); }
    void WriteString(const std::string& text);
    bool IsGood() const { return m_good; }

private:
    Core::Stream& m_stream;
    bool m_good = true;
};

// Copies a name into a zero-filled field of size bytes, cut to size - 1
// bytes so that the terminating zero always fits.
void CopyTextField(char* field, uint32_t size, const std::string& text);
// The field's bytes up to its first zero (or the whole field).
std::string ReadTextField(const char* field, uint32_t size);

} // namespace Tessarine::TessarineResource
