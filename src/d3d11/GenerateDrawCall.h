#pragma once
// Fills the words of a DrawIndirectArgumentBuffer on the GPU from a count
// held in a structured buffer, a raw buffer or an append buffer's hidden
// counter: one single-thread compute pass writes the words into the
// buffer's twin, which is then copied into its argument buffer. With n the
// count clamped to the maximum:
//   dispatches  ceil(n / elements per group), 1, 1
//   draws       n × per element, 1, 0, 0 (and a fifth 0 for indexed draws)
//   instanced   per-instance count, n × per element, 0, 0 (, 0)
// Arguments marked "ignored" are accepted from callers and not used. All
// instances share one effect; without it the generators do nothing.

#include "core/renderer/RenderDeviceListener.h"
#include "core/system/RefCounter.h"

#include <cstdint>

namespace Tessarine::D3D11 {

class DrawIndirectArgumentBuffer;
class RawBuffer;
class Shader;
class StructuredBuffer;

class GenerateDrawCall : public Core::RenderDeviceListener, public Core::RefCounter {
public:
    static constexpr uint32_t kMaxDrawElements = 16777216;

    GenerateDrawCall();

    bool OnLostDevice() override { return true; }
    bool OnResetDevice() override { return true; }
    void OnEndFrame() override {}

    void GenerateDispatch(DrawIndirectArgumentBuffer* target, StructuredBuffer* count, uint32_t elementIndex,
                          uint32_t elementsPerGroup, uint32_t maxElements);
    // count A[0] × count B[0] elements, 64 per group, at most 4,194,304.
    void GenerateDispatch2(DrawIndirectArgumentBuffer* target, StructuredBuffer* countA, StructuredBuffer* countB,
                           uint32_t ignored1 = 0, uint32_t ignored2 = 0, uint32_t ignored3 = 0);
    // count[0] × factor elements.
    void GenerateDispatch2Literal(DrawIndirectArgumentBuffer* target, StructuredBuffer* count, uint32_t factor,
                                  uint32_t ignored, uint32_t elementsPerGroup, uint32_t maxElements);
    void GenerateDispatchRaw(DrawIndirectArgumentBuffer* target, RawBuffer* count, uint32_t ignored,
                             uint32_t elementsPerGroup, uint32_t maxElements);
    // The append buffer's hidden counter, through a borrowed raw buffer.
    void GenerateDispatchRaw(DrawIndirectArgumentBuffer* target, StructuredBuffer* appendBuffer, uint32_t ignored,
                             uint32_t elementsPerGroup, uint32_t maxElements);
    void GenerateDraw(DrawIndirectArgumentBuffer* target, StructuredBuffer* count, uint32_t ignored1,
                      uint32_t verticesPerElement, uint32_t ignored2 = 0);
    void GenerateDrawRaw(DrawIndirectArgumentBuffer* target, RawBuffer* count, uint32_t ignored1,
                         uint32_t verticesPerElement, uint32_t ignored2 = 0);
    // Six vertices per element of the append buffer's hidden counter.
    void GenerateDrawRaw(DrawIndirectArgumentBuffer* target, StructuredBuffer* appendBuffer, uint32_t ignored1 = 0,
                         uint32_t ignored2 = 0);
    void GenerateDrawIndexed(DrawIndirectArgumentBuffer* target, StructuredBuffer* count, uint32_t elementIndex,
                             uint32_t indicesPerElement, uint32_t maxElements);
    // Six indices per element.
    void GenerateDrawIndexedRaw(DrawIndirectArgumentBuffer* target, RawBuffer* count, uint32_t ignored1 = 0,
                                uint32_t ignored2 = 0, uint32_t ignored3 = 0);
    void GenerateDrawInstanced(DrawIndirectArgumentBuffer* target, StructuredBuffer* count, uint32_t ignored1,
                               uint32_t vertexCount, uint32_t ignored2 = 0);
    void GenerateDrawIndexedInstanced(DrawIndirectArgumentBuffer* target, StructuredBuffer* count, uint32_t ignored1,
                                      uint32_t indexCount, uint32_t ignored2 = 0);
    // The per-instance count from indexCount[0].
    void GenerateDrawInstancedIndexCountBuffer(DrawIndirectArgumentBuffer* target, StructuredBuffer* count,
                                               uint32_t ignored1, StructuredBuffer* indexCount,
                                               uint32_t ignored2 = 0);
    void GenerateDrawIndexedInstancedIndexCountBuffer(DrawIndirectArgumentBuffer* target, StructuredBuffer* count,
                                                      uint32_t ignored1, StructuredBuffer* indexCount,
                                                      uint32_t ignored2 = 0);
    // output[0] := min(count A[0] × count B[0], 1,048,576); no argument buffer.
    void MultiplyCount(StructuredBuffer* output, StructuredBuffer* countA, StructuredBuffer* countB,
                       uint32_t ignored1 = 0, uint32_t ignored2 = 0);
    // A harmless dispatch into a borrowed buffer, issued after every
    // indirect draw.
    void DummyDispatch();

protected:
    ~GenerateDrawCall() override;

private:
    // The variables of one generator; unset buffers are unbound.
    struct Inputs {
        StructuredBuffer* count = nullptr;
        StructuredBuffer* count2 = nullptr;
        RawBuffer* rawCount = nullptr;
        StructuredBuffer* indexCount = nullptr;
        uint32_t elementIndex = 0;
        uint32_t elementsPerGroup = 1;
        uint32_t maxElements = kMaxDrawElements;
        uint32_t numIndices = 0;
        uint32_t countValue = 0;
    };
    static Inputs Counted(StructuredBuffer* count, uint32_t perElement, uint32_t maxElements = kMaxDrawElements,
                          uint32_t elementIndex = 0);
    static Inputs RawCounted(RawBuffer* count, uint32_t perElement, uint32_t maxElements = kMaxDrawElements);
    // The instanced draws: one per counted element, each of `perInstance`
    // vertices or indices, or of the first word of `perInstanceBuffer`.
    void Instanced(DrawIndirectArgumentBuffer* target, const char* technique, StructuredBuffer* count,
                   uint32_t perInstance, StructuredBuffer* perInstanceBuffer);
    // Sets the inputs, runs the technique into the target's twin and copies
    // the twin into the target's argument buffer.
    void Generate(DrawIndirectArgumentBuffer* target, const char* technique, const Inputs& inputs);
    void SetInputs(const Inputs& inputs);
    // Runs `run` with a borrowed raw buffer holding the append buffer's
    // hidden counter in its first word.
    template <class Run>
    void WithAppendCount(StructuredBuffer* appendBuffer, Run run);

    Shader* m_shader = nullptr;
};

} // namespace Tessarine::D3D11
