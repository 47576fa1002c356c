#pragma once
// The GPU helper that nodes owning a buffer of CloneInstance records embed:
// today the dispatch arguments with which effectors run over such a buffer,
// computed on the GPU from the buffer's count so that no count travels back
// to the CPU.

#include "core/system/Ref.h"

#include <cstdint>

namespace Tessarine::D3D11 {
class DrawIndirectArgumentBuffer;
class GenerateDrawCall;
class StructuredBuffer;
} // namespace Tessarine::D3D11

namespace Tessarine::Fwd {

class CloneHelpers {
public:
    // Threads per group of every clone kernel.
    static constexpr uint32_t kGroupSize = 64;
    // The most records one indirect dispatch covers.
    static constexpr uint32_t kMaxDispatchRecords = 1048576;

    CloneHelpers();
    ~CloneHelpers();
    CloneHelpers(const CloneHelpers&) = delete;
    CloneHelpers& operator=(const CloneHelpers&) = delete;

    // Writes ceil(min(count[0], kMaxDispatchRecords) / 64), 1, 1 into the
    // helper's effector argument buffer (made on first use) and returns it,
    // or null when the device cannot make it. The buffer stays the helper's.
    D3D11::DrawIndirectArgumentBuffer* GetDispatchArguments(D3D11::StructuredBuffer* countBuffer);

private:
    Core::Ref<D3D11::GenerateDrawCall> m_generateDrawCall;
    Core::Ref<D3D11::DrawIndirectArgumentBuffer> m_effectorArguments;
};

} // namespace Tessarine::Fwd
