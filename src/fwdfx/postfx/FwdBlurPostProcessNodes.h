#pragma once
// The blur post-effect types (group "Post-FX::Blur") whose run-time nodes
// are "Glow", "Directional Blur", "Blur" and "Edge-Aware Blur", and the
// feedback types that keep images from frame to frame; and "Temporal
// Antialiasing" (group "Post-FX::Antialiasing"), of the modifier shape.

#include "fwd/postfx/DirectionalBlurNode.h"
#include "fwd/postfx/FeedbackBlurPostProcess.h"
#include "fwd/postfx/FrameFeedbackPostProcess.h"
#include "fwd/postfx/GlowPostProcess.h"
#include "fwd/postfx/RadialBlurPostProcess.h"
#include "fwd/postfx/TemporalAntialiasPostProcess.h"
#include "fwd/postfx/VHSBlurPostProcess.h"
#include "fwd/postfx/VisionFilterPostProcessNodes.h"
#include "fwdfx/base/FwdBaseModifier.h"
#include "fwdfx/postfx/FwdBasePostProcessNode.h"

#include <cstdint>

namespace Tessarine::FwdFX {

// Blends additively unless the document says otherwise; "Threshold Mode"
// and "Apply To Opaque Objects Only" are copied.
class FwdGlowPostProcess : public FwdBasePostProcessNode {
public:
    FwdGlowPostProcess();
    ~FwdGlowPostProcess() override;
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    Fwd::GlowPostProcess& GetPostProcess() { return m_node; }

private:
    Fwd::GlowPostProcess m_node;
};

class FwdDirectionalBlurPostProcess : public FwdBasePostProcessNode {
public:
    FwdDirectionalBlurPostProcess();
    ~FwdDirectionalBlurPostProcess() override;
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    Fwd::DirectionalBlurNode& GetPostProcess() { return m_node; }

private:
    Fwd::DirectionalBlurNode m_node;
};

// "Iterations (Effect Size)": the whole part is the number of passes.
class FwdBlurPostProcessNode : public FwdBasePostProcessNode {
public:
    FwdBlurPostProcessNode();
    ~FwdBlurPostProcessNode() override;
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    Fwd::BlurPostProcessNode& GetPostProcess() { return m_node; }

private:
    Fwd::BlurPostProcessNode m_node;
};

// Named "Edge-Aware Blur"; its type name is "Smooth With Colour
// Segmentation".
class FwdSegmentedSmoothPostProcessingNode : public FwdBasePostProcessNode {
public:
    FwdSegmentedSmoothPostProcessingNode();
    ~FwdSegmentedSmoothPostProcessingNode() override;
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    Fwd::SegmentedSmoothPostProcessingNode& GetPostProcess() { return m_node; }

private:
    Fwd::SegmentedSmoothPostProcessingNode m_node;
};

// Seven envelopes in table order.
class FwdVHSBlurPostProcess : public FwdBasePostProcessNode {
public:
    FwdVHSBlurPostProcess();
    ~FwdVHSBlurPostProcess() override;
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    Fwd::VHSBlurPostProcess& GetPostProcess() { return m_node; }

private:
    Fwd::VHSBlurPostProcess m_node;
};

// Named "Radial Blur"; its description is "Radial Blur Post Process Node".
class FwdRadialBlurPostProcess : public FwdBasePostProcessNode {
public:
    FwdRadialBlurPostProcess();
    ~FwdRadialBlurPostProcess() override;
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    Fwd::RadialBlurPostProcess& GetPostProcess() { return m_node; }

private:
    Fwd::RadialBlurPostProcess m_node;
};

// Named and typed "Feedback Stretch+Blur"; the run-time "Amount" and
// "Intensity" keep their defaults.
class FwdFeedbackBlur : public FwdBasePostProcessNode {
public:
    FwdFeedbackBlur();
    ~FwdFeedbackBlur() override;
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    Fwd::FeedbackBlurPostProcess& GetPostProcess() { return m_node; }

private:
    Fwd::FeedbackBlurPostProcess m_node;
};

// No base properties; graph category 8. "Previous Frame Blend Mode",
// "Reproject" and "Reprojection Depth" are copied, the rest drive
// envelopes ("Max Frame Rate" the run-time "Frame Rate").
class FwdFrameFeedback : public FwdBasePostProcessNode {
public:
    static constexpr int32_t kFrameFeedbackCategory = 8;

    FwdFrameFeedback();
    ~FwdFrameFeedback() override;
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    Fwd::FrameFeedbackPostProcess& GetPostProcess() { return m_node; }

private:
    Fwd::FrameFeedbackPostProcess m_node;
};

// "Shader", "Active", "Softness" and "Use Motion Vectors" (copied); no
// blend properties.
class FwdTemporalAntialiasPostProcess : public FwdBaseModifier {
public:
    FwdTemporalAntialiasPostProcess();
    ~FwdTemporalAntialiasPostProcess() override;
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    const char* GetTypeName() const override { return "Temporal Antialiasing"; }
    Fwd::TemporalAntialiasPostProcess& GetPostProcess() { return m_node; }

private:
    Fwd::TemporalAntialiasPostProcess m_node;
    FXBase::Resource* m_shaderResource = nullptr;
};

} // namespace Tessarine::FwdFX
