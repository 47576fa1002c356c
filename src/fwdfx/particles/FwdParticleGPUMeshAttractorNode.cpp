/*
 * Presents the mesh attractor's settings as properties and keeps its run-time node supplied with
 * them. The constructor binds the embedded node and adds the rows; ApplyProperties then sets the
 * shader and life effect on the node resolved from the target. Update repeats the life effect copy
 * for the embedded node, so that one value does not wait for an apply. The destructor unbinds the
 * node.
 */
#include "fwdfx/particles/FwdParticleGPUMeshAttractorNode.h"

#include "fxbase/effect/PropertyRows.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

namespace {
// These numbers are copied into m_spawnMode as they are. The row's default of "1" therefore starts
// a new attractor on "Polygons", not on the first entry.
constexpr FXBase::PropertyChoice kAttractorSpawnModes[] = {{0, "Vertices"}, {1, "Polygons"}};
constexpr FXBase::PropertyChoice kAttractorBlendModes[] = {{0, "Add"}, {1, "Blend"}, {2, "Max"}};
using MeshAttractorRow = FXBase::PropertyRow<Fwd::ParticleGPUMeshAttractorNode, FwdParticleGPUMeshAttractorNode>;
} // namespace

FwdParticleGPUMeshAttractorNode::FwdParticleGPUMeshAttractorNode() : FwdBaseNode("Mesh Attractor")
{
    BindSceneNode(&m_node);
    SetColour(kNodeColour);
    using N = Fwd::ParticleGPUMeshAttractorNode;
    using Row = MeshAttractorRow;
    // One table serves all instances, so it holds member pointers and no instance addresses. Of
    // rows take their field from the run-time class's parameter table; Copies rows write a plain
    // value.
    static const Row kRows[] = {
            Row{kAttributes, "Spawn Mode", "1"}.Copies(&N::m_spawnMode).NumberedChoices(kAttractorSpawnModes),
            Row{kAttributes, "Use Colours", "1"}.Copies(&N::m_useColours).NumberedChoices(kNoYesChoices),
            Row::Of(kAttributes, Fwd::kParticleGPUMeshAttractorNodeParameters, &N::m_radius).Default("10.0"),
            Row::Of(kAttributes, Fwd::kParticleGPUMeshAttractorNodeParameters, &N::m_randomness).Default("0.0"),
            Row::Of(kAttributes, Fwd::kParticleGPUMeshAttractorNodeParameters, &N::m_velocityScale),
            Row::Of(kAttributes, Fwd::kParticleGPUMeshAttractorNodeParameters, &N::m_weight),
            Row::Of(kAttributes, Fwd::kParticleGPUMeshAttractorNodeParameters, &N::m_colourWeight),
            Row::Of(kAttributes, Fwd::kParticleGPUMeshAttractorNodeParameters, &N::m_stickiness),
            LifeEffectRow<Row>(),
            ShaderRow<Row>(),
            Row{"Blending", "Blend Mode", "0"}.Copies(&N::m_blendMode).NumberedChoices(kAttractorBlendModes),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node);
}

FwdParticleGPUMeshAttractorNode::~FwdParticleGPUMeshAttractorNode() { BindSceneNode(nullptr); }

void FwdParticleGPUMeshAttractorNode::Update(FXBase::UpdateContext& context)
{
    // The base update comes first, so the life effect is copied after it has run.
    FwdBaseNode::Update(context);
    CopyLifeEffect(m_node);
}

void FwdParticleGPUMeshAttractorNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    // From here on write to node, not m_node: the target passed in may resolve to a different
    // object from the embedded one.
    auto& node = FXBase::ApplyTargetOf<Fwd::ParticleGPUMeshAttractorNode>(target, m_node);
    node.m_activeShader = GetShader();
    CopyLifeEffect(node);
}

bool FwdParticleGPUMeshAttractorNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    // The base is asked only when Describe returns false, so an answer found here takes
    // precedence.
    return Describe(request, {}) || FwdBaseNode::DescribeProperty(request);
}

// Only the number of links is tested, not what they lead to: one link of whatever kind is enough.
bool FwdParticleGPUMeshAttractorNode::IsSourceAvailable() const { return m_node.m_objectNodes.GetNumLinks() > 0; }

} // namespace Tessarine::FwdFX
