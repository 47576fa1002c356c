#include "fwdfx/particles/FwdParticleGPULineConnectionRenderNode.h"

#include "fwdfx/particles/FwdParticleScreenRenderShared.h"

namespace Tessarine::FwdFX {

namespace {

using R = Fwd::ParticleGPULineConnectionRenderNode;
using Row = FXBase::PropertyRow<R, FwdParticleGPULineConnectionRenderNode>;
// Rows of envelopes of an array the rows cannot name: bound on apply.
constexpr const char* kAxisNames[3] = {"Max X Difference", "Max Y Difference", "Max Z Difference"};

} // namespace

FwdParticleGPULineConnectionRenderNode::FwdParticleGPULineConnectionRenderNode()
    : FwdParticleGPURenderNodeBase("Line Connection Renderer")
{
    BindRenderer(&m_renderer);
    static const Row kRows[] = {
            ShaderRow<Row>(),
            DepthSortShaderRow<Row>(),
            ParticleAlphaRow<Row>(&R::m_particleAlpha),
            LuminanceRandomnessRow<Row>(),
            SortKeyRow<Row>(),
            DepthBiasRow<Row>(&R::m_depthBias),
            Row{kAttributes, "Distance Threshold", "0.1"}.Drives(&R::m_distanceThreshold),
            Row{kAttributes, "Min Distance Threshold", "0"}.Drives(&R::m_minDistanceThreshold),
            Row{kAttributes, "Particle Use Amount", "1"}.Drives(&R::m_particleUseAmount),
            Row{kAttributes, "Line Thickness", "1.0"}.Drives(&R::m_lineThickness),
            Row{kAttributes, "Depth Of Field Amount", "0"}.Drives(&R::m_dofAmount),
            Row{kAttributes, "Line Connection Lifetime", "1.0"}.Drives(&R::m_lineConnectionLifetime),
            Row{kAttributes, "Affected Radius", "1000.0"}.Drives(&R::m_affectedRadius),
            Row{kAttributes, kAxisNames[0], "1000.0"}.Kind(FXBase::kRowFloat),
            Row{kAttributes, kAxisNames[1], "1000.0"}.Kind(FXBase::kRowFloat),
            Row{kAttributes, kAxisNames[2], "1000.0"}.Kind(FXBase::kRowFloat),
            YesNo(Row{kAttributes, "Cast Shadows", "0"}.Copies(&R::m_castShadows)),
            SortParticlesRow<Row>(&R::m_sortParticles),
            Row{kAttributes, "Blend Mode", "0"}
                    .Copies(&R::m_blendMode)
                    .NumberedChoices(kParticleLineBlendModes.m_entries),
            YesNo(Row{kAttributes, "Use Thick Lines", "0"}.Copies(&R::m_useThickLines)),
            Row{kAttributes, "Max Lines Per Particle", "16"}.Keeps(
                    &FwdParticleGPULineConnectionRenderNode::m_maxLinesPerParticle),
            YesNo(Row{kAttributes, "Use Locality Grid", "1"}.Copies(&R::m_useLocalityGrid)),
    };
    FXBase::AddPropertyRows(*this, kRows, m_renderer);
    FinishConstruction();
}

FwdParticleGPULineConnectionRenderNode::~FwdParticleGPULineConnectionRenderNode() { BindRenderer(nullptr); }

void FwdParticleGPULineConnectionRenderNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdParticleGPURenderNodeBase::ApplyProperties(target);
    Fwd::ParticleGPULineConnectionRenderNode& r = RendererTarget(target, m_renderer);
    ApplyRendererBase(r);
    ApplyDepthSortShader(r.GetDepthSorter());
    r.m_maxLinesPerParticle = m_maxLinesPerParticle < 0 ? 0u : uint32_t(m_maxLinesPerParticle);
    for (int axis = 0; axis < 3; ++axis) BindEnvelope(kAttributes, kAxisNames[axis], 0, &r.m_maxDifference[axis]);
}

} // namespace Tessarine::FwdFX
