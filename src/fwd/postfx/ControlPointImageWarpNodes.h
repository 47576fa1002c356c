#pragma once
// The forward mesh warps: unlike the other image warps they draw the input
// as a textured mesh whose vertices control points place, onto a target
// cleared to transparent black (whatever the mesh leaves uncovered stays
// so). "Bezier Warp" uses a bicubic patch of 4 x 4 points tessellated into
// a grid of cells; "Four Point Warp" a quadrilateral of four corners (two
// affine triangles). Points are in output space 0..1, x right and y up.
// Both can draw their control lattice and points over the result.

#include "fwd/postfx/ImageWarpNode.h"
#include "scenegraph/Parameter.h"

#include <array>
#include <cstdint>

namespace Tessarine::Fwd {

// The common part: the three vertex-index-driven meshes (warped image,
// lattice lines, point squares) and the pass that draws them.
class ControlPointImageWarpNode : public ImageWarpNode {
public:
    static constexpr const char* kLinesTechnique = "ShowLines";
    static constexpr const char* kPointsTechnique = "DrawPoints";

    ControlPointImageWarpNode(BaseShader*& sharedEffect, const char* effectFile);
    ~ControlPointImageWarpNode() override;

    void ProcessColourBuffer(D3D11::RenderTarget*& colourBuffer, RenderContext* context) override;
    // No volume form.
    void ApplyToVolume(RenderContext*, D3D11::VolumeTexture**, D3D11::VolumeTexture**) override {}

    bool m_showControlPoints = false;

protected:
    // Vertex counts of the mesh, the lines and the point squares.
    virtual void GetVertexCounts(uint32_t& mesh, uint32_t& lines, uint32_t& points) const = 0;

private:
    BaseGeometry* m_meshGeometry = nullptr;   // one reference each
    BaseGeometry* m_linesGeometry = nullptr;
    BaseGeometry* m_pointsGeometry = nullptr;
};

class BezierImageWarpNode : public ControlPointImageWarpNode {
public:
    static constexpr const char* kEffectName = "BezierWarpShader.fx";
    static constexpr int32_t kDefaultSubdivisions = 64;
    struct Point {
        float x, y;
    };

    BezierImageWarpNode();
    ~BezierImageWarpNode() override;

    // Row by row: point (row j, column i) at 4 j + i.
    std::array<Point, 16> m_controlPoints;
    int32_t m_subdivisions = kDefaultSubdivisions;

protected:
    void BindWarpParameters(BaseShader* effect, RenderContext* context, bool volume) override;
    void GetVertexCounts(uint32_t& mesh, uint32_t& lines, uint32_t& points) const override;
};

class FourPointImageWarpNode : public Scenegraph::WithParameters<FourPointImageWarpNode, ControlPointImageWarpNode> {
public:
    static constexpr const char* kEffectName = "FourPointWarpShader.fx";

    FourPointImageWarpNode();
    ~FourPointImageWarpNode() override;

    // P0 = (0, 0), P1 = (1, 0), P2 = (0, 1), P3 = (1, 1) by default.
    Scenegraph::Envelope m_points[8] = {
            Scenegraph::Envelope{"Point 0 X", 0.0f}, Scenegraph::Envelope{"Point 0 Y", 0.0f},
            Scenegraph::Envelope{"Point 1 X", 1.0f}, Scenegraph::Envelope{"Point 1 Y", 0.0f},
            Scenegraph::Envelope{"Point 2 X", 0.0f}, Scenegraph::Envelope{"Point 2 Y", 1.0f},
            Scenegraph::Envelope{"Point 3 X", 1.0f}, Scenegraph::Envelope{"Point 3 Y", 1.0f}};

protected:
    void BindWarpParameters(BaseShader* effect, RenderContext* context, bool volume) override;
    void GetVertexCounts(uint32_t& mesh, uint32_t& lines, uint32_t& points) const override;
};

// After the base's envelopes, the eight point coordinates (an array the
// warp reads by index).
inline constexpr Scenegraph::Parameter<FourPointImageWarpNode> kFourPointImageWarpNodeParameters[] = {
        Scenegraph::ListedBlock<FourPointImageWarpNode, &FourPointImageWarpNode::m_points>(),
};
constexpr const auto& ParametersOf(const FourPointImageWarpNode*) { return kFourPointImageWarpNodeParameters; }

} // namespace Tessarine::Fwd
