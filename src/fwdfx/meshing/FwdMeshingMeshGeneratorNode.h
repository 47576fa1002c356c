#pragma once
// "Procedural Meshing": the procedural root that turns its modelling tree
// into a lit triangle mesh built in blocks on the GPU every frame and drawn
// with the default uber shader. "Attributes" give the template shader, the
// grid in voxels (pushed as blocks of 16: at least 4, at most 64), the
// smoothing, the normals and the vertex attributes; "Material" the
// surface's own material. It offers no actions: the meshing-animation
// bake belongs to the marching-cubes root.

#include "fwd/meshing/MeshingMeshGeneratorNode.h"
#include "fwdfx/base/FwdBaseNode.h"
#include "fwdfx/meshing/MeshingBakedShader.h"
#include "fwdfx/meshing/MeshingNodeType.h"
#include "fxbase/effect/MaterialPropertyGroup.h"

namespace Tessarine::FXBase {
class Resource;
}

namespace Tessarine::FwdFX {

class FwdMeshingMeshGeneratorNode : public MeshingNodeType<FwdBaseNode, Fwd::MeshingMeshGeneratorNode> {
public:
    FwdMeshingMeshGeneratorNode();

    const char* GetTypeName() const override { return "Procedural Meshing"; }
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    // Keeps the generated effect in the document ("Internal"/"Baked Shader").
    void Update(FXBase::UpdateContext& context) override;
    bool DescribeProperty(FXBase::PropertyRequest& request) override;
    int OnPropertyChanged(FXBase::Property* property) override;
    // An out-of-range event gives the root's buffers back before the base
    // handles it.
    void OnEvent(FXBase::Event& event) override;
    MeshingBakedShader& GetBakedShader() { return m_bakedShader; }

private:
    FXBase::Resource* m_generatorShader = nullptr;
    int32_t m_gridWidth = 256;
    int32_t m_gridHeight = 256;
    int32_t m_gridDepth = 256;
    FXBase::MaterialPropertyGroup m_material;
    MeshingBakedShader m_bakedShader{*this};
};

} // namespace Tessarine::FwdFX
