#pragma once

// The class data of the sky's cloud objects. A cloud keeps a byte grid of
// (x + 1)(y + 1)(z + 1) points with its dimensions and two values after
// it; a cloud group keeps one flag. Every other setting is a parameter of
// the owner; this library stores them and gives them no behaviour.

#include "sdk/c4dfile/Element.h"

#include <cstdint>

namespace Tessarine::c4dfile
{

constexpr int32_t kTypeCloud = 1011196;
constexpr int32_t kTypeCloudGroup = 1011194;

// The grid a new cloud gets: 60 x 15 x 50 cells.
constexpr int32_t kCloudDefaultGridX = 60;
constexpr int32_t kCloudDefaultGridY = 15;
constexpr int32_t kCloudDefaultGridZ = 50;
constexpr int32_t kCloudDefaultGridBytes = 61 * 16 * 51;

// The level a cloud writes its record at: the two trailing values are
// read back from level 1 on.
constexpr int32_t kCloudRecordLevel = 1;

class CloudData : public NodeData
{
public:
    CloudData() = default;
    ~CloudData() override;
    CloudData(const CloudData&) = delete;
    CloudData& operator=(const CloudData&) = delete;

    void Write(HyperFile* file) override;
    bool CopyTo(PrivateChunk* destination, int32_t flags, TransArray* table) override;
    int32_t GetStoredLevel() const override { return kCloudRecordLevel; }
    bool Init() override;
    // Always false: the owner skips what is left of the chunk. A grid
    // whose length does not match its dimensions is dropped (sizes 0).
    bool ReadData(HyperFile* file, int32_t chunkId, int32_t level) override;
    bool Execute() override { return false; }
    int32_t GetStoredType() const override { return 5154; }

    const uint8_t* GetGrid() const { return m_grid; }
    uint8_t* GetGrid() { return m_grid; }
    int32_t GetGridBytes() const { return m_gridBytes; }
    int32_t GetGridX() const { return m_gridX; }
    int32_t GetGridY() const { return m_gridY; }
    int32_t GetGridZ() const { return m_gridZ; }
    bool GetFlag() const { return m_flag; }
    void SetFlag(bool flag) { m_flag = flag; }
    int32_t GetExtraA() const { return m_extraA; }
    int32_t GetExtraB() const { return m_extraB; }
    void SetExtra(int32_t a, int32_t b)
    {
        m_extraA = a;
        m_extraB = b;
    }
    // Replaces the grid with a zeroed one of the given dimensions; false
    // (nothing changed) for negative sizes or when memory runs out.
    bool SetGridSize(int32_t x, int32_t y, int32_t z);

private:
    uint8_t* m_grid = nullptr;
    bool m_flag = false;
    int32_t m_gridX = 0;
    int32_t m_gridY = 0;
    int32_t m_gridZ = 0;
    int32_t m_gridBytes = 0;
    int32_t m_extraA = 0;
    int32_t m_extraB = 0;
};

class CloudGroupData : public NodeData
{
public:
    void Write(HyperFile* file) override;
    bool CopyTo(PrivateChunk* destination, int32_t flags, TransArray* table) override;
    int32_t GetStoredLevel() const override { return 0; }
    bool Init() override;
    // Always false: the owner skips what is left of the chunk.
    bool ReadData(HyperFile* file, int32_t chunkId, int32_t level) override;
    bool Execute() override { return false; }
    int32_t GetStoredType() const override { return 5154; }

    bool GetFlag() const { return m_flag; }
    void SetFlag(bool flag) { m_flag = flag; }

private:
    bool m_flag = false;
};

} // namespace Tessarine::c4dfile
