#pragma once
// "Field Upsample": a post affector that doubles a field's output on every
// axis. In 2D the output is a filtered enlargement. In 3D a persistent offset
// volume is carried along by the field's velocity and decays (10 % per
// update), and the enlarged density is eroded by cellular noise looked up
// through those offsets, so the small-scale detail moves with the flow. The
// offset map (2D) or volume (3D) is borrowed from the render-target cache,
// kept while the field keeps its dimensionality and given back when the node
// leaves the frame. An output that would pass the field root's limits (8192
// on a side in 2D, 512 in 3D) is left as it is, with a warning. Render
// thread only.

#include "fwd/fields/FieldAffectorNode.h"
#include "fwd/fields/FieldNodeTypeDeclaration.h"
#include "scenegraph/Parameter.h"

#include <cstdint>

namespace Tessarine::Fwd {

class BaseShader;

class FieldUpsampleNode : public Scenegraph::WithParameters<FieldUpsampleNode, FieldAffectorNode> {
public:
    static constexpr const char* kEffectName = "FieldUpsampleShader.fx";

    FieldUpsampleNode();
    ~FieldUpsampleNode() override;

    void ReleaseFrameResources() override;
    void Apply2D(RenderContext* context, D3D11::RenderTarget** colour, D3D11::RenderTarget** velocity,
                 int32_t levelSet) override;
    void Apply3D(RenderContext* context, D3D11::VolumeTexture** colour, D3D11::VolumeTexture** velocity,
                 int32_t levelSet) override;
    bool IsPostAffector() override { return true; }

    // Whether an output of this size may be doubled (each side at most the
    // field root's limit once doubled).
    static bool FitsDoubled2D(uint32_t width, uint32_t height);
    static bool FitsDoubled3D(uint32_t width, uint32_t height, uint32_t depth);

    Scenegraph::Envelope m_turbulenceAmount;
    int32_t m_upsampleFactor = 2;
    D3D11::RenderTarget* m_offsetTarget2D = nullptr; // borrowed, two-channel half float
    D3D11::VolumeTexture* m_offsetVolume = nullptr;  // borrowed, four-channel half float
    BaseShader* m_shaderInUse = nullptr;             // the document's "Shader", not owned

private:
    BaseShader* Effect();

    BaseShader* m_classShader = nullptr; // one reference on the shared effect
    bool m_warnedTooLarge = false;
};

using FieldUpsampleParameter = Scenegraph::Parameter<FieldUpsampleNode>;
inline constexpr FieldUpsampleParameter kFieldUpsampleParameters[] = {
        FieldUpsampleParameter{&FieldUpsampleNode::m_turbulenceAmount, "Turbulence Amount", "0.1"}.Feeds(
                "TURBULENCEAMOUNT"),
};
constexpr const auto& ParametersOf(const FieldUpsampleNode*) { return kFieldUpsampleParameters; }

struct FieldUpsampleNodeType : Scenegraph::NodeTypeDeclaration<FieldUpsampleNode> {
    using N = FieldUpsampleNode;
    static constexpr Scenegraph::NodeTypeIdentity kIdentity{"EC703B5B-7AB4-4C20-B3EC-670987966AC0",
                                                            "Field Upsample",
                                                            "Field Upsample",
                                                            "WIP",
                                                            0x7733AA,
                                                            "FwdFieldUpsampleNode"};
    static constexpr uint32_t kApplyTypeId = Fwd::FieldAffectorNode::kTypeId;
    static constexpr Row kFieldRows[] = {
            Row::Of("Attributes", kFieldUpsampleParameters, &N::m_turbulenceAmount),
            FieldShaderRow<N>("Attributes"),
    };
};

} // namespace Tessarine::Fwd
