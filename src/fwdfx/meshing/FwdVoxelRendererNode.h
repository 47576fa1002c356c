#pragma once
// "Voxel Renderer" and "Voxel Shadow Renderer": the document sides of the
// voxel root's renderer children, declared by their catalogue rows and rows
// (NodeTypeOf). Each has one property, "Shader", whose compiled effect
// becomes the run-time node's effect (none without one).

#include "fwd/meshing/VoxelRendererNode.h"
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
};

// A document-side class for values it keeps itself (its shader), its
// layer's apply step.
class FwdVoxelRendererNode : public VoxelRendererTypeOf<FwdVoxelRendererNode, Fwd::VoxelRendererNode> {
public:
    static constexpr const char* kClassId = "434AC4D5-4C73-46a7-B987-50BD7C346EBA";
    static constexpr const char* kTypeName = "Voxel Renderer";

    Fwd::VoxelRendererNode& GetRendererNode() { return m_node; }
};

// A document-side class for values it keeps itself (its shader), its
// layer's apply step.
class FwdVoxelShadowRendererNode
    : public VoxelRendererTypeOf<FwdVoxelShadowRendererNode, Fwd::VoxelShadowRendererNode> {
public:
    static constexpr const char* kClassId = "242954E3-83F3-4d73-A01A-B148BACACD60";
    static constexpr const char* kTypeName = "Voxel Shadow Renderer";

    Fwd::VoxelShadowRendererNode& GetShadowRendererNode() { return m_node; }
};

} // namespace Tessarine::FwdFX
