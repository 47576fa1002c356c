#pragma once
// "Heightmap Generator": the procedural root that renders its modelling
// tree as a tessellated terrain following a focus node. "Attributes" give
// the template shader, the map size (used within 16..8192), the terrain's
// scale, tessellation and contour settings, the hemisphere colours and
// whether the maps are made anew every frame; "Material" the terrain's own
// material.

#include "fwd/meshing/MeshingHeightmapGeneratorNode.h"
#include "fwdfx/base/FwdBaseNode.h"
#include "fwdfx/meshing/MeshingBakedShader.h"
#include "fwdfx/meshing/MeshingNodeType.h"
#include "fxbase/effect/MaterialPropertyGroup.h"

namespace Tessarine::FXBase {
class Resource;
}

namespace Tessarine::FwdFX {

class FwdMeshingHeightmapGeneratorNode
    : public MeshingNodeType<FwdBaseNode, Fwd::MeshingHeightmapGeneratorNode> {
public:
    FwdMeshingHeightmapGeneratorNode();

    const char* GetTypeName() const override { return "Heightmap Generator"; }
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    // Keeps the generated effect in the document ("Internal"/"Baked Shader").
    void Update(FXBase::UpdateContext& context) override;
    bool DescribeProperty(FXBase::PropertyRequest& request) override;
    int OnPropertyChanged(FXBase::Property* property) override;
    // An out-of-range event gives the root's maps back before the base
    // handles it.
    void OnEvent(FXBase::Event& event) override;
    MeshingBakedShader& GetBakedShader() { return m_bakedShader; }

private:
    FXBase::Resource* m_shader = nullptr;
    int32_t m_gridWidth = 128;
    int32_t m_gridHeight = 128;
    float m_hemisphereColour0[4] = {1, 1, 1, 1};
    float m_hemisphereColour1[4] = {1, 1, 1, 1};
    MeshingBakedShader m_bakedShader{*this};
    FXBase::MaterialPropertyGroup m_material;
};

} // namespace Tessarine::FwdFX
