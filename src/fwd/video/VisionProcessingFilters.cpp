// The filter operations of VisionProcessingUtils: pyramid levels, blurs,
// morphology, the median, temporal filters and the per-pixel tone
// operations. Each is one or two full-screen passes of the shared effect.
#include "fwd/video/VisionProcessingUtils.h"

#include "core/system/LogMessage.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/Texture.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/RenderContext.h"

#include <algorithm>

namespace Tessarine::Fwd {

namespace Gpu = Platform::Gpu;

namespace {

constexpr const char* kSource = "VisionProcessingUtils";

// Gives null while no render device exists. FilterPass tests for that, so a caller that got a
// target back from it knows the cache is there.
D3D11::RenderTargetCache* FilterCache()
{
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    return device ? device->GetRenderTargetCache() : nullptr;
}

// A semantic that the effect does not declare is skipped silently. FilterPass passes a null
// texture to unbind a slot.
void SetFilterTexture(BaseShader* effect, const char* semantic, D3D11::Texture* texture)
{
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic(semantic)) p->SetTexture(texture);
}

void SetFilterFloat3(BaseShader* effect, const char* semantic, const float values[3])
{
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic(semantic)) p->SetFloat3(values);
}

void SetFilterUInt(BaseShader* effect, const char* semantic, uint32_t value)
{
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic(semantic)) p->SetUInt(value);
}

// The second inputs some filters read, unbound after the pass so that no
// image stays bound as a texture while it is drawn into later.
const char* const kSecondInputs[] = {"CURRENTDELTATEXTURE", "PREVPYRAMIDTEXTURE", "PALETTETEXTURE",
                                     "HISTORYTEXTURE0",     "HISTORYTEXTURE1",    "HISTORYTEXTURE2",
                                     "HISTORYTEXTURE3"};

// The index is the kernel argument of Erode and Dilate. Both tables keep the same order, so that
// one number names the same shape in each. MorphologicalClose and MorphologicalOpen depend on this
// when they pass 0 to both.
const char* const kErodeTechniques[5] = {"Erode", "ErodeHoriz", "ErodeVert", "ErodeDiag", "ErodeCross"};
const char* const kDilateTechniques[5] = {"Dilate", "DilateHoriz", "DilateVert", "DilateDiag", "DilateCross"};
// Indexed by the mode argument of PyrDownsample, so reordering the names changes what a caller's
// number selects: mode 2 is PyrDownsampleMin, mode 3 PyrDownsampleMax.
const char* const kDownsampleTechniques[5] = {"PyrDownsample", "PyrDownsamplePoint", "PyrDownsampleMin",
                                              "PyrDownsampleMax", "PyrDownsampleBilinear"};
const char* const kTemporalTechniques[4] = {"TemporalMinFilter", "TemporalMaxFilter", "TemporalMeanFilter",
                                            "TemporalMedianFilter"};

// A technique name of a table, or one the effect does not have (the pass
// then draws nothing) for an index outside it.
template <size_t N> const char* PickTechnique(const char* const (&table)[N], int32_t index)
{
    // For a table of four names, index 3 picks the last one, while 4 and -1 both miss.
    return index >= 0 && size_t(index) < N ? table[index] : "";
}

} // namespace

// Runs one pass from input into target and returns the target drawn to, or null if something
// needed could not be had. A target passed in comes back unchanged, so callers can compare the
// two. With a null target, one is borrowed from the cache, and whoever receives it must unlock it,
// as SeparablePasses does with its temporary. Parameters and second inputs have to be set before
// the call, because the draw happens here.
D3D11::RenderTarget* VisionProcessingUtils::FilterPass(D3D11::RenderTarget* target, D3D11::Texture* input,
                                                       const char* technique, int32_t width, int32_t height,
                                                       uint32_t format)
{
    D3D11::RenderTargetCache* cache = FilterCache();
    if (!input || !cache || !Acquire()) return nullptr;
    if (!target) {
        // Zero for width, height or format means the value of the input. ConvertRGBToHSV passes 0,
        // 0 and a format, so only the format is forced. All three are ignored when the caller
        // supplies a target.
        target = cache->GetRenderTarget(width > 0 ? width : int32_t(input->GetWidth()),
                                        height > 0 ? height : int32_t(input->GetHeight()),
                                        format ? Gpu::Format(format) : input->GetFormat(), 1);
        if (!target) return nullptr;
    }
    Bind(input, nullptr);
    Draw(target, technique);
    // The whole list is cleared whichever slots the technique used. A filter that gains a new
    // second input needs its semantic added to kSecondInputs as well.
    for (const char* semantic : kSecondInputs) SetFilterTexture(m_effect, semantic, nullptr);
    return target;
}

// The second pass reads the temporary and not the input, so target may be the very one that owns
// the input texture. SmoothInPlace relies on this. With a null target the result is borrowed and
// has the size and format of the input.
D3D11::RenderTarget* VisionProcessingUtils::SeparablePasses(D3D11::Texture* input, D3D11::RenderTarget* target,
                                                            const char* first, const char* second)
{
    D3D11::RenderTargetCache* cache = FilterCache();
    D3D11::RenderTarget* temporary = FilterPass(nullptr, input, first);
    // A temporary proves that the cache exists, since FilterPass fails without it, so the unlock
    // below needs no test.
    if (!temporary) return nullptr;
    D3D11::RenderTarget* result = FilterPass(target, temporary->GetTexture(), second);
    cache->UnlockRenderTarget(temporary);
    return result;
}

void VisionProcessingUtils::CopyTargetClamped(D3D11::RenderTarget* target, D3D11::Texture* input, RenderContext*)
{
    // A null target must stop here. FilterPass would take it as a request to borrow one, and
    // nobody would unlock that.
    if (target) FilterPass(target, input, "CopyTargetClamped");
}

D3D11::RenderTarget* VisionProcessingUtils::PyrDownsample(D3D11::Texture* input, RenderContext*, int32_t mode)
{
    if (!input) return nullptr;
    // Halving rounds down, so 5 pixels become 2 and 1 would become 0. The lower limit of 1 is
    // needed because FilterPass reads 0 as a request for the full input size.
    return FilterPass(nullptr, input, PickTechnique(kDownsampleTechniques, mode),
                      std::max(int32_t(input->GetWidth() >> 1), 1), std::max(int32_t(input->GetHeight() >> 1), 1));
}

D3D11::RenderTarget* VisionProcessingUtils::PyrUpsample(D3D11::Texture* input, RenderContext*)
{
    if (!input) return nullptr;
    // Doubling does not restore an odd size: 5 pixels go down to 2 and come back as 4.
    return FilterPass(nullptr, input, "PyrUpsample", int32_t(input->GetWidth() * 2), int32_t(input->GetHeight() * 2));
}

D3D11::RenderTarget* VisionProcessingUtils::Smooth(D3D11::Texture* input, RenderContext*, D3D11::RenderTarget* target)
{
    return SeparablePasses(input, target, "SmoothX", "SmoothY");
}

void VisionProcessingUtils::SmoothInPlace(D3D11::RenderTarget* target, RenderContext* context)
{
    if (!target) return;
    D3D11::RenderTarget* rt = Smooth(target->GetTexture(), context, target);
    // FilterPass hands back the target it was given, so any other value means that one of the two
    // passes did not run.
    TESS_ASSERT(rt == target, kSource);
}

D3D11::RenderTarget* VisionProcessingUtils::DirectBlur(D3D11::Texture* input, RenderContext*)
{
    return SeparablePasses(input, nullptr, "DirectBlurX", "DirectBlurY");
}

// Shared body of Erode and Dilate, which differ only in their technique table. Acquire is called
// here although FilterPass calls it too, because the blend amount is written to m_effect first.
// The filters below that set parameters follow the same order.
D3D11::RenderTarget* VisionProcessingUtils::Morphology(D3D11::Texture* input, D3D11::RenderTarget* target,
                                                       float blendAmount, int32_t kernel,
                                                       const char* const techniques[5])
{
    if (!input || !Acquire()) return nullptr;
    m_effect->SetFloat("BLENDAMOUNT", blendAmount);
    // The table arrives as a plain pointer, so PickTechnique cannot deduce its length. The limit
    // of 5 must match the two technique tables.
    return FilterPass(target, input, kernel >= 0 && kernel < 5 ? techniques[kernel] : "");
}

D3D11::RenderTarget* VisionProcessingUtils::Erode(D3D11::Texture* input, RenderContext*, D3D11::RenderTarget* target,
                                                  float blendAmount, int32_t kernel)
{
    return Morphology(input, target, blendAmount, kernel, kErodeTechniques);
}

D3D11::RenderTarget* VisionProcessingUtils::Dilate(D3D11::Texture* input, RenderContext*,
                                                   D3D11::RenderTarget* target, float blendAmount, int32_t kernel)
{
    return Morphology(input, target, blendAmount, kernel, kDilateTechniques);
}

// Dilation followed by erosion makes a closing; MorphologicalOpen runs the same passes in the
// opposite order. The first result goes to a borrowed target, because a texture cannot be read
// while it is drawn to. If that first pass fails, the target is left as it was.
void VisionProcessingUtils::MorphologicalClose(D3D11::RenderTarget* target, RenderContext* context)
{
    D3D11::RenderTargetCache* cache = FilterCache();
    if (!target || !cache) return;
    D3D11::RenderTarget* dilated = Dilate(target->GetTexture(), context, nullptr, 1.0f, 0);
    if (!dilated) return;
    D3D11::RenderTarget* erodedTarget = Erode(dilated->GetTexture(), context, target, 1.0f, 0);
    cache->UnlockRenderTarget(dilated);
    TESS_ASSERT(erodedTarget == target, kSource);
}

void VisionProcessingUtils::MorphologicalOpen(D3D11::RenderTarget* target, RenderContext* context)
{
    D3D11::RenderTargetCache* cache = FilterCache();
    if (!target || !cache) return;
    D3D11::RenderTarget* eroded = Erode(target->GetTexture(), context, nullptr, 1.0f, 0);
    if (!eroded) return;
    D3D11::RenderTarget* dilatedTarget = Dilate(eroded->GetTexture(), context, target, 1.0f, 0);
    cache->UnlockRenderTarget(eroded);
    TESS_ASSERT(dilatedTarget == target, kSource);
}

D3D11::RenderTarget* VisionProcessingUtils::DilateVelocities(D3D11::Texture* velocities, RenderContext*)
{
    if (!velocities || !Acquire()) return nullptr;
    // The velocities are bound twice, here and as the main input, which also fixes the size and
    // format of the result.
    SetFilterTexture(m_effect, "CURRENTDELTATEXTURE", velocities);
    return FilterPass(nullptr, velocities, "DilateVelocities");
}

D3D11::RenderTarget* VisionProcessingUtils::MedianFilter3x3(float blendAmount, D3D11::Texture* input, RenderContext*)
{
    if (!input || !Acquire()) return nullptr;
    m_effect->SetFloat("BLENDAMOUNT", blendAmount);
    return FilterPass(nullptr, input, "MedianFilter3x3");
}

D3D11::RenderTarget* VisionProcessingUtils::TemporalFilter(D3D11::Texture* input,
                                                           D3D11::Texture* const history[kHistoryImages],
                                                           int32_t frameCount, int32_t mode, RenderContext*)
{
    // These semantics also stand in kSecondInputs, which is how FilterPass unbinds the history
    // after the draw. The two lists have to change together.
    static const char* const kHistory[kHistoryImages] = {"HISTORYTEXTURE0", "HISTORYTEXTURE1", "HISTORYTEXTURE2",
                                                         "HISTORYTEXTURE3"};
    if (!input || !Acquire()) return nullptr;
    for (int32_t i = 0; i < kHistoryImages; ++i)
        SetFilterTexture(m_effect, kHistory[i], history ? history[i] : nullptr);
    // KERNELWIDTH carries the frame count. Zero or less becomes 1, and anything above
    // kHistoryImages is cut to it, so the shader is not told of more images than there are slots.
    m_effect->SetInt("KERNELWIDTH", std::clamp(frameCount, 1, kHistoryImages));
    return FilterPass(nullptr, input, PickTechnique(kTemporalTechniques, mode));
}

D3D11::RenderTarget* VisionProcessingUtils::BitCrush(float levels, D3D11::Texture* input, RenderContext*,
                                                     float blendAmount)
{
    if (!input || !Acquire()) return nullptr;
    // THRESHOLD holds the number of levels here but a threshold in Greyscale and ThresholdProcess.
    // A filter therefore sets its own values on each call and cannot count on what another one
    // left. A count of 0 is raised to 1.
    m_effect->SetFloat("THRESHOLD", std::max(levels, 1.0f));
    m_effect->SetFloat("BLENDAMOUNT", blendAmount);
    return FilterPass(nullptr, input, "BitCrush");
}

D3D11::RenderTarget* VisionProcessingUtils::Greyscale(float scale, D3D11::Texture* input, RenderContext* context,
                                                      float threshold)
{
    if (!input || !Acquire()) return nullptr;
    D3D11::RenderTargetCache* cache = FilterCache();
    // Borrowed here and not in FilterPass, because GreyscaleToTarget refuses a null target. The
    // caller has to unlock it.
    D3D11::RenderTarget* target = cache ? cache->GetRenderTarget(int32_t(input->GetWidth()),
                                                                 int32_t(input->GetHeight()), input->GetFormat(), 1)
                                        : nullptr;
    if (target) GreyscaleToTarget(target, input, context, scale, threshold);
    return target;
}

void VisionProcessingUtils::GreyscaleToTarget(D3D11::RenderTarget* target, D3D11::Texture* input, RenderContext*,
                                              float scale, float threshold)
{
    if (!target || !input || !Acquire()) return;
    m_effect->SetFloat("RESULTSCALE", scale);
    m_effect->SetFloat("THRESHOLD", threshold);
    FilterPass(target, input, "Greyscale");
}

D3D11::RenderTarget* VisionProcessingUtils::ThresholdProcess(D3D11::Texture* input, RenderContext*, float threshold,
                                                             float softness, float exponent, int32_t mode, bool mask,
                                                             float blendAmount)
{
    if (!input || !Acquire()) return nullptr;
    m_effect->SetFloat("THRESHOLD", threshold);
    // Softness travels as MINIMUMDISTANCE and the exponent as RESULTSCALE, which Recolour fills
    // with its offset and scale.
    m_effect->SetFloat("MINIMUMDISTANCE", softness);
    m_effect->SetFloat("RESULTSCALE", exponent);
    m_effect->SetInt("MODE", mode);
    SetFilterUInt(m_effect, "MASKBLENDMODE", mask ? 1u : 0u);
    m_effect->SetFloat("BLENDAMOUNT", blendAmount);
    return FilterPass(nullptr, input, "ThresholdProcess");
}

D3D11::RenderTarget* VisionProcessingUtils::Recolour(D3D11::Texture* input, D3D11::Texture* palette, RenderContext*,
                                                     float scale, float offset, float blendAmount)
{
    if (!input || !Acquire()) return nullptr;
    SetFilterTexture(m_effect, "PALETTETEXTURE", palette);
    m_effect->SetFloat("RESULTSCALE", scale);
    m_effect->SetFloat("MINIMUMDISTANCE", offset);
    m_effect->SetFloat("BLENDAMOUNT", blendAmount);
    return FilterPass(nullptr, input, "Recolour");
}

D3D11::RenderTarget* VisionProcessingUtils::ConvertRGBToHSV(D3D11::Texture* input, RenderContext*)
{
    // The result has 8 bits per channel whatever the input holds, so each component must fit the
    // range 0 to 1 and is kept in steps of 1/255.
    return FilterPass(nullptr, input, "ConvertRGBToHSV", 0, 0, Gpu::FORMAT_R8G8B8A8_UNORM);
}

D3D11::RenderTarget* VisionProcessingUtils::GenerateNormalMap(D3D11::Texture* input, RenderContext*, float scale,
                                                              const float normalScale[3])
{
    if (!input || !Acquire()) return nullptr;
    m_effect->SetFloat("RESULTSCALE", scale);
    const float unit[3] = {1.0f, 1.0f, 1.0f};
    SetFilterFloat3(m_effect, "NORMALSCALE", normalScale ? normalScale : unit);
    return FilterPass(nullptr, input, "GenerateNormalMap", 0, 0, Gpu::FORMAT_R8G8B8A8_UNORM);
}

D3D11::RenderTarget* VisionProcessingUtils::FrameDifference(D3D11::Texture* input, D3D11::Texture* previous,
                                                            RenderContext*, float scale, bool positiveOnly)
{
    if (!input || !Acquire()) return nullptr;
    // This slot holds the previous image here and in DifferenceWeightAlpha, but the flow in Retime
    // and MotionBlur, where the previous image goes to PREVPYRAMIDTEXTURE.
    SetFilterTexture(m_effect, "CURRENTDELTATEXTURE", previous);
    m_effect->SetFloat("RESULTSCALE", scale);
    m_effect->SetInt("MODE", positiveOnly ? 1 : 0);
    return FilterPass(nullptr, input, "FrameDifference");
}

D3D11::RenderTarget* VisionProcessingUtils::DifferenceWeightAlpha(float alpha, D3D11::Texture* input,
                                                                  D3D11::Texture* previous, RenderContext*)
{
    if (!input || !Acquire()) return nullptr;
    SetFilterTexture(m_effect, "CURRENTDELTATEXTURE", previous);
    m_effect->SetFloat("ALPHA", alpha);
    return FilterPass(nullptr, input, "DifferenceWeightAlpha");
}

D3D11::RenderTarget* VisionProcessingUtils::Retime(D3D11::Texture* input, D3D11::Texture* previous,
                                                   D3D11::Texture* flow, float alpha, RenderContext*)
{
    if (!input || !Acquire()) return nullptr;
    SetFilterTexture(m_effect, "PREVPYRAMIDTEXTURE", previous);
    SetFilterTexture(m_effect, "CURRENTDELTATEXTURE", flow);
    m_effect->SetFloat("ALPHA", alpha);
    return FilterPass(nullptr, input, "Retime");
}

D3D11::RenderTarget* VisionProcessingUtils::MotionBlur(D3D11::Texture* input, D3D11::Texture* previous,
                                                       D3D11::Texture* flow, float alpha, RenderContext* context)
{
    if (!input || !Acquire()) return nullptr;
    SetFilterTexture(m_effect, "PREVPYRAMIDTEXTURE", previous);
    SetFilterTexture(m_effect, "CURRENTDELTATEXTURE", flow);
    m_effect->SetFloat("ALPHA", alpha);
    // The value changes 240 times per second of context time, so frames further apart than that
    // get different ones: 0.5 seconds gives 120. Without a context it stays 0.
    m_effect->SetInt("BASERANDOMVALUE", int32_t((context ? context->m_time : 0.0f) * 240.0f));
    return FilterPass(nullptr, input, "MotionBlur");
}

D3D11::RenderTarget* VisionProcessingUtils::DecompressUVAnimation(D3D11::Texture* packed, RenderContext*,
                                                                  int32_t mode)
{
    if (!packed || !Acquire()) return nullptr;
    // Set on each call, because TemporalFilter writes its frame count to the same parameter.
    m_effect->SetInt("KERNELWIDTH", 8);
    m_effect->SetInt("MODE", mode);
    // Four 32-bit floats per pixel can hold values outside 0 to 1 and finer steps than 8 bits
    // allow.
    return FilterPass(nullptr, packed, "DecompressUVAnimation", 0, 0, Gpu::FORMAT_R32G32B32A32_FLOAT);
}

} // namespace Tessarine::Fwd
