/*
 * Stores a parameter path as a heap array of levels and reads, writes and compares such paths. The
 * array is allocated and released through the host allocator, and each change to its length builds
 * a new array instead of growing the old one. A level whose id is 0 ends the path for GetDepth,
 * IsEqual and Write, although levels stored after it remain reachable by index. Read rebuilds the
 * array through Append, one level at a time.
 */
#include "sdk/c4dfile/ParameterId.h"

#include "sdk/c4dfile/HyperFile.h"
#include "sdk/c4dfile/Host.h"

#include <cstring>

namespace Tessarine::c4dfile
{

const ParameterLevel& EmptyParameterLevel()
{
    static const ParameterLevel empty;
    return empty;
}

ParameterId::ParameterId(const ParameterLevel& level)
{
    // A constructor cannot report that memory ran out; the object is then left with no levels,
    // which GetLevelCount shows.
    Append(level);
}

ParameterId::ParameterId(const ParameterId& source)
{
    Assign(source);
}

ParameterId& ParameterId::operator=(const ParameterId& source)
{
    if (&source != this) Assign(source);
    return *this;
}

bool ParameterId::Assign(const ParameterId& source)
{
    if (&source == this) return true;
    // The old levels go before the new array is requested, which is why a failed allocation leaves
    // the id empty.
    Free();
    if (source.m_levelCount == 0) return true;
    auto* levels = static_cast<ParameterLevel*>(HostAllocClear(sizeof(ParameterLevel) * size_t(source.m_levelCount)));
    if (levels == nullptr) return false;
    std::memcpy(levels, source.m_levels, sizeof(ParameterLevel) * size_t(source.m_levelCount));
    m_levels = levels;
    m_levelCount = source.m_levelCount;
    return true;
}

void ParameterId::Free()
{
    HostFree(m_levels);
    m_levels = nullptr;
    m_levelCount = 0;
}

bool ParameterId::Append(const ParameterLevel& level)
{
    auto* levels = static_cast<ParameterLevel*>(HostAllocClear(sizeof(ParameterLevel) * (size_t(m_levelCount) + 1)));
    if (levels == nullptr) return false;
    if (m_levelCount > 0) std::memcpy(levels, m_levels, sizeof(ParameterLevel) * size_t(m_levelCount));
    // The level may be a reference into this very array, as GetLevel returns, so it is copied
    // before the old array is freed.
    levels[m_levelCount] = level;
    HostFree(m_levels);
    m_levels = levels;
    ++m_levelCount;
    return true;
}

const ParameterLevel& ParameterId::GetLevel(int32_t index) const
{
    if (index == -1) {
        if (m_levelCount == 0) return EmptyParameterLevel();
        // Searches from the back, unlike GetDepth: for ids 5, 0, 7 this gives the level with 7
        // while the depth is 1. If each id is 0, the first level is returned.
        int32_t last = m_levelCount - 1;
        while (last > 0 && m_levels[last].id == 0) --last;
        return m_levels[last];
    }
    if (index < 0 || index >= m_levelCount) return EmptyParameterLevel();
    return m_levels[index];
}

int32_t ParameterId::GetDepth() const
{
    int32_t depth = 0;
    while (depth < m_levelCount && m_levels[depth].id != 0) ++depth;
    return depth;
}

bool ParameterId::IsEqual(const ParameterId& other) const
{
    // The loop ends because indexes past the stored levels give id 0 on both sides.
    for (int32_t index = 0;; ++index) {
        const ParameterLevel& mine = GetLevel(index);
        const ParameterLevel& theirs = other.GetLevel(index);
        if (mine.id != theirs.id) return false;
        if (mine.dtype != 0 && theirs.dtype != 0 && mine.dtype != theirs.dtype) return false;
        if (mine.creator != 0 && theirs.creator != 0 && mine.creator != theirs.creator) return false;
        if (theirs.id == 0) return true;
    }
}

bool ParameterId::Write(HyperFile& file) const
{
    const int32_t depth = GetDepth();
    if (!file.WriteChunkStart(1, 2) || !file.WriteInt32(depth)) return false;
    for (int32_t index = 0; index < depth; ++index) {
        if (!file.WriteInt32(m_levels[index].id) || !file.WriteInt32(m_levels[index].dtype) ||
            !file.WriteInt32(m_levels[index].creator))
            return false;
    }
    return file.WriteChunkEnd();
}

bool ParameterId::Read(HyperFile& file)
{
    int32_t tag = 0;
    if (!file.ReadValueTag(tag)) return false;
    if (tag != HF_TAG_CHUNK_START) {
        file.SetError(-100);
        return false;
    }
    int32_t id = 0;
    int32_t level = 0;
    if (!file.ReadChunkHeader(id, level)) return false;
    if (id != 1) {
        // Not a parameter id: leave the stream after that chunk.
        file.SkipToChunkEnd();
        return false;
    }
    Free();
    // A level 0 chunk yields an empty id, and level 1 records carry no creator, which then stays
    // 0. When a later value fails to read, the levels appended so far remain.
    if (level > 0) {
        int32_t count = 0;
        if (!file.ReadInt32(count)) return false;
        // Three int32 values of at least five bytes each per level.
        if (count < 0 || int64_t(count) * 10 > file.GetBytesLeft()) {
            file.SetError(-100);
            return false;
        }
        for (int32_t index = 0; index < count; ++index) {
            ParameterLevel read;
            if (!file.ReadInt32(read.id) || !file.ReadInt32(read.dtype)) return false;
            if (level > 1 && !file.ReadInt32(read.creator)) return false;
            if (!Append(read)) return false;
        }
    }
    return file.SkipToChunkEnd();
}

} // namespace Tessarine::c4dfile
