#pragma once
// "Lightmap Baker": the document side of the lightmap baker. Its integers
// choose where the accumulators live, the downsampling, the lighting and
// the ambient-occlusion rays; two floats drive the run-time envelopes;
// "Shader" and "Octree Shader" replace the built-in effects.

#include "fwd/raytrace/LightmapBaker.h"
#include "fwdfx/base/FwdBaseModifier.h"

namespace Tessarine::FXBase {
class Resource;
}

namespace Tessarine::FwdFX {

class FwdLightmapBakerNode : public FwdBaseModifier {
public:
    FwdLightmapBakerNode();
    ~FwdLightmapBakerNode() override;

    void ApplyProperties(FXBase::RuntimeNode* target) override;
    void OnEvent(FXBase::Event& event) override;
    const char* GetTypeName() const override { return "Lightmap Baker"; }

    Fwd::LightmapBaker& GetBaker() { return m_node; }

private:
    Fwd::LightmapBaker m_node;
    FXBase::Resource* m_shader = nullptr;
    FXBase::Resource* m_octreeShader = nullptr;
};

} // namespace Tessarine::FwdFX
