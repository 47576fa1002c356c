/*
 * Plays a movie whose frames decompress to BC1 blocks, which go to the texture pair without being
 * turned into pixels. Open sizes a block buffer from the movie's dimensions; SetFrame decodes into
 * that buffer first and touches the textures only once decoding has worked.
 */
#include "video/d3d11/DXVFile.h"

#include "core/system/FileStream.h"
#include "core/system/LogMessage.h"
#include "d3d11/Texture.h"
#include "video/d3d11/MovieFrameIndex.h"

#include <new>

namespace Tessarine::D3D11 {

DXVFile::DXVFile() = default;

DXVFile::~DXVFile() = default;

bool DXVFile::Open(const char* path, int32_t, bool diskOnly)
{
    if (!OpenCompressedMovie(m_reader, path, diskOnly, *this)) return false;
    // BC1 stores each 4 x 4 pixel block in 8 bytes, and partly covered blocks count whole: a width
    // of 1918 gives 480 blocks, or 3840 bytes per row.
    const size_t blockRowBytes = size_t((m_width + 3) / 4) * 8;
    try {
        m_blocks.assign(blockRowBytes * size_t((m_height + 3) / 4), 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return m_textures.Create(uint32_t(m_width), uint32_t(m_height), Platform::Gpu::FORMAT_BC1_UNORM);
}

bool DXVFile::SetFrame(float frame, float, float, bool loop)
{
    if (!m_textures.IsCreated()) {
        TESS_LOG(2, "Avi", "false") << "invalid movieResource";
        return false;
    }
    const int32_t index = TruncatedFrameIndex(frame, m_frameCount, loop);
    const uint32_t blockRowBytes = uint32_t((m_width + 3) / 4) * 8;
    if (!m_reader.DecodeFrame(m_blocks.data(), blockRowBytes, index)) {
        TESS_LOG(2, "Avi", "false") << "unable to get movieFrame";
        return false;
    }
    // Rows here are rows of blocks, so a height of 1080 means 270 of them.
    if (!m_textures.WriteFrame(m_blocks.data(), blockRowBytes, blockRowBytes, uint32_t((m_height + 3) / 4)))
        return false;
    m_currentFrame = index;
    return true;
}

Core::BaseTexture* DXVFile::GetTexture()
{
    return m_textures.GetFront();
}

Core::BaseTexture* DXVFile::GetBackTexture()
{
    return m_textures.GetBack();
}

} // namespace Tessarine::D3D11
