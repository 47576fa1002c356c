#pragma once
// Per-object draw options carried in the render context: growth times,
// subdivision distances, material indices, clone UV deltas, UV output and
// the material-select values. Reset at every frame start.

#include "core/math/Matrix44.h"

#include <cstdint>

namespace Tessarine::Scenegraph {

struct ObjectDrawSettings {
    ObjectDrawSettings() { Reset(); }

    void Reset();

    float m_growTime;
    float m_growBackTime;
    float m_maxSubdivisionDistance;
    float m_minSubdivisionDistance;
    int32_t m_materialIndex;
    int32_t m_materialIndex2;
    // Object switches: lit, casts shadows, culling enabled, hidden from the
    // camera (drawn into depth and shadows only), shadows only.
    uint8_t m_options[5];
    float m_scaleFactor;
    const void* m_materialList;
    float m_cloneUVScaleDelta[2];
    float m_cloneUVOffsetDelta[2];
    float m_cloneUVCropDelta[4];
    uint32_t m_cloneUVDeltaStride;
    float m_uvOutputScale[2];
    float m_uvOutputOffset[2];
    int32_t m_colourUVChannel;
    int32_t m_diffuseUVChannel;
    const void* m_materialSelectTexture;
    float m_materialSelectThreshold;
    float m_materialSelectHardness;
    Core::Matrix44 m_materialSelectFalloff;
    float m_materialSelectFalloffPower;
    int32_t m_materialSelectFalloffMode;
};

} // namespace Tessarine::Scenegraph
