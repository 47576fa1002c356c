#include "fwdfx/cloners/FwdCloneToVoxels.h"

#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

Fwd::BaseShader* FwdVoxelClonerBase::ShaderEffectOf(FXBase::Resource* shader)
{
    return ShaderResource::GetShaderOf(shader);
}

FwdCloneToVoxels::FwdCloneToVoxels() : FwdVoxelClonerBase("Clone To Volume")
{
    BindSceneNode(&m_node);
    AddVoxelRows(m_node, Fwd::kCloneToVoxelsNodeParameters);
    using N = Fwd::CloneToVoxelsNode;
    using Row = FXBase::PropertyRow<N, FwdCloneToVoxels>;
    static const Row kRows[] = {
            Row::Of("Attributes", Fwd::kCloneToVoxelsNodeParameters, &N::m_rotationStiffness).Default("0.1"),
            Row::Of("Attributes", Fwd::kCloneToVoxelsNodeParameters, &N::m_scaleStiffness).Default("1"),
            Row{"Attributes", "Shader", "0"}.Keeps(&FwdCloneToVoxels::m_shader).Accepts(kShaderResourceTypes),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node);
    m_node.SetName("Clone To Volume");
}

FwdCloneToVoxels::~FwdCloneToVoxels() { BindSceneNode(nullptr); }

void FwdCloneToVoxels::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdVoxelClonerBase::ApplyProperties(target);
    FXBase::ApplyTargetOf<Fwd::CloneToVoxelsNode>(target, m_node).SetEffect(ShaderEffectOf(m_shader));
}

} // namespace Tessarine::FwdFX
