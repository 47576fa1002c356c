#include "fwdfx/deformers/FwdCurlNoiseDeformerNode.h"

#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/effect/PropertyRows.h"
#include "fxbase/effect/SceneNodeOf.h"
#include "fxbase/property/PropertyNumber.h"

namespace Tessarine::FwdFX {

namespace {

constexpr const char* kCurlAttributes = "Attributes";
constexpr const char* kNoiseScale = "Noise Scale";

using CurlRow = FXBase::PropertyRow<Fwd::CurlNoiseDeformerNode>;

} // namespace

FwdCurlNoiseDeformerNode::FwdCurlNoiseDeformerNode() : FwdBaseObjectDeformerNode("Curl Noise Deformer", true)
{
    BindSceneNode(&m_node);
    SetName("Curl Noise Deformer");
    using N = Fwd::CurlNoiseDeformerNode;
    static const CurlRow kRows[] = {
            CurlRow::Of(kCurlAttributes, Fwd::kCurlNoiseDeformerParameters, &N::m_displacementAmount).Default("0.05"),
            CurlRow::Of(kCurlAttributes, Fwd::kCurlNoiseDeformerParameters, &N::m_noiseSize).Named(kNoiseScale),
            CurlRow::Of(kCurlAttributes, Fwd::kCurlNoiseDeformerParameters, &N::m_simulationSpeed),
            // The name is spelled so in documents.
            CurlRow{kCurlAttributes, "Displacment Direction", "0"}
                    .Copies(&N::m_displacementDirection)
                    .NumberedChoices(kDisplacementDirections),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node);
    if (FXBase::Property* scale = FindProperty(kCurlAttributes, kNoiseScale)) scale->AddAlias("Noise Size");
}

FwdCurlNoiseDeformerNode::~FwdCurlNoiseDeformerNode() { BindSceneNode(nullptr); }

void FwdCurlNoiseDeformerNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseObjectDeformerNode::ApplyProperties(target);
    Fwd::CurlNoiseDeformerNode& node = FXBase::ApplyTargetOf<Fwd::CurlNoiseDeformerNode>(target, m_node);
    node.SetEffect(ShaderResource::GetShaderOf(m_shader));
}

} // namespace Tessarine::FwdFX
