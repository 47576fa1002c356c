#pragma once
// "Screen Space Reflections": adds reflections to the deferred lighting of a
// render layer. In the G-buffer pass (post job, priority 26000: after the
// layer's lights, early composition and ambient occlusion, before its
// composition) every pixel of material with reflections, of an object
// selected by "Affected Objects", marches its mirror ray through the
// layer's depth; where the ray passes behind a surface it takes that
// surface's lit colour (faded towards grazing rays and the frame's edges),
// elsewhere the prefiltered cube of the linked "Environment Map" (black
// without one). The reflections are then filtered by roughness over 64
// rotated disc taps that keep to samples of the same material at the same
// distance, and added to every sample's lighting weighted by a Fresnel term
// and the material's specular colour and metallicness.
//
// The effect "ScreenSpaceReflectionShader" is shared by every node without
// a "Shader".

#include "fwd/familybase/BasePostProcessNode.h"
#include "scenegraph/NodeInput.h"
#include "scenegraph/NodeTypeDeclaration.h"

#include <cstdint>

namespace Tessarine::D3D11 {
class DrawIndirectArgumentBuffer;
class TextureArray;
} // namespace Tessarine::D3D11

namespace Tessarine::Fwd {

class ScreenSpaceReflectionNode : public Scenegraph::WithParameters<ScreenSpaceReflectionNode, BasePostProcessNode> {
public:
    static constexpr const char* kEffectName = "ScreenSpaceReflectionShader.fx";
    static constexpr int32_t kPriority = 26000;
    static constexpr uint32_t kSeedModulus = 151051;

    ScreenSpaceReflectionNode();
    ~ScreenSpaceReflectionNode() override;

    // Queues the node's job in the G-buffer pass for the current layer.
    void Render(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager) override;
    // "Environment Map", "Affected Objects", then the base's.
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;
    void ApplyPostProcess(RenderContext* context, RenderManager* manager) override;

    // The cube of the last linked environment map (null when it has none).
    D3D11::TextureArray* GetEnvironmentCube() const;
    // The step in pixels: "Step Size", at least 1.
    float GetStepSize() const;
    uint32_t GetSeed() const { return m_seed; }

    Scenegraph::NodeInput m_environmentMap;
    Scenegraph::NodeInput m_affectedObjects;
    Scenegraph::Envelope m_minimumViewAngle, m_stepSize, m_envmapBrightness;

private:
    BaseShader* CurrentEffect() const { return m_shader ? m_shader : m_classEffect; }

    uint32_t m_seed = 1;
    D3D11::DrawIndirectArgumentBuffer* m_arguments = nullptr; // owned, made on first use
    BaseShader* m_classEffect = nullptr;                      // one reference on the shared effect
};

using ScreenSpaceReflectionNodeParameter = Scenegraph::Parameter<ScreenSpaceReflectionNode>;
inline constexpr ScreenSpaceReflectionNodeParameter kScreenSpaceReflectionNodeParameters[] = {
        {&ScreenSpaceReflectionNode::m_minimumViewAngle, "Minimum View Angle"},
        {&ScreenSpaceReflectionNode::m_stepSize, "Step Size", "3"},
        ScreenSpaceReflectionNodeParameter{&ScreenSpaceReflectionNode::m_envmapBrightness, "Envmap Brightness", "1.0"}
                .Feeds("ENVMAPBRIGHTNESS"),
};
constexpr const auto& ParametersOf(const ScreenSpaceReflectionNode*) { return kScreenSpaceReflectionNodeParameters; }

struct ScreenSpaceReflectionNodeType : Scenegraph::NodeTypeDeclaration<ScreenSpaceReflectionNode> {
    using N = ScreenSpaceReflectionNode;
    static constexpr Scenegraph::NodeTypeIdentity kIdentity{"EF43E221-CFFF-414a-9A3A-D3FFF2EA8BDE",
                                                            "Screen Space Reflections",
                                                            "Screen Space Reflections",
                                                            "Lighting",
                                                            0xAAEEEE,
                                                            "FwdScreenSpaceReflectionNode"};
    static constexpr Row kRows[] = {
            Row::Of("Attributes", kScreenSpaceReflectionNodeParameters, &N::m_minimumViewAngle),
            Row::Of("Attributes", kScreenSpaceReflectionNodeParameters, &N::m_stepSize),
            Row::Of("Attributes", kScreenSpaceReflectionNodeParameters, &N::m_envmapBrightness),
    };
};

} // namespace Tessarine::Fwd
