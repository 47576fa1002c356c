#pragma once
// "Volumetric Lighting": the document side of the volumetric lighting
// node. Its animated values drive the run-time node's envelopes; "Num
// Depth Slices" and "Shader" (an effect replacing the built-in one) go to
// the node as they are. Declared by its catalogue row and rows
// (LightingTypeOf).

#include "fwd/lights/TiledVolumetricLightingNode.h"
#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/lights/LightPropertyNames.h"
#include "fwdfx/lights/LightingTypeOf.h"

#include <cstdint>

namespace Tessarine::FXBase {
class Resource;
}

namespace Tessarine::FwdFX {

// What the apply step hands the run-time node.
struct VolumetricLightingValues {
    int32_t m_numDepthSlices = 200;
    FXBase::Resource* m_shader = nullptr;
};

// A document-side class for values it keeps itself, an apply step of its own.
class FwdTiledVolumetricLightingNode
    : public LightingTypeOf<FwdTiledVolumetricLightingNode, Fwd::TiledVolumetricLightingNode,
                            VolumetricLightingValues> {
public:
    using N = Fwd::TiledVolumetricLightingNode;
    using V = VolumetricLightingValues;
    using Row = FXBase::PropertyRow<N, V>;
    static constexpr const char* kClassId = "46637A3E-B77B-4FFF-B219-4607E7E8E599";
    static constexpr int32_t kColour = 0xAAEEEE;
    static constexpr const char* kAttributes = LightNames::kAttributes;
    static constexpr Row kRows[] = {
            Row::Of(kAttributes, Fwd::kTiledVolumetricLightingNodeParameters, &N::m_sampleDensity),
            Row::Of(kAttributes, Fwd::kTiledVolumetricLightingNodeParameters, &N::m_maxDepthRange),
            Row::Of(kAttributes, Fwd::kTiledVolumetricLightingNodeParameters, &N::m_uniformScattering),
            Row::Of(kAttributes, Fwd::kTiledVolumetricLightingNodeParameters, &N::m_shadowNoise),
            Row::Of(kAttributes, Fwd::kTiledVolumetricLightingNodeParameters, &N::m_smokiness),
            Row::Of(kAttributes, Fwd::kTiledVolumetricLightingNodeParameters, &N::m_smokeScale),
            Row{kAttributes, "Num Depth Slices", "200"}.Keeps(&V::m_numDepthSlices),
            Row{kAttributes, "Shader", "0"}.Keeps(&V::m_shader).Accepts(kShaderResourceTypes),
    };

    void ApplyProperties(FXBase::RuntimeNode* target) override;
    Fwd::TiledVolumetricLightingNode& GetVolumetricNode() { return m_node; }
};

} // namespace Tessarine::FwdFX
