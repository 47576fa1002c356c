#include "fwdfx/particles/FwdParticleGPUMeshWrapRenderNode.h"

#include "fwdfx/shading/LineMaterialTarget.h"
#include "fwdfx/shading/MaterialParametersTarget.h"
#include "fxbase/application/PropertyRequest.h"

namespace Tessarine::FwdFX {

namespace {

const char* const kLinesGroup = "Lines";
const char* const kUberShaderResourceType = "E7D95F1F-F293-4266-B369-EC3C5865317C";

} // namespace

FwdParticleGPUMeshWrapRenderNode::FwdParticleGPUMeshWrapRenderNode()
    : FwdParticleGPURenderNodeBase("Geometry Connection Renderer")
{
    BindRenderer(&m_renderer);
    AddFloatProperty(kAttributes, "Min Distance Threshold", "0", &m_minDistanceThreshold);
    AddFloatProperty(kAttributes, "Distance Threshold", "1", &m_distanceThreshold);
    AddFloatProperty(kAttributes, "Connection Lifetime", "0.5", &m_connectionLifetime);
    AddLuminanceRandomnessProperty();
    AddDepthBiasProperty();
    AddFloatProperty(kAttributes, "Particle Use Amount", "1", &m_particleUseAmount);
    AddIntProperty(kAttributes, "Draw Triangles", "1", &m_drawTriangles);
    AddIntProperty(kAttributes, "Use Particle Colours", "1", &m_useParticleColours);
    AddResourceProperty(kAttributes, "Generator Shader", "0", &m_shader);
    AddResourceProperty(kAttributes, "Render Shader", "0", &m_renderShader);
    m_lines.AddProperties(this, kLinesGroup, nullptr);
    m_material.AddProperties(this, "Material", nullptr, nullptr);
    AddPropertyAlias(kLinesGroup, "Blend Mode", "Line Blend Mode");
    AddPropertyAlias(kLinesGroup, "Colour", "Line Colour");
    AddPropertyAlias(kLinesGroup, "Lines Visible", "Draw Lines");
    MarkYesNo("Draw Triangles");
    MarkYesNo("Use Particle Colours");
    FinishConstruction();
}

FwdParticleGPUMeshWrapRenderNode::~FwdParticleGPUMeshWrapRenderNode() { BindRenderer(nullptr); }

const std::vector<PropertyAnswer>& FwdParticleGPUMeshWrapRenderNode::RendererAnswers() const
{
    using Request = FXBase::PropertyRequest;
    static const std::vector<PropertyChoice> blendModes = {{0, "Solid"},       {1, "Linear"},   {2, "Additive"},
                                                           {3, "Subtractive"}, {4, "Multiply"}, {5, "Max"},
                                                           {6, "Min"},         {7, "Screen"}};
    static const std::vector<PropertyAnswer> answers = {
            {"Blend Mode", Request::WIDGET_DROPDOWN, blendModes, {}},
            {"Line Blend Mode", Request::WIDGET_DROPDOWN, blendModes, {}},
            {"Colour", Request::WIDGET_COLOUR, {}, {}},
            {"Line Colour", Request::WIDGET_COLOUR, {}, {}},
            {"Use Thick Lines", Request::WIDGET_CHECKBOX, {}, {}},
            {"Draw Lines", Request::WIDGET_CHECKBOX, {}, {}},
            {"Generator Shader", 0, {}, {kShaderResourceType}},
            {"Render Shader", 0, {}, {kUberShaderResourceType}},
    };
    return answers;
}

bool FwdParticleGPUMeshWrapRenderNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    return m_material.DescribeProperty(request) || m_lines.DescribeProperty(request)
           || FwdParticleGPURenderNodeBase::DescribeProperty(request);
}

int FwdParticleGPUMeshWrapRenderNode::OnPropertyChanged(FXBase::Property* property)
{
    m_material.OnPropertyChanged(property);
    return FwdParticleGPURenderNodeBase::OnPropertyChanged(property);
}

void FwdParticleGPUMeshWrapRenderNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdParticleGPURenderNodeBase::ApplyProperties(target);
    Fwd::ParticleGPUMeshWrapRenderNode& r = RendererTarget(target, m_renderer);
    ApplyRendererBase(r);
    r.m_useParticleColours = m_useParticleColours;
    r.m_drawTriangles = m_drawTriangles;
    BindEnvelope(kAttributes, "Min Distance Threshold", 0, &r.m_minDistanceThreshold);
    BindEnvelope(kAttributes, "Distance Threshold", 0, &r.m_distanceThreshold);
    BindEnvelope(kAttributes, "Depth Bias", 0, &r.m_depthBias);
    BindEnvelope(kAttributes, "Connection Lifetime", 0, &r.m_connectionLifetime);
    BindEnvelope(kAttributes, "Particle Use Amount", 0, &r.m_particleUseAmount);
    LineMaterialTarget lines(r.m_lineMaterial);
    m_lines.UpdateEnvelopes(this, &lines);
    MaterialParametersTarget material(r.m_ownMaterial);
    m_material.UpdateEnvelopes(this, &material);
}

} // namespace Tessarine::FwdFX
