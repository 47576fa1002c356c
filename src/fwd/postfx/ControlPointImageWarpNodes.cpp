/*
 * Draws the input image as a mesh into a borrowed target, then hands that target to the caller in
 * place of the input. ControlPointImageWarpNode owns three geometries without vertex data and runs
 * the pass; its subclasses supply the control points through BindWarpParameters and the vertex
 * counts through GetVertexCounts. Both must describe the same grid, because the vertex shader has
 * only the vertex index and the bound parameters to work from.
 */
#include "fwd/postfx/ControlPointImageWarpNodes.h"

#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/ShaderParam.h"
#include "fwd/fields/FluidPassSupport.h"
#include "fwd/familybase/BaseGeometry.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/RenderContext.h"

#include <algorithm>

namespace Tessarine::Fwd {

namespace {
// Listed for the checks that walk every table.
[[maybe_unused]] const bool g_fourPointImageWarpNodeListed = Scenegraph::ListParameterTable("FourPointImageWarpNode", kFourPointImageWarpNodeParameters);
} // namespace

namespace Gpu = Platform::Gpu;

namespace {

// One slot per node class, passed by reference to the base constructor, so the nodes of a class
// share one effect.
BaseShader* g_bezierWarpEffect = nullptr;
BaseShader* g_fourPointWarpEffect = nullptr;

// A geometry without vertex streams: the vertex shader makes its vertices
// from their index.
BaseGeometry* ControlPointIndexGeometry(Gpu::PrimitiveTopology topology)
{
    auto* geometry = new BaseGeometry();
    geometry->m_topology = topology;
    return geometry;
}

void ControlPointSetCount(BaseGeometry* geometry, uint32_t vertices)
{
    geometry->m_vertexCount = vertices;
    geometry->m_primitiveCount = vertices / BaseGeometry::GetVerticesPerPrimitive(geometry->m_topology);
}

// Draws the geometry with the technique into what is bound; nothing
// without the technique.
void ControlPointDraw(BaseShader* effect, const char* technique, BaseGeometry* geometry, RenderContext* context)
{
    if (FluidPass::Select(effect, technique)) geometry->Render(context, effect);
}

// Reads 4 * count floats in one run from the first row, so the caller's array needs at least count
// rows. An effect without the parameter is skipped silently.
void ControlPointSetPoints(BaseShader* effect, const float (*points)[4], uint32_t count)
{
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("CONTROLPOINTS"))
        p->SetFloat4Array(&points[0][0], count);
}

} // namespace

ControlPointImageWarpNode::ControlPointImageWarpNode(BaseShader*& sharedEffect, const char* effectFile)
    : ImageWarpNode(sharedEffect, effectFile, 0),
      m_meshGeometry(ControlPointIndexGeometry(Gpu::PRIMITIVE_TOPOLOGY_TRIANGLELIST)),
      m_linesGeometry(ControlPointIndexGeometry(Gpu::PRIMITIVE_TOPOLOGY_LINELIST)),
      m_pointsGeometry(ControlPointIndexGeometry(Gpu::PRIMITIVE_TOPOLOGY_TRIANGLELIST))
{
}

ControlPointImageWarpNode::~ControlPointImageWarpNode()
{
    // Gives back the one reference the node has held on each geometry since construction.
    for (BaseGeometry* geometry : {m_meshGeometry, m_linesGeometry, m_pointsGeometry}) geometry->Release();
}

void ControlPointImageWarpNode::ProcessColourBuffer(D3D11::RenderTarget*& colourBuffer, RenderContext* context)
{
    // On this and every other early return colourBuffer is left as it was, so the caller goes on
    // with the unwarped image.
    if (!colourBuffer || !context || !IsEffectActive()) return;
    BaseShader* effect = EffectInUse();
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    if (!effect || !device) return;
    ContextScope scope(context, m_worldMatrix);
    BindAll(effect, context, false);
    // Tested before a target is borrowed, so this exit has nothing to give back.
    if (!effect->GetTechnique(kTechnique2D)) return;
    D3D11::RenderTarget* output = FluidPass::BorrowTarget(colourBuffer->GetWidth(), colourBuffer->GetHeight(),
                                                          colourBuffer->GetFormat());
    if (!output) return;
    output->Clear(0, 0, 0, 0);
    // If the push fails, the borrowed target must go back here, since no one else knows of it.
    if (!device->PushRenderTargets(&output, 1, nullptr, false)) {
        FluidPass::ReturnTarget(output);
        return;
    }
    uint32_t mesh = 0, lines = 0, points = 0;
    // Asked for on every pass, because the subdivision count may have changed since the last one.
    GetVertexCounts(mesh, lines, points);
    ControlPointSetCount(m_meshGeometry, mesh);
    ControlPointSetCount(m_linesGeometry, lines);
    ControlPointSetCount(m_pointsGeometry, points);
    effect->SetTexture("SOURCETEXTURE", colourBuffer->GetTexture());
    ControlPointDraw(effect, kTechnique2D, m_meshGeometry, context);
    // Drawn after the mesh into the same target, so the lattice and then the points lie over the
    // image.
    if (m_showControlPoints) {
        ControlPointDraw(effect, kLinesTechnique, m_linesGeometry, context);
        ControlPointDraw(effect, kPointsTechnique, m_pointsGeometry, context);
    }
    // Unbound before the input is returned, so the effect does not keep reading a texture that the
    // next borrower may draw into.
    effect->SetTexture("SOURCETEXTURE", nullptr);
    device->PopRenderTargets();
    // Ownership swaps here: the input goes back to the pool and the caller now holds the output.
    FluidPass::ReturnTarget(colourBuffer);
    colourBuffer = output;
}

BezierImageWarpNode::BezierImageWarpNode() : ControlPointImageWarpNode(g_bezierWarpEffect, kEffectName)
{
    // Evenly spaced points make a bicubic Bezier patch the identity, so a new node leaves the
    // picture in place. Column 1 of row 2, for example, is index 9 at (1/3, 2/3).
    for (int32_t j = 0; j < 4; ++j)
        for (int32_t i = 0; i < 4; ++i) m_controlPoints[size_t(4 * j + i)] = {float(i) / 3.0f, float(j) / 3.0f};
}

BezierImageWarpNode::~BezierImageWarpNode() = default;

void BezierImageWarpNode::BindWarpParameters(BaseShader* effect, RenderContext*, bool)
{
    // Clamped exactly as in GetVertexCounts; if the two differed, the shader would lay out a
    // different grid from the one being drawn.
    effect->SetInt("NUMSUBDIVS", std::max(m_subdivisions, 1));
    float points[16][4];
    for (size_t k = 0; k < 16; ++k) {
        points[k][0] = m_controlPoints[k].x;
        points[k][1] = m_controlPoints[k].y;
        points[k][2] = points[k][3] = 0.0f;
    }
    ControlPointSetPoints(effect, points, 16);
}

void BezierImageWarpNode::GetVertexCounts(uint32_t& mesh, uint32_t& lines, uint32_t& points) const
{
    const uint32_t n = uint32_t(std::max(m_subdivisions, 1));
    // Each of the n * n cells takes two triangles and two line segments. The default of 64 gives
    // 24,576 mesh vertices (8,192 triangles) and 16,384 line vertices.
    mesh = n * n * 6;
    lines = n * n * 4;
    // Sixteen points, each a square of two triangles: 16 * 6.
    points = 96;
}

FourPointImageWarpNode::FourPointImageWarpNode() : WithParameters(g_fourPointWarpEffect, kEffectName) {}

FourPointImageWarpNode::~FourPointImageWarpNode() = default;

void FourPointImageWarpNode::BindWarpParameters(BaseShader* effect, RenderContext*, bool)
{
    float points[4][4];
    for (size_t k = 0; k < 4; ++k) {
        // X sits at even indices and Y at odd ones, so point 3 reads envelopes 6 and 7.
        points[k][0] = m_points[2 * k].GetValue();
        points[k][1] = m_points[2 * k + 1].GetValue();
        points[k][2] = points[k][3] = 0.0f;
    }
    ControlPointSetPoints(effect, points, 4);
}

void FourPointImageWarpNode::GetVertexCounts(uint32_t& mesh, uint32_t& lines, uint32_t& points) const
{
    // One quadrilateral of two triangles, its four edges as separate lines, and four point squares
    // of six vertices.
    mesh = 6;
    lines = 8;
    points = 24;
}

} // namespace Tessarine::Fwd
