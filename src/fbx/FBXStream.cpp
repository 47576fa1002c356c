/*
 * Forwards the FBX library's reads and seeks to the engine stream, and hands out the stream's
 * bytes directly when they lie in memory. Such a block may still be filling: GetMemory waits for
 * the whole of it, while GetMemoryFilling returns it at once and leaves its caller to ask
 * WaitForMemory before reading up to an offset. Files beside the model bypass the stream:
 * NeighbourPath checks and builds their path, and ReadNeighbour loads them whole.
 */
#include "fbx/FBXStream.h"

#include "core/system/FileStream.h"
#include "core/system/MemFill.h"
#include "core/system/Stream.h"
#include "core/system/StringUtils.h"

#include <vector>

namespace Tessarine::TessarineFBX
{

bool FBXStream::Open(void*)
{
    m_stream.Seek(0, 0);
    return true;
}

bool FBXStream::Close()
{
    // The stream is the caller's, so closing only rewinds it.
    m_stream.Seek(0, 0);
    return true;
}

bool FBXStream::Reset()
{
    m_stream.Seek(0, 0);
    return true;
}

size_t FBXStream::Read(void* buffer, size_t size)
{
    return size_t(m_stream.Read(buffer, size));
}

int FBXStream::Seek(int64_t offset, int origin)
{
    m_stream.Seek(offset, origin == 0 ? 0 : origin == 1 ? 1 : 2);
    return 0;
}

const void* FBXStream::GetMemory(size_t& size) const
{
    Core::MemStream* memory = Core::BaseFileStream::GetMemoryOf(m_stream);
    // Readers of the whole bytes read them once they are all there (and
    // read the stream, which fails, when they never will be).
    if (memory && memory->GetFill() && !memory->GetFill()->WaitWhole()) memory = nullptr;
    size = memory ? size_t(memory->GetSize()) : 0;
    return memory && memory->GetSize() > 0 ? memory->GetData() : nullptr;
}

bool FBXStream::IsFilling() const
{
    Core::MemStream* memory = Core::BaseFileStream::GetMemoryOf(m_stream);
    return memory && memory->GetFill();
}

const void* FBXStream::GetMemoryFilling(size_t& size) const
{
    Core::MemStream* memory = Core::BaseFileStream::GetMemoryOf(m_stream);
    // With no fill there is nothing to wait for, so GetMemory's answer holds, null and size 0
    // included.
    if (!memory || !memory->GetFill()) return GetMemory(size);
    size = size_t(memory->GetSize());
    return size > 0 ? memory->GetData() : nullptr;
}

bool FBXStream::WaitForMemory(size_t end) const
{
    Core::MemStream* memory = Core::BaseFileStream::GetMemoryOf(m_stream);
    // True at once without a fill to wait on, even when the stream is not in memory at all.
    return !memory || !memory->GetFill() || memory->GetFill()->WaitFor(end);
}

int64_t FBXStream::GetPosition() const
{
    return int64_t(m_stream.Tell());
}

void FBXStream::SetPosition(int64_t position)
{
    m_stream.Seek(position, 0);
}

std::string FBXStream::NeighbourPath(const std::string& fileName, const std::string& name)
{
    if (fileName.empty() || name.empty() || name[0] == '/' || name[0] == '\\') return {};
    if (name.size() >= 2 && name[1] == ':') return {};
    // The name's components: "." and empty ones are left out, ".." takes
    // back the one before it and never goes above the file's folder.
    std::vector<std::string> parts;
    size_t start = 0;
    // The index runs one past the end so that the last component is closed without a separator
    // after it. "a/../b.mtl" pushes "a", takes it back at "..", then pushes "b.mtl".
    for (size_t i = 0; i <= name.size(); ++i) {
        if (i < name.size() && name[i] != '\\' && name[i] != '/') continue;
        const std::string part = name.substr(start, i - start);
        start = i + 1;
        if (part.empty() || part == ".") continue;
        if (part != "..") parts.push_back(part);
        else if (parts.empty()) return {};
        else parts.pop_back();
    }
    // A name such as "a/.." comes down to the folder itself, which is no file.
    if (parts.empty()) return {};
    std::string drive, directory, file, extension;
    Core::SplitPath(fileName, drive, directory, file, extension);
    std::string path = drive + directory;
    for (size_t i = 0; i < parts.size(); ++i) path += (i ? "\\" : "") + parts[i];
    return path;
}

bool FBXStream::ReadNeighbour(const char* name, std::string& bytes)
{
    const std::string path = NeighbourPath(m_fileName, name ? name : "");
    if (path.empty()) return false;
    Core::FileStream file;
    if (!file.Open(path, true, false)) return false;
    const uint64_t size = file.GetSize();
    bytes.resize(size_t(size));
    const uint64_t got = size ? file.Read(bytes.data(), size) : 0;
    // A short read keeps the bytes that arrived but answers false; an empty file succeeds with no
    // bytes.
    bytes.resize(size_t(got));
    file.Close();
    return got == size;
}

} // namespace Tessarine::TessarineFBX
