/*
 * Turns the nodes' current settings into calls on the shared vision operations. A frame enters as
 * a render target, TextureOf yields its texture, the envelopes are sampled with GetValue at that
 * moment, and the target the operation returns becomes the output. Most filters leave outColour
 * untouched when the input has no texture, so the caller's initial value stands. The recolouring
 * node needs a second image as well, and resolves that link in Render before the base class
 * renders.
 */
#include "fwd/video/VideoColourFilterNodes.h"

#include "d3d11/RenderTarget.h"
#include "fwd/familybase/VideoFilterSupport.h"
#include "fwd/familybase/VisionProcessingUtils.h"

#include <algorithm>
#include <cmath>

namespace Tessarine::Fwd {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_videoBitCrushNodeListed =
        Scenegraph::ListParameterTable("VideoBitCrushNode", kVideoBitCrushNodeParameters);
// These bools exist so that their initialisers make the listing call; being in an unnamed
// namespace, they can be read nowhere else. A node that gains a parameter table needs its own
// entry here, while the luminance and swizzle nodes have no table to list.
[[maybe_unused]] const bool g_videoRangeRemapNodeListed =
        Scenegraph::ListParameterTable("VideoRangeRemapNode", kVideoRangeRemapNodeParameters);
[[maybe_unused]] const bool g_videoThresholdNodeListed =
        Scenegraph::ListParameterTable("VideoThresholdNode", kVideoThresholdNodeParameters);
[[maybe_unused]] const bool g_videoColourKeyNodeListed =
        Scenegraph::ListParameterTable("VideoColourKeyNode", kVideoColourKeyNodeParameters);
[[maybe_unused]] const bool g_videoKeyColourMaskNodeListed =
        Scenegraph::ListParameterTable("VideoKeyColourMaskNode", kVideoKeyColourMaskNodeParameters);
[[maybe_unused]] const bool g_videoHistogramNormaliseNodeListed =
        Scenegraph::ListParameterTable("VideoHistogramNormaliseNode", kVideoHistogramNormaliseNodeParameters);
[[maybe_unused]] const bool g_videoRecolourNodeListed =
        Scenegraph::ListParameterTable("VideoRecolourNode", kVideoRecolourNodeParameters);

} // namespace

using namespace VideoFilterSupport;

void VideoLuminanceNode::ProcessImage(RenderContext* context, D3D11::RenderTarget*& outColour,
                                      D3D11::RenderTarget* inColour)
{
    if (D3D11::Texture* input = TextureOf(inColour)) outColour = GetVisionUtils().Greyscale(1.0f, input, context, 0.0f);
}

// The level count is sampled from its envelope on every call, so an animated value takes effect
// with the next processed frame.
void VideoBitCrushNode::ProcessImage(RenderContext* context, D3D11::RenderTarget*& outColour,
                                     D3D11::RenderTarget* inColour)
{
    if (D3D11::Texture* input = TextureOf(inColour))
        outColour = GetVisionUtils().BitCrush(m_levelCount.GetValue(), input, context, 1.0f);
}

VideoBitCrushNode::VideoBitCrushNode() { Scenegraph::DeclareParameters(*this, kVideoBitCrushNodeParameters); }

// m_sources holds one source number per output channel. The default {0, 1, 2, 3} maps each channel
// to itself, and {2, 1, 0, 3} would swap red and blue.
void VideoSwizzleNode::ProcessImage(RenderContext* context, D3D11::RenderTarget*& outColour,
                                    D3D11::RenderTarget* inColour)
{
    if (D3D11::Texture* input = TextureOf(inColour)) outColour = GetVisionUtils().Swizzle(input, context, m_sources);
}

// Argument order matters here: In Min comes before the texture, the other three bounds after the
// context. They are all plain numbers, so swapping two would still compile.
void VideoRangeRemapNode::ProcessImage(RenderContext* context, D3D11::RenderTarget*& outColour,
                                       D3D11::RenderTarget* inColour)
{
    if (D3D11::Texture* input = TextureOf(inColour))
        outColour = GetVisionUtils().RangeRemap(m_inMin.GetValue(), input, context, m_inMax.GetValue(),
                                                m_outMin.GetValue(), m_outMax.GetValue(), m_clamp != 0, 1.0f);
}

// m_clamp is not in the table, so it keeps its in-class default of 0 until something sets it.
VideoRangeRemapNode::VideoRangeRemapNode() { Scenegraph::DeclareParameters(*this, kVideoRangeRemapNodeParameters); }

// The mode is passed on as its number, whereas the output mode is reduced to a flag: any nonzero
// value selects the mask.
void VideoThresholdNode::ProcessImage(RenderContext* context, D3D11::RenderTarget*& outColour,
                                      D3D11::RenderTarget* inColour)
{
    if (D3D11::Texture* input = TextureOf(inColour))
        outColour = GetVisionUtils().ThresholdProcess(input, context, m_threshold.GetValue(), m_falloffRange.GetValue(),
                                                      m_falloffPower.GetValue(), m_mode, m_outputMode != 0, 1.0f);
}

VideoThresholdNode::VideoThresholdNode() { Scenegraph::DeclareParameters(*this, kVideoThresholdNodeParameters); }

void VideoColourKeyNode::ProcessImage(RenderContext* context, D3D11::RenderTarget*& outColour,
                                      D3D11::RenderTarget* inColour)
{
    // The operation's threshold scales the distance past its softness: the
    // falloff is the first, the key's reach the second.
    if (D3D11::Texture* input = TextureOf(inColour))
        outColour = GetVisionUtils().ColourKey(input, context, m_falloff.GetValue(), m_threshold.GetValue(),
                                               m_keyColour, m_replacementColour, m_maskOnly != 0, 1.0f);
}

VideoColourKeyNode::VideoColourKeyNode() { Scenegraph::DeclareParameters(*this, kVideoColourKeyNodeParameters); }

// Shared by both entry points, so the colour and second images get identical key settings. Returns
// null when the target has no texture. Invert is normalised to 0 or 1, so a stored 5 counts as 1,
// while m_maskOnly is passed on unchanged.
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
    // Each image is keyed only if present, so a missing one leaves its output reference as the
    // caller set it.
    if (inSecond) outSecond = Key(context, inSecond);
    if (inColour) outColour = Key(context, inColour);
}

// Assigns unconditionally, unlike the other filters: an input without a texture sets outColour to
// null.
void VideoKeyColourMaskNode::ProcessImage(RenderContext* context, D3D11::RenderTarget*& outColour,
                                          D3D11::RenderTarget* inColour)
{
    outColour = Key(context, inColour);
}

VideoKeyColourMaskNode::VideoKeyColourMaskNode()
{
    Scenegraph::DeclareParameters(*this, kVideoKeyColourMaskNodeParameters);
}

int32_t VideoHistogramNormaliseNode::LevelToBin(float level)
{
    // Written as a negated comparison so that NaN, for which every comparison is false, lands in
    // bin 0 together with zero and negative levels.
    if (!(level > 0.0f)) return 0;
    // Capping at 1 before scaling keeps the result within 255. Rounding is to the nearest bin,
    // halves upwards: 0.5 gives 127.5 and so bin 128, and 3.0 gives 255.
    return int32_t(std::lround(std::min(level, 1.0f) * 255.0f));
}

void VideoHistogramNormaliseNode::ProcessImage(RenderContext* context, D3D11::RenderTarget*& outColour,
                                               D3D11::RenderTarget* inColour)
{
    if (D3D11::Texture* input = TextureOf(inColour))
        outColour = GetVisionUtils().NormaliseLuminanceHistogram(
                LevelToBin(m_minLevel.GetValue()), LevelToBin(m_maxLevel.GetValue()), input, context, 1.0f);
}

VideoHistogramNormaliseNode::VideoHistogramNormaliseNode()
{
    Scenegraph::DeclareParameters(*this, kVideoHistogramNormaliseNodeParameters);
}

void VideoRecolourNode::Render(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager)
{
    // The linked video nodes keep their output for this node to read.
    m_sourceImage.Resolve();
    // Comes after the resolve because ProcessImage reads the linked palette through m_sourceImage.
    VideoProcessingBaseNode::Render(context, manager);
}

// Puts the palette input ahead of the base class's inputs and adds one to their count. The number
// returned has to stay in step with what is pushed.
int32_t VideoRecolourNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_sourceImage);
    return 1 + VideoProcessingBaseNode::GetNodeInputs(out);
}

// Only the first link is consulted. A link that yields no texture falls through to the resource,
// so the result is null only when both are missing.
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
    // The palette is looked up afresh each frame, so a changed link or resource is picked up;
    // without it, or without an input, outColour is not written.
    D3D11::Texture* palette = GetPaletteTexture(context);
    if (input && palette)
        outColour = GetVisionUtils().Recolour(input, palette, context, m_inputScale.GetValue(),
                                              m_inputOffset.GetValue(), 1.0f);
}

VideoRecolourNode::VideoRecolourNode() { Scenegraph::DeclareParameters(*this, kVideoRecolourNodeParameters); }

} // namespace Tessarine::Fwd
