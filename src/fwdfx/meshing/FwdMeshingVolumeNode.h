#pragma once
// "Procedural Volume" and "Voxel Root": the procedural roots that draw their
// modelling tree as a sampled volume lit along the light's direction and as
// a translucent lit voxel volume. Both have the same "Attributes",
// "Lighting" and "Field Generation" groups (the last two also found under
// their older name "Attributes"): the shader, colours, lighting and grid;
// the voxel root adds "Apply Baked Shadows" and "Half Size Render". Their
// "Internal" group keeps the compiled generated shader in the document, so
// that a loaded project renders without compiling.

#include "fwd/meshing/MeshingVolumeNode.h"
#include "fwd/meshing/MeshingVoxelNode.h"
#include "fwdfx/base/FwdBaseNode.h"
#include "fwdfx/meshing/MeshingBakedShader.h"
#include "fwdfx/meshing/MeshingNodeType.h"

namespace Tessarine::FXBase {
class Resource;
}

namespace Tessarine::FwdFX {

template <class Runtime>
class FwdMeshingVolumeRootType : public MeshingNodeType<FwdBaseNode, Runtime> {
public:
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    bool DescribeProperty(FXBase::PropertyRequest& request) override;
    // Stores the root's compiled shader whenever it changed.
    void Update(FXBase::UpdateContext& context) override;
    int OnPropertyChanged(FXBase::Property* property) override;
    // An out-of-range event gives the root's borrowed resources back before
    // the base handles it.
    void OnEvent(FXBase::Event& event) override;

    MeshingBakedShader& GetBakedShader() { return m_bakedShader; }

protected:
    // Declares the properties as rows (the voxel type's two more for a
    // voxel root).
    void AddVolumeRootProperties();

    FXBase::Resource* m_shader = nullptr;
    float m_colour[4] = {1, 1, 1, 1};
    float m_hemisphereColour0[4] = {0.5f, 0.5f, 0.5f, 1};
    float m_hemisphereColour1[4] = {0.4f, 0.4f, 0.4f, 1};
    int32_t m_gridWidth = 128;
    int32_t m_gridHeight = 128;
    int32_t m_gridDepth = 128;
    MeshingBakedShader m_bakedShader{*this};
};

class FwdMeshingVolumeNode : public FwdMeshingVolumeRootType<Fwd::MeshingVolumeNode> {
public:
    FwdMeshingVolumeNode();
    const char* GetTypeName() const override { return "Procedural Volume"; }
};

class FwdMeshingVoxelNode : public FwdMeshingVolumeRootType<Fwd::MeshingVoxelNode> {
public:
    FwdMeshingVoxelNode();
    const char* GetTypeName() const override { return "Voxel Root"; }
};

} // namespace Tessarine::FwdFX
