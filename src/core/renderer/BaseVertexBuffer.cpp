/*
 * Swaps and frees the CPU copy, its recorded size always replaced along with it.
 */
#include "core/renderer/BaseVertexBuffer.h"

#include "platform/os/MemoryPages.h"

namespace Tessarine::Core {

BaseVertexBuffer::~BaseVertexBuffer() { Platform::Os::DeleteBytesWithPages(m_data, m_dataBytes); }

void BaseVertexBuffer::SetData(uint8_t* data, bool freeOld)
{
    if (m_data && freeOld && m_data != data) Platform::Os::DeleteBytesWithPages(m_data, m_dataBytes);
    m_data = data;
    m_dataBytes = 0;
}

void BaseVertexBuffer::SetOwnedData(uint8_t* data, size_t bytes)
{
    SetData(data, true);
    // Must follow SetData, which zeroes the size; a null block keeps 0.
    m_dataBytes = data ? bytes : 0;
}

} // namespace Tessarine::Core
