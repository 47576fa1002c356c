/*
 * Declares the deformer's four property rows, binds the embedded run-time node for the lifetime of
 * the type, and pushes the kept shader as an override when properties are applied. Order, level
 * and distance reach the run-time node through their rows, while the shader stays in the node type
 * until ApplyProperties resolves it.
 */
#include "fwdfx/particles/FwdSubdivisionParticleDeformerNode.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/effect/PropertyRows.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

namespace {
// The number is what gets copied into m_subdivisionOrder, so the row's default "0" means "Before
// Subdivision". Renumbering the entries would change the meaning of stored values.
constexpr FXBase::PropertyChoice kSubdivisionOrders[] = {{0, "Before Subdivision"}, {1, "After Subdivision"}};
using SubdivisionRow = FXBase::PropertyRow<Fwd::SubdivisionParticleDeformerNode, FwdSubdivisionParticleDeformerNode>;
} // namespace

FwdSubdivisionParticleDeformerNode::FwdSubdivisionParticleDeformerNode()
    : FwdBaseModifier("Subdivision Particle Deformer")
{
    BindSceneNode(&m_node);
    using N = Fwd::SubdivisionParticleDeformerNode;
    // "Shader" is the one row that points at a member of the node type; the others point at
    // members of the run-time node, which is why AddPropertyRows takes both objects.
    static const SubdivisionRow kRows[] = {
            SubdivisionRow{"Attributes", "Shader", "0"}
                    .Keeps(&FwdSubdivisionParticleDeformerNode::m_shader)
                    .Accepts(kShaderResourceTypes),
            SubdivisionRow{"Attributes", "Subdivision Order", "0"}
                    .Copies(&N::m_subdivisionOrder)
                    .NumberedChoices(kSubdivisionOrders),
            SubdivisionRow{"Attributes", "Subdivision Level", "100"}.Copies(&N::m_subdivisionLevel),
            SubdivisionRow::Of("Attributes", Fwd::kSubdivisionParticleDeformerNodeParameters,
                               &N::m_maxParticlePolygonDistance)
                    .Default("1.0"),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node);
}

FwdSubdivisionParticleDeformerNode::~FwdSubdivisionParticleDeformerNode() { BindSceneNode(nullptr); }

void FwdSubdivisionParticleDeformerNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseModifier::ApplyProperties(target);
    // The override goes to the node ApplyTargetOf returns, which need not be m_node, so the shader
    // must be set through that reference.
    FXBase::ApplyTargetOf<Fwd::SubdivisionParticleDeformerNode>(target, m_node)
            .SetShaderOverride(ShaderResource::GetShaderOf(m_shader));
}

} // namespace Tessarine::FwdFX
