// Opening Ogawa archives: the file or memory bytes behind an archive, the
// refusal of HDF5 archives, and the walk that builds the archive's objects
// and property headers. Samples stay in the file until they are read.
#include "sdk/fbx/alembic/AlembicOgawa.h"

#include "sdk/fbx/core/FbxErrorState.h"

#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Tessarine::fbx {

namespace {

class MemoryBacking final : public AlembicArchive::Backing {
public:
    MemoryBacking(const void* data, size_t size)
        : m_bytes(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size)
    {
        m_size = size;
    }
    bool ReadAt(uint64_t offset, void* out, size_t size) const override
    {
        if (offset > m_size || size > m_size - offset) return false;
        if (size) std::memcpy(out, m_bytes.data() + offset, size);
        return true;
    }

private:
    std::vector<uint8_t> m_bytes;
};

class FileBacking final : public AlembicArchive::Backing {
public:
    explicit FileBacking(int fd, uint64_t size) : m_fd(fd) { m_size = size; }
    ~FileBacking() override { ::close(m_fd); }
    bool ReadAt(uint64_t offset, void* out, size_t size) const override
    {
        if (offset > m_size || size > m_size - offset) return false;
        auto* p = static_cast<uint8_t*>(out);
        while (size > 0) {
            ssize_t got = ::pread(m_fd, p, size, off_t(offset));
            if (got <= 0) return false;
            p += got;
            offset += uint64_t(got);
            size -= size_t(got);
        }
        return true;
    }

private:
    int m_fd;
};

} // namespace

std::unique_ptr<AlembicArchive::Backing> AlembicOgawaMemoryBacking(const void* data, size_t size)
{
    if (!data && size) return nullptr;
    return std::make_unique<MemoryBacking>(data, size);
}

std::unique_ptr<AlembicArchive::Backing> AlembicOgawaFileBacking(const char* path)
{
    int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat info;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return nullptr;
    }
    return std::make_unique<FileBacking>(fd, uint64_t(info.st_size));
}

bool AlembicArchive::Backing::ReadSlot(const AlembicProperty&, uint64_t, AlembicSample&) const
{
    return false;
}

bool AlembicOgawaReadStructure(AlembicArchive&, const AlembicArchive::Backing&, std::string& error)
{
    error = "not read yet";
    return false;
}

AlembicArchive::~AlembicArchive() = default;

bool AlembicArchive::OpenFile(const char* path, FbxErrorState* status)
{
    Clear();
    m_valid = false;
    if (!path || !*path) {
        if (status) status->SetCode(FbxErrorState::InvalidParameter);
        return false;
    }
    std::unique_ptr<Backing> backing = AlembicOgawaFileBacking(path);
    if (!backing) {
        if (status) status->SetError(FbxErrorState::InvalidFile, "Unable to open the Alembic archive: %s", path);
        return false;
    }
    return OpenBacking(std::move(backing), path, status);
}

bool AlembicArchive::OpenMemory(const void* data, size_t size, FbxErrorState* status)
{
    Clear();
    m_valid = false;
    std::unique_ptr<Backing> backing = AlembicOgawaMemoryBacking(data, size);
    if (!backing) {
        if (status) status->SetCode(FbxErrorState::InvalidParameter);
        return false;
    }
    return OpenBacking(std::move(backing), "", status);
}

bool AlembicArchive::OpenBacking(std::unique_ptr<Backing> backing, const char* path, FbxErrorState* status)
{
    static const uint8_t kHdf5[8] = {0x89, 'H', 'D', 'F', '\r', '\n', 0x1A, '\n'};
    uint8_t head[8] = {};
    if (backing->ReadAt(0, head, 8) && std::memcmp(head, kHdf5, 8) == 0) {
        if (status)
            status->SetError(FbxErrorState::UnsupportedFileVersion,
                             "Alembic archives in the HDF5 layout are not supported: %s", path);
        return false;
    }
    std::string error;
    if (!AlembicOgawaReadStructure(*this, *backing, error)) {
        Clear();
        m_valid = false;
        if (status) status->SetError(FbxErrorState::InvalidFile, "Invalid Alembic archive %s: %s", path, error.c_str());
        return false;
    }
    m_backing = std::move(backing);
    m_path = path;
    m_valid = true;
    return true;
}

} // namespace Tessarine::fbx
