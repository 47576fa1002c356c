#pragma once
// An index buffer with an optional CPU copy of its data (a block allocated
// with new[], freed with the buffer).

#include "core/system/RefCounter.h"

#include <cstddef>
#include <cstdint>

namespace Tessarine::Core {

class BaseIndexBuffer : public RefCounter {
public:
    BaseIndexBuffer() = default;
    ~BaseIndexBuffer() override;

    virtual uint32_t GetSize() = 0; // bytes

    // Frees the block held before, then holds the new one.
    void SetData(uint8_t* data);
    // As BaseVertexBuffer::SetOwnedData.
    void SetOwnedData(uint8_t* data, size_t bytes);
    uint8_t* GetData() const { return m_data; }

protected:
    uint8_t* m_data = nullptr;
    size_t m_dataBytes = 0; // 0: not known
};

} // namespace Tessarine::Core
