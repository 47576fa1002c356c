#pragma once
// "Field Lighting": a post affector that lights a 3D field with the frame's
// point and spot lights linked to "Lights". Every cell marches towards each
// light through a density pyramid of the field (self-shadowing), the light
// falls off with distance, and the sum of all lights is mixed into the
// field's output by the blend mode. 2D fields are left as they are.

#include "fwd/fields/FieldAffectorNode.h"
#include "fwd/fields/FieldNodeTypeDeclaration.h"
#include "scenegraph/Parameter.h"
#include "scenegraph/NodeInput.h"

#include "core/math/Vector3.h"

#include <cstdint>

namespace Tessarine::Scenegraph {
struct LightRecord;
}

namespace Tessarine::Fwd {

class BaseShader;

class FieldLightingNode : public Scenegraph::WithParameters<FieldLightingNode, FieldAffectorNode> {
public:
    static constexpr const char* kEffectName = "FieldLightingShader.fx";
    // Levels of the density pyramid (fewer when the grid is smaller).
    static constexpr uint32_t kDensityLevels = 6;

    FieldLightingNode();
    ~FieldLightingNode() override;

    // "Lights" first, then the node's inputs.
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;
    void Apply2D(RenderContext* context, D3D11::RenderTarget** colour, D3D11::RenderTarget** velocity,
                 int32_t levelSet) override;
    void Apply3D(RenderContext* context, D3D11::VolumeTexture** colour, D3D11::VolumeTexture** velocity,
                 int32_t levelSet) override;
    bool IsPostAffector() override { return true; }

    // The pyramid's level count for a grid: six, or the full chain when shorter.
    static uint32_t DensityLevels(uint32_t width, uint32_t height, uint32_t depth);
    // A light's position and range in the field cube (-1..1) of the given
    // world-to-cube matrix: the position transformed, the range the length
    // of (r, r, r) / sqrt(3) through the matrix's 3 x 3 part.
    static Core::Vector3 LightPositionInCube(const Scenegraph::LightRecord& light, const Core::Matrix44& worldToCube);
    static float LightRangeInCube(const Scenegraph::LightRecord& light, const Core::Matrix44& worldToCube);

    // The density pyramid of the colour's alpha (one-channel half float,
    // DensityLevels levels), borrowed from the render-target cache; null
    // without an effect. The caller gives it back.
    D3D11::VolumeTexture* BuildDensityPyramid(RenderContext* context, D3D11::VolumeTexture* colour);

    Scenegraph::NodeInput m_lights{"Lights", Scenegraph::NodeInput::kMaxLinks};
    Scenegraph::Envelope m_blendAmount;
    Scenegraph::Envelope m_shadowDensity;
    int32_t m_blendMode = 0;
    BaseShader* m_shaderInUse = nullptr; // the document's "Shader", not owned

private:
    BaseShader* Effect();
    void SetShaderVariables(BaseShader* effect);
    D3D11::VolumeTexture* BuildDensityPyramid(BaseShader* effect, RenderContext* context, D3D11::VolumeTexture* colour);

    BaseShader* m_classShader = nullptr; // one reference on the shared effect
};

using FieldLightingParameter = Scenegraph::Parameter<FieldLightingNode>;
inline constexpr FieldLightingParameter kFieldLightingParameters[] = {
        FieldLightingParameter{&FieldLightingNode::m_blendAmount, "Blend Amount", "1"}.Feeds("BLENDAMOUNT"),
        FieldLightingParameter{&FieldLightingNode::m_shadowDensity, "Shadow Density", "1"}.Feeds("SHADOWDENSITY"),
};
constexpr const auto& ParametersOf(const FieldLightingNode*) { return kFieldLightingParameters; }

struct FieldLightingNodeType : Scenegraph::NodeTypeDeclaration<FieldLightingNode> {
    using N = FieldLightingNode;
    static constexpr Scenegraph::NodeTypeIdentity kIdentity{"D17CBEB8-06BF-4080-85F1-4252235E26A3",
                                                            "Field Lighting",
                                                            "Field Lighting",
                                                            "Fields::Rendering",
                                                            0x7733AA,
                                                            "FwdFieldLightingNode"};
    static constexpr uint32_t kApplyTypeId = Fwd::FieldAffectorNode::kTypeId;
    static constexpr Row kFieldRows[] = {
            Row::Of("Attributes", kFieldLightingParameters, &N::m_blendAmount),
            Row{"Attributes", "Blend Mode", "0"}.Copies(&N::m_blendMode).NumberedChoices(kFieldPostBlendModes),
            Row::Of("Attributes", kFieldLightingParameters, &N::m_shadowDensity),
            FieldShaderRow<N>("Attributes"),
    };
};

} // namespace Tessarine::Fwd
