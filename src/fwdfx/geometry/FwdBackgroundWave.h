#pragma once
// "Background Wave": the program's wave mesh drawn over a background image
// by the document's effect ("Shader"), in the way "Mode" chooses (it
// follows its keyframes every frame); see Fwd::BackgroundWaveNode.

#include "fwd/geometry/BackgroundWaveNode.h"
#include "fwdfx/base/FwdBaseNode.h"

namespace Tessarine::FXBase {
class Resource;
}

namespace Tessarine::FwdFX {

class FwdBackgroundWave : public FwdBaseNode {
public:
    FwdBackgroundWave();
    ~FwdBackgroundWave() override;

    void Update(FXBase::UpdateContext& context) override;
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    const char* GetTypeName() const override { return "Background Wave"; }

    Fwd::BackgroundWaveNode& GetWaveNode() { return m_node; }

private:
    FXBase::Resource* m_shader = nullptr;
    FXBase::Resource* m_backgroundTexture = nullptr;
    int32_t m_mode = 0;
    Fwd::BackgroundWaveNode m_node;
};

} // namespace Tessarine::FwdFX
