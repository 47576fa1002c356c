/*
 * Runs the image post effects: each ProcessColourBuffer checks its preconditions, reads its
 * envelopes and fields, calls an operation of m_vision on the layer image's texture and passes the
 * new target to ReplaceWith or CompositeResult. Effects with several passes either keep the latest
 * result beside the untouched image and give back the earlier one, or replace the image after each
 * pass. Two nodes also take a linked image, which Evaluate resolves before the base class goes on
 * and which processing then reads as guide or palette. Nodes with a parameter table declare it in
 * their constructor.
 */
#include "fwd/postfx/VisionFilterPostProcessNodes.h"

#include "d3d11/RenderTarget.h"
#include "fwd/familybase/VideoFilterSupport.h"
#include "fwd/familybase/VideoProcessingBaseNode.h"

#include <algorithm>
#include <cstddef>

namespace Tessarine::Fwd {

using VideoFilterSupport::TextureOf;

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_visionBlurPostProcessNodeListed =
        Scenegraph::ListParameterTable("BlurPostProcessNode", kBlurPostProcessNodeParameters);
// The bool only carries its initialiser: the call runs when the constants of this namespace are
// set up, and nothing reads the value. The tables are constexpr, so they are ready before that.
[[maybe_unused]] const bool g_visionBitCrushPostProcessNodeListed =
        Scenegraph::ListParameterTable("BitCrushPostProcessNode", kBitCrushPostProcessNodeParameters);
[[maybe_unused]] const bool g_visionMorphologyPostProcessNodeListed =
        Scenegraph::ListParameterTable("MorphologyPostProcessNode", kMorphologyPostProcessNodeParameters);
[[maybe_unused]] const bool g_visionCropPostProcessNodeListed =
        Scenegraph::ListParameterTable("CropPostProcessNode", kCropPostProcessNodeParameters);
[[maybe_unused]] const bool g_visionGenerateNormalMapPostProcessNodeListed =
        Scenegraph::ListParameterTable("GenerateNormalMapPostProcessNode", kGenerateNormalMapPostProcessNodeParameters);
[[maybe_unused]] const bool g_visionRangeRemapPostEffectNodeListed =
        Scenegraph::ListParameterTable("RangeRemapPostEffectNode", kRangeRemapPostEffectNodeParameters);
[[maybe_unused]] const bool g_visionThresholdPostProcessNodeListed =
        Scenegraph::ListParameterTable("ThresholdPostProcessNode", kThresholdPostProcessNodeParameters);
[[maybe_unused]] const bool g_visionHistogramNormalisePostProcessNodeListed = Scenegraph::ListParameterTable(
        "HistogramNormalisePostProcessNode", kHistogramNormalisePostProcessNodeParameters);
[[maybe_unused]] const bool g_visionCompressUVAnimationPostProcessNodeListed = Scenegraph::ListParameterTable(
        "CompressUVAnimationPostProcessNode", kCompressUVAnimationPostProcessNodeParameters);
[[maybe_unused]] const bool g_visionSegmentedSmoothPostProcessingNodeListed = Scenegraph::ListParameterTable(
        "SegmentedSmoothPostProcessingNode", kSegmentedSmoothPostProcessingNodeParameters);
[[maybe_unused]] const bool g_visionRecolourPostProcessingNodeListed =
        Scenegraph::ListParameterTable("RecolourPostProcessingNode", kRecolourPostProcessingNodeParameters);
[[maybe_unused]] const bool g_visionTransformPostEffectNodeListed =
        Scenegraph::ListParameterTable("TransformPostEffectNode", kTransformPostEffectNodeParameters);

} // namespace

// ---- Blur

BlurPostProcessNode::BlurPostProcessNode() { Scenegraph::DeclareParameters(*this, kBlurPostProcessNodeParameters); }

// Each pass smooths the last one's result while colourBuffer stays untouched, so that the
// composite at the end still has the original to lay the blur over. With 3 passes, two
// intermediate targets are given back and the third is composited.
void BlurPostProcessNode::ProcessColourBuffer(D3D11::RenderTarget*& colourBuffer, RenderContext* context)
{
    const int32_t passes = PassCount(m_iterations.GetValue());
    if (!colourBuffer || passes == 0) return;
    D3D11::RenderTarget* result = nullptr;
    for (int32_t i = 0; i < passes; ++i) {
        D3D11::RenderTarget* next =
            m_vision.Smooth(result ? result->GetTexture() : colourBuffer->GetTexture(), context, nullptr);
        // A failed pass ends the loop and keeps what the earlier ones made; result is still null
        // if the first one failed.
        if (!next) break;
        // Given back only after the pass that read it; in the first round result is null here.
        GiveBackTarget(result);
        result = next;
    }
    CompositeResult(colourBuffer, result, context);
}

// ---- BitCrush

BitCrushPostProcessNode::BitCrushPostProcessNode()
{
    Scenegraph::DeclareParameters(*this, kBitCrushPostProcessNodeParameters);
}

void BitCrushPostProcessNode::ProcessColourBuffer(D3D11::RenderTarget*& colourBuffer, RenderContext* context)
{
    if (!colourBuffer || !IsEffectActive()) return;
    // The blend amount goes into the operation itself, as no composite follows.
    ReplaceWith(colourBuffer, m_vision.BitCrush(m_levelCount.GetValue(), colourBuffer->GetTexture(), context,
                                                m_blendAmount.GetValue()));
}

// ---- Dilate, Erode

MorphologyPostProcessNode::MorphologyPostProcessNode(bool dilate) : m_dilate(dilate)
{
    Scenegraph::DeclareParameters(*this, kMorphologyPostProcessNodeParameters);
}

// Unlike Blur, every pass replaces the layer image at once: the next pass reads the last one's
// output, and the blend amount goes into each pass rather than into one step at the end.
void MorphologyPostProcessNode::ProcessColourBuffer(D3D11::RenderTarget*& colourBuffer, RenderContext* context)
{
    if (!colourBuffer || !IsEffectActive()) return;
    // A neighbourhood the operation set lacks would hand back an undrawn target.
    if (m_mode < 0 || m_mode >= kModes) return;
    const int32_t passes = PassCount(m_iterations.GetValue());
    const float blend = m_blendAmount.GetValue();
    for (int32_t i = 0; i < passes; ++i) {
        // Fetched anew in each round, because ReplaceWith has put the last pass's target in place
        // of the image.
        D3D11::Texture* input = colourBuffer->GetTexture();
        D3D11::RenderTarget* next = m_dilate ? m_vision.Dilate(input, context, nullptr, blend, m_mode)
                                             : m_vision.Erode(input, context, nullptr, blend, m_mode);
        // The passes done so far stay in colourBuffer.
        if (!next) return;
        ReplaceWith(colourBuffer, next);
    }
}

// ---- Crop

CropPostProcessNode::CropPostProcessNode() { Scenegraph::DeclareParameters(*this, kCropPostProcessNodeParameters); }

void CropPostProcessNode::ProcessColourBuffer(D3D11::RenderTarget*& colourBuffer, RenderContext* context)
{
    // Tests the enabled flag and "Active" directly instead of through IsEffectActive, and needs a
    // context as well.
    if (!m_enabled || !context || !colourBuffer || m_active.GetValue() < kActiveThreshold) return;
    // The operation gets the edges as one array in the order left, right, top, bottom; swapping
    // entries would crop the wrong side.
    const float crop[4] = {m_cropLeft.GetValue(), m_cropRight.GetValue(), m_cropTop.GetValue(),
                           m_cropBottom.GetValue()};
    ReplaceWith(colourBuffer, m_vision.CloneTargetAndCrop(colourBuffer->GetTexture(), context, crop));
}

// ---- GenerateNormalMap

GenerateNormalMapPostProcessNode::GenerateNormalMapPostProcessNode()
{
    Scenegraph::DeclareParameters(*this, kGenerateNormalMapPostProcessNodeParameters);
    // GetNormalScale reads this inherited field as sign bits, so it starts at 0: no component is
    // inverted until a bit is set.
    m_blendChannels = 0;
}

void GenerateNormalMapPostProcessNode::GetNormalScale(float out[3]) const
{
    // Bits 0, 1 and 2 invert X, Y and Z: the value 5 gives (-1, 1, -1). Higher bits have no
    // effect.
    for (int32_t c = 0; c < 3; ++c) out[c] = (m_blendChannels >> c) & 1 ? -1.0f : 1.0f;
}

void GenerateNormalMapPostProcessNode::ProcessColourBuffer(D3D11::RenderTarget*& colourBuffer,
                                                           RenderContext* context)
{
    if (!colourBuffer || !IsEffectActive()) return;
    float scale[3];
    GetNormalScale(scale);
    ReplaceWith(colourBuffer,
                m_vision.GenerateNormalMap(colourBuffer->GetTexture(), context, m_depthScale.GetValue(), scale));
}

// ---- MedianFilter

void MedianFilterPostProcessNode::ProcessColourBuffer(D3D11::RenderTarget*& colourBuffer, RenderContext* context)
{
    // The count is a plain integer, not an envelope, so its limits are applied here instead of
    // through PassCount; below 1 the image stays as it is.
    if (!colourBuffer || !IsEffectActive() || m_iterations < 1) return;
    const int32_t passes = std::min(m_iterations, kMaxPasses);
    // Read once, so that all passes blend by the same amount.
    const float blend = m_blendAmount.GetValue();
    D3D11::RenderTarget* result = nullptr;
    for (int32_t i = 0; i < passes; ++i) {
        // The first successful pass reads the layer image, later ones the result before them.
        D3D11::RenderTarget* next =
            m_vision.MedianFilter3x3(blend, result ? result->GetTexture() : colourBuffer->GetTexture(), context);
        // The loop goes on where Blur would stop: the next round filters the same input again.
        // With 3 rounds of which the second fails, two median passes have been applied.
        if (!next) continue; // a failed pass keeps the previous result
        GiveBackTarget(result);
        result = next;
    }
    CompositeResult(colourBuffer, result, context);
}

// ---- RangeRemap

RangeRemapPostEffectNode::RangeRemapPostEffectNode()
{
    Scenegraph::DeclareParameters(*this, kRangeRemapPostEffectNodeParameters);
}

void RangeRemapPostEffectNode::ProcessColourBuffer(D3D11::RenderTarget*& colourBuffer, RenderContext* context)
{
    if (!colourBuffer || !IsEffectActive()) return;
    // In Min stands before the texture and the other three limits after the context, so the order
    // of the arguments is not that of the table.
    D3D11::RenderTarget* result =
        m_vision.RangeRemap(m_inMin.GetValue(), colourBuffer->GetTexture(), context, m_inMax.GetValue(),
                            m_outMin.GetValue(), m_outMax.GetValue(), m_clamp != 0, m_blendAmount.GetValue());
    CompositeResult(colourBuffer, result, context);
}

// ---- Swizzle

void SwizzlePostProcessNode::ProcessColourBuffer(D3D11::RenderTarget*& colourBuffer, RenderContext* context)
{
    if (!colourBuffer || !IsEffectActive()) return;
    // The four channel sources go in as one array, and no blend amount is passed.
    ReplaceWith(colourBuffer, m_vision.Swizzle(colourBuffer->GetTexture(), context, m_sources));
}

// ---- Threshold

ThresholdPostProcessNode::ThresholdPostProcessNode()
{
    Scenegraph::DeclareParameters(*this, kThresholdPostProcessNodeParameters);
}

void ThresholdPostProcessNode::ProcessColourBuffer(D3D11::RenderTarget*& colourBuffer, RenderContext* context)
{
    if (!colourBuffer || !IsEffectActive()) return;
    // m_mode is passed as it is, while m_outputMode becomes a flag: 1 asks for the mask, any other
    // value for the colour image.
    D3D11::RenderTarget* result = m_vision.ThresholdProcess(
        colourBuffer->GetTexture(), context, m_threshold.GetValue(), m_falloffRange.GetValue(),
        m_falloffPower.GetValue(), m_mode, m_outputMode == 1, m_blendAmount.GetValue());
    CompositeResult(colourBuffer, result, context);
}

// ---- HistogramNormalise

HistogramNormalisePostProcessNode::HistogramNormalisePostProcessNode()
{
    Scenegraph::DeclareParameters(*this, kHistogramNormalisePostProcessNodeParameters);
}

// Works out high first, because low is limited by it; low therefore always ends below high. Levels
// 0 and 1 give bins 0 and 255. Crossed levels such as 0.9 and 0.5 give high 127, and low 229.5 cut
// to 126. The self-comparisons catch NaN, which std::clamp would let through to the integer
// conversion, where the result is undefined.
void HistogramNormalisePostProcessNode::LevelBins(float minLevel, float maxLevel, int32_t& low, int32_t& high)
{
    // (A level that is not a number counts as the range's end.)
    const float highValue = maxLevel == maxLevel ? std::clamp(maxLevel * 255.0f, 1.0f, 255.0f) : 255.0f;
    // The conversion drops the fraction: Max Level 0.5 gives 127.5 and so bin 127.
    high = std::max(int32_t(highValue), 1);
    // With high at 1 the upper bound is 0, so low is 0 whatever Min Level says.
    const float lowValue = minLevel == minLevel ? std::clamp(minLevel * 255.0f, 0.0f, float(high - 1)) : 0.0f;
    low = int32_t(lowValue);
}

void HistogramNormalisePostProcessNode::ProcessColourBuffer(D3D11::RenderTarget*& colourBuffer,
                                                            RenderContext* context)
{
    if (!colourBuffer || !IsEffectActive()) return;
    int32_t low = 0, high = 1;
    LevelBins(m_minLevel.GetValue(), m_maxLevel.GetValue(), low, high);
    D3D11::RenderTarget* result = m_vision.NormaliseLuminanceHistogram(low, high, colourBuffer->GetTexture(),
                                                                       context, m_blendAmount.GetValue());
    // The composite needs the untouched image, so the result is kept apart until here.
    CompositeResult(colourBuffer, result, context);
}

// ---- UV animation

CompressUVAnimationPostProcessNode::CompressUVAnimationPostProcessNode()
{
    Scenegraph::DeclareParameters(*this, kCompressUVAnimationPostProcessNodeParameters);
}

void CompressUVAnimationPostProcessNode::ProcessColourBuffer(D3D11::RenderTarget*& colourBuffer,
                                                             RenderContext* context)
{
    if (!colourBuffer) return;
    // Any nonzero m_flipV counts as set; the mode goes through without a range test.
    ReplaceWith(colourBuffer, m_vision.CompressUVAnimation(colourBuffer->GetTexture(), context,
                                                           m_quantisation.GetValue(), m_mode, m_flipV != 0));
}

void DecompressUVAnimationPostProcessNode::ProcessColourBuffer(D3D11::RenderTarget*& colourBuffer,
                                                               RenderContext* context)
{
    if (!colourBuffer) return;
    // Only the mode is passed along with the image: this node has no quantisation or flip of its
    // own.
    ReplaceWith(colourBuffer, m_vision.DecompressUVAnimation(colourBuffer->GetTexture(), context, m_mode));
}

// ---- SegmentedSmooth

SegmentedSmoothPostProcessingNode::SegmentedSmoothPostProcessingNode()
{
    Scenegraph::DeclareParameters(*this, kSegmentedSmoothPostProcessingNodeParameters);
}

// The returned count has to match the entries pushed: one here, ahead of the base class's inputs,
// plus those the base class reports.
int32_t SegmentedSmoothPostProcessingNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_colourImage);
    return 1 + BaseImagePostProcessNode::GetNodeInputs(out);
}

void SegmentedSmoothPostProcessingNode::Evaluate(Scenegraph::BaseNode* parent, Scenegraph::RenderContext* context)
{
    // The linked video node produces its image this frame.
    m_colourImage.Resolve();
    // Comes after Resolve, so that the input is up to date for whatever the base class does here.
    BaseImagePostProcessNode::Evaluate(parent, context);
}

D3D11::Texture* SegmentedSmoothPostProcessingNode::GetGuide()
{
    // GetNode(0) is asked for only when there is a link to return.
    Scenegraph::BaseNode* first = m_colourImage.GetNumLinks() > 0 ? m_colourImage.GetNode(0) : nullptr;
    // The cast below is valid only for this kind of node; any other link yields no guide.
    if (!first || !first->IsKindOf(VideoProcessingBaseNode::kTypeId)) return nullptr;
    auto* video = static_cast<VideoProcessingBaseNode*>(first);
    // Set on every fetch and before the texture is read, so the linked node knows that its output
    // is wanted.
    video->m_outputRequested = 1;
    return video->GetOutputTexture();
}

void SegmentedSmoothPostProcessingNode::ProcessColourBuffer(D3D11::RenderTarget*& colourBuffer,
                                                            RenderContext* context)
{
    if (!colourBuffer || !IsEffectActive()) return;
    const float sharpness = m_sharpness.GetValue();
    // Squaring turns the table's default of 10 into 100, and makes a negative sharpness act like
    // the positive one.
    const float threshold = sharpness * sharpness;
    const float blend = m_blendAmount.GetValue();
    D3D11::Texture* input = colourBuffer->GetTexture();
    D3D11::Texture* guide = GetGuide();
    // No link, a link of another kind or a node without an output gives a null guide, which
    // selects the variant that works from the image alone.
    ReplaceWith(colourBuffer, guide ? m_vision.SolveBilateralKernel(threshold, input, guide, context, blend)
                                    : m_vision.SolveBilateralKernelColour(threshold, input, context, blend));
}

// ---- Recolour

RecolourPostProcessingNode::RecolourPostProcessingNode()
{
    Scenegraph::DeclareParameters(*this, kRecolourPostProcessingNodeParameters);
}

int32_t RecolourPostProcessingNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_sourceImage);
    return 1 + BaseImagePostProcessNode::GetNodeInputs(out);
}

// Looks at the first link only and returns exactly the number of nodes pushed, 0 or 1. The base
// class is not asked, so no inputs of its own are added here.
int32_t RecolourPostProcessingNode::GetImageInputs(Scenegraph::NodeList& out)
{
    Scenegraph::BaseNode* first = m_sourceImage.GetNumLinks() > 0 ? m_sourceImage.GetNode(0) : nullptr;
    if (!first || !first->IsKindOf(VideoProcessingBaseNode::kTypeId)) return 0;
    out.PushBack(first);
    return 1;
}

void RecolourPostProcessingNode::Evaluate(Scenegraph::BaseNode* parent, Scenegraph::RenderContext* context)
{
    // Has to come before processing, where GetPalette reads the texture of this input.
    m_sourceImage.Resolve();
    BaseImagePostProcessNode::Evaluate(parent, context);
}

D3D11::Texture* RecolourPostProcessingNode::GetPalette() const
{
    // The link wins over the fallback, but only if it yields a texture; a linked input without one
    // still leaves m_paletteTexture to be used.
    if (m_sourceImage.GetNumLinks() > 0)
        if (D3D11::Texture* linked = m_sourceImage.GetTexture()) return linked;
    return m_paletteTexture;
}

void RecolourPostProcessingNode::ProcessColourBuffer(D3D11::RenderTarget*& colourBuffer, RenderContext* context)
{
    if (!colourBuffer || !IsEffectActive()) return;
    D3D11::Texture* palette = GetPalette();
    // With neither a linked texture nor a fallback there is nothing to map to, and the image stays
    // as it is.
    if (!palette) return;
    ReplaceWith(colourBuffer, m_vision.Recolour(colourBuffer->GetTexture(), palette, context, m_inputScale.GetValue(),
                                                m_inputOffset.GetValue(), m_blendAmount.GetValue()));
}

// ---- Transform

TransformPostEffectNode::TransformPostEffectNode()
{
    Scenegraph::DeclareParameters(*this, kTransformPostEffectNodeParameters);
}

void TransformPostEffectNode::ProcessColourBuffer(D3D11::RenderTarget*& colourBuffer, RenderContext* context)
{
    if (!colourBuffer || !context || !IsEffectActive()) return;
    // The values are passed in the order of the parameter table, followed by the two wrap modes.
    // No blend amount takes part.
    ReplaceWith(colourBuffer, m_vision.TransformVideo(colourBuffer->GetTexture(), context, m_positionX.GetValue(),
                                                      m_positionY.GetValue(), m_rotation.GetValue(),
                                                      m_scaleX.GetValue(), m_scaleY.GetValue(), m_wrapX, m_wrapY));
}

} // namespace Tessarine::Fwd
