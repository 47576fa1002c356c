#pragma once
// The video nodes' GPU image operations. Each binds its inputs on the
// shared effect by semantic, selects a technique by name and draws a
// full-screen triangle into a target. The effect is shared by every
// instance: the first operation run with a device makes it, the last
// instance frees it.
//
// Today the set holds the operations the video-processing base needs: the
// alpha merge, the masked blend and the two viewport previews.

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

private:
    // Takes the shared effect on first use; false without one.
    bool Acquire();
    bool Draw(D3D11::RenderTarget* target, const char* technique);
    void Bind(D3D11::Texture* input, D3D11::Texture* mask) const;

    BaseShader* m_effect = nullptr; // one reference on the shared effect
};

} // namespace Tessarine::Fwd
