/*
 * Opens a recorded stream and checks its header and index before accepting it. Open picks the
 * source, copying an archive entry into memory first, and passes the stream to Read, which fills
 * the index and keeps the stream only once the checks have passed. After a failure IsOpen is
 * therefore false and the index is empty.
 */
#include "fwd/KinectStream.h"

#include "core/system/FileStream.h"
#include "core/system/LogMessage.h"
#include "platform/os/ByteReader.h"

namespace Tessarine::Fwd {

namespace {
const char* const kSource = "Fwd\\KinectStream";
}

KinectStream::KinectStream() = default;

KinectStream::~KinectStream()
{
    Close();
}

void KinectStream::Close()
{
    // The four image sizes keep their last values, so they describe a stream only while IsOpen is
    // true.
    m_stream.reset();
    m_index.clear();
}

bool KinectStream::Open(const std::string& path, bool fromDisk)
{
    Close();
    auto file = std::make_unique<Core::FileStream>();
    if (!(fromDisk ? file->OpenDirect(path, true, false) : file->Open(path, true, false))) return false;
    if (!fromDisk && Core::g_currentZipFile) {
        // Archive entries are read whole once rather than seeked in.
        const uint64_t size = file->GetSize();
        // An empty entry still gets a one-byte buffer, while size itself stays 0.
        auto* bytes = new uint8_t[size ? size : 1];
        auto memory = std::make_unique<Core::MemStream>();
        memory->Open(bytes, size, true);
        if (file->Read(bytes, size) != size) {
            TESS_LOG(Core::LogLevel::Warning, kSource, "") << "unable to read kinect stream: " << path;
            return false;
        }
        return Read(std::move(memory));
    }
    return Read(std::move(file));
}

bool KinectStream::Read(std::unique_ptr<Core::Stream> stream)
{
    Close();
    if (!stream) return false;
    uint8_t header[kHeaderSize];
    if (stream->Read(header, kHeaderSize) != kHeaderSize) return false;
    Platform::ByteReader fields(header, kHeaderSize);
    const uint32_t version = fields.U32();
    if (version != kVersion) return false;
    m_colourWidth = fields.U32();
    m_colourHeight = fields.U32();
    m_depthWidth = fields.U32();
    m_depthHeight = fields.U32();
    const uint32_t count = fields.U32();
    const uint64_t position = stream->Tell(), size = stream->GetSize();
    // Dividing the bytes left avoids trusting the count: in a 100-byte file 76 bytes follow the
    // header, 76 / 24 = 3, so a count of 4 is refused before the table is allocated.
    const uint64_t left = size > position ? size - position : 0;
    TESS_GUARD_FALSE(count <= kMaxFrames && count <= left / kEntrySize, Warning, kSource, "",
                     "kinect stream frame count " << count << " does not fit the file");
    std::vector<uint8_t> table(size_t(count) * kEntrySize);
    // A count of 0 skips this read and gives an open stream without frames.
    TESS_GUARD_FALSE(table.empty() || stream->Read(table.data(), table.size()) == table.size(), Warning, kSource, "",
                     "kinect stream index shorter than its frame count");
    Platform::ByteReader entries(table.data(), table.size());
    m_index.resize(count);
    for (KinectStreamIndexEntry& entry : m_index) {
        entry.m_dataOffset = entries.U64();
        entry.m_kind = entries.U32();
        entry.m_colourLength = entries.U32();
        entry.m_depthLength = entries.U32();
        // Skips the reserved bytes to stay on the 24-byte step (8 + 4 + 4 + 4 + 4).
        entries.Skip(4);
    }
    m_stream = std::move(stream);
    return true;
}

} // namespace Tessarine::Fwd
