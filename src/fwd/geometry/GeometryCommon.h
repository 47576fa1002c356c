#pragma once
// What several geometry sources of this folder define alike, once: the
// folder's sources compile in shared batches, where two file-local copies
// of one name break the build whenever the batch borders move.

#include "d3d11/ShaderParam.h"
#include "d3d11/StructuredBuffer.h"
#include "fwd/render/BaseShader.h"

#include <cstdint>

namespace Tessarine::Fwd {

// The kinds a generated geometry's material input accepts: a material and a
// multi-material select.
inline constexpr uint32_t kMaterialTypeIds[] = {1667, 1871};

// Sets an unsigned effect variable by its semantic; a variable the effect
// lacks is left alone.
inline void SetUInt(BaseShader* shader, const char* semantic, uint32_t value)
{
    if (D3D11::ShaderParam* p = shader->GetVariableBySemantic(semantic)) p->SetUInt(value);
}

// Drops the buffer's reference and forgets it.
inline void ReleaseBuffer(D3D11::StructuredBuffer*& buffer)
{
    if (buffer) buffer->Release();
    buffer = nullptr;
}

} // namespace Tessarine::Fwd
