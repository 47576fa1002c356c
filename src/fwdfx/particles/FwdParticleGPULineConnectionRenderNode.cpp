#include "fwdfx/particles/FwdParticleGPULineConnectionRenderNode.h"

#include "fwdfx/particles/FwdParticleScreenRenderShared.h"
#include "fxbase/application/PropertyRequest.h"

namespace Tessarine::FwdFX {

namespace {

const char* const kAxisNames[3] = {"Max X Difference", "Max Y Difference", "Max Z Difference"};

} // namespace

FwdParticleGPULineConnectionRenderNode::FwdParticleGPULineConnectionRenderNode()
    : FwdParticleGPURenderNodeBase("Line Connection Renderer")
{
    BindRenderer(&m_renderer);
    AddShaderProperty();
    AddDepthSortShaderProperty();
    AddParticleAlphaProperty();
    AddLuminanceRandomnessProperty();
    AddSortKeyProperty();
    AddDepthBiasProperty();
    AddFloatProperty(kAttributes, "Distance Threshold", "0.1", &m_distanceThreshold);
    AddFloatProperty(kAttributes, "Min Distance Threshold", "0", &m_minDistanceThreshold);
    AddFloatProperty(kAttributes, "Particle Use Amount", "1", &m_particleUseAmount);
    AddFloatProperty(kAttributes, "Line Thickness", "1.0", &m_lineThickness);
    AddFloatProperty(kAttributes, "Depth Of Field Amount", "0", &m_dofAmount);
    AddFloatProperty(kAttributes, "Line Connection Lifetime", "1.0", &m_lineConnectionLifetime);
    AddFloatProperty(kAttributes, "Affected Radius", "1000.0", &m_affectedRadius);
    for (int axis = 0; axis < 3; ++axis)
        AddFloatProperty(kAttributes, kAxisNames[axis], "1000.0", &m_maxDifference[axis]);
    AddIntProperty(kAttributes, "Cast Shadows", "0", &m_castShadows);
    AddSortParticlesProperty();
    AddBlendModeProperty();
    AddIntProperty(kAttributes, "Use Thick Lines", "0", &m_useThickLines);
    AddIntProperty(kAttributes, "Max Lines Per Particle", "16", &m_maxLinesPerParticle);
    AddIntProperty(kAttributes, "Use Locality Grid", "1", &m_useLocalityGrid);
    MarkYesNo("Cast Shadows");
    MarkYesNo("Sort Particles");
    MarkYesNo("Use Thick Lines");
    MarkYesNo("Use Locality Grid");
    FinishConstruction();
}

FwdParticleGPULineConnectionRenderNode::~FwdParticleGPULineConnectionRenderNode() { BindRenderer(nullptr); }

const std::vector<PropertyAnswer>& FwdParticleGPULineConnectionRenderNode::RendererAnswers() const
{
    using Request = FXBase::PropertyRequest;
    static const std::vector<PropertyAnswer> answers = {
            {"Blend Mode", Request::WIDGET_DROPDOWN, kParticleLineBlendModes, {}},
    };
    return answers;
}

void FwdParticleGPULineConnectionRenderNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdParticleGPURenderNodeBase::ApplyProperties(target);
    Fwd::ParticleGPULineConnectionRenderNode& r = RendererTarget(target, m_renderer);
    ApplyRendererBase(r);
    ApplyDepthSortShader(r.GetDepthSorter());
    r.m_maxLinesPerParticle = m_maxLinesPerParticle < 0 ? 0u : uint32_t(m_maxLinesPerParticle);
    BindEnvelope(kAttributes, "Particle Alpha", 0, &r.m_particleAlpha);
    BindEnvelope(kAttributes, "Depth Of Field Amount", 0, &r.m_dofAmount);
    BindEnvelope(kAttributes, "Depth Bias", 0, &r.m_depthBias);
    BindEnvelope(kAttributes, "Distance Threshold", 0, &r.m_distanceThreshold);
    BindEnvelope(kAttributes, "Min Distance Threshold", 0, &r.m_minDistanceThreshold);
    BindEnvelope(kAttributes, "Particle Use Amount", 0, &r.m_particleUseAmount);
    BindEnvelope(kAttributes, "Line Thickness", 0, &r.m_lineThickness);
    BindEnvelope(kAttributes, "Line Connection Lifetime", 0, &r.m_lineConnectionLifetime);
    BindEnvelope(kAttributes, "Affected Radius", 0, &r.m_affectedRadius);
    for (int axis = 0; axis < 3; ++axis) BindEnvelope(kAttributes, kAxisNames[axis], 0, &r.m_maxDifference[axis]);
    r.m_castShadows = m_castShadows;
    r.m_sortParticles = m_sortParticles;
    r.m_blendMode = m_blendMode;
    r.m_useThickLines = m_useThickLines;
    r.m_useLocalityGrid = m_useLocalityGrid;
}

} // namespace Tessarine::FwdFX
