#pragma once
// "Marching Cubes Meshing": the procedural root that turns its modelling
// tree into a lit triangle mesh every frame. Its "Attributes" give the
// shaders, the grid, the mesh generation method and the refinement, its
// "Collapsing" group the edge collapse, and its "Material" group the
// surface's own material. The generated shader is compiled by the run-time
// root, never stored in the document.

#include "fwd/meshing/MarchingCubesMeshingNode.h"
#include "fwdfx/base/FwdBaseNode.h"
#include "fwdfx/meshing/MeshingNodeType.h"
#include "fxbase/effect/MaterialPropertyGroup.h"

namespace Tessarine::FXBase {
class Resource;
}

namespace Tessarine::FwdFX {

class FwdMarchingCubesMeshingNode : public MeshingNodeType<FwdBaseNode, Fwd::MarchingCubesMeshingNode> {
public:
    FwdMarchingCubesMeshingNode();

    const char* GetTypeName() const override { return "Marching Cubes Renderer"; }
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    bool DescribeProperty(FXBase::PropertyRequest& request) override;
    int OnPropertyChanged(FXBase::Property* property) override;
    // An out-of-range event gives the root's borrowed volumes and buffers
    // back before the base handles it.
    void OnEvent(FXBase::Event& event) override;
    // "Bake Sequence": the root's surface over the node's time bar into a
    // ".mba" file the save dialog names (cancelled: nothing).
    void ListActions(std::vector<FXBase::NodeAction>& actions) override;
    void RunAction(const std::string& name, void* ownerWindow) override;
    // True when a file was written.
    bool BakeMeshingAnimation(void* ownerWindow = nullptr);

private:
    FXBase::Resource* m_shader = nullptr;
    FXBase::Resource* m_marchingCubesShader = nullptr;
    FXBase::Resource* m_lightingShader = nullptr;
    int32_t m_gridWidth = 128;
    int32_t m_gridHeight = 128;
    int32_t m_gridDepth = 128;
    int32_t m_meshGenerationMethod = 0;
    FXBase::MaterialPropertyGroup m_material;
};

} // namespace Tessarine::FwdFX
