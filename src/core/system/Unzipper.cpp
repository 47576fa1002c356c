#include "core/system/Unzipper.h"

#include "core/system/FileStream.h"
#include "core/system/FileUtils.h"
#include "core/system/MemFill.h"
#include "core/system/PkwareCipher.h"
#include "core/system/Stream.h"
#include "core/system/StringUtils.h"
#include "core/system/ZipDiskPath.h"
#include "platform/os/DeferredRelease.h"
#include "platform/os/FileSystem.h"
#include "platform/os/MemoryPages.h"
#include "platform/os/QuitRequest.h"
#include "platform/os/RunParts.h"

#include <libdeflate.h>
#include <minizip/unzip.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

namespace Tessarine::Core {

namespace {

constexpr uint32_t kFlagDataDescriptor = 8u;
constexpr uint32_t kMethodStored = 0;
constexpr uint32_t kMethodDeflated = 8;
// Deflate cannot expand data by more than this factor (258-byte matches
// coded in 2 bits at best); a larger claimed size is a lie.
constexpr uint64_t kMaxDeflateRatio = 1032;
constexpr size_t kPieceSize = 64 * 1024;
// A whole entry of this many bytes or more is read from the file in parts
// side by side (each part's fresh pages faulted in by its own reader), and
// the block it is inflated into is made resident in parts, as the load's
// fresh arrays are, before the one inflating thread writes it: on one
// thread, the copy out of the page cache and the block's page faults were a
// fifth of a large entry's read.
constexpr uint64_t kPartedReadBytes = uint64_t(4) << 20;
constexpr uint64_t kReadPartBytes = uint64_t(2) << 20;
constexpr uint64_t kMaximumReadParts = 4;
// Stored bytes decrypted (and, for a large entry, inflated) a piece at a
// time, the quit request looked at between pieces.
constexpr size_t kDecryptPiece = size_t(1) << 20;

// Runs work(part, from, to) on the parts [from, to) of a whole entry's
// size bytes side by side (one part below kPartedReadBytes); answers how
// many parts there were.
template <typename Work>
size_t RunEntryParts(uint64_t size, const Work& work)
{
    const size_t parts =
            size < kPartedReadBytes ? 1 : size_t(std::min(kMaximumReadParts, size / kReadPartBytes));
    Platform::Os::RunParts(parts, [&](size_t part) { work(part, size * part / parts, size * (part + 1) / parts); });
    return parts;
}

// size bytes of the file from offset into out; false when fewer were there,
// or when a quit request came first (each part looks at it every
// kQuitCheckBytes, so that a slow disk does not hold a quit for the whole
// entry).
constexpr uint64_t kQuitCheckBytes = uint64_t(16) << 20;
bool ReadFileRange(int handle, uint8_t* out, uint64_t size, uint64_t offset)
{
    std::atomic<bool> whole{true};
    RunEntryParts(size, [&](size_t, uint64_t from, uint64_t to) {
        for (uint64_t at = from; at < to && whole; at += kQuitCheckBytes) {
            const uint64_t n = std::min(kQuitCheckBytes, to - at);
            if (Platform::IsQuitRequested() || Platform::ReadFileAt(handle, out + at, n, offset + at) != n)
                whole = false;
        }
    });
    return whole;
}

// The CRC-32 of a whole entry: a large one's parts are taken side by side,
// as its stored bytes are read, and their values combined (on one thread the
// check of a 30 MB entry held its reader back by some 4 ms).
uint32_t BlockCrc32(const uint8_t* data, size_t size)
{
    struct PartCrc {
        uint32_t crc = 0;
        uint64_t length = 0;
    };
    PartCrc crcs[kMaximumReadParts];
    const size_t parts = RunEntryParts(size, [&](size_t part, uint64_t from, uint64_t to) {
        crcs[part] = {libdeflate_crc32(0, data + from, size_t(to - from)), to - from};
    });
    uLong crc = crcs[0].crc;
    for (size_t part = 1; part < parts; ++part)
        crc = crc32_combine64(crc, crcs[part].crc, z_off64_t(crcs[part].length));
    return uint32_t(crc);
}

// An entry's stored bytes, inflated: a large block is given back on the
// releasing thread rather than in the entry's time (unmapping tens of
// megabytes held the entry's reader back by some 3 ms).
void ReleaseStored(std::unique_ptr<uint8_t[]>& input, uint64_t payload)
{
    if (payload < Platform::kDeferredReleaseSize) {
        input.reset();
        return;
    }
    Platform::ReleaseLater(input.release(), [](void* block) { delete[] static_cast<uint8_t*>(block); });
}

inline unzFile Handle(void* archive)
{
    return static_cast<unzFile>(archive);
}

// The extension of the file-name part, without the dot.
std::string ExtensionOf(const std::string& name)
{
    const std::string extension = GetExtension(name);
    return extension.empty() ? extension : extension.substr(1);
}

} // namespace

// Decodes the current entry: raw bytes from minizip, decrypted when the
// entry is encrypted, inflated when it is deflated, and checked against the
// stated size and CRC-32.
class CUnzipper::EntryReader {
public:
    EntryReader(void* archive, const EntryInfo& info, const std::string& password)
        : m_archive(Handle(archive)), m_info(info), m_cipher(password), m_password(password)
    {
    }

    ~EntryReader()
    {
        if (m_inflating) inflateEnd(&m_stream);
        if (m_opened) unzCloseCurrentFile(m_archive);
    }

    EntryReader(const EntryReader&) = delete;
    EntryReader& operator=(const EntryReader&) = delete;

    // Refuses entries whose stated sizes cannot be true for an archive of
    // archiveSize bytes, unknown methods, and a password that does not pass
    // the header's check byte.
    bool Open(uint64_t archiveSize)
    {
        if (!OpenRaw(archiveSize)) return false;
        if (m_info.IsEncrypted()) {
            uint8_t bytes[PkwareCipher::kHeaderSize];
            if (!ReadRaw(bytes, sizeof(bytes)) || !CheckHeader(bytes)) return false;
            m_encrypted = true;
        }
        if (m_info.compressionMethod == kMethodDeflated) {
            std::memset(&m_stream, 0, sizeof(m_stream));
            if (inflateInit2(&m_stream, -MAX_WBITS) != Z_OK) return false;
            m_inflating = true;
            m_input.resize(kPieceSize);
        }
        return true;
    }

    // False for stated sizes that cannot be true for an archive of
    // archiveSize bytes, an unknown method, or an encrypted entry without a
    // password.
    bool Plausible(uint64_t archiveSize) const
    {
        const bool encrypted = m_info.IsEncrypted();
        const uint64_t header = encrypted ? PkwareCipher::kHeaderSize : 0;
        if (m_info.compressedSize > archiveSize || m_info.compressedSize < header) return false;
        const uint64_t payload = m_info.compressedSize - header;
        if (m_info.compressionMethod == kMethodStored) {
            if (m_info.uncompressedSize != payload) return false;
        } else if (m_info.compressionMethod == kMethodDeflated) {
            if (m_info.uncompressedSize > (payload + 1) * kMaxDeflateRatio) return false;
        } else {
            return false;
        }
        return !encrypted || !m_password.empty();
    }

    // The whole entry into out (its stated uncompressed size), in one pass:
    // the entry's stored bytes are read from the archive file at once,
    // decrypted in place, and a deflated entry is inflated in one call
    // straight into out. The same checks as Open, Read and Finish: the
    // stated sizes, the password's check byte, data that decodes to exactly
    // the stated size, and the stated CRC-32.
    // The archive's file is read through handle, opened with minizip's.
    // With a fill, a large encrypted entry calls `started` as its block
    // begins to be written and publishes its bytes in the fill as they come;
    // the caller finishes the fill.
    bool ReadWhole(uint64_t archiveSize, int handle, uint8_t* out, MemFill* fill = nullptr,
                   const std::function<void()>& started = {})
    {
        m_fill = fill;
        m_started = started;
        if (handle < 0 || !OpenRaw(archiveSize)) return false;
        // Where the entry's stored bytes begin in the file, behind its local
        // header (minizip has read and checked that header).
        const uint64_t start = uint64_t(unzGetCurrentFileZStreamPos64(m_archive));
        const uint64_t stored = m_info.compressedSize;
        if (start > archiveSize || stored > archiveSize - start) return false;
        const bool read = ReadWholeFrom(handle, start, out);
        m_quit = !read && Platform::IsQuitRequested();
        return read;
    }

    // After a failed ReadWhole: whether it stopped for a quit request, and
    // the bytes of the entry inflated by then.
    bool StoppedByQuit() const { return m_quit; }
    uint64_t GetStoppedAt() const { return m_stoppedAt; }
    // The password did not pass the header's check byte (else a failed read
    // is of damaged data).
    bool PasswordRefused() const { return m_passwordRefused; }

    // Returns the number of bytes stored (0 at the end of the data) or -1
    // on an error, including data beyond the stated size.
    int64_t Read(uint8_t* out, size_t size)
    {
        if (m_failed) return -1;
        size = size_t(std::min<uint64_t>(size, kPieceSize));
        int64_t produced = m_inflating ? Inflate(out, size) : ReadStored(out, size);
        if (produced < 0 || m_produced + uint64_t(produced) > m_info.uncompressedSize) {
            m_failed = true;
            return -1;
        }
        m_crc = crc32(m_crc, out, uInt(produced));
        m_produced += uint64_t(produced);
        return produced;
    }

    // True when the data ended exactly at the stated size with the stated
    // CRC-32.
    bool Finish()
    {
        uint8_t extra = 0;
        if (m_failed || Read(&extra, 1) != 0) return false;
        if (m_inflating && !m_ended) return false;
        return m_produced == m_info.uncompressedSize && m_crc == (m_info.crc & 0xFFFFFFFFu);
    }

private:
    // The entry opened raw (neither decrypted nor inflated by minizip) once
    // its stated sizes and the password passed.
    bool OpenRaw(uint64_t archiveSize)
    {
        if (!Plausible(archiveSize)) return false;
        int method = 0;
        int level = 0;
        if (unzOpenCurrentFile3(m_archive, &method, &level, 1, nullptr) != UNZ_OK) return false;
        m_opened = true;
        return true;
    }

    // Decrypts the 12-byte header in place and checks its last byte.
    bool CheckHeader(uint8_t* bytes)
    {
        const uint8_t check = (m_info.flags & kFlagDataDescriptor) ? uint8_t(m_info.dosDateTime >> 8)
                                                                   : uint8_t(m_info.crc >> 24);
        m_passwordRefused = !m_cipher.DecryptHeader(bytes, check);
        return !m_passwordRefused;
    }

    bool ReadWholeFrom(int handle, uint64_t start, uint8_t* out)
    {
        const uint64_t size = m_info.uncompressedSize;
        uint64_t payloadStart = start;
        uint64_t payload = m_info.compressedSize;
        if (m_info.IsEncrypted()) {
            uint8_t bytes[PkwareCipher::kHeaderSize];
            if (Platform::ReadFileAt(handle, bytes, sizeof(bytes), start) != sizeof(bytes) || !CheckHeader(bytes))
                return false;
            payloadStart += sizeof(bytes);
            payload -= sizeof(bytes);
        }
        if (m_info.compressionMethod == kMethodStored) {
            // Stored bytes are the entry: read where they are to stay.
            if (payload && !ReadFileRange(handle, out, payload, payloadStart)) return false;
            if (m_info.IsEncrypted() && !DecryptInPieces(out, size_t(payload))) return false;
        } else {
            if (payload > uint64_t(SIZE_MAX)) return false;
            std::unique_ptr<uint8_t[]> input(new (std::nothrow) uint8_t[size_t(payload) + 1]);
            if (!input) return false;
            if (payload && !ReadFileRange(handle, input.get(), payload, payloadStart)) return false;
            const bool prepare = size >= kPartedReadBytes;
            if (m_info.IsEncrypted() && payload >= kPartedReadBytes) {
                if (prepare)
                    Platform::Os::PrepareFreshMemory(out, size_t(size), Platform::Os::FreshWriters::After,
                                                     Platform::Os::FreshBytes::Overwritten);
                if (m_fill && m_started) m_started();
                const bool inflated = InflateWhileDecrypting(input.get(), size_t(payload), out, size_t(size));
                ReleaseStored(input, payload);
                return inflated && BlockCrc32(out, size_t(size)) == (m_info.crc & 0xFFFFFFFFu);
            }
            if (m_info.IsEncrypted() && !DecryptInPieces(input.get(), size_t(payload))) return false;
            libdeflate_decompressor* decompressor = libdeflate_alloc_decompressor();
            if (!decompressor) return false;
            // Bytes behind the end of the deflate stream are let be, as the
            // piecewise read lets them be; output beyond the stated size
            // fails (no room), output short of it fails below. A large block
            // is made resident beside the inflate rather than before it: the
            // filling, from the block's start, keeps ahead of the inflater's
            // writing, which then meets resident pages (made resident first,
            // the block held the inflate back by 3 to 23 ms).
            size_t consumed = 0;
            size_t produced = 0;
            libdeflate_result result = LIBDEFLATE_BAD_DATA;
            Platform::Os::RunParts(prepare ? 2 : 1, [&](size_t part) {
                if (part == 1) {
                    Platform::Os::PrepareFreshMemory(out, size_t(size), Platform::Os::FreshWriters::Beside);
                    return;
                }
                result = libdeflate_deflate_decompress_ex(decompressor, input.get(), size_t(payload), out,
                                                          size_t(size), &consumed, &produced);
            });
            libdeflate_free_decompressor(decompressor);
            ReleaseStored(input, payload);
            if (result != LIBDEFLATE_SUCCESS || produced != size) return false;
        }
        return BlockCrc32(out, size_t(size)) == (m_info.crc & 0xFFFFFFFFu);
    }

    // Decrypting goes one byte after another (each byte's keys come from
    // the one before), at about a third of inflating's pace: for a large
    // entry the stored bytes are decrypted piece by piece on a thread of
    // their own while this one inflates what is decrypted so far, so that
    // the entry costs its decryption and not the two one after the other.
    // The same checks as the whole inflate: a stream that ends at exactly
    // the stated size (bytes behind its end let be).
    bool InflateWhileDecrypting(uint8_t* input, size_t payload, uint8_t* out, size_t size)
    {
        std::mutex mutex;
        std::condition_variable changed;
        size_t decrypted = 0;
        bool stop = false;
        bool ended = false;
        bool failed = false;
        // Both parts look at the quit request at each piece (with the lock
        // held): the one that sees it stops the other.
        const auto quitting = [&] {
            if (!Platform::IsQuitRequested()) return false;
            failed = stop = true;
            return true;
        };
        // Part 0 decrypts on this thread; part 1 inflates on another, or
        // after part 0 here when no thread can be made.
        Platform::Os::RunParts(2, [&](size_t part) {
            if (part == 0) {
                for (size_t at = 0; at < payload;) {
                    {
                        std::lock_guard<std::mutex> lock(mutex);
                        if (stop || quitting()) break;
                    }
                    const size_t piece = std::min(kDecryptPiece, payload - at);
                    m_cipher.Decrypt(input + at, piece);
                    at += piece;
                    {
                        std::lock_guard<std::mutex> lock(mutex);
                        decrypted = at;
                    }
                    changed.notify_all();
                }
                changed.notify_all();
                return;
            }
            z_stream stream {};
            if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) {
                std::lock_guard<std::mutex> lock(mutex);
                failed = stop = true;
                return;
            }
            size_t fed = 0;
            size_t produced = 0;
            bool ok = true;
            while (ok && !ended) {
                size_t ready = 0;
                {
                    std::unique_lock<std::mutex> lock(mutex);
                    changed.wait(lock, [&] { return decrypted > fed || decrypted == payload || stop; });
                    if (stop) {
                        ok = false; // the decrypting saw the quit request
                        break;
                    }
                    ready = decrypted;
                }
                // All decrypted and given, and the stream has not ended.
                if (ready == fed) ok = false;
                while (ok && !ended && fed < ready) {
                    // A piece a call: the quit request is looked at between them.
                    if (fed > 0) {
                        std::lock_guard<std::mutex> lock(mutex);
                        Platform::SignalAtTestPoint("archive entry");
                        if (quitting()) {
                            ok = false;
                            break;
                        }
                    }
                    const size_t in = std::min(ready - fed, kDecryptPiece);
                    const size_t room = std::min(size - produced, size_t(1) << 30);
                    stream.next_in = input + fed;
                    stream.avail_in = uInt(in);
                    stream.next_out = out + produced;
                    stream.avail_out = uInt(room);
                    const int result = inflate(&stream, Z_NO_FLUSH);
                    fed += in - stream.avail_in;
                    produced += room - stream.avail_out;
                    if (m_fill) {
                        // The bytes so far for the block's reader; a reader
                        // that gave up stops the read as a quit would.
                        m_fill->Publish(produced);
                        if (m_fill->Cancelled()) {
                            std::lock_guard<std::mutex> lock(mutex);
                            failed = stop = true;
                            ok = false;
                            break;
                        }
                    }
                    // No progress (Z_BUF_ERROR) with input left means no
                    // room: more output than the stated size.
                    if (result == Z_STREAM_END) ended = true;
                    else if (result != Z_OK) ok = false;
                }
            }
            inflateEnd(&stream);
            std::lock_guard<std::mutex> lock(mutex);
            failed = failed || !ok || !ended || produced != size;
            stop = true;
            m_stoppedAt = produced;
        });
        return !failed && ended;
    }

    // Decrypts in place a piece at a time, looking at the quit request
    // between pieces (a whole large entry takes seconds); false on a quit.
    bool DecryptInPieces(uint8_t* data, size_t size)
    {
        for (size_t at = 0; at < size; at += kDecryptPiece) {
            if (at > 0 && Platform::IsQuitRequested()) return false;
            m_cipher.Decrypt(data + at, std::min(kDecryptPiece, size - at));
        }
        return true;
    }

    bool ReadRaw(uint8_t* out, size_t size)
    {
        while (size > 0) {
            const int n = unzReadCurrentFile(m_archive, out, unsigned(size));
            if (n <= 0) return false;
            out += n;
            size -= size_t(n);
        }
        return true;
    }

    int64_t ReadStored(uint8_t* out, size_t size)
    {
        const int n = unzReadCurrentFile(m_archive, out, unsigned(size));
        if (n < 0) return -1;
        if (m_encrypted) m_cipher.Decrypt(out, size_t(n));
        return n;
    }

    int64_t Inflate(uint8_t* out, size_t size)
    {
        m_stream.next_out = out;
        m_stream.avail_out = uInt(size);
        while (m_stream.avail_out > 0 && !m_ended) {
            if (m_stream.avail_in == 0) {
                const int n = unzReadCurrentFile(m_archive, m_input.data(), unsigned(m_input.size()));
                if (n <= 0) return -1; // error, or the data ended inside the deflate stream
                if (m_encrypted) m_cipher.Decrypt(m_input.data(), size_t(n));
                m_stream.next_in = m_input.data();
                m_stream.avail_in = uInt(n);
            }
            const int result = inflate(&m_stream, Z_NO_FLUSH);
            if (result == Z_STREAM_END) m_ended = true;
            else if (result != Z_OK) return -1;
        }
        return int64_t(size - m_stream.avail_out);
    }

    unzFile m_archive;
    const EntryInfo& m_info;
    PkwareCipher m_cipher;
    const std::string& m_password;
    z_stream m_stream {};
    std::vector<uint8_t> m_input;
    uint64_t m_produced = 0;
    uLong m_crc = 0;
    bool m_opened = false;
    bool m_encrypted = false;
    bool m_inflating = false;
    bool m_ended = false;
    bool m_failed = false;
    bool m_quit = false;
    uint64_t m_stoppedAt = 0;
    bool m_passwordRefused = false;
    MemFill* m_fill = nullptr;
    std::function<void()> m_started;
};

CUnzipper::CUnzipper(const std::string& path)
{
    if (!path.empty()) Open(path);
}

CUnzipper::~CUnzipper()
{
    Close();
    m_password.clear();
}

bool CUnzipper::Open(const std::string& path)
{
    Close();
    if (path.empty()) return false;
    std::string fullPath;
    if (!GetFullPath(fullPath, path)) return false;
    if (!ZipDiskPath::GetFileSize(fullPath, m_archiveSize)) return false;
    // A descriptor of the same file beside minizip's, opened with it, for
    // the entries read whole.
    m_handle = Platform::OpenFile(fullPath, true);
    if (m_handle < 0) return false;
    m_archive = unzOpen64(ZipDiskPath::ExistingPath(fullPath).c_str());
    if (!m_archive) {
        Close();
        return false;
    }
    // The output folder is the archive's path without its extension.
    const size_t separator = ZipDiskPath::LastSeparator(fullPath);
    const size_t dot = fullPath.rfind('.');
    m_outputFolder = (dot != std::string::npos && (separator == std::string::npos || dot > separator))
                         ? fullPath.substr(0, dot)
                         : fullPath;
    return true;
}

bool CUnzipper::Close()
{
    int result = UNZ_OK;
    if (m_archive) {
        unzCloseCurrentFile(Handle(m_archive));
        result = unzClose(Handle(m_archive));
    }
    m_archive = nullptr;
    if (m_handle >= 0) Platform::CloseFile(m_handle);
    m_handle = -1;
    m_outputFolder.clear();
    m_archiveSize = 0;
    return result == UNZ_OK;
}

bool CUnzipper::SetOutputFolder(const std::string& folder)
{
    if (!IsFolderPath(folder)) return false;
    m_outputFolder = folder;
    return MakeFolders(folder);
}

uint64_t CUnzipper::GetEntryCount()
{
    if (!m_archive) return 0;
    unz_global_info64 info {};
    if (unzGetGlobalInfo64(Handle(m_archive), &info) != UNZ_OK) return 0;
    return info.number_entry;
}

bool CUnzipper::GotoEntryIndex(int64_t index)
{
    if (index < 0 || uint64_t(index) >= GetEntryCount()) return false;
    if (!GotoFirstEntry()) return false;
    for (int64_t i = 0; i < index; ++i)
        if (!GotoNextEntry()) return false;
    return true;
}

bool CUnzipper::GotoFirstEntry(const char* extension)
{
    if (!m_archive || unzGoToFirstFile(Handle(m_archive)) != UNZ_OK) return false;
    if (!extension) return true;
    EntryInfo info;
    if (GetEntryInfo(info) && CompareNoCase(ExtensionOf(info.name), extension) == 0) return true;
    return GotoNextEntry(extension);
}

bool CUnzipper::GotoNextEntry(const char* extension)
{
    if (!m_archive) return false;
    EntryInfo info;
    while (unzGoToNextFile(Handle(m_archive)) == UNZ_OK) {
        if (!extension) return true;
        if (GetEntryInfo(info) && CompareNoCase(ExtensionOf(info.name), extension) == 0) return true;
    }
    return false;
}

bool CUnzipper::GotoEntry(const std::string& name, bool ignorePath)
{
    if (!m_archive) return false;
    std::string wanted = name;
    std::replace(wanted.begin(), wanted.end(), '/', '\\');
    // First the full name, then, when asked, the file name alone.
    for (int pass = 0; pass < (ignorePath ? 2 : 1); ++pass) {
        EntryInfo info;
        for (bool more = GotoFirstEntry(); more; more = GotoNextEntry()) {
            if (!GetEntryInfo(info)) return false;
            const std::string candidate = pass == 0 ? info.name : GetFileName(info.name);
            if (CompareNoCase(candidate, wanted) == 0) return true;
        }
    }
    return false;
}

bool CUnzipper::GetEntryInfo(EntryInfo& info)
{
    info = EntryInfo();
    if (!m_archive) return false;
    unz_file_info64 raw {};
    if (unzGetCurrentFileInfo64(Handle(m_archive), &raw, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
        return false;
    // Buffers one byte larger than what is asked for, so that the name and
    // comment always end in a zero.
    std::vector<char> name(raw.size_filename + 1, '\0');
    char comment[256] = {};
    if (unzGetCurrentFileInfo64(Handle(m_archive), &raw, name.data(), uLong(raw.size_filename), nullptr, 0,
                                comment, sizeof(comment) - 1) != UNZ_OK)
        return false;
    info.name.assign(name.data());
    std::replace(info.name.begin(), info.name.end(), '/', '\\');
    info.comment.assign(comment);
    info.versionMadeBy = uint32_t(raw.version);
    info.versionNeeded = uint32_t(raw.version_needed);
    info.flags = uint32_t(raw.flag);
    info.compressionMethod = uint32_t(raw.compression_method);
    info.dosDateTime = uint32_t(raw.dosDate);
    info.crc = uint32_t(raw.crc);
    info.compressedSize = raw.compressed_size;
    info.uncompressedSize = raw.uncompressed_size;
    info.internalAttributes = uint32_t(raw.internal_fa);
    info.externalAttributes = uint32_t(raw.external_fa);
    // The DOS directory attribute, or the trailing separator that marks a
    // folder in archives from any tool.
    const bool trailing = !info.name.empty() && info.name.back() == '\\';
    info.folder = ((info.externalAttributes & 0x10u) != 0 || trailing) ? 1u : 0u;
    return true;
}

bool CUnzipper::GetEntryInfoAt(int64_t index, EntryInfo& info)
{
    return GotoEntryIndex(index) && GetEntryInfo(info);
}

bool CUnzipper::IsSafeEntryName(const std::string& name)
{
    if (name.empty() || ZipDiskPath::IsAbsolute(name)) return false;
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find('\\', start);
        if (end == std::string::npos) end = name.size();
        if (name.compare(start, end - start, "..") == 0) return false;
        start = end + 1;
    }
    return true;
}

bool CUnzipper::ExtractEntry(const std::string& folderIn, bool flatten)
{
    if (!m_archive) return false;
    const std::string folder = folderIn.empty() ? m_outputFolder : folderIn;
    if (!MakeFolders(folder)) return false;

    EntryInfo info;
    if (!GetEntryInfo(info)) return false;
    std::string name = info.name;
    if (!IsSafeEntryName(name)) return false;
    std::string base = folder;
    ZipDiskPath::TrimTrailing(base);
    if (info.folder) {
        if (flatten) return true;
        return MakeFolders(base + "\\" + name);
    }
    if (flatten) name = GetFileName(name);
    if (name.empty() || name == "." || name == "..") return false;
    const std::string target = base + "\\" + name;
    if (!MakeParentFolders(target)) return false;

    // The password and the stated sizes are checked before the target is
    // created.
    EntryReader reader(m_archive, info, m_password);
    m_passwordRefused = false;
    if (!reader.Open(m_archiveSize)) {
        m_passwordRefused = reader.PasswordRefused();
        return false;
    }
    // Written under a temporary name and moved onto the target only once the
    // whole entry checked out: a wrong password that passes the one-byte
    // check, or damaged data, never leaves a garbage file or replaces a good
    // one.
    const std::string partial = target + ".partial~";
    FileStream file;
    if (!file.Create(partial, true, false)) return false;
    bool ok = true;
    std::vector<uint8_t> piece(kPieceSize);
    while (ok) {
        const int64_t n = reader.Read(piece.data(), piece.size());
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        ok = file.Write(piece.data(), uint64_t(n)) == uint64_t(n);
    }
    ok = ok && reader.Finish();
    file.Close();
    if (!ok || !Platform::RenameFile(partial, target)) {
        Platform::DeleteFile(partial);
        return false;
    }
    SetEntryFileTime(target, info.dosDateTime);
    return true;
}

bool CUnzipper::ExtractEntryAt(int64_t index, const std::string& folder, bool flatten)
{
    return GotoEntryIndex(index) && ExtractEntry(folder, flatten);
}

bool CUnzipper::ExtractEntryToStream(Stream** out)
{
    return ExtractEntryFilling(out, {});
}

bool CUnzipper::ExtractEntryFilling(Stream** out, const std::function<void(MemStream*, const EntryInfo&)>& started)
{
    m_stoppedByQuit = false;
    m_stoppedAt = 0;
    m_passwordRefused = false;
    if (!out || !m_archive) return false;
    EntryInfo info;
    if (!GetEntryInfo(info)) return false;
    // The stated size is bounded by what the archive can hold before
    // anything is allocated.
    EntryReader reader(m_archive, info, m_password);
    if (!reader.Plausible(m_archiveSize)) return false;
    const uint64_t size = info.uncompressedSize;
    if (size > uint64_t(SIZE_MAX) - 1) return false;
    std::unique_ptr<uint8_t[]> block(new (std::nothrow) uint8_t[size_t(size) + 1]);
    if (!block) return false;
    auto stream = std::make_unique<MemStream>();
    uint8_t* bytes = block.get();
    stream->Open(block.release(), size, true);
    // Handed over as its block begins to be written, the stream is its
    // reader's: this read only writes the block and finishes its fill.
    std::shared_ptr<MemFill> fill = started ? std::make_shared<MemFill>(size) : nullptr;
    MemStream* handed = nullptr;
    if (fill) stream->SetFill(fill);
    // The entry's sizes are known: it is inflated (or copied) straight into
    // the stream's block, the only copy of its bytes.
    const bool read = reader.ReadWhole(m_archiveSize, m_handle, bytes, fill.get(), [&] {
        handed = stream.release();
        started(handed, info);
    });
    if (!read) {
        m_stoppedByQuit = reader.StoppedByQuit();
        m_stoppedAt = reader.GetStoppedAt();
        m_passwordRefused = reader.PasswordRefused();
    }
    if (fill) fill->Finish(read, m_stoppedByQuit, m_stoppedAt);
    if (handed) return read;
    if (!read) return false;
    stream->SetFill(nullptr);
    *out = stream.release();
    return true;
}

bool CUnzipper::ExtractAllTo(const std::string& folder, bool flatten)
{
    if (!m_archive || folder.empty() || !MakeFolders(folder)) return false;
    const uint64_t count = GetEntryCount();
    if (count == 0 || !GotoFirstEntry()) return false;
    for (uint64_t i = 0; i < count; ++i) {
        if (!ExtractEntry(folder, flatten)) return false;
        if (i + 1 < count && !GotoNextEntry()) return false;
    }
    return true;
}

bool CUnzipper::ExtractArchiveTo(const std::string& archivePath, const std::string& folder, bool flatten)
{
    CUnzipper unzipper(archivePath);
    return unzipper.ExtractAllTo(folder, flatten);
}

bool CUnzipper::MakeFolders(const std::string& pathIn)
{
    std::string path = pathIn;
    ZipDiskPath::TrimTrailing(path);
    if (path.empty()) return false;
    if (FileExists(path) && IsFolderPath(path)) return true;
    const size_t separator = ZipDiskPath::LastSeparator(path);
    if (separator == std::string::npos) return true;
    const std::string parent = path.substr(0, separator);
    // A path directly below the root has an empty parent.
    if (!parent.empty() && !MakeFolders(parent)) return false;
    CreateDirectoryPath(path);
    return true;
}

bool CUnzipper::MakeParentFolders(const std::string& path)
{
    const size_t separator = ZipDiskPath::LastSeparator(path);
    if (separator == std::string::npos) return false;
    return MakeFolders(path.substr(0, separator));
}

bool CUnzipper::SetEntryFileTime(const std::string& path, uint32_t dosDateTime)
{
    return ZipDiskPath::SetLastWriteTime(path, dosDateTime);
}

} // namespace Tessarine::Core
