#pragma once
// "Procedural Volume": the procedural root that draws its modelling tree as
// a sampled volume lit along the light's direction. Its "Attributes",
// "Lighting" and "Field Generation" groups (the last two also found under
// their older name "Attributes") give the shader, colours, lighting and
// grid; its "Internal" group keeps the compiled generated shader in the
// document, so that a loaded project renders without compiling.
//
// The answers about its properties are shared with the voxel root's type,
// whose names they also cover.

#include "fwd/meshing/MeshingVolumeNode.h"
#include "fwdfx/base/FwdBaseNode.h"
#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/meshing/MeshingBakedShader.h"
#include "fwdfx/meshing/MeshingNodeType.h"

#include <vector>

namespace Tessarine::FXBase {
class Resource;
}

namespace Tessarine::FwdFX {

// The widget, list and resource answers of the voxel and volume types.
const std::vector<PropertyAnswer>& MeshingVolumeRootAnswers();

class FwdMeshingVolumeNode : public MeshingNodeType<FwdBaseNode, Fwd::MeshingVolumeNode> {
public:
    FwdMeshingVolumeNode();

    const char* GetTypeName() const override { return "Procedural Volume"; }
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    bool DescribeProperty(FXBase::PropertyRequest& request) override;
    // Stores the root's compiled shader whenever it changed.
    void Update(FXBase::UpdateContext& context) override;
    int OnPropertyChanged(FXBase::Property* property) override;
    // An out-of-range event gives the root's borrowed volume back before
    // the base handles it.
    void OnEvent(FXBase::Event& event) override;

    MeshingBakedShader& GetBakedShader() { return m_bakedShader; }

private:
    FXBase::Resource* m_shader = nullptr;
    float m_colour[4] = {1, 1, 1, 1};
    float m_hemisphereColour0[4] = {0.5f, 0.5f, 0.5f, 1};
    float m_hemisphereColour1[4] = {0.4f, 0.4f, 0.4f, 1};
    float m_shadowAbsorb = 1.0f;
    float m_ambientOcclusionDistance = 0.6f;
    float m_ambientOcclusionAmount = 0.7f;
    float m_lightingBrightness = 1.0f;
    float m_visible = 1.0f;
    float m_distanceAlphaScale = 0.1f;
    int32_t m_sortKeyBias = 0;
    int32_t m_renderToScreen = 1;
    int32_t m_renderShadows = 1;
    int32_t m_renderAmbientOcclusion = 1;
    int32_t m_gridWidth = 128;
    int32_t m_gridHeight = 128;
    int32_t m_gridDepth = 128;
    float m_previousFrameFeedback = 0.0f;
    MeshingBakedShader m_bakedShader{*this};
};

} // namespace Tessarine::FwdFX
