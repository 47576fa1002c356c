// The vision operations that copy, composite, blend and remap images.
#include "fwd/familybase/VisionProcessingUtils.h"

#include "core/math/Matrix44.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/Texture.h"
#include "fwd/render/BaseShader.h"

#include <algorithm>

namespace Tessarine::Fwd {

namespace {

// The technique of a family with flipped forms.
const char* FlippedTechnique(const char* const (&names)[4], bool flipX, bool flipY)
{
    // The flips form a two-bit index: none gives 0, X gives 1, Y gives 2 and both give 3. Every
    // table passed in must keep that order.
    return names[(flipX ? 1 : 0) + (flipY ? 2 : 0)];
}

const char* const kCopyTechniques[4] = {"CopyTarget", "CopyTargetFlippedX", "CopyTargetFlippedY",
                                        "CopyTargetFlippedXY"};
const char* const kHAPQTechniques[4] = {"CopyFromHAPQ", "CopyFromHAPQFlippedX", "CopyFromHAPQFlippedY",
                                        "CopyFromHAPQFlippedXY"};
// The blend mode is the index into this table, so reordering the names changes what existing mode
// numbers draw.
const char* const kBlendTechniques[VisionProcessingUtils::kBlendModes] = {
    "BlendDifference", "BlendExclusion", "BlendDodge", "BlendBurn", "BlendNegate",
    "BlendMultiply",   "BlendMax",       "BlendMin",   "BlendScreen", "BlendLight"};

// Whether images have the target's size (each pixel then reads its own texel).
bool VisionSameSize(const D3D11::RenderTarget* target, const D3D11::Texture* image)
{
    // A missing image counts as matching, so an absent mask does not by itself force the technique
    // for differing sizes.
    return !image || (image->GetWidth() == target->GetWidth() && image->GetHeight() == target->GetHeight());
}

// The engine blend mode of linear blending.
constexpr int32_t kLinearBlendMode = 1;

} // namespace

// ---- copies

void VisionProcessingUtils::CopyTarget(D3D11::RenderTarget* target, D3D11::Texture* input, RenderContext* context,
                                       bool flipX, bool flipY)
{
    BaseShader* effect = GetMainEffect();
    if (!effect || !target || !input) return;
    BindTexture(effect, "INPUTTEXTURE", input);
    BindFlipExtent(effect, input);
    DrawPass(effect, target, FlippedTechnique(kCopyTechniques, flipX, flipY), context);
}

void VisionProcessingUtils::CopyAlphaInto(D3D11::RenderTarget* target, D3D11::Texture* input, RenderContext* context)
{
    BaseShader* effect = GetMainEffect();
    if (!effect || !target || !input) return;
    BindTexture(effect, "INPUTTEXTURE", input);
    DrawPass(effect, target, "CopyAlphaInto", context);
}

// The clone belongs to the caller, who gives it back. If no target can be borrowed, CopyTarget
// returns at its null check and the result is null.
D3D11::RenderTarget* VisionProcessingUtils::CloneTarget(D3D11::Texture* input, RenderContext* context)
{
    if (!input || !GetMainEffect()) return nullptr;
    D3D11::RenderTarget* target = BorrowLike(input);
    CopyTarget(target, input, context, false, false);
    return target;
}

D3D11::RenderTarget* VisionProcessingUtils::CloneTargetRGBA8(D3D11::Texture* input, RenderContext* context)
{
    if (!input || !GetMainEffect()) return nullptr;
    // Keeps the size of the input but fixes the format, so float or single-channel images are
    // converted by the draw.
    D3D11::RenderTarget* target =
        Borrow(int32_t(input->GetWidth()), int32_t(input->GetHeight()), Platform::Gpu::FORMAT_R8G8B8A8_UNORM);
    CopyTarget(target, input, context, false, false);
    return target;
}

// Null covers an input that already has the wanted format as well as a missing input or a failed
// borrow. A caller that gets null for a valid input can go on reading that input; the sRGB form
// counts as RGBA8 here.
D3D11::RenderTarget* VisionProcessingUtils::CloneTargetUnlessRGBA8(D3D11::Texture* input, RenderContext* context)
{
    if (!input) return nullptr;
    const Platform::Gpu::Format format = input->GetFormat();
    if (format == Platform::Gpu::FORMAT_R8G8B8A8_UNORM || format == Platform::Gpu::FORMAT_R8G8B8A8_UNORM_SRGB)
        return nullptr;
    return CloneTargetRGBA8(input, context);
}

void VisionProcessingUtils::CopyTargetAndCrop(D3D11::RenderTarget* target, D3D11::Texture* input,
                                              RenderContext* context, const float crop[4])
{
    BaseShader* effect = GetMainEffect();
    if (!effect || !target || !input || !crop) return;
    BindTexture(effect, "INPUTTEXTURE", input);
    BindFloat4(effect, "IMAGECROP", crop);
    DrawPass(effect, target, "CopyTargetAndCrop", context);
}

D3D11::RenderTarget* VisionProcessingUtils::CloneTargetAndCrop(D3D11::Texture* input, RenderContext* context,
                                                               const float crop[4])
{
    if (!input || !GetMainEffect()) return nullptr;
    D3D11::RenderTarget* target = BorrowLike(input);
    CopyTargetAndCrop(target, input, context, crop);
    return target;
}

void VisionProcessingUtils::CopyTargetFromR8Greyscale(D3D11::RenderTarget* target, D3D11::Texture* input,
                                                      RenderContext* context)
{
    BaseShader* effect = GetMainEffect();
    if (!effect || !target || !input) return;
    BindTexture(effect, "INPUTTEXTURE", input);
    DrawPass(effect, target, "CopyTargetFromR8Greyscale", context);
}

// The caller learns from the result whether the pass was drawn. Unlike in CopyTarget, a null
// target is not rejected but handed on to DrawPass.
bool VisionProcessingUtils::CopyFromHAPQ(D3D11::RenderTarget* target, D3D11::Texture* input, RenderContext* context,
                                         bool flipX, bool flipY)
{
    BaseShader* effect = GetMainEffect();
    if (!effect || !input) return false;
    BindTexture(effect, "INPUTTEXTURE", input);
    BindFlipExtent(effect, input);
    return DrawPass(effect, target, FlippedTechnique(kHAPQTechniques, flipX, flipY), context);
}

void VisionProcessingUtils::CopyRegion(D3D11::RenderTarget* target, D3D11::Texture* input,
                                       const int32_t destination[4], const int32_t source[4], RenderContext* context)
{
    BaseShader* effect = GetMainEffect();
    if (!effect || !target || !input || !destination || !source) return;
    // Both rectangles are given as left, top, right, bottom. The shader wants origin and size, so
    // a source of {10, 20, 110, 70} becomes {10, 20, 100, 50}.
    const float region[4] = {float(source[0]), float(source[1]), float(source[2] - source[0]),
                             float(source[3] - source[1])};
    BindTexture(effect, "INPUTTEXTURE", input);
    BindFloat4(effect, "SOURCEREGION", region);
    // The destination is chosen by the viewport: the pass fills only that rectangle and the rest
    // of the target keeps its content. A destination of {32, 16, 96, 48} gives a viewport at (32,
    // 16) of 64 by 32 pixels.
    Platform::Gpu::Viewport viewport;
    viewport.TopLeftX = float(destination[0]);
    viewport.TopLeftY = float(destination[1]);
    viewport.Width = float(destination[2] - destination[0]);
    viewport.Height = float(destination[3] - destination[1]);
    // Equal depth limits put every pixel of the pass at depth 1, whatever the geometry says.
    viewport.MinDepth = 1.0f;
    viewport.MaxDepth = 1.0f;
    // An empty destination draws nothing.
    if (viewport.Width <= 0.0f || viewport.Height <= 0.0f) return;
    DrawPass(effect, target, "CopyRegion", context, &viewport);
}

// ---- composites

void VisionProcessingUtils::CopyComposite(D3D11::RenderTarget* target, D3D11::Texture* input, D3D11::Texture* mask,
                                          RenderContext* context, float alpha, bool useAlpha, const float colour0[4],
                                          const float colour1[4])
{
    BaseShader* effect = GetMainEffect();
    if (!effect || !target || !input) return;
    BindTexture(effect, "INPUTTEXTURE", input);
    // The mask goes into the slot that edge operations use for their edge image, and it is bound
    // even when null so that no texture of an earlier pass is read in its place.
    BindTexture(effect, "EDGETEXTURE", mask);
    BindFloat(effect, "ALPHA", alpha);
    BindInt(effect, "USEALPHACHANNEL", useAlpha ? 1 : 0);
    BindFloat4(effect, "COLOUR0", colour0);
    BindFloat4(effect, "COLOUR1", colour1);
    DrawPass(effect, target, "CopyComposite", context);
}

void VisionProcessingUtils::CopyToAlpha(D3D11::RenderTarget* target, D3D11::Texture* input, D3D11::Texture* mask,
                                        RenderContext* context)
{
    BaseShader* effect = GetMainEffect();
    if (!effect || !target) return;
    // Input and mask may both be null here; binding null empties the slot rather than leaving the
    // last user's image in it.
    BindTexture(effect, "INPUTTEXTURE", input);
    BindTexture(effect, "EDGETEXTURE", mask);
    DrawPass(effect, target, "CopyToAlpha", context);
}

void VisionProcessingUtils::CopyToScreen(D3D11::Texture* input, RenderContext* context)
{
    BaseShader* effect = GetMainEffect();
    if (!effect) return;
    BindTexture(effect, "INPUTTEXTURE", input);
    // No target is named, which sets the two screen copies apart from the copies above that
    // require one.
    DrawPass(effect, nullptr, "CopyToScreen", context);
}

void VisionProcessingUtils::CopyAlphaToScreen(D3D11::Texture* input, RenderContext* context)
{
    BaseShader* effect = GetMainEffect();
    if (!effect) return;
    BindTexture(effect, "INPUTTEXTURE", input);
    DrawPass(effect, nullptr, "CopyAlphaToScreen", context);
}

// ---- blends

void VisionProcessingUtils::BlendTarget(D3D11::RenderTarget* target, D3D11::Texture* input, RenderContext* context,
                                        int32_t mode, const float colour[4])
{
    BaseShader* effect = GetMainEffect();
    if (!effect || !target || !input) return;
    BindTexture(effect, "INPUTTEXTURE", input);
    BindFloat4(effect, "COLOUR0", colour);
    // BlendTargetWithMask leaves this shared constant at 1, so it has to be set back to 0 for a
    // plain blend.
    BindInt(effect, "USEALPHACHANNEL", 0);
    // Modes above 10 are treated as 10; a mode of 14, say, blends like mode 10. The mode is set as
    // blend state, so the target is blended in place and needs no second image.
    BindBlendMode(effect, context, std::min(mode, 10));
    DrawPass(effect, target, VisionSameSize(target, input) ? "BlendTargetOwnTexel" : "BlendTarget", context);
}

// Blends by a formula in the shader, which has to read the target's present content. A D3D11
// texture cannot be read and drawn into at once, so the result goes into a new borrowed target
// that replaces the old one. The caller's pointer changes, and copies of the old pointer must not
// be used afterwards.
void VisionProcessingUtils::BlendWithMode(D3D11::RenderTarget*& target, D3D11::Texture* input,
                                          RenderContext* context, int32_t mode, const float colour[4])
{
    BaseShader* effect = GetMainEffect();
    // A mode without a formula leaves the target as it is rather than
    // swapping in an undrawn one.
    if (!effect || !target || !input || mode < 0 || mode >= kBlendModes) return;
    D3D11::RenderTarget* blended = BorrowLike(target->GetTexture());
    // When no second target can be had, the caller keeps the old one unblended.
    if (!blended) return;
    BindTexture(effect, "INPUTTEXTURE", input);
    BindTexture(effect, "EDGETEXTURE", target->GetTexture());
    BindFloat4(effect, "COLOUR0", colour);
    BindInt(effect, "USEALPHACHANNEL", 0);
    DrawPass(effect, blended, kBlendTechniques[mode], context);
    // The old target is still bound as a shader input and must be released from that slot before
    // the cache can lend it out for drawing.
    BindTexture(effect, "EDGETEXTURE", nullptr);
    GiveBack(target);
    target = blended;
}

void VisionProcessingUtils::BlendTargetWithMask(D3D11::RenderTarget* target, D3D11::Texture* input,
                                                D3D11::Texture* mask, RenderContext* context, const float colour[4])
{
    BaseShader* effect = GetMainEffect();
    if (!effect || !target) return;
    BindTexture(effect, "INPUTTEXTURE", input);
    BindTexture(effect, "EDGETEXTURE", mask);
    BindFloat4(effect, "COLOUR0", colour);
    BindInt(effect, "USEALPHACHANNEL", 1);
    BindBlendMode(effect, context, kLinearBlendMode);
    // Reading the pixel's own texel is right only if input and mask both match the target. With a
    // 1920 by 1080 target and input but a 960 by 540 mask, the general technique is taken.
    const bool sameSize = VisionSameSize(target, input) && VisionSameSize(target, mask);
    DrawPass(effect, target, sameSize ? "BlendTargetWithMaskOwnTexel" : "BlendTargetWithMask", context);
}

// ---- geometric remaps

D3D11::RenderTarget* VisionProcessingUtils::TransformVideo(D3D11::Texture* input, RenderContext* context,
                                                           float offsetX, float offsetY, float angle, float scaleX,
                                                           float scaleY, int32_t wrapX, int32_t wrapY)
{
    // Row vectors: centre on the origin, scale, turn, move, then back.
    Core::Matrix44 toCentre, scale, turn, move, fromCentre;
    // Without this shift to the origin, scaling and turning would work about the image's corner
    // rather than its middle.
    toCentre.SetTranslation(-0.5f, -0.5f, 0.0f);
    scale.SetScale(scaleX, scaleY, 1.0f);
    turn.SetRotationZ(-angle);
    // An offset of 1 moves the image by half its size and 2 by its whole size. Y is negated
    // because texture rows count downwards, so a positive offsetY moves the image up.
    move.SetTranslation(offsetX * 0.5f, -offsetY * 0.5f, 0.0f);
    fromCentre.SetTranslation(0.5f, 0.5f, 0.0f);
    // With scale 2 and nothing else, forward takes x = 0.75 to (0.75 - 0.5) * 2 + 0.5 = 1. Its
    // inverse makes the output's right edge read the input at 0.75, which enlarges the image.
    const Core::Matrix44 forward = toCentre * scale * turn * move * fromCentre;
    // The wrap modes travel to TransformVideoMatrix through members, so they must be set before
    // that call. They persist, and a later direct call to TransformVideoMatrix uses the last ones
    // set.
    m_wrapX = wrapX;
    m_wrapY = wrapY;
    // Output pixels look up where the transformed image came from.
    return TransformVideoMatrix(input, context, Core::MatrixInverse(nullptr, forward));
}

D3D11::RenderTarget* VisionProcessingUtils::TransformVideoMatrix(D3D11::Texture* input, RenderContext* context,
                                                                 const Core::Matrix44& matrix)
{
    BaseShader* effect = GetMainEffect();
    if (!effect || !input) return nullptr;
    BindTexture(effect, "INPUTTEXTURE", input);
    BindMatrix(effect, "VIDEOTRANSFORM", matrix);
    // The two source-offset constants carry the wrap modes in this technique.
    BindInt(effect, "SOURCEOFFSETX", m_wrapX);
    BindInt(effect, "SOURCEOFFSETY", m_wrapY);
    return DrawBorrowedLike(effect, "TransformVideo", context, input);
}

D3D11::RenderTarget* VisionProcessingUtils::MirrorVideo(float centreX, D3D11::Texture* input, RenderContext* context,
                                                        float centreY, float angle)
{
    BaseShader* effect = GetMainEffect();
    if (!effect || !input) return nullptr;
    BindTexture(effect, "INPUTTEXTURE", input);
    // The technique takes its parameters through general constants: the centre in the two
    // thresholds and the angle in RESULTSCALE. Passes that use those names for something else must
    // bind them anew.
    BindFloat(effect, "THRESHOLD", centreX);
    BindFloat(effect, "EDGETHRESHOLD", centreY);
    BindFloat(effect, "RESULTSCALE", angle);
    return DrawBorrowedLike(effect, "MirrorVideo", context, input);
}

D3D11::RenderTarget* VisionProcessingUtils::Swizzle(D3D11::Texture* input, RenderContext* context,
                                                    const int32_t selectors[4])
{
    if (!input || !GetMainEffect()) return nullptr;
    D3D11::RenderTarget* target = BorrowLike(input);
    SwizzleToTarget(target, input, context, selectors);
    return target;
}

// Turns four selectors, one per output channel, into a matrix and an offset, so that one technique
// serves every combination. For {2, 1, 0, 5} the first and third channels trade places, the second
// stays and the fourth becomes 1.
void VisionProcessingUtils::SwizzleToTarget(D3D11::RenderTarget* target, D3D11::Texture* input,
                                            RenderContext* context, const int32_t selectors[4])
{
    BaseShader* effect = GetMainEffect();
    if (!effect || !target || !input || !selectors) return;
    // Row i of the matrix weighs the input channels into output channel i.
    Core::Matrix44 matrix;
    float offset[4] = {0, 0, 0, 0};
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) matrix.m[i][j] = 0.0f;
        // Selectors 0 to 3 copy that input channel, 4 takes the plain average of the first three
        // and 5 gives a constant 1 through the offset. Any other value leaves the row and its
        // offset at zero, so the channel becomes 0.
        const int32_t s = selectors[i];
        if (s >= 0 && s <= 3)
            matrix.m[i][s] = 1.0f;
        else if (s == 4)
            matrix.m[i][0] = matrix.m[i][1] = matrix.m[i][2] = 0.333333f;
        else if (s == 5)
            offset[i] = 1.0f;
    }
    BindTexture(effect, "INPUTTEXTURE", input);
    BindMatrix(effect, "SWIZZLEMATRIX", matrix);
    BindFloat4(effect, "SWIZZLEOFFSET", offset);
    DrawPass(effect, target, "Swizzle", context);
}

D3D11::RenderTarget* VisionProcessingUtils::RangeRemap(float inMin, D3D11::Texture* input, RenderContext* context,
                                                       float inMax, float outMin, float outMax, bool clamp,
                                                       float blend)
{
    BaseShader* effect = GetMainEffect();
    if (!effect || !input) return nullptr;
    // The constant that holds a rectangle in CopyRegion holds the two ranges here, input limits
    // first and output limits second.
    const float region[4] = {inMin, inMax, outMin, outMax};
    BindTexture(effect, "INPUTTEXTURE", input);
    BindFloat4(effect, "SOURCEREGION", region);
    BindInt(effect, "MODE", clamp ? 1 : 0);
    BindFloat(effect, "BLENDAMOUNT", blend);
    return DrawBorrowedLike(effect, "RangeRemap", context, input);
}

// ---- colour bounds

D3D11::RenderTarget* VisionProcessingUtils::GenerateColourBounds(float threshold, D3D11::Texture* input,
                                                                 const float key[4], RenderContext* context)
{
    BaseShader* effect = GetMainEffect();
    if (!effect || !input || !key) return nullptr;
    // Bounds are kept in full floats through all levels, whatever the format of the input.
    constexpr Format kBounds = Platform::Gpu::FORMAT_R32G32B32A32_FLOAT;
    BindTexture(effect, "INPUTTEXTURE", input);
    BindFloat(effect, "THRESHOLD", threshold);
    BindFloat4(effect, "COLOUR0", key);
    // Every level halves the size, rounding up so that an odd last row or
    // column still counts.
    int32_t width = (int32_t(input->GetWidth()) + 1) / 2;
    // A 5 by 3 input gives levels of 3 by 2, 2 by 1 and 1 by 1. An input of 1 by 1 stays 1 by 1
    // after the first pass and skips the loop.
    int32_t height = (int32_t(input->GetHeight()) + 1) / 2;
    D3D11::RenderTarget* level = DrawBorrowed(effect, "GenerateColourBoundsPass0", context, width, height, kBounds);
    // Runs until both sides are 1. A side that gets there early stays at 1, since (1 + 1) / 2 is
    // 1, while the other goes on shrinking.
    while (level && (width >= 2 || height >= 2)) {
        width = (width + 1) / 2;
        height = (height + 1) / 2;
        BindTexture(effect, "BOUNDSTEXTURE", level->GetTexture());
        D3D11::RenderTarget* next = DrawBorrowed(effect, "GenerateColourBoundsPass", context, width, height, kBounds);
        // The level just read has to leave its slot before it goes back to the cache and may be
        // lent out as a later target.
        BindTexture(effect, "BOUNDSTEXTURE", nullptr);
        GiveBack(level);
        // If the borrow failed, level becomes null here, which ends the loop and returns null with
        // the previous level already given back.
        level = next;
    }
    return level;
}

D3D11::RenderTarget* VisionProcessingUtils::FitToBounds(D3D11::Texture* input, D3D11::Texture* bounds,
                                                        RenderContext* context)
{
    BaseShader* effect = GetMainEffect();
    if (!effect || !input || !bounds) return nullptr;
    BindTexture(effect, "INPUTTEXTURE", input);
    BindTexture(effect, "BOUNDSTEXTURE", bounds);
    D3D11::RenderTarget* target = DrawBorrowedLike(effect, "FitToBounds", context, input);
    // The bounds belong to the caller, who may give them back right after this call, so they must
    // not stay bound.
    BindTexture(effect, "BOUNDSTEXTURE", nullptr);
    return target;
}

// Each pass reads the result of the one before, and only the newest target is held. Null means
// that no pass was drawn, for instance with a count of 0, and the input is then still the image to
// use. The input itself is never given back.
D3D11::RenderTarget* VisionProcessingUtils::SpreadGutterPixels(D3D11::Texture* input, int32_t passes,
                                                               RenderContext* context)
{
    BaseShader* effect = GetMainEffect();
    if (!effect || !input || passes <= 0) return nullptr;
    const int32_t count = std::min(passes, kMaxGutterPasses);
    D3D11::RenderTarget* result = nullptr;
    D3D11::Texture* current = input;
    for (int32_t i = 0; i < count; ++i) {
        BindTexture(effect, "INPUTTEXTURE", current);
        // The size and format come from the input in every pass, so all intermediate targets are
        // alike.
        D3D11::RenderTarget* next = DrawBorrowedLike(effect, "SpreadGutterPixels", context, input);
        // A failed pass ends the loop but keeps what earlier passes made: if the third one fails,
        // the result of the second is returned.
        if (!next) break;
        // The slot still holds the previous result, so it is emptied before that target is given
        // back. In the first pass there is no previous result and GiveBack receives null.
        BindTexture(effect, "INPUTTEXTURE", nullptr);
        GiveBack(result);
        result = next;
        current = next->GetTexture();
    }
    BindTexture(effect, "INPUTTEXTURE", nullptr);
    return result;
}

} // namespace Tessarine::Fwd
