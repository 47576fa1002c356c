// One render record of the point renderer (52 bytes), written by
// "GenerateRenderParticles" and read by its cull and draw passes. Every
// member is a 32-bit scalar so that the storage-buffer and structured-buffer
// layouts agree (stride 52 on both sides). Groups of four half floats use
// the packed half4 layout (x, z in the first word, y, w in the second).
#ifndef PARTICLE_POINT_RECORD_H
#define PARTICLE_POINT_RECORD_H

#ifdef __cplusplus
#include <cstdint>
namespace Tessarine::Fwd::ShaderShared {
using uint = uint32_t;
#endif

struct ParticlePointRecord {
    float m_positionX; // world space: position + displacement, times the world matrix
    float m_positionY;
    float m_positionZ;
    uint m_sizeXY;            // width (low half), height (high half)
    uint m_colour0;           // r, b
    uint m_colour1;           // g, alpha
    uint m_normalRotation0;   // normal x, normal z
    uint m_normalRotation1;   // normal y, rotation (radians)
    uint m_velocityDof0;      // view-space motion x, z
    uint m_velocityDof1;      // motion y, depth-of-field blur
    uint m_uvScaleBias0;      // scale u, bias u
    uint m_uvScaleBias1;      // scale v, bias v
    uint m_originalIndex;     // the particle slot
};

#ifdef __cplusplus
static_assert(sizeof(ParticlePointRecord) == 52);
} // namespace Tessarine::Fwd::ShaderShared
#endif

#endif
