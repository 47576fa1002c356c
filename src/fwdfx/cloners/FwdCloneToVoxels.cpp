/*
 * Resolves shader effects here, so the header needs only forward declarations of the types.
 */
#include "fwdfx/cloners/FwdCloneToVoxels.h"

#include "fwdfx/resources/ShaderResource.h"

namespace Tessarine::FwdFX {

Fwd::BaseShader* FwdVoxelClonerBase::ShaderEffectOf(FXBase::Resource* shader)
{
    return ShaderResource::GetShaderOf(shader);
}

} // namespace Tessarine::FwdFX
