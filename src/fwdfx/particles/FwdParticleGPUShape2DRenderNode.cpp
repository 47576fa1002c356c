/*
 * Ties the 2D shape renderer's document properties to the run-time renderer embedded in the node.
 * The constructor binds that renderer, then registers one table whose rows join property names and
 * default strings to members of the renderer or of the node itself. Afterwards Update refreshes
 * the base and carries the scale coefficients across, while ApplyProperties fills in the shared
 * renderer settings on the chosen target. Both overrides run the base's step first and add their
 * own after it.
 */
#include "fwdfx/particles/FwdParticleGPUShape2DRenderNode.h"

#include "fwdfx/particles/FwdParticleScreenRenderShared.h"

#include <algorithm>
#include <iterator>

namespace Tessarine::FwdFX {

namespace {

constexpr const char* kShapeAttributes = "Shape Attributes";
// The number in each pair is the property's value and is what reaches m_shapeType, not just a
// position in the list, so renumbering would change the shape of existing documents. The row's
// default "1" selects Circles.
constexpr FXBase::PropertyChoice kShapeTypes[] = {
        {0, "Boxes"},    {1, "Circles"},          {2, "Rounded Boxes"}, {3, "Triangles"},
        {4, "Chevrons"}, {5, "Boxes With Holes"}, {6, "Rings"},         {7, "Triangles With Holes"}};
constexpr FXBase::PropertyChoice kAlignments[] = {{0, "Camera"}, {1, "Normal"}};

} // namespace

FwdParticleGPUShape2DRenderNode::FwdParticleGPUShape2DRenderNode() : FwdParticleGPURenderNodeBase("Shape 2D Renderer")
{
    BindRenderer(&m_renderer);
    using R = Fwd::ParticleGPUShape2DRenderNode;
    using Row = FXBase::PropertyRow<R, FwdParticleGPUShape2DRenderNode>;
    // The table is static, so it is built once, on the first construction, and shared by all nodes
    // of this class. That is why its rows hold pointers to members and never the address of
    // something inside one node.
    static const Row kRows[] = {
            Row{kShapeAttributes, "Shape Type", "1"}.Copies(&R::m_shapeType).NumberedChoices(kShapeTypes),
            Row::Of(kShapeAttributes, Fwd::kParticleGPUShape2DRenderNodeParameters, &R::m_softness),
            Row::Of(kShapeAttributes, Fwd::kParticleGPUShape2DRenderNodeParameters, &R::m_innerRadius).Default("0.1"),
            Row::Of(kAttributes, Fwd::kParticleGPUShape2DRenderNodeParameters, &R::m_visible).Default("1.0"),
            ParticleAlphaRow<Row>(Fwd::kParticleGPUShape2DRenderNodeParameters, &R::m_particleAlpha),
            Row{kAttributes, "Blend Mode", "0"}.Copies(&R::m_blendMode).NumberedChoices(kParticleRendererBlendModes),
            Row::Of(kAttributes, Fwd::kParticleGPUShape2DRenderNodeParameters, &R::m_particleSize).Default("1.0"),
            Row::Of(kAttributes, Fwd::kParticleGPUShape2DRenderNodeParameters, &R::m_particleXScale).Default("1.0"),
            Row::Of(kAttributes, Fwd::kParticleGPUShape2DRenderNodeParameters, &R::m_particleYScale).Default("1.0"),
            Row{kAttributes, kParticleScaleCoeffs, "1,1,1,1"}.Keeps(&FwdParticleGPUShape2DRenderNode::m_scaleCoeffs),
            Row::Of(kAttributes, Fwd::kParticleGPUShape2DRenderNodeParameters, &R::m_sizeRandomness),
            Row::Of(kAttributes, Fwd::kParticleGPUShape2DRenderNodeParameters, &R::m_scaleOverTime),
            Row{kAttributes, "Scale Over Time Mode", "0"}
                    .Copies(&R::m_scaleOverTimeMode)
                    .NumberedChoices(kScaleOverTimeModes),
            Row{kAttributes, "Scale / Alpha Mode", "0"}.Copies(&R::m_scaleAlphaMode).NumberedChoices(kScaleAlphaModes),
            Row::Of(kAttributes, Fwd::kParticleGPUShape2DRenderNodeParameters, &R::m_rotation),
            Row::Of(kAttributes, Fwd::kParticleGPUShape2DRenderNodeParameters, &R::m_rotationRandomness),
            YesNo(Row{kAttributes, "Rotation Follows Direction", "0"}.Copies(&R::m_rotationFollowsDirection)),
            Row{kAttributes, "Alignment", "0"}.Kind(FXBase::kRowInt).NumberedChoices(kAlignments),
            LuminanceRandomnessRow<Row>(),
            SortKeyRow<Row>(),
            SortParticlesRow<Row>(&R::m_sortParticles),
            DepthBiasRow<Row>(Fwd::kParticleGPUShape2DRenderNodeParameters, &R::m_depthBias),
            ShaderRow<Row>(),
    };
    // Both objects are needed: rows made with Copies name members of the renderer, while the scale
    // coefficients row uses Keeps and names a member of this node.
    FXBase::AddPropertyRows(*this, kRows, m_renderer);
    // The mark goes by name, so it has to use the same constant as the coefficient row in the
    // table.
    MarkCoefficientCurve(kParticleScaleCoeffs);
    FinishConstruction();
}

FwdParticleGPUShape2DRenderNode::~FwdParticleGPUShape2DRenderNode() = default;

void FwdParticleGPUShape2DRenderNode::Update(FXBase::UpdateContext& context)
{
    FwdParticleGPURenderNodeBase::Update(context);
    // No row writes the coefficients into the renderer, so this copy is what carries an edited or
    // animated value over. The length comes from the node's array of four floats; the renderer's
    // array must hold at least that many, and anything after the fourth is left alone.
    std::copy(std::begin(m_scaleCoeffs), std::end(m_scaleCoeffs), m_renderer.m_scaleCoefficients);
}

void FwdParticleGPUShape2DRenderNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdParticleGPURenderNodeBase::ApplyProperties(target);
    ApplyRendererBase(RendererTarget<Fwd::ParticleGPUShape2DRenderNode>(target, m_renderer));
}

} // namespace Tessarine::FwdFX
