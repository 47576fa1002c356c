#pragma once
// The post-effect types that select pixels by colour or level and remap
// channels (group "Post-FX::Image Processing"): "Replace Colour", "Key
// Colour Mask", "Auto Key Colour Mask", "Threshold", "Range Remap",
// "Channel Boolean" and "Histogram Normalise". Only the automatic key has
// a "Shader"; the others draw with the image operation set.

#include "fwd/postfx/AutoKeyColourMaskPostProcessNode.h"
#include "fwd/postfx/ColourKeyPostProcessNodes.h"
#include "fwd/postfx/VisionFilterPostProcessNodes.h"
#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/postfx/FwdBasePostProcessNode.h"
#include "fxbase/application/PropertyRequest.h"

#include <cstdint>

namespace Tessarine::FwdFX {

// The three colour keys: "Process HSV" switches between the RGB threshold
// ("Threshold" or "Colour Difference", enabled while it is off) and the
// three HSV differences (enabled while it is on).
class FwdColourKeyBaseNode : public FwdBasePostProcessNode {
public:
    FwdColourKeyBaseNode(const char* displayName, bool blend, bool channels, const char* rgbThreshold);
    bool DescribeProperty(FXBase::PropertyRequest& request) override;

private:
    const char* m_rgbThreshold;
};

class FwdColourKeyPostProcessNode : public FwdColourKeyBaseNode {
public:
    FwdColourKeyPostProcessNode();
    ~FwdColourKeyPostProcessNode() override;
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    Fwd::ColourKeyPostProcessNode& GetPostProcess() { return m_node; }

private:
    float m_colour[4] = {0, 0, 0, 1};
    float m_replaceColour[4] = {0, 0, 0, 0};
    Fwd::ColourKeyPostProcessNode m_node;
};

class FwdKeyColourMaskPostProcessNode : public FwdColourKeyBaseNode {
public:
    FwdKeyColourMaskPostProcessNode();
    ~FwdKeyColourMaskPostProcessNode() override;
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    Fwd::KeyColourMaskPostProcessNode& GetPostProcess() { return m_node; }

private:
    float m_keyColour[4] = {0, 0, 0, 0};
    Fwd::KeyColourMaskPostProcessNode m_node;
};

// Named "Key Colour Mask", its type "Auto Key Colour Mask".
class FwdAutoKeyColourMaskPostProcessNode : public FwdColourKeyBaseNode {
public:
    FwdAutoKeyColourMaskPostProcessNode();
    ~FwdAutoKeyColourMaskPostProcessNode() override;
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    Fwd::AutoKeyColourMaskPostProcessNode& GetPostProcess() { return m_node; }

private:
    int32_t m_processHSV = 0;
    Fwd::AutoKeyColourMaskPostProcessNode m_node;
};

// Threshold and Range Remap blend but have no channel or "Shader" properties.
inline constexpr PostFxShape kMaskingShape{.m_channels = false, .m_shader = false};

class FwdThresholdPostProcessNode : public PostFxTypeOf<FwdThresholdPostProcessNode, Fwd::ThresholdPostProcessNode> {
public:
    using N = Fwd::ThresholdPostProcessNode;
    using Row = FXBase::PropertyRow<N>;
    static constexpr const char* kClassId = "0532B725-D8D1-4A0D-8F33-9B64EDE7AF6A";
    static constexpr PostFxShape kShape = kMaskingShape;
    static constexpr PropertyChoice kModes[] = {{0, "Below"}, {1, "Above"}, {2, "Band"}};
    static constexpr PropertyChoice kOutputModes[] = {{0, "Colour"}, {1, "Mask"}};
    static constexpr Row kRows[] = {
            Row::Of("Attributes", Fwd::kThresholdPostProcessNodeParameters, &N::m_threshold).Default("0.5"),
            Row::Of("Attributes", Fwd::kThresholdPostProcessNodeParameters, &N::m_falloffRange),
            Row::Of("Attributes", Fwd::kThresholdPostProcessNodeParameters, &N::m_falloffPower).Default("2"),
            Row{"Attributes", "Mode", "1"}.Copies(&N::m_mode).NumberedChoices(kModes),
            Row{"Attributes", "Output Mode", "0"}.Copies(&N::m_outputMode).NumberedChoices(kOutputModes),
    };
};

class FwdRangeRemapPostProcessNode : public PostFxTypeOf<FwdRangeRemapPostProcessNode, Fwd::RangeRemapPostEffectNode> {
public:
    using N = Fwd::RangeRemapPostEffectNode;
    using Row = FXBase::PropertyRow<N>;
    static constexpr const char* kClassId = "16D677A2-96A9-4CFA-AAFF-694C57C5BB2F";
    static constexpr PostFxShape kShape = kMaskingShape;
    static constexpr Row kRows[] = {
            Row::Of("Attributes", Fwd::kRangeRemapPostEffectNodeParameters, &N::m_inMin),
            Row::Of("Attributes", Fwd::kRangeRemapPostEffectNodeParameters, &N::m_inMax).Default("1"),
            Row::Of("Attributes", Fwd::kRangeRemapPostEffectNodeParameters, &N::m_outMin),
            Row::Of("Attributes", Fwd::kRangeRemapPostEffectNodeParameters, &N::m_outMax).Default("1"),
            Row{"Attributes", "Clamp Range", "0"}.Copies(&N::m_clamp).Widget(FXBase::PropertyRequest::WIDGET_CHECKBOX),
    };
};

// "Channel Boolean": each output channel from a source (0 red, 1 green,
// 2 blue, 3 alpha, 4 luminance, 5 one, 6 zero), in the group "Swizzle
// Channels".
class FwdSwizzlePostProcessNode : public FwdBasePostProcessNode {
public:
    FwdSwizzlePostProcessNode();
    ~FwdSwizzlePostProcessNode() override;
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    Fwd::SwizzlePostProcessNode& GetPostProcess() { return m_node; }

private:
    int32_t m_redSource = 0;
    int32_t m_greenSource = 1;
    int32_t m_blueSource = 2;
    int32_t m_alphaSource = 3;
    Fwd::SwizzlePostProcessNode m_node;
};

// Named "Video Histogram Normalise", its type "Histogram Normalise".
class FwdHistogramNormalisePostProcessNode : public FwdBasePostProcessNode {
public:
    FwdHistogramNormalisePostProcessNode();
    ~FwdHistogramNormalisePostProcessNode() override;
    Fwd::HistogramNormalisePostProcessNode& GetPostProcess() { return m_node; }

private:
    Fwd::HistogramNormalisePostProcessNode m_node;
};

} // namespace Tessarine::FwdFX
