#pragma once
// The colour, key and threshold filter node types of the video family
// (Luminance, Bit Crush, Threshold and Histogram Normalise declared beside
// their run-time classes, VideoTypeOf). Float properties drive the run-time
// node's envelopes of the same meaning; integers and colours are copied
// when the properties apply.

#include "fwd/video/VideoColourFilterNodes.h"
#include "fwdfx/postfx/PostEffectImages.h"
#include "fwdfx/base/DeclaredNodeType.h"
#include "fwdfx/video/FwdVideoFilterNode.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/PropertyRows.h"

#include <cstdint>

namespace Tessarine::FXBase {
class Resource;
}

namespace Tessarine::FwdFX {

inline constexpr int32_t kVideoCheckBox = FXBase::PropertyRequest::WIDGET_CHECKBOX;
inline constexpr int32_t kVideoColourWidget = FXBase::PropertyRequest::WIDGET_COLOUR;

using FwdVideoLuminanceNode = DeclaredNodeType<Fwd::VideoLuminanceNodeType, VideoTypeOf>;

using FwdVideoBitCrushNode = DeclaredNodeType<Fwd::VideoBitCrushNodeType, VideoTypeOf>;

// The four channel sources.
struct VideoSwizzleSources {
    int32_t m_redSource = 0;
    int32_t m_greenSource = 1;
    int32_t m_blueSource = 2;
    int32_t m_alphaSource = 3;
};

// A class: it keeps the four channel sources and copies them on apply.
class FwdVideoSwizzleNode : public VideoTypeOf<FwdVideoSwizzleNode, Fwd::VideoSwizzleNode, VideoSwizzleSources> {
public:
    using Row = FXBase::PropertyRow<Fwd::VideoSwizzleNode, VideoSwizzleSources>;
    static constexpr const char* kClassId = "84EF84C2-81CE-41AC-8CFD-DC062B7A2D87";
    static constexpr const char* kTypeName = "Video Channel Boolean";
    static constexpr FXBase::PropertyChoice kChannelSources[] = {
            {0, "Red"}, {1, "Green"}, {2, "Blue"}, {3, "Alpha"}, {4, "Luminance"}, {5, "One"}, {6, "Zero"}};
    static constexpr Row kRows[] = {
            Row{"Swizzle Channels", "Red Source", "0"}
                    .Keeps(&VideoSwizzleSources::m_redSource)
                    .NumberedChoices(kChannelSources),
            Row{"Swizzle Channels", "Green Source", "1"}
                    .Keeps(&VideoSwizzleSources::m_greenSource)
                    .NumberedChoices(kChannelSources),
            Row{"Swizzle Channels", "Blue Source", "2"}
                    .Keeps(&VideoSwizzleSources::m_blueSource)
                    .NumberedChoices(kChannelSources),
            Row{"Swizzle Channels", "Alpha Source", "3"}
                    .Keeps(&VideoSwizzleSources::m_alphaSource)
                    .NumberedChoices(kChannelSources),
    };

    void ApplyProperties(FXBase::RuntimeNode* target) override;
};

struct VideoRangeClamp {
    int32_t m_clamp = 0;
};

// A class: its apply step copies "Clamp Range" as 0 or 1.
class FwdVideoRangeRemapNode : public VideoTypeOf<FwdVideoRangeRemapNode, Fwd::VideoRangeRemapNode, VideoRangeClamp> {
public:
    using N = Fwd::VideoRangeRemapNode;
    using Row = FXBase::PropertyRow<N, VideoRangeClamp>;
    static constexpr const char* kClassId = "1A29C868-064B-4D83-9994-B4C9CEFAEF2F";
    static constexpr Row kRows[] = {
            Row::Of("Attributes", Fwd::kVideoRangeRemapNodeParameters, &N::m_inMin),
            Row::Of("Attributes", Fwd::kVideoRangeRemapNodeParameters, &N::m_inMax),
            Row::Of("Attributes", Fwd::kVideoRangeRemapNodeParameters, &N::m_outMin),
            Row::Of("Attributes", Fwd::kVideoRangeRemapNodeParameters, &N::m_outMax),
            // Copied as 0 or 1 by the apply step.
            Row{"Attributes", "Clamp Range", "0"}.Keeps(&VideoRangeClamp::m_clamp).Widget(kVideoCheckBox),
    };

    void ApplyProperties(FXBase::RuntimeNode* target) override;
};

using FwdVideoThresholdNode = DeclaredNodeType<Fwd::VideoThresholdNodeType, VideoTypeOf>;

struct VideoKeyColours {
    float m_colourToKey[4] = {0, 0, 0, 1};
    float m_replaceColour[4] = {0, 0, 0, 0};
};

// A class: it keeps the two colours and copies them on apply.
class FwdVideoColourKeyNode : public VideoTypeOf<FwdVideoColourKeyNode, Fwd::VideoColourKeyNode, VideoKeyColours> {
public:
    using N = Fwd::VideoColourKeyNode;
    using Row = FXBase::PropertyRow<N, VideoKeyColours>;
    static constexpr const char* kClassId = "D63C4925-4F8A-4CF8-BC96-96FBC4AC321A";
    static constexpr Row kRows[] = {
            Row{"Attributes", "Colour", "0,0,0,1"}.Keeps(&VideoKeyColours::m_colourToKey).Widget(kVideoColourWidget),
            Row{"Attributes", "Replace Colour", "0,0,0,0"}
                    .Keeps(&VideoKeyColours::m_replaceColour)
                    .Widget(kVideoColourWidget),
            Row::Of("Attributes", Fwd::kVideoColourKeyNodeParameters, &N::m_threshold),
            Row::Of("Attributes", Fwd::kVideoColourKeyNodeParameters, &N::m_falloff),
            Row{"Attributes", "Output Mask Only", "0"}.Copies(&N::m_maskOnly).Widget(kVideoCheckBox),
    };

    void ApplyProperties(FXBase::RuntimeNode* target) override;
};

struct VideoMaskKeyColour {
    float m_keyColour[4] = {0, 0, 0, 0};
};

// A class: it keeps the key colour and copies it on apply.
class FwdVideoKeyColourMaskNode
    : public VideoTypeOf<FwdVideoKeyColourMaskNode, Fwd::VideoKeyColourMaskNode, VideoMaskKeyColour> {
public:
    using N = Fwd::VideoKeyColourMaskNode;
    using Row = FXBase::PropertyRow<N, VideoMaskKeyColour>;
    static constexpr const char* kClassId = "EE074F32-4A3C-48D9-AD55-7845ACA759B4";
    static constexpr Row kRows[] = {
            Row{"Attributes", "Output Mask Only", "0"}.Copies(&N::m_maskOnly).Widget(kVideoCheckBox),
            Row{"Attributes", "Invert Mask", "0"}.Copies(&N::m_invert).Widget(kVideoCheckBox),
            Row{"Attributes", "Blend Mode", "0"}.Copies(&N::m_blendMode).NumberedChoices(kVideoMaskBlendModes),
            Row::Of("Attributes", Fwd::kVideoKeyColourMaskNodeParameters, &N::m_colourDifference),
            Row::Of("Attributes", Fwd::kVideoKeyColourMaskNodeParameters, &N::m_hardness),
            Row{"Attributes", "Key Colour", "0,0,0,0"}
                    .Keeps(&VideoMaskKeyColour::m_keyColour)
                    .Widget(kVideoColourWidget),
    };

    void ApplyProperties(FXBase::RuntimeNode* target) override;
};

using FwdVideoHistogramNormaliseNode = DeclaredNodeType<Fwd::VideoHistogramNormaliseNodeType, VideoTypeOf>;

struct VideoRecolourImage {
    FXBase::Resource* m_colourImage = nullptr;
};

// A class: it keeps the "Colour Image" resource and hands its texture over on apply.
class FwdVideoRecolourNode : public VideoTypeOf<FwdVideoRecolourNode, Fwd::VideoRecolourNode, VideoRecolourImage> {
public:
    using N = Fwd::VideoRecolourNode;
    using Row = FXBase::PropertyRow<N, VideoRecolourImage>;
    static constexpr const char* kClassId = "9F12AE89-B6D1-4F96-B586-A53FBFD13A52";
    static constexpr const char* kColourImageTypes[] = {kPostEffectImageResourceType, nullptr};
    static constexpr Row kRows[] = {
            Row{"Attributes", "Colour Image", "0"}.Keeps(&VideoRecolourImage::m_colourImage).Accepts(kColourImageTypes),
            Row::Of("Attributes", Fwd::kVideoRecolourNodeParameters, &N::m_inputScale),
            Row::Of("Attributes", Fwd::kVideoRecolourNodeParameters, &N::m_inputOffset),
    };

    void ApplyProperties(FXBase::RuntimeNode* target) override;
};

} // namespace Tessarine::FwdFX
