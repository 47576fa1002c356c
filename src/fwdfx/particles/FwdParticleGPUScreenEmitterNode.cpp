#include "fwdfx/particles/FwdParticleGPUScreenEmitterNode.h"

#include "fwdfx/particles/FwdParticleEmitterMaterial.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/effect/SceneNodeOf.h"

#include <algorithm>

namespace Tessarine::FwdFX {

namespace {

// The emitter base's table as this emitter's rows see it.
constexpr const auto& kScreenEmitterBaseParameters =
        Fwd::kParticleGPUEmitterNodeParametersOf<Fwd::ParticleGPUScreenEmitterNode>.m_rows;

} // namespace

const char* const FwdParticleGPUScreenEmitterNode::kClassId = "82F78C72-A3C6-4A22-B872-EBDD4D28C652";

FwdParticleGPUScreenEmitterNode::FwdParticleGPUScreenEmitterNode() : FwdBaseNode("Screen Emitter")
{
    BindSceneNode(&m_node);
    using E = Fwd::ParticleGPUScreenEmitterNode;
    using Self = FwdParticleGPUScreenEmitterNode;
    using Row = FXBase::PropertyRow<E, Self>;
    constexpr const char* kAttributes = "Attributes";
    constexpr const char* kEmission = "Emission";
    constexpr const char* kVideo = "Video";
    constexpr int32_t kCheck = FXBase::PropertyRequest::WIDGET_CHECKBOX;
    // In the order the property panel lists them: these, the emitters' life
    // rows, the later rows, then the Material group (the emitters' common
    // one). The flip and thickness switches are
    // stored only.
    static const Row kRows[] = {
            Row{kAttributes, "Flip Image", "1"}.Kind(FXBase::kRowInt).Widget(kCheck),
            Row::Of(kAttributes, Fwd::kParticleGPUScreenEmitterNodeParameters, &E::m_luminanceOffsetScale),
            Row{kAttributes, "Use Thickness", "0"}.Kind(FXBase::kRowInt).Widget(kCheck),
            Row{kAttributes, "Pixel Cull/Thickness Mode", "0"}
                    .Keeps(&Self::m_pixelCullMode)
                    .NumberedChoices(kEmitterPixelCullModes),
            Row::Of(kAttributes, Fwd::kParticleGPUScreenEmitterNodeParameters, &E::m_alphaThreshold).Default("0"),
            Row::Of(kAttributes, Fwd::kParticleGPUScreenEmitterNodeParameters, &E::m_imageColourAdaption),
            Row{kAttributes, "Particles Use Image Alpha", "1"}.Keeps(&Self::m_useImageAlpha).Widget(kCheck),
            Row::Of(kAttributes, Fwd::kParticleGPUScreenEmitterNodeParameters, &E::m_emissionVelocityNormalDirection),
            Row{kAttributes, "Limit Emissions Per Pixel", "0"}.Keeps(&Self::m_limitEmissionsPerPixel).Widget(kCheck),
            Row::Of(kAttributes, Fwd::kParticleGPUScreenEmitterNodeParameters, &E::m_maxEmissionsPerPixel).Default("1"),
            Row{kAttributes, "Emission Area Min", "0,0"}.Keeps(&Self::m_emissionAreaMin),
            Row{kAttributes, "Emission Area Max", "1,1"}.Keeps(&Self::m_emissionAreaMax),
            Row::Of(kEmission, kScreenEmitterBaseParameters, &E::m_emitterActive).Default("1.0"),
    };
    static constexpr EmitterLifeRowTable<E> kLifeRows =
            EmitterLifeRows(kEmission, Fwd::kParticleGPUScreenEmitterNodeParameters);
    static const Row kLaterRows[] = {
            EmitterRespawnRow<Row>(kEmission, &Self::m_respawnEnabled),
            EmitterShaderRow<Row>(kEmission, &Self::m_shader),
            Row{"Colour Control", "Colour Selection Mode", "0"}
                    .Keeps(&Self::m_colourSelectionMode)
                    .NumberedChoices(kEmitterColourSelectionModes),
            Row::Of("Colour Control", kScreenEmitterBaseParameters, &E::m_colourSelectionParameter).Default("1"),
            Row::Of(kVideo, Fwd::kParticleGPUScreenEmitterNodeParameters, &E::m_motionVectorEffect),
            Row{kVideo, "Time Offset", "0"}.Kind(FXBase::kRowFloat),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node);
    FXBase::AddPropertyRows(*this, kLifeRows.m_rows, m_node);
    FXBase::AddPropertyRows(*this, kLaterRows, m_node);
    AddParticleEmitterMaterialRows(*this, m_node, E::kTypeId);
    AddGroupAlias(kVideo, kAttributes);
    AddGroupAlias(kEmission, kAttributes);
}

FwdParticleGPUScreenEmitterNode::~FwdParticleGPUScreenEmitterNode()
{
    BindSceneNode(nullptr);
}

void FwdParticleGPUScreenEmitterNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    auto& node = FXBase::ApplyTargetOf<Fwd::ParticleGPUScreenEmitterNode>(target, m_node);
    node.m_colourSelectionMode = uint32_t(std::max(m_colourSelectionMode, 0));
    node.m_shader = ShaderResource::GetShaderOf(m_shader);
    node.m_respawn = m_respawnEnabled != 0 ? 1 : 0;
    node.m_pixelCullMode = uint32_t(std::max(m_pixelCullMode, 0));
    node.m_limitEmissionsPerPixel = m_limitEmissionsPerPixel != 0 ? 1 : 0;
    node.m_useImageAlpha = m_useImageAlpha != 0 ? 1 : 0;
}

void FwdParticleGPUScreenEmitterNode::Update(FXBase::UpdateContext& context)
{
    FwdBaseNode::Update(context);
    std::copy(m_emissionAreaMin, m_emissionAreaMin + 2, m_node.m_emissionAreaMin);
    std::copy(m_emissionAreaMax, m_emissionAreaMax + 2, m_node.m_emissionAreaMax);
}

} // namespace Tessarine::FwdFX
