#pragma once
// "Glass Shading": the document side of Fwd::GlassShadingNode. Its effect
// ("Shader"), the octree's effect ("Octree Shader"), an environment image
// and the three envelopes of the refraction; "Deep Pixel Shader" is kept
// for saved projects only.

#include "fwd/postfx/GlassShadingNode.h"
#include "fwdfx/base/FwdBaseModifier.h"

#include <cstdint>

namespace Tessarine::FXBase {
class Resource;
}

namespace Tessarine::FwdFX {

class FwdGlassShadingNode : public FwdBaseModifier {
public:
    FwdGlassShadingNode();
    ~FwdGlassShadingNode() override;

    void ApplyProperties(FXBase::RuntimeNode* target) override;
    const char* GetTypeName() const override { return "Glass Shading"; }

    Fwd::GlassShadingNode& GetGlassNode() { return m_node; }

private:
    FXBase::Resource* m_shaderResource = nullptr;
    FXBase::Resource* m_octreeShaderResource = nullptr;
    FXBase::Resource* m_envmapImage = nullptr;
    Fwd::GlassShadingNode m_node;
};

} // namespace Tessarine::FwdFX
