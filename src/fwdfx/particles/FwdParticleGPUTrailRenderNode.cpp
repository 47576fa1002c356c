#include "fwdfx/particles/FwdParticleGPUTrailRenderNode.h"

#include "fwdfx/particles/FwdParticleScreenRenderShared.h"
#include "fwdfx/shading/MaterialParametersTarget.h"
#include "fxbase/application/PropertyRequest.h"

namespace Tessarine::FwdFX {

namespace {

constexpr const char* kRendering = "Rendering";
constexpr const char* kTrail = "Trail Properties";
constexpr const char* kPrimitiveType = "Primitive Type";
constexpr FXBase::PropertyChoice kPrimitiveTypes[] = {
        {0, "Lines"}, {1, "Thick Lines"}, {3, "Thick Lines (Simplified)"}, {4, "Extruded Geometry"}};
constexpr FXBase::PropertyChoice kFadeModes[] = {{0, "Time"}, {1, "Length"}, {2, "Age"}};

} // namespace

FwdParticleGPUTrailRenderNode::FwdParticleGPUTrailRenderNode() : FwdParticleGPURenderNodeBase("Trail Renderer")
{
    BindRenderer(&m_renderer);
    using R = Fwd::ParticleGPUTrailRenderNode;
    using Self = FwdParticleGPUTrailRenderNode;
    using Row = FXBase::PropertyRow<R, Self>;
    static const Row kRows[] = {
            ParticleAlphaRow<Row>(Fwd::kParticleGPUTrailRenderNodeParameters, &R::m_particleAlpha, kRendering),
            Row{kRendering, "Blend Mode", "0"}
                    .Copies(&R::m_blendMode)
                    .NumberedChoices(kParticleLineBlendModes.m_entries),
            Row{kRendering, kPrimitiveType, "1"}.Copies(&R::m_primitiveType).NumberedChoices(kPrimitiveTypes),
            Row::Of(kRendering, Fwd::kParticleGPUTrailRenderNodeParameters, &R::m_lineThickness).Default("1.0"),
            Row::Of(kRendering, Fwd::kParticleGPUTrailRenderNodeParameters, &R::m_thicknessRandomness),
            Row::Of(kRendering, Fwd::kParticleGPUTrailRenderNodeParameters, &R::m_lineSoftness).Default("1.0"),
            Row::Of(kRendering, Fwd::kParticleGPUTrailRenderNodeParameters, &R::m_luminance).Default("1.0"),
            LuminanceRandomnessRow<Row>(kRendering, "0.0"),
            SortKeyRow<Row>(kRendering),
            DepthBiasRow<Row>(Fwd::kParticleGPUTrailRenderNodeParameters, &R::m_depthBias, kRendering),
            YesNo(Row{kRendering, "Cast Shadows", "0"}.Copies(&R::m_castShadows)),
            SortParticlesRow<Row>(&R::m_sort, kRendering, "0"),
            ShaderRow<Row>(kRendering),
            Row::Of(kTrail, Fwd::kParticleGPUTrailRenderNodeParameters, &R::m_timeSpacing),
            Row{kTrail, "Trail Fade Mode", "0"}.Copies(&R::m_fadeMode).NumberedChoices(kFadeModes),
            Row::Of(kTrail, Fwd::kParticleGPUTrailRenderNodeParameters, &R::m_trailDecay).Default("0.5"),
            Row::Of(kTrail, Fwd::kParticleGPUTrailRenderNodeParameters, &R::m_trailFadeLength).Default("2.0"),
            Row::Of(kTrail, Fwd::kParticleGPUTrailRenderNodeParameters, &R::m_trailFadeAge).Default("2.0"),
            Row::Of(kTrail, Fwd::kParticleGPUTrailRenderNodeParameters, &R::m_trailFadeRange).Default("0.2"),
            Row{kTrail, "Num Trail Vertices", "32"}.Copies(&R::m_trailVertices),
            Row::Of(kTrail, Fwd::kParticleGPUTrailRenderNodeParameters, &R::m_particleUseAmount).Default("1.0"),
            Row{kTrail, "Num Radial Segments", "4"}.Keeps(&Self::m_radialSegments),
    };
    FXBase::AddPropertyRows(*this, kRows, m_renderer, Fwd::ParticleGPURenderNode::kTypeId);
    AddGroupAlias(kTrail, kAttributes);
    AddGroupAlias(kRendering, kAttributes);
    AddPropertyAlias(kRendering, kPrimitiveType, "Thick Lines");
    m_material.AddProperties(this, "Material", nullptr, nullptr);
    FinishConstruction();
}

FwdParticleGPUTrailRenderNode::~FwdParticleGPUTrailRenderNode() { BindRenderer(nullptr); }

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
    r.m_radialSegments = m_radialSegments < 0 ? 0u : uint32_t(m_radialSegments);
    MaterialParametersTarget material(r.m_ownMaterial);
    m_material.UpdateEnvelopes(this, &material);
}

} // namespace Tessarine::FwdFX
