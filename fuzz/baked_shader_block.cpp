// Fuzz target: the "Baked Shader" block a procedural emitter stores in a
// project (source text length, compiled size, text, bytes): read, and when
// accepted, its parts checked to lie inside the input.

#include "MemoryInput.h"

#include "fwdfx/particles/FwdParticleGPUProceduralEmitterNode.h"

#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QuietLogs();
    if (size > 0xFFFFFFFFu) return 0;
    const char* text = nullptr;
    const uint8_t* bytes = nullptr;
    uint32_t count = 0;
    using Node = Tessarine::FwdFX::FwdParticleGPUProceduralEmitterNode;
    if (!Node::ReadBakedShaderBlock(data, uint32_t(size), text, bytes, count)) return 0;
    const size_t length = std::strlen(text);
    const auto* end = data + size;
    if (reinterpret_cast<const uint8_t*>(text) + length >= end || bytes + count > end) std::abort();
    return 0;
}
