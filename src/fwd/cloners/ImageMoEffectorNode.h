#pragma once
// The image effector: colours clones from an image and moves, turns and
// scales them by its brightness. Each clone's falloff-space (or world)
// position is projected into the image through the node linked to
// "Mapping" (planar, cubic, spherical or perspective, with UV scale and
// offset); the texel there is blended into the clone's colour by the
// falloff weight times "Colour Blend Amount", and its brightness weighs the
// effector's translation, rotation and scale.

#include "fwd/cloners/BaseMoEffectorNode.h"
#include "fwd/cloners/EffectorShape.h"
#include "fwd/familybase/ImageNodeInput.h"
#include "scenegraph/NodeTypeDeclaration.h"
#include "scenegraph/Parameter.h"

namespace Tessarine::Fwd {

class ImageMoEffectorNode : public Scenegraph::WithParameters<ImageMoEffectorNode, Scenegraph::BaseMoEffectorNode> {
public:
    static constexpr uint32_t kPrime = 1931;
    static constexpr uint32_t kTypeId = Core::DerivedTypeId(Scenegraph::BaseMoEffectorNode::kTypeId, kPrime);

    ImageMoEffectorNode();

    uint32_t GetTypeId() const override { return kTypeId; }
    Scenegraph::BaseNode* CreateClone() override;
    void CopyTo(Scenegraph::BaseNode* destination) override;
    // "Image Node", "Mapping", then the base's.
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;
    // Nothing without an image.
    void ApplyToClones(RenderContext* context, D3D11::StructuredBuffer* cloneBuffer,
                       D3D11::StructuredBuffer* countBuffer, D3D11::DrawIndirectArgumentBuffer* dispatchArguments,
                       const Core::Matrix44& clonerTransform) override;
    // While "Colour Blend Amount" is not 0 (either sign).
    bool UsesCloneColours() const override;

    ImageNodeInput m_imageNode{"Image Node", 1};
    Scenegraph::NodeInput m_mapping{"Mapping", 1};
    Scenegraph::Envelope m_colourBlendAmount;
};

inline constexpr Scenegraph::Parameter<ImageMoEffectorNode> kImageMoEffectorNodeParameters[] = {
        Scenegraph::Parameter<ImageMoEffectorNode>{&ImageMoEffectorNode::m_colourBlendAmount, "Colour Blend Amount",
                                                   "1"}
                .Feeds("COLOURBLENDAMOUNT"),
};
constexpr const auto& ParametersOf(const ImageMoEffectorNode*) { return kImageMoEffectorNodeParameters; }

// The effector transform starts at nothing.
struct ImageMoEffectorNodeType : Scenegraph::NodeTypeDeclaration<ImageMoEffectorNode> {
    using N = ImageMoEffectorNode;
    static constexpr Scenegraph::NodeTypeIdentity kIdentity{"3BD93074-CA3B-49F6-B620-BF7380BFDBB6",
                                                            "Image Effector",
                                                            "Image Mograph Effector",
                                                            "Cloning::Effectors",
                                                            0x7DAA78,
                                                            "FwdImageMoEffectorNode"};
    static constexpr const char* kTransformDefaults[9] = {"0", "0", "0", "0", "0", "0", "0", "0", "0"};
    static constexpr EffectorShape kShape{.m_transformDefaults = kTransformDefaults, .m_uniformScale = true};
    static constexpr Row kLaterRows[] = {
            Row::Of("Attributes", kImageMoEffectorNodeParameters, &N::m_colourBlendAmount),
    };
};

} // namespace Tessarine::Fwd
