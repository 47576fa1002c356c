/*
 * Offers the mesh renderer's size, rotation and animation settings as properties. Most rows feed
 * the renderer directly, but the two coefficient curves are kept in this node and copied to the
 * embedded renderer by Update. ApplyProperties runs the base step and then the shared renderer
 * step on the renderer resolved from the target.
 */
#include "fwdfx/particles/FwdParticleGPUMeshRenderNode.h"

#include <algorithm>

namespace Tessarine::FwdFX {

namespace {

// Used both for the row and for marking the curve, so that the two refer to one property.
constexpr const char* kSizeRandomisationCoeffs = "Size Randomisation Coeffs";
constexpr FXBase::PropertyChoice kRotationModes[] = {{0, "None"}, {1, "Motion Direction"}, {2, "Normal"}};

} // namespace

FwdParticleGPUMeshRenderNode::FwdParticleGPUMeshRenderNode() : FwdParticleGPURenderNodeBase("Mesh Renderer")
{
    BindRenderer(&m_renderer);
    using R = Fwd::ParticleGPUMeshRenderNode;
    using Self = FwdParticleGPUMeshRenderNode;
    using Row = FXBase::PropertyRow<R, Self>;
    // Keeps rows store into this node's own arrays, Copies rows into the renderer. Each curve
    // default lists four numbers to match its four-element array: "1,1,1,1" for the scale and
    // "0,0,0,0" for the size randomisation.
    static const Row kRows[] = {
            ShaderRow<Row>(),
            Row::Of(kAttributes, Fwd::kParticleGPUMeshRenderNodeParameters, &R::m_particleSize).Default("1.0"),
            Row{kAttributes, kParticleScaleCoeffs, "1,1,1,1"}.Keeps(&Self::m_particleScaleCoeffs),
            Row{kAttributes, kSizeRandomisationCoeffs, "0,0,0,0"}.Keeps(&Self::m_sizeRandomisationCoeffs),
            Row::Of(kAttributes, Fwd::kParticleGPUMeshRenderNodeParameters, &R::m_rotationRandomness),
            LuminanceRandomnessRow<Row>(),
            Row::Of(kAttributes, Fwd::kParticleGPUMeshRenderNodeParameters, &R::m_sizeRandomness),
            Row::Of(kAttributes, Fwd::kParticleGPUMeshRenderNodeParameters, &R::m_animationSpeed).Default("1.0"),
            Row::Of(kAttributes, Fwd::kParticleGPUMeshRenderNodeParameters, &R::m_animationSpeedRandomness)
                    .Default("0.3"),
            Row::Of(kAttributes, Fwd::kParticleGPUMeshRenderNodeParameters, &R::m_velocityRotationSpeed).Default("0.0"),
            YesNo(Row{kAttributes, "Use Colours", "0"}.Copies(&R::m_useColours)),
            Row{kAttributes, "Rotation Mode", "0"}.Copies(&R::m_rotationMode).NumberedChoices(kRotationModes),
    };
    FXBase::AddPropertyRows(*this, kRows, m_renderer);
    MarkCoefficientCurve(kParticleScaleCoeffs);
    MarkCoefficientCurve(kSizeRandomisationCoeffs);
    FinishConstruction();
}

// Withdraws the renderer's address while the renderer still exists; the base part of the object is
// destroyed after it.
FwdParticleGPUMeshRenderNode::~FwdParticleGPUMeshRenderNode() { BindRenderer(nullptr); }

void FwdParticleGPUMeshRenderNode::Update(FXBase::UpdateContext& context)
{
    FwdParticleGPURenderNodeBase::Update(context);
    // Both arrays must hold at least four floats on either side, as std::copy checks no bounds.
    // Copying on each update lets a changed curve take effect without an apply.
    std::copy(m_particleScaleCoeffs, m_particleScaleCoeffs + 4, m_renderer.m_particleScaleCoeffs);
    std::copy(m_sizeRandomisationCoeffs, m_sizeRandomisationCoeffs + 4, m_renderer.m_sizeRandomisationCoeffs);
}

void FwdParticleGPUMeshRenderNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdParticleGPURenderNodeBase::ApplyProperties(target);
    // The base step has to come before this, as in the other renderers; no further values are set
    // here.
    ApplyRendererBase(RendererTarget<Fwd::ParticleGPUMeshRenderNode>(target, m_renderer));
}

} // namespace Tessarine::FwdFX
