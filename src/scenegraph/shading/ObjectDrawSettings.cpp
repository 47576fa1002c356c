/*
 * Sets all draw settings to their defaults; the constructor relies on this because the members
 * have no initialisers, so a new member needs a line here.
 */
#include "scenegraph/shading/ObjectDrawSettings.h"

namespace Tessarine::Scenegraph {

void ObjectDrawSettings::Reset()
{
    m_growTime = 0.0f;
    m_growBackTime = 0.0f;
    m_maxSubdivisionDistance = 10.0f;
    m_minSubdivisionDistance = 0.0f;
    m_materialIndex = 0;
    m_materialIndex2 = -1;
    // The switches start at 0, lit and culling included.
    for (uint8_t& o : m_options)
        o = 0;
    m_scaleFactor = 1.0f;
    m_materialList = nullptr;
    for (int i = 0; i < 2; ++i) {
        m_cloneUVScaleDelta[i] = 0.0f;
        m_cloneUVOffsetDelta[i] = 0.0f;
        // Scale 1 with offset 0 leaves output UVs unchanged.
        m_uvOutputScale[i] = 1.0f;
        m_uvOutputOffset[i] = 0.0f;
    }
    for (float& c : m_cloneUVCropDelta)
        c = 0.0f;
    m_cloneUVDeltaStride = 0x10000000u;
    m_colourUVChannel = 0;
    m_diffuseUVChannel = 0;
    m_materialSelectTexture = nullptr;
    m_materialSelectThreshold = 0.0f;
    m_materialSelectHardness = 10.0f;
    m_materialSelectFalloff.SetIdentity();
    m_materialSelectFalloffPower = 1.0f;
    m_materialSelectFalloffMode = 0;
}

} // namespace Tessarine::Scenegraph
