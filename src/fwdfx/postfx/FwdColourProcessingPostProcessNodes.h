#pragma once
// The colour post-effect types (group "Post-FX::Colour Processing") beside
// "Colour Correction" and "Invert": "Local Contrast", "Colour Grading",
// "Apply Colour LUT", "Tint" and "Recolour" of the video-processing shape,
// and "Tone Map", "Strobe" and "Combine Colour Grades" of the modifier
// shape (no blend or channel properties of their own; the run-time blend
// modes and channel mask keep their defaults).

#include "fwd/postfx/ColourGradingNode.h"
#include "fwd/postfx/ColourLUTPostProcess.h"
#include "fwd/postfx/CombineColourGradesPostProcess.h"
#include "fwd/postfx/LocalContrastPostProcessNode.h"
#include "fwd/postfx/StrobePostProcess.h"
#include "fwd/postfx/TintPostProcess.h"
#include "fwd/postfx/ToneMapPostProcess.h"
#include "fwd/postfx/VisionFilterPostProcessNodes.h"
#include "fwdfx/base/FwdBaseModifier.h"
#include "fwdfx/postfx/FwdBasePostProcessNode.h"

#include <cstdint>

namespace Tessarine::FwdFX {

// "Brightness", "Contrast" and "Local Area Size" drive their envelopes;
// "Apply To Solid Geometry Only" (non-zero) runs it with the solid geometry.
class FwdLocalContrastPostProcess : public FwdBasePostProcessNode {
public:
    FwdLocalContrastPostProcess();
    ~FwdLocalContrastPostProcess() override;
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    Fwd::LocalContrastPostProcessNode& GetPostProcess() { return m_node; }

private:
    Fwd::LocalContrastPostProcessNode m_node;
};

// Nine grading colours (groups "Global", "Highlights", "Midtones",
// "Shadows"), copied into the run-time node when the properties are applied
// (they are not animated); the three falloffs are envelopes.
class FwdColourGradingPostProcess : public FwdBasePostProcessNode {
public:
    FwdColourGradingPostProcess();
    ~FwdColourGradingPostProcess() override;
    // Copies "Apply To Solid Geometry Only" every frame.
    void Update(FXBase::UpdateContext& context) override;
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    Fwd::ColourGradingNode& GetPostProcess() { return m_node; }

private:
    Fwd::ColourGradingNode m_node;
    int32_t m_solidGeometryOnly = 0;
    float m_globalTint[4] = {};
    float m_globalOffset[4] = {};
    float m_highlightTint[4] = {};
    float m_highlightOffset[4] = {};
    float m_midtoneTint[4] = {};
    float m_midtoneOffset[4] = {};
    float m_midtonePoint[4] = {};
    float m_shadowTint[4] = {};
    float m_shadowOffset[4] = {};
};

// "Cube LUT" (a Cube LUT resource) and "LUT Working Colour Space" (0
// "Gamma 2.2", 1 "Linear").
class FwdColourLUTPostProcess : public FwdBasePostProcessNode {
public:
    FwdColourLUTPostProcess();
    ~FwdColourLUTPostProcess() override;
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    Fwd::ColourLUTPostProcess& GetPostProcess() { return m_node; }

private:
    Fwd::ColourLUTPostProcess m_node;
    FXBase::Resource* m_cubeLut = nullptr;
};

// "Colour", its channels bound to the run-time "Colour R" to "Colour A";
// the colour blend mode defaults to "Multiply".
class FwdTintPostProcess : public FwdBasePostProcessNode {
public:
    FwdTintPostProcess();
    ~FwdTintPostProcess() override;
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    Fwd::TintPostProcess& GetPostProcess() { return m_node; }

private:
    Fwd::TintPostProcess m_node;
};

// "Colour Image" (an image resource, the palette) and the input scale and
// offset. No "Shader".
class FwdRecolourPostProcessNode : public FwdBasePostProcessNode {
public:
    FwdRecolourPostProcessNode();
    ~FwdRecolourPostProcessNode() override;
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    Fwd::RecolourPostProcessingNode& GetPostProcess() { return m_node; }

private:
    Fwd::RecolourPostProcessingNode m_node;
    FXBase::Resource* m_colourImage = nullptr;
};

// The base of the three modifier-shaped colour types: the node's name and
// type name and the hand-over of the "Shader" each declares.
class FwdColourModifierPostProcess : public FwdBaseModifier {
public:
    FwdColourModifierPostProcess(const char* displayName, bool graphCategory);
    const char* GetTypeName() const override { return m_typeName; }

protected:
    void HandOverShader(Fwd::BasePostProcessNode& node) const;

    FXBase::Resource* m_shaderResource = nullptr;

private:
    const char* m_typeName;
};

// "Tone Map Mode" (eight operators, default 6 "AutoLinear-Camera") and the
// camera envelopes.
class FwdToneMapPostProcess : public FwdColourModifierPostProcess {
public:
    FwdToneMapPostProcess();
    ~FwdToneMapPostProcess() override;
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    Fwd::ToneMapPostProcess& GetPostProcess() { return m_node; }

private:
    Fwd::ToneMapPostProcess m_node;
};

// "Blend Mode" is the strobe's own mode (0 "Constant Colour", 1 "Invert");
// "Colour", the strobe mode and "Time Mode" are copied, "Rate", "Active"
// and "Blend Amount" are envelopes.
class FwdStrobePostProcess : public FwdColourModifierPostProcess {
public:
    FwdStrobePostProcess();
    ~FwdStrobePostProcess() override;
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    Fwd::StrobePostProcess& GetPostProcess() { return m_node; }

private:
    Fwd::StrobePostProcess m_node;
    float m_colour[4] = {1, 1, 1, 1};
};

// "Blend Amount", "Max Range", "HDR" and "Greyscale Input Only"; no graph
// category.
class FwdCombineColourGradesPostProcess : public FwdColourModifierPostProcess {
public:
    FwdCombineColourGradesPostProcess();
    ~FwdCombineColourGradesPostProcess() override;
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    Fwd::CombineColourGradesPostProcess& GetPostProcess() { return m_node; }

private:
    Fwd::CombineColourGradesPostProcess m_node;
};

} // namespace Tessarine::FwdFX
