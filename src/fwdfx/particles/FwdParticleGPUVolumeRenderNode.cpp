#include "fwdfx/particles/FwdParticleGPUVolumeRenderNode.h"

#include "fwdfx/base/DocumentSizeLimits.h"
#include "fxbase/application/PropertyRequest.h"

#include <algorithm>

namespace Tessarine::FwdFX {

FwdParticleGPUVolumeRenderNode::FwdParticleGPUVolumeRenderNode() : FwdParticleGPURenderNodeBase("Volume Renderer")
{
    BindRenderer(&m_renderer);
    AddShaderProperty();
    AddIntProperty(kAttributes, "Resolution", "512", &m_resolution);
    AddFloatProperty(kAttributes, "Colour", "1,1,1,1", m_colour);
    AddFloatProperty(kAttributes, "Particle Size", "1.0", &m_particleSize);
    AddParticleAlphaProperty();
    AddFloatProperty(kAttributes, "Shadow Alpha", "1.0", &m_shadowAlpha);
    AddFloatProperty(kAttributes, "Absorbtion Colour", "1,1,1,1", m_absorptionColour);
    AddFloatProperty(kAttributes, "Rotation Randomness", "0", &m_rotationRandomness);
    AddLuminanceRandomnessProperty();
    AddFloatProperty(kAttributes, "Motion Blur Amount", "0", &m_motionBlurAmount);
    AddFloatProperty(kAttributes, "Voxel Size", "0.02", &m_voxelSize);
    AddIntProperty(kAttributes, "Cast Shadows", "0", &m_castShadows);
    AddFloatProperty(kAttributes, "Fog Near Distance", "10", &m_fogNearDistance);
    AddFloatProperty(kAttributes, "Fog Range", "100", &m_fogRange);
    AddFloatProperty(kAttributes, "Fog Colour", "0,0,0,0", m_fogColour);
    MarkYesNo("Cast Shadows", true);
    FinishConstruction();
}

FwdParticleGPUVolumeRenderNode::~FwdParticleGPUVolumeRenderNode() { BindRenderer(nullptr); }

const std::vector<PropertyAnswer>& FwdParticleGPUVolumeRenderNode::RendererAnswers() const
{
    using Request = FXBase::PropertyRequest;
    static const std::vector<PropertyAnswer> answers = {
            {"Resolution", Request::WIDGET_DROPDOWN, {{256, "256"}, {512, "512"}, {1024, "1024"}}, {}},
            {"Colour", Request::WIDGET_COLOUR, {}, {}},
            {"Absorbtion Colour", Request::WIDGET_COLOUR, {}, {}},
            {"Fog Colour", Request::WIDGET_COLOUR, {}, {}},
    };
    return answers;
}

void FwdParticleGPUVolumeRenderNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdParticleGPURenderNodeBase::ApplyProperties(target);
    Fwd::ParticleGPUVolumeRenderNode& r = RendererTarget<Fwd::ParticleGPUVolumeRenderNode>(target, m_renderer);
    ApplyRendererBase(r);
    BindEnvelope(kAttributes, "Particle Size", 0, &r.m_particleSize);
    BindEnvelope(kAttributes, "Particle Alpha", 0, &r.m_particleAlpha);
    BindEnvelope(kAttributes, "Shadow Alpha", 0, &r.m_shadowAlpha);
    BindEnvelope(kAttributes, "Rotation Randomness", 0, &r.m_rotationRandomness);
    BindEnvelope(kAttributes, "Motion Blur Amount", 0, &r.m_motionBlurAmount);
    BindEnvelope(kAttributes, "Voxel Size", 0, &r.m_voxelSize);
    BindEnvelope(kAttributes, "Fog Near Distance", 0, &r.m_fogNearDistance);
    BindEnvelope(kAttributes, "Fog Range", 0, &r.m_fogRange);
    r.m_castShadows = m_castShadows;
    RecordListedSize(*this, "Resolution", m_resolution,
                     int32_t(Fwd::ParticleGPUVolumeRenderNode::ClampResolution(m_resolution)), "256, 512 or 1024");
    r.SetResolution(m_resolution);
    std::copy(m_colour, m_colour + 4, r.m_particleColour);
    std::copy(m_fogColour, m_fogColour + 4, r.m_fogColour);
    std::copy(m_absorptionColour, m_absorptionColour + 4, r.m_absorptionColour);
}

} // namespace Tessarine::FwdFX
