// The colour-key, depth-key and mask operations of VisionProcessingUtils.
#include "fwd/video/VisionProcessingUtils.h"

#include "core/math/Matrix44.h"
#include "fwd/video/VisionProcessingPasses.h"

namespace Tessarine::Fwd {

using namespace VisionPasses;

namespace {

// Depth windows from sliders of 0 to 1, as normalised raw depth.
float FirstGenerationWindow(float slider) { return (slider * 32000.0f + 3200.0f) / 32767.0f; }
// A slider of 0.5 gives 4000 / 32767, about 0.122, and 1 gives about 0.244. The first-generation
// window above runs from about 0.098 to 1.074, so the same slider stands for a different depth on
// each sensor.
float SecondGenerationWindow(float slider) { return slider * 8000.0f / 32767.0f; }

} // namespace

// The operations here draw straight to their target and do not go through FilterPass, so one that
// binds an extra texture has to unbind it itself. The returned target is borrowed, and the caller
// has to give it back. EDGETHRESHOLD carries the softness here and the far limit in the depth
// operations, so it is set on each call.
D3D11::RenderTarget* VisionProcessingUtils::ColourKey(D3D11::Texture* input, RenderContext*, float threshold,
                                                      float softness, const float key[4], const float replacement[4],
                                                      bool mask, float blendAmount)
{
    if (!input || !Acquire()) return nullptr;
    D3D11::RenderTarget* target = BorrowLike(input);
    if (!target) return nullptr;
    m_effect->SetFloat("THRESHOLD", threshold);
    m_effect->SetFloat("EDGETHRESHOLD", softness);
    SetFloat4(m_effect, "COLOUR0", key);
    SetFloat4(m_effect, "COLOUR1", replacement);
    m_effect->SetInt("MODE", mask ? 1 : 0);
    m_effect->SetFloat("BLENDAMOUNT", blendAmount);
    Bind(input, nullptr);
    Draw(target, "ColourKey");
    return target;
}

D3D11::RenderTarget* VisionProcessingUtils::ColourKeyHSV(D3D11::Texture* input, RenderContext*, float threshold,
                                                         const float tolerance[3], const float key[4],
                                                         const float replacement[4], bool mask, float blendAmount)
{
    if (!input || !Acquire()) return nullptr;
    D3D11::RenderTarget* target = BorrowLike(input);
    if (!target) return nullptr;
    float hsv[4];
    // The key is converted once on the CPU, so COLOUR0 holds HSV for this technique and plain key
    // values for ColourKey. The replacement colour is passed on unconverted.
    RGBToHSV(key, hsv);
    SetFloat4(m_effect, "COLOUR0", hsv);
    SetFloat3(m_effect, "COLOURABSORB", tolerance);
    m_effect->SetFloat("THRESHOLD", threshold);
    SetFloat4(m_effect, "COLOUR1", replacement);
    m_effect->SetInt("MODE", mask ? 1 : 0);
    m_effect->SetFloat("BLENDAMOUNT", blendAmount);
    Bind(input, nullptr);
    Draw(target, "ColourKeyHSV");
    return target;
}

D3D11::RenderTarget* VisionProcessingUtils::DepthToLuminance(D3D11::Texture* input, D3D11::Texture* depth,
                                                             RenderContext*, float nearValue, float farValue,
                                                             float exponent, bool invert)
{
    if (!input || !Acquire()) return nullptr;
    D3D11::RenderTarget* target = Borrow(input->GetWidth(), input->GetHeight(), Platform::Gpu::FORMAT_R8G8B8A8_UNORM);
    if (!target) return nullptr;
    m_effect->SetTexture("DEPTHFLOATTEXTURE", depth);
    m_effect->SetFloat("THRESHOLD", nearValue);
    m_effect->SetFloat("EDGETHRESHOLD", farValue);
    m_effect->SetFloat("RESULTSCALE", exponent);
    m_effect->SetInt("MODE", invert ? 1 : 0);
    Bind(input, nullptr);
    Draw(target, "DepthToLuminance");
    // Direct3D 11 does not let a resource be read and drawn to at once, so the depth is unbound as
    // soon as the pass has used it. A later pass may want to draw into it.
    m_effect->SetTexture("DEPTHFLOATTEXTURE", nullptr);
    return target;
}

D3D11::RenderTarget* VisionProcessingUtils::KinectColourKey(D3D11::RenderTarget*& outDepth, D3D11::Texture* colour,
                                                            D3D11::Texture* depth, D3D11::Texture* edges,
                                                            float nearValue, float farValue, int32_t mode,
                                                            bool useAlpha, RenderContext*)
{
    // Cleared before the first return, so the caller does not see an old pointer. It stays null
    // for a depth input and whenever the keying pass does not run.
    outDepth = nullptr;
    if (!colour || !Acquire()) return nullptr;
    m_effect->SetTexture("DEPTHFLOATTEXTURE", depth);
    m_effect->SetFloat("THRESHOLD", nearValue);
    m_effect->SetFloat("EDGETHRESHOLD", farValue);
    m_effect->SetInt("MODE", mode);
    m_effect->SetInt("USEALPHACHANNEL", useAlpha ? 1 : 0);
    D3D11::RenderTarget* result = nullptr;
    // The format of the colour argument picks the job. R32_FLOAT gets a single growing pass and no
    // outDepth. Other formats are keyed against the depth, and without a depth image the result
    // stays null.
    if (colour->GetFormat() == Platform::Gpu::FORMAT_R32_FLOAT) {
        // A depth image: its nearest depth grown along the rays.
        result = BorrowLike(colour);
        if (result) {
            Bind(colour, edges);
            Draw(result, "GrowColourKeyDepth");
        }
    } else if (depth) {
        D3D11::RenderTarget* keyed = BorrowLike(colour);
        // Both targets take the size of the colour image, because render targets drawn together
        // must agree in size. Their formats may differ, so this one keeps that of the depth.
        D3D11::RenderTarget* keyedDepth = Borrow(colour->GetWidth(), colour->GetHeight(), depth->GetFormat());
        D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
        D3D11::RenderTarget* both[2] = {keyed, keyedDepth};
        // Draw takes a single target, so the pair is pushed by hand and the full-screen pass is
        // drawn directly. The pop runs only after a push that succeeded. If a test fails, both
        // targets are returned below and the result stays null.
        if (keyed && keyedDepth && device && device->PushRenderTargets(both, 2, nullptr, false)) {
            Bind(colour, edges);
            m_effect->DrawFullScreen("KinectColourKey");
            device->PopRenderTargets();
            // Ownership passes to the caller here. Setting the locals to null keeps the Return
            // calls below from giving back targets that the caller now holds.
            outDepth = keyedDepth;
            keyedDepth = nullptr;
            result = keyed;
            keyed = nullptr;
        }
        Return(keyed);
        Return(keyedDepth);
        // With useAlpha the keyed image is returned as it is. Otherwise it is grown into another
        // target, since the pass reads the first one, and the first is returned only after that
        // draw. If no target can be borrowed, the ungrown image is kept, so this step cannot turn
        // a success into a failure. The depth in outDepth is not grown.
        if (result && !useAlpha) {
            if (D3D11::RenderTarget* grown = BorrowLike(result->GetTexture())) {
                Bind(result->GetTexture(), edges);
                Draw(grown, "GrowColourKey");
                Return(result);
                result = grown;
            }
        }
    }
    // Both branches end here, so the depth, colour and edge images are unbound whether or not a
    // result was made.
    m_effect->SetTexture("DEPTHFLOATTEXTURE", nullptr);
    Bind(nullptr, nullptr);
    return result;
}

void VisionProcessingUtils::DepthColourKey(D3D11::RenderTarget* target, D3D11::Texture* colour, D3D11::Texture* depth,
                                           float nearValue, float farValue, float scale, const float sampleOffset[2],
                                           RenderContext*)
{
    if (!target || !Acquire()) return;
    // Colour may be null, and the depth then supplies the size to centre.
    const D3D11::Texture* image = colour ? colour : depth;
    if (image) {
        // Half the difference in size centres the image: 512 pixels in a target of 640 give 64,
        // and 640 in a target of 512 give -64. The casts keep the subtraction signed, so an image
        // larger than the target yields a negative offset.
        m_effect->SetInt("SOURCEOFFSETX", (int32_t(target->GetWidth()) - int32_t(image->GetWidth())) >> 1);
        m_effect->SetInt("SOURCEOFFSETY", (int32_t(target->GetHeight()) - int32_t(image->GetHeight())) >> 1);
    }
    m_effect->SetTexture("DEPTHFLOATTEXTURE", depth);
    m_effect->SetFloat("THRESHOLD", nearValue);
    m_effect->SetFloat("EDGETHRESHOLD", farValue);
    // A scale of 0.01 reaches the shader as 5. CopyKinect uses the same factor, so a scale means
    // the same in both, and a change to one has to be made in the other.
    m_effect->SetFloat("RESULTSCALE", scale * 500.0f);
    SetFloat2(m_effect, "COLOURSAMPLEOFFSET", sampleOffset);
    Bind(colour, nullptr);
    Draw(target, "DepthColourKey");
    m_effect->SetTexture("DEPTHFLOATTEXTURE", nullptr);
}

void VisionProcessingUtils::FillHolesKinect(D3D11::RenderTarget* target, D3D11::Texture* rawDepth, RenderContext*)
{
    if (!target || !rawDepth || !Acquire()) return;
    // Raw depth has its own slot, DEPTHIMAGETEXTURE, here and in the two copy operations below.
    // The keying operations above use DEPTHFLOATTEXTURE.
    m_effect->SetTexture("DEPTHIMAGETEXTURE", rawDepth);
    Draw(target, "FillHolesKinect");
    m_effect->SetTexture("DEPTHIMAGETEXTURE", nullptr);
}

void VisionProcessingUtils::CopyKinect(D3D11::RenderTarget* target, D3D11::Texture* colour, D3D11::Texture* rawDepth,
                                       float nearSlider, float farSlider, bool secondGeneration, float scale,
                                       float depthScale, const float sampleOffset[2], D3D11::Texture* remap,
                                       RenderContext*)
{
    if (!target || !rawDepth || !Acquire()) return;
    // The generation decides how a slider is read: 0.5 becomes about 0.586 for the first and 0.122
    // for the second. The values are not clamped, so a first-generation slider of 1 ends above 1.
    const float nearValue = secondGeneration ? SecondGenerationWindow(nearSlider) : FirstGenerationWindow(nearSlider);
    const float farValue = secondGeneration ? SecondGenerationWindow(farSlider) : FirstGenerationWindow(farSlider);
    // The raw depth was tested above, so image cannot be null here, unlike in DepthColourKey.
    const D3D11::Texture* image = colour ? colour : rawDepth;
    m_effect->SetTexture("DEPTHIMAGETEXTURE", rawDepth);
    m_effect->SetTexture("MOTIONVECTORTEXTURE", remap);
    m_effect->SetFloat("THRESHOLD", nearValue);
    m_effect->SetFloat("EDGETHRESHOLD", farValue);
    m_effect->SetFloat("RESULTSCALE", scale * 500.0f);
    m_effect->SetFloat("KINECTDEPTHSCALE", depthScale);
    m_effect->SetInt("SOURCEOFFSETX", (int32_t(target->GetWidth()) - int32_t(image->GetWidth())) >> 1);
    m_effect->SetInt("SOURCEOFFSETY", (int32_t(target->GetHeight()) - int32_t(image->GetHeight())) >> 1);
    SetFloat2(m_effect, "COLOURSAMPLEOFFSET", sampleOffset);
    Bind(colour, nullptr);
    // The remap texture changes the technique only for the second generation. For the first it is
    // bound, but the choice stays CopyKinect.
    Draw(target, !secondGeneration ? "CopyKinect" : remap ? "CopyRemapKinect2" : "CopyKinect2");
    m_effect->SetTexture("DEPTHIMAGETEXTURE", nullptr);
    m_effect->SetTexture("MOTIONVECTORTEXTURE", nullptr);
}

void VisionProcessingUtils::CopyKinectDepth(D3D11::RenderTarget* target, D3D11::Texture* rawDepth,
                                            bool secondGeneration, float depthScale, RenderContext*)
{
    if (!target || !rawDepth || !Acquire()) return;
    m_effect->SetTexture("DEPTHIMAGETEXTURE", rawDepth);
    m_effect->SetFloat("KINECTDEPTHSCALE", depthScale);
    m_effect->SetInt("SOURCEOFFSETX", (int32_t(target->GetWidth()) - int32_t(rawDepth->GetWidth())) >> 1);
    m_effect->SetInt("SOURCEOFFSETY", (int32_t(target->GetHeight()) - int32_t(rawDepth->GetHeight())) >> 1);
    Draw(target, secondGeneration ? "CopyKinectDepth2" : "CopyKinectDepth");
    m_effect->SetTexture("DEPTHIMAGETEXTURE", nullptr);
}

void VisionProcessingUtils::KinectSurfaceMask(D3D11::RenderTarget* target, D3D11::Texture* colour,
                                              D3D11::Texture* depth, const Core::Matrix44& box,
                                              const float direction[3], float exponent, RenderContext*)
{
    if (!target || !depth || !Acquire()) return;
    // The inverse takes a point from the space that box maps into back to the box's own space, so
    // box has to be invertible.
    const Core::Matrix44 inverse = Core::MatrixInverse(nullptr, box);
    // The step of one texel in texture coordinates: 640 by 480 gives about 0.00156 and 0.00208. It
    // comes from the depth, which is required here, while colour is not tested.
    const float texel[2] = {1.0f / float(depth->GetWidth()), 1.0f / float(depth->GetHeight())};
    m_effect->SetTexture("DEPTHFLOATTEXTURE", depth);
    SetFloat3(m_effect, "SURFACEDIR", direction);
    if (D3D11::ShaderParam* p = m_effect->GetVariableBySemantic("VIDEOTRANSFORM")) p->SetMatrix(inverse);
    m_effect->SetFloat("RESULTSCALE", exponent);
    SetFloat2(m_effect, "INVTEXTURESIZE", texel);
    Bind(colour, nullptr);
    Draw(target, "KinectSurfaceMask");
    m_effect->SetTexture("DEPTHFLOATTEXTURE", nullptr);
}

D3D11::RenderTarget* VisionProcessingUtils::ApplyRegionMask(D3D11::Texture* input,
                                                            Scenegraph::Region2DNode* const* regions, int32_t count,
                                                            bool invert, int32_t useAlpha, uint32_t maskBlendMode,
                                                            RenderContext*)
{
    if (!input || !Acquire()) return nullptr;
    D3D11::RenderTarget* target = BorrowLike(input);
    if (!target) return nullptr;
    // A borrowed target can still hold an earlier image. The clear leaves transparent black in
    // each pixel that the technique does not write.
    target->Clear(0, 0, 0, 0);
    SetRegionConstants(regions, count);
    m_effect->SetInt("USEALPHACHANNEL", useAlpha);
    m_effect->SetInt("MODE", invert ? 1 : 0);
    SetUInt(m_effect, "MASKBLENDMODE", maskBlendMode);
    Bind(input, nullptr);
    Draw(target, "ApplyRegionMask");
    return target;
}

D3D11::RenderTarget* VisionProcessingUtils::ApplyRegionMaskErode(D3D11::Texture* input,
                                                                 Scenegraph::Region2DNode* const* regions,
                                                                 int32_t count, int32_t useAlpha, float edgeWidth,
                                                                 float threshold, const float key[4],
                                                                 const float secondKey[4], int32_t mode,
                                                                 uint32_t maskBlendMode, float scale, RenderContext*)
{
    if (!input || !Acquire()) return nullptr;
    D3D11::RenderTarget* target = BorrowLike(input);
    if (!target) return nullptr;
    target->Clear(0, 0, 0, 0);
    SetRegionConstants(regions, count);
    m_effect->SetInt("USEALPHACHANNEL", useAlpha);
    m_effect->SetFloat("MINIMUMDISTANCE", edgeWidth);
    m_effect->SetFloat("THRESHOLD", threshold);
    SetFloat4(m_effect, "COLOUR0", key);
    SetFloat4(m_effect, "COLOUR1", secondKey);
    // MODE takes the caller's number as it is, where ApplyRegionMask reduces it to an invert flag
    // of 0 or 1.
    m_effect->SetInt("MODE", mode);
    SetUInt(m_effect, "MASKBLENDMODE", maskBlendMode);
    m_effect->SetFloat("RESULTSCALE", scale);
    Bind(input, nullptr);
    Draw(target, "ApplyRegionMaskErode");
    return target;
}

D3D11::RenderTarget* VisionProcessingUtils::CombineDepthAndLumaMasks(D3D11::Texture* input, D3D11::Texture* edges,
                                                                     D3D11::Texture* depthMask, float nearValue,
                                                                     float farValue, RenderContext*)
{
    if (!input || !Acquire()) return nullptr;
    D3D11::RenderTarget* target = Borrow(input->GetWidth(), input->GetHeight(), Platform::Gpu::FORMAT_R8G8B8A8_UNORM);
    if (!target) return nullptr;
    // Bind has room for the input and the edges only, so the depth mask goes to a slot of its own.
    // It is unbound by hand after the draw, as FilterPass does not run here.
    m_effect->SetTexture("CURRENTDELTATEXTURE", depthMask);
    m_effect->SetFloat("THRESHOLD", nearValue);
    m_effect->SetFloat("EDGETHRESHOLD", farValue);
    Bind(input, edges);
    Draw(target, "CombineDepthAndLumaMasks");
    m_effect->SetTexture("CURRENTDELTATEXTURE", nullptr);
    return target;
}

D3D11::RenderTarget* VisionProcessingUtils::ApplyColourKeyMask(float threshold, D3D11::Texture* input,
                                                               const float key[4], float scale, int32_t useAlpha,
                                                               int32_t invert, bool confidence, RenderContext* context)
{
    // The test and Acquire stand here and not in ApplyColourKeyMaskWith, because the parameters
    // are written to m_effect before that call.
    if (!input || !Acquire()) return nullptr;
    m_effect->SetFloat("THRESHOLD", threshold);
    SetFloat4(m_effect, "COLOUR0", key);
    m_effect->SetFloat("RESULTSCALE", scale);
    return ApplyColourKeyMaskWith("ApplyColourKeyMask", input, useAlpha, invert, confidence, context);
}

D3D11::RenderTarget* VisionProcessingUtils::ApplyColourKeyMaskHSV(float threshold, D3D11::Texture* input,
                                                                  const float key[4], const float tolerance[3],
                                                                  float scale, int32_t useAlpha, int32_t invert,
                                                                  bool confidence, RenderContext* context)
{
    if (!input || !Acquire()) return nullptr;
    float hsv[4];
    RGBToHSV(key, hsv);
    m_effect->SetFloat("THRESHOLD", threshold);
    SetFloat4(m_effect, "COLOUR0", hsv);
    SetFloat3(m_effect, "COLOURABSORB", tolerance);
    m_effect->SetFloat("RESULTSCALE", scale);
    return ApplyColourKeyMaskWith("ApplyColourKeyMaskHSV", input, useAlpha, invert, confidence, context);
}

// Relies on its callers to have tested the input, acquired the effect and set the threshold, key
// and scale. Without confidence it is a single pass. With it there are three: key the image, erode
// it to the sure pixels, then extend those into the result. Either way one borrowed target goes to
// the caller, or null on failure.
D3D11::RenderTarget* VisionProcessingUtils::ApplyColourKeyMaskWith(const char* technique, D3D11::Texture* input,
                                                                   int32_t useAlpha, int32_t invert, bool confidence,
                                                                   RenderContext*)
{
    D3D11::RenderTarget* keyed = BorrowLike(input);
    if (!keyed) return nullptr;
    keyed->Clear(0, 0, 0, 0);
    // With confidence the first pass runs on fixed settings, and the caller's invert and useAlpha
    // wait for the later passes. For invert 0 and useAlpha 1, MODE and USEALPHACHANNEL are 1 and 0
    // now, then 0 and 1.
    m_effect->SetInt("MODE", confidence ? 1 : invert);
    m_effect->SetInt("USEALPHACHANNEL", confidence ? 0 : useAlpha);
    Bind(input, nullptr);
    Draw(keyed, technique);
    if (!confidence) return keyed;

    // The sure pixels, then the unsure ones coloured from them.
    m_effect->SetInt("MODE", invert);
    m_effect->SetInt("USEALPHACHANNEL", useAlpha);
    D3D11::RenderTarget* sure = Borrow(input->GetWidth(), input->GetHeight(), Platform::Gpu::FORMAT_R8G8B8A8_UNORM);
    // Borrowed only if sure was, so the test of result below covers both targets.
    D3D11::RenderTarget* result = sure ? BorrowLike(keyed->GetTexture()) : nullptr;
    if (result) {
        Bind(keyed->GetTexture(), nullptr);
        Draw(sure, "ErodeConfidenceAlphaMask");
        // The last pass reads the keyed image beside the sure one, so the eroding draw has to come
        // first and keyed has to stay borrowed until both are done.
        Bind(keyed->GetTexture(), sure->GetTexture());
        Draw(result, "ExtendMaskConfidenceRGB");
    }
    // The intermediate targets go back here even if a borrow failed, so a null result leaves the
    // caller nothing to release.
    Return(keyed);
    Return(sure);
    return result;
}

} // namespace Tessarine::Fwd
