#pragma once
// "Radial Blur": light rays streaming towards a centre. The image above
// "Threshold" is smeared towards the centre (the world position of the node
// linked to "Transform Controller", else the middle of the screen) in six
// passes of growing reach, and the result times "Intensity" is blended over
// the image. Every instance shares the effect "RadialBlurShader".

#include "fwd/familybase/ImageNodeInput.h"
#include "fwd/familybase/BasePostProcessNode.h"
#include "scenegraph/NodeInput.h"
#include "scenegraph/NodeTypeDeclaration.h"

#include <cstdint>

namespace Tessarine::Fwd {

class RadialBlurPostProcess : public Scenegraph::WithParameters<RadialBlurPostProcess, BasePostProcessNode> {
public:
    static constexpr const char* kEffectName = "RadialBlurShader.fx";
    static constexpr int32_t kPassCount = 6;

    RadialBlurPostProcess();
    ~RadialBlurPostProcess() override;

    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;
    void ApplyPostProcess(RenderContext* context, RenderManager* manager) override;
    void ProcessColourBuffer(D3D11::RenderTarget*& colourBuffer, RenderContext* context) override;

    // BLURCENTREPOSITION: (x, -y) of the first linked node's world
    // position, (0, 0) without one.
    void GetBlurCentre(float out[2]) const;

    ImageNodeInput m_glowMaskImage{"Glow Mask Image", 1000};
    Scenegraph::NodeInput m_affectedObjects{"Affected Objects", 1000};
    Scenegraph::NodeInput m_transformController{"Transform Controller", 1000};
    Scenegraph::Envelope m_intensity, m_blurScale, m_threshold;

private:
    BaseShader* AcquireOwnEffect();

    BaseShader* m_ownEffect = nullptr; // one reference on the shared effect
};

using RadialBlurPostProcessParameter = Scenegraph::Parameter<RadialBlurPostProcess>;
inline constexpr RadialBlurPostProcessParameter kRadialBlurParameters[] = {
        RadialBlurPostProcessParameter{&RadialBlurPostProcess::m_intensity, "Intensity", "1"}.Feeds("INTENSITY"),
        RadialBlurPostProcessParameter{&RadialBlurPostProcess::m_blurScale, "Blur Scale", "1"}.Feeds("BLURSCALE"),
        RadialBlurPostProcessParameter{&RadialBlurPostProcess::m_threshold, "Threshold"}.Feeds("THRESHOLD"),
};
constexpr const auto& ParametersOf(const RadialBlurPostProcess*) { return kRadialBlurParameters; }

// Named "Radial Blur"; its description is "Radial Blur Post Process Node".
struct RadialBlurPostProcessType : Scenegraph::NodeTypeDeclaration<RadialBlurPostProcess> {
    using N = RadialBlurPostProcess;
    static constexpr Scenegraph::NodeTypeIdentity kIdentity{"3F40FE2A-F771-4C72-8478-718D819D4B6F",
                                                            "Radial Blur",
                                                            "Radial Blur Post Process Node",
                                                            "Post-FX::Blur",
                                                            0x808080,
                                                            "FwdRadialBlurPostProcess"};
    static constexpr Row kRows[] = {
            Row::Of("Attributes", kRadialBlurParameters, &N::m_intensity),
            Row::Of("Attributes", kRadialBlurParameters, &N::m_blurScale),
            Row::Of("Attributes", kRadialBlurParameters, &N::m_threshold),
    };
};

} // namespace Tessarine::Fwd
