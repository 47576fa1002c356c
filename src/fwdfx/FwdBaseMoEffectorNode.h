#pragma once
// The base of the cloner effector node types: a transform of its own (from
// FwdBaseNode) plus what every effector shares: how strongly it acts
// ("Blend Amount"), in which space, and its falloff, the region in which
// its effect fades. The quantise and colour-ramp effectors start with an
// infinite falloff, the others with a sphere.

#include "fwdfx/FwdBaseNode.h"

namespace Tessarine::FwdFX {

class FwdBaseMoEffectorNode : public FwdBaseNode {
public:
    enum FalloffMode { FALLOFF_INFINITE = 0, FALLOFF_BOX = 1, FALLOFF_LINEAR = 5, FALLOFF_SPHERE = 6, FALLOFF_PROCEDURAL = 9 };

    // Unlike FwdBaseNode, the node is named with the display name.
    FwdBaseMoEffectorNode(const char* displayName, bool infiniteFalloff);
    ~FwdBaseMoEffectorNode() override;

    bool DescribeProperty(FXBase::PropertyRequest& request) override;

protected:
    int32_t m_space = 0;
    int32_t m_falloffMode = FALLOFF_SPHERE;
    int32_t m_linearFalloffAxis = 0;
    float m_falloff = 10.0f;
    float m_innerFalloff = 0.0f;
    float m_falloffPower = 1.0f;
    int32_t m_invertFalloff = 0;
    float m_falloffSize[3] = {1, 1, 1};
    float m_blendAmount = 1.0f;
};

} // namespace Tessarine::FwdFX
