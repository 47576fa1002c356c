/*
 * Declares the properties of a procedural cloner and passes its values and shader to a run-time
 * node. The constructor binds the embedded m_node and adds the shared voxel rows before its own;
 * the destructor unbinds it. Applying runs the voxel base first, then sets the effect.
 */
#include "fwdfx/cloners/FwdCloneToProcedurals.h"

#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

FwdCloneToProcedurals::FwdCloneToProcedurals() : FwdVoxelClonerBase("Clone To Procedurals")
{
    BindSceneNode(&m_node);
    AddVoxelRows(m_node, Fwd::kCloneToProceduralsNodeParameters);
    using N = Fwd::CloneToProceduralsNode;
    using Row = FXBase::PropertyRow<N, FwdCloneToProcedurals>;
    static const Row kRows[] = {
            Row::Of("Attributes", Fwd::kCloneToProceduralsNodeParameters, &N::m_distanceThreshold),
            Row::Of("Attributes", Fwd::kCloneToProceduralsNodeParameters, &N::m_minDistanceThreshold).Default("-1.0"),
            Row::Of("Attributes", Fwd::kCloneToProceduralsNodeParameters, &N::m_rotationStiffness).Default("1"),
            Row::Of("Attributes", Fwd::kCloneToProceduralsNodeParameters, &N::m_scaleStiffness).Default("1"),
            Row{"Attributes", "Shader", "0"}.Keeps(&FwdCloneToProcedurals::m_shader).Accepts(kShaderResourceTypes),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node);
    m_node.SetName("Clone To Procedurals");
}

FwdCloneToProcedurals::~FwdCloneToProcedurals() { BindSceneNode(nullptr); }

void FwdCloneToProcedurals::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdVoxelClonerBase::ApplyProperties(target);
    // The Shader row keeps its resource in m_shader on this object, not in the run-time node, so
    // the effect must be handed over here; with no resource, none is set.
    FXBase::ApplyTargetOf<Fwd::CloneToProceduralsNode>(target, m_node).SetEffect(ShaderEffectOf(m_shader));
}

} // namespace Tessarine::FwdFX
