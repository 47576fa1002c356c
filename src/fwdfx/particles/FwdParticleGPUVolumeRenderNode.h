#pragma once
// "Volume Renderer": the document side of the particle volume renderer.
// "Resolution" is the voxel grid's edge (256, 512 or 1024; other values
// take the nearest); the colours, alphas, voxel size and fog settle how
// the medium looks. The grid is placed by the renderer's "Bounding Box"
// input and lit by its "Light Node".

#include "fwd/particles/ParticleGPUVolumeRenderNode.h"
#include "fwdfx/particles/FwdParticleGPURenderNodeBase.h"

namespace Tessarine::FwdFX {

struct VolumeRendererValues : ParticleRendererValues {
    int32_t m_resolution = 512;
    float m_particleColour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float m_absorptionColour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float m_fogColour[4] = {0.0f, 0.0f, 0.0f, 0.0f};
};

// A class of its own: its own apply step for the resources and values it keeps.
class FwdParticleGPUVolumeRenderNode
    : public ParticleRendererTypeOf<FwdParticleGPUVolumeRenderNode, Fwd::ParticleGPUVolumeRenderNode,
                                    VolumeRendererValues> {
public:
    using R = Fwd::ParticleGPUVolumeRenderNode;
    using V = VolumeRendererValues;
    static constexpr const char* kClassId = "A7FE98A0-0606-4d49-B167-C418D6465CAD";
    static constexpr const char* kResolution = "Resolution";
    static constexpr FXBase::PropertyChoice kResolutions[] = {{256, "256"}, {512, "512"}, {1024, "1024"}};
    static constexpr int32_t kColour = FXBase::PropertyRequest::WIDGET_COLOUR;
    static constexpr const auto& kOwn = Fwd::kParticleGPUVolumeRenderNodeParameters;
    static constexpr Row kRows[] = {
            ShaderRow<Row>(),
            Row{kAttributes, kResolution, "512"}.Keeps(&V::m_resolution).NumberedChoices(kResolutions),
            Row{kAttributes, "Colour", "1,1,1,1"}.Keeps(&V::m_particleColour).Widget(kColour),
            Row::Of(kAttributes, kOwn, &R::m_particleSize).Default("1.0"),
            ParticleAlphaRow<Row>(kOwn, &R::m_particleAlpha),
            Row::Of(kAttributes, kOwn, &R::m_shadowAlpha).Default("1.0"),
            Row{kAttributes, "Absorbtion Colour", "1,1,1,1"}.Keeps(&V::m_absorptionColour).Widget(kColour),
            Row::Of(kAttributes, kOwn, &R::m_rotationRandomness),
            LuminanceRandomnessRow<Row>(),
            Row::Of(kAttributes, kOwn, &R::m_motionBlurAmount),
            Row::Of(kAttributes, kOwn, &R::m_voxelSize),
            Row{kAttributes, "Cast Shadows", "0"}.Copies(&R::m_castShadows).NumberedChoices(kNoYesChoices),
            Row::Of(kAttributes, kOwn, &R::m_fogNearDistance),
            Row::Of(kAttributes, kOwn, &R::m_fogRange),
            Row{kAttributes, "Fog Colour", "0,0,0,0"}.Keeps(&V::m_fogColour).Widget(kColour),
    };

    // The rows, the active effect, the resolution (an unlisted one logged)
    // and the three colours.
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    R& GetVolumeRenderer() { return m_node; }
};

} // namespace Tessarine::FwdFX
