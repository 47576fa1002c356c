/*
 * Opens a movie file by the engine's lookup or directly from disk, then returns that file stream
 * or, on request, a memory stream holding a full copy.
 */
#include "video/MovieStream.h"

#include "core/system/FileStream.h"

#include <new>

namespace Tessarine::TessarineVideo {

std::unique_ptr<Core::Stream> OpenMovieStream(const std::string& path, bool inMemory, bool diskOnly)
{
    auto file = std::make_unique<Core::FileStream>();
    if (!(diskOnly ? file->OpenDirect(path, true, false) : file->Open(path, true, false))) return nullptr;
    if (!inMemory) return file;
    const uint64_t size = file->GetSize();
    // An empty file still requests one byte, and a failed allocation returns null instead of
    // throwing.
    uint8_t* data = new (std::nothrow) uint8_t[size ? size : 1];
    if (!data) return nullptr;
    file->Seek(0, Core::Stream::SeekSet);
    if (file->Read(data, size) != size) {
        delete[] data;
        return nullptr;
    }
    auto memory = std::make_unique<Core::MemStream>();
    memory->Open(data, size, true);
    return memory;
}

} // namespace Tessarine::TessarineVideo
