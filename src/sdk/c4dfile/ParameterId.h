#pragma once

// Parameter identifiers: a path of levels, each naming a parameter id, its
// data type and its creator (0 = unspecified). GetParameter and
// SetParameter of the elements address parameters with them.

#include <cstdint>

namespace Tessarine::c4dfile
{

class HyperFile;

struct ParameterLevel
{
    int32_t id = 0;      // 0 ends the path
    int32_t dtype = 0;   // data type id, 0 = unspecified
    int32_t creator = 0; // 0 = unspecified
};

// The shared empty level answered for levels that do not exist.
const ParameterLevel& EmptyParameterLevel();

class ParameterId
{
public:
    ParameterId() = default;
    explicit ParameterId(const ParameterLevel& level);
    ParameterId(int32_t id, int32_t dtype = 0, int32_t creator = 0) : ParameterId(ParameterLevel{id, dtype, creator}) {}
    ParameterId(const ParameterId& source);
    ParameterId& operator=(const ParameterId& source);
    ~ParameterId() { Free(); }

    // Copies every stored level; when memory runs out the id ends up empty.
    bool Assign(const ParameterId& source);
    void Free();
    // Stores the level last; when memory runs out nothing changes.
    bool Append(const ParameterLevel& level);
    // Index -1: the last level whose id is not 0. Any index outside the
    // stored levels gives the empty level.
    const ParameterLevel& GetLevel(int32_t index) const;
    // The number of leading levels whose id is not 0.
    int32_t GetDepth() const;
    int32_t GetLevelCount() const { return m_levelCount; }
    // Equal ids and, where both are given, equal data types and creators,
    // up to and including the first index where `other` ends.
    bool IsEqual(const ParameterId& other) const;

    // Chunk 1, level 2: the depth, then id, data type and creator per level.
    bool Write(HyperFile& file) const;
    bool Read(HyperFile& file);

private:
    int32_t m_levelCount = 0;
    ParameterLevel* m_levels = nullptr;
};

} // namespace Tessarine::c4dfile
