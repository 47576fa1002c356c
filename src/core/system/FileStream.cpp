/*
 * Resolves a file name to an open stream by trying candidate paths in turn until one opens. Open
 * builds the candidates and TryOpen sends each to the current archive or, when there is none, to
 * the subclass's OpenFile. An archive entry becomes m_inner, owned by the stream, and the base
 * methods forward to it. The archive pointer, search folders and fallback folder are shared by all
 * streams and are looked up at each Open, so they must be set beforehand.
 */
#include "core/system/FileStream.h"

#include "core/system/StringUtils.h"
#include "core/system/ZipUtils.h"

#include <vector>

namespace Tessarine::Core {

ZipUtils::ZipFile* g_currentZipFile = nullptr;

namespace {

// Process-wide and unguarded: changed on the main thread around loads only.
std::vector<std::string>& SearchFolders()
{
    // Built on the first call, so static initialisers in other source files can use it.
    static std::vector<std::string> folders;
    return folders;
}

std::string& FallbackFolder()
{
    static std::string folder;
    return folder;
}

} // namespace

void PushSearchFolder(const std::string& folder)
{
    SearchFolders().push_back(folder);
}

bool HasSearchFolders() { return !SearchFolders().empty(); }

void PopSearchFolder()
{
    if (!SearchFolders().empty()) SearchFolders().pop_back();
}

void SetFallbackFolder(const std::string& folder)
{
    FallbackFolder() = folder;
}

void NormalisePath(std::string& path)
{
    // Slashes are converted first so that a mixed pair such as "/\" also counts as two adjacent
    // backslashes below.
    for (char& c : path)
        if (c == '/') c = '\\';
    std::string out;
    out.reserve(path.size());
    for (size_t i = 0; i < path.size(); ++i) {
        out += path[i];
        // Skips only the second of a pair: two backslashes leave one, four leave two.
        if (path[i] == '\\' && i + 1 < path.size() && path[i + 1] == '\\') ++i;
    }
    path = std::move(out);
}

BaseFileStream::~BaseFileStream()
{
    delete m_inner;
    m_inner = nullptr;
}

bool BaseFileStream::IsOpen() const
{
    return m_inner || HasHandle();
}

uint64_t BaseFileStream::Read(void* buffer, uint64_t size)
{
    return m_inner ? m_inner->Read(buffer, size) : 0;
}

uint64_t BaseFileStream::Write(const void* data, uint64_t size)
{
    return m_inner ? m_inner->Write(data, size) : 0;
}

uint64_t BaseFileStream::GetSize()
{
    return m_inner ? m_inner->GetSize() : 0;
}

uint64_t BaseFileStream::Tell()
{
    return m_inner ? m_inner->Tell() : 0;
}

bool BaseFileStream::Open(const std::string& path, bool readOnly, bool overlapped)
{
    std::string drive, directory, fileName, extension;
    SplitPath(path, drive, directory, fileName, extension);
    if (!directory.empty() && directory[0] != '\\') directory.insert(0, 1, '\\');

    // The drive of the path is dropped here. Each folder is tried with the path's directory and
    // then with the bare file name, which is appended directly, so a folder has to end in its own
    // separator for the second try to land inside it.
    const std::vector<std::string>& folders = SearchFolders();
    for (auto folder = folders.rbegin(); folder != folders.rend(); ++folder) {
        if (TryOpen(*folder + directory + fileName + extension, readOnly, overlapped)) return true;
        if (TryOpen(*folder + fileName + extension, readOnly, overlapped)) return true;
    }
    std::string normalised = path;
    NormalisePath(normalised);
    if (TryOpen(normalised, readOnly, overlapped)) return true;
    // The fallback is opened through OpenFile, on the disk, so it is left out while an archive is
    // current.
    if (g_currentZipFile || FallbackFolder().empty()) return false;
    return OpenFile(FallbackFolder() + GetPathWithoutDrive(normalised), readOnly, overlapped);
}

bool BaseFileStream::TryOpen(std::string candidate, bool readOnly, bool overlapped)
{
    NormalisePath(candidate);
    if (!g_currentZipFile) return OpenFile(candidate, readOnly, overlapped);
    Stream* entry = nullptr;
    // A miss returns before m_inner is touched, so an entry opened earlier stays in use while
    // further candidates are tried.
    if (!ZipUtils::OpenEntryStream(g_currentZipFile, candidate, &entry, m_filling) || !entry) return false;
    delete m_inner;
    m_inner = entry;
    m_path = candidate;
    return true;
}

MemStream* BaseFileStream::GetMemoryOf(Stream& stream)
{
    Stream* inner = &stream;
    // Unwraps from the outside in: the file stream first, then a cached entry's handle. For a disk
    // file m_inner is null, and dynamic_cast of null gives null, which is the result.
    if (auto* file = dynamic_cast<BaseFileStream*>(inner)) inner = file->m_inner;
    if (auto* cached = dynamic_cast<ZipUtils::ZipFile::CachedFileStreamHandle*>(inner)) return cached->GetInner();
    return dynamic_cast<MemStream*>(inner);
}

bool BaseFileStream::OpenDirect(const std::string& path, bool readOnly, bool overlapped)
{
    std::string normalised = path;
    NormalisePath(normalised);
    return OpenFile(normalised, readOnly, overlapped);
}

bool BaseFileStream::Create(const std::string&, bool, bool)
{
    return false;
}

void BaseFileStream::Close()
{
    delete m_inner;
    m_inner = nullptr;
}

void BaseFileStream::WaitForAsync() {}

// An archive entry has no asynchronous transfers: a plain one at the offset.
bool BaseFileStream::WriteAsync(const void* data, uint64_t size, uint64_t offset)
{
    if (!m_inner) return false;
    // Moves the entry's own position, and the transfer is finished on return, so WaitForAsync has
    // nothing to do.
    m_inner->Seek(int64_t(offset), SeekSet);
    return m_inner->Write(data, size) != 0;
}

bool BaseFileStream::ReadAsync(void* buffer, uint64_t size, uint64_t offset)
{
    if (!m_inner) return false;
    m_inner->Seek(int64_t(offset), SeekSet);
    return m_inner->Read(buffer, size) != 0;
}

FileStream::~FileStream() = default;

} // namespace Tessarine::Core
