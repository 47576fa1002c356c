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

namespace Tessarine::D3D11 {
class RenderTarget;
class Texture;
} // namespace Tessarine::D3D11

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

private:
    // Takes the shared effect on first use; false without one.
    bool Acquire();
    bool Draw(D3D11::RenderTarget* target, const char* technique);
    void Bind(D3D11::Texture* input, D3D11::Texture* mask) const;

    BaseShader* m_effect = nullptr; // one reference on the shared effect
};

} // namespace Tessarine::Fwd
