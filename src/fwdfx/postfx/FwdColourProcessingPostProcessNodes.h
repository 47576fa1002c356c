#pragma once
// The colour post-effect types (group "Post-FX::Colour Processing") beside
// "Colour Correction" and "Invert": "Local Contrast", "Colour Grading",
// "Apply Colour LUT", "Tint" and "Recolour" of the video-processing shape,
// and "Tone Map", "Strobe" and "Combine Colour Grades" of the modifier
// shape (no blend or channel properties of their own; the run-time blend
// modes and channel mask keep their defaults). Each is declared by its
// catalogue row and rows (PostFxTypeOf, ShadedTypeOf).

#include "fwd/postfx/ColourGradingNode.h"
#include "fwd/postfx/ColourLUTPostProcess.h"
#include "fwd/postfx/CombineColourGradesPostProcess.h"
#include "fwd/postfx/LocalContrastPostProcessNode.h"
#include "fwd/postfx/StrobePostProcess.h"
#include "fwd/postfx/TintPostProcess.h"
#include "fwd/postfx/ToneMapPostProcess.h"
#include "fwd/postfx/VisionFilterPostProcessNodes.h"
#include "fwdfx/base/DeclaredNodeType.h"
#include "fwdfx/base/FwdBaseModifier.h"
#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/postfx/FwdBasePostProcessNode.h"
#include "fwdfx/postfx/PostEffectImages.h"
#include "fxbase/application/PropertyRequest.h"

#include <cstdint>

namespace Tessarine::FwdFX {

inline constexpr int32_t kColourProcessingCheckBox = FXBase::PropertyRequest::WIDGET_CHECKBOX;
inline constexpr int32_t kColourProcessingColour = FXBase::PropertyRequest::WIDGET_COLOUR;

using FwdLocalContrastPostProcess = DeclaredNodeType<Fwd::LocalContrastPostProcessNodeType, PostFxTypeOf>;

// The grading colours, copied into the run-time node on apply, and the
// solid-geometry switch, copied every frame.
struct ColourGradingValues {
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

// Nine grading colours (groups "Global", "Highlights", "Midtones",
// "Shadows"), copied into the run-time node when the properties are applied
// (they are not animated); the three falloffs are envelopes.
// A document-side class for an update step of its own, values it keeps itself, an apply step of its own.
class FwdColourGradingPostProcess
    : public PostFxTypeOf<FwdColourGradingPostProcess, Fwd::ColourGradingNode, ColourGradingValues> {
public:
    using N = Fwd::ColourGradingNode;
    using V = ColourGradingValues;
    using Row = FXBase::PropertyRow<N, V>;
    static constexpr const char* kClassId = "E0907B20-FEF7-474E-8AC3-F16FE5F558F8";
    static constexpr const char* kNeutral = "0.5,0.5,0.5,0";
    static constexpr int32_t kColour = kColourProcessingColour;
    static constexpr Row kRows[] = {
            Row{"Attributes", "Apply To Solid Geometry Only", "0"}
                    .Keeps(&V::m_solidGeometryOnly)
                    .Widget(kColourProcessingCheckBox),
            Row{"Attributes", "Active", "1"}.Drives(&N::m_active),
            Row{"Global", "Global Tint", kNeutral}.Keeps(&V::m_globalTint).Widget(kColour),
            Row{"Global", "Global Offset", kNeutral}.Keeps(&V::m_globalOffset).Widget(kColour),
            Row{"Highlights", "Highlight Tint", kNeutral}.Keeps(&V::m_highlightTint).Widget(kColour),
            Row{"Highlights", "Highlight Offset", kNeutral}.Keeps(&V::m_highlightOffset).Widget(kColour),
            Row::Of("Highlights", Fwd::kColourGradingNodeParameters, &N::m_highlightFalloff),
            Row{"Midtones", "Midtone Tint", kNeutral}.Keeps(&V::m_midtoneTint).Widget(kColour),
            Row{"Midtones", "Midtone Offset", kNeutral}.Keeps(&V::m_midtoneOffset).Widget(kColour),
            Row::Of("Midtones", Fwd::kColourGradingNodeParameters, &N::m_midtoneFalloff),
            Row{"Midtones", "Midtone Centre Point", kNeutral}.Keeps(&V::m_midtonePoint).Widget(kColour),
            Row{"Shadows", "Shadow Tint", kNeutral}.Keeps(&V::m_shadowTint).Widget(kColour),
            Row{"Shadows", "Shadow Offset", kNeutral}.Keeps(&V::m_shadowOffset).Widget(kColour),
            Row::Of("Shadows", Fwd::kColourGradingNodeParameters, &N::m_shadowFalloff),
    };

    // Copies "Apply To Solid Geometry Only" every frame.
    void Update(FXBase::UpdateContext& context) override;
    void ApplyProperties(FXBase::RuntimeNode* target) override;
};

// The Cube LUT resource the type hands over.
struct ColourLUTValues {
    FXBase::Resource* m_cubeLut = nullptr;
};

// "Cube LUT" (a Cube LUT resource) and "LUT Working Colour Space" (0
// "Gamma 2.2", 1 "Linear").
// A document-side class for an apply step of its own.
class FwdColourLUTPostProcess
    : public PostFxTypeOf<FwdColourLUTPostProcess, Fwd::ColourLUTPostProcess, ColourLUTValues> {
public:
    using N = Fwd::ColourLUTPostProcess;
    using Row = FXBase::PropertyRow<N, ColourLUTValues>;
    static constexpr const char* kClassId = "70720BC2-5005-46EF-AA26-140A55961BA3";
    static constexpr PropertyChoice kWorkingColourSpaces[] = {{0, "Gamma 2.2"}, {1, "Linear"}};
    // The resource kind's name is known only at run time, so the rows are
    // defined beside the type's code.
    static const Row kRows[2];

    void ApplyProperties(FXBase::RuntimeNode* target) override;
};

using FwdTintPostProcess = DeclaredNodeType<Fwd::TintPostProcessType, PostFxTypeOf>;

// The palette image the type hands over.
struct RecolourValues {
    FXBase::Resource* m_colourImage = nullptr;
};

// "Colour Image" (an image resource, the palette) and the input scale and
// offset. No "Shader".
// A document-side class for values it keeps itself, an apply step of its own.
class FwdRecolourPostProcessNode
    : public PostFxTypeOf<FwdRecolourPostProcessNode, Fwd::RecolourPostProcessingNode, RecolourValues> {
public:
    using N = Fwd::RecolourPostProcessingNode;
    using Row = FXBase::PropertyRow<N, RecolourValues>;
    static constexpr const char* kClassId = "BBEF4819-161E-4037-90E8-7338434CCFEF";
    static constexpr PostFxShape kShape{.m_shader = false};
    static constexpr Row kRows[] = {
            Row{"Attributes", "Colour Image", "0"}.Keeps(&RecolourValues::m_colourImage).Accepts(kPostEffectImageTypes),
            Row::Of("Attributes", Fwd::kRecolourPostProcessingNodeParameters, &N::m_inputScale),
            Row::Of("Attributes", Fwd::kRecolourPostProcessingNodeParameters, &N::m_inputOffset),
    };

    // The palette's texture; the palette is sampled again.
    void ApplyProperties(FXBase::RuntimeNode* target) override
    {
        PostFxTypeOf::ApplyProperties(target);
        N& node = OwnTarget(target, m_node);
        node.m_paletteTexture = PostEffectImageTexture(m_colourImage);
        node.m_changed = true;
    }
};

using FwdToneMapPostProcess = DeclaredNodeType<Fwd::ToneMapPostProcessType, ModifierPostFxTypeOf>;

// The shader and the strobe colour the type hands over.
struct StrobeValues : PostFxShaderValue {
    float m_strobeColour[4] = {1, 1, 1, 1};
};

// "Blend Mode" is the strobe's own mode (0 "Constant Colour", 1 "Invert");
// "Colour", the strobe mode and "Time Mode" are copied, "Rate", "Active"
// and "Blend Amount" are envelopes.
// A document-side class for values it keeps itself.
class FwdStrobePostProcess
    : public ShadedTypeOf<FwdStrobePostProcess, FwdBaseModifier, Fwd::StrobePostProcess, StrobeValues> {
public:
    using N = Fwd::StrobePostProcess;
    using V = StrobeValues;
    using Row = FXBase::PropertyRow<N, V>;
    static constexpr const char* kClassId = "B3030729-95EE-44D5-961B-5EA51E0D439A";
    static constexpr NodeTypeNaming kNaming = NodeTypeNaming::kDocumentNode;
    static constexpr int32_t kGraphShape = FwdBasePostProcessNode::kGraphCategory;
    static constexpr PropertyChoice kModes[] = {{0, "Constant Colour"}, {1, "Invert"}};
    static constexpr PropertyChoice kTimeModes[] = {{0, "Frames Per Strobe"}, {1, "Strobes Per Second"}};
    static constexpr Row kRows[] = {
            Row{"Attributes", "Blend Amount", "1"}.Drives(&N::m_blendAmount),
            Row{"Attributes", "Blend Mode", "0"}.Copies(&N::m_strobeMode).NumberedChoices(kModes),
            Row{"Attributes", "Active", "1"}.Drives(&N::m_active),
            Row{"Attributes", "Colour", "1,1,1,1"}.Keeps(&V::m_strobeColour).Widget(kColourProcessingColour),
            Row{"Attributes", "Rate", "1"}.Drives(&N::m_rate),
            Row{"Attributes", "Time Mode", "0"}.Copies(&N::m_timeMode).NumberedChoices(kTimeModes),
            Row{"Attributes", "Shader", "0"}.Keeps(&V::m_shader).Accepts(kShaderResourceTypes),
    };

    void ApplyOwn(Fwd::StrobePostProcess& node) const
    {
        for (int32_t c = 0; c < 4; ++c) node.m_strobeColour[c] = m_strobeColour[c];
    }
    Fwd::StrobePostProcess& GetPostProcess() { return m_node; }
};

// "Blend Amount", "Max Range", "HDR" and "Greyscale Input Only", then its
// "Shader"; no graph category.
using FwdCombineColourGradesPostProcess =
        DeclaredNodeType<Fwd::CombineColourGradesPostProcessType, ModifierPostFxTypeOf>;

} // namespace Tessarine::FwdFX
