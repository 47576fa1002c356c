#pragma once
// The document side of the two ambient-occlusion effects of the deferred
// pass: "Screen Space Ambient Occlusion" (group "Lighting") and "HD Ambient
// Occlusion" (group "Test"). Each binds its float properties to the
// embedded run-time node's envelopes of the same meaning and hands it the
// "Shader" resource's effect (none keeps the built-in one).

#include "fwd/postfx/HDAONode.h"
#include "fwd/postfx/ScreenSpaceAmbientOcclusionNode.h"
#include "fwdfx/base/FwdBaseModifier.h"

namespace Tessarine::FXBase {
class Resource;
}

namespace Tessarine::FwdFX {

class FwdScreenSpaceAmbientOcclusionNode : public FwdBaseModifier {
public:
    FwdScreenSpaceAmbientOcclusionNode();
    ~FwdScreenSpaceAmbientOcclusionNode() override;

    void ApplyProperties(FXBase::RuntimeNode* target) override;
    const char* GetTypeName() const override { return "Screen Space Ambient Occlusion"; }

    Fwd::ScreenSpaceAmbientOcclusionNode& GetPostProcess() { return m_node; }

private:
    FXBase::Resource* m_shaderResource = nullptr;
    Fwd::ScreenSpaceAmbientOcclusionNode m_node;
};

class FwdHDAOPostProcessNode : public FwdBaseModifier {
public:
    FwdHDAOPostProcessNode();
    ~FwdHDAOPostProcessNode() override;

    void ApplyProperties(FXBase::RuntimeNode* target) override;
    const char* GetTypeName() const override { return "HD Ambient Occlusion"; }

    Fwd::HDAONode& GetPostProcess() { return m_node; }

private:
    FXBase::Resource* m_shaderResource = nullptr;
    Fwd::HDAONode m_node;
};

} // namespace Tessarine::FwdFX
