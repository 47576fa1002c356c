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
            DeformRow{kAttributes, "Displacement Amount", "0.05"}.Drives(&N::m_displacementAmount),
            DeformRow{kAttributes, "Noise Amount", "1"}.Drives(&N::m_noiseAmount),
            DeformRow{kAttributes, "Fractal Noise Amount", "1"}.Drives(&N::m_fractalNoiseAmount),
            DeformRow{kAttributes, "Fractal Noise Scale", "1"}.Drives(&N::m_fractalNoiseScale),
            DeformRow{kAttributes, "Fractal Noise Threshold", "0"}.Drives(&N::m_fractalNoiseThreshold),
            DeformRow{kAttributes, "Grid Amount", "0"}.Drives(&N::m_gridAmount),
            DeformRow{kAttributes, "Texture Amount", "0"}.Drives(&N::m_textureAmount),
            DeformRow{kAttributes, "Max Displacement", "10"}.Drives(&N::m_maxDisplacement),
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
