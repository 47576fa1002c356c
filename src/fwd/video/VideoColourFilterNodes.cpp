#include "fwd/video/VideoColourFilterNodes.h"

#include "d3d11/RenderTarget.h"
#include "fwd/video/VideoFilterSupport.h"
#include "fwd/video/VisionProcessingUtils.h"

#include <algorithm>
#include <cmath>

namespace Tessarine::Fwd {

using namespace VideoFilterSupport;

void VideoLuminanceNode::ProcessImage(RenderContext* context, D3D11::RenderTarget*& outColour,
                                      D3D11::RenderTarget* inColour)
{
    if (D3D11::Texture* input = TextureOf(inColour))
        outColour = GetVisionUtils().Greyscale(1.0f, input, context, 0.0f);
}

void VideoBitCrushNode::ProcessImage(RenderContext* context, D3D11::RenderTarget*& outColour,
                                     D3D11::RenderTarget* inColour)
{
    if (D3D11::Texture* input = TextureOf(inColour))
        outColour = GetVisionUtils().BitCrush(m_levelCount.GetValue(), input, context, 1.0f);
}

int32_t VideoBitCrushNode::GetEnvelopes(Scenegraph::EnvelopeList& out)
{
    return ListEnvelopes(out, {&m_levelCount});
}

void VideoSwizzleNode::ProcessImage(RenderContext* context, D3D11::RenderTarget*& outColour,
                                    D3D11::RenderTarget* inColour)
{
    if (D3D11::Texture* input = TextureOf(inColour))
        outColour = GetVisionUtils().Swizzle(input, context, m_sources);
}

void VideoRangeRemapNode::ProcessImage(RenderContext* context, D3D11::RenderTarget*& outColour,
                                       D3D11::RenderTarget* inColour)
{
    if (D3D11::Texture* input = TextureOf(inColour))
        outColour = GetVisionUtils().RangeRemap(m_inMin.GetValue(), input, context, m_inMax.GetValue(),
                                                m_outMin.GetValue(), m_outMax.GetValue(), m_clamp != 0, 1.0f);
}

int32_t VideoRangeRemapNode::GetEnvelopes(Scenegraph::EnvelopeList& out)
{
    return ListEnvelopes(out, {&m_inMin, &m_inMax, &m_outMin, &m_outMax});
}

void VideoThresholdNode::ProcessImage(RenderContext* context, D3D11::RenderTarget*& outColour,
                                      D3D11::RenderTarget* inColour)
{
    if (D3D11::Texture* input = TextureOf(inColour))
        outColour = GetVisionUtils().ThresholdProcess(input, context, m_threshold.GetValue(), m_falloffRange.GetValue(),
                                                      m_falloffPower.GetValue(), m_mode, m_outputMode != 0, 1.0f);
}

int32_t VideoThresholdNode::GetEnvelopes(Scenegraph::EnvelopeList& out)
{
    return ListEnvelopes(out, {&m_threshold, &m_falloffRange, &m_falloffPower});
}

void VideoColourKeyNode::ProcessImage(RenderContext* context, D3D11::RenderTarget*& outColour,
                                      D3D11::RenderTarget* inColour)
{
    // The operation's threshold scales the distance past its softness: the
    // falloff is the first, the key's reach the second.
    if (D3D11::Texture* input = TextureOf(inColour))
        outColour = GetVisionUtils().ColourKey(input, context, m_falloff.GetValue(), m_threshold.GetValue(),
                                               m_keyColour, m_replacementColour, m_maskOnly != 0, 1.0f);
}

int32_t VideoColourKeyNode::GetEnvelopes(Scenegraph::EnvelopeList& out)
{
    return ListEnvelopes(out, {&m_falloff, &m_threshold});
}

D3D11::RenderTarget* VideoKeyColourMaskNode::Key(RenderContext* context, D3D11::RenderTarget* input)
{
    D3D11::Texture* texture = TextureOf(input);
    if (!texture) return nullptr;
    return GetVisionUtils().ApplyColourKeyMask(m_colourDifference.GetValue(), texture, m_keyColour,
                                               m_hardness.GetValue(), m_maskOnly, m_invert != 0 ? 1 : 0, false,
                                               context);
}

void VideoKeyColourMaskNode::ProcessImages(RenderContext* context, D3D11::RenderTarget*& outColour,
                                           D3D11::RenderTarget*& outSecond, D3D11::RenderTarget* inColour,
                                           D3D11::RenderTarget* inSecond)
{
    if (inSecond) outSecond = Key(context, inSecond);
    if (inColour) outColour = Key(context, inColour);
}

void VideoKeyColourMaskNode::ProcessImage(RenderContext* context, D3D11::RenderTarget*& outColour,
                                          D3D11::RenderTarget* inColour)
{
    outColour = Key(context, inColour);
}

int32_t VideoKeyColourMaskNode::GetEnvelopes(Scenegraph::EnvelopeList& out)
{
    return ListEnvelopes(out, {&m_colourDifference, &m_hardness});
}

int32_t VideoHistogramNormaliseNode::LevelToBin(float level)
{
    if (!(level > 0.0f)) return 0;
    return int32_t(std::lround(std::min(level, 1.0f) * 255.0f));
}

void VideoHistogramNormaliseNode::ProcessImage(RenderContext* context, D3D11::RenderTarget*& outColour,
                                               D3D11::RenderTarget* inColour)
{
    if (D3D11::Texture* input = TextureOf(inColour))
        outColour = GetVisionUtils().NormaliseLuminanceHistogram(
                LevelToBin(m_minLevel.GetValue()), LevelToBin(m_maxLevel.GetValue()), input, context, 1.0f);
}

int32_t VideoHistogramNormaliseNode::GetEnvelopes(Scenegraph::EnvelopeList& out)
{
    return ListEnvelopes(out, {&m_minLevel, &m_maxLevel});
}

void VideoRecolourNode::Render(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager)
{
    // The linked video nodes keep their output for this node to read.
    m_sourceImage.Resolve();
    VideoProcessingBaseNode::Render(context, manager);
}

int32_t VideoRecolourNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_sourceImage);
    return 1 + VideoProcessingBaseNode::GetNodeInputs(out);
}

D3D11::Texture* VideoRecolourNode::GetPaletteTexture(RenderContext* context) const
{
    if (m_sourceImage.GetNumLinks() > 0)
        if (D3D11::Texture* linked = m_sourceImage.GetLinkTexture(0, context, nullptr)) return linked;
    return m_paletteTexture;
}

void VideoRecolourNode::ProcessImage(RenderContext* context, D3D11::RenderTarget*& outColour,
                                     D3D11::RenderTarget* inColour)
{
    D3D11::Texture* input = TextureOf(inColour);
    D3D11::Texture* palette = GetPaletteTexture(context);
    if (input && palette)
        outColour = GetVisionUtils().Recolour(input, palette, context, m_inputScale.GetValue(),
                                              m_inputOffset.GetValue(), 1.0f);
}

int32_t VideoRecolourNode::GetEnvelopes(Scenegraph::EnvelopeList& out)
{
    return ListEnvelopes(out, {&m_imageWidth, &m_imageHeight, &m_inputScale, &m_inputOffset});
}

} // namespace Tessarine::Fwd
