// The stereo operations: disparity error volumes of a side-by-side stereo
// image, their colour-aware smoothing over a pyramid, the best disparity,
// the depth-window mask and the bilateral smoothing passes.
#include "fwd/familybase/VisionProcessingUtils.h"

#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/Texture.h"
#include "d3d11/TextureArray.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/GpuMarker.h"

namespace Tessarine::Fwd {

namespace {

// Four slices of four-channel texels hold 16 values per pixel, which fits the 16 in the names of
// the evaluation techniques and the 4 by 4 grid of CopyDisparityToScreen.
constexpr uint32_t kStereoSlices = 4;
// Pixels covered by one compute group along each side: a 960 by 1080 volume needs 120 by 135
// groups.
constexpr uint32_t kStereoGroup = 8;

D3D11::RenderTargetCache* StereoCache()
{
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    return device ? device->GetRenderTargetCache() : nullptr;
}

// Borrows a volume that can be read and written by compute passes; it goes back through
// GiveBackVolume. Sizes of zero are refused because halving a volume 1 pixel wide gives 0, and the
// null then travels through the later pyramid steps.
D3D11::TextureArray* BorrowVolume(int32_t width, int32_t height, Platform::Gpu::Format format)
{
    D3D11::RenderTargetCache* cache = StereoCache();
    if (!cache || width <= 0 || height <= 0) return nullptr;
    return cache->GetTextureArray(width, height, kStereoSlices, format, format, false, 1, true, 0, 0);
}

// Accepts null, so the cleanup of a partly failed pyramid needs no tests of its own.
void GiveBackVolume(D3D11::TextureArray* volume)
{
    if (D3D11::RenderTargetCache* cache = StereoCache(); cache && volume) cache->UnlockTextureArray(volume);
}

int32_t VolumeWidth(const D3D11::TextureArray* volume) { return int32_t(volume->GetDesc().Width); }
int32_t VolumeHeight(const D3D11::TextureArray* volume) { return int32_t(volume->GetDesc().Height); }

// An effect without this semantic is skipped silently, and a null volume clears the binding.
void BindVolume(BaseShader* effect, const char* semantic, D3D11::TextureArray* volume)
{
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic(semantic)) p->SetTextureArray(volume);
}

// Null clears the write binding. The methods below do this right after their dispatch, because
// Direct3D 11 won't let a volume be read while it is still bound for writing.
void BindWritableVolume(BaseShader* effect, D3D11::TextureArray* volume)
{
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("RWERRORTEXTUREARRAY"))
        p->SetUnorderedAccessView(volume ? volume->GetUnorderedAccessView() : nullptr);
}

} // namespace

// Chooses the effect that the stereo methods use and holds a reference to it. Null drops the
// choice, after which GetStereoEffectInUse falls back to the default effect.
void VisionProcessingUtils::SetStereoEffectInUse(BaseShader* effect)
{
    if (effect == m_stereoEffectInUse) return;
    // The new reference is taken before the old one is released, and setting the same effect again
    // has already returned above, so the counts stay balanced.
    if (effect) effect->AddRef();
    if (m_stereoEffectInUse) m_stereoEffectInUse->Release();
    m_stereoEffectInUse = effect;
}

// Adds no reference for the caller, who must not release the pointer.
BaseShader* VisionProcessingUtils::GetStereoEffectInUse()
{
    return m_stereoEffectInUse ? m_stereoEffectInUse : GetStereoEffect();
}

// Computes the matching errors of one eye for the set of candidate disparities. The caller owns
// the returned volume, which is also left bound as ERRORTEXTUREARRAY for a following pass.
D3D11::TextureArray* VisionProcessingUtils::GenerateDisparityArray(float interocularDistance, D3D11::Texture* stereo,
                                                                   float backPlaneBias, bool leftEye,
                                                                   RenderContext* context)
{
    BaseShader* effect = GetStereoEffectInUse();
    if (!effect || !stereo) return nullptr;
    GpuMarker section("GenerateDisparityArray");
    BindTexture(effect, "COLOURINPUTTEXTURE", stereo);
    BindTexture(effect, "INPUTTEXTURE", stereo);
    BindFloat(effect, "INTEROCCULARDISTANCE", interocularDistance);
    BindFloat(effect, "BACKPLANEBIAS", backPlaneBias);
    // The two eyes lie side by side, so a volume covers half the width: a 1920 by 1080 image gives
    // 960 by 1080.
    const int32_t width = int32_t(stereo->GetWidth()) / 2;
    const int32_t height = int32_t(stereo->GetHeight());
    D3D11::TextureArray* volume = BorrowVolume(width, height, Platform::Gpu::FORMAT_R8G8B8A8_UNORM);
    if (!volume) return nullptr;
    // An earlier call leaves its volume bound for reading, and the cache may hand out that same
    // volume again once it was returned. Clearing the slot first keeps it from being bound for
    // reading and writing together.
    BindVolume(effect, "ERRORTEXTUREARRAY", nullptr);
    BindWritableVolume(effect, volume);
    DispatchPasses(effect, leftEye ? "EvaluatePixelDisparities16Left" : "EvaluatePixelDisparities16Right", context,
                   Groups(uint32_t(width), kStereoGroup), Groups(uint32_t(height), kStereoGroup), 1);
    // The write binding has to go before the same volume is bound for reading on the next line.
    BindWritableVolume(effect, nullptr);
    BindVolume(effect, "ERRORTEXTUREARRAY", volume);
    return volume;
}

// Smooths the errors of one eye, guided by the colour image and edgeThreshold. The input volume
// stays with its owner, and the new one is left bound as ERRORTEXTUREARRAY.
D3D11::TextureArray* VisionProcessingUtils::SmoothDisparityArray(D3D11::Texture* colour, D3D11::TextureArray* volume,
                                                                 float edgeThreshold, int32_t kernelSize, bool leftEye,
                                                                 RenderContext* context)
{
    BaseShader* effect = GetStereoEffectInUse();
    if (!effect || !colour || !volume) return nullptr;
    GpuMarker section("SmoothDisparityArray");
    // Taken from the colour image, not the volume, so colour has to be the side-by-side image of
    // the matching pyramid level.
    const int32_t width = int32_t(colour->GetWidth()) / 2;
    const int32_t height = int32_t(colour->GetHeight());
    BindTexture(effect, "COLOURINPUTTEXTURE", colour);
    BindFloat(effect, "EDGETHRESHOLD", edgeThreshold);
    // Where this eye's half begins in the colour image: 0 for the left eye, 960 for the right eye
    // of a 1920 pixel image.
    BindInt(effect, "DISPARITYOFFSET", leftEye ? 0 : int32_t(colour->GetWidth()) >> 1);
    D3D11::TextureArray* result = BorrowVolume(width, height, volume->GetDesc().Format);
    if (!result) return nullptr;
    BindVolume(effect, "ERRORTEXTUREARRAY", volume);
    BindWritableVolume(effect, result);
    // The kernel size only picks between two techniques and is not passed to the shader: 4 and 8
    // give the same result, as do 9 and 16.
    DispatchPasses(effect, kernelSize < 9 ? "SmoothPixelDisparities" : "SmoothPixelDisparitiesLarge", context,
                   Groups(uint32_t(width), kStereoGroup), Groups(uint32_t(height), kStereoGroup), 1);
    BindWritableVolume(effect, nullptr);
    BindVolume(effect, "ERRORTEXTUREARRAY", result);
    return result;
}

// A null volume gives null, so calls can be chained without a test between them.
D3D11::TextureArray* VisionProcessingUtils::DownsampleDisparities(D3D11::TextureArray* volume, RenderContext* context)
{
    BaseShader* effect = GetStereoEffectInUse();
    if (!effect || !volume) return nullptr;
    // Integer halving drops an odd pixel: a height of 135 becomes 67.
    const int32_t width = VolumeWidth(volume) / 2;
    const int32_t height = VolumeHeight(volume) / 2;
    D3D11::TextureArray* result = BorrowVolume(width, height, volume->GetDesc().Format);
    if (!result) return nullptr;
    BindVolume(effect, "ERRORTEXTUREARRAY", volume);
    BindWritableVolume(effect, result);
    DispatchPasses(effect, "DownsampleDisparities", context, Groups(uint32_t(width), kStereoGroup),
                   Groups(uint32_t(height), kStereoGroup), 1);
    // Only the write binding is cleared. The source volume stays in ERRORTEXTUREARRAY until the
    // next method sets its own, and the result is not bound for reading here.
    BindWritableVolume(effect, nullptr);
    return result;
}

// Merges a coarser volume into a finer one, guided by the colour images of both levels. The result
// takes its size and format from the fine volume; both inputs stay with their owners.
D3D11::TextureArray* VisionProcessingUtils::UpsampleDisparities(D3D11::Texture* fineColour,
                                                                D3D11::Texture* coarseColour,
                                                                D3D11::TextureArray* fine,
                                                                D3D11::TextureArray* coarse, bool leftEye,
                                                                float coarseWeight, RenderContext* context)
{
    BaseShader* effect = GetStereoEffectInUse();
    if (!effect || !fineColour || !coarseColour || !fine || !coarse) return nullptr;
    const int32_t width = VolumeWidth(fine);
    const int32_t height = VolumeHeight(fine);
    D3D11::TextureArray* result = BorrowVolume(width, height, fine->GetDesc().Format);
    if (!result) return nullptr;
    BindTexture(effect, "COLOURINPUTTEXTURE", fineColour);
    BindTexture(effect, "COLOURINPUTTEXTURE2", coarseColour);
    BindInt(effect, "DISPARITYOFFSET", leftEye ? 0 : int32_t(fineColour->GetWidth()) >> 1);
    // The share of the coarse level as the caller sets it; RefineDisparityPyramid lowers it
    // towards the finest level.
    BindFloat(effect, "PREVDISPARITYWEIGHT", coarseWeight);
    BindVolume(effect, "ERRORTEXTUREARRAY", fine);
    BindVolume(effect, "ERRORTEXTUREARRAY2", coarse);
    BindWritableVolume(effect, result);
    DispatchPasses(effect, "UpsampleDisparities", context, Groups(uint32_t(width), kStereoGroup),
                   Groups(uint32_t(height), kStereoGroup), 1);
    BindWritableVolume(effect, nullptr);
    // No other method here uses this second slot, so nothing later would replace the coarse volume
    // left in it.
    BindVolume(effect, "ERRORTEXTUREARRAY2", nullptr);
    return result;
}

// Smooths a volume over three coarser levels and merges them back from the coarsest up. The given
// volume is only read and remains the caller's; the result is a new volume of the same size, or
// null if a step failed.
D3D11::TextureArray* VisionProcessingUtils::RefineDisparityPyramid(D3D11::Texture* stereo,
                                                                   D3D11::TextureArray* volume, float edgeThreshold,
                                                                   bool leftEye, RenderContext* context)
{
    if (!GetStereoEffectInUse() || !stereo || !volume) return nullptr;
    D3D11::RenderTarget* c1 = PyrDownsample(stereo, context, 1);
    // Each colour level needs the one before it, so a failure leaves the rest null and skips the
    // block below.
    D3D11::RenderTarget* c2 = c1 ? PyrDownsample(c1->GetTexture(), context, 1) : nullptr;
    D3D11::RenderTarget* c3 = c2 ? PyrDownsample(c2->GetTexture(), context, 1) : nullptr;
    D3D11::TextureArray* result = nullptr;
    if (c3) {
        D3D11::Texture* t1 = c1->GetTexture();
        D3D11::Texture* t2 = c2->GetTexture();
        D3D11::Texture* t3 = c3->GetTexture();
        // A 960 by 1080 volume gives levels of 480 by 540, 240 by 270 and 120 by 135. No result is
        // tested here, since every step returns null for a null volume and the failure reaches
        // result by itself.
        D3D11::TextureArray* v1 = DownsampleDisparities(volume, context);
        D3D11::TextureArray* v2 = DownsampleDisparities(v1, context);
        D3D11::TextureArray* v3 = DownsampleDisparities(v2, context);
        // The 4 selects the small kernel for the half-size level, the two 16s the large one for
        // the coarser levels. The full-size volume is not smoothed; it enters directly in the last
        // merge.
        D3D11::TextureArray* s1 = SmoothDisparityArray(t1, v1, edgeThreshold, 4, leftEye, context);
        D3D11::TextureArray* s2 = SmoothDisparityArray(t2, v2, edgeThreshold, 16, leftEye, context);
        D3D11::TextureArray* s3 = SmoothDisparityArray(t3, v3, edgeThreshold, 16, leftEye, context);
        // Each merge takes the result of the one before as its coarse input, so the order can't
        // change: s3 into s2, that into s1, that into the original volume. The coarse weight falls
        // from 0.3 through 0.2 to 0.05, leaving the finest level mostly its own values.
        D3D11::TextureArray* u2 = UpsampleDisparities(t2, t3, s2, s3, leftEye, 0.3f, context);
        D3D11::TextureArray* u1 = UpsampleDisparities(t1, t2, s1, u2, leftEye, 0.2f, context);
        result = UpsampleDisparities(stereo, t1, volume, u1, leftEye, 0.05f, context);
        // Neither volume nor result is listed: the first belongs to the caller and the second is
        // handed to it.
        for (D3D11::TextureArray* level : {v1, v2, v3, s1, s2, s3, u1, u2}) GiveBackVolume(level);
    }
    for (D3D11::RenderTarget* level : {c1, c2, c3}) GiveBack(level);
    return result;
}

D3D11::RenderTarget* VisionProcessingUtils::GetBestDisparityWeight(D3D11::TextureArray* volume, RenderContext* context)
{
    BaseShader* effect = GetStereoEffectInUse();
    if (!effect || !volume) return nullptr;
    BindVolume(effect, "ERRORTEXTUREARRAY", volume);
    // One texel per volume pixel, so the image covers a single eye rather than the side-by-side
    // frame.
    return DrawBorrowed(effect, "GetBestDisparityWeight", context, VolumeWidth(volume), VolumeHeight(volume),
                        Platform::Gpu::FORMAT_R8G8B8A8_UNORM);
}

D3D11::RenderTarget* VisionProcessingUtils::GenerateMaskFromDisparity(D3D11::Texture* left, D3D11::Texture* right,
                                                                      D3D11::Texture* colour, float nearClip,
                                                                      float farClip, RenderContext* context)
{
    BaseShader* effect = GetStereoEffectInUse();
    if (!effect || !left || !right) return nullptr;
    BindTexture(effect, "DISPARITYTEXTURE", left);
    BindTexture(effect, "DISPARITYRIGHTTEXTURE", right);
    // The colour image is the one input not tested above; a null here leaves the slot empty and
    // the mask is still drawn.
    BindTexture(effect, "COLOURINPUTTEXTURE", colour);
    BindFloat(effect, "DEPTHCLIPNEAR", nearClip);
    BindFloat(effect, "DEPTHCLIPFAR", farClip);
    // Sized after the left disparity image; the right one does not affect the size.
    return DrawBorrowed(effect, "GenerateMaskFromDisparity", context, int32_t(left->GetWidth()),
                        int32_t(left->GetHeight()), Platform::Gpu::FORMAT_R8G8B8A8_UNORM);
}

void VisionProcessingUtils::CopyDisparityToScreen(D3D11::TextureArray* volume, int32_t candidate,
                                                  RenderContext* context)
{
    BaseShader* effect = GetStereoEffectInUse();
    // Candidates outside the range are ignored, which keeps the tile position below within the
    // grid.
    if (!effect || !volume || candidate < 0 || candidate >= kDisparityCandidates) return;
    BindVolume(effect, "ERRORTEXTUREARRAY", volume);
    BindFloat2(effect, "COPYTOSCREENSIZE", 0.25f, 0.25f);
    // Places the candidates row by row in a 4 by 4 grid of quarter-size tiles: candidate 6 has
    // column 2 and row 1, so it lands at 0.5, 0.25.
    BindFloat2(effect, "COPYTOSCREENPOS", float(candidate & 3) * 0.25f, float(candidate >> 2) * 0.25f);
    // The same parameter carries the eye's pixel offset in SmoothDisparityArray and
    // UpsampleDisparities. Both set it on every call, so the candidate number left here does not
    // reach them.
    BindInt(effect, "DISPARITYOFFSET", candidate);
    // No target is passed, so this draws to the output in use instead of a borrowed image, and
    // there is nothing to give back.
    DrawPass(effect, nullptr, "CopyDisparityToScreen", context);
}

// One smoothing pass over difference with colour as its guide. It reads one image and returns
// another, so a caller that repeats it has to give back each earlier result itself.
D3D11::RenderTarget* VisionProcessingUtils::SolveBilateralKernel(float edgeThreshold, D3D11::Texture* difference,
                                                                 D3D11::Texture* colour, RenderContext* context,
                                                                 float blendAmount)
{
    BaseShader* effect = GetStereoEffectInUse();
    if (!effect || !difference || !colour) return nullptr;
    BindFloat(effect, "EDGETHRESHOLD", edgeThreshold);
    BindTexture(effect, "COLOURINPUTTEXTURE", colour);
    BindFloat(effect, "BLENDAMOUNT", blendAmount);
    BindTexture(effect, "DIFFERENCETEXTURE0", difference);
    return DrawBorrowedLike(effect, "SolveBilateralKernel1", context, difference);
}

// The same kind of pass with a single image, which is both guide and content. The borrowed result
// is modelled on it and belongs to the caller.
D3D11::RenderTarget* VisionProcessingUtils::SolveBilateralKernelColour(float edgeThreshold, D3D11::Texture* colour,
                                                                       RenderContext* context, float blendAmount)
{
    BaseShader* effect = GetStereoEffectInUse();
    if (!effect || !colour) return nullptr;
    BindFloat(effect, "EDGETHRESHOLD", edgeThreshold);
    BindTexture(effect, "COLOURINPUTTEXTURE", colour);
    BindFloat(effect, "BLENDAMOUNT", blendAmount);
    return DrawBorrowedLike(effect, "SolveBilateralKernelColour", context, colour);
}

} // namespace Tessarine::Fwd
