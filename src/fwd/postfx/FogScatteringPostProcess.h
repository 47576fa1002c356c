#pragma once
// "Fog Scattering": exponential height fog with sun in-scattering. Each
// sample of the layer's colour buffer moves towards the fog colour by an
// amount that grows with its distance from the eye and falls with height;
// the fog colour turns towards the sun colour where the view ray looks at
// the sun (given by two angles or by a linked light). The node queues its
// own render job before the pass of type 1 and blends by its "Blend Amount"
// itself. Every instance shares the one effect "FogScatterShader".

#include "fwd/familybase/BasePostProcessNode.h"
#include "scenegraph/NodeInput.h"

namespace Tessarine::Fwd {

class FogScatteringPostProcess : public Scenegraph::WithParameters<FogScatteringPostProcess, BasePostProcessNode> {
public:
    static constexpr const char* kEffectName = "FogScatterShader.fx";
    static constexpr const char* kTechnique = "FogScattering";
    static constexpr int32_t kPriority = 26000;
    static constexpr int32_t kPassType = 1;

    // The values the effect receives, worked out from the node's settings.
    struct Parameters {
        float fogDensity = 0.0f;
        float sunIntensity = 0.0f;
        float sunFalloff = 0.001f;
        float sunDirection[3] = {0, 0, 1};
        float cameraFogHeight = 0.0f;
        float colourSpacePower = 1.0f;
    };

    FogScatteringPostProcess();
    ~FogScatteringPostProcess() override;

    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;
    // Queues the node's job on the pre list of the pass of type 1.
    void Render(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager) override;
    void ApplyPostProcess(RenderContext* context, RenderManager* manager) override;

    // The effect's values for a camera height and the lighting space.
    Parameters ComputeParameters(float cameraHeight, bool linearLighting) const;

    BaseShader* GetOwnEffect() const { return m_ownEffect; }

    Scenegraph::NodeInput m_lightNode{"Light Node", 1};
    float m_fogColour[4] = {1, 1, 1, 1};
    float m_sunColour[4] = {1, 1, 1, 1};
    Scenegraph::Envelope m_fogDensity, m_sunIntensity, m_sunFalloff, m_fogHeightOffset, m_maxDistance,
            m_maxFogIntensity, m_sunHeading, m_sunPitch;

private:
    BaseShader* AcquireOwnEffect();

    BaseShader* m_ownEffect = nullptr; // one reference on the shared effect
};

using FogScatteringPostProcessParameter = Scenegraph::Parameter<FogScatteringPostProcess>;
inline constexpr FogScatteringPostProcessParameter kFogScatteringPostProcessParameters[] = {
        {&FogScatteringPostProcess::m_fogDensity, "Fog Density", "0.2"},
        {&FogScatteringPostProcess::m_sunIntensity, "Sun Intensity", "1"},
        {&FogScatteringPostProcess::m_sunFalloff, "Sun Falloff", "0.5"},
        {&FogScatteringPostProcess::m_fogHeightOffset, "Fog Height Offset"},
        FogScatteringPostProcessParameter{&FogScatteringPostProcess::m_maxDistance, "Max Distance", "300"}.Feeds(
                "MAXDISTANCE"),
        FogScatteringPostProcessParameter{&FogScatteringPostProcess::m_maxFogIntensity, "Max Fog Intensity", "10"}
                .Feeds("MAXFOGINTENSITY"),
        {&FogScatteringPostProcess::m_sunHeading, "Sun Heading"},
        {&FogScatteringPostProcess::m_sunPitch, "Sun Pitch"},
        Scenegraph::Inherited<FogScatteringPostProcess>(&FogScatteringPostProcess::m_blendAmount, "BLENDAMOUNT"),
};
constexpr const auto& ParametersOf(const FogScatteringPostProcess*) { return kFogScatteringPostProcessParameters; }

} // namespace Tessarine::Fwd
