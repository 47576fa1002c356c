#include "fwdfx/lights/FwdTiledVolumetricLightingNode.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/PropertyRows.h"
#include "fxbase/effect/SceneNodeOf.h"

#include <algorithm>

namespace Tessarine::FwdFX {

namespace {

const char* const kTiledVolumetricLightingAttributes = "Attributes";

using VolumetricRow = FXBase::PropertyRow<Fwd::TiledVolumetricLightingNode, FwdTiledVolumetricLightingNode>;

} // namespace

FwdTiledVolumetricLightingNode::FwdTiledVolumetricLightingNode() : FwdBaseModifier("Volumetric Lighting")
{
    BindSceneNode(&m_node);
    SetName("Volumetric Lighting");
    SetColour(0xAAEEEE);
    using N = Fwd::TiledVolumetricLightingNode;
    static const VolumetricRow kRows[] = {
            VolumetricRow::Of(kTiledVolumetricLightingAttributes, Fwd::kTiledVolumetricLightingNodeParameters,
                              &N::m_sampleDensity)
                    .Default("0.5"),
            VolumetricRow::Of(kTiledVolumetricLightingAttributes, Fwd::kTiledVolumetricLightingNodeParameters,
                              &N::m_maxDepthRange)
                    .Default("100.0"),
            VolumetricRow::Of(kTiledVolumetricLightingAttributes, Fwd::kTiledVolumetricLightingNodeParameters,
                              &N::m_uniformScattering)
                    .Default("1.0"),
            VolumetricRow::Of(kTiledVolumetricLightingAttributes, Fwd::kTiledVolumetricLightingNodeParameters,
                              &N::m_shadowNoise)
                    .Default("0.2"),
            VolumetricRow::Of(kTiledVolumetricLightingAttributes, Fwd::kTiledVolumetricLightingNodeParameters,
                              &N::m_smokiness)
                    .Default("0.5"),
            VolumetricRow::Of(kTiledVolumetricLightingAttributes, Fwd::kTiledVolumetricLightingNodeParameters,
                              &N::m_smokeScale),
            VolumetricRow{kTiledVolumetricLightingAttributes, "Num Depth Slices", "200"}.Keeps(
                    &FwdTiledVolumetricLightingNode::m_numDepthSlices),
            VolumetricRow{kTiledVolumetricLightingAttributes, "Shader", "0"}
                    .Keeps(&FwdTiledVolumetricLightingNode::m_shader)
                    .Accepts(kShaderResourceTypes),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node);
}

FwdTiledVolumetricLightingNode::~FwdTiledVolumetricLightingNode()
{
    BindSceneNode(nullptr);
}

void FwdTiledVolumetricLightingNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseModifier::ApplyProperties(target);
    Fwd::TiledVolumetricLightingNode& node = FXBase::ApplyTargetOf<Fwd::TiledVolumetricLightingNode>(target, m_node);
    // Negative counts become the least; the node clamps the rest each frame.
    node.m_numDepthSlices = uint32_t(std::max(m_numDepthSlices, 0));
    node.GetRenderer().SetEffect(ShaderResource::GetShaderOf(m_shader));
}

} // namespace Tessarine::FwdFX
