#pragma once
// Stylising post-effect types: "Dither", "VHS Scanlines", "Sharpen",
// "Dot Matrix" and "Pixellate", each embedding its run-time node and
// pushing its properties into it.

#include "fwd/postfx/DitherPostProcessNode.h"
#include "fwd/postfx/StylisePostProcessNodes.h"
#include "fwdfx/postfx/FwdBasePostProcessNode.h"

#include <cstdint>

namespace Tessarine::FwdFX {

class FwdDitherPostProcess : public FwdBasePostProcessNode {
public:
    FwdDitherPostProcess();
    ~FwdDitherPostProcess() override;
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    Fwd::DitherPostProcessNode& GetPostProcess() { return m_node; }

private:
    Fwd::DitherPostProcessNode m_node;
};

class FwdVHSScanlinePostProcess : public FwdBasePostProcessNode {
public:
    FwdVHSScanlinePostProcess();
    ~FwdVHSScanlinePostProcess() override;
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    Fwd::VHSScanlinePostProcess& GetPostProcess() { return m_node; }

private:
    Fwd::VHSScanlinePostProcess m_node;
};

class FwdSharpenPostProcess : public FwdBasePostProcessNode {
public:
    FwdSharpenPostProcess();
    ~FwdSharpenPostProcess() override;
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    Fwd::SharpenPostProcess& GetPostProcess() { return m_node; }

private:
    Fwd::SharpenPostProcess m_node;
};

class FwdDotMatrixPostProcess : public FwdBasePostProcessNode {
public:
    FwdDotMatrixPostProcess();
    ~FwdDotMatrixPostProcess() override;
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    // The sheet's settings are enabled only while "Use Tile Sheet" is on.
    bool DescribeProperty(FXBase::PropertyRequest& request) override;
    Fwd::DotMatrixPostProcess& GetPostProcess() { return m_node; }

private:
    Fwd::DotMatrixPostProcess m_node;
    FXBase::Resource* m_tileImage = nullptr;
    int32_t m_useTileSheet = 0;
    int32_t m_tilesAcross = 1;
    int32_t m_tilesDown = 1;
    int32_t m_tileLayout = 0;
};

class FwdPixellatePostProcess : public FwdBasePostProcessNode {
public:
    FwdPixellatePostProcess();
    ~FwdPixellatePostProcess() override;
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    // "Colour Quantisation Steps" is enabled only while quantising.
    bool DescribeProperty(FXBase::PropertyRequest& request) override;
    Fwd::PixellatePostProcess& GetPostProcess() { return m_node; }

private:
    Fwd::PixellatePostProcess m_node;
};

} // namespace Tessarine::FwdFX
