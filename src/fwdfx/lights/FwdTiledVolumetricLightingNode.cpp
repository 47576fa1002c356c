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
            VolumetricRow{kTiledVolumetricLightingAttributes, "Sample Density", "0.5"}.Drives(&N::m_sampleDensity),
            VolumetricRow{kTiledVolumetricLightingAttributes, "Max Depth Range", "100.0"}.Drives(&N::m_maxDepthRange),
            VolumetricRow{kTiledVolumetricLightingAttributes, "Uniform Scattering", "1.0"}.Drives(&N::m_uniformScattering),
            VolumetricRow{kTiledVolumetricLightingAttributes, "Shadow Noise", "0.2"}.Drives(&N::m_shadowNoise),
            VolumetricRow{kTiledVolumetricLightingAttributes, "Smokiness", "0.5"}.Drives(&N::m_smokiness),
            VolumetricRow{kTiledVolumetricLightingAttributes, "Smoke Scale", "1"}.Drives(&N::m_smokeScale),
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
