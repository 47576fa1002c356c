#pragma once
// A vertex buffer with an optional CPU copy of its data (a block allocated
// with new[], freed with the buffer).

#include "core/system/RefCounter.h"

#include <cstddef>
#include <cstdint>

namespace Tessarine::Core {

class BaseVertexBuffer : public RefCounter {
public:
    BaseVertexBuffer() = default;
    ~BaseVertexBuffer() override;

    virtual uint32_t GetSize() = 0; // bytes

    // Holds the new block. With freeOld the block held before is freed;
    // without, it is left to the caller.
    void SetData(uint8_t* data, bool freeOld);
    // Holds a block of `bytes`, the one held before freed: a block of known
    // size goes with its pages given back to the system.
    void SetOwnedData(uint8_t* data, size_t bytes);
    uint8_t* GetData() const { return m_data; }

protected:
    uint8_t* m_data = nullptr;
    size_t m_dataBytes = 0; // 0: not known
};

} // namespace Tessarine::Core
