#include "fwdfx/cloners/FwdCloneToProcedurals.h"

#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

FwdCloneToProcedurals::FwdCloneToProcedurals() : FwdVoxelClonerBase("Clone To Procedurals")
{
    BindSceneNode(&m_node);
    AddVoxelRows(m_node);
    using N = Fwd::CloneToProceduralsNode;
    using Row = FXBase::PropertyRow<N, FwdCloneToProcedurals>;
    static const Row kRows[] = {
            Row{"Attributes", "Distance Threshold", "0"}.Drives(&N::m_distanceThreshold),
            Row{"Attributes", "Min Distance Threshold", "-1.0"}.Drives(&N::m_minDistanceThreshold),
            Row{"Attributes", "Rotation Stiffness", "1"}.Drives(&N::m_rotationStiffness),
            Row{"Attributes", "Scale Stiffness", "1"}.Drives(&N::m_scaleStiffness),
            Row{"Attributes", "Shader", "0"}.Keeps(&FwdCloneToProcedurals::m_shader).Accepts(kShaderResourceTypes),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node);
    m_node.SetName("Clone To Procedurals");
}

FwdCloneToProcedurals::~FwdCloneToProcedurals() { BindSceneNode(nullptr); }

void FwdCloneToProcedurals::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdVoxelClonerBase::ApplyProperties(target);
    FXBase::ApplyTargetOf<Fwd::CloneToProceduralsNode>(target, m_node).SetEffect(ShaderEffectOf(m_shader));
}

} // namespace Tessarine::FwdFX
