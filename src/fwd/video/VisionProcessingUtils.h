#pragma once
// The video nodes' GPU image operations. Each binds its inputs on the
// shared effect by semantic, selects a technique by name and draws a
// full-screen triangle into a target. The effect is shared by every
// instance: the first operation run with a device makes it, the last
// instance frees it.
//
// Today the set holds the operations the video-processing base needs (the
// alpha merge, the masked blend and the two viewport previews) and those
// the video resource draws with: the HAP Q colour conversion and the UV
// animation packing.

#include <cstdint>

namespace Tessarine::Core {
class Matrix44;
}

namespace Tessarine::D3D11 {
class RenderTarget;
class Texture;
} // namespace Tessarine::D3D11

namespace Tessarine::Scenegraph {
class Region2DNode;
}

namespace Tessarine::Fwd {

class BaseShader;
class RenderContext;

class VisionProcessingUtils {
public:
    VisionProcessingUtils();
    ~VisionProcessingUtils();
    VisionProcessingUtils(const VisionProcessingUtils&) = delete;
    VisionProcessingUtils& operator=(const VisionProcessingUtils&) = delete;

    // Into target: (input rgb, mask red).
    void CopyToAlpha(D3D11::RenderTarget* target, D3D11::Texture* input, D3D11::Texture* mask, RenderContext* context);
    // Into the bound target: the input's absolute value, or its alpha as grey.
    void CopyToScreen(D3D11::Texture* input, RenderContext* context);
    void CopyAlphaToScreen(D3D11::Texture* input, RenderContext* context);
    // Blends (input rgb, 1 - m) x colour into the target by its alpha, with
    // m the mean of the mask's red, green and blue: the target stays where
    // the mask is white and the input replaces it where it is black.
    void BlendTargetWithMask(D3D11::RenderTarget* target, D3D11::Texture* input, D3D11::Texture* mask,
                             RenderContext* context, const float colour[4]);

    // HAP Q frames (scaled YCoCg as Co, Cg, scale, Y) to RGB, texel for pixel
    // and mirrored by the flips, into target or, when it is null, into the
    // bound target. False when nothing was drawn.
    bool CopyFromHAPQ(D3D11::RenderTarget* target, D3D11::Texture* input, RenderContext* context, bool flipX,
                      bool flipY);
    // Packs the texture coordinates in the input's red and green as 8 x 8
    // blocks of residuals against their corners (mode 1: 12-bit fixed point,
    // mode 0: half floats), rounded to multiples of step when it is above 0,
    // v flipped when flip is set. Returns an R8G8B8A8_UNORM target of the
    // input's size borrowed from the render-target cache (the caller gives it
    // back), or null.
    D3D11::RenderTarget* CompressUVAnimation(D3D11::Texture* input, RenderContext* context, float step, int32_t mode,
                                             bool flip);

    // Spreads covered texels (alpha above 0) into the empty gutter around
    // them: min(passes, 64) passes (none for 0 or less), each growing the
    // covered area by one texel into a new target of the input's size and
    // format borrowed from the render-target cache (the previous pass's
    // target goes back). Returns the last target (the caller gives it
    // back), or null when nothing ran.
    static constexpr int32_t kMaxGutterPasses = 64;
    D3D11::RenderTarget* SpreadGutter(D3D11::Texture* texture, int32_t passes, RenderContext* context);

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


private:
    D3D11::RenderTarget* ApplyColourKeyMaskWith(const char* technique, D3D11::Texture* input, int32_t useAlpha,
                                                int32_t invert, bool confidence, RenderContext* context);

    // Takes the shared effect on first use; false without one.
    bool Acquire();
    bool Draw(D3D11::RenderTarget* target, const char* technique);
    void Bind(D3D11::Texture* input, D3D11::Texture* mask) const;

    BaseShader* m_effect = nullptr; // one reference on the shared effect
};

} // namespace Tessarine::Fwd
