#pragma once
// What the two mask generators share (freehand contours and Hermite curves):
// the tessellated fill, its anti-aliased drawing and the editor's outline.
//
// 2D: the fill is drawn 256 times, each time moved by up to half a pixel,
// into a borrowed single-channel half-float mask the size of the target,
// which then holds the covered share of every pixel; the mask is drawn over
// the target with the generator's blend mode, in the base colour or through
// the colour ramp. Only the generator's own output is cleared first: a
// target handed in by a video chain or a field keeps its image and the mask
// is blended over it like every generator's pattern.
//
// 3D: the fill, with hard edges, into every slice of a volume (cleared).
//
// The outline overlay draws line lists through one dynamic buffer of
// kOverlayVertices vertices; longer outlines go through it in parts.

#include "core/system/DynamicArray.h"
#include "core/system/RegionTessellator.h"
#include "fwd/generators/BaseGeneratorNode.h"

#include <cstdint>

namespace Tessarine::Fwd {

class BaseMaskGeneratorNode : public BaseGeneratorNode {
public:
    static constexpr const char* kEffectName = "FreehandMaskGeneratorShader.fx";
    // Jittered draws of the fill per 2D emit.
    static constexpr int32_t kMaskPasses = 256;
    // The overlay buffer: 16,384 vertices of (x, y), 8,192 line segments.
    static constexpr uint32_t kOverlayVertices = 16384;

    BaseMaskGeneratorNode();
    ~BaseMaskGeneratorNode() override;

    void Emit2D(RenderContext* context, D3D11::RenderTarget** slot) override;
    void Emit3D(RenderContext* context, D3D11::VolumeTexture** slot) override;
    // The effect's parameters: the common ones, "DRAWCOLOUR" (the base
    // colour) and "BLENDAMOUNT" (clamped to 0..1).
    void SetDrawParameters(RenderContext* context);

    BaseGeometry* GetFillGeometry() const { return m_fillGeometry; }
    const Core::RegionTessellator& GetTessellator() const { return m_tessellator; }
    // Draw calls the last overlay made (for the editor's statistics and tests).
    uint32_t GetOverlayDrawCount() const { return m_overlayDraws; }

protected:
    // Runs before either emit draws; false draws nothing. The curve mask
    // re-samples its outline here.
    virtual bool PrepareFill(bool forVolume);
    BaseShader* GetClassEffect();
    // Puts the tessellator's triangles into the fill geometry. With
    // `keepBuffers` buffers that are large enough are reused (created with
    // 1024 elements of headroom) and an empty tessellation leaves a
    // geometry with no triangles; otherwise the geometry is made anew and an
    // empty tessellation leaves none. Without a device (a document being
    // read) the upload waits for the first draw.
    void UploadFill(bool keepBuffers);
    void ReleaseFill();
    // Selects "DrawLines" with the given scale and position; false without
    // the effect or the technique.
    bool BeginLines(RenderContext* context, float scaleX, float scaleY, float x, float y);
    // Draws line segments (pairs of points) through the overlay buffer, in
    // parts of at most kOverlayVertices vertices.
    void DrawLineSegments(RenderContext* context, const Core::Vector2* vertices, uint32_t vertexCount);

    Core::RegionTessellator m_tessellator;
    BaseGeometry* m_fillGeometry = nullptr;    // owned
    BaseGeometry* m_overlayGeometry = nullptr; // owned; made on the first overlay
    uint32_t m_overlayDraws = 0;

private:
    // True when done (an empty tessellation included).
    bool UploadNow(bool keepBuffers);

    BaseShader* m_effect = nullptr; // one reference on the class effect
    bool m_uploadPending = false;
    bool m_keepBuffers = false;
};

} // namespace Tessarine::Fwd
