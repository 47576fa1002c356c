#include "fwdfx/particles/FwdParticleGPUTrailRenderNode.h"

#include "fwdfx/particles/FwdParticleScreenRenderShared.h"
#include "fwdfx/shading/MaterialParametersTarget.h"
#include "fxbase/application/PropertyRequest.h"

namespace Tessarine::FwdFX {

namespace {

const char* const kRendering = "Rendering";
const char* const kTrail = "Trail Properties";

} // namespace

FwdParticleGPUTrailRenderNode::FwdParticleGPUTrailRenderNode() : FwdParticleGPURenderNodeBase("Trail Renderer")
{
    BindRenderer(&m_renderer);
    AddFloatProperty(kRendering, "Particle Alpha", "1.0", &m_particleAlpha);
    AddIntProperty(kRendering, "Blend Mode", "0", &m_blendMode);
    AddIntProperty(kRendering, "Primitive Type", "1", &m_primitiveType);
    AddFloatProperty(kRendering, "Line Thickness", "1.0", &m_lineThickness);
    AddFloatProperty(kRendering, "Thickness Randomness", "0", &m_thicknessRandomness);
    AddFloatProperty(kRendering, "Line Softness", "1.0", &m_lineSoftness);
    AddFloatProperty(kRendering, "Luminance", "1.0", &m_luminance);
    AddFloatProperty(kRendering, "Luminance Randomness", "0.0", &m_trailLuminanceRandomness);
    AddFloatProperty(kRendering, "Sort Key Value", "0", &m_trailSortKey);
    AddFloatProperty(kRendering, "Depth Bias", "0", &m_depthBias);
    AddIntProperty(kRendering, "Cast Shadows", "0", &m_castShadows);
    AddIntProperty(kRendering, "Sort Particles", "0", &m_sort);
    AddResourceProperty(kRendering, "Shader", "0", &m_shader);
    AddFloatProperty(kTrail, "Control Point Time Spacing", "0", &m_timeSpacing);
    AddIntProperty(kTrail, "Trail Fade Mode", "0", &m_fadeMode);
    AddFloatProperty(kTrail, "Trail Decay", "0.5", &m_trailDecay);
    AddFloatProperty(kTrail, "Trail Fade Length", "2.0", &m_trailFadeLength);
    AddFloatProperty(kTrail, "Trail Fade Age", "2.0", &m_trailFadeAge);
    AddFloatProperty(kTrail, "Trail Fade Range", "0.2", &m_trailFadeRange);
    AddIntProperty(kTrail, "Num Trail Vertices", "32", &m_trailVertices);
    AddFloatProperty(kTrail, "Particle Use Amount", "1.0", &m_particleUseAmount);
    AddIntProperty(kTrail, "Num Radial Segments", "4", &m_radialSegments);
    AddGroupAlias(kTrail, kAttributes);
    AddGroupAlias(kRendering, kAttributes);
    AddPropertyAlias(kRendering, "Primitive Type", "Thick Lines");
    m_material.AddProperties(this, "Material", nullptr, nullptr);
    MarkYesNo("Sort Particles");
    MarkYesNo("Cast Shadows");
    FinishConstruction();
}

FwdParticleGPUTrailRenderNode::~FwdParticleGPUTrailRenderNode() { BindRenderer(nullptr); }

const std::vector<PropertyAnswer>& FwdParticleGPUTrailRenderNode::RendererAnswers() const
{
    using Request = FXBase::PropertyRequest;
    static const std::vector<PropertyAnswer> answers = {
            {"Blend Mode", Request::WIDGET_DROPDOWN, kParticleLineBlendModes, {}},
            {"Primitive Type",
             Request::WIDGET_DROPDOWN,
             {{0, "Lines"}, {1, "Thick Lines"}, {3, "Thick Lines (Simplified)"}, {4, "Extruded Geometry"}},
             {}},
            {"Trail Fade Mode", Request::WIDGET_DROPDOWN, {{0, "Time"}, {1, "Length"}, {2, "Age"}}, {}},
    };
    return answers;
}

bool FwdParticleGPUTrailRenderNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    return m_material.DescribeProperty(request) || FwdParticleGPURenderNodeBase::DescribeProperty(request);
}

int FwdParticleGPUTrailRenderNode::OnPropertyChanged(FXBase::Property* property)
{
    m_material.OnPropertyChanged(property);
    return FwdParticleGPURenderNodeBase::OnPropertyChanged(property);
}

void FwdParticleGPUTrailRenderNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdParticleGPURenderNodeBase::ApplyProperties(target);
    Fwd::ParticleGPUTrailRenderNode& r = RendererTarget(target, m_renderer, Fwd::ParticleGPURenderNode::kTypeId);
    ApplyRendererBase(r);
    struct Binding {
        const char* group;
        const char* name;
        Core::Envelope* envelope;
    };
    const Binding bindings[] = {
            {kRendering, "Particle Alpha", &r.m_particleAlpha},
            {kRendering, "Sort Key Value", &r.m_sortKey},
            {kRendering, "Depth Bias", &r.m_depthBias},
            {kRendering, "Line Thickness", &r.m_lineThickness},
            {kRendering, "Thickness Randomness", &r.m_thicknessRandomness},
            {kRendering, "Line Softness", &r.m_lineSoftness},
            {kRendering, "Luminance", &r.m_luminance},
            {kRendering, "Luminance Randomness", &r.m_luminanceRandomness},
            {kTrail, "Control Point Time Spacing", &r.m_timeSpacing},
            {kTrail, "Trail Decay", &r.m_trailDecay},
            {kTrail, "Trail Fade Length", &r.m_trailFadeLength},
            {kTrail, "Trail Fade Age", &r.m_trailFadeAge},
            {kTrail, "Trail Fade Range", &r.m_trailFadeRange},
            {kTrail, "Particle Use Amount", &r.m_particleUseAmount},
    };
    for (const Binding& b : bindings) BindEnvelope(b.group, b.name, 0, b.envelope);
    r.m_primitiveType = m_primitiveType;
    r.m_castShadows = m_castShadows;
    r.m_sort = m_sort;
    r.m_blendMode = m_blendMode;
    r.m_radialSegments = m_radialSegments < 0 ? 0u : uint32_t(m_radialSegments);
    r.m_fadeMode = m_fadeMode;
    r.m_trailVertices = m_trailVertices;
    MaterialParametersTarget material(r.m_ownMaterial);
    m_material.UpdateEnvelopes(this, &material);
}

} // namespace Tessarine::FwdFX
