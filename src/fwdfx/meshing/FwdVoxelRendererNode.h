#pragma once
// "Voxel Renderer" and "Voxel Shadow Renderer": the document sides of the
// voxel root's renderer children, declared beside their run-time classes,
// their row the layer's (VoxelRendererTypeOf). Each has one property, "Shader", whose compiled effect
// becomes the run-time node's effect (none without one).

#include "fwd/meshing/VoxelRendererNode.h"
#include "fwdfx/base/DeclaredNodeType.h"
#include "fwdfx/base/FwdBaseModifier.h"
#include "fwdfx/base/NodeTypeOf.h"
#include "fwdfx/meshing/MeshingTypeOf.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

// A voxel renderer type: the shader's effect into the run-time renderer on
// apply, its frame resources given back when out of range.
template <class Self, class Runtime>
class VoxelRendererTypeOf : public NodeTypeOf<Self, FwdBaseModifier, Runtime, MeshingShaderValue> {
public:
    using Row = FXBase::PropertyRow<Runtime, MeshingShaderValue>;
    static constexpr Row kRows[] = {
            Row{"Attributes", "Shader", "0"}.Keeps(&MeshingShaderValue::m_shader).Accepts(kShaderResourceTypes),
    };

    void ApplyProperties(FXBase::RuntimeNode* target) override;
    void OnEvent(FXBase::Event& event) override;

    Runtime& GetRendererNode() { return this->m_node; }
};

using FwdVoxelRendererNode = DeclaredNodeType<Fwd::VoxelRendererNodeType, VoxelRendererTypeOf>;
using FwdVoxelShadowRendererNode = DeclaredNodeType<Fwd::VoxelShadowRendererNodeType, VoxelRendererTypeOf>;

} // namespace Tessarine::FwdFX
