#pragma once
// The instances a cloner draws in one call: the clone transform of the
// instance being set up (with its previous value and inverse transpose) and
// the per-instance buffers shaders read (transforms, inverse transposes,
// colours, previous transforms), borrowed from the render-target cache.

#include "core/math/Matrix44.h"

#include <cstdint>

namespace Tessarine::D3D11 {
class StructuredBuffer;
}

namespace Tessarine::Fwd {

struct CloneInstanceContext {
    CloneInstanceContext() { Reset(); }
    // Forgets the buffers without returning them; matrices identity.
    void Reset();
    // Returns every held buffer to the cache; matrices identity.
    void Release();
    // Borrows the buffers for the instance count (nothing when the
    // transform buffer is held already); false when the cache has none.
    bool AllocateBuffers(uint32_t instances, bool colours, bool previousTransforms);
    // m_inverseTranspose = transpose of the inverse of m_transform.
    void UpdateInverseTranspose();

    Core::Matrix44 m_transform;
    Core::Matrix44 m_previousTransform;
    Core::Matrix44 m_inverseTranspose;
    D3D11::StructuredBuffer* m_transformBuffer;            // 64 bytes per instance, with a counter
    D3D11::StructuredBuffer* m_inverseTransposeBuffer;     // 64 bytes per instance
    D3D11::StructuredBuffer* m_colourBuffer;               // 16 bytes per instance, optional
    D3D11::StructuredBuffer* m_argumentBuffer;             // 4 elements of 4 bytes
    D3D11::StructuredBuffer* m_previousTransformBuffer;    // 64 bytes per instance, optional
    D3D11::StructuredBuffer* m_indexBuffer;                // 4 bytes per instance
};

} // namespace Tessarine::Fwd
