// The colour-key, depth-key and mask operations of VisionProcessingUtils.
#include "fwd/familybase/VisionProcessingUtils.h"

#include "core/math/Colour.h"
#include "core/math/Matrix44.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/Texture.h"
#include "fwd/render/BaseShader.h"

namespace Tessarine::Fwd {

namespace {

// The key's hue, saturation, value and alpha.
void KeyHSV(const float key[4], float hsv[4])
{
    // The converted key comes back in the four channels of a Colour. The input is fully read
    // before the first write, so key and hsv may be the same array; both need room for four
    // floats.
    const Core::Colour c = VisionProcessingUtils::RGBToHSV(Core::Colour(key[0], key[1], key[2], key[3]));
    hsv[0] = c.r;
    hsv[1] = c.g;
    hsv[2] = c.b;
    hsv[3] = c.a;
}

// Depth windows from sliders of 0 to 1, as normalised raw depth.
float FirstGenerationWindow(float slider) { return (slider * 32000.0f + 3200.0f) / 32767.0f; }
// Here slider 0 gives 0 and slider 1 gives 8000 / 32767, about 0.244. The first-generation window
// starts at 3200 / 32767, about 0.098, and ends at 35200 / 32767, about 1.074. The same slider
// therefore means different depths, and the two functions cannot be swapped.
float SecondGenerationWindow(float slider) { return slider * 8000.0f / 32767.0f; }

} // namespace

// Binds the key and its limits, then draws into a borrowed image like the input, which the caller
// gives back. Key and replacement must each point to four floats. It returns null without an
// effect or an input.
D3D11::RenderTarget* VisionProcessingUtils::ColourKey(D3D11::Texture* input, RenderContext* context, float threshold,
                                                      float softness, const float key[4], const float replacement[4],
                                                      bool mask, float blendAmount)
{
    BaseShader* effect = GetMainEffect();
    if (!effect || !input) return nullptr;
    // EDGETHRESHOLD carries the softness here and the far depth in the depth operations below, so
    // each operation binds the pair afresh.
    BindFloats(effect, {{"THRESHOLD", threshold}, {"EDGETHRESHOLD", softness}, {"BLENDAMOUNT", blendAmount}});
    BindFloat4(effect, "COLOUR0", key);
    BindFloat4(effect, "COLOUR1", replacement);
    BindInt(effect, "MODE", mask ? 1 : 0);
    BindImages(effect, input, nullptr);
    return DrawBorrowedLike(effect, "ColourKey", context, input);
}

// Works like ColourKey but passes the key as hue, saturation and value, with a tolerance of three
// floats. There is no softness argument, and EDGETHRESHOLD is left alone.
D3D11::RenderTarget* VisionProcessingUtils::ColourKeyHSV(D3D11::Texture* input, RenderContext* context, float threshold,
                                                         const float tolerance[3], const float key[4],
                                                         const float replacement[4], bool mask, float blendAmount)
{
    BaseShader* effect = GetMainEffect();
    if (!effect || !input) return nullptr;
    float hsv[4];
    KeyHSV(key, hsv);
    BindFloat4(effect, "COLOUR0", hsv);
    BindFloat3(effect, "COLOURABSORB", tolerance);
    BindFloats(effect, {{"THRESHOLD", threshold}, {"BLENDAMOUNT", blendAmount}});
    // Only the key is converted. The replacement is passed on in the colour space the caller gave
    // it in.
    BindFloat4(effect, "COLOUR1", replacement);
    BindInt(effect, "MODE", mask ? 1 : 0);
    BindImages(effect, input, nullptr);
    return DrawBorrowedLike(effect, "ColourKeyHSV", context, input);
}

// Turns depth into a brightness image. The result takes its size from input and not from depth,
// and is always 8-bit RGBA.
D3D11::RenderTarget* VisionProcessingUtils::DepthToLuminance(D3D11::Texture* input, D3D11::Texture* depth,
                                                             RenderContext* context, float nearValue, float farValue,
                                                             float exponent, bool invert)
{
    BaseShader* effect = GetMainEffect();
    if (!effect || !input) return nullptr;
    BindTexture(effect, "DEPTHFLOATTEXTURE", depth);
    BindFloats(effect, {{"THRESHOLD", nearValue}, {"EDGETHRESHOLD", farValue}, {"RESULTSCALE", exponent}});
    BindInt(effect, "MODE", invert ? 1 : 0);
    BindImages(effect, input, nullptr);
    return DrawBorrowed(effect, "DepthToLuminance", context, int32_t(input->GetWidth()), int32_t(input->GetHeight()),
                        Platform::Gpu::FORMAT_R8G8B8A8_UNORM);
}

// The result depends on the images given. A 32-bit float colour image is treated as depth and
// grown in one pass. Any other colour image with a depth image is keyed into a colour and a depth
// target at once, and the colour is then grown unless useAlpha is set. Without depth, such an
// image gives null. The caller gives back both the returned image and outDepth.
D3D11::RenderTarget* VisionProcessingUtils::KinectColourKey(D3D11::RenderTarget*& outDepth, D3D11::Texture* colour,
                                                            D3D11::Texture* depth, D3D11::Texture* edges,
                                                            float nearValue, float farValue, int32_t mode,
                                                            bool useAlpha, RenderContext* context)
{
    // Cleared before the first return, so the caller can test it whatever happens. Only the branch
    // that draws two targets sets it.
    outDepth = nullptr;
    BaseShader* effect = GetMainEffect();
    if (!effect || !colour) return nullptr;
    BindTexture(effect, "DEPTHFLOATTEXTURE", depth);
    BindFloat(effect, "THRESHOLD", nearValue);
    BindFloat(effect, "EDGETHRESHOLD", farValue);
    BindInt(effect, "MODE", mode);
    BindInt(effect, "USEALPHACHANNEL", useAlpha ? 1 : 0);
    D3D11::RenderTarget* result = nullptr;
    if (colour->GetFormat() == Platform::Gpu::FORMAT_R32_FLOAT) {
        // A depth image: its nearest depth grown along the rays.
        result = BorrowLike(colour);
        if (result) {
            BindImages(effect, colour, edges);
            DrawPass(effect, result, "GrowColourKeyDepth", context);
        }
    } else if (depth) {
        D3D11::RenderTarget* keyed = BorrowLike(colour);
        // Has the colour image's size but the depth image's format, because both targets are drawn
        // in one pass and must match in size.
        D3D11::RenderTarget* keyedDepth = Borrow(colour->GetWidth(), colour->GetHeight(), depth->GetFormat());
        D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
        D3D11::RenderTarget* both[2] = {keyed, keyedDepth};
        // The push comes last in the condition, so it happens only when both images and the device
        // exist. The pop below then runs exactly when a push has succeeded.
        if (keyed && keyedDepth && device && device->PushRenderTargets(both, 2, nullptr, false)) {
            BindImages(effect, colour, edges);
            // A null target leaves the pushed pair as the destination: the keyed colour in slot 0
            // and its depth in slot 1.
            DrawPass(effect, nullptr, "KinectColourKey", context);
            device->PopRenderTargets();
            outDepth = keyedDepth;
            // Ownership moves to outDepth and result, and the locals are set to null so that the
            // GiveBack calls below do not return images still in use. If the pass could not run,
            // the locals still hold what was borrowed and it goes back there.
            keyedDepth = nullptr;
            result = keyed;
            keyed = nullptr;
        }
        GiveBack(keyed);
        GiveBack(keyedDepth);
        if (result && !useAlpha) {
            // Growing needs a second image, since the keyed one is its input. If none can be
            // borrowed, the ungrown key is returned instead of a failure.
            if (D3D11::RenderTarget* grown = BorrowLike(result->GetTexture())) {
                BindImages(effect, result->GetTexture(), edges);
                DrawPass(effect, grown, "GrowColourKey", context);
                // Given back only after the growing pass has read it; from here on result names
                // the grown image.
                GiveBack(result);
                result = grown;
            }
        }
    }
    // Reached by every path that bound the depth texture, including those that drew nothing, so
    // none of the images stays bound as shader input.
    BindTexture(effect, "DEPTHFLOATTEXTURE", nullptr);
    BindImages(effect, nullptr, nullptr);
    return result;
}

// Draws into the caller's target and centres the source in it. Colour may be null, in which case
// the depth image's size decides the position. The sampleOffset array is read without a test and
// must hold two floats.
void VisionProcessingUtils::DepthColourKey(D3D11::RenderTarget* target, D3D11::Texture* colour, D3D11::Texture* depth,
                                           float nearValue, float farValue, float scale, const float sampleOffset[2],
                                           RenderContext* context)
{
    BaseShader* effect = GetMainEffect();
    if (!effect || !target) return;
    const D3D11::Texture* image = colour ? colour : depth;
    if (image) {
        // Half the size difference centres the image: a target 1920 wide and an image 1280 wide
        // give 320, and the reverse gives -320. The widths are cast to signed before the
        // subtraction, because an unsigned difference would wrap for an image larger than the
        // target.
        BindInt(effect, "SOURCEOFFSETX", (int32_t(target->GetWidth()) - int32_t(image->GetWidth())) >> 1);
        BindInt(effect, "SOURCEOFFSETY", (int32_t(target->GetHeight()) - int32_t(image->GetHeight())) >> 1);
    }
    BindTexture(effect, "DEPTHFLOATTEXTURE", depth);
    BindFloat(effect, "THRESHOLD", nearValue);
    BindFloat(effect, "EDGETHRESHOLD", farValue);
    // CopyKinect applies the same factor, so one scale argument reaches both techniques as the
    // same number: 0.01 becomes 5.
    BindFloat(effect, "RESULTSCALE", scale * 500.0f);
    BindFloat2(effect, "COLOURSAMPLEOFFSET", sampleOffset[0], sampleOffset[1]);
    BindImages(effect, colour, nullptr);
    DrawPass(effect, target, "DepthColourKey", context);
    BindTexture(effect, "DEPTHFLOATTEXTURE", nullptr);
}

// Takes raw depth through DEPTHIMAGETEXTURE, the slot of the raw copies below, while the keying
// operations above read DEPTHFLOATTEXTURE. The slot is released afterwards so that the depth image
// can be written again.
void VisionProcessingUtils::FillHolesKinect(D3D11::RenderTarget* target, D3D11::Texture* rawDepth,
                                            RenderContext* context)
{
    BaseShader* effect = GetMainEffect();
    if (!effect || !target || !rawDepth) return;
    BindTexture(effect, "DEPTHIMAGETEXTURE", rawDepth);
    DrawPass(effect, target, "FillHolesKinect", context);
    BindTexture(effect, "DEPTHIMAGETEXTURE", nullptr);
}

// Draws a sensor image into the caller's target within a depth window. The raw depth is required,
// while colour and remap may be null. The generation selects both the slider conversion and the
// technique, so the flag has to match the sensor that the depth came from.
void VisionProcessingUtils::CopyKinect(D3D11::RenderTarget* target, D3D11::Texture* colour, D3D11::Texture* rawDepth,
                                       float nearSlider, float farSlider, bool secondGeneration, float scale,
                                       float depthScale, const float sampleOffset[2], D3D11::Texture* remap,
                                       RenderContext* context)
{
    BaseShader* effect = GetMainEffect();
    if (!effect || !target || !rawDepth) return;
    // Near and far go through the same conversion, so near stays below far if the sliders do. At
    // 0.5 the first generation gives 19200 / 32767, about 0.586, and the second 4000 / 32767,
    // about 0.122.
    const float nearValue = secondGeneration ? SecondGenerationWindow(nearSlider) : FirstGenerationWindow(nearSlider);
    const float farValue = secondGeneration ? SecondGenerationWindow(farSlider) : FirstGenerationWindow(farSlider);
    // The colour image decides the centring when there is one. The raw depth was tested above, so
    // this is never null when its size is read below.
    const D3D11::Texture* image = colour ? colour : rawDepth;
    BindTexture(effect, "DEPTHIMAGETEXTURE", rawDepth);
    // A null remap empties the slot, so no earlier remap image is left in it.
    BindTexture(effect, "MOTIONVECTORTEXTURE", remap);
    BindFloat(effect, "THRESHOLD", nearValue);
    BindFloat(effect, "EDGETHRESHOLD", farValue);
    BindFloat(effect, "RESULTSCALE", scale * 500.0f);
    BindFloat(effect, "KINECTDEPTHSCALE", depthScale);
    BindInt(effect, "SOURCEOFFSETX", (int32_t(target->GetWidth()) - int32_t(image->GetWidth())) >> 1);
    BindInt(effect, "SOURCEOFFSETY", (int32_t(target->GetHeight()) - int32_t(image->GetHeight())) >> 1);
    BindFloat2(effect, "COLOURSAMPLEOFFSET", sampleOffset[0], sampleOffset[1]);
    BindImages(effect, colour, nullptr);
    // The remap image changes the technique only for the second generation. The first uses
    // CopyKinect with or without one.
    DrawPass(effect, target, !secondGeneration ? "CopyKinect" : remap ? "CopyRemapKinect2" : "CopyKinect2", context);
    BindTexture(effect, "DEPTHIMAGETEXTURE", nullptr);
    BindTexture(effect, "MOTIONVECTORTEXTURE", nullptr);
}

// Copies depth without a window, so it takes no sliders and leaves THRESHOLD and EDGETHRESHOLD
// alone.
void VisionProcessingUtils::CopyKinectDepth(D3D11::RenderTarget* target, D3D11::Texture* rawDepth,
                                            bool secondGeneration, float depthScale, RenderContext* context)
{
    BaseShader* effect = GetMainEffect();
    if (!effect || !target || !rawDepth) return;
    BindTexture(effect, "DEPTHIMAGETEXTURE", rawDepth);
    BindFloat(effect, "KINECTDEPTHSCALE", depthScale);
    // A depth image of 512 by 424 in a target of 640 by 480 gets offsets of 64 and 28.
    BindInt(effect, "SOURCEOFFSETX", (int32_t(target->GetWidth()) - int32_t(rawDepth->GetWidth())) >> 1);
    BindInt(effect, "SOURCEOFFSETY", (int32_t(target->GetHeight()) - int32_t(rawDepth->GetHeight())) >> 1);
    DrawPass(effect, target, secondGeneration ? "CopyKinectDepth2" : "CopyKinectDepth", context);
    BindTexture(effect, "DEPTHIMAGETEXTURE", nullptr);
}

// Draws a mask into the caller's target from depth, a box and a direction of three floats. Depth
// is required, while a null colour is simply passed on as an empty image.
void VisionProcessingUtils::KinectSurfaceMask(D3D11::RenderTarget* target, D3D11::Texture* colour,
                                              D3D11::Texture* depth, const Core::Matrix44& box,
                                              const float direction[3], float exponent, RenderContext* context)
{
    BaseShader* effect = GetMainEffect();
    if (!effect || !target || !depth) return;
    // The shader receives the inverse of box, so callers pass the box's own transform. A matrix
    // that is already inverted would be turned back.
    const Core::Matrix44 inverse = Core::MatrixInverse(nullptr, box);
    // The size of one depth pixel, about 0.00195 by 0.00236 for 512 by 424. It comes from depth
    // and not from colour or target, which may differ in resolution.
    const float texel[2] = {1.0f / float(depth->GetWidth()), 1.0f / float(depth->GetHeight())};
    BindTexture(effect, "DEPTHFLOATTEXTURE", depth);
    BindFloat3(effect, "SURFACEDIR", direction);
    BindMatrix(effect, "VIDEOTRANSFORM", inverse);
    BindFloat(effect, "RESULTSCALE", exponent);
    BindFloat2(effect, "INVTEXTURESIZE", texel[0], texel[1]);
    BindImages(effect, colour, nullptr);
    DrawPass(effect, target, "KinectSurfaceMask", context);
    BindTexture(effect, "DEPTHFLOATTEXTURE", nullptr);
}

// Applies the regions to a copy of the input's size and format, which the caller gives back. The
// input itself is not changed.
D3D11::RenderTarget* VisionProcessingUtils::ApplyRegionMask(D3D11::Texture* input,
                                                            Scenegraph::Region2DNode* const* regions, int32_t count,
                                                            bool invert, int32_t useAlpha, uint32_t maskBlendMode,
                                                            RenderContext* context)
{
    BaseShader* effect = GetMainEffect();
    if (!effect || !input) return nullptr;
    D3D11::RenderTarget* target = BorrowLike(input);
    if (!target) return nullptr;
    // Starts from transparent black, so pixels that the pass leaves unwritten are zero and not
    // whatever the borrowed image held.
    target->Clear(0, 0, 0, 0);
    // The regions reach the shader through this call and the other settings by semantic. Both have
    // to be in place before DrawPass.
    SetRegionConstants(regions, count);
    BindInt(effect, "USEALPHACHANNEL", useAlpha);
    BindInt(effect, "MODE", invert ? 1 : 0);
    BindUInt(effect, "MASKBLENDMODE", maskBlendMode);
    BindImages(effect, input, nullptr);
    DrawPass(effect, target, "ApplyRegionMask", context);
    return target;
}

// Follows the same steps as ApplyRegionMask, with two keys of four floats each and an edge width
// added. MODE carries the caller's mode number here, where ApplyRegionMask uses it as the invert
// flag.
D3D11::RenderTarget*
VisionProcessingUtils::ApplyRegionMaskErode(D3D11::Texture* input, Scenegraph::Region2DNode* const* regions,
                                            int32_t count, int32_t useAlpha, float edgeWidth, float threshold,
                                            const float key[4], const float secondKey[4], int32_t mode,
                                            uint32_t maskBlendMode, float scale, RenderContext* context)
{
    BaseShader* effect = GetMainEffect();
    if (!effect || !input) return nullptr;
    D3D11::RenderTarget* target = BorrowLike(input);
    if (!target) return nullptr;
    target->Clear(0, 0, 0, 0);
    SetRegionConstants(regions, count);
    BindInt(effect, "USEALPHACHANNEL", useAlpha);
    BindFloat(effect, "MINIMUMDISTANCE", edgeWidth);
    BindFloat(effect, "THRESHOLD", threshold);
    BindFloat4(effect, "COLOUR0", key);
    BindFloat4(effect, "COLOUR1", secondKey);
    BindInt(effect, "MODE", mode);
    BindUInt(effect, "MASKBLENDMODE", maskBlendMode);
    BindFloat(effect, "RESULTSCALE", scale);
    BindImages(effect, input, nullptr);
    DrawPass(effect, target, "ApplyRegionMaskErode", context);
    return target;
}

// Reads three images: input and edges as the usual pair, and the depth mask in
// CURRENTDELTATEXTURE. The result has the input's size but is always 8-bit RGBA.
D3D11::RenderTarget* VisionProcessingUtils::CombineDepthAndLumaMasks(D3D11::Texture* input, D3D11::Texture* edges,
                                                                     D3D11::Texture* depthMask, float nearValue,
                                                                     float farValue, RenderContext* context)
{
    BaseShader* effect = GetMainEffect();
    if (!effect || !input) return nullptr;
    BindTexture(effect, "CURRENTDELTATEXTURE", depthMask);
    BindFloats(effect, {{"THRESHOLD", nearValue}, {"EDGETHRESHOLD", farValue}});
    BindImages(effect, input, edges);
    return DrawBorrowed(effect, "CombineDepthAndLumaMasks", context, int32_t(input->GetWidth()),
                        int32_t(input->GetHeight()), Platform::Gpu::FORMAT_R8G8B8A8_UNORM);
}

// Binds only what belongs to an RGB key and leaves the drawing to ApplyColourKeyMaskWith. The
// values stay set in the shared effect through the passes made there.
D3D11::RenderTarget* VisionProcessingUtils::ApplyColourKeyMask(float threshold, D3D11::Texture* input,
                                                               const float key[4], float scale, int32_t useAlpha,
                                                               int32_t invert, bool confidence, RenderContext* context)
{
    BaseShader* effect = GetMainEffect();
    if (!effect || !input) return nullptr;
    BindFloat(effect, "THRESHOLD", threshold);
    BindFloat4(effect, "COLOUR0", key);
    BindFloat(effect, "RESULTSCALE", scale);
    return ApplyColourKeyMaskWith(effect, "ApplyColourKeyMask", input, useAlpha, invert, confidence, context);
}

D3D11::RenderTarget* VisionProcessingUtils::ApplyColourKeyMaskHSV(float threshold, D3D11::Texture* input,
                                                                  const float key[4], const float tolerance[3],
                                                                  float scale, int32_t useAlpha, int32_t invert,
                                                                  bool confidence, RenderContext* context)
{
    BaseShader* effect = GetMainEffect();
    if (!effect || !input) return nullptr;
    float hsv[4];
    // The HSV form differs from ApplyColourKeyMask in the converted key, the tolerance and the
    // technique; the passes that follow are shared.
    KeyHSV(key, hsv);
    BindFloat(effect, "THRESHOLD", threshold);
    BindFloat4(effect, "COLOUR0", hsv);
    BindFloat3(effect, "COLOURABSORB", tolerance);
    BindFloat(effect, "RESULTSCALE", scale);
    return ApplyColourKeyMaskWith(effect, "ApplyColourKeyMaskHSV", input, useAlpha, invert, confidence, context);
}

// Draws the mask for both colour-key forms. The callers have already tested effect and input and
// bound the key, so neither pointer is tested here. Without confidence it is one pass; with it,
// two more passes refine the first result. The returned image is the caller's to give back.
D3D11::RenderTarget* VisionProcessingUtils::ApplyColourKeyMaskWith(BaseShader* effect, const char* technique,
                                                                   D3D11::Texture* input, int32_t useAlpha,
                                                                   int32_t invert, bool confidence,
                                                                   RenderContext* context)
{
    D3D11::RenderTarget* keyed = BorrowLike(input);
    if (!keyed) return nullptr;
    keyed->Clear(0, 0, 0, 0);
    // In confidence mode the first pass runs with fixed settings, MODE 1 and no alpha channel,
    // whatever the caller asked for. With invert 0 and useAlpha 1, this pass gets 1 and 0, and the
    // later ones get 0 and 1.
    BindInt(effect, "MODE", confidence ? 1 : invert);
    BindInt(effect, "USEALPHACHANNEL", confidence ? 0 : useAlpha);
    BindImages(effect, input, nullptr);
    DrawPass(effect, keyed, technique, context);
    if (!confidence) return keyed;

    // The sure pixels, then the unsure ones coloured from them.
    BindInt(effect, "MODE", invert);
    // Restores the caller's settings, which the first pass replaced, for the two passes below.
    BindInt(effect, "USEALPHACHANNEL", useAlpha);
    D3D11::RenderTarget* sure = Borrow(input->GetWidth(), input->GetHeight(), Platform::Gpu::FORMAT_R8G8B8A8_UNORM);
    // Borrowed only if the image for the sure pixels was obtained, so testing result alone covers
    // both. If either is missing, the passes are skipped and null is returned.
    D3D11::RenderTarget* result = sure ? BorrowLike(keyed->GetTexture()) : nullptr;
    if (result) {
        BindImages(effect, keyed->GetTexture(), nullptr);
        DrawPass(effect, sure, "ErodeConfidenceAlphaMask", context);
        // The order matters: the first pass writes the sure pixels, and this one reads them next
        // to the keyed image to fill in the rest.
        BindImages(effect, keyed->GetTexture(), sure->GetTexture());
        DrawPass(effect, result, "ExtendMaskConfidenceRGB", context);
    }
    // Both are needed until the last pass has been drawn. They go back on failure too, so only
    // result leaves the function.
    GiveBack(keyed);
    GiveBack(sure);
    return result;
}

// Does nothing for a null effect or a semantic the effect lacks. The value pointer is not tested
// and must hold three floats, which applies to the tolerance and direction arguments passed on to
// it.
void VisionProcessingUtils::BindFloat3(BaseShader* effect, const char* semantic, const float value[3])
{
    if (D3D11::ShaderParam* p = effect ? effect->GetVariableBySemantic(semantic) : nullptr) p->SetFloat3(value);
}

} // namespace Tessarine::Fwd
