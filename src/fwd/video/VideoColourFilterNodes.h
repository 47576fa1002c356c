#pragma once
// Video nodes that change the colours of the chain's image with one
// operation of the shared set per frame: greyscale, bit crush, channel
// re-mapping, range re-mapping, thresholding, colour replacement, keyed
// masks, histogram normalisation and palette recolouring. Each returns the
// target the operation borrowed, or nothing (the chain then passes its
// input on) when the operation finds no effect or input.

#include "fwd/images/ImageNodeInput.h"
#include "fwd/video/VideoProcessingBaseNode.h"

#include <cstdint>
#include <initializer_list>

namespace Tessarine::D3D11 {
class Texture;
}

namespace Tessarine::Fwd {

class VideoLuminanceNode : public VideoProcessingBaseNode {
public:
    void ProcessImage(RenderContext* context, D3D11::RenderTarget*& outColour, D3D11::RenderTarget* inColour) override;
};

class VideoBitCrushNode : public VideoProcessingBaseNode {
public:
    // The envelopes hold their defaults until a document drives them.
    VideoBitCrushNode() { m_levelCount.Evaluate(0.0f); }
    void ProcessImage(RenderContext* context, D3D11::RenderTarget*& outColour, D3D11::RenderTarget* inColour) override;
    int32_t GetEnvelopes(Scenegraph::EnvelopeList& out) override;

    Scenegraph::Envelope m_levelCount{"Crush Level Count", 8.0f};
};

// Channel sources: 0 red, 1 green, 2 blue, 3 alpha, 4 luminance, 5 one,
// 6 zero.
class VideoSwizzleNode : public VideoProcessingBaseNode {
public:
    void ProcessImage(RenderContext* context, D3D11::RenderTarget*& outColour, D3D11::RenderTarget* inColour) override;

    int32_t m_sources[4] = {0, 1, 2, 3};
};

class VideoRangeRemapNode : public VideoProcessingBaseNode {
public:
    // The envelopes hold their defaults until a document drives them.
    VideoRangeRemapNode()
    {
        for (Scenegraph::Envelope* e : {&m_inMin, &m_inMax, &m_outMin, &m_outMax}) e->Evaluate(0.0f);
    }
    void ProcessImage(RenderContext* context, D3D11::RenderTarget*& outColour, D3D11::RenderTarget* inColour) override;
    int32_t GetEnvelopes(Scenegraph::EnvelopeList& out) override;

    Scenegraph::Envelope m_inMin{"In Min", 0.0f};
    Scenegraph::Envelope m_inMax{"In Max", 1.0f};
    Scenegraph::Envelope m_outMin{"Out Min", 0.0f};
    Scenegraph::Envelope m_outMax{"Out Max", 1.0f};
    int32_t m_clamp = 0;
};

// Modes: 0 below, 1 above, 2 band; output modes: 0 colour, 1 mask.
class VideoThresholdNode : public VideoProcessingBaseNode {
public:
    // The envelopes hold their defaults until a document drives them.
    VideoThresholdNode()
    {
        for (Scenegraph::Envelope* e : {&m_threshold, &m_falloffRange, &m_falloffPower}) e->Evaluate(0.0f);
    }
    void ProcessImage(RenderContext* context, D3D11::RenderTarget*& outColour, D3D11::RenderTarget* inColour) override;
    int32_t GetEnvelopes(Scenegraph::EnvelopeList& out) override;

    Scenegraph::Envelope m_threshold{"Threshold", 0.5f};
    Scenegraph::Envelope m_falloffRange{"Falloff Range", 0.1f};
    Scenegraph::Envelope m_falloffPower{"Falloff Power", 2.0f};
    int32_t m_mode = 0;
    int32_t m_outputMode = 0;
};

// Replaces the colours near the key by the replacement colour: "Threshold"
// is the key's reach in colour distance and "Falloff" the steepness of the
// edge beyond it.
class VideoColourKeyNode : public VideoProcessingBaseNode {
public:
    // The envelopes hold their defaults until a document drives them.
    VideoColourKeyNode()
    {
        for (Scenegraph::Envelope* e : {&m_falloff, &m_threshold}) e->Evaluate(0.0f);
    }
    void ProcessImage(RenderContext* context, D3D11::RenderTarget*& outColour, D3D11::RenderTarget* inColour) override;
    int32_t GetEnvelopes(Scenegraph::EnvelopeList& out) override;

    float m_keyColour[4] = {0, 0, 0, 1};
    float m_replacementColour[4] = {0, 0, 0, 0};
    Scenegraph::Envelope m_falloff{"Falloff", 10.0f};
    Scenegraph::Envelope m_threshold{"Threshold", 0.05f};
    int32_t m_maskOnly = 0;
};

// Keys both images of a colour-and-depth chain with the same key.
class VideoKeyColourMaskNode : public VideoProcessingBaseNode {
public:
    // The envelopes hold their defaults until a document drives them.
    VideoKeyColourMaskNode()
    {
        for (Scenegraph::Envelope* e : {&m_colourDifference, &m_hardness}) e->Evaluate(0.0f);
    }
    void ProcessImages(RenderContext* context, D3D11::RenderTarget*& outColour, D3D11::RenderTarget*& outSecond,
                       D3D11::RenderTarget* inColour, D3D11::RenderTarget* inSecond) override;
    void ProcessImage(RenderContext* context, D3D11::RenderTarget*& outColour, D3D11::RenderTarget* inColour) override;
    int32_t GetEnvelopes(Scenegraph::EnvelopeList& out) override;

    int32_t m_maskOnly = 0;
    int32_t m_invert = 0;
    // Stored from the document; the processing does not read it.
    int32_t m_blendMode = 0;
    int32_t m_force = 0;
    Scenegraph::Envelope m_colourDifference{"Colour Difference", 0.0f};
    Scenegraph::Envelope m_hardness{"Hardness", 1.0f};
    float m_keyColour[4] = {0, 0, 0, 0};

private:
    D3D11::RenderTarget* Key(RenderContext* context, D3D11::RenderTarget* input);
};

// "Min Level" and "Max Level" (0 to 1) choose the histogram bins between
// which the luminance is spread.
class VideoHistogramNormaliseNode : public VideoProcessingBaseNode {
public:
    // The envelopes hold their defaults until a document drives them.
    VideoHistogramNormaliseNode()
    {
        for (Scenegraph::Envelope* e : {&m_minLevel, &m_maxLevel}) e->Evaluate(0.0f);
    }
    void ProcessImage(RenderContext* context, D3D11::RenderTarget*& outColour, D3D11::RenderTarget* inColour) override;
    int32_t GetEnvelopes(Scenegraph::EnvelopeList& out) override;
    // A level as a bin of the 256-bin histogram (clamped).
    static int32_t LevelToBin(float level);

    Scenegraph::Envelope m_minLevel{"Min Level", 0.0f};
    Scenegraph::Envelope m_maxLevel{"Max Level", 1.0f};
};

// The palette comes from the node linked to "Source Image" (a colour ramp,
// an image plane or 2D image, or a video node's kept output), else from the
// "Colour Image" resource; without one the node produces nothing.
class VideoRecolourNode : public VideoProcessingBaseNode {
public:
    // The envelopes hold their defaults until a document drives them.
    VideoRecolourNode()
    {
        for (Scenegraph::Envelope* e : {&m_inputScale, &m_inputOffset}) e->Evaluate(0.0f);
    }
    void Render(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager) override;
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;
    void ProcessImage(RenderContext* context, D3D11::RenderTarget*& outColour, D3D11::RenderTarget* inColour) override;
    int32_t GetEnvelopes(Scenegraph::EnvelopeList& out) override;
    D3D11::Texture* GetPaletteTexture(RenderContext* context) const;

    D3D11::Texture* m_paletteTexture = nullptr; // the resource's, not owned
    Scenegraph::Envelope m_inputScale{"Input Scale", 1.0f};
    Scenegraph::Envelope m_inputOffset{"Input Offset", 0.0f};
    ImageNodeInput m_sourceImage{"Source Image", 1000};
};

} // namespace Tessarine::Fwd
