#pragma once
// "Curl Noise Warp": every pixel moves along the curl of an animated
// three-channel gradient noise, a swirling flow without sources or sinks.
// The noise gradients are a table of unit vectors turning on the CPU
// (seed 171717, speeds 0.9 to 1.1 turns per second of animation time),
// uploaded every pass as a 4 x 256 flow-noise texture; the pass runs with
// the context's time scaled by "Simulation Speed", and the table turns to
// 0.15 x that time. "Mask Image" weakens the warp per pixel; the falloff
// input and "Falloff Range" are kept but do not change the image. Pixels
// moved past an edge show the opposite edge.

#include "core/math/CurlNoiseVectorTable.h"
#include "core/system/Ref.h"
#include "fwd/postfx/ImageWarpNode.h"
#include "scenegraph/NodeTypeDeclaration.h"

namespace Tessarine::D3D11 {
class Texture;
}

namespace Tessarine::Fwd {

class CurlNoiseImageWarpNode : public Scenegraph::WithParameters<CurlNoiseImageWarpNode, ImageWarpNode> {
public:
    static constexpr const char* kEffectName = "CurlNoiseWarpShader.fx";
    static constexpr uint32_t kVectorSeed = 171717;
    static constexpr float kSpeedVariation = 0.2f;
    // "Displacement Amount" and "Noise Scale" reach the effect times these.
    static constexpr float kDisplacementScale = 0.0078125f;
    static constexpr float kNoiseScale = 7.142857f;
    // The table turns to this fraction of the (speed-scaled) time.
    static constexpr float kTableTimeScale = 0.15f;

    CurlNoiseImageWarpNode();
    ~CurlNoiseImageWarpNode() override;

    const Core::CurlNoiseVectorTable& GetVectorTable() const { return m_vectorTable; }
    D3D11::Texture* GetFlowNoiseTexture() const { return m_flowNoise.Get(); }

    Scenegraph::Envelope m_displacementAmount, m_simulationSpeed, m_falloffRange, m_noiseScale;

protected:
    void BindWarpParameters(BaseShader* effect, RenderContext* context, bool volume) override;

private:
    Core::CurlNoiseVectorTable m_vectorTable;
    Core::Ref<D3D11::Texture> m_flowNoise;
};

inline constexpr Scenegraph::Parameter<CurlNoiseImageWarpNode> kCurlNoiseImageWarpNodeParameters[] = {
        {&CurlNoiseImageWarpNode::m_displacementAmount, "Displacement Amount", "0.05"},
        {&CurlNoiseImageWarpNode::m_simulationSpeed, "Simulation Speed", "1"},
        {&CurlNoiseImageWarpNode::m_falloffRange, "Falloff Range", "1000"}, // kept, does not change the image
        {&CurlNoiseImageWarpNode::m_noiseScale, "Noise Scale", "1"},
};
constexpr const auto& ParametersOf(const CurlNoiseImageWarpNode*) { return kCurlNoiseImageWarpNodeParameters; }

struct CurlNoiseImageWarpNodeType : Scenegraph::NodeTypeDeclaration<CurlNoiseImageWarpNode> {
    using N = CurlNoiseImageWarpNode;
    static constexpr Scenegraph::NodeTypeIdentity kIdentity{"164065C7-C865-4A7C-BB0C-17EC976DB640",
                                                            "Curl Noise Warp",
                                                            "Curl Noise Warp Post Process",
                                                            "Post-FX::Warping",
                                                            0x808080,
                                                            "FwdCurlNoiseImageWarpNode"};
    static constexpr Row kRows[] = {
            Row::Of("Attributes", kCurlNoiseImageWarpNodeParameters, &N::m_displacementAmount),
            Row::Of("Attributes", kCurlNoiseImageWarpNodeParameters, &N::m_noiseScale),
            Row::Of("Attributes", kCurlNoiseImageWarpNodeParameters, &N::m_falloffRange),
            Row::Of("Attributes", kCurlNoiseImageWarpNodeParameters, &N::m_simulationSpeed),
    };
};

} // namespace Tessarine::Fwd
