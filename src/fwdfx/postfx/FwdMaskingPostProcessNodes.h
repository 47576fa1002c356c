#pragma once
// The post-effect types that select pixels by colour or level and remap
// channels (group "Post-FX::Image Processing"): "Replace Colour", "Key
// Colour Mask", "Auto Key Colour Mask", "Threshold", "Range Remap",
// "Channel Boolean" and "Histogram Normalise". Only the automatic key has
// a "Shader"; the others draw with the image operation set.

#include "fwd/postfx/AutoKeyColourMaskPostProcessNode.h"
#include "fwd/postfx/ColourKeyPostProcessNodes.h"
#include "fwd/postfx/VisionFilterPostProcessNodes.h"
#include "fwdfx/base/DeclaredNodeType.h"
#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/postfx/FwdBasePostProcessNode.h"
#include "fxbase/application/PropertyRequest.h"

#include <cstdint>

namespace Tessarine::FwdFX {

// The three colour keys: "Process HSV" switches between the RGB threshold
// ("Threshold" or "Colour Difference", enabled while it is off) and the
// three HSV differences (enabled while it is on).
// A document-side class for answers of its own (DescribeProperty).
class FwdColourKeyBaseNode : public FwdBasePostProcessNode {
public:
    FwdColourKeyBaseNode(const char* displayName, bool blend, bool channels, const char* rgbThreshold);
    bool DescribeProperty(FXBase::PropertyRequest& request) override;

private:
    const char* m_rgbThreshold;
};

// A document-side class for values it keeps itself, an apply step of its own.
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

// A document-side class for values it keeps itself, an apply step of its own.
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
// A document-side class for values it keeps itself, an apply step of its own.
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

using FwdThresholdPostProcessNode = DeclaredNodeType<Fwd::ThresholdPostProcessNodeType, PostFxTypeOf>;

using FwdRangeRemapPostProcessNode = DeclaredNodeType<Fwd::RangeRemapPostEffectNodeType, PostFxTypeOf>;

// "Channel Boolean": each output channel from a source (0 red, 1 green,
// 2 blue, 3 alpha, 4 luminance, 5 one, 6 zero), in the group "Swizzle
// Channels".
// A document-side class for values it keeps itself, an apply step of its own.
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

using FwdHistogramNormalisePostProcessNode = DeclaredNodeType<Fwd::HistogramNormalisePostProcessNodeType, PostFxTypeOf>;

} // namespace Tessarine::FwdFX
