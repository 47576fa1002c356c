/*
 * Declares the image post effects in layers that have to agree: a class with its envelopes and
 * plain fields, a constexpr table that ties each envelope to a name and a default text, and, for
 * some of the nodes, a type declaration whose rows make these values properties. The rows of a
 * node's own envelopes refer back to the table by member pointer, while integer fields have no
 * table entry and get their name and default in the row itself. A new envelope therefore needs a
 * table entry and, to be a property, a row. The constructors declare the same tables at run time.
 */
#pragma once
// The thin image post effects: each turns its envelopes and fields into the
// arguments of one operation of its own VisionProcessingUtils and puts the
// operation's result in place of the layer image ("replace"), or lays it
// over the image with the two-step composite ("composite").
//
//   class                       operation              result
//   Blur                        Smooth, n passes        composite
//   BitCrush                    BitCrush                replace
//   Dilate, Erode               Dilate / Erode, n times replace, each pass
//   Crop                        CloneTargetAndCrop      replace
//   GenerateNormalMap           GenerateNormalMap       replace
//   MedianFilter                MedianFilter3x3, n      composite
//   RangeRemap                  RangeRemap              composite
//   Swizzle                     Swizzle                 replace
//   Threshold                   ThresholdProcess        composite
//   HistogramNormalise          NormaliseLuminanceHistogram  composite
//   CompressUVAnimation         CompressUVAnimation     replace
//   DecompressUVAnimation       DecompressUVAnimation   replace
//   SegmentedSmooth             (edge-aware smoothing)  replace
//   Recolour                    Recolour                replace
//   Transform                   TransformVideo          replace
//
// Threshold, RangeRemap, HistogramNormalise and MedianFilter pass "Blend
// Amount" into their operation and composite as well, so it acts twice.
// All but Blur, Crop and the two UV-animation nodes return at once while
// the node is disabled or "Active" is below 0.1.

#include "fwd/familybase/ImageNodeInput.h"
#include "fwd/postfx/BaseImagePostProcessNode.h"
#include "fwd/postfx/PostFxShape.h"
#include "scenegraph/NodeTypeDeclaration.h"

#include <cstdint>

namespace Tessarine::D3D11 {
// A forward declaration is enough, as this header handles textures only by pointer.
class Texture;
}

namespace Tessarine::Fwd {

// Repeated smoothing: each pass works on the last one's result, so the number of passes sets how
// far the blur spreads. The layer image is left alone until the composite, which is why the
// intermediate targets have to be given back one by one.
class BlurPostProcessNode : public Scenegraph::WithParameters<BlurPostProcessNode, BaseImagePostProcessNode> {
public:
    BlurPostProcessNode();
    void ProcessColourBuffer(D3D11::RenderTarget*& colourBuffer, RenderContext* context) override;

    // An envelope, so the pass count can vary; PassCount makes an integer of its value at each
    // call, and 0 passes leave the image as it is.
    Scenegraph::Envelope m_iterations;
};

using BlurPostProcessNodeParameter = Scenegraph::Parameter<BlurPostProcessNode>;
// The member pointer ties the entry to its envelope, the first string names it and the second
// gives the default as text. Entries in the tables below that lack the second string set no
// default text.
inline constexpr BlurPostProcessNodeParameter kBlurPostProcessNodeParameters[] = {
        {&BlurPostProcessNode::m_iterations, "Iterations (Effect Size)", "1"},
};
// The overload is picked by the pointer's type alone and the argument is not read, so a null
// pointer of the node's type is enough to find the table.
constexpr const auto& ParametersOf(const BlurPostProcessNode*) { return kBlurPostProcessNodeParameters; }

// A single pass: the blend amount goes into the operation, whose result replaces the image, so
// nothing is composited afterwards.
class BitCrushPostProcessNode : public Scenegraph::WithParameters<BitCrushPostProcessNode, BaseImagePostProcessNode> {
public:
    BitCrushPostProcessNode();
    void ProcessColourBuffer(D3D11::RenderTarget*& colourBuffer, RenderContext* context) override;

    // Handed to the operation as the envelope gives it, without rounding or a range test here.
    Scenegraph::Envelope m_levelCount;
};

using BitCrushPostProcessNodeParameter = Scenegraph::Parameter<BitCrushPostProcessNode>;
// The property row of this node refers to this entry, so the name and the default of 8 are written
// in one place only.
inline constexpr BitCrushPostProcessNodeParameter kBitCrushPostProcessNodeParameters[] = {
        {&BitCrushPostProcessNode::m_levelCount, "Level Count", "8"},
};
constexpr const auto& ParametersOf(const BitCrushPostProcessNode*) { return kBitCrushPostProcessNodeParameters; }

// Dilate and Erode: "Iterations (Effect Size)" passes of the neighbourhood
// the mode picks (0 the 3 x 3 square, 1 the row, 2 the column, 3 the
// diagonals, 4 the cross); a mode outside these leaves the image.
class MorphologyPostProcessNode
    : public Scenegraph::WithParameters<MorphologyPostProcessNode, BaseImagePostProcessNode> {
public:
    // One past the highest mode: 0 to 4 pass the test in ProcessColourBuffer, while 5 or a
    // negative number returns before any pass.
    static constexpr int32_t kModes = 5;

    // The derived classes choose the operation here. The choice holds for the node's life, as
    // nothing else sets m_dilate.
    explicit MorphologyPostProcessNode(bool dilate);
    void ProcessColourBuffer(D3D11::RenderTarget*& colourBuffer, RenderContext* context) override;

    // More passes widen the effect: with the 3 x 3 square at full blend each pass reaches one
    // pixel further, so 3 passes cover 7 x 7 pixels.
    Scenegraph::Envelope m_iterations;
    // A plain integer that a property row copies into; its range is tested at the time of use, not
    // when it is set.
    int32_t m_mode = 0;

private:
    // True selects Dilate, false Erode; the loop around the operation is common to both.
    bool m_dilate;
};

using MorphologyPostProcessNodeParameter = Scenegraph::Parameter<MorphologyPostProcessNode>;
// Written for the common base class, so one table serves Dilate and Erode.
inline constexpr MorphologyPostProcessNodeParameter kMorphologyPostProcessNodeParameters[] = {
        {&MorphologyPostProcessNode::m_iterations, "Iterations (Effect Size)", "1"},
};
constexpr const auto& ParametersOf(const MorphologyPostProcessNode*) { return kMorphologyPostProcessNodeParameters; }

// Adds nothing but the choice of operation. Being a class of its own with a default constructor,
// it can have its own node type declaration.
class DilatePostProcessNode : public MorphologyPostProcessNode {
public:
    DilatePostProcessNode() : MorphologyPostProcessNode(true) {}
};

// The same loop as in Dilate with the other operation; a change to the base class's processing
// affects both.
class ErodePostProcessNode : public MorphologyPostProcessNode {
public:
    ErodePostProcessNode() : MorphologyPostProcessNode(false) {}
};

// Passes the four edges to one cropping copy of the image, without a blend amount.
class CropPostProcessNode : public Scenegraph::WithParameters<CropPostProcessNode, BaseImagePostProcessNode> {
public:
    CropPostProcessNode();
    void ProcessColourBuffer(D3D11::RenderTarget*& colourBuffer, RenderContext* context) override;

    // Declared in the order in which they are packed into the array for the operation: left,
    // right, top, bottom.
    Scenegraph::Envelope m_cropLeft, m_cropRight, m_cropTop, m_cropBottom;
};

using CropPostProcessNodeParameter = Scenegraph::Parameter<CropPostProcessNode>;
// Right and bottom default to 1, left and top have no default text. The table does not relate the
// edges to one another; each value reaches the operation as it is.
inline constexpr CropPostProcessNodeParameter kCropPostProcessNodeParameters[] = {
        {&CropPostProcessNode::m_cropLeft, "Crop Left"},
        {&CropPostProcessNode::m_cropRight, "Crop Right", "1"},
        {&CropPostProcessNode::m_cropTop, "Crop Top"},
        {&CropPostProcessNode::m_cropBottom, "Crop Bottom", "1"},
};
constexpr const auto& ParametersOf(const CropPostProcessNode*) { return kCropPostProcessNodeParameters; }

// m_blendChannels holds the inversion bits here: 1 X, 2 Y, 4 Z.
class GenerateNormalMapPostProcessNode
    : public Scenegraph::WithParameters<GenerateNormalMapPostProcessNode, BaseImagePostProcessNode> {
public:
    // Clears m_blendChannels as well as declaring the table, because the inherited field has
    // another meaning in this class.
    GenerateNormalMapPostProcessNode();
    void ProcessColourBuffer(D3D11::RenderTarget*& colourBuffer, RenderContext* context) override;
    // The sign per component (-1 where its inversion bit is set).
    void GetNormalScale(float out[3]) const;

    // Passed beside the signs from GetNormalScale and not multiplied into them here, so inverting
    // a component leaves the depth value itself unchanged.
    Scenegraph::Envelope m_depthScale;
};

using GenerateNormalMapPostProcessNodeParameter = Scenegraph::Parameter<GenerateNormalMapPostProcessNode>;
// Only the depth is listed; the inversion bits are an inherited integer and have no place in a
// table of envelopes.
inline constexpr GenerateNormalMapPostProcessNodeParameter kGenerateNormalMapPostProcessNodeParameters[] = {
        {&GenerateNormalMapPostProcessNode::m_depthScale, "Depth Scale"},
};
constexpr const auto& ParametersOf(const GenerateNormalMapPostProcessNode*)
{
    return kGenerateNormalMapPostProcessNodeParameters;
}

// Derives straight from the base class and has no table, as it adds no envelope. Its passes chain
// like those of Blur, but a failed pass is skipped instead of ending the loop.
class MedianFilterPostProcessNode : public BaseImagePostProcessNode {
public:
    void ProcessColourBuffer(D3D11::RenderTarget*& colourBuffer, RenderContext* context) override;

    // Below 1 nothing is done, and values above kMaxPasses are cut to it when the passes are run.
    int32_t m_iterations = 1;
};

// One operation takes both ranges, the clamp flag and the blend amount; its result is composited
// over the image, not put in its place.
class RangeRemapPostEffectNode : public Scenegraph::WithParameters<RangeRemapPostEffectNode, BaseImagePostProcessNode> {
public:
    RangeRemapPostEffectNode();
    void ProcessColourBuffer(D3D11::RenderTarget*& colourBuffer, RenderContext* context) override;

    // Four separate limits, read at each call, so each end of either range can be animated by
    // itself.
    Scenegraph::Envelope m_inMin, m_inMax, m_outMin, m_outMax;
    // Used as a flag: any nonzero value asks the operation to clamp. The checkbox row copies into
    // it.
    int32_t m_clamp = 0;
};

using RangeRemapPostEffectNodeParameter = Scenegraph::Parameter<RangeRemapPostEffectNode>;
inline constexpr RangeRemapPostEffectNodeParameter kRangeRemapPostEffectNodeParameters[] = {
        {&RangeRemapPostEffectNode::m_inMin, "In Min"},
        {&RangeRemapPostEffectNode::m_inMax, "In Max", "1"},
        {&RangeRemapPostEffectNode::m_outMin, "Out Min"},
        {&RangeRemapPostEffectNode::m_outMax, "Out Max", "1"},
};
constexpr const auto& ParametersOf(const RangeRemapPostEffectNode*) { return kRangeRemapPostEffectNodeParameters; }

// Channel sources: 0 red, 1 green, 2 blue, 3 alpha, 4 the mean of red,
// green and blue, 5 one, anything else zero.
class SwizzlePostProcessNode : public BaseImagePostProcessNode {
public:
    // Reads no envelope of this class: the sources are plain integers, so the operation gets the
    // array itself.
    void ProcessColourBuffer(D3D11::RenderTarget*& colourBuffer, RenderContext* context) override;

    // Starts as the identity, each channel coming from itself. {2, 1, 0, 3} swaps red and blue;
    // {0, 0, 0, 5} spreads red over the colour channels and sets alpha to one.
    int32_t m_sources[4] = {0, 1, 2, 3};
};

// The envelopes describe the threshold and its falloff, while the two integers choose the side
// that counts and the kind of output.
class ThresholdPostProcessNode : public Scenegraph::WithParameters<ThresholdPostProcessNode, BaseImagePostProcessNode> {
public:
    ThresholdPostProcessNode();
    void ProcessColourBuffer(D3D11::RenderTarget*& colourBuffer, RenderContext* context) override;

    // All three go to the operation together. The table gives the threshold 0.5 and the power 2,
    // but no default text for the range.
    Scenegraph::Envelope m_threshold, m_falloffRange, m_falloffPower;
    // Holds one of the numbers in kModes and is passed on without a range test. A new object
    // starts at 0, "Below", while the property's default is 1, "Above".
    int32_t m_mode = 0;
    // Only the value 1 gives the mask; everything else counts as colour, because processing tests
    // for equality with 1.
    int32_t m_outputMode = 0;
};

using ThresholdPostProcessNodeParameter = Scenegraph::Parameter<ThresholdPostProcessNode>;
inline constexpr ThresholdPostProcessNodeParameter kThresholdPostProcessNodeParameters[] = {
        {&ThresholdPostProcessNode::m_threshold, "Threshold", "0.5"},
        {&ThresholdPostProcessNode::m_falloffRange, "Falloff Range"},
        {&ThresholdPostProcessNode::m_falloffPower, "Falloff Power", "2"},
};
constexpr const auto& ParametersOf(const ThresholdPostProcessNode*) { return kThresholdPostProcessNodeParameters; }

// The operation works on bin numbers, so ProcessColourBuffer sends both levels through LevelBins
// first. That keeps the low bin below the high one even when the envelopes cross.
class HistogramNormalisePostProcessNode
    : public Scenegraph::WithParameters<HistogramNormalisePostProcessNode, BaseImagePostProcessNode> {
public:
    HistogramNormalisePostProcessNode();
    void ProcessColourBuffer(D3D11::RenderTarget*& colourBuffer, RenderContext* context) override;
    // The histogram bins the levels select: high = Max Level x 255 cut to
    // 1..255, low = Min Level x 255 cut to 0..high - 1.
    static void LevelBins(float minLevel, float maxLevel, int32_t& low, int32_t& high);

    // Fractions of the full range, not bins. Values outside 0 to 1 are cut: Max Level 2 gives bin
    // 255, Min Level -1 gives bin 0.
    Scenegraph::Envelope m_minLevel, m_maxLevel;
};

using HistogramNormalisePostProcessNodeParameter = Scenegraph::Parameter<HistogramNormalisePostProcessNode>;
// With Max Level at its default of 1 the high bin is 255, the top of the range.
inline constexpr HistogramNormalisePostProcessNodeParameter kHistogramNormalisePostProcessNodeParameters[] = {
        {&HistogramNormalisePostProcessNode::m_minLevel, "Min Level"},
        {&HistogramNormalisePostProcessNode::m_maxLevel, "Max Level", "1"},
};
constexpr const auto& ParametersOf(const HistogramNormalisePostProcessNode*)
{
    return kHistogramNormalisePostProcessNodeParameters;
}

// Runs whenever it has an image. Its mode and that of the decompressing node below are separate
// fields that nothing here keeps equal.
class CompressUVAnimationPostProcessNode
    : public Scenegraph::WithParameters<CompressUVAnimationPostProcessNode, BaseImagePostProcessNode> {
public:
    CompressUVAnimationPostProcessNode();
    void ProcessColourBuffer(D3D11::RenderTarget*& colourBuffer, RenderContext* context) override;

    // The one argument that can be animated; the mode and the flip are plain fields.
    Scenegraph::Envelope m_quantisation;
    // Goes to the operation as it is, whatever number it holds.
    int32_t m_mode = 0;
    // Used as a flag, nonzero for set. The decompressing node has no field to match it.
    int32_t m_flipV = 0;
};

using CompressUVAnimationPostProcessNodeParameter = Scenegraph::Parameter<CompressUVAnimationPostProcessNode>;
inline constexpr CompressUVAnimationPostProcessNodeParameter kCompressUVAnimationPostProcessNodeParameters[] = {
        {&CompressUVAnimationPostProcessNode::m_quantisation, "Quantisation"},
};
constexpr const auto& ParametersOf(const CompressUVAnimationPostProcessNode*)
{
    return kCompressUVAnimationPostProcessNodeParameters;
}

// Needs nothing but the image and the mode, so it has neither a constructor nor a parameter table.
class DecompressUVAnimationPostProcessNode : public BaseImagePostProcessNode {
public:
    void ProcessColourBuffer(D3D11::RenderTarget*& colourBuffer, RenderContext* context) override;

    // Not taken from the compressing node: it has to be set on this node by itself.
    int32_t m_mode = 0;
};

// Edge-aware smoothing: a bilateral kernel whose colour weights fall with
// "Sharpness" squared. The edges come from the output of the video-processing
// node linked first to "Colour Image" when it has one, else from the
// image's own colours.
class SegmentedSmoothPostProcessingNode
    : public Scenegraph::WithParameters<SegmentedSmoothPostProcessingNode, BaseImagePostProcessNode> {
public:
    SegmentedSmoothPostProcessingNode();
    // Resolves "Colour Image" before the base class's own evaluation, since processing reads the
    // linked node through it.
    void Evaluate(Scenegraph::BaseNode* parent, Scenegraph::RenderContext* context) override;
    void ProcessColourBuffer(D3D11::RenderTarget*& colourBuffer, RenderContext* context) override;
    // Lists "Colour Image" ahead of the base class's inputs and returns the count of both
    // together.
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;
    // The output of the first linked node when it is a video-processing
    // node (asked for again), else null.
    D3D11::Texture* GetGuide();

    // Doubling it makes the threshold four times as large: 10 gives 100, 20 gives 400.
    Scenegraph::Envelope m_sharpness;
    ImageNodeInput m_colourImage{"Colour Image", 1};
};

using SegmentedSmoothPostProcessingNodeParameter = Scenegraph::Parameter<SegmentedSmoothPostProcessingNode>;
inline constexpr SegmentedSmoothPostProcessingNodeParameter kSegmentedSmoothPostProcessingNodeParameters[] = {
        {&SegmentedSmoothPostProcessingNode::m_sharpness, "Sharpness", "10"},
};
constexpr const auto& ParametersOf(const SegmentedSmoothPostProcessingNode*)
{
    return kSegmentedSmoothPostProcessingNodeParameters;
}

// Needs a palette, and leaves the image alone without one. The link serves two paths with
// different rules: GetImageInputs reports it only if it is a video-processing node, while
// GetPalette takes whatever texture the input yields.
class RecolourPostProcessingNode
    : public Scenegraph::WithParameters<RecolourPostProcessingNode, BaseImagePostProcessNode> {
public:
    RecolourPostProcessingNode();
    // Resolves "Source Image" first; without that step GetPalette would read an input not yet
    // brought up to date.
    void Evaluate(Scenegraph::BaseNode* parent, Scenegraph::RenderContext* context) override;
    void ProcessColourBuffer(D3D11::RenderTarget*& colourBuffer, RenderContext* context) override;
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;
    // The first link of "Source Image" when it is a video-processing node.
    int32_t GetImageInputs(Scenegraph::NodeList& out) override;
    // "Source Image"'s texture when it yields one, else the fallback palette.
    D3D11::Texture* GetPalette() const;

    // Both go to the operation beside the palette. The scale defaults to 1, and the offset has no
    // default text.
    Scenegraph::Envelope m_inputScale, m_inputOffset;
    ImageNodeInput m_sourceImage{"Source Image", 1000};
    // Whoever sets this pointer has to keep the texture alive for as long as the node may process
    // an image.
    D3D11::Texture* m_paletteTexture = nullptr; // the fallback palette, not owned
};

using RecolourPostProcessingNodeParameter = Scenegraph::Parameter<RecolourPostProcessingNode>;
inline constexpr RecolourPostProcessingNodeParameter kRecolourPostProcessingNodeParameters[] = {
        {&RecolourPostProcessingNode::m_inputScale, "Input Scale", "1"},
        {&RecolourPostProcessingNode::m_inputOffset, "Input Offset"},
};
constexpr const auto& ParametersOf(const RecolourPostProcessingNode*) { return kRecolourPostProcessingNodeParameters; }

// Wrap modes per axis: 1 repeats, 2 clips to transparent black, anything
// else clamps.
class TransformPostEffectNode : public Scenegraph::WithParameters<TransformPostEffectNode, BaseImagePostProcessNode> {
public:
    TransformPostEffectNode();
    void ProcessColourBuffer(D3D11::RenderTarget*& colourBuffer, RenderContext* context) override;

    // Declared in the order in which TransformVideo takes them, which is also the order of the
    // table.
    Scenegraph::Envelope m_positionX, m_positionY, m_rotation, m_scaleX, m_scaleY;
    // Each axis has its own mode: 1 here with 2 in m_wrapY repeats the image sideways and leaves
    // the area above and below it transparent.
    int32_t m_wrapX = 0;
    int32_t m_wrapY = 0;
};

using TransformPostEffectNodeParameter = Scenegraph::Parameter<TransformPostEffectNode>;
// Both scales default to 1, which keeps the image's size; the position and the rotation have no
// default text.
inline constexpr TransformPostEffectNodeParameter kTransformPostEffectNodeParameters[] = {
        {&TransformPostEffectNode::m_positionX, "Position X"}, {&TransformPostEffectNode::m_positionY, "Position Y"},
        {&TransformPostEffectNode::m_rotation, "Rotation"},    {&TransformPostEffectNode::m_scaleX, "Scale X", "1"},
        {&TransformPostEffectNode::m_scaleY, "Scale Y", "1"},
};
constexpr const auto& ParametersOf(const TransformPostEffectNode*) { return kTransformPostEffectNodeParameters; }

// Threshold and Range Remap blend but have no channel or "Shader" properties.
inline constexpr PostFxShape kMaskingShape{.m_channels = false, .m_shader = false};

// Makes the three envelopes and both integers of Threshold properties, all in the group
// "Attributes".
struct ThresholdPostProcessNodeType : Scenegraph::NodeTypeDeclaration<ThresholdPostProcessNode> {
    using N = ThresholdPostProcessNode;
    static constexpr Scenegraph::NodeTypeIdentity kIdentity{"0532B725-D8D1-4A0D-8F33-9B64EDE7AF6A",
                                                            "Threshold",
                                                            "Threshold Post Process",
                                                            "Post-FX::Image Processing",
                                                            0x808080,
                                                            "FwdThresholdPostProcessNode"};
    // The same object as for Range Remap, so a change to kMaskingShape reaches both nodes.
    static constexpr PostFxShape kShape = kMaskingShape;
    // The numbers are what is copied into m_mode and from there reaches the operation, so the
    // labels can change freely but the numbers cannot.
    static constexpr Scenegraph::PropertyChoice kModes[] = {{0, "Below"}, {1, "Above"}, {2, "Band"}};
    // Processing compares with 1, so "Mask" has to keep that number.
    static constexpr Scenegraph::PropertyChoice kOutputModes[] = {{0, "Colour"}, {1, "Mask"}};
    // The first three rows take name and default from the table by member. The last two state
    // theirs here, because the table lists no integers.
    static constexpr Row kRows[] = {
            Row::Of("Attributes", kThresholdPostProcessNodeParameters, &N::m_threshold),
            Row::Of("Attributes", kThresholdPostProcessNodeParameters, &N::m_falloffRange),
            Row::Of("Attributes", kThresholdPostProcessNodeParameters, &N::m_falloffPower),
            Row{"Attributes", "Mode", "1"}.Copies(&N::m_mode).NumberedChoices(kModes),
            Row{"Attributes", "Output Mode", "0"}.Copies(&N::m_outputMode).NumberedChoices(kOutputModes),
    };
};

struct RangeRemapPostEffectNodeType : Scenegraph::NodeTypeDeclaration<RangeRemapPostEffectNode> {
    using N = RangeRemapPostEffectNode;
    static constexpr Scenegraph::NodeTypeIdentity kIdentity{"16D677A2-96A9-4CFA-AAFF-694C57C5BB2F",
                                                            "Range Remap",
                                                            "Range Remap Post Process",
                                                            "Post-FX::Image Processing",
                                                            0x808080,
                                                            "FwdRangeRemapPostProcessNode"};
    static constexpr PostFxShape kShape = kMaskingShape;
    // "Clamp Range" is written out in full, as m_clamp is an int outside the table; its default of
    // 0 agrees with the field's initial value.
    static constexpr Row kRows[] = {
            Row::Of("Attributes", kRangeRemapPostEffectNodeParameters, &N::m_inMin),
            Row::Of("Attributes", kRangeRemapPostEffectNodeParameters, &N::m_inMax),
            Row::Of("Attributes", kRangeRemapPostEffectNodeParameters, &N::m_outMin),
            Row::Of("Attributes", kRangeRemapPostEffectNodeParameters, &N::m_outMax),
            Row{"Attributes", "Clamp Range", "0"}
                    .Copies(&N::m_clamp)
                    .Widget(Scenegraph::PropertyWidgets::WIDGET_CHECKBOX),
    };
};

// Puts the five envelopes into the group "Transform" and the wrap modes into "Attributes".
struct TransformPostEffectNodeType : Scenegraph::NodeTypeDeclaration<TransformPostEffectNode> {
    using N = TransformPostEffectNode;
    static constexpr Scenegraph::NodeTypeIdentity kIdentity{"5BDBFDDD-E9E2-4045-9B03-DEB9A8B59811",
                                                            "Transform Image",
                                                            "Transform Image Post Process",
                                                            "Post-FX::Warping",
                                                            0x808080,
                                                            "FwdTransformPostProcessNode"};
    // The blend properties are off to match the processing, which passes no blend amount to
    // TransformVideo.
    static constexpr PostFxShape kShape{.m_blend = false, .m_channels = false, .m_shader = false};
    // One list serves both axes. The property offers 0 to 2; another number in the field would
    // clamp, just as 0 does.
    static constexpr Scenegraph::PropertyChoice kWrapModes[] = {{0, "Clamp"}, {1, "Repeat"}, {2, "Clip"}};
    static constexpr Row kRows[] = {
            Row::Of("Transform", kTransformPostEffectNodeParameters, &N::m_positionX),
            Row::Of("Transform", kTransformPostEffectNodeParameters, &N::m_positionY),
            Row::Of("Transform", kTransformPostEffectNodeParameters, &N::m_rotation),
            Row::Of("Transform", kTransformPostEffectNodeParameters, &N::m_scaleX),
            Row::Of("Transform", kTransformPostEffectNodeParameters, &N::m_scaleY),
            Row{"Attributes", "Wrap Mode X", "0"}.Copies(&N::m_wrapX).NumberedChoices(kWrapModes),
            Row{"Attributes", "Wrap Mode Y", "0"}.Copies(&N::m_wrapY).NumberedChoices(kWrapModes),
    };
};

// "Iterations (Effect Size)": the number of median passes, copied.
struct MedianFilterPostProcessNodeType : Scenegraph::NodeTypeDeclaration<MedianFilterPostProcessNode> {
    using N = MedianFilterPostProcessNode;
    static constexpr Scenegraph::NodeTypeIdentity kIdentity{"573A461A-4053-4B11-8E36-E930660F302E",
                                                            "Median Filter",
                                                            "Median Filter Post Process",
                                                            "Post-FX::Image Processing",
                                                            0x808080,
                                                            "FwdMedianFilterPostProcessNode"};
    // m_blend is not named and so keeps its default from PostFxShape; the blend amount is read
    // both by the passes and by the composite.
    static constexpr PostFxShape kShape{.m_channels = false, .m_shader = false};
    // Copies an integer, whereas Blur's parameter of the same name is an envelope. The default of
    // 1 agrees with the field's initial value.
    static constexpr Row kRows[] = {Row{"Attributes", "Iterations (Effect Size)", "1"}.Copies(&N::m_iterations)};
};

// Dilate and Erode share their rows, over the run-time base of both:
// "Iterations (Effect Size)" and "Mode" (0 "Horizontal+Vertical", 1
// "Horizontal", 2 "Vertical", 4 "Cross"). No blend, channel or "Shader"
// properties.
inline constexpr Scenegraph::PropertyChoice kMorphologyModes[] = {
        {0, "Horizontal+Vertical"}, {1, "Horizontal"}, {2, "Vertical"}, {4, "Cross"}};
using MorphologyRow = Scenegraph::PropertyRow<MorphologyPostProcessNode>;
// The rows are typed on MorphologyPostProcessNode, where both members live, so one array fits both
// derived nodes. The list of modes has no entry for 3, the diagonals, which the class itself
// accepts.
inline constexpr MorphologyRow kMorphologyRows[] = {
        MorphologyRow::Of("Attributes", kMorphologyPostProcessNodeParameters, &MorphologyPostProcessNode::m_iterations),
        MorphologyRow{"Attributes", "Mode", "0"}
                .Copies(&MorphologyPostProcessNode::m_mode)
                .NumberedChoices(kMorphologyModes),
};
// Without a blend property here, the passes use whatever value the inherited m_blendAmount holds.
inline constexpr PostFxShape kMorphologyShape{.m_blend = false, .m_channels = false, .m_shader = false};

// Supplies the node class and the identity; the shape and the rows are those it shares with Erode.
struct DilatePostProcessNodeType : Scenegraph::NodeTypeDeclaration<DilatePostProcessNode> {
    static constexpr Scenegraph::NodeTypeIdentity kIdentity{"E69869DE-0E48-4647-A7B3-15F6E422BCD8",
                                                            "Dilate",
                                                            "Dilate Post Process",
                                                            "Post-FX::Image Processing",
                                                            0x808080,
                                                            "FwdDilatePostProcessNode"};
    static constexpr PostFxShape kShape = kMorphologyShape;
    // A reference and not a copy, so an edit to kMorphologyRows changes the properties of both
    // nodes.
    static constexpr const auto& kRows = kMorphologyRows;
};

// Differs from the declaration of Dilate only in node class and identity; the operation itself is
// chosen by the constructor of ErodePostProcessNode.
struct ErodePostProcessNodeType : Scenegraph::NodeTypeDeclaration<ErodePostProcessNode> {
    static constexpr Scenegraph::NodeTypeIdentity kIdentity{"ECD26E35-AD5B-4D56-BA87-1367BA930E3B",
                                                            "Erode",
                                                            "Erode Post Process",
                                                            "Post-FX::Image Processing",
                                                            0x808080,
                                                            "FwdErodePostProcessNode"};
    static constexpr PostFxShape kShape = kMorphologyShape;
    static constexpr const auto& kRows = kMorphologyRows;
};

// "Active" in "Attributes" and the four edges in the group "Crop".
struct CropPostProcessNodeType : Scenegraph::NodeTypeDeclaration<CropPostProcessNode> {
    using N = CropPostProcessNode;
    static constexpr Scenegraph::NodeTypeIdentity kIdentity{"B9593827-CB45-4552-95B1-39E2CE12C863",
                                                            "Crop",
                                                            "Crop Post Process",
                                                            "Post-FX::Image Processing",
                                                            0x808080,
                                                            "FwdCropPostProcessNode"};
    static constexpr PostFxShape kShape{.m_blend = false, .m_channels = false, .m_shader = false};
    // "Active" is written out because it drives the inherited m_active, which is not in the crop
    // table. Processing compares that envelope with kActiveThreshold before it crops.
    static constexpr Row kRows[] = {
            Row{"Attributes", "Active", "1"}.Drives(&N::m_active),
            Row::Of("Crop", kCropPostProcessNodeParameters, &N::m_cropLeft),
            Row::Of("Crop", kCropPostProcessNodeParameters, &N::m_cropRight),
            Row::Of("Crop", kCropPostProcessNodeParameters, &N::m_cropTop),
            Row::Of("Crop", kCropPostProcessNodeParameters, &N::m_cropBottom),
    };
};

// Named "Video Histogram Normalise", its type "Histogram Normalise".
struct HistogramNormalisePostProcessNodeType : Scenegraph::NodeTypeDeclaration<HistogramNormalisePostProcessNode> {
    using N = HistogramNormalisePostProcessNode;
    static constexpr Scenegraph::NodeTypeIdentity kIdentity{"DBFEC257-3BC5-41DD-9189-3309A84FEE37",
                                                            "Histogram Normalise",
                                                            "Histogram Normalise Post Process",
                                                            "Post-FX::Image Processing",
                                                            0x808080,
                                                            "FwdHistogramNormalisePostProcessNode"};
    static constexpr const char* kNodeName = "Video Histogram Normalise";
    // Blending stays available, as processing hands m_blendAmount to the operation before the
    // composite.
    static constexpr PostFxShape kShape{.m_channels = false, .m_shader = false};
    // The properties take levels, not bin numbers: a Max Level of 0.25 selects bin 63, as 63.75
    // loses its fraction.
    static constexpr Row kRows[] = {
            Row::Of("Attributes", kHistogramNormalisePostProcessNodeParameters, &N::m_minLevel),
            Row::Of("Attributes", kHistogramNormalisePostProcessNodeParameters, &N::m_maxLevel),
    };
};

// "Level Count" drives the run-time envelope of that name. The node is
// named "Video Bit Crush", its type "Bit Crush".
struct BitCrushPostProcessNodeType : Scenegraph::NodeTypeDeclaration<BitCrushPostProcessNode> {
    using N = BitCrushPostProcessNode;
    static constexpr Scenegraph::NodeTypeIdentity kIdentity{"D0ECD505-BD7C-42EC-B4E0-5B4D73E6B15A",
                                                            "Bit Crush",
                                                            "Bit Crush Post Process",
                                                            "Post-FX::Image Processing",
                                                            0x808080,
                                                            "FwdBitCrushPostProcessNode"};
    static constexpr const char* kNodeName = "Video Bit Crush";
    // No blend property is asked for, although the operation is given m_blendAmount; the value is
    // the one the inherited envelope holds.
    static constexpr PostFxShape kShape{.m_blend = false, .m_channels = false, .m_shader = false};
    // The row finds its name and its default of 8 through the member pointer, so the envelope has
    // to stay listed in the table.
    static constexpr Row kRows[] = {
            Row::Of("Attributes", kBitCrushPostProcessNodeParameters, &N::m_levelCount),
    };
};

} // namespace Tessarine::Fwd
