/*
 * Registers an embedded line connection renderer with the base class and describes its settings as
 * a table of property rows. The constructor adds the rows, and ApplyProperties later carries their
 * values to the renderer chosen for the target. The base step of that method runs first; the
 * shaders, the line budget and the three axis envelopes follow, because the rows alone do not
 * deliver them. The row table is shared between instances, while the values and the renderer
 * belong to one node.
 */
#include "fwdfx/particles/FwdParticleGPULineConnectionRenderNode.h"

#include "fwdfx/particles/FwdParticleScreenRenderShared.h"

namespace Tessarine::FwdFX {

namespace {

using R = Fwd::ParticleGPULineConnectionRenderNode;
using LineConnectionRow = FXBase::PropertyRow<R, FwdParticleGPULineConnectionRenderNode>;
// Rows of envelopes of an array the rows cannot name: bound on apply.
constexpr const char* kAxisNames[3] = {"Max X Difference", "Max Y Difference", "Max Z Difference"};

} // namespace

FwdParticleGPULineConnectionRenderNode::FwdParticleGPULineConnectionRenderNode()
    : FwdParticleGPURenderNodeBase("Line Connection Renderer")
{
    // Registered before the rows are added and withdrawn again in the destructor.
    BindRenderer(&m_renderer);
    // Built once, by the first instance constructed, and reused by later ones. Rows therefore name
    // fields by member pointer; a row must not hold the address of one instance's field. The three
    // axis rows name no field at all, only a label, a default and a float kind.
    static const LineConnectionRow kRows[] = {
            ShaderRow<LineConnectionRow>(),
            DepthSortShaderRow<LineConnectionRow>(),
            ParticleAlphaRow<LineConnectionRow>(Fwd::kParticleGPULineConnectionRenderNodeParameters,
                                                &R::m_particleAlpha),
            LuminanceRandomnessRow<LineConnectionRow>(),
            SortKeyRow<LineConnectionRow>(),
            DepthBiasRow<LineConnectionRow>(Fwd::kParticleGPULineConnectionRenderNodeParameters, &R::m_depthBias),
            LineConnectionRow::Of(kAttributes, Fwd::kParticleGPULineConnectionRenderNodeParameters,
                                  &R::m_distanceThreshold)
                    .Default("0.1"),
            LineConnectionRow::Of(kAttributes, Fwd::kParticleGPULineConnectionRenderNodeParameters,
                                  &R::m_minDistanceThreshold),
            LineConnectionRow::Of(kAttributes, Fwd::kParticleGPULineConnectionRenderNodeParameters,
                                  &R::m_particleUseAmount),
            LineConnectionRow::Of(kAttributes, Fwd::kParticleGPULineConnectionRenderNodeParameters, &R::m_lineThickness)
                    .Default("1.0"),
            LineConnectionRow::Of(kAttributes, Fwd::kParticleGPULineConnectionRenderNodeParameters, &R::m_dofAmount)
                    .Named("Depth Of Field Amount"),
            LineConnectionRow::Of(kAttributes, Fwd::kParticleGPULineConnectionRenderNodeParameters,
                                  &R::m_lineConnectionLifetime)
                    .Default("1.0"),
            LineConnectionRow::Of(kAttributes, Fwd::kParticleGPULineConnectionRenderNodeParameters,
                                  &R::m_affectedRadius)
                    .Default("1000.0"),
            LineConnectionRow{kAttributes, kAxisNames[0], "1000.0"}.Kind(FXBase::kRowFloat),
            LineConnectionRow{kAttributes, kAxisNames[1], "1000.0"}.Kind(FXBase::kRowFloat),
            LineConnectionRow{kAttributes, kAxisNames[2], "1000.0"}.Kind(FXBase::kRowFloat),
            YesNo(LineConnectionRow{kAttributes, "Cast Shadows", "0"}.Copies(&R::m_castShadows)),
            SortParticlesRow<LineConnectionRow>(&R::m_sortParticles),
            LineConnectionRow{kAttributes, "Blend Mode", "0"}
                    .Copies(&R::m_blendMode)
                    .NumberedChoices(kParticleLineBlendModes.m_entries),
            YesNo(LineConnectionRow{kAttributes, "Use Thick Lines", "0"}.Copies(&R::m_useThickLines)),
            LineConnectionRow{kAttributes, "Max Lines Per Particle", "16"}.Keeps(
                    &FwdParticleGPULineConnectionRenderNode::m_maxLinesPerParticle),
            YesNo(LineConnectionRow{kAttributes, "Use Locality Grid", "1"}.Copies(&R::m_useLocalityGrid)),
    };
    FXBase::AddPropertyRows(*this, kRows, m_renderer);
    FinishConstruction();
}

// The pointer is withdrawn in the destructor body because members are destroyed before base
// classes; the base would otherwise be left holding the address of a dead renderer.
FwdParticleGPULineConnectionRenderNode::~FwdParticleGPULineConnectionRenderNode() { BindRenderer(nullptr); }

void FwdParticleGPULineConnectionRenderNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdParticleGPURenderNodeBase::ApplyProperties(target);
    Fwd::ParticleGPULineConnectionRenderNode& r = RendererTarget(target, m_renderer);
    ApplyRendererBase(r);
    ApplyDepthSortShader(r.GetDepthSorter());
    // The signed property is clamped before the cast, since a negative value would wrap: -1 would
    // become 4294967295 lines. With the clamp -1 gives 0, and the default 16 stays 16.
    r.m_maxLinesPerParticle = m_maxLinesPerParticle < 0 ? 0u : uint32_t(m_maxLinesPerParticle);
    // Names and array elements pair up by index, so axis 1 binds "Max Y Difference" to
    // m_maxDifference[1]. The strings come from the same array as the rows; keep the two in step
    // when renaming or reordering.
    for (int axis = 0; axis < 3; ++axis) BindEnvelope(kAttributes, kAxisNames[axis], 0, &r.m_maxDifference[axis]);
}

} // namespace Tessarine::FwdFX
