#pragma once
// The effect "SegmentationShader" and the operations drawn with it: the
// joint bilateral refinement of a mask or a velocity field guided by a
// colour image over an image pyramid, and the small passes around it
// (resample, reprojection along velocities, mask and velocity output).
// Each operation draws into the given target with a viewport of its size.
// The effect is shared by every helper and made on first use with a device.
// Main (render) thread only.

#include <cstdint>
#include <vector>

namespace Tessarine::D3D11 {
class RenderTarget;
class Texture;
} // namespace Tessarine::D3D11

namespace Tessarine::Fwd {

class BaseShader;

class SegmentationShader {
public:
    SegmentationShader() = default;
    ~SegmentationShader();
    SegmentationShader(const SegmentationShader&) = delete;
    SegmentationShader& operator=(const SegmentationShader&) = delete;

    // The shared effect; null without a device.
    BaseShader* GetEffect();

    // The input resampled bilinearly to the target's size.
    void CopyFiltered(D3D11::RenderTarget* target, D3D11::Texture* input);
    // (|vx|, |vy|) x 0.1 of the velocity field.
    void OutputVelocity(D3D11::RenderTarget* target, D3D11::Texture* velocity);
    // The colour with the mask, sharpened to saturate(5 m - 2), in alpha.
    void OutputMask(D3D11::RenderTarget* target, D3D11::Texture* mask, D3D11::Texture* colour);
    // The previous mask carried along the velocities (pixels, y up).
    void ReprojectWithVelocity(D3D11::RenderTarget* target, D3D11::Texture* currentMask, D3D11::Texture* previousMask,
                               D3D11::Texture* velocity);
    // The mask refined along the colour's edges over levels pyramid levels
    // (1 to 7); a borrowed target of the mask's size and format, or null
    // without the effect or one of its techniques.
    static constexpr int32_t kMaxLevels = 7;
    D3D11::RenderTarget* RefineMask(float edgeSharpness, D3D11::Texture* colour, D3D11::Texture* mask,
                                    int32_t levels);
    // The velocity field refined along the guide's edges (its four
    // channels); a borrowed target of the velocity's size and format.
    D3D11::RenderTarget* RefineVelocity(float edgeSharpness, D3D11::Texture* guide, D3D11::Texture* velocity,
                                        int32_t levels);

private:
    bool Draw(D3D11::RenderTarget* target, const char* technique);
    // The coarse-to-fine accumulation of the levels' sums and the final
    // division into a borrowed target of like's size and format.
    D3D11::RenderTarget* FinishPyramid(const std::vector<D3D11::RenderTarget*>& colours,
                                       const std::vector<D3D11::RenderTarget*>& sums, const D3D11::Texture* like,
                                       const char* finalise);

    BaseShader* m_effect = nullptr; // one reference on the shared effect
};

} // namespace Tessarine::Fwd
