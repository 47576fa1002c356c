#include "core/renderer/BaseVertexBuffer.h"

namespace Tessarine::Core {

BaseVertexBuffer::~BaseVertexBuffer() { delete[] m_data; }

void BaseVertexBuffer::SetData(uint8_t* data, bool freeOld)
{
    if (m_data && freeOld && m_data != data) delete[] m_data;
    m_data = data;
}

} // namespace Tessarine::Core
