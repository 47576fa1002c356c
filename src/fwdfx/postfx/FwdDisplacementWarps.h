#pragma once
// The displacement warps of "Post-FX::Warping": "Screen Warp", "Field
// Warp", "Curl Noise Warp", "Turbulence Warp", "Sine Warp" and "Ripple".
// Each embeds its run-time warp, binds every float property to the
// run-time envelope of the same name and copies its integer properties
// ("Use Velocities", "Update Time Mode") into the node's fields.

#include "fwd/postfx/CurlNoiseImageWarpNode.h"
#include "fwd/postfx/FieldWarpPostProcess.h"
#include "fwd/postfx/ScreenWarpPostProcess.h"
#include "fwd/postfx/SineRippleImageWarpNodes.h"
#include "fwd/postfx/TurbulenceImageWarpNode.h"
#include "fwdfx/postfx/FwdBasePostProcessNode.h"

namespace Tessarine::FwdFX {

class FwdScreenWarpPostProcess : public FwdBasePostProcessNode {
public:
    FwdScreenWarpPostProcess();
    ~FwdScreenWarpPostProcess() override;
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    Fwd::ScreenWarpPostProcess& GetPostProcess() { return m_node; }

private:
    Fwd::ScreenWarpPostProcess m_node;
};

class FwdFieldWarpPostProcess : public FwdBasePostProcessNode {
public:
    FwdFieldWarpPostProcess();
    ~FwdFieldWarpPostProcess() override;
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    Fwd::FieldWarpPostProcess& GetPostProcess() { return m_node; }

private:
    Fwd::FieldWarpPostProcess m_node;
};

class FwdCurlNoiseImageWarpNode : public FwdBasePostProcessNode {
public:
    FwdCurlNoiseImageWarpNode();
    ~FwdCurlNoiseImageWarpNode() override;
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    Fwd::CurlNoiseImageWarpNode& GetPostProcess() { return m_node; }

private:
    Fwd::CurlNoiseImageWarpNode m_node;
};

class FwdTurbulenceImageWarpNode : public FwdBasePostProcessNode {
public:
    FwdTurbulenceImageWarpNode();
    ~FwdTurbulenceImageWarpNode() override;
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    Fwd::TurbulenceImageWarpNode& GetPostProcess() { return m_node; }

private:
    Fwd::TurbulenceImageWarpNode m_node;
};

class FwdSineImageWarpNode : public FwdBasePostProcessNode {
public:
    FwdSineImageWarpNode();
    ~FwdSineImageWarpNode() override;
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    Fwd::SineImageWarpNode& GetPostProcess() { return m_node; }

private:
    Fwd::SineImageWarpNode m_node;
};

class FwdRippleImageWarpNode : public FwdBasePostProcessNode {
public:
    FwdRippleImageWarpNode();
    ~FwdRippleImageWarpNode() override;
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    Fwd::RippleImageWarpNode& GetPostProcess() { return m_node; }

private:
    Fwd::RippleImageWarpNode m_node;
};

} // namespace Tessarine::FwdFX
