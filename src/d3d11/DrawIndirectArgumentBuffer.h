#pragma once
// The arguments of one indirect draw or dispatch, filled on the GPU so that
// a count produced by a GPU pass never travels to the CPU. Kinds (words of
// 32 bits, defaults):
//   0 draw instanced          vertices per instance, instances, start vertex,
//                             start instance                    (0, 1, 0, 0)
//   1 draw indexed instanced  indices per instance, instances, start index,
//                             base vertex, start instance, 3 padding words
//                                                   (0, 1, 0, 0, 0, 0, 0, 0)
//   2 dispatch                groups x, y, z, 1 padding word    (0, 1, 1, 0)
// The GPU writes the words into a structured twin (GenerateDrawCall);
// UpdateCountBuffer copies the twin into the argument buffer. Below feature
// level 11_0 only the twin exists and the calls report "not created".

#include "core/renderer/RenderDeviceListener.h"
#include "core/system/RefCounter.h"

#include <cstdint>

namespace Tessarine::Platform::Gpu {
class Buffer;
class Context;
} // namespace Tessarine::Platform::Gpu

namespace Tessarine::D3D11 {

class GenerateDrawCall;
class StructuredBuffer;

class DrawIndirectArgumentBuffer : public Core::RenderDeviceListener, public Core::RefCounter {
public:
    enum Kind : int32_t { kDrawInstanced = 0, kDrawIndexedInstanced = 1, kDispatch = 2 };

    // Makes the generator and follows the render device.
    DrawIndirectArgumentBuffer();

    bool OnLostDevice() override { return true; }
    bool OnResetDevice() override { return true; }
    void OnEndFrame() override {}

    // The words of a kind; 0 for a kind that does not exist.
    static uint32_t WordCount(int32_t kind);

    // Initial words (the kind's word count of them) or the kind's defaults.
    // A second call, or a kind that does not exist, is refused.
    bool Create(int32_t kind, const void* initialWords = nullptr);
    // Copies an append buffer's hidden counter into the first word, or
    // without one the whole twin into the argument buffer.
    bool UpdateCountBuffer(StructuredBuffer* appendBuffer = nullptr);

    // The indirect call of the buffer's kind at byte offset 0; a buffer of
    // another kind is refused with a warning.
    bool DrawInstances();
    bool DrawIndexedInstances();
    bool Dispatch();
    // The indexed draw without the kind check and the dummy dispatch.
    bool DrawIndexedInstancesUnchecked();

    int32_t GetKind() const { return m_kind; }
    Platform::Gpu::Buffer* GetArgumentBuffer() const { return m_argumentBuffer; }
    StructuredBuffer* GetTwin() const { return m_twin; }
    GenerateDrawCall* GetGenerator() const { return m_generator; }

protected:
    ~DrawIndirectArgumentBuffer() override;

private:
    // The context when the buffer is of the kind (any kind for -1) and
    // created; else null after the warning or the error.
    Platform::Gpu::Context* ReadyFor(int32_t kind, const char* warning, const char* error);

    Platform::Gpu::Buffer* m_argumentBuffer = nullptr;
    StructuredBuffer* m_twin = nullptr;
    int32_t m_kind = 0;
    GenerateDrawCall* m_generator = nullptr;
};

} // namespace Tessarine::D3D11
