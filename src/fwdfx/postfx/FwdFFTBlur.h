#pragma once
// "FFT Blur / Glow": the document side of the FFT blur: the full blend and
// channel set with "Additive" as the new node's colour blend (a glow),
// "Shader", the kernel's shape image, the halving count, and "Blur Size"
// and "Threshold" bound to the run-time envelopes.

#include "fwd/postfx/FFTBlurPostProcess.h"
#include "fwdfx/postfx/FwdBasePostProcessNode.h"

namespace Tessarine::FwdFX {

// A document-side class for values it keeps itself, an apply step of its own.
class FwdFFTBlur : public FwdBasePostProcessNode {
public:
    static constexpr int32_t kAdditive = 2;

    FwdFFTBlur();
    ~FwdFFTBlur() override;

    void ApplyProperties(FXBase::RuntimeNode* target) override;

    Fwd::FFTBlurPostProcess& GetPostProcess() { return m_node; }

private:
    Fwd::FFTBlurPostProcess m_node;
    FXBase::Resource* m_shapeResource = nullptr;
};

} // namespace Tessarine::FwdFX
