#include "sdk/c4dfile/CloudData.h"

#include "sdk/c4dfile/GeContainer.h"
#include "sdk/c4dfile/Host.h"
#include "sdk/c4dfile/HyperFile.h"

#include <cstring>

namespace Tessarine::c4dfile
{

namespace
{

constexpr const char* kCloudSource = "source\\c4d_cloud";

// The byte count of a grid of the given cell counts; -1 for negative sizes
// or a grid beyond what a memory block can hold.
int64_t CloudGridBytesFor(int32_t x, int32_t y, int32_t z)
{
    if (x < 0 || y < 0 || z < 0) return -1;
    // Each factor is at most 2^31, so two of them fit; the third only
    // multiplies a product that already fits a block's length.
    const int64_t plane = (int64_t(x) + 1) * (int64_t(y) + 1);
    if (plane > int64_t(INT32_MAX)) return -1;
    const int64_t bytes = plane * (int64_t(z) + 1);
    return bytes > int64_t(INT32_MAX) ? -1 : bytes;
}

} // namespace

CloudData::~CloudData()
{
    HostFree(m_grid);
}

bool CloudData::Init()
{
    if (m_node != nullptr) {
        GeContainer& data = m_node->GetDataContainer();
        data.SetInt32(2002, 0);
        data.SetFloat(2000, 0.5);
        data.SetFloat(2007, 6000.0);
        data.SetFloat(2003, 1000.0);
        data.SetFloat(2004, 900.0);
        data.SetFloat(2006, 2700.0);
        const double grey = double(0.95f);
        data.SetVector(2005, GeVector(grey, grey, grey));
        data.SetInt32(2011, 0);
        data.SetFloat(2009, 500.0);
        data.SetInt32(2012, 0);
        data.SetFloat(2013, double(0.57f));
        data.SetFloat(2014, double(0.77f));
        data.SetFloat(2016, 0.5);
        data.SetFloat(2017, 1.0);
        data.SetFloat(2018, double(0.8f));
        data.SetVector(2015, GeVector(10.0, 10.0, 10.0));
    }
    m_gridX = kCloudDefaultGridX;
    m_gridY = kCloudDefaultGridY;
    m_gridZ = kCloudDefaultGridZ;
    if (auto* grid = static_cast<uint8_t*>(HostAllocClear(kCloudDefaultGridBytes))) {
        HostFree(m_grid);
        m_grid = grid;
        m_gridBytes = kCloudDefaultGridBytes;
    }
    return true;
}

bool CloudData::SetGridSize(int32_t x, int32_t y, int32_t z)
{
    const int64_t bytes = CloudGridBytesFor(x, y, z);
    if (bytes < 0) return false;
    auto* grid = static_cast<uint8_t*>(HostAllocClear(bytes));
    if (grid == nullptr) return false;
    HostFree(m_grid);
    m_grid = grid;
    m_gridBytes = int32_t(bytes);
    m_gridX = x;
    m_gridY = y;
    m_gridZ = z;
    return true;
}

void CloudData::Write(HyperFile* file)
{
    if (file == nullptr) return;
    file->WriteBool(m_flag ? 1 : 0);
    file->WriteInt32(m_gridX);
    file->WriteInt32(m_gridY);
    file->WriteInt32(m_gridZ);
    file->WriteMemory(m_grid, m_grid != nullptr ? m_gridBytes : 0);
    file->WriteInt32(m_extraA);
    file->WriteInt32(m_extraB);
}

bool CloudData::ReadData(HyperFile* file, int32_t, int32_t level)
{
    HostFree(m_grid);
    m_gridBytes = 0;
    bool gridValid = false;
    if (file != nullptr && level >= 0) {
        int32_t flag = 0;
        file->ReadBool(flag);
        m_flag = flag != 0;
        file->ReadInt32(m_gridX);
        file->ReadInt32(m_gridY);
        file->ReadInt32(m_gridZ);
        void* block = nullptr;
        int32_t length = 0;
        if (file->ReadMemory(block, length)) {
            m_grid = static_cast<uint8_t*>(block);
            m_gridBytes = length;
        }
        gridValid = file->GetError() == 0 && CloudGridBytesFor(m_gridX, m_gridY, m_gridZ) == int64_t(m_gridBytes);
    }
    if (!gridValid) {
        // A grid that does not fit its dimensions would be indexed out of
        // its bounds by whoever reads it: the cloud keeps no grid.
        if (m_grid != nullptr || level >= 0) C4D_REPORT_FAILURE(kCloudSource);
        HostFree(m_grid);
        m_gridBytes = 0;
        m_gridX = m_gridY = m_gridZ = 0;
    }
    if (file != nullptr && level >= 1) {
        file->ReadInt32(m_extraA);
        file->ReadInt32(m_extraB);
    } else {
        m_extraA = -1;
        m_extraB = -1;
    }
    // The owner skips what is left of the chunk.
    return false;
}

bool CloudData::CopyTo(PrivateChunk* destination, int32_t, TransArray*)
{
    auto* dest = dynamic_cast<CloudData*>(destination);
    if (dest == nullptr) return false;
    if (dest == this) return true;
    HostFree(dest->m_grid);
    dest->m_gridBytes = 0;
    dest->m_extraA = m_extraA;
    dest->m_extraB = m_extraB;
    dest->m_flag = m_flag;
    dest->m_gridX = m_gridX;
    dest->m_gridY = m_gridY;
    dest->m_gridZ = m_gridZ;
    if (m_grid == nullptr || m_gridBytes <= 0) return true;
    dest->m_grid = static_cast<uint8_t*>(HostAllocClear(m_gridBytes));
    if (dest->m_grid == nullptr) {
        // Without its bytes the copy keeps no grid at all, never a length
        // that points past an empty block.
        dest->m_gridX = dest->m_gridY = dest->m_gridZ = 0;
        C4D_REPORT_FAILURE(kCloudSource);
        return false;
    }
    std::memcpy(dest->m_grid, m_grid, size_t(m_gridBytes));
    dest->m_gridBytes = m_gridBytes;
    return true;
}

bool CloudGroupData::Init()
{
    if (m_node == nullptr) return true;
    GeContainer& data = m_node->GetDataContainer();
    data.SetFloat(2009, 550.0);
    data.SetFloat(2010, 650.0);
    data.SetFloat(2000, 400.0);
    data.SetFloat(2001, 500.0);
    data.SetFloat(2003, 2600.0);
    data.SetFloat(2004, 2800.0);
    const double grey = double(0.9f);
    data.SetVector(2005, GeVector(grey, grey, grey));
    data.SetVector(2006, GeVector(1.0, 1.0, 1.0));
    data.SetFloat(2007, 2400.0);
    data.SetFloat(2008, 3000.0);
    return true;
}

void CloudGroupData::Write(HyperFile* file)
{
    if (file != nullptr) file->WriteBool(m_flag ? 1 : 0);
}

bool CloudGroupData::ReadData(HyperFile* file, int32_t, int32_t level)
{
    if (file != nullptr && level >= 0) {
        int32_t flag = 0;
        if (file->ReadBool(flag)) m_flag = flag != 0;
    }
    return false;
}

bool CloudGroupData::CopyTo(PrivateChunk* destination, int32_t, TransArray*)
{
    auto* dest = dynamic_cast<CloudGroupData*>(destination);
    if (dest == nullptr) return false;
    dest->m_flag = m_flag;
    return true;
}

} // namespace Tessarine::c4dfile
