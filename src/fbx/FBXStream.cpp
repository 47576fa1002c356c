#include "fbx/FBXStream.h"

#include "core/system/Stream.h"

namespace Tessarine::TessarineFBX
{

bool FBXStream::Open(void*)
{
    m_stream.Seek(0, 0);
    return true;
}

bool FBXStream::Close()
{
    m_stream.Seek(0, 0);
    return true;
}

bool FBXStream::Reset()
{
    m_stream.Seek(0, 0);
    return true;
}

size_t FBXStream::Read(void* buffer, size_t size)
{
    return size_t(m_stream.Read(buffer, size));
}

int FBXStream::Seek(int64_t offset, int origin)
{
    m_stream.Seek(offset, origin == 0 ? 0 : origin == 1 ? 1 : 2);
    return 0;
}

int64_t FBXStream::GetPosition() const
{
    return int64_t(m_stream.Tell());
}

void FBXStream::SetPosition(int64_t position)
{
    m_stream.Seek(position, 0);
}

} // namespace Tessarine::TessarineFBX
