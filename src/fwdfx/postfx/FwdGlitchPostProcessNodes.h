#pragma once
// The glitch post-effect types (group "Post-FX::Stylisation"; "Bad Digital"
// sits in "Test"): "Pixel Sorting Glitches" and "Bad Digital", which
// rewrite the image line by line, "Motion Datamosh", which holds pixels and
// pushes them along the motion, "Digital Block Glitch" and "Digital Chroma
// Glitch", which break it up in blocks, and "Slit Scan", which cuts it into
// strips of past frames; and "Line Distortion" (group "Post-FX::Distortion",
// of the modifier shape), which redraws it as short strokes. Each embeds its
// run-time node; its direction is copied into it whenever the properties
// are applied. Each is declared by its catalogue row and rows
// (PostFxTypeOf, ShadedTypeOf).

#include "fwd/postfx/DigitalBlockGlitchPostProcess.h"
#include "fwd/postfx/LineDistortPostProcess.h"
#include "fwd/postfx/LineGlitchPostProcess.h"
#include "fwd/postfx/MotionDataMoshPostProcess.h"
#include "fwd/postfx/SlitScanPostProcess.h"
#include "fwdfx/base/DeclaredNodeType.h"
#include "fwdfx/base/FwdBaseModifier.h"
#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/postfx/FwdBasePostProcessNode.h"
#include "fxbase/application/PropertyRequest.h"

#include <cstdint>

namespace Tessarine::FwdFX {

using FwdDataMoshPostProcess = DeclaredNodeType<Fwd::DataMoshPostProcessType, PostFxTypeOf>;

using FwdBadDigitalPostProcess = DeclaredNodeType<Fwd::BadDigitalPostProcessType, PostFxTypeOf>;

using FwdMotionDataMoshPostProcess = DeclaredNodeType<Fwd::MotionDataMoshPostProcessType, PostFxTypeOf>;

using FwdDigitalColourBlocksPostProcess = DeclaredNodeType<Fwd::DigitalColourBlocksPostProcessType, PostFxTypeOf>;

// The block glitch's properties, "Glitch Level Blend" (enabled only while
// "Colour Channel Mode" is 1), "Hold Glitch Frames" and "Colour Channel
// Mode" (0 "Red / Green+Blue", 1 "Luminance Dark / Light", 2 "No Split").
// Named and typed "Digital Block Glitch", as the block glitch is.
// A document-side class for answers of its own (DescribeProperty).
class FwdDigitalChromaGlitchPostProcess
    : public PostFxTypeOf<FwdDigitalChromaGlitchPostProcess, Fwd::DigitalChromaGlitchPostProcess> {
public:
    using N = Fwd::DigitalChromaGlitchPostProcess;
    using Row = FXBase::PropertyRow<N>;
    static constexpr const char* kClassId = "4B86F63E-86A1-49D2-9112-BCAF9D68ABA1";
    static constexpr const char* kTypeName = "Digital Block Glitch";
    static constexpr PostFxShape kShape{.m_active = true};
    static constexpr PropertyChoice kColourChannelModes[] = {
            {0, "Red / Green+Blue"}, {1, "Luminance Dark / Light"}, {2, "No Split"}};
    static constexpr Row kRows[] = {
            {"Attributes", "Block Size", "16", &N::m_blockSize},
            {"Attributes", "Breakup Amount", "0.1", &N::m_breakupAmount},
            {"Attributes", "Breakup Frame Amount", "0.5", &N::m_breakupFrameAmount},
            {"Attributes", "Breakup Size", "0.5", &N::m_breakupSize},
            {"Attributes", "Displace Amount", "0.5", &N::m_displaceAmount},
            {"Attributes", "Glitch Rate", "15", &N::m_glitchRate},
            {"Attributes", "Glitch Duration", "0.3", &N::m_glitchDuration},
            Row::Of("Attributes", Fwd::kDigitalChromaGlitchPostProcessParameters, &N::m_glitchLevelBlend),
            Row{"Attributes", "Hold Glitch Frames", "0"}
                    .Copies(&N::m_hold)
                    .Widget(FXBase::PropertyRequest::WIDGET_CHECKBOX),
            Row{"Attributes", "Colour Channel Mode", "0"}.Copies(&N::m_mode).NumberedChoices(kColourChannelModes),
    };

    bool DescribeProperty(FXBase::PropertyRequest& request) override;
};

using FwdSlitScanPostProcess = DeclaredNodeType<Fwd::SlitScanPostProcessType, PostFxTypeOf>;

using FwdLineDistortion = DeclaredNodeType<Fwd::LineDistortPostProcessType, ModifierPostFxTypeOf>;

} // namespace Tessarine::FwdFX
