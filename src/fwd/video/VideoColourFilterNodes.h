#pragma once
// Video nodes that change the colours of the chain's image with one
// operation of the shared set per frame: greyscale, bit crush, channel
// re-mapping, range re-mapping, thresholding, colour replacement, keyed
// masks, histogram normalisation and palette recolouring. Each returns the
// target the operation borrowed, or nothing (the chain then passes its
// input on) when the operation finds no effect or input.

#include "fwd/familybase/ImageNodeInput.h"
#include "fwd/familybase/VideoProcessingBaseNode.h"
#include "scenegraph/NodeTypeDeclaration.h"
#include "scenegraph/Parameter.h"

#include <cstdint>

namespace Tessarine::D3D11 {
class Texture;
}

namespace Tessarine::Fwd {

class VideoLuminanceNode : public VideoProcessingBaseNode {
public:
    void ProcessImage(RenderContext* context, D3D11::RenderTarget*& outColour, D3D11::RenderTarget* inColour) override;
};

struct VideoLuminanceNodeType : Scenegraph::NodeTypeDeclaration<VideoLuminanceNode> {
    static constexpr Scenegraph::NodeTypeIdentity kIdentity{"B233F5A8-7F74-47ac-828D-9748D0588F0A",
                                                            "Luminance",
                                                            "Video Luminance",
                                                            "Deprecated",
                                                            0xD5CA97,
                                                            "FwdVideoLuminanceNode"};
};

// Its own envelopes only, as this filter has always listed them: the base's
// "Image Width" and "Image Height" are not among them.
class VideoBitCrushNode
    : public Scenegraph::WithParameters<VideoBitCrushNode, VideoProcessingBaseNode, Scenegraph::BaseNode> {
public:
    VideoBitCrushNode();
    void ProcessImage(RenderContext* context, D3D11::RenderTarget*& outColour, D3D11::RenderTarget* inColour) override;

    Scenegraph::Envelope m_levelCount;
};

inline constexpr Scenegraph::Parameter<VideoBitCrushNode> kVideoBitCrushNodeParameters[] = {
        {&VideoBitCrushNode::m_levelCount, "Crush Level Count", "8"},
};
constexpr const auto& ParametersOf(const VideoBitCrushNode*) { return kVideoBitCrushNodeParameters; }

struct VideoBitCrushNodeType : Scenegraph::NodeTypeDeclaration<VideoBitCrushNode> {
    using N = VideoBitCrushNode;
    static constexpr Scenegraph::NodeTypeIdentity kIdentity{"8FB1F4CE-AB1D-4ab8-9F0D-9AE7D54C742A",
                                                            "Bit Crush",
                                                            "Video Bit Crush",
                                                            "Deprecated",
                                                            0xD5CA97,
                                                            "FwdVideoBitCrushNode"};
    static constexpr Row kRows[] = {
            Row::Of("Attributes", kVideoBitCrushNodeParameters, &N::m_levelCount).Named("Level Count"),
    };
};

// Channel sources: 0 red, 1 green, 2 blue, 3 alpha, 4 luminance, 5 one,
// 6 zero.
class VideoSwizzleNode : public VideoProcessingBaseNode {
public:
    void ProcessImage(RenderContext* context, D3D11::RenderTarget*& outColour, D3D11::RenderTarget* inColour) override;

    int32_t m_sources[4] = {0, 1, 2, 3};
};

// Its own envelopes only, as this filter has always listed them: the base's
// "Image Width" and "Image Height" are not among them.
class VideoRangeRemapNode
    : public Scenegraph::WithParameters<VideoRangeRemapNode, VideoProcessingBaseNode, Scenegraph::BaseNode> {
public:
    VideoRangeRemapNode();
    void ProcessImage(RenderContext* context, D3D11::RenderTarget*& outColour, D3D11::RenderTarget* inColour) override;

    Scenegraph::Envelope m_inMin;
    Scenegraph::Envelope m_inMax;
    Scenegraph::Envelope m_outMin;
    Scenegraph::Envelope m_outMax;
    int32_t m_clamp = 0;
};

inline constexpr Scenegraph::Parameter<VideoRangeRemapNode> kVideoRangeRemapNodeParameters[] = {
        {&VideoRangeRemapNode::m_inMin, "In Min"},
        {&VideoRangeRemapNode::m_inMax, "In Max", "1"},
        {&VideoRangeRemapNode::m_outMin, "Out Min"},
        {&VideoRangeRemapNode::m_outMax, "Out Max", "1"},
};
constexpr const auto& ParametersOf(const VideoRangeRemapNode*) { return kVideoRangeRemapNodeParameters; }

// Modes: 0 below, 1 above, 2 band; output modes: 0 colour, 1 mask.
// Its own envelopes only, as this filter has always listed them: the base's
// "Image Width" and "Image Height" are not among them.
class VideoThresholdNode
    : public Scenegraph::WithParameters<VideoThresholdNode, VideoProcessingBaseNode, Scenegraph::BaseNode> {
public:
    VideoThresholdNode();
    void ProcessImage(RenderContext* context, D3D11::RenderTarget*& outColour, D3D11::RenderTarget* inColour) override;

    Scenegraph::Envelope m_threshold;
    Scenegraph::Envelope m_falloffRange;
    Scenegraph::Envelope m_falloffPower;
    int32_t m_mode = 0;
    int32_t m_outputMode = 0;
};

inline constexpr Scenegraph::Parameter<VideoThresholdNode> kVideoThresholdNodeParameters[] = {
        {&VideoThresholdNode::m_threshold, "Threshold", "0.5"},
        {&VideoThresholdNode::m_falloffRange, "Falloff Range", "0.1"},
        {&VideoThresholdNode::m_falloffPower, "Falloff Power", "2"},
};
constexpr const auto& ParametersOf(const VideoThresholdNode*) { return kVideoThresholdNodeParameters; }

struct VideoThresholdNodeType : Scenegraph::NodeTypeDeclaration<VideoThresholdNode> {
    using N = VideoThresholdNode;
    static constexpr Scenegraph::NodeTypeIdentity kIdentity{"CB1AFE56-E71F-45B8-ACA0-D0E22C0DC635",
                                                            "Threshold",
                                                            "Video Threshold",
                                                            "Deprecated",
                                                            0xD5CA97,
                                                            "FwdVideoThresholdNode"};
    // The type answers the colour key's name; a new node is named after
    // its row.
    static constexpr const char* kTypeName = "Video Colour Key";
    static constexpr const char* kNodeName = "Video Threshold";
    static constexpr Scenegraph::PropertyChoice kModes[] = {{0, "Below"}, {1, "Above"}, {2, "Band"}};
    static constexpr Scenegraph::PropertyChoice kOutputs[] = {{0, "Colour"}, {1, "Mask"}};
    static constexpr Row kRows[] = {
            Row::Of("Attributes", kVideoThresholdNodeParameters, &N::m_threshold),
            Row::Of("Attributes", kVideoThresholdNodeParameters, &N::m_falloffRange),
            Row::Of("Attributes", kVideoThresholdNodeParameters, &N::m_falloffPower),
            Row{"Attributes", "Mode", "0"}.Copies(&N::m_mode).NumberedChoices(kModes),
            Row{"Attributes", "Output Mode", "0"}.Copies(&N::m_outputMode).NumberedChoices(kOutputs),
    };
};

// Replaces the colours near the key by the replacement colour: "Threshold"
// is the key's reach in colour distance and "Falloff" the steepness of the
// edge beyond it.
// Its own envelopes only, as this filter has always listed them: the base's
// "Image Width" and "Image Height" are not among them.
class VideoColourKeyNode
    : public Scenegraph::WithParameters<VideoColourKeyNode, VideoProcessingBaseNode, Scenegraph::BaseNode> {
public:
    VideoColourKeyNode();
    void ProcessImage(RenderContext* context, D3D11::RenderTarget*& outColour, D3D11::RenderTarget* inColour) override;

    float m_keyColour[4] = {0, 0, 0, 1};
    float m_replacementColour[4] = {0, 0, 0, 0};
    Scenegraph::Envelope m_falloff;
    Scenegraph::Envelope m_threshold;
    int32_t m_maskOnly = 0;
};

inline constexpr Scenegraph::Parameter<VideoColourKeyNode> kVideoColourKeyNodeParameters[] = {
        {&VideoColourKeyNode::m_falloff, "Falloff", "10"},
        {&VideoColourKeyNode::m_threshold, "Threshold", "0.05"},
};
constexpr const auto& ParametersOf(const VideoColourKeyNode*) { return kVideoColourKeyNodeParameters; }

// Keys both images of a colour-and-depth chain with the same key.
// Its own envelopes only, as this filter has always listed them: the base's
// "Image Width" and "Image Height" are not among them.
class VideoKeyColourMaskNode
    : public Scenegraph::WithParameters<VideoKeyColourMaskNode, VideoProcessingBaseNode, Scenegraph::BaseNode> {
public:
    VideoKeyColourMaskNode();
    void ProcessImages(RenderContext* context, D3D11::RenderTarget*& outColour, D3D11::RenderTarget*& outSecond,
                       D3D11::RenderTarget* inColour, D3D11::RenderTarget* inSecond) override;
    void ProcessImage(RenderContext* context, D3D11::RenderTarget*& outColour, D3D11::RenderTarget* inColour) override;

    int32_t m_maskOnly = 0;
    int32_t m_invert = 0;
    // Stored from the document; the processing does not read it.
    int32_t m_blendMode = 0;
    int32_t m_force = 0;
    Scenegraph::Envelope m_colourDifference;
    Scenegraph::Envelope m_hardness;
    float m_keyColour[4] = {0, 0, 0, 0};

private:
    D3D11::RenderTarget* Key(RenderContext* context, D3D11::RenderTarget* input);
};

inline constexpr Scenegraph::Parameter<VideoKeyColourMaskNode> kVideoKeyColourMaskNodeParameters[] = {
        {&VideoKeyColourMaskNode::m_colourDifference, "Colour Difference"},
        {&VideoKeyColourMaskNode::m_hardness, "Hardness", "1"},
};
constexpr const auto& ParametersOf(const VideoKeyColourMaskNode*) { return kVideoKeyColourMaskNodeParameters; }

// "Min Level" and "Max Level" (0 to 1) choose the histogram bins between
// which the luminance is spread.
// Its own envelopes only, as this filter has always listed them: the base's
// "Image Width" and "Image Height" are not among them.
class VideoHistogramNormaliseNode
    : public Scenegraph::WithParameters<VideoHistogramNormaliseNode, VideoProcessingBaseNode, Scenegraph::BaseNode> {
public:
    VideoHistogramNormaliseNode();
    void ProcessImage(RenderContext* context, D3D11::RenderTarget*& outColour, D3D11::RenderTarget* inColour) override;
    // A level as a bin of the 256-bin histogram (clamped).
    static int32_t LevelToBin(float level);

    Scenegraph::Envelope m_minLevel;
    Scenegraph::Envelope m_maxLevel;
};

inline constexpr Scenegraph::Parameter<VideoHistogramNormaliseNode> kVideoHistogramNormaliseNodeParameters[] = {
        {&VideoHistogramNormaliseNode::m_minLevel, "Min Level"},
        {&VideoHistogramNormaliseNode::m_maxLevel, "Max Level", "1"},
};
constexpr const auto& ParametersOf(const VideoHistogramNormaliseNode*)
{
    return kVideoHistogramNormaliseNodeParameters;
}

struct VideoHistogramNormaliseNodeType : Scenegraph::NodeTypeDeclaration<VideoHistogramNormaliseNode> {
    using N = VideoHistogramNormaliseNode;
    static constexpr Scenegraph::NodeTypeIdentity kIdentity{"A7F049F0-6ECB-43A7-935B-3350F4D7777C",
                                                            "Histogram Normalise",
                                                            "Video Histogram Normalise",
                                                            "Deprecated",
                                                            0xD5CA97,
                                                            "FwdVideoHistogramNormaliseNode"};
    static constexpr Row kRows[] = {
            Row::Of("Attributes", kVideoHistogramNormaliseNodeParameters, &N::m_minLevel),
            Row::Of("Attributes", kVideoHistogramNormaliseNodeParameters, &N::m_maxLevel),
    };
};

// The palette comes from the node linked to "Source Image" (a colour ramp,
// an image plane or 2D image, or a video node's kept output), else from the
// "Colour Image" resource; without one the node produces nothing.
class VideoRecolourNode : public Scenegraph::WithParameters<VideoRecolourNode, VideoProcessingBaseNode> {
public:
    VideoRecolourNode();
    void Render(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager) override;
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;
    void ProcessImage(RenderContext* context, D3D11::RenderTarget*& outColour, D3D11::RenderTarget* inColour) override;
    D3D11::Texture* GetPaletteTexture(RenderContext* context) const;

    D3D11::Texture* m_paletteTexture = nullptr; // the resource's, not owned
    Scenegraph::Envelope m_inputScale;
    Scenegraph::Envelope m_inputOffset;
    ImageNodeInput m_sourceImage{"Source Image", 1000};
};

inline constexpr Scenegraph::Parameter<VideoRecolourNode> kVideoRecolourNodeParameters[] = {
        {&VideoRecolourNode::m_inputScale, "Input Scale", "1"},
        {&VideoRecolourNode::m_inputOffset, "Input Offset"},
};
constexpr const auto& ParametersOf(const VideoRecolourNode*) { return kVideoRecolourNodeParameters; }

} // namespace Tessarine::Fwd
