#pragma once
// The bytes behind an archive opened from a file or from memory, and the
// Ogawa reader that builds the archive's tree from them and reads samples
// from them on demand.

#include "sdk/fbx/alembic/AlembicArchive.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Tessarine::fbx {

class AlembicArchive::Backing : public AlembicSampleSource {
public:
    virtual ~Backing() = default;
    uint64_t Size() const { return m_size; }
    // Exactly `size` bytes at `offset`; false when they are not all there.
    virtual bool ReadAt(uint64_t offset, void* out, size_t size) const = 0;
    bool ReadSlot(const AlembicProperty& property, uint64_t slot, AlembicSample& out) const override;
    bool ReadSlotValues(const AlembicProperty& property, uint64_t slot, void* out, size_t size) const override;
    bool SlotValueBytes(const AlembicProperty& property, uint64_t slot, uint64_t& bytes) const override;

protected:
    uint64_t m_size = 0;
};

// Bytes held in memory.
// A copy of the bytes, or with `borrowed` the bytes where they lie: the
// caller keeps them unchanged for as long as the archive is open.
std::unique_ptr<AlembicArchive::Backing> AlembicOgawaMemoryBacking(const void* data, size_t size, bool borrowed = false);
// A file kept open; null when it cannot be opened.
std::unique_ptr<AlembicArchive::Backing> AlembicOgawaFileBacking(const char* path);

// Builds the archive's structure from the backing; false with the first
// failure and the byte where it was found.
bool AlembicOgawaReadStructure(AlembicArchive& archive, const AlembicArchive::Backing& backing, std::string& error,
                               uint64_t& errorAt);

} // namespace Tessarine::fbx
