/*
 * Writes ZIP archives through minizip, while compression and, with a password set, encryption are
 * done by the code here. The public adds turn a path or a given name into an entry name with
 * MakeEntryName; files and memory blocks then meet in AddStream, which feeds the source piece by
 * piece to an EntryWriter, and folders go through AddFolder. An EntryWriter serves one entry and
 * needs Begin, then any Write calls, then End. Entries follow one another in the single open
 * archive, and Close writes the directory that makes the file readable.
 */
#include "core/system/Zipper.h"

#include "core/system/FileStream.h"
#include "core/system/FileUtils.h"
#include "core/system/PkwareCipher.h"
#include "core/system/Stream.h"
#include "core/system/StringUtils.h"
#include "core/system/ZipDiskPath.h"
#include "platform/os/FileSystem.h"

#include <minizip/zip.h>
#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <vector>

namespace Tessarine::Core {

namespace {

constexpr uint32_t kAttributeDirectory = 0x10;
constexpr uint32_t kAttributeArchive = 0x20;
constexpr uint32_t kAttributeNormal = 0x80;
constexpr size_t kPieceSize = 64 * 1024;
// Entries this large get zip64 size fields (deflate may grow data a little).
constexpr uint64_t kZip64Threshold = 0xFF000000ull;
constexpr uint64_t kEmptyArchiveSize = 22;

inline zipFile Handle(void* archive)
{
    return static_cast<zipFile>(archive);
}

std::string FolderOf(const std::string& path)
{
    return GetDrive(path) + GetDirectory(path);
}

bool StartsWithParent(const std::string& path)
{
    return path.size() >= 3 && path[0] == '.' && path[1] == '.' && ZipDiskPath::IsSeparator(path[2]);
}

zip_fileinfo MakeFileInfo(const std::tm& time, uint32_t attributes)
{
    zip_fileinfo info {};
    // DOS dates start in 1980.
    if (time.tm_year + 1900 < 1980) {
        // Earlier years become midnight on 1 January 1980, and so does a tm that is still zeroed,
        // as tm_year 0 means 1900. The month stays 0 because minizip, like std::tm, counts months
        // from 0.
        info.tmz_date.tm_year = 1980;
        info.tmz_date.tm_mday = 1;
    } else {
        info.tmz_date.tm_sec = uInt(time.tm_sec);
        info.tmz_date.tm_min = uInt(time.tm_min);
        info.tmz_date.tm_hour = uInt(time.tm_hour);
        info.tmz_date.tm_mday = uInt(time.tm_mday);
        info.tmz_date.tm_mon = uInt(time.tm_mon);
        info.tmz_date.tm_year = uInt(time.tm_year + 1900);
    }
    // With dosDate at 0 minizip works the date out from tmz_date; another value would be used in
    // its place.
    info.dosDate = 0;
    info.internal_fa = 0;
    info.external_fa = attributes;
    return info;
}

std::tm CurrentUtcTime()
{
    std::tm now {};
    const time_t seconds = std::time(nullptr);
    gmtime_r(&seconds, &now);
    return now;
}

uint32_t DiskAttributes(const std::string& path)
{
    Platform::FileInfo info;
    if (!Platform::GetFileInfo(path, info)) return kAttributeNormal;
    return info.isFolder ? kAttributeDirectory : kAttributeArchive;
}

} // namespace

// One entry being written: our own deflate and, with a password, the
// traditional encryption, handed to minizip as raw data with the sizes and
// CRC-32 given when the entry closes.
class CZipper::EntryWriter {
public:
    EntryWriter(void* archive, const std::string& password)
        : m_archive(Handle(archive)), m_cipher(password), m_encrypt(!password.empty())
    {
    }

    // Has work to do only when End was not reached, as after a Begin that failed halfway. End
    // clears both flags, so nothing is closed twice.
    ~EntryWriter()
    {
        if (m_deflating) deflateEnd(&m_stream);
        if (m_open) zipCloseFileInZipRaw64(m_archive, m_size, m_crc);
    }

    EntryWriter(const EntryWriter&) = delete;
    EntryWriter& operator=(const EntryWriter&) = delete;

    // The CRC-32 of the data is needed up front when encrypting: the
    // encryption header carries its high bytes.
    bool Begin(const std::string& name, const zip_fileinfo& info, bool folder, uint32_t crc, uint64_t size)
    {
        if (folder) m_encrypt = false;
        const int method = folder ? 0 : Z_DEFLATED;
        const uLong flags = m_encrypt ? 1u : 0u;
        // Chosen before the compressed size is known, hence a limit 16 MiB short of 4 GiB:
        // 4278190080 against 4294967296.
        const int zip64 = size >= kZip64Threshold ? 1 : 0;
        // The 1 before -MAX_WBITS asks for raw mode, in which minizip stores the bytes as given
        // and neither deflates nor encrypts them. Negative window bits mean deflate data without a
        // zlib header, the form ZIP entries hold.
        if (zipOpenNewFileInZip4_64(m_archive, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, method,
                                    Z_DEFAULT_COMPRESSION, 1, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY,
                                    nullptr, 0, 0, flags, zip64) != ZIP_OK)
            return false;
        m_open = true;
        if (folder) return true;
        if (deflateInit2(&m_stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, DEF_MEM_LEVEL,
                         Z_DEFAULT_STRATEGY) != Z_OK)
            return false;
        m_deflating = true;
        m_output.resize(kPieceSize);
        if (m_encrypt) {
            uint8_t header[PkwareCipher::kHeaderSize];
            // Passes on the upper 16 bits: a CRC-32 of 0x12345678 gives 0x1234. The header goes
            // out ahead of the data and counts towards the entry's compressed size.
            m_cipher.MakeHeader(header, uint16_t(crc >> 16));
            return zipWriteInFileInZip(m_archive, header, sizeof(header)) == ZIP_OK;
        }
        return true;
    }

    bool Write(const uint8_t* data, size_t size)
    {
        // Size and CRC-32 are taken from the plain data, before deflate and encryption, as those
        // are the values a ZIP entry states. The size must fit zlib's 32-bit uInt; AddStream
        // passes at most 65537 bytes.
        m_crc = crc32(m_crc, data, uInt(size));
        m_size += size;
        m_stream.next_in = const_cast<Bytef*>(data);
        m_stream.avail_in = uInt(size);
        return Deflate(Z_NO_FLUSH);
    }

    // Closes the entry; crc receives the CRC-32 of what was written.
    bool End(uint32_t& crc)
    {
        bool ok = true;
        if (m_deflating) {
            ok = Deflate(Z_FINISH);
            deflateEnd(&m_stream);
            m_deflating = false;
        }
        m_open = false;
        // The close stands left of && so that it runs even after a failed flush; otherwise the
        // entry would stay open in the archive.
        ok = zipCloseFileInZipRaw64(m_archive, m_size, m_crc) == ZIP_OK && ok;
        crc = uint32_t(m_crc);
        return ok;
    }

private:
    bool Deflate(int flush)
    {
        for (;;) {
            m_stream.next_out = m_output.data();
            m_stream.avail_out = uInt(m_output.size());
            const int result = deflate(&m_stream, flush);
            // Z_BUF_ERROR is no failure here: it means there was nothing to do, as when the round
            // before used up the input and filled the buffer exactly.
            if (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR) return false;
            const size_t produced = m_output.size() - m_stream.avail_out;
            if (produced > 0) {
                // The cipher's keys change with each byte, so the output must pass through it once
                // and in order, after the header.
                if (m_encrypt) m_cipher.Encrypt(m_output.data(), produced);
                if (zipWriteInFileInZip(m_archive, m_output.data(), unsigned(produced)) != ZIP_OK) return false;
            }
            // Room left in the buffer shows that deflate has no more to give for this input, while
            // a full buffer calls for another round. When finishing, Z_STREAM_END alone ends the
            // loop.
            if (flush == Z_FINISH ? result == Z_STREAM_END : (m_stream.avail_in == 0 && m_stream.avail_out != 0))
                return true;
        }
    }

    zipFile m_archive;
    PkwareCipher m_cipher;
    bool m_encrypt;
    z_stream m_stream {};
    std::vector<uint8_t> m_output;
    uint64_t m_size = 0;
    uLong m_crc = 0;
    bool m_open = false;
    bool m_deflating = false;
};

CZipper::CZipper(const std::string& path, const std::string& rootFolder, bool append)
{
    if (!path.empty()) Open(path, rootFolder, append);
}

CZipper::~CZipper()
{
    Close();
    m_password.clear();
}

bool CZipper::Open(const std::string& path, const std::string& rootFolder, bool append)
{
    Close();
    m_counters = Counters();
    if (path.empty()) return false;
    std::string fullPath;
    if (!GetFullPath(fullPath, path)) return false;
    const bool add = append && FileExists(fullPath);
    if (add) m_archive = zipOpen64(ZipDiskPath::ExistingPath(fullPath).c_str(), APPEND_STATUS_ADDINZIP);
    // minizip cannot find the directory of an archive without entries (only
    // its 22-byte end record); adding to one is writing a new one.
    uint64_t size = 0;
    // A file that does not open for adding and is not an empty archive is left as it is and Open
    // fails, so its data is not overwritten.
    if (!add || (!m_archive && ZipDiskPath::GetFileSize(fullPath, size) && size == kEmptyArchiveSize))
        m_archive = zipOpen64(ZipDiskPath::NewPath(fullPath).c_str(), APPEND_STATUS_CREATE);
    if (!m_archive) return false;
    m_rootFolder = rootFolder.empty() ? FolderOf(fullPath) : rootFolder;
    ZipDiskPath::TrimTrailing(m_rootFolder);
    return true;
}

// Gives true when nothing is open, so a caller that must know whether the archive was ever opened
// has to ask IsOpen first. The password is kept for a following Open.
bool CZipper::Close()
{
    int result = ZIP_OK;
    if (m_archive) result = zipClose(Handle(m_archive), nullptr);
    m_archive = nullptr;
    m_rootFolder.clear();
    return result == ZIP_OK;
}

std::string CZipper::MakeEntryName(const std::string& name)
{
    size_t begin = 0;
    size_t end = name.size();
    auto strip = [](char c) { return std::isspace(static_cast<unsigned char>(c)) || ZipDiskPath::IsSeparator(c); };
    while (end > begin && strip(name[end - 1])) --end;
    while (begin < end && strip(name[begin])) ++begin;
    std::string entry = name.substr(begin, end - begin);
    if (entry.find(':') != std::string::npos) return {};
    std::replace(entry.begin(), entry.end(), '\\', '/');
    size_t start = 0;
    while (start <= entry.size()) {
        size_t stop = entry.find('/', start);
        if (stop == std::string::npos) stop = entry.size();
        if (entry.compare(start, stop - start, "..") == 0) return {};
        start = stop + 1;
    }
    return entry;
}

void CZipper::MakeSourcePath(std::string& path) const
{
    if (!ZipDiskPath::IsAbsolute(path)) path = m_rootFolder + "\\" + path;
}

bool CZipper::NameBelowRoot(const std::string& fullPath, std::string& name) const
{
    name.clear();
    const size_t length = m_rootFolder.size();
    if (fullPath.size() < length) return false;
    for (size_t i = 0; i < length; ++i) {
        const char a = fullPath[i];
        const char b = m_rootFolder[i];
        const bool same = (ZipDiskPath::IsSeparator(a) && ZipDiskPath::IsSeparator(b)) ||
                          std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
        if (!same) return false;
    }
    // "C:\rx\a.txt" is not below "C:\r".
    if (fullPath.size() > length && length > 0 && !ZipDiskPath::IsSeparator(fullPath[length])) return false;
    // The separator after the root stays in front: C:\r\a.txt below C:\r gives \a.txt, and
    // MakeEntryName strips it later. The root itself gives true with an empty name, by which
    // AddFolderTree knows to write no entry for it.
    name = fullPath.substr(length);
    return true;
}

bool CZipper::GetLastWriteTime(const std::string& path, std::tm& out)
{
    return ZipDiskPath::GetLastWriteTime(path, out);
}

int CZipper::ComputeCrc(const void* data, uint64_t size, uint32_t& out)
{
    uLong crc = crc32(0, nullptr, 0);
    const auto* bytes = static_cast<const Bytef*>(data);
    while (size > 0) {
        // zlib takes a 32-bit length, so a large block goes in pieces of at most 1 GiB: 2.5 GiB
        // takes rounds of 1, 1 and 0.5.
        const uInt piece = uInt(std::min<uint64_t>(size, 1u << 30));
        crc = crc32(crc, bytes, piece);
        bytes += piece;
        size -= piece;
    }
    out = uint32_t(crc);
    return 0;
}

// The source must stand at its start and hold at least size bytes; a read that gives 0 before that
// fails the add. With a password the source is read twice, so it must be able to seek back.
bool CZipper::AddStream(Stream& source, uint64_t size, const std::string& entryName, const std::tm& time,
                        uint32_t attributes)
{
    // The extra byte keeps the buffer from being empty for an entry of size 0. It is used in reads
    // too: 100000 bytes arrive as 65537 and then 34463.
    std::vector<uint8_t> piece(size_t(std::min<uint64_t>(size, kPieceSize)) + 1);
    // A first pass for the CRC-32 the encryption header needs.
    uint32_t crc = 0;
    if (!m_password.empty()) {
        uLong sum = crc32(0, nullptr, 0);
        for (uint64_t done = 0; done < size;) {
            const uint64_t n = source.Read(piece.data(), std::min<uint64_t>(size - done, piece.size()));
            if (n == 0) return false;
            sum = crc32(sum, piece.data(), uInt(n));
            done += n;
        }
        crc = uint32_t(sum);
        source.Seek(0, Stream::SeekSet);
    }

    EntryWriter writer(m_archive, m_password);
    const zip_fileinfo info = MakeFileInfo(time, attributes);
    if (!writer.Begin(entryName, info, false, crc, size)) return false;
    ++m_counters.filesAdded;
    bool ok = true;
    for (uint64_t done = 0; ok && done < size;) {
        const uint64_t n = source.Read(piece.data(), std::min<uint64_t>(size - done, piece.size()));
        ok = n > 0 && writer.Write(piece.data(), size_t(n));
        done += n;
    }
    m_counters.bytesAdded += size;
    uint32_t written = 0;
    // End runs even when a read or write has failed, so that this entry is closed before another
    // one begins.
    ok = writer.End(written) && ok;
    // A source that changed between the passes would not match its header.
    return ok && (m_password.empty() || written == crc);
}

bool CZipper::AddFolder(const std::string& entryName, const std::tm& time, uint32_t attributes)
{
    // The trailing '/' marks a folder for every reader.
    EntryWriter writer(m_archive, std::string());
    if (!writer.Begin(entryName + "/", MakeFileInfo(time, attributes), true, 0, 0)) return false;
    uint32_t crc = 0;
    return writer.End(crc);
}

bool CZipper::AddDiskFile(const std::string& path, bool flatten)
{
    if (!m_archive || (!flatten && StartsWithParent(path))) return false;
    std::string source = path;
    MakeSourcePath(source);

    std::string name;
    if (flatten) {
        name = GetFileName(path);
    } else if (ZipDiskPath::IsAbsolute(path)) {
        if (!NameBelowRoot(path, name)) return false;
    } else {
        name = path;
        if (name.size() >= 2 && name[0] == '.' && ZipDiskPath::IsSeparator(name[1])) name.erase(0, 2);
    }
    name = MakeEntryName(name);
    if (name.empty()) return false;
    return AddDiskSource(source, name);
}

bool CZipper::AddDiskFileAs(const std::string& path, const std::string& entryPath)
{
    if (!m_archive || entryPath.find(':') != std::string::npos) return false;
    std::string source = path;
    MakeSourcePath(source);
    // The folder comes from entryPath and the file name from the source: C:\t\a.tmp added with
    // data\b.txt is stored as data/a.tmp.
    const std::string name = MakeEntryName(FolderOf(entryPath) + GetFileName(source));
    if (name.empty()) return false;
    return AddDiskSource(source, name);
}

bool CZipper::AddDiskSource(const std::string& source, const std::string& entryName)
{
    std::tm time {};
    GetLastWriteTime(source, time);
    FileStream file;
    if (!file.OpenDirect(source, true, false)) return false;
    const uint64_t size = file.GetSize();
    // Empty files cannot be added this way.
    if (size == 0) return false;
    return AddStream(file, size, entryName, time, DiskAttributes(source));
}

bool CZipper::AddBlock(const void* data, uint64_t size, const std::string& entryName)
{
    // Null data is accepted with size 0 and gives an empty entry, whereas AddDiskSource refuses an
    // empty file.
    if (!m_archive || entryName.find(':') != std::string::npos || (!data && size > 0)) return false;
    const std::string name = MakeEntryName(entryName);
    if (name.empty()) return false;
    MemStream block;
    block.Open(const_cast<void*>(data), size, false);
    return AddStream(block, size, name, CurrentUtcTime(), kAttributeNormal);
}

bool CZipper::AddFolderEntry(const std::string& entryName)
{
    if (!m_archive) return false;
    const std::string name = MakeEntryName(entryName);
    if (name.empty()) return false;
    ++m_counters.foldersAdded;
    return AddFolder(name, CurrentUtcTime(), kAttributeDirectory);
}

// Writes the folder's own entry, then its items, calling itself for subfolders. The items' results
// are not looked at, so a refused file, such as an empty one, neither stops the rest nor turns the
// result false.
bool CZipper::AddFolderTree(const std::string& folderIn, bool flatten)
{
    if (!m_archive) return false;
    ++m_counters.foldersAdded;
    std::string folder = folderIn;
    ZipDiskPath::TrimTrailing(folder);
    std::string fullPath = folder;
    MakeSourcePath(fullPath);

    std::tm time {};
    GetLastWriteTime(fullPath, time);
    std::string name;
    if (flatten) {
        name = GetFileName(folder);
    } else if (ZipDiskPath::IsAbsolute(folder)) {
        // The root itself gets no entry of its own.
        if (!NameBelowRoot(fullPath, name)) return false;
    } else {
        name = folder;
    }
    if (!name.empty()) {
        const std::string entry = MakeEntryName(name);
        if (entry.empty() || !AddFolder(entry, time, kAttributeDirectory)) return false;
    }

    // In name order, whatever order the file system keeps.
    std::vector<Platform::FolderEntry> items;
    Platform::ListFolder(fullPath, "*", items);
    std::sort(items.begin(), items.end(),
              [](const Platform::FolderEntry& a, const Platform::FolderEntry& b) { return a.name < b.name; });
    for (const Platform::FolderEntry& item : items) {
        // This also passes over . and .., which would send the recursion round in circles.
        if (item.name.empty() || item.name[0] == '.') continue;
        const std::string itemPath = folder + "\\" + item.name;
        if (item.isFolder) AddFolderTree(itemPath, flatten);
        else AddDiskFile(itemPath, flatten);
    }
    return true;
}

bool CZipper::ZipSingleFile(const std::string& path)
{
    std::string fullPath;
    if (!GetFullPath(fullPath, path)) return false;
    const std::string fileName = GetFileName(fullPath);
    const size_t dot = fileName.rfind('.');
    // Just the last extension is replaced: C:\d\a.b.txt goes into C:\d\a.b.zip.
    const std::string archive =
        FolderOf(fullPath) + (dot == std::string::npos ? fileName : fileName.substr(0, dot)) + ".zip";
    // Never truncate the file about to be added.
    if (CompareNoCase(archive, fullPath) == 0) return false;
    std::string root = FolderOf(fullPath);
    CZipper zipper(archive, root, false);
    return zipper.AddDiskFile(fullPath, false) && zipper.Close();
}

bool CZipper::ZipWholeFolder(const std::string& folder, bool flatten)
{
    std::string fullPath;
    if (!GetFullPath(fullPath, folder)) return false;
    ZipDiskPath::TrimTrailing(fullPath);
    if (fullPath.empty()) return false;
    // The archive goes beside the folder, not into it: C:\d is packed into C:\d.zip, which
    // therefore does not turn up among the items being added. The folder is also the root, so
    // without flatten the entry names start below it.
    CZipper zipper(fullPath + ".zip", fullPath, false);
    return zipper.AddFolderTree(fullPath, flatten) && zipper.Close();
}

} // namespace Tessarine::Core
