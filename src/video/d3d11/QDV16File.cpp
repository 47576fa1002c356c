#include "video/d3d11/QDV16File.h"

#include "core/system/FileStream.h"
#include "video/d3d11/MovieFrameIndex.h"

namespace Tessarine::D3D11 {

QDV16File::QDV16File() = default;

QDV16File::~QDV16File() = default;

bool QDV16File::Open(const char* path, int32_t, bool diskOnly)
{
    if (!path) return false;
    const bool inMemory = Core::g_currentZipFile != nullptr && !diskOnly;
    if (!(inMemory ? m_reader.OpenInMemory(path) : m_reader.OpenStreaming(path))) return false;
    m_width = int32_t(m_reader.GetWidth());
    m_height = int32_t(m_reader.GetHeight());
    m_frameCount = int32_t(m_reader.GetFrameCount());
    m_frameRate = float(m_reader.GetFrameRate());
    m_currentFrame = 0;
    return true;
}

bool QDV16File::SetFrame(float frame, float, float, bool loop)
{
    m_currentFrame = TruncatedFrameIndex(frame, m_frameCount, loop);
    return true;
}

} // namespace Tessarine::D3D11
