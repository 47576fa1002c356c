/*
 * Sums per-pixel particle counts on the GPU so that an emission pass can share out its births over
 * an image, in three calls per step. Prepare gives back the last step's buffers, fixes the shape
 * and readies the history; Build then counts per pixel and sums level by level; BindForEmission
 * hands the results over. A null m_histopyramid marks a step without a pyramid, and Build leaves
 * it null when it fails after Prepare.
 */
#include "fwd/particles/ParticleImagePyramid.h"

#include "d3d11/StructuredBuffer.h"
#include "fwd/familybase/ObjectComputePass.h"
#include "fwd/particles/ParticleGPUEmitterNode.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/GpuMarker.h"
#include "fwd/render/RenderContext.h"

#include <algorithm>

namespace Tessarine::Fwd {

namespace {

namespace OC = ObjectCompute;

// No limit on a pixel's births.
constexpr uint32_t kPyramidNoLimit = 0x10000000u;

} // namespace

ParticleImagePyramid::~ParticleImagePyramid()
{
    Release();
}

// The base level is half the padded image because the full-size counts live in a buffer of their
// own. An image of 5 x 3 pads to 8 x 4, so the levels are 4 x 2, 2 x 1 and 1 x 1: m_levels is 3
// and m_cells is 8 + 2 + 1 = 11.
ParticleImagePyramid::Shape ParticleImagePyramid::ShapeOf(uint32_t width, uint32_t height)
{
    auto ceilPowerOfTwo = [](uint32_t v) {
        // The test against 0x80000000 stops the shift at the top bit; one step further p would
        // become 0 and the loop would not end. A v of 0 gives 1.
        uint32_t p = 1;
        while (p < v && p < 0x80000000u) p <<= 1;
        return p;
    };
    Shape shape;
    shape.m_width = std::max(1u, ceilPowerOfTwo(width) / 2);
    shape.m_height = std::max(1u, ceilPowerOfTwo(height) / 2);
    shape.m_levels = 1;
    shape.m_cells = shape.m_width * shape.m_height;
    // A side that reaches 1 stays there while the other goes on halving, so a long, thin image
    // still ends in a single cell.
    for (uint32_t w = shape.m_width, h = shape.m_height; w > 1 || h > 1; ++shape.m_levels) {
        w = std::max(1u, w >> 1);
        h = std::max(1u, h >> 1);
        shape.m_cells += w * h;
    }
    return shape;
}

uint32_t ParticleImagePyramid::EmissionLimit(bool limit, float maxEmissionsPerPixel)
{
    // 2147483520 is the largest float below 2^31, so the cast stays in range. A negative limit
    // becomes 0 and 2.9 becomes 2.
    return limit ? uint32_t(std::clamp(maxEmissionsPerPixel, 0.0f, 2147483520.0f)) : kPyramidNoLimit;
}

void ParticleImagePyramid::ReleaseStep()
{
    OC::GiveBack(m_particleCounts);
    OC::GiveBack(m_histopyramid);
    m_particleCounts = m_histopyramid = nullptr;
}

void ParticleImagePyramid::Release()
{
    ReleaseStep();
    OC::GiveBack(m_pixelEmissionCounter);
    m_pixelEmissionCounter = nullptr;
    m_width = m_height = 0;
}

bool ParticleImagePyramid::Prepare(RenderContext* context, BaseShader* shader, uint32_t w, uint32_t h)
{
    // Comes before the checks, so that a refused size leaves no pyramid of the last step to be
    // bound.
    ReleaseStep();
    // The product is taken in 64 bits: in 32 bits 65536 x 65536 would wrap to 0 and pass the
    // limit.
    if (!context || !shader || w == 0 || h == 0 || uint64_t(w) * h > OC::kMaxElements) return false;
    m_shape = ShapeOf(w, h);
    // The per-pixel birth history: fresh on a new size and when the
    // timeline restarts.
    if (m_pixelEmissionCounter && (m_width != w || m_height != h)) {
        OC::GiveBack(m_pixelEmissionCounter);
        m_pixelEmissionCounter = nullptr;
    }
    if (!m_pixelEmissionCounter) {
        m_pixelEmissionCounter = OC::Borrow(w * h, 4);
        if (!m_pixelEmissionCounter) return false;
        m_width = w;
        m_height = h;
        m_pixelEmissionCounter->ClearUnorderedAccessView(0);
    } else if (context->m_time < 0.05f) {
        m_pixelEmissionCounter->ClearUnorderedAccessView(0);
    }
    OC::BindUInt(shader, "IMAGEWIDTH", w);
    OC::BindUInt(shader, "IMAGEHEIGHT", h);
    OC::Bind(shader, "RWPIXELEMISSIONCOUNTERBUFFER", m_pixelEmissionCounter);
    return true;
}

bool ParticleImagePyramid::Build(RenderContext* context, BaseShader* shader)
{
    if (!m_pixelEmissionCounter || !OC::HasTechnique(shader, "GenerateImageCellCounts") ||
        !OC::HasTechnique(shader, "GenerateLevelCellCounts"))
        return false;
    m_particleCounts = OC::Borrow(m_width * m_height, 4);
    m_histopyramid = OC::Borrow(m_shape.m_cells, 4);
    if (!m_particleCounts || !m_histopyramid) {
        ReleaseStep();
        return false;
    }
    GpuMarker section("BuildPixelPyramid");
    // The counting pass below is optional; when the effect lacks it, the counts stay at these
    // zeros.
    m_particleCounts->ClearUnorderedAccessView(0);
    OC::BindUInt(shader, "PYRAMIDWIDTH", m_shape.m_width);
    OC::BindUInt(shader, "PYRAMIDHEIGHT", m_shape.m_height);
    OC::BindUInt(shader, "PYRAMIDLEVELS", m_shape.m_levels);
    OC::Bind(shader, "RWPIXELEMISSIONCOUNTERBUFFER", m_pixelEmissionCounter);
    OC::Bind(shader, "RWPARTICLECOUNTBUFFER", m_particleCounts);
    if (OC::HasTechnique(shader, "CountParticlesPerPixel") &&
        shader->SetTechnique(shader->GetTechnique("CountParticlesPerPixel"))) {
        GpuMarker counts("CountParticlesPerPixel");
        ParticleGPUEmitterNode::DispatchOverParticles(context, shader, m_width * m_height);
        ParticleGPUEmitterNode::UnbindUnorderedViews();
    }
    // Direct3D 11 does not let a buffer be bound for writing and reading at once, so the write
    // binding goes before the counts are bound as input.
    OC::Bind(shader, "RWPARTICLECOUNTBUFFER", nullptr);
    OC::Bind(shader, "PARTICLECOUNTBUFFER", m_particleCounts);
    OC::Bind(shader, "RWHISTOPYRAMIDBUFFER", m_histopyramid);
    GpuMarker levels("SumPixelPyramidLevels");
    // Runs from fine to coarse, since a coarser level sums the finer one. With a 4 x 2 base the
    // dispatches cover 8, 2 and 1 cells, together m_cells.
    for (uint32_t level = 0; level < m_shape.m_levels; ++level) {
        const uint32_t lw = std::max(1u, m_shape.m_width >> level), lh = std::max(1u, m_shape.m_height >> level);
        OC::BindUInt(shader, "PYRAMIDLEVEL", level);
        const char* technique = level == 0 ? "GenerateImageCellCounts" : "GenerateLevelCellCounts";
        if (!shader->SetTechnique(shader->GetTechnique(technique))) {
            // A partly summed pyramid has no total at its top, so it is given back and
            // BindForEmission then reports zero levels.
            ReleaseStep();
            return false;
        }
        ParticleGPUEmitterNode::DispatchOverParticles(context, shader, lw * lh);
        ParticleGPUEmitterNode::UnbindUnorderedViews();
    }
    OC::Bind(shader, "RWHISTOPYRAMIDBUFFER", nullptr);
    OC::Bind(shader, "HISTOPYRAMIDBUFFER", m_histopyramid);
    return true;
}

void ParticleImagePyramid::BindForEmission(BaseShader* shader) const
{
    OC::BindUInt(shader, "IMAGEWIDTH", m_width);
    OC::BindUInt(shader, "IMAGEHEIGHT", m_height);
    OC::BindUInt(shader, "PYRAMIDWIDTH", m_shape.m_width);
    OC::BindUInt(shader, "PYRAMIDHEIGHT", m_shape.m_height);
    // Without a pyramid this step the emission finds no total and stops.
    OC::BindUInt(shader, "PYRAMIDLEVELS", m_histopyramid ? m_shape.m_levels : 0u);
    OC::Bind(shader, "RWPIXELEMISSIONCOUNTERBUFFER", m_pixelEmissionCounter);
    OC::Bind(shader, "PARTICLECOUNTBUFFER", m_particleCounts);
    OC::Bind(shader, "HISTOPYRAMIDBUFFER", m_histopyramid);
}

} // namespace Tessarine::Fwd
