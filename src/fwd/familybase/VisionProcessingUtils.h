#pragma once
// The engine's GPU image operations, shared by the video-processing nodes,
// the image post-processes and a few other nodes that embed one set each.
//
// The object is small: it holds references on the shared compiled effects
// (the main vision effect, the segment-matching effect, the block-match
// effect and the stereo effect) and on a few shared GPU helpers (the
// dispatch argument buffer, the draw-call generator, the region constant
// buffer and three geometries). Each shared object lives in a process-wide
// slot: the first holder makes it, the last one to let go frees it, and a
// later holder makes it again. Effects are made on first use with a device,
// so that nodes built without one (document tests, loaders) cost nothing.
//
// Every operation binds its inputs on an effect by upper-case semantic
// (skipping semantics the effect lacks), selects a technique by name and
// either draws a full-screen triangle into a render target or dispatches
// compute groups. Targets and buffers an operation hands back are borrowed
// from the device's render-target cache; the caller gives them back with
// the cache's unlock. Without the effect an operation returns null or does
// nothing; a missing technique draws nothing, but a borrowed target is
// still returned.
//
// Main (render) thread only.

#include "platform/gpu/GpuTypes.h"

#include <cstdint>
#include <initializer_list>
#include <utility>

namespace Tessarine::Core {
struct Colour;
class Matrix44;
} // namespace Tessarine::Core

namespace Tessarine::D3D11 {
class ConstantBuffer;
class DrawIndirectArgumentBuffer;
class GenerateDrawCall;
class RawBuffer;
class RenderTarget;
class StructuredBuffer;
class Texture;
class TextureArray;
} // namespace Tessarine::D3D11

namespace Tessarine::Scenegraph {
class Region2DNode;
}

namespace Tessarine::Fwd {

class BaseGeometry;
class BaseShader;
class RenderContext;
struct SegmentationResult;

class VisionProcessingUtils {
public:
    using Format = Platform::Gpu::Format;

    // The region constant buffer ("RegionConstantBuffer"): 256 points of
    // four floats (x, y, 0, 0), 64 records of four integers (first point,
    // point count, two unused words) and the record count.
    static constexpr uint32_t kRegionPoints = 256;
    static constexpr uint32_t kRegionRecords = 64;
    static constexpr uint32_t kRegionConstantBufferSize = 5136;
    static constexpr uint32_t kRegionRecordsOffset = 4096;
    static constexpr uint32_t kRegionCountOffset = 5120;

    VisionProcessingUtils();
    ~VisionProcessingUtils();
    VisionProcessingUtils(const VisionProcessingUtils&) = delete;
    VisionProcessingUtils& operator=(const VisionProcessingUtils&) = delete;

    // ---- shared objects
    // The effects, taken from their shared slots on first use (made there
    // when the slot is empty and a device exists); null without.
    BaseShader* GetMainEffect();
    BaseShader* GetMatchingEffect();
    BaseShader* GetBlockMatchEffect();
    BaseShader* GetStereoEffect();
    D3D11::DrawIndirectArgumentBuffer* GetIndirectArguments();
    D3D11::GenerateDrawCall* GetDrawCallGenerator();
    D3D11::ConstantBuffer* GetRegionConstantBuffer();
    BaseGeometry* GetFullScreenTriangle() const { return m_fullScreenTriangle; }
    BaseGeometry* GetQuad() const { return m_quad; }
    BaseGeometry* GetPointGeometry() const { return m_pointGeometry; }

    // Fills the region constant buffer from the regions' points (as each
    // region stores them) and binds it on the main effect. Regions are taken
    // in order while fewer than 256 points are used; a region whose points
    // do not fit is skipped (a later, smaller one may still fit); at most 64
    // records are written. Returns the number of records.
    int32_t SetRegionConstants(Scenegraph::Region2DNode* const* regions, int32_t count);
    // Hue, saturation and value of a colour, alpha copied: value = max,
    // saturation = max - min (not divided by max; 0 for black), hue in
    // [0, 1) from the sextant of the largest channel, 0 for greys.
    static Core::Colour RGBToHSV(const Core::Colour& colour);

    // ---- copies, composites, blends and geometric remaps
    // Into target: the input texel for texel, mirrored by the flips.
    void CopyTarget(D3D11::RenderTarget* target, D3D11::Texture* input, RenderContext* context, bool flipX,
                    bool flipY);
    // CopyTarget without flips into a borrowed target of the input's size
    // and format (R8G8B8A8_UNORM for the second); null without input.
    D3D11::RenderTarget* CloneTarget(D3D11::Texture* input, RenderContext* context);
    D3D11::RenderTarget* CloneTargetRGBA8(D3D11::Texture* input, RenderContext* context);
    // For readers of 8-bit red-first pixels: null when the input already
    // holds them (R8G8B8A8, linear or sRGB), else CloneTargetRGBA8.
    D3D11::RenderTarget* CloneTargetUnlessRGBA8(D3D11::Texture* input, RenderContext* context);
    // The input, transparent black where uv lies outside the crop (u min,
    // u max, v min, v max).
    void CopyTargetAndCrop(D3D11::RenderTarget* target, D3D11::Texture* input, RenderContext* context,
                           const float crop[4]);
    D3D11::RenderTarget* CloneTargetAndCrop(D3D11::Texture* input, RenderContext* context, const float crop[4]);
    // Into target: the input's alpha texel for texel, red, green and blue
    // left as they are.
    void CopyAlphaInto(D3D11::RenderTarget* target, D3D11::Texture* input, RenderContext* context);
    // (r, r, r, 1) of the input.
    void CopyTargetFromR8Greyscale(D3D11::RenderTarget* target, D3D11::Texture* input, RenderContext* context);
    // HAP Q frames (scaled YCoCg as Co, Cg, scale, Y) to RGB, texel for pixel
    // and mirrored by the flips, into target or, when it is null, into the
    // bound target. False when nothing was drawn.
    bool CopyFromHAPQ(D3D11::RenderTarget* target, D3D11::Texture* input, RenderContext* context, bool flipX,
                      bool flipY);
    // The source rectangle of the input (left, top, right, bottom in
    // pixels) sampled over the destination rectangle of the target.
    void CopyRegion(D3D11::RenderTarget* target, D3D11::Texture* input, const int32_t destination[4],
                    const int32_t source[4], RenderContext* context);
    // lerp(input x colour0, mask x colour1, a) with a = the mask's alpha x
    // alpha when useAlpha, else alpha; the result's alpha is a.
    void CopyComposite(D3D11::RenderTarget* target, D3D11::Texture* input, D3D11::Texture* mask,
                       RenderContext* context, float alpha, bool useAlpha, const float colour0[4],
                       const float colour1[4]);
    // Into target: (input rgb, mask red).
    void CopyToAlpha(D3D11::RenderTarget* target, D3D11::Texture* input, D3D11::Texture* mask, RenderContext* context);
    // Into the bound target: the input's absolute value, or its alpha as grey.
    void CopyToScreen(D3D11::Texture* input, RenderContext* context);
    void CopyAlphaToScreen(D3D11::Texture* input, RenderContext* context);
    // input x colour (alpha 1) blended into the target by the engine blend
    // state of min(mode, 10).
    void BlendTarget(D3D11::RenderTarget* target, D3D11::Texture* input, RenderContext* context, int32_t mode,
                     const float colour[4]);
    // The blend formula of mode 0 to 9 (difference, exclusion, dodge, burn,
    // negate, multiply, max, min, screen, light) of input x colour over the
    // target, mixed by colour alpha, drawn into a new target of the
    // target's size and format that replaces it (the old one goes back to
    // the cache). Other modes leave the target as it is.
    static constexpr int32_t kBlendModes = 10;
    void BlendWithMode(D3D11::RenderTarget*& target, D3D11::Texture* input, RenderContext* context, int32_t mode,
                       const float colour[4]);
    // Blends (input rgb, 1 - m) x colour into the target by its alpha, with
    // m the mean of the mask's red, green and blue: the target stays where
    // the mask is white and the input replaces it where it is black.
    void BlendTargetWithMask(D3D11::RenderTarget* target, D3D11::Texture* input, D3D11::Texture* mask,
                             RenderContext* context, const float colour[4]);
    // The input moved by the offset (half the image per unit), rotated by
    // angle (radians) and scaled about the centre; per axis wrap 1 repeats,
    // 2 clips to transparent black, anything else clamps. Borrowed target.
    D3D11::RenderTarget* TransformVideo(D3D11::Texture* input, RenderContext* context, float offsetX, float offsetY,
                                        float angle, float scaleX, float scaleY, int32_t wrapX, int32_t wrapY);
    // The same with the texture-coordinate matrix given (wrap modes as last set).
    D3D11::RenderTarget* TransformVideoMatrix(D3D11::Texture* input, RenderContext* context,
                                              const Core::Matrix44& matrix);
    // The half of the image left of the axis through the centre at the
    // angle (radians), mirrored onto the other half. Borrowed target.
    D3D11::RenderTarget* MirrorVideo(float centreX, D3D11::Texture* input, RenderContext* context, float centreY,
                                     float angle);
    // Output channel i from selector i: 0 red, 1 green, 2 blue, 3 alpha,
    // 4 the mean of red, green and blue, 5 one, anything else zero.
    D3D11::RenderTarget* Swizzle(D3D11::Texture* input, RenderContext* context, const int32_t selectors[4]);
    void SwizzleToTarget(D3D11::RenderTarget* target, D3D11::Texture* input, RenderContext* context,
                         const int32_t selectors[4]);
    // Per channel (c - inMin) / (inMax - inMin) (saturated with clamp) onto
    // outMin..outMax, mixed with c by blend. Borrowed target.
    D3D11::RenderTarget* RangeRemap(float inMin, D3D11::Texture* input, RenderContext* context, float inMax,
                                    float outMin, float outMax, bool clamp, float blend);
    // A borrowed 1 x 1 R32G32B32A32_FLOAT target holding the uv bounds
    // (min x, min y, max x, max y) of the pixels whose squared rgb distance
    // to the key is below threshold; (2, 2, -1, -1) when there are none.
    D3D11::RenderTarget* GenerateColourBounds(float threshold, D3D11::Texture* input, const float key[4],
                                              RenderContext* context);
    // The input scaled and centred so that the bounds fill the image; all
    // zero for empty bounds. Borrowed target.
    D3D11::RenderTarget* FitToBounds(D3D11::Texture* input, D3D11::Texture* bounds, RenderContext* context);
    // Spreads covered texels (alpha 0.001 and above) into the empty gutter
    // around them: min(passes, 64) passes, each growing the covered area by
    // one texel. Returns the last borrowed target, or null for no passes.
    static constexpr int32_t kMaxGutterPasses = 64;
    D3D11::RenderTarget* SpreadGutterPixels(D3D11::Texture* input, int32_t passes, RenderContext* context);

    // Packs the texture coordinates in the input's red and green as 8 x 8
    // blocks of residuals against their corners (mode 1: 12-bit fixed point,
    // mode 0: half floats), rounded to multiples of step when it is above 0,
    // v flipped when flip is set. Returns a borrowed R8G8B8A8_UNORM target of
    // the input's size, or null.
    D3D11::RenderTarget* CompressUVAnimation(D3D11::Texture* input, RenderContext* context, float step, int32_t mode,
                                             bool flip);

    // ---- filters: pyramid levels, blurs, morphology, the median, temporal
    // filters and per-pixel tone operations. Each returns a target borrowed
    // from the render-target cache (the caller gives it back) of the input's
    // size and format unless it says otherwise, or null without the effect,
    // the input or a target; where a target may be given, the result is
    // drawn into it instead and it is returned. Loads outside an image read
    // 0. Luminance is the mean of red, green and blue.
    static constexpr int32_t kHistoryImages = 4;
    // Half the input's width and height (rounded down): mode 0 the 3 x 3
    // binomial around (2x, 2y), 1 the texel at (2x, 2y), 2 and 3 the minimum
    // and maximum of the 2 x 2 block, 4 its mean. Other modes draw nothing
    // (the target is still returned).
    D3D11::RenderTarget* PyrDownsample(D3D11::Texture* input, RenderContext* context, int32_t mode);
    // Twice the input's width and height: the binomial around (x/2, y/2).
    D3D11::RenderTarget* PyrUpsample(D3D11::Texture* input, RenderContext* context);
    // The (1, 4, 6, 4, 1) / 16 binomial along x, then along y.
    D3D11::RenderTarget* Smooth(D3D11::Texture* input, RenderContext* context, D3D11::RenderTarget* target);
    void SmoothInPlace(D3D11::RenderTarget* target, RenderContext* context);
    // The mean of five texels along x, then y, positions clamped to the image.
    D3D11::RenderTarget* DirectBlur(D3D11::Texture* input, RenderContext* context);
    // The per-channel minimum (Erode) or maximum (Dilate) over kernel 0 the
    // 3 x 3 square, 1 the row of three, 2 the column of three, 3 the pixel
    // and its diagonals, 4 the pixel and its direct neighbours, mixed into
    // the pixel by blendAmount. Other kernels draw nothing.
    D3D11::RenderTarget* Erode(D3D11::Texture* input, RenderContext* context, D3D11::RenderTarget* target,
                               float blendAmount, int32_t kernel);
    D3D11::RenderTarget* Dilate(D3D11::Texture* input, RenderContext* context, D3D11::RenderTarget* target,
                                float blendAmount, int32_t kernel);
    // Dilate then erode (close) or erode then dilate (open) the target's
    // image, back into the target.
    void MorphologicalClose(D3D11::RenderTarget* target, RenderContext* context);
    void MorphologicalOpen(D3D11::RenderTarget* target, RenderContext* context);
    // Slow velocities (below half a pixel) take the direction of their
    // 5 x 5 window's length-weighted mean.
    D3D11::RenderTarget* DilateVelocities(D3D11::Texture* velocities, RenderContext* context);
    // The 3 x 3 texel of median luminance, mixed in by blendAmount.
    D3D11::RenderTarget* MedianFilter3x3(float blendAmount, D3D11::Texture* input, RenderContext* context);
    // Mode 0 minimum, 1 maximum, 2 mean, 3 per-channel median of the input
    // and the first max(frameCount, 1) history images (at most four).
    D3D11::RenderTarget* TemporalFilter(D3D11::Texture* input, D3D11::Texture* const history[kHistoryImages],
                                        int32_t frameCount, int32_t mode, RenderContext* context);
    // Luminance quantised to max(levels, 1) steps, colour kept.
    D3D11::RenderTarget* BitCrush(float levels, D3D11::Texture* input, RenderContext* context, float blendAmount);
    // saturate((weighted luminance - threshold) x scale) in all channels.
    D3D11::RenderTarget* Greyscale(float scale, D3D11::Texture* input, RenderContext* context, float threshold);
    void GreyscaleToTarget(D3D11::RenderTarget* target, D3D11::Texture* input, RenderContext* context, float scale,
                           float threshold);
    // A soft threshold of the luminance: mode 0 keeps what is at most
    // softness above it, 1 what is at most softness below, others both;
    // mask gives the weight as grey instead of the weighted colour.
    D3D11::RenderTarget* ThresholdProcess(D3D11::Texture* input, RenderContext* context, float threshold,
                                          float softness, float exponent, int32_t mode, bool mask,
                                          float blendAmount);
    // The palette's colour at the scaled and offset luminance (wrapped).
    D3D11::RenderTarget* Recolour(D3D11::Texture* input, D3D11::Texture* palette, RenderContext* context, float scale,
                                  float offset, float blendAmount);
    // (hue, saturation, value, alpha) in an R8G8B8A8_UNORM target.
    D3D11::RenderTarget* ConvertRGBToHSV(D3D11::Texture* input, RenderContext* context);
    // A tangent-space normal map of the weighted luminance (R8G8B8A8_UNORM).
    D3D11::RenderTarget* GenerateNormalMap(D3D11::Texture* input, RenderContext* context, float scale,
                                           const float normalScale[3]);
    // |input - previous| (or only its positive part) x scale, alpha 1.
    D3D11::RenderTarget* FrameDifference(D3D11::Texture* input, D3D11::Texture* previous, RenderContext* context,
                                         float scale, bool positiveOnly);
    // The input with the mean absolute difference x alpha as its alpha.
    D3D11::RenderTarget* DifferenceWeightAlpha(float alpha, D3D11::Texture* input, D3D11::Texture* previous,
                                               RenderContext* context);
    // The previous frame carried along the flow (signed pixels) by alpha.
    D3D11::RenderTarget* Retime(D3D11::Texture* input, D3D11::Texture* previous, D3D11::Texture* flow, float alpha,
                                RenderContext* context);
    // The input smeared back along the flow by alpha.
    D3D11::RenderTarget* MotionBlur(D3D11::Texture* input, D3D11::Texture* previous, D3D11::Texture* flow,
                                    float alpha, RenderContext* context);
    // The UVs of a CompressUVAnimation image of the same mode, as (u, v, 0, 1)
    // in an R32G32B32A32_FLOAT target.
    D3D11::RenderTarget* DecompressUVAnimation(D3D11::Texture* packed, RenderContext* context, int32_t mode);

    // ---- edges, fills, histograms and distance fields
    // Borrowed targets of the input's size and format unless noted; null
    // without the effect or an input. w = 0.57 r + 0.28 g + 0.15 b.
    // Central differences of w, k pixels apart (positions clamped).
    D3D11::RenderTarget* EdgeDetect(D3D11::Texture* input, RenderContext* context, int32_t kernelWidth, float threshold,
                                    float scale, float blendAmount);
    // The longest per-channel Sobel gradient.
    D3D11::RenderTarget* EdgeDetectSobel(D3D11::Texture* input, RenderContext* context, float threshold, float scale,
                                         float blendAmount);
    // The signed Sobel gradient (x, y up) of the strongest channel as an
    // R16G16_FLOAT target.
    D3D11::RenderTarget* EdgeDetectSobelXY(D3D11::Texture* input, RenderContext* context, float threshold,
                                           float scale);
    // Keeps the gradient magnitudes that are maxima across their direction
    // (an R8G8B8A8_UNORM target blended over the edge image).
    D3D11::RenderTarget* NonMaximalSupressEdges(D3D11::Texture* gradient, D3D11::Texture* edges, RenderContext* context,
                                                float threshold, float scale, float blendAmount);
    D3D11::RenderTarget* CalculateEdgeDensity(float spread, D3D11::Texture* gradient, RenderContext* context,
                                              float threshold, float scale);
    // Seeds from the solid pixels off the edges, grown for the iterations
    // (an R8G8B8A8_UNORM target).
    D3D11::RenderTarget* FloodFill(D3D11::Texture* input, D3D11::Texture* edges, int32_t iterations,
                                   RenderContext* context, float edgeThreshold);
    // White where more than the threshold of 16 rays meet an edge.
    D3D11::RenderTarget* RaycastFill(D3D11::Texture* input, D3D11::Texture* edges, RenderContext* context,
                                     float minimumDistance, float threshold, float scale);
    D3D11::RenderTarget* RaycastLighting(D3D11::Texture* input, RenderContext* context, float minimumDistance,
                                         float threshold, float heightScale, const float lightPosition[3],
                                         const float colour[4], const float absorbColour[3]);
    // Equalises w between the two bins of its histogram (R8G8B8A8_UNORM).
    D3D11::RenderTarget* NormaliseLuminanceHistogram(int32_t lowBin, int32_t highBin, D3D11::Texture* input,
                                                     RenderContext* context, float blendAmount);
    // Signed distance (texture units, negative inside red > 0.5) to the
    // other state within 7 pixels, sqrt(200) beyond (R16_FLOAT).
    D3D11::RenderTarget* GenerateSignedDistanceField(D3D11::Texture* input, RenderContext* context);
    // The single-level field: coarser levels are not merged.
    D3D11::RenderTarget* CombineSignedDistanceFieldLevels(D3D11::Texture* input, RenderContext* context);
    // Labels upsampled to the colour image's size by colour similarity;
    // null for 0 iterations.
    D3D11::RenderTarget* EvaluateColourSegmentation(float threshold, D3D11::Texture* colour, D3D11::Texture* labels,
                                                    int32_t iterations, RenderContext* context);

    // ---- colour keys, depth keys and masks
    // Raw depth images hold 16-bit integers (normalised: raw x depth scale
    // / 32767); depth-float images hold normalised depth. Near and far are
    // sliders of 0 to 1 unless noted.
    D3D11::RenderTarget* ColourKey(D3D11::Texture* input, RenderContext* context, float threshold, float softness,
                                   const float key[4], const float replacement[4], bool mask, float blendAmount);
    D3D11::RenderTarget* ColourKeyHSV(D3D11::Texture* input, RenderContext* context, float threshold,
                                      const float tolerance[3], const float key[4], const float replacement[4],
                                      bool mask, float blendAmount);
    // An R8G8B8A8_UNORM target of the input's size.
    D3D11::RenderTarget* DepthToLuminance(D3D11::Texture* input, D3D11::Texture* depth, RenderContext* context,
                                          float nearValue, float farValue, float exponent, bool invert);
    // The keyed (and grown) colour; the depth target through outDepth
    // (null for a depth image given as the colour image).
    D3D11::RenderTarget* KinectColourKey(D3D11::RenderTarget*& outDepth, D3D11::Texture* colour,
                                         D3D11::Texture* depth, D3D11::Texture* edges, float nearValue,
                                         float farValue, int32_t mode, bool useAlpha, RenderContext* context);
    // Near and far as given (normalised depth), no window conversion.
    void DepthColourKey(D3D11::RenderTarget* target, D3D11::Texture* colour, D3D11::Texture* depth, float nearValue,
                        float farValue, float scale, const float sampleOffset[2], RenderContext* context);
    // Into an integer target of the raw depth's size.
    void FillHolesKinect(D3D11::RenderTarget* target, D3D11::Texture* rawDepth, RenderContext* context);
    void CopyKinect(D3D11::RenderTarget* target, D3D11::Texture* colour, D3D11::Texture* rawDepth, float nearSlider,
                    float farSlider, bool secondGeneration, float scale, float depthScale, const float sampleOffset[2],
                    D3D11::Texture* remap, RenderContext* context);
    void CopyKinectDepth(D3D11::RenderTarget* target, D3D11::Texture* rawDepth, bool secondGeneration,
                         float depthScale, RenderContext* context);
    void KinectSurfaceMask(D3D11::RenderTarget* target, D3D11::Texture* colour, D3D11::Texture* depth,
                           const Core::Matrix44& box, const float direction[3], float exponent,
                           RenderContext* context);
    // Masks by the polygons of the regions (every pixel inside without any).
    D3D11::RenderTarget* ApplyRegionMask(D3D11::Texture* input, Scenegraph::Region2DNode* const* regions,
                                         int32_t count, bool invert, int32_t useAlpha, uint32_t maskBlendMode,
                                         RenderContext* context);
    D3D11::RenderTarget* ApplyRegionMaskErode(D3D11::Texture* input, Scenegraph::Region2DNode* const* regions,
                                              int32_t count, int32_t useAlpha, float edgeWidth, float threshold,
                                              const float key[4], const float secondKey[4], int32_t mode,
                                              uint32_t maskBlendMode, float scale, RenderContext* context);
    // An R8G8B8A8_UNORM target.
    D3D11::RenderTarget* CombineDepthAndLumaMasks(D3D11::Texture* input, D3D11::Texture* edges,
                                                  D3D11::Texture* depthMask, float nearValue, float farValue,
                                                  RenderContext* context);
    D3D11::RenderTarget* ApplyColourKeyMask(float threshold, D3D11::Texture* input, const float key[4], float scale,
                                            int32_t useAlpha, int32_t invert, bool confidence, RenderContext* context);
    D3D11::RenderTarget* ApplyColourKeyMaskHSV(float threshold, D3D11::Texture* input, const float key[4],
                                               const float tolerance[3], float scale, int32_t useAlpha,
                                               int32_t invert, bool confidence, RenderContext* context);

    // ---- stereo disparity and bilateral smoothing (the stereo effect)
    // The stereo image holds the left eye's view in its left half and the
    // right eye's in its right half. An error volume is a four-slice
    // R8G8B8A8_UNORM array of half the image's width borrowed from the
    // cache (give it back with the cache's UnlockTextureArray): slice s,
    // channel c holds the matching error (0 to 1) of candidate 4s + c of
    // kDisparityCandidates. Null (or nothing drawn) without the effect.
    static constexpr int32_t kDisparityCandidates = 16;
    // The effect the stereo operations use: the given one (null: the shared
    // stereo effect). One reference is held.
    void SetStereoEffectInUse(BaseShader* effect);
    BaseShader* GetStereoEffectInUse();
    D3D11::TextureArray* GenerateDisparityArray(float interocularDistance, D3D11::Texture* stereo,
                                                float backPlaneBias, bool leftEye, RenderContext* context);
    // Colour-weighted mean over 5 x 5 (kernel size below 9) or 21 x 21.
    D3D11::TextureArray* SmoothDisparityArray(D3D11::Texture* colour, D3D11::TextureArray* volume,
                                              float edgeThreshold, int32_t kernelSize, bool leftEye,
                                              RenderContext* context);
    D3D11::TextureArray* DownsampleDisparities(D3D11::TextureArray* volume, RenderContext* context);
    D3D11::TextureArray* UpsampleDisparities(D3D11::Texture* fineColour, D3D11::Texture* coarseColour,
                                             D3D11::TextureArray* fine, D3D11::TextureArray* coarse, bool leftEye,
                                             float coarseWeight, RenderContext* context);
    // Three coarser levels smoothed and carried back up to the full size.
    D3D11::TextureArray* RefineDisparityPyramid(D3D11::Texture* stereo, D3D11::TextureArray* volume,
                                                float edgeThreshold, bool leftEye, RenderContext* context);
    // (d / 16, d / 16, d / 16, 1) with d the best candidate and its sub-step,
    // in an R8G8B8A8_UNORM target of the volume's size.
    D3D11::RenderTarget* GetBestDisparityWeight(D3D11::TextureArray* volume, RenderContext* context);
    // White where both eyes' disparities lie strictly between near and far.
    D3D11::RenderTarget* GenerateMaskFromDisparity(D3D11::Texture* left, D3D11::Texture* right,
                                                   D3D11::Texture* colour, float nearClip, float farClip,
                                                   RenderContext* context);
    // Three times the errors of one candidate (0 to 15) in grey, in its cell
    // of a 4 x 4 grid over the bound target.
    void CopyDisparityToScreen(D3D11::TextureArray* volume, int32_t candidate, RenderContext* context);
    // Edge-aware smoothing of the difference image (15 x 15) or of the
    // colour image itself (11 x 11 every other texel), mixed in by blend.
    D3D11::RenderTarget* SolveBilateralKernel(float edgeThreshold, D3D11::Texture* difference, D3D11::Texture* colour,
                                              RenderContext* context, float blendAmount);
    D3D11::RenderTarget* SolveBilateralKernelColour(float edgeThreshold, D3D11::Texture* colour,
                                                    RenderContext* context, float blendAmount);
    // ---- end of stereo

    // ---- motion: optical flow, velocity blends and block motion vectors
    // A velocity image (flow field) holds in red and green the displacement
    // in pixels (x to the right, y downwards in texel order) of the level it
    // was computed at, blue and alpha 0, in kFlowFormat. Results are
    // borrowed from the render-target cache; null without the effect or an
    // input.
    static constexpr Format kFlowFormat = Platform::Gpu::FORMAT_R32G32_FLOAT;
    static constexpr int32_t kMaxFlowLevels = 16;
    static constexpr int32_t kSimpleFlowLevels = 5;
    // Iterative gradient flow over pyramids of max(1, min(levels, 16))
    // levels; the result has the current frame's size. Each coarser level's
    // flow is doubled into the finer level's guess, and the search starts at
    // that guess.
    D3D11::RenderTarget* OpticalFlowTrack(D3D11::Texture* current, D3D11::Texture* previous, int32_t levels,
                                          RenderContext* context);
    // Normal-flow accumulation over five levels.
    D3D11::RenderTarget* OpticalFlowSimple(D3D11::Texture* current, D3D11::Texture* previous, RenderContext* context);
    // The current velocity mixed with the previous one where they agree in
    // direction: blendWeight is the previous velocity's weight, threshold
    // the directional dependence. Same size and format as the current.
    D3D11::RenderTarget* BlendOpticalFlow(float blendWeight, D3D11::Texture* current, D3D11::Texture* previous,
                                          float threshold, RenderContext* context);
    // (atan2(y, x) x 0.1608493, |v| x scale, 0, 1) as R16G16_FLOAT.
    D3D11::RenderTarget* GetVelocityAngleMagnitude(float scale, D3D11::Texture* velocities, RenderContext* context);
    // (|v| x scale) in red, green and blue, alpha 1, in the given format.
    D3D11::RenderTarget* GetVelocityMagnitudes(float scale, D3D11::Texture* velocities, Format format,
                                               RenderContext* context);
    // One vector per 8 x 8 block (the displacement from the previous frame
    // to the current one; zero is the first candidate, then odd offsets up
    // to 15): a borrowed R16G16_FLOAT target of ceil(W / 8) x ceil(H / 8).
    D3D11::RenderTarget* MotionVectorEstimate(D3D11::Texture* current, D3D11::Texture* previous,
                                              RenderContext* context);
    // A compiled effect that replaces the main effect for this object's
    // operations (null: the shared main effect). Not owned.
    void SetMainEffectInUse(BaseShader* effect) { m_mainEffectInUse = effect; }
    // ---- end of motion

    // ---- segmentation: numbered segments of a foreground mask, tracked from
    // frame to frame, with static bodies and a ground depth made from them.
    // Nothing is read back: the count stays in the result's count buffer and
    // the per-segment passes are sized from it on the GPU.
    // Segments of the mask's red (0.5 and above), 8-connected, without the
    // pixels within 10 of the left and top and 11 of the right and bottom
    // edges, and only those whose box spans more than 8 pixels each way.
    // Fills the index, bounds and count slots; all null without the effect.
    SegmentationResult GenerateSegments(D3D11::Texture* mask, RenderContext* context);
    // Fills the map slot: per segment the previous segment seen most in its
    // grown box, or none (all none without a previous index image).
    void MatchSegments(SegmentationResult& result, D3D11::RenderTarget* previousIndex, RenderContext* context);
    // A borrowed buffer of kMaxSegments body records (position, half size,
    // previous position, segment, previous segment) on the ground plane,
    // smoothed against the previous result's bodies; the caller stores it in
    // the result's body slot. Null without the effect or the segments.
    D3D11::StructuredBuffer* GenerateGPUStaticBodiesFromSegments(SegmentationResult& result,
                                                                  const SegmentationResult& previous,
                                                                  RenderContext* context);
    // A borrowed R32_FLOAT target of the image's size: per pixel the view
    // depth of the ground point under its segment's box (or under itself).
    D3D11::RenderTarget* GenerateSegmentDepthBuffer(const SegmentationResult& result, D3D11::Texture* image,
                                                    RenderContext* context);

    // ---- point tracking by block matching
    // Carries the points (8-byte x, y in pixels of the full image) from the
    // previous image to the current one: each is predicted from its step
    // since the previous positions (a point with both previous coordinates
    // at or below 0 has none), found again over three pyramid levels by a
    // 14 x 14 patch match among 11 x 11 candidates (costs weighted by
    // distanceBias; a best cost above maxError x 225 keeps the prediction),
    // and its step cut to maxMovePerFrame. The caller's errors (4-byte,
    // one per point) become max(error x 0.95, this frame's error). Only the
    // first `count` points (the first word of the count buffer) move; the
    // rest of the returned buffer stays cleared. Returns a borrowed buffer
    // of the points' capacity; null without the effect or an input.
    D3D11::StructuredBuffer* TrackPoints(RenderContext* context, D3D11::StructuredBuffer* points,
                                         D3D11::StructuredBuffer* previousPoints, D3D11::StructuredBuffer* errors,
                                         D3D11::Texture* current, D3D11::Texture* previous, D3D11::RawBuffer* count,
                                         float distanceBias, float maxError, float maxMovePerFrame);
    // TrackPoints with every pass sized on the GPU from the count (clamped to
    // the points' capacity) through indirect dispatches, then, with targets,
    // each tracked point moved to the nearest target within 15 pixels (the
    // first found wins ties; it stays where no target is that near). Targets
    // that are not numbers (unused slots) are skipped.
    D3D11::StructuredBuffer* TrackFeatures(RenderContext* context, D3D11::StructuredBuffer* targets,
                                           D3D11::StructuredBuffer* points, D3D11::StructuredBuffer* previousPoints,
                                           D3D11::StructuredBuffer* errors, D3D11::Texture* current,
                                           D3D11::Texture* previous, D3D11::RawBuffer* count, float distanceBias,
                                           float maxError, float maxMovePerFrame);
    // ---- end of point tracking
    // ---- features: corners and thresholded edge points as point buffers
    // A point buffer holds (x, y) records of two floats in pixels of the
    // image (pixel centres at +0.5) behind its hidden counter; unused
    // elements read as 0xFFFFFFFF (not a number). Appends past the capacity
    // are dropped and every count copied from a counter is clamped to it.
    // Buffers are borrowed from the render-target cache; null without the
    // effect or the image.
    static constexpr uint32_t kCornerCapacity = 65536;
    static constexpr uint32_t kReductionPasses = 10;
    static constexpr float kMaxMinimumDistance = 30.0f;
    // Shi-Tomasi corners: local maxima of the smaller eigenvalue of the
    // smoothed structure tensor above threshold, inside the regions (all
    // when none), moved by a hashed jitter of up to jitterScale pixels,
    // then reduced by ReduceCornersIterative.
    D3D11::StructuredBuffer* ExtractCorners(D3D11::Texture* image, RenderContext* context, float minimumDistance,
                                            float threshold, Scenegraph::Region2DNode* const* regions,
                                            int32_t regionCount, float jitterScale);
    // Keeps, in ten rounds, the best-scoring (window contrast) point within
    // min(minimumDistance, 30) pixels; all points when it is 0 or below.
    // The index texture holds per pixel the index of its point or none.
    D3D11::StructuredBuffer* ReduceCornersIterative(D3D11::Texture* image, D3D11::Texture* pointIndex,
                                                    D3D11::StructuredBuffer* points, float minimumDistance,
                                                    RenderContext* context);
    // Local maxima of the edge image's red above threshold (the edges of the
    // image by edgeThreshold when none is given) whose window contrast
    // score exceeds the minimum distance clamped to 1..30.
    D3D11::StructuredBuffer* FindGoodCorners(D3D11::Texture* image, D3D11::Texture* edges, RenderContext* context,
                                             float minimumDistance, float threshold, float edgeThreshold);
    // A borrowed buffer of four words whose first is the points' count
    // clamped to their capacity; the shared argument buffer then holds the
    // dispatch of one thread per point, 64 to a group. Null without.
    D3D11::StructuredBuffer* CountPoints(D3D11::StructuredBuffer* points, RenderContext* context);
    // Draws the points into the bound target (additively): small quads
    // coloured from pointColour to red by their score (pointColour without
    // scores). Nothing without the effect or the points.
    void VisualiseFeaturePoints(RenderContext* context, D3D11::StructuredBuffer* points,
                                D3D11::StructuredBuffer* scores, D3D11::Texture* image, const float pointColour[4]);
    // The colour of the trackers' points.
    static constexpr float kTrackedPointColour[4] = {0.0f, 1.0f, 0.0f, 1.0f};
    // The same with the count in the first word of a raw buffer (the
    // trackers' count), clamped to the points' capacity.
    void VisualiseFeaturePoints(RenderContext* context, D3D11::StructuredBuffer* points, D3D11::RawBuffer* pointCount,
                                D3D11::StructuredBuffer* scores, D3D11::Texture* image, const float pointColour[4]);
    // ---- end of features
    // ---- edge junctions and contours (point buffers as for the features)
    static constexpr uint32_t kContourCapacity = 524288;
    static constexpr uint32_t kContourLinks = 8;
    static constexpr int32_t kContourSimplifyPasses = 16;
    // Junctions of the edges (the image's thinned Sobel edges when no edge
    // image is given): edge pixels from which two branches or more leave,
    // found on a circle of junctionRadius pixels, branches at least
    // angleThreshold degrees apart; local maxima of their summed edge
    // weight above threshold, inside the regions (all when none), reduced
    // by ReduceCornersIterative with the minimum distance clamped to 1..30.
    D3D11::StructuredBuffer* ExtractEdgeJunctionCorners(D3D11::Texture* image, D3D11::Texture* edges,
                                                        RenderContext* context, float minimumDistance, float threshold,
                                                        float angleThreshold, float junctionRadius,
                                                        Scenegraph::Region2DNode* const* regions,
                                                        int32_t regionCount);
    // Every pixel of the image whose red exceeds threshold, but those of its
    // last row and column, as a point of a buffer of kContourCapacity (more
    // are dropped), each linked to its first neighbour up, right, down
    // right or up right, the links then thinned along straight runs. The
    // links come back through outEdges (kContourLinks slots per point, none
    // = 0xFFFFFFFF) and outEdgeCounts (slots used; 0 for a removed point);
    // all three are borrowed, and all null without the effect or the image.
    D3D11::StructuredBuffer* ExtractContourEdges(D3D11::Texture* image, float threshold, RenderContext* context,
                                                 D3D11::StructuredBuffer*& outEdges,
                                                 D3D11::StructuredBuffer*& outEdgeCounts);
    // Draws each point's links into the bound target as lines (additively),
    // coloured from pointColour at the image's left to red at its right;
    // the image's size maps pixels to the target.
    void VisualiseContourEdges(RenderContext* context, D3D11::StructuredBuffer* points,
                               D3D11::StructuredBuffer* edges, D3D11::StructuredBuffer* edgeCounts,
                               D3D11::Texture* image, const float pointColour[4]);
    // The shared arguments of indirect instanced draws (null without a device).
    D3D11::DrawIndirectArgumentBuffer* GetDrawArguments();
    // ---- end of edge junctions and contours

private:
    // ---- point tracking's shared passes
    struct BlockMatchInputs {
        D3D11::StructuredBuffer* points;
        D3D11::StructuredBuffer* previousPoints;
        D3D11::StructuredBuffer* errors;
        D3D11::Texture* current;
        D3D11::Texture* previous;
        D3D11::RawBuffer* count;
        float distanceBias, maxError, maxMovePerFrame;
    };
    // Estimate, block matching over the levels and finalising, with groups
    // from the capacity or, indirect, from the count; then, with targets,
    // the snapping passes.
    D3D11::StructuredBuffer* BlockMatchPoints(RenderContext* context, const BlockMatchInputs& in,
                                              D3D11::StructuredBuffer* targets, bool indirect);
    bool BlockMatchDispatch(BaseShader* effect, const char* technique, RenderContext* context,
                            D3D11::RawBuffer* count, uint32_t capacity, uint32_t perGroup, bool indirect);
    // The points' draw with a count already in a buffer.
    void DrawFeaturePoints(RenderContext* context, D3D11::StructuredBuffer* points, D3D11::StructuredBuffer* count,
                           D3D11::StructuredBuffer* scores, D3D11::Texture* image, const float pointColour[4]);
    void SnapToTargets(RenderContext* context, D3D11::StructuredBuffer* tracked, D3D11::StructuredBuffer* targets,
                       D3D11::Texture* current);
    // ---- end of point tracking's shared passes

    D3D11::RenderTarget* ApplyColourKeyMaskWith(BaseShader* effect, const char* technique, D3D11::Texture* input,
                                                int32_t useAlpha, int32_t invert, bool confidence,
                                                RenderContext* context);
    static void BindFloat3(BaseShader* effect, const char* semantic, const float value[3]);
    // Float parameters by semantic, and the two images most passes read.
    static void BindFloats(BaseShader* effect, std::initializer_list<std::pair<const char*, float>> values);
    static void BindImages(BaseShader* effect, D3D11::Texture* input, D3D11::Texture* edges);

    // ---- the draw and dispatch pattern, shared by every operation
    // Variables of the effect found by semantic; missing ones are skipped.
    static void BindTexture(BaseShader* effect, const char* semantic, D3D11::Texture* texture);
    static void BindFloat(BaseShader* effect, const char* semantic, float value);
    static void BindInt(BaseShader* effect, const char* semantic, int32_t value);
    static void BindUInt(BaseShader* effect, const char* semantic, uint32_t value);
    static void BindFloat2(BaseShader* effect, const char* semantic, float x, float y);
    static void BindFloat4(BaseShader* effect, const char* semantic, const float value[4]);
    static void BindMatrix(BaseShader* effect, const char* semantic, const Core::Matrix44& value);
    static void BindBuffer(BaseShader* effect, const char* semantic, D3D11::StructuredBuffer* buffer);
    static void BindRawBuffer(BaseShader* effect, const char* semantic, D3D11::RawBuffer* buffer);
    // The buffer's unordered-access view (null unbinds).
    static void BindUnordered(BaseShader* effect, const char* semantic, D3D11::StructuredBuffer* buffer);
    // The engine blend state of the mode (0 to 10) on the "CurBlendMode" variable.
    static void BindBlendMode(BaseShader* effect, RenderContext* context, int32_t mode);

    // A render target borrowed from the cache (one sample), or null.
    static D3D11::RenderTarget* Borrow(int32_t width, int32_t height, Format format);
    static D3D11::RenderTarget* BorrowLike(const D3D11::Texture* texture);
    static void GiveBack(D3D11::RenderTarget* target);
    // A buffer borrowed from the cache, cleared when asked (four words of
    // clearValue) and its hidden counter reset; null without.
    static D3D11::StructuredBuffer* BorrowBuffer(uint32_t elementCount, uint32_t elementSize, bool clear = false,
                                                 uint32_t clearValue = 0);
    static void GiveBackBuffer(D3D11::StructuredBuffer* buffer);
    // Pixel-stage unordered views stay bound after a pass and a buffer bound
    // for writing reads as nothing later: rebinds the bound targets alone.
    static void UnbindPixelWrites();
    // A point buffer of the capacity with its counter reset, cleared to none.
    static D3D11::StructuredBuffer* BorrowPointBuffer(uint32_t capacity);
    // Draws the technique into the point index target while its pixels
    // append to the point buffer (up to its capacity); the append binding
    // is undone afterwards.
    static void DrawAppendingPoints(BaseShader* effect, D3D11::RenderTarget* index, D3D11::StructuredBuffer* points,
                                    const char* technique, RenderContext* context);
    // Scores the points (window contrast) into a borrowed buffer.
    D3D11::StructuredBuffer* ScorePoints(D3D11::Texture* image, D3D11::StructuredBuffer* points,
                                         D3D11::StructuredBuffer* count, RenderContext* context);

    // Pushes the target (null: the bound one) with a viewport of its size,
    // narrowed to `viewport` when given, draws the technique through the
    // full-screen triangle with the context's standard semantics and pops.
    // False when the technique is missing or nothing could be bound.
    static bool DrawPass(BaseShader* effect, D3D11::RenderTarget* target, const char* technique,
                         RenderContext* context, const Platform::Gpu::Viewport* viewport = nullptr);
    // Borrows a target and draws into it; the target even when the
    // technique is missing, null when none could be borrowed.
    static D3D11::RenderTarget* DrawBorrowed(BaseShader* effect, const char* technique, RenderContext* context,
                                             int32_t width, int32_t height, Format format);
    static D3D11::RenderTarget* DrawBorrowedLike(BaseShader* effect, const char* technique, RenderContext* context,
                                                 const D3D11::Texture* like);
    // Selects the technique and runs every pass with x by y by z groups, or
    // with the groups in the shared argument buffer; false when missing.
    static bool DispatchPasses(BaseShader* effect, const char* technique, RenderContext* context, uint32_t x,
                               uint32_t y, uint32_t z);
    bool DispatchPassesIndirect(BaseShader* effect, const char* technique, RenderContext* context);
    // Groups of `groupSize` covering `size`.
    static uint32_t Groups(uint32_t size, uint32_t groupSize) { return (size + groupSize - 1) / groupSize; }

    // The filters' passes: the input into the target, or into a borrowed
    // target of the given size and format (the input's when 0) when it is
    // null; the filters' second images are unbound afterwards.
    D3D11::RenderTarget* FilterPass(D3D11::RenderTarget* target, D3D11::Texture* input, const char* technique,
                                    RenderContext* context, int32_t width = 0, int32_t height = 0,
                                    Format format = Format(0));
    D3D11::RenderTarget* Morphology(D3D11::Texture* input, D3D11::RenderTarget* target, float blendAmount,
                                    int32_t kernel, const char* const techniques[5], RenderContext* context);
    // Retime and MotionBlur: the previous frame and the flow bound, then one pass.
    D3D11::RenderTarget* FlowPass(D3D11::Texture* input, D3D11::Texture* previous, D3D11::Texture* flow, float alpha,
                                  const char* technique, RenderContext* context);
    // Two passes through a borrowed temporary of the input's size and format.
    D3D11::RenderTarget* SeparablePasses(D3D11::Texture* input, D3D11::RenderTarget* target, const char* first,
                                         const char* second, RenderContext* context);

    // The flow estimators' shared loop: grey pyramids of both frames, the
    // coarsest technique at the last level and the finer one above it, each
    // reading the coarser flow (and, withGradients, the previous level's
    // grey value and gradients drawn before it).
    D3D11::RenderTarget* FlowPyramidPasses(D3D11::Texture* current, D3D11::Texture* previous, int32_t levels,
                                           const char* coarsest, const char* finer, bool withGradients,
                                           RenderContext* context);

    // The flipped technique of a family ("Name", "NameFlippedX", "NameFlippedY",
    // "NameFlippedXY") with the input's last column and row bound.
    static void BindFlipExtent(BaseShader* effect, const D3D11::Texture* input);

    // The shared slots this object holds a reference on.
    BaseShader* m_mainEffect = nullptr;
    BaseShader* m_matchingEffect = nullptr;
    BaseShader* m_blockMatchEffect = nullptr;
    BaseShader* m_stereoEffect = nullptr;
    BaseShader* m_stereoEffectInUse = nullptr; // set by SetStereoEffectInUse
    D3D11::DrawIndirectArgumentBuffer* m_indirectArguments = nullptr;
    D3D11::DrawIndirectArgumentBuffer* m_drawArguments = nullptr;
    D3D11::GenerateDrawCall* m_drawCallGenerator = nullptr;
    D3D11::ConstantBuffer* m_regionConstants = nullptr;
    BaseGeometry* m_fullScreenTriangle = nullptr;
    BaseGeometry* m_quad = nullptr;
    BaseGeometry* m_pointGeometry = nullptr;
    // The wrap modes TransformVideo last bound; TransformVideoMatrix keeps them.
    int32_t m_wrapX = 0;
    int32_t m_wrapY = 0;
    BaseShader* m_mainEffectInUse = nullptr;
};

} // namespace Tessarine::Fwd
