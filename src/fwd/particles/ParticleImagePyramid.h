#pragma once
// The count pyramid of the pixel emitters (image and screen), kept between
// their steps: the per-pixel counts of a step, the pyramid of their 2 x 2
// sums up to the step's total, and the per-pixel emission history that
// "Limit Emissions Per Pixel" reads. All three are structured buffers
// borrowed from the render-target cache; the history persists across
// steps, the other two are rebuilt every step.
//
// Build runs the effect's "CountParticlesPerPixel" (whose own constants
// the emitter binds first), "GenerateImageCellCounts" and
// "GenerateLevelCellCounts"; BindForEmission hands the result to the
// emission pass.

#include <cstdint>

namespace Tessarine::D3D11 {
class StructuredBuffer;
}

namespace Tessarine::Fwd {

class BaseShader;
class RenderContext;

class ParticleImagePyramid {
public:
    // The pyramid's base size and level count for an image of w x h: the
    // smallest powers of two at or above the image, halved (at least 1),
    // then halved down to 1 x 1.
    struct Shape {
        uint32_t m_width = 1;
        uint32_t m_height = 1;
        uint32_t m_levels = 1;
        uint32_t m_cells = 1; // of every level together
    };
    static Shape ShapeOf(uint32_t width, uint32_t height);
    // "MAXEMISSIONSPERPIXEL": the truncated limit when limiting, else no limit.
    static uint32_t EmissionLimit(bool limit, float maxEmissionsPerPixel);

    ParticleImagePyramid() = default;
    ~ParticleImagePyramid();
    ParticleImagePyramid(const ParticleImagePyramid&) = delete;
    ParticleImagePyramid& operator=(const ParticleImagePyramid&) = delete;

    // Binds the image size ("IMAGEWIDTH", "IMAGEHEIGHT") and the history
    // ("RWPIXELEMISSIONCOUNTERBUFFER"), which is cleared when borrowed anew
    // (first use, a new size) and while the timeline is below 0.05 s.
    // False when the size is empty or too large, or the history cannot be had.
    bool Prepare(RenderContext* context, BaseShader* shader, uint32_t width, uint32_t height);
    // The step's counts and pyramid (after Prepare and the emitter's
    // constants); false when a summing pass is missing or a buffer cannot
    // be had: there is no pyramid this step.
    bool Build(RenderContext* context, BaseShader* shader);
    // The pyramid, the counts, the history and the shape constants.
    void BindForEmission(BaseShader* shader) const;
    // Gives every buffer back (the history too).
    void Release();

    const Shape& GetShape() const { return m_shape; }
    D3D11::StructuredBuffer* GetParticleCounts() const { return m_particleCounts; }
    D3D11::StructuredBuffer* GetHistopyramid() const { return m_histopyramid; }
    D3D11::StructuredBuffer* GetPixelEmissionCounter() const { return m_pixelEmissionCounter; }

private:
    void ReleaseStep();

    D3D11::StructuredBuffer* m_particleCounts = nullptr;       // borrowed, per step
    D3D11::StructuredBuffer* m_histopyramid = nullptr;         // borrowed, per step
    D3D11::StructuredBuffer* m_pixelEmissionCounter = nullptr; // borrowed, kept across steps
    uint32_t m_width = 0;
    uint32_t m_height = 0;
    Shape m_shape;
};

} // namespace Tessarine::Fwd
