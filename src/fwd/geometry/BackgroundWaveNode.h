#pragma once
// Draws the program's own closed "wave" mesh over a background image with
// the document's effect, in one of five ways chosen by m_mode:
//   4  plain: "RenderGeometry";
//   1  layered: "RenderBackground", then the mesh through
//      "RenderDepthGeometry", "RenderBackGeometry" and "RenderFrontGeometry";
//   3  view-depth slabs of 0.5 units: "RenderBackground", then the mesh
//      through "RenderDepthPeelGeometry" once per slab (ZBOUNDS), at most
//      kMaxSlabs of them;
//   0  per-pixel transparency in eight vertical screen slices: the mesh
//      through "RenderOIT" into per-slice sample lists, composited by
//      "CompositeOIT" (the last slice also takes the columns the division
//      by eight leaves over);
//   2  ray tracing: the triangles binned into an 8 x 8-pixel grid by
//      "RenderTriangles", traced by "TraceTriangles".
// Other modes draw nothing. The effect's techniques decide what each draw
// computes; a missing technique skips its draw. Work targets and buffers
// are borrowed from the render-target cache for one draw.
//
// The mesh is a rippled torus of kRingSegments x kTubeSegments vertices
// (stored in hundredths of the drawn units): 19,200 vertices, 38,400
// triangles, every edge shared by exactly two triangles.

#include "scenegraph/Node.h"

#include <cstdint>
#include <vector>

namespace Tessarine::D3D11 {
class RenderTarget;
class StructuredBuffer;
class Texture;
} // namespace Tessarine::D3D11

namespace Tessarine::Fwd {

class BaseGeometry;
class BaseShader;
class EffectRenderElement;
class RenderContext;
class RenderManager;

// One stored vertex of the wave: position and unit normal; the last two
// floats are unused.
struct WaveVertex {
    float m_position[3];
    float m_normal[3];
    float m_unused[2];
};

struct WaveMesh {
    std::vector<WaveVertex> m_vertices;
    std::vector<uint32_t> m_indices; // three per triangle
};

// One element of the per-triangle buffer: for each corner the drawn
// position and the normal packed as 8-bit unsigned x, y, z (n × 0.5 + 0.5).
struct WaveTriangle {
    struct Corner {
        float m_position[3];
        uint32_t m_normal;
    } m_corners[3];
};
static_assert(sizeof(WaveTriangle) == 48, "the effect reads 48-byte triangles");

class BackgroundWaveNode : public Scenegraph::Node {
public:
    static constexpr uint32_t kRingSegments = 160;
    static constexpr uint32_t kTubeSegments = 120;
    static constexpr uint32_t kVertexCount = kRingSegments * kTubeSegments;
    static constexpr uint32_t kTriangleCount = kVertexCount * 2;
    static constexpr float kScale = 0.01f;
    static constexpr float kSlabDepth = 0.5f;
    static constexpr uint32_t kMaxSlabs = 4096;
    static constexpr uint32_t kSlices = 8;
    static constexpr uint32_t kSamplesPerPixel = 4;
    static constexpr uint32_t kTriangleListNodes = 8388608;

    BackgroundWaveNode();
    ~BackgroundWaveNode() override;

    void Render(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager) override;

    // The stored mesh (built once, shared by every node).
    static const WaveMesh& GetWaveMesh();
    static uint32_t PackNormal(const float normal[3]);
    // The columns of slice k of a frame `width` wide: x and width (the last
    // slice takes the rest).
    static void GetSlice(uint32_t width, uint32_t k, uint32_t& x, uint32_t& sliceWidth);
    // The first depths of the slabs of a view-depth range.
    static std::vector<float> GetSlabStarts(float z0, float z1);

    // Runs the mode with the effect; false so that the element draws
    // nothing itself.
    bool DrawWave(RenderContext* context);

    BaseGeometry* m_meshGeometry = nullptr;
    BaseGeometry* m_triangleGeometry = nullptr;
    BaseShader* m_shader = nullptr;              // not owned
    BaseGeometry* m_fullScreenTriangle = nullptr;
    D3D11::Texture* m_backgroundTexture = nullptr; // not owned
    int32_t m_mode = 0;
    D3D11::RenderTarget* m_workTarget = nullptr;
    D3D11::StructuredBuffer* m_workBufferA = nullptr;
    D3D11::StructuredBuffer* m_workBufferB = nullptr;
    D3D11::StructuredBuffer* m_triangleBuffer = nullptr;

private:
    // Builds the mesh geometry, the triangle buffer and the full-screen
    // triangle once a render device exists; false while it does not.
    bool EnsureResources();
    static bool DrawCallback(void* user, EffectRenderElement* element, RenderContext* context,
                             RenderManager* manager, int32_t passType, BaseShader* effect);
    void GiveBackWork();
    bool Select(const char* technique);
    void DrawMesh(RenderContext* context);
    void DrawBackground(RenderContext* context);
    void DrawSlices(RenderContext* context, uint32_t width, uint32_t height);
    void DrawSlabs(RenderContext* context);
    void DrawTriangleGrid(RenderContext* context, uint32_t width, uint32_t height);
};

} // namespace Tessarine::Fwd
