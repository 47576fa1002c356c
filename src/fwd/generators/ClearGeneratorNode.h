#pragma once
// The flat colour generator: fills its target with one colour, the base
// colour or the first texel of the linked colour ramp, blended in with the
// generator's blend mode and scaled by "Blend Amount" (clamped to 0..1).
// As an image source it yields a uniform image; as a field source it blends
// a constant into a 2D target or into every slice of a volume (which it
// does not clear first). Everything else comes from the generator base.

#include "fwd/generators/BaseGeneratorNode.h"
#include "scenegraph/NodeTypeDeclaration.h"

namespace Tessarine::Fwd {

class ClearGeneratorNode : public BaseGeneratorNode {
public:
    static constexpr const char* kEffectName = "ClearGeneratorShader.fx";

    ClearGeneratorNode();
    ~ClearGeneratorNode() override;

    void Emit2D(RenderContext* context, D3D11::RenderTarget** slot) override;
    void Emit3D(RenderContext* context, D3D11::VolumeTexture** slot) override;

private:
    BaseShader* GetClassEffect();
    void SetParameters(RenderContext* context);

    BaseShader* m_effect = nullptr; // one reference on the class effect
};

using ClearParameter = Scenegraph::Parameter<ClearGeneratorNode>;
inline constexpr ClearParameter kClearParameters[] = {
        Scenegraph::Inherited<ClearGeneratorNode>(&ClearGeneratorNode::m_blendAmount, "BLENDAMOUNT").Range(0, 1),
};

struct ClearGeneratorNodeType : Scenegraph::NodeTypeDeclaration<ClearGeneratorNode> {
    using N = ClearGeneratorNode;
    static constexpr Scenegraph::NodeTypeIdentity kIdentity{"CE4BE790-4D41-4BAF-B68D-4D3BAE1E5B2A",
                                                            "Flat Colour",
                                                            "Flat Colour Generator Node",
                                                            "Generators",
                                                            0x99AA33,
                                                            "FwdClearGeneratorNode"};
};

} // namespace Tessarine::Fwd
