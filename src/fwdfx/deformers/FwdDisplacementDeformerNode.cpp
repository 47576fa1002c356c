#include "fwdfx/deformers/FwdDisplacementDeformerNode.h"

#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/effect/PropertyRows.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

namespace {

constexpr const char* kAttributes = "Attributes";

using DeformRow = FXBase::PropertyRow<Fwd::DisplacementDeformerNode, FwdDisplacementDeformerNode>;

} // namespace

FwdDisplacementDeformerNode::FwdDisplacementDeformerNode() : FwdBaseObjectDeformerNode("Displacement Deformer", true)
{
    BindSceneNode(&m_node);
    using N = Fwd::DisplacementDeformerNode;
    using T = FwdDisplacementDeformerNode;
    static const DeformRow kRows[] = {
            DeformRow::Of(kAttributes, Fwd::kDisplacementDeformerParameters, &N::m_displacementAmount).Default("0.05"),
            DeformRow::Of(kAttributes, Fwd::kDisplacementDeformerParameters, &N::m_noiseAmount).Default("1"),
            DeformRow::Of(kAttributes, Fwd::kDisplacementDeformerParameters, &N::m_fractalNoiseAmount).Default("1"),
            DeformRow::Of(kAttributes, Fwd::kDisplacementDeformerParameters, &N::m_fractalNoiseScale).Default("1"),
            DeformRow::Of(kAttributes, Fwd::kDisplacementDeformerParameters, &N::m_fractalNoiseThreshold),
            DeformRow::Of(kAttributes, Fwd::kDisplacementDeformerParameters, &N::m_gridAmount),
            DeformRow::Of(kAttributes, Fwd::kDisplacementDeformerParameters, &N::m_textureAmount),
            DeformRow::Of(kAttributes, Fwd::kDisplacementDeformerParameters, &N::m_maxDisplacement),
            DeformRow{kAttributes, "Animation Rate", "0"}.Drives(&N::m_animationRate),
            DeformRow{kAttributes, "Image", "0"}.Keeps(&T::m_image).Accepts(kDeformerImageTypes),
            DeformRow{kAttributes, "Displacment Direction", "0"}
                    .Copies(&N::m_displacementDirectionMode)
                    .NumberedChoices(kDisplacementDirections),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node);
}

FwdDisplacementDeformerNode::~FwdDisplacementDeformerNode()
{
    BindSceneNode(nullptr);
}

void FwdDisplacementDeformerNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseObjectDeformerNode::ApplyProperties(target);
    Fwd::DisplacementDeformerNode& node = FXBase::ApplyTargetOf<Fwd::DisplacementDeformerNode>(target, m_node);
    node.SetEffect(ShaderResource::GetShaderOf(m_shader));
    node.SetImageTexture(ImageTextureOf(m_image));
}

} // namespace Tessarine::FwdFX
