/*
 * Owns the CPU copy of the index data, freeing it on replacement and destruction with its recorded
 * size.
 */
#include "core/renderer/BaseIndexBuffer.h"

#include "platform/os/MemoryPages.h"

namespace Tessarine::Core {

BaseIndexBuffer::~BaseIndexBuffer() { Platform::Os::DeleteBytesWithPages(m_data, m_dataBytes); }

void BaseIndexBuffer::SetData(uint8_t* data)
{
    // Handing in the block already held must not free it.
    if (m_data != data) Platform::Os::DeleteBytesWithPages(m_data, m_dataBytes);
    m_data = data;
    m_dataBytes = 0;
}

void BaseIndexBuffer::SetOwnedData(uint8_t* data, size_t bytes)
{
    SetData(data);
    // Must follow SetData, which zeroes the size.
    m_dataBytes = data ? bytes : 0;
}

} // namespace Tessarine::Core
