#include "fwdfx/particles/FwdParticleGPUMeshWrapRenderNode.h"

#include "fwdfx/shading/LineMaterialTarget.h"
#include "fwdfx/shading/MaterialParametersTarget.h"
#include "fxbase/application/PropertyRequest.h"

namespace Tessarine::FwdFX {

namespace {

const char* const kLinesGroup = "Lines";
// Names of the line group's properties, and their older names.
constexpr const char* kLineBlendMode = "Blend Mode";
constexpr const char* kOldLineBlendMode = "Line Blend Mode";
constexpr const char* kLineColour = "Colour";
constexpr const char* kOldLineColour = "Line Colour";
constexpr const char* kUberShaderResourceTypes[] = {"E7D95F1F-F293-4266-B369-EC3C5865317C", nullptr};

// The answers for the properties of the "Lines" group (made by the line
// material group) under their names and their older ones.
const std::vector<PropertyAnswer>& LineAnswers()
{
    using Request = FXBase::PropertyRequest;
    static const std::vector<PropertyChoice> blendModes = {{0, "Solid"},       {1, "Linear"},   {2, "Additive"},
                                                           {3, "Subtractive"}, {4, "Multiply"}, {5, "Max"},
                                                           {6, "Min"},         {7, "Screen"}};
    static const std::vector<PropertyAnswer> answers = {
            {kLineBlendMode, Request::WIDGET_DROPDOWN, blendModes, {}},
            {kOldLineBlendMode, Request::WIDGET_DROPDOWN, blendModes, {}},
            {kLineColour, Request::WIDGET_COLOUR, {}, {}},
            {kOldLineColour, Request::WIDGET_COLOUR, {}, {}},
            {"Use Thick Lines", Request::WIDGET_CHECKBOX, {}, {}},
            {"Draw Lines", Request::WIDGET_CHECKBOX, {}, {}},
    };
    return answers;
}

} // namespace

FwdParticleGPUMeshWrapRenderNode::FwdParticleGPUMeshWrapRenderNode()
    : FwdParticleGPURenderNodeBase("Geometry Connection Renderer")
{
    BindRenderer(&m_renderer);
    using R = Fwd::ParticleGPUMeshWrapRenderNode;
    using Self = FwdParticleGPUMeshWrapRenderNode;
    using Row = FXBase::PropertyRow<R, Self>;
    static const Row kRows[] = {
            Row::Of(kAttributes, Fwd::kParticleGPUMeshWrapRenderNodeParameters, &R::m_minDistanceThreshold),
            Row::Of(kAttributes, Fwd::kParticleGPUMeshWrapRenderNodeParameters, &R::m_distanceThreshold),
            Row::Of(kAttributes, Fwd::kParticleGPUMeshWrapRenderNodeParameters, &R::m_connectionLifetime)
                    .Default("0.5"),
            LuminanceRandomnessRow<Row>(),
            DepthBiasRow<Row>(Fwd::kParticleGPUMeshWrapRenderNodeParameters, &R::m_depthBias),
            Row::Of(kAttributes, Fwd::kParticleGPUMeshWrapRenderNodeParameters, &R::m_particleUseAmount),
            YesNo(Row{kAttributes, "Draw Triangles", "1"}.Copies(&R::m_drawTriangles)),
            YesNo(Row{kAttributes, "Use Particle Colours", "1"}.Copies(&R::m_useParticleColours)),
            Row{kAttributes, "Generator Shader", "0"}.Keeps(&Self::m_shader).Accepts(kShaderResourceTypes),
            Row{kAttributes, "Render Shader", "0"}.Keeps(&Self::m_renderShader).Accepts(kUberShaderResourceTypes),
    };
    FXBase::AddPropertyRows(*this, kRows, m_renderer);
    m_lines.AddProperties(this, kLinesGroup, nullptr);
    m_material.AddProperties(this, "Material", nullptr, nullptr);
    AddPropertyAlias(kLinesGroup, kLineBlendMode, kOldLineBlendMode);
    AddPropertyAlias(kLinesGroup, kLineColour, kOldLineColour);
    AddPropertyAlias(kLinesGroup, "Lines Visible", "Draw Lines");
    FinishConstruction();
}

FwdParticleGPUMeshWrapRenderNode::~FwdParticleGPUMeshWrapRenderNode() { BindRenderer(nullptr); }

bool FwdParticleGPUMeshWrapRenderNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    return m_material.DescribeProperty(request) || m_lines.DescribeProperty(request)
           || AnswerFromTable(request, LineAnswers()) || FwdParticleGPURenderNodeBase::DescribeProperty(request);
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
    LineMaterialTarget lines(r.m_lineMaterial);
    m_lines.UpdateEnvelopes(this, &lines);
    MaterialParametersTarget material(r.m_ownMaterial);
    m_material.UpdateEnvelopes(this, &material);
}

} // namespace Tessarine::FwdFX
