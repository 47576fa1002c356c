// The filter operations of VisionProcessingUtils: pyramid levels, blurs,
// morphology, the median, temporal filters and the per-pixel tone
// operations. Each is one or two full-screen passes of the shared effect.
#include "fwd/familybase/VisionProcessingUtils.h"

#include "core/system/LogMessage.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/Texture.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/RenderContext.h"

#include <algorithm>

namespace Tessarine::Fwd {

namespace {

// Skips a semantic that the effect does not have, so a missing parameter is no error here. The
// effect itself must not be null, and values must point to three floats.
void SetFilterFloat3(BaseShader* effect, const char* semantic, const float values[3])
{
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic(semantic)) p->SetFloat3(values);
}

// Passed to the in-place filters' asserts as their source.
constexpr const char* kSource = "VisionProcessingUtils";

// The second inputs some filters read, unbound after the pass so that no
// image stays bound as a texture while it is drawn into later.
const char* const kSecondInputs[] = {"CURRENTDELTATEXTURE", "PREVPYRAMIDTEXTURE", "PALETTETEXTURE", "HISTORYTEXTURE0",
                                     "HISTORYTEXTURE1",     "HISTORYTEXTURE2",    "HISTORYTEXTURE3"};

// Indexed by the kernel argument of Erode, in the same order as the dilate table below. The two
// must stay in step, because the open and close operations use one index for both halves.
const char* const kErodeTechniques[5] = {"Erode", "ErodeHoriz", "ErodeVert", "ErodeDiag", "ErodeCross"};
const char* const kDilateTechniques[5] = {"Dilate", "DilateHoriz", "DilateVert", "DilateDiag", "DilateCross"};
// Indexed by the mode argument of PyrDownsample: mode 0 is the plain filter and mode 2 takes the
// minimum. Reordering the entries changes what existing callers get.
const char* const kDownsampleTechniques[5] = {"PyrDownsample", "PyrDownsamplePoint", "PyrDownsampleMin",
                                              "PyrDownsampleMax", "PyrDownsampleBilinear"};
// Indexed by the mode argument of TemporalFilter, from 0 for the minimum to 3 for the median.
const char* const kTemporalTechniques[4] = {"TemporalMinFilter", "TemporalMaxFilter", "TemporalMeanFilter",
                                            "TemporalMedianFilter"};

// A technique name of a table, or one the effect does not have (the pass
// then draws nothing) for an index outside it.
template <size_t N>
const char* PickTechnique(const char* const (&table)[N], int32_t index)
{
    // N is deduced from the table, so the bound follows the table's length. With the four temporal
    // techniques, index 3 is the last one accepted, while 4 and -1 both take the other branch.
    return index >= 0 && size_t(index) < N ? table[index] : "";
}

} // namespace

// The path that the filters here share. A caller first binds its own parameters and second inputs
// to the shared effect, then this binds the input, draws and unbinds. It returns the target it was
// given, or a borrowed one that the caller then has to give back. It returns null when the effect
// or the input is missing or nothing could be borrowed.
D3D11::RenderTarget* VisionProcessingUtils::FilterPass(D3D11::RenderTarget* target, D3D11::Texture* input,
                                                       const char* technique, RenderContext* context, int32_t width,
                                                       int32_t height, Format format)
{
    BaseShader* effect = GetMainEffect();
    if (!effect || !input) return nullptr;
    // Width, height and format count only when no target is passed; a given target keeps its own.
    // Zero for one of them means the input's value, so 0, 0 and a format changes the format alone,
    // as ConvertRGBToHSV does.
    if (!target)
        target = Borrow(width > 0 ? width : int32_t(input->GetWidth()),
                        height > 0 ? height : int32_t(input->GetHeight()),
                        format != Format(0) ? format : input->GetFormat());
    if (!target) return nullptr;
    BindTexture(effect, "INPUTTEXTURE", input);
    DrawPass(effect, target, technique, context);
    // Direct3D 11 does not let one resource be shader input and render target at once.
    // SmoothInPlace draws its second pass into the very image that its first pass read, so the
    // input has to be released here.
    BindTexture(effect, "INPUTTEXTURE", nullptr);
    // All seven are cleared whichever filter ran, so filters need no cleanup of their own. It also
    // means a second input lasts for one pass only and must be bound again before the next.
    for (const char* semantic : kSecondInputs) BindTexture(effect, semantic, nullptr);
    return target;
}

// Runs a two-pass filter through a borrowed image. The input is read by the first pass alone, so
// target may be the render target that owns the input. With a null target the result is borrowed
// and passes to the caller.
D3D11::RenderTarget* VisionProcessingUtils::SeparablePasses(D3D11::Texture* input, D3D11::RenderTarget* target,
                                                            const char* first, const char* second,
                                                            RenderContext* context)
{
    // No size or format is given, so the temporary matches the input in both.
    D3D11::RenderTarget* temporary = FilterPass(nullptr, input, first, context);
    if (!temporary) return nullptr;
    D3D11::RenderTarget* result = FilterPass(target, temporary->GetTexture(), second, context);
    // Given back only after the second pass has read it, and also when that pass returned null.
    GiveBack(temporary);
    return result;
}

// Halves each side, rounding down, and draws into a borrowed image of the input's format. A mode
// outside the technique table selects no filter.
D3D11::RenderTarget* VisionProcessingUtils::PyrDownsample(D3D11::Texture* input, RenderContext* context, int32_t mode)
{
    // The size is read from the input before FilterPass can test it, so null has to be caught
    // here.
    if (!input) return nullptr;
    // A 5 by 1 image becomes 2 by 1. Without the lower limit, 1 >> 1 would pass 0, which
    // FilterPass takes as a request for the input's own height and not as a size.
    return FilterPass(nullptr, input, PickTechnique(kDownsampleTechniques, mode), context,
                      std::max(int32_t(input->GetWidth() >> 1), 1), std::max(int32_t(input->GetHeight() >> 1), 1));
}

// Doubles each side exactly, so it does not undo PyrDownsample for odd sizes: 5 goes down to 2 and
// comes back as 4.
D3D11::RenderTarget* VisionProcessingUtils::PyrUpsample(D3D11::Texture* input, RenderContext* context)
{
    if (!input) return nullptr;
    return FilterPass(nullptr, input, "PyrUpsample", context, int32_t(input->GetWidth() * 2),
                      int32_t(input->GetHeight() * 2));
}

// Without a target the smoothed image is borrowed and the caller gives it back; with one, that
// same target is returned.
D3D11::RenderTarget* VisionProcessingUtils::Smooth(D3D11::Texture* input, RenderContext* context,
                                                   D3D11::RenderTarget* target)
{
    return SeparablePasses(input, target, "SmoothX", "SmoothY", context);
}

// The target is both source and destination. This works because SeparablePasses puts the
// horizontal result into a temporary before anything is written to the target.
void VisionProcessingUtils::SmoothInPlace(D3D11::RenderTarget* target, RenderContext* context)
{
    if (!target) return;
    D3D11::RenderTarget* rt = Smooth(target->GetTexture(), context, target);
    // The second pass returns the target it was handed, so a different value means that a pass
    // failed, for example because there was no effect or no temporary image.
    TESS_ASSERT(rt == target, kSource);
}

D3D11::RenderTarget* VisionProcessingUtils::DirectBlur(D3D11::Texture* input, RenderContext* context)
{
    return SeparablePasses(input, nullptr, "DirectBlurX", "DirectBlurY", context);
}

// Common part of Erode and Dilate, which differ only in the table they pass. The array parameter
// is really a pointer, so its length is not checked: a table must have at least the five entries
// that the kernel test allows.
D3D11::RenderTarget* VisionProcessingUtils::Morphology(D3D11::Texture* input, D3D11::RenderTarget* target,
                                                       float blendAmount, int32_t kernel,
                                                       const char* const techniques[5], RenderContext* context)
{
    BaseShader* effect = GetMainEffect();
    if (!input || !effect) return nullptr;
    // Bound before the pass because the draw reads the parameters of the shared effect. The null
    // test on the effect above is needed for this call, not for FilterPass, which makes its own.
    BindFloat(effect, "BLENDAMOUNT", blendAmount);
    return FilterPass(target, input, kernel >= 0 && kernel < 5 ? techniques[kernel] : "", context);
}

D3D11::RenderTarget* VisionProcessingUtils::Erode(D3D11::Texture* input, RenderContext* context,
                                                  D3D11::RenderTarget* target, float blendAmount, int32_t kernel)
{
    return Morphology(input, target, blendAmount, kernel, kErodeTechniques, context);
}

D3D11::RenderTarget* VisionProcessingUtils::Dilate(D3D11::Texture* input, RenderContext* context,
                                                   D3D11::RenderTarget* target, float blendAmount, int32_t kernel)
{
    return Morphology(input, target, blendAmount, kernel, kDilateTechniques, context);
}

// Dilation followed by erosion, which fills dark gaps smaller than the kernel and roughly keeps
// the outline of larger shapes. The opposite order is MorphologicalOpen.
void VisionProcessingUtils::MorphologicalClose(D3D11::RenderTarget* target, RenderContext* context)
{
    if (!target) return;
    // The first half goes to a borrowed image, since the target cannot be read and written in one
    // pass. If it fails, the target is left as it was. Kernel 0 picks the first entry of each
    // table, so both halves use matching shapes.
    D3D11::RenderTarget* dilated = Dilate(target->GetTexture(), context, nullptr, 1.0f, 0);
    if (!dilated) return;
    D3D11::RenderTarget* erodedTarget = Erode(dilated->GetTexture(), context, target, 1.0f, 0);
    GiveBack(dilated);
    TESS_ASSERT(erodedTarget == target, kSource);
}

// Erosion followed by dilation, which removes bright specks smaller than the kernel. Memory and
// failure work as in MorphologicalClose, with the eroded image as the temporary.
void VisionProcessingUtils::MorphologicalOpen(D3D11::RenderTarget* target, RenderContext* context)
{
    if (!target) return;
    D3D11::RenderTarget* eroded = Erode(target->GetTexture(), context, nullptr, 1.0f, 0);
    if (!eroded) return;
    D3D11::RenderTarget* dilatedTarget = Dilate(eroded->GetTexture(), context, target, 1.0f, 0);
    GiveBack(eroded);
    TESS_ASSERT(dilatedTarget == target, kSource);
}

D3D11::RenderTarget* VisionProcessingUtils::DilateVelocities(D3D11::Texture* velocities, RenderContext* context)
{
    BaseShader* effect = GetMainEffect();
    if (!velocities || !effect) return nullptr;
    // The velocities are bound in two slots, here and as the main input in FilterPass, which
    // releases both after the draw.
    BindTexture(effect, "CURRENTDELTATEXTURE", velocities);
    return FilterPass(nullptr, velocities, "DilateVelocities", context);
}

D3D11::RenderTarget* VisionProcessingUtils::MedianFilter3x3(float blendAmount, D3D11::Texture* input,
                                                            RenderContext* context)
{
    BaseShader* effect = GetMainEffect();
    if (!input || !effect) return nullptr;
    BindFloat(effect, "BLENDAMOUNT", blendAmount);
    return FilterPass(nullptr, input, "MedianFilter3x3", context);
}

// Filters the current image together with earlier ones. The history array may be null, and so may
// its entries; the caller keeps ownership of the images. The result is borrowed, with the input's
// size and format.
D3D11::RenderTarget* VisionProcessingUtils::TemporalFilter(D3D11::Texture* input,
                                                           D3D11::Texture* const history[kHistoryImages],
                                                           int32_t frameCount, int32_t mode, RenderContext* context)
{
    static const char* const kHistory[kHistoryImages] = {"HISTORYTEXTURE0", "HISTORYTEXTURE1", "HISTORYTEXTURE2",
                                                         "HISTORYTEXTURE3"};
    BaseShader* effect = GetMainEffect();
    if (!input || !effect) return nullptr;
    // Every slot is written, with null where there is no image, so the bindings follow this call's
    // arguments alone.
    for (int32_t i = 0; i < kHistoryImages; ++i) BindTexture(effect, kHistory[i], history ? history[i] : nullptr);
    // A count of 0 or less becomes 1, and one above kHistoryImages is cut to it, so the shader is
    // not told of more history than there are slots.
    BindInt(effect, "KERNELWIDTH", std::clamp(frameCount, 1, kHistoryImages));
    return FilterPass(nullptr, input, PickTechnique(kTemporalTechniques, mode), context);
}

D3D11::RenderTarget* VisionProcessingUtils::BitCrush(float levels, D3D11::Texture* input, RenderContext* context,
                                                     float blendAmount)
{
    BaseShader* effect = GetMainEffect();
    if (!input || !effect) return nullptr;
    // Levels travel in THRESHOLD, a parameter other filters use for real thresholds. The limit
    // keeps the value at 1 or more: 0.25 is passed as 1.
    BindFloat(effect, "THRESHOLD", std::max(levels, 1.0f));
    BindFloat(effect, "BLENDAMOUNT", blendAmount);
    return FilterPass(nullptr, input, "BitCrush", context);
}

D3D11::RenderTarget* VisionProcessingUtils::Greyscale(float scale, D3D11::Texture* input, RenderContext* context,
                                                      float threshold)
{
    // Tested before borrowing, because GreyscaleToTarget returns nothing and could not report that
    // the borrowed image was never drawn.
    if (!GetMainEffect()) return nullptr;
    D3D11::RenderTarget* target = BorrowLike(input);
    if (target) GreyscaleToTarget(target, input, context, scale, threshold);
    return target;
}

// Draws into an image the caller already owns. With a missing target, input or effect it returns
// without touching the target.
void VisionProcessingUtils::GreyscaleToTarget(D3D11::RenderTarget* target, D3D11::Texture* input,
                                              RenderContext* context, float scale, float threshold)
{
    BaseShader* effect = GetMainEffect();
    if (!target || !input || !effect) return;
    BindFloat(effect, "RESULTSCALE", scale);
    BindFloat(effect, "THRESHOLD", threshold);
    FilterPass(target, input, "Greyscale", context);
}

D3D11::RenderTarget* VisionProcessingUtils::ThresholdProcess(D3D11::Texture* input, RenderContext* context,
                                                             float threshold, float softness, float exponent,
                                                             int32_t mode, bool mask, float blendAmount)
{
    BaseShader* effect = GetMainEffect();
    if (!input || !effect) return nullptr;
    BindFloat(effect, "THRESHOLD", threshold);
    // The effect's parameters are shared between techniques and their names do not follow the
    // arguments: MINIMUMDISTANCE carries the softness here and the offset in Recolour, while
    // RESULTSCALE carries an exponent here and a scale there. Each filter therefore has to bind
    // its own values before drawing.
    BindFloat(effect, "MINIMUMDISTANCE", softness);
    BindFloat(effect, "RESULTSCALE", exponent);
    BindInt(effect, "MODE", mode);
    BindUInt(effect, "MASKBLENDMODE", mask ? 1u : 0u);
    BindFloat(effect, "BLENDAMOUNT", blendAmount);
    return FilterPass(nullptr, input, "ThresholdProcess", context);
}

D3D11::RenderTarget* VisionProcessingUtils::Recolour(D3D11::Texture* input, D3D11::Texture* palette,
                                                     RenderContext* context, float scale, float offset,
                                                     float blendAmount)
{
    BaseShader* effect = GetMainEffect();
    if (!input || !effect) return nullptr;
    BindTexture(effect, "PALETTETEXTURE", palette);
    BindFloat(effect, "RESULTSCALE", scale);
    BindFloat(effect, "MINIMUMDISTANCE", offset);
    BindFloat(effect, "BLENDAMOUNT", blendAmount);
    return FilterPass(nullptr, input, "Recolour", context);
}

D3D11::RenderTarget* VisionProcessingUtils::ConvertRGBToHSV(D3D11::Texture* input, RenderContext* context)
{
    // The two zeros keep the input's size. Only the format is forced, to four 8-bit channels that
    // store 0 to 1, whatever the input's format was.
    return FilterPass(nullptr, input, "ConvertRGBToHSV", context, 0, 0, Platform::Gpu::FORMAT_R8G8B8A8_UNORM);
}

D3D11::RenderTarget* VisionProcessingUtils::GenerateNormalMap(D3D11::Texture* input, RenderContext* context,
                                                              float scale, const float normalScale[3])
{
    BaseShader* effect = GetMainEffect();
    if (!input || !effect) return nullptr;
    BindFloat(effect, "RESULTSCALE", scale);
    // Used when the caller passes no normalScale. It is bound explicitly, so a scale from an
    // earlier call cannot carry over.
    const float unit[3] = {1.0f, 1.0f, 1.0f};
    SetFilterFloat3(effect, "NORMALSCALE", normalScale ? normalScale : unit);
    return FilterPass(nullptr, input, "GenerateNormalMap", context, 0, 0, Platform::Gpu::FORMAT_R8G8B8A8_UNORM);
}

D3D11::RenderTarget* VisionProcessingUtils::FrameDifference(D3D11::Texture* input, D3D11::Texture* previous,
                                                            RenderContext* context, float scale, bool positiveOnly)
{
    BaseShader* effect = GetMainEffect();
    if (!input || !effect) return nullptr;
    // The earlier image uses the slot that holds motion in FlowPass. It has to be bound again for
    // each call, because FilterPass clears it.
    BindTexture(effect, "CURRENTDELTATEXTURE", previous);
    BindFloat(effect, "RESULTSCALE", scale);
    BindInt(effect, "MODE", positiveOnly ? 1 : 0);
    return FilterPass(nullptr, input, "FrameDifference", context);
}

D3D11::RenderTarget* VisionProcessingUtils::DifferenceWeightAlpha(float alpha, D3D11::Texture* input,
                                                                  D3D11::Texture* previous, RenderContext* context)
{
    BaseShader* effect = GetMainEffect();
    if (!input || !effect) return nullptr;
    BindTexture(effect, "CURRENTDELTATEXTURE", previous);
    BindFloat(effect, "ALPHA", alpha);
    return FilterPass(nullptr, input, "DifferenceWeightAlpha", context);
}

// Common part of Retime and MotionBlur, which differ in technique. The previous image and the flow
// go to separate slots, and FilterPass releases both after drawing.
D3D11::RenderTarget* VisionProcessingUtils::FlowPass(D3D11::Texture* input, D3D11::Texture* previous,
                                                     D3D11::Texture* flow, float alpha, const char* technique,
                                                     RenderContext* context)
{
    BaseShader* effect = GetMainEffect();
    if (!input || !effect) return nullptr;
    BindTexture(effect, "PREVPYRAMIDTEXTURE", previous);
    BindTexture(effect, "CURRENTDELTATEXTURE", flow);
    BindFloat(effect, "ALPHA", alpha);
    return FilterPass(nullptr, input, technique, context);
}

D3D11::RenderTarget* VisionProcessingUtils::Retime(D3D11::Texture* input, D3D11::Texture* previous,
                                                   D3D11::Texture* flow, float alpha, RenderContext* context)
{
    return FlowPass(input, previous, flow, alpha, "Retime", context);
}

D3D11::RenderTarget* VisionProcessingUtils::MotionBlur(D3D11::Texture* input, D3D11::Texture* previous,
                                                       D3D11::Texture* flow, float alpha, RenderContext* context)
{
    // The value steps by one whenever m_time grows by 1/240, so 0.5 gives 120, and it is 0 without
    // a context. It is bound here because Retime does not set it; a missing effect is only
    // skipped, since FlowPass tests again and returns null.
    if (BaseShader* effect = GetMainEffect())
        BindInt(effect, "BASERANDOMVALUE", int32_t((context ? context->m_time : 0.0f) * 240.0f));
    return FlowPass(input, previous, flow, alpha, "MotionBlur", context);
}

D3D11::RenderTarget* VisionProcessingUtils::DecompressUVAnimation(D3D11::Texture* packed, RenderContext* context,
                                                                  int32_t mode)
{
    BaseShader* effect = GetMainEffect();
    if (!packed || !effect) return nullptr;
    // KERNELWIDTH is also the frame count of TemporalFilter, so it has to be set on each call and
    // not just once.
    BindInt(effect, "KERNELWIDTH", 8);
    BindInt(effect, "MODE", mode);
    // Keeps the packed image's size but widens the result to four 32-bit floats, 16 bytes a pixel,
    // so decoded values are not limited to 0 to 1.
    return FilterPass(nullptr, packed, "DecompressUVAnimation", context, 0, 0,
                      Platform::Gpu::FORMAT_R32G32B32A32_FLOAT);
}

} // namespace Tessarine::Fwd
