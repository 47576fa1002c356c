#pragma once
// Video nodes that work on the structure of the chain's image: edge
// detection in three strengths, an edge-density map, band-pass detail,
// fills bounded by edges (flood fill and ray-cast fill), lighting of the
// image as a height field from a scene light, and normal maps. They hold
// no state between frames: every intermediate goes back to the cache
// within ProcessImage.

#include "fwd/video/VideoProcessingBaseNode.h"
#include "scenegraph/NodeInput.h"

#include <cstdint>
#include <initializer_list>

namespace Tessarine::D3D11 {
class Texture;
}

namespace Tessarine::Fwd {

// Modes: 0 simple (central differences "Width" apart), 1 Sobel, 2 Canny
// (Sobel gradients with the non-maximal edges suppressed).
class VideoEdgeDetectNode : public VideoProcessingBaseNode {
public:
    // The envelopes hold their defaults until a document drives them.
    VideoEdgeDetectNode()
    {
        for (Scenegraph::Envelope* e : {&m_threshold, &m_scale}) e->Evaluate(0.0f);
    }
    void ProcessImage(RenderContext* context, D3D11::RenderTarget*& outColour, D3D11::RenderTarget* inColour) override;
    int32_t GetEnvelopes(Scenegraph::EnvelopeList& out) override;

    Scenegraph::Envelope m_threshold{"Threshold", 0.05f};
    Scenegraph::Envelope m_scale{"Scale", 10.0f};
    int32_t m_width = 1;
    int32_t m_mode = 0;
};

class VideoCalculateEdgeDensityNode : public VideoProcessingBaseNode {
public:
    // The envelopes hold their defaults until a document drives them.
    VideoCalculateEdgeDensityNode()
    {
        for (Scenegraph::Envelope* e : {&m_threshold, &m_scale, &m_areaScale}) e->Evaluate(0.0f);
    }
    void ProcessImage(RenderContext* context, D3D11::RenderTarget*& outColour, D3D11::RenderTarget* inColour) override;
    int32_t GetEnvelopes(Scenegraph::EnvelopeList& out) override;

    Scenegraph::Envelope m_threshold{"Threshold", 0.05f};
    Scenegraph::Envelope m_scale{"Scale", 10.0f};
    Scenegraph::Envelope m_areaScale{"Area Scale", 1.0f};
};

// The difference between the last two of 2 x "Detail Blur Level" blurs.
class VideoExtractDetailNode : public VideoProcessingBaseNode {
public:
    // The envelopes hold their defaults until a document drives them.
    VideoExtractDetailNode() { m_differenceScale.Evaluate(0.0f); }
    static constexpr int32_t kMaxLevels = 10000;
    void ProcessImage(RenderContext* context, D3D11::RenderTarget*& outColour, D3D11::RenderTarget* inColour) override;
    int32_t GetEnvelopes(Scenegraph::EnvelopeList& out) override;

    int32_t m_blurLevels = 1;
    Scenegraph::Envelope m_differenceScale{"Difference Scale", 1.0f};
};

// What Flood Fill and Raycast Fill share: the "Edge Image" input (another
// video node's kept output) or, without one, edges built from the input.
class VideoEdgeFillBaseNode : public VideoProcessingBaseNode {
public:
    void Render(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager) override;
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;

    Scenegraph::NodeInput m_edgeImage{"Edge Image", 1000};

protected:
    // The linked node's kept output, else edges of the input at the
    // threshold (scale 50, dilated once) in *built, which the caller gives
    // back after the fill.
    D3D11::Texture* GetEdgeImage(RenderContext* context, D3D11::Texture* input, float threshold,
                                 D3D11::RenderTarget** built);
};

class VideoFloodFillNode : public VideoEdgeFillBaseNode {
public:
    // The envelopes hold their defaults until a document drives them.
    VideoFloodFillNode() { m_edgeThreshold.Evaluate(0.0f); }
    static constexpr int32_t kMaxArea = 200;
    void ProcessImage(RenderContext* context, D3D11::RenderTarget*& outColour, D3D11::RenderTarget* inColour) override;
    int32_t GetEnvelopes(Scenegraph::EnvelopeList& out) override;

    Scenegraph::Envelope m_edgeThreshold{"Edge Threshold", 0.05f};
    int32_t m_area = 20;
};

class VideoRaycastFillNode : public VideoEdgeFillBaseNode {
public:
    // The envelopes hold their defaults until a document drives them.
    VideoRaycastFillNode()
    {
        for (Scenegraph::Envelope* e : {&m_maxRayDistance, &m_interiorThreshold, &m_rayDensity}) e->Evaluate(0.0f);
    }
    void ProcessImage(RenderContext* context, D3D11::RenderTarget*& outColour, D3D11::RenderTarget* inColour) override;
    int32_t GetEnvelopes(Scenegraph::EnvelopeList& out) override;

    Scenegraph::Envelope m_maxRayDistance{"Max Ray Distance", 0.1f};
    Scenegraph::Envelope m_interiorThreshold{"Is Interior Threshold", 0.5f};
    Scenegraph::Envelope m_rayDensity{"Ray Density", 0.5f};
};

// Lit from the light linked to "Light" (its world position and colour),
// else from the origin in white.
class VideoRaymarchLightingNode : public VideoProcessingBaseNode {
public:
    // The envelopes hold their defaults until a document drives them.
    VideoRaymarchLightingNode()
    {
        for (Scenegraph::Envelope* e :
             {&m_maxRayDistance, &m_absorbtion, &m_depthScale, &m_absorbRed, &m_absorbGreen, &m_absorbBlue})
            e->Evaluate(0.0f);
    }
    void ProcessImage(RenderContext* context, D3D11::RenderTarget*& outColour, D3D11::RenderTarget* inColour) override;
    int32_t GetEnvelopes(Scenegraph::EnvelopeList& out) override;
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;
    // The light's position and colour (alpha 1).
    void GetLight(float position[3], float colour[4]) const;

    Scenegraph::NodeInput m_light{"Light", 1000};
    Scenegraph::Envelope m_maxRayDistance{"Max Ray Distance", 0.1f};
    Scenegraph::Envelope m_absorbtion{"Absorbtion", 0.5f};
    Scenegraph::Envelope m_depthScale{"Luminance Depth Scale", 0.5f};
    Scenegraph::Envelope m_absorbRed{"Absorbtion Red", 1.0f};
    Scenegraph::Envelope m_absorbGreen{"Absorbtion Green", 1.0f};
    Scenegraph::Envelope m_absorbBlue{"Absorbtion Blue", 1.0f};
};

class VideoGenerateNormalMapNode : public VideoProcessingBaseNode {
public:
    // The envelopes hold their defaults until a document drives them.
    VideoGenerateNormalMapNode() { m_depthScale.Evaluate(0.0f); }
    void ProcessImage(RenderContext* context, D3D11::RenderTarget*& outColour, D3D11::RenderTarget* inColour) override;
    int32_t GetEnvelopes(Scenegraph::EnvelopeList& out) override;

    Scenegraph::Envelope m_depthScale{"Depth Scale", 0.05f};
};

} // namespace Tessarine::Fwd
