/*
 * Hands opening to a shared helper together with the reader and this video, then answers frame
 * requests by arithmetic alone, so SetFrame always reports success.
 */
#include "video/d3d11/QDV16File.h"

#include "core/system/FileStream.h"
#include "video/d3d11/MovieFrameIndex.h"

namespace Tessarine::D3D11 {

QDV16File::QDV16File() = default;

QDV16File::~QDV16File() = default;

bool QDV16File::Open(const char* path, int32_t, bool diskOnly)
{
    return OpenCompressedMovie(m_reader, path, diskOnly, *this);
}

bool QDV16File::SetFrame(float frame, float, float, bool loop)
{
    m_currentFrame = TruncatedFrameIndex(frame, m_frameCount, loop);
    return true;
}

} // namespace Tessarine::D3D11
