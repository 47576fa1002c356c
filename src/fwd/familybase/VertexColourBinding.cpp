/*
 * Chooses by element size which of a kernel's two colour buffers receives the data.
 */
#include "fwd/familybase/VertexColourBinding.h"

#include "d3d11/StructuredBuffer.h"
#include "fwd/familybase/ObjectComputePass.h"

namespace Tessarine::Fwd {

VertexColourLayout VertexColourLayoutOf(const D3D11::StructuredBuffer* colours)
{
    const uint32_t size = colours ? colours->GetElementSize() : 0;
    return size == 4 ? VertexColourLayout::kPackedWords : size == 16 ? VertexColourLayout::kFloat4 : VertexColourLayout::kNone;
}

VertexColourLayout BindVertexColours(BaseShader* effect, const char* wordSemantic, const char* float4Semantic,
                                     D3D11::StructuredBuffer* colours)
{
    const VertexColourLayout layout = VertexColourLayoutOf(colours);
    // Both semantics are bound on each call, so no buffer from an earlier object stays behind. A
    // 16-byte element puts null in the word slot; a 12-byte one puts null in both.
    ObjectCompute::Bind(effect, wordSemantic, layout == VertexColourLayout::kPackedWords ? colours : nullptr);
    ObjectCompute::Bind(effect, float4Semantic, layout == VertexColourLayout::kFloat4 ? colours : nullptr);
    return layout;
}

} // namespace Tessarine::Fwd
