#pragma once
// "Skybox": the document side of the sky box. "Texture" (an image or a
// screen resource) is the source unless an image is linked to the node's
// "Skybox Image" input; the brightness, size and blur values drive the
// node's envelopes; the switches and "Skybox Resolution" (one of 64 to
// 4096; another value is recorded and the nearest listed one used) go to
// the node as they are.

#include "fwd/lights/SkyboxNode.h"
#include "fwdfx/base/FwdBaseNode.h"

#include <cstdint>

namespace Tessarine::FXBase {
class Resource;
}

namespace Tessarine::FwdFX {

class FwdSkyboxNode : public FwdBaseNode {
public:
    FwdSkyboxNode();
    ~FwdSkyboxNode() override;

    void ApplyProperties(FXBase::RuntimeNode* target) override;
    // The texture follows its resource every frame (an image loads after
    // the properties are applied).
    void Update(FXBase::UpdateContext& context) override;
    void OnEvent(FXBase::Event& event) override;
    const char* GetTypeName() const override { return "Skybox"; }

    Fwd::SkyboxNode& GetSkyboxNode() { return m_node; }
    // A listed resolution for any value: the nearest of 64 ... 4096.
    static int32_t ListedResolution(int32_t value);

private:
    Fwd::SkyboxNode m_node;
    FXBase::Resource* m_shader = nullptr;
    FXBase::Resource* m_texture = nullptr;
    int32_t m_resolution = 1024;
};

} // namespace Tessarine::FwdFX
