#pragma once
// "Meshing Raymarcher": the procedural root that draws its modelling tree
// by ray marching into the G-buffer. Its "Attributes" give the shaders, the
// grid the modelling nodes sample their volumes on, and the visibility; its
// "Material" group the surface's material. The generated shader is
// compiled by the run-time root, never stored in the document.

#include "fwd/meshing/MeshingRaymarcherNode.h"
#include "fwdfx/base/FwdBaseNode.h"
#include "fwdfx/meshing/MeshingNodeType.h"
#include "fxbase/effect/MaterialPropertyGroup.h"

namespace Tessarine::FXBase {
class Resource;
}

namespace Tessarine::FwdFX {

class FwdMeshingRaymarcherNode : public MeshingNodeType<FwdBaseNode, Fwd::MeshingRaymarcherNode> {
public:
    FwdMeshingRaymarcherNode();

    const char* GetTypeName() const override { return "Meshing Raymarcher"; }
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    bool DescribeProperty(FXBase::PropertyRequest& request) override;
    int OnPropertyChanged(FXBase::Property* property) override;
    // An out-of-range event gives the root's borrowed targets back before
    // the base handles it.
    void OnEvent(FXBase::Event& event) override;

private:
    FXBase::Resource* m_shader = nullptr;
    FXBase::Resource* m_marchingCubesShader = nullptr;
    FXBase::Resource* m_lightingShader = nullptr;
    int32_t m_gridWidth = 128;
    int32_t m_gridHeight = 128;
    int32_t m_gridDepth = 128;
    FXBase::MaterialPropertyGroup m_material;
};

} // namespace Tessarine::FwdFX
