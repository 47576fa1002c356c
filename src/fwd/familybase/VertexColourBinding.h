#pragma once
// Vertex colours reach deformers in two layouts: packed 32-bit words (red in
// the lowest byte; objects) and float4 records (the geometry nodes). The
// kernels declare one buffer of each; this binds the given buffer to the
// one that matches its element size and clears the other.

#include <cstdint>

namespace Tessarine::D3D11 {
class StructuredBuffer;
}

namespace Tessarine::Fwd {

class BaseShader;

enum class VertexColourLayout : int32_t { kNone = 0, kPackedWords = 1, kFloat4 = 2 };

// The layout of a vertex-colour buffer by its element size (4: packed words,
// 16: float4 records); none for a missing buffer or another size.
VertexColourLayout VertexColourLayoutOf(const D3D11::StructuredBuffer* colours);

// A buffer of another element size is bound to neither.
VertexColourLayout BindVertexColours(BaseShader* effect, const char* wordSemantic, const char* float4Semantic,
                                     D3D11::StructuredBuffer* colours);

} // namespace Tessarine::Fwd
