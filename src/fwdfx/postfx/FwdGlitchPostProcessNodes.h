#pragma once
// The glitch post-effect types (group "Post-FX::Stylisation"; "Bad Digital"
// sits in "Test"): "Pixel Sorting Glitches" and "Bad Digital", which
// rewrite the image line by line, "Motion Datamosh", which holds pixels and
// pushes them along the motion, "Digital Block Glitch" and "Digital Chroma
// Glitch", which break it up in blocks, and "Slit Scan", which cuts it into
// strips of past frames; and "Line Distortion" (group "Post-FX::Distortion",
// of the modifier shape), which redraws it as short strokes. Each embeds its
// run-time node; its direction is copied into it whenever the properties
// are applied.

#include "fwd/postfx/DigitalBlockGlitchPostProcess.h"
#include "fwd/postfx/LineDistortPostProcess.h"
#include "fwd/postfx/MotionDataMoshPostProcess.h"
#include "fwd/postfx/LineGlitchPostProcess.h"
#include "fwd/postfx/SlitScanPostProcess.h"
#include "fwdfx/base/FwdBaseModifier.h"
#include "fwdfx/postfx/FwdBasePostProcessNode.h"

#include <cstdint>

namespace Tessarine::FwdFX {

// "Brightness Threshold" and the direction (0 rows, 1 columns).
class FwdDataMoshPostProcess : public FwdBasePostProcessNode {
public:
    FwdDataMoshPostProcess();
    ~FwdDataMoshPostProcess() override;
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    Fwd::DataMoshPostProcess& GetPostProcess() { return m_node; }

private:
    Fwd::DataMoshPostProcess m_node;
};

// "Break Threshold", the span "Break Pos Min" to "Break Pos Max" and "Max
// Repeat Length" (fractions of the line), and the direction.
class FwdBadDigitalPostProcess : public FwdBasePostProcessNode {
public:
    FwdBadDigitalPostProcess();
    ~FwdBadDigitalPostProcess() override;
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    Fwd::BadDigitalPostProcess& GetPostProcess() { return m_node; }

private:
    Fwd::BadDigitalPostProcess m_node;
};

// "Velocity Scale", "Hold Time", "Velocity Update Rate" and "Use Scene
// Motion Vectors"; named "Datamosh", typed "Motion Datamosh".
class FwdMotionDataMoshPostProcess : public FwdBasePostProcessNode {
public:
    FwdMotionDataMoshPostProcess();
    ~FwdMotionDataMoshPostProcess() override;
    const char* GetTypeName() const override { return "Motion Datamosh"; }
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    Fwd::MotionDataMoshPostProcess& GetPostProcess() { return m_node; }

private:
    Fwd::MotionDataMoshPostProcess m_node;
};

// "Block Size", the breakup and displacement amounts, "Glitch Rate" and
// "Glitch Duration".
class FwdDigitalColourBlocksPostProcess : public FwdBasePostProcessNode {
public:
    FwdDigitalColourBlocksPostProcess();
    ~FwdDigitalColourBlocksPostProcess() override;
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    Fwd::DigitalColourBlocksPostProcess& GetPostProcess() { return m_node; }

private:
    Fwd::DigitalColourBlocksPostProcess m_node;
};

// The block glitch's properties, "Glitch Level Blend" (enabled only while
// "Colour Channel Mode" is 1), "Hold Glitch Frames" and "Colour Channel
// Mode" (0 "Red / Green+Blue", 1 "Luminance Dark / Light", 2 "No Split").
class FwdDigitalChromaGlitchPostProcess : public FwdBasePostProcessNode {
public:
    FwdDigitalChromaGlitchPostProcess();
    ~FwdDigitalChromaGlitchPostProcess() override;
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    bool DescribeProperty(FXBase::PropertyRequest& request) override;
    Fwd::DigitalChromaGlitchPostProcess& GetPostProcess() { return m_node; }

private:
    Fwd::DigitalChromaGlitchPostProcess m_node;
};

// "Gap Width", "Delay Range" and "Direction" (0 "+X", 1 "+Y", 2 "-X",
// 3 "-Y"); no active switch and no blend properties.
class FwdSlitScanPostProcess : public FwdBasePostProcessNode {
public:
    FwdSlitScanPostProcess();
    ~FwdSlitScanPostProcess() override;
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    Fwd::SlitScanPostProcess& GetPostProcess() { return m_node; }

private:
    Fwd::SlitScanPostProcess m_node;
};

// "Amount", "Rotation", "Sparseness", "Threshold", "Line Wave Amount" and
// "Line Width" drive the run-time envelopes; no active switch or blend
// properties (the run-time node keeps its own).
class FwdLineDistortion : public FwdBaseModifier {
public:
    FwdLineDistortion();
    ~FwdLineDistortion() override;
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    const char* GetTypeName() const override { return "Line Distortion"; }
    Fwd::LineDistortPostProcess& GetPostProcess() { return m_node; }

private:
    Fwd::LineDistortPostProcess m_node;
    FXBase::Resource* m_shaderResource = nullptr;
};

} // namespace Tessarine::FwdFX
