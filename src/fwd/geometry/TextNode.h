#pragma once
// The run-time node that shows a string as solid text: every character's
// glyph mesh, extruded by "Extrude Amount" and bevelled by "Bevel Amount",
// laid out with the base node's font, spacing, kerning, justification,
// text box and write-on settings.
//
// The CPU lays the text out into character records (TextGeometry); the
// compute passes of the generator effect (TextGeneratorShader, or the
// document's replacement) copy each character's glyph out of the font
// buffers to its place and write the positions, UVs, triangle corners,
// the front, extruded and edge lists and the winged edges into buffers
// borrowed from the render-target cache; further passes make the vertex
// normals and the corner normals within "Normal Smoothing Angle". This
// happens at every Render, or once while static geometry is on.
//
// Deformer children (object and spline deformers) then move copies of the
// positions. Effectors linked to "Effectors" move whole characters: each
// character gets a clone record, the effectors change the records, and the
// glyph follows its record. The mesh is drawn through the uber shader (the "Shader"
// resource's, else the default one): the front faces with the material
// linked to "Material" (else the node's own), the extruded faces with the
// one linked to "Extruded Material" (else the front's), and while "Lines
// Visible" is up the glyphs' edges as lines in the line colour.
//
// The owning document node writes the settings and binds the envelopes.

#include "fwd/render/BoundingBoxDrawer.h"
#include "fwd/familybase/NodeTypeIds.h"
#include "fwd/cloners/ShapeBoundsSource.h"
#include "fwd/geometry/TextGeometry.h"
#include "core/system/Ref.h"
#include "resource/LineMaterial.h"
#include "resource/MaterialParameters.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/Parameter.h"
#include "scenegraph/NodeInput.h"
#include "scenegraph/text/TextNode.h"

#include <array>
#include <cstdint>

namespace Tessarine::Core {
class FontFace;
}
namespace Tessarine::D3D11 {
class StructuredBuffer;
}

namespace Tessarine::Fwd {

class BaseGeometry;
class BaseShader;
class CloneHelpers;
class ObjectDeformerCleanupJob;
class RenderContext;
class RenderManager;
class Shader;

class TextNode : public Scenegraph::WithParameters<TextNode, Scenegraph::TextNode>, public ShapeBoundsSource {
public:
    static constexpr uint32_t kPrime = 2531;
    static constexpr uint32_t kTypeId = Core::DerivedTypeId(Scenegraph::TextNode::kTypeId, kPrime);
    // Generated buffers are borrowed at element counts rounded up to this.
    static constexpr uint32_t kCapacityStep = 16384;

    TextNode();
    ~TextNode() override;
    TextNode(const TextNode&) = delete;
    TextNode& operator=(const TextNode&) = delete;

    uint32_t GetTypeId() const override { return kTypeId; }
    // "Effectors", then the base's inputs.
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;
    // Without static geometry, the mesh of the last frame is let go.
    void Update(Scenegraph::BaseNode* parent, Scenegraph::RenderContext* context,
                Scenegraph::BaseRenderManager* manager) override;
    void Render(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager) override;
    void ReleaseFrameResources() override;
    // One recorded instance (RenderInstances sets the world matrix and the
    // times), drawn now for the context's m_instancePassType.
    void RenderInstance(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager) override;
    // The whole mesh of this frame at the node's world matrix, with the
    // linked (else own) material and the write-on and write-off times as
    // the grow times, drawn now with the uber-shader technique of the pass
    // (InstanceTechnique). Nothing is drawn for other passes, without a
    // mesh, or when the permutation lacks the technique. Each instance drawn
    // adds its triangle count to the context's scene-triangle offset; the
    // context's grow times, material and geometry block are left as found.
    void RenderInstancePass(RenderContext* context, Scenegraph::BaseRenderManager* manager, int32_t passType);
    // "RenderVoxels" for passes 0 and 1, "RenderVoxelsShadow" for 3,
    // "RenderVoxelsGBuffer" for -5, "CaptureTriangles" (a compute pass of
    // one thread per triangle) for -15; null for any other pass.
    static const char* InstanceTechnique(int32_t passType);
    // The editor's outlines: the box of the laid-out text, and the text box
    // while fit to box is on.
    void DrawInViewport(Scenegraph::RenderContext* context) override;
    const BoundingBoxDrawer& GetBoxDrawer() const { return m_boxDrawer; }

    // Lays the current text out and, with a device and a generator effect,
    // makes its mesh on the GPU (kept while static geometry is on and a
    // mesh exists). False when nothing is drawn: no font or face, no glyph
    // with geometry.
    bool GenerateTextGeometry(RenderContext* context = nullptr);
    // Gives every generated buffer back to the cache.
    void ReleaseGeometryBuffers();
    // The capacity a generated buffer is borrowed at: the count rounded up
    // to kCapacityStep; 0 stays 0.
    static uint32_t RoundedCapacity(uint32_t count);

    // The document's uber shader (null: the default one) and generator
    // effect (null: the shared TextGeneratorShader); one reference held.
    void SetDrawShader(Shader* shader);
    void SetGeneratorShader(BaseShader* shader);
    Shader* GetDrawShader() const { return m_drawShader.Get(); }

    enum GeneratedBuffer : int32_t {
        kPositions,       // float4 per vertex
        kVertexNormals,   // float4 per vertex
        kVertexUVs,       // float2 per vertex
        kCorners,         // the vertex of each corner
        kPolygons,        // first corner, 3 per triangle
        kCornerUVs,       // float2 per corner
        kFrontCorners,    // corner numbers of the front triangles
        kExtrudedCorners, // corner numbers of the extruded triangles
        kLineIndices,     // two vertices per edge
        kVertexTriangleLists,
        kVertexTriangles,
        kWingedEdges,
        kCornerNormals, // float4 per corner
        kPreviousPositions, // under the previous clone records; only with effectors
        kGeneratedBufferCount,
    };
    D3D11::StructuredBuffer* GetBuffer(GeneratedBuffer which) const { return m_generated[which]; }
    enum Geometry : int32_t { kAllGeometry, kFrontGeometry, kExtrudedGeometry, kLineGeometry, kGeometryCount };
    const BaseGeometry* GetGeometry(Geometry which) const { return m_geometries[which]; }

    const TextLayout& GetLayout() const { return m_layout; }
    const TextFontData& GetFontData() const { return m_fontData; }
    bool HasGeometry() const { return m_hasGeometry; }
    // Minimum x, y, z, then maximum, node space: the laid-out glyphs and
    // the extrusion.
    const float* GetBounds() const { return m_bounds; }
    void GetShapeBounds(float bounds[6]) const override;
    // The clone records of the last generation that had active effectors
    // (borrowed from the cache), or null.
    D3D11::StructuredBuffer* GetPreviousCloneBuffer() const { return m_previousCloneBuffer; }
    // Whether a node linked to "Effectors" is an effector, enabled and in
    // its time range at the time (seconds).
    bool HasActiveEffectors(float time) const;
    // Last frame's deformed positions (borrowed from the cache), or null.
    D3D11::StructuredBuffer* GetPreviousDeformedPositions() const { return m_previousDeformedPositions; }

    Scenegraph::NodeInput m_effectors{"Effectors"};
    Scenegraph::Envelope m_normalSmoothingAngle;
    // The edges drawn as lines while "Lines Visible" exceeds 0.001.
    TessarineResource::LineMaterial m_lineMaterial;
    // The own material, used when no link yields one.
    TessarineResource::MaterialParameters m_ownMaterial;

private:
    void UpdateFontBuffers(Core::FontFace* face);
    void ReleaseFontBuffers();
    BaseShader* GeneratorShader() const;
    // The character records into the character buffer (grown when short).
    bool UploadCharacters();
    bool RunGenerator(RenderContext* context);
    // The characters' clone records, moved by the active effectors:
    // borrowed, or null.
    D3D11::StructuredBuffer* RunEffectors(RenderContext* context, BaseShader* generator, uint32_t characters);
    void SetUpGeometries();
    // Vertex normals of the positions (the deformed ones when given):
    // borrowed, or null.
    D3D11::StructuredBuffer* GenerateNormals(RenderContext* context, D3D11::StructuredBuffer* positions);
    // Corner normals within the smoothing angle: borrowed, or null.
    D3D11::StructuredBuffer* GenerateIndexedNormals(RenderContext* context, D3D11::StructuredBuffer* positions);
    bool ApplyDeformers(RenderContext* context, RenderManager* manager);
    void HandOver(RenderContext* context, RenderManager* manager);
    void Draw(RenderContext* context, RenderManager* manager, bool deformed);
    // The instance's draw or capture with the context as RenderInstancePass
    // set it up; false when nothing was drawn.
    bool DrawInstance(RenderContext* context, RenderManager* manager, int32_t passType,
                      const TessarineResource::MaterialParameters& material);

    Core::FontFace* m_fontDataFace = nullptr; // the face the font tables were built from
    TextFontData m_fontData;
    TextLayout m_layout;
    bool m_hasGeometry = false;
    float m_bounds[6] = {0, 0, 0, 0, 0, 0};
    std::array<D3D11::StructuredBuffer*, 7> m_fontBuffers{};              // owned
    std::array<D3D11::StructuredBuffer*, kGeneratedBufferCount> m_generated{}; // borrowed
    D3D11::StructuredBuffer* m_characterBuffer = nullptr; // owned, dynamic
    uint32_t m_characterCapacity = 0;
    std::array<BaseGeometry*, kGeometryCount> m_geometries{}; // one reference each
    uint32_t m_vertexCount = 0, m_triangleCount = 0;
    Core::Ref<Shader> m_drawShader;
    Core::Ref<BaseShader> m_generatorShader;
    Shader* m_defaultUberShader = nullptr; // one reference
    BaseShader* m_sharedGenerator = nullptr; // one user of the shared effect
    BaseShader* m_deformShader = nullptr;    // one user of the shared effect
    ObjectDeformerCleanupJob* m_cleanupJob = nullptr;                // one reference
    D3D11::StructuredBuffer* m_previousDeformedPositions = nullptr; // borrowed
    D3D11::StructuredBuffer* m_previousCloneBuffer = nullptr;       // borrowed
    D3D11::StructuredBuffer* m_cloneCountBuffer = nullptr;          // owned, dynamic
    CloneHelpers* m_cloneHelpers = nullptr;                         // owned
    BoundingBoxDrawer m_boxDrawer;
};
static_assert(TextNode::kTypeId == kTextGeometryNodeTypeId);

inline constexpr Scenegraph::Parameter<TextNode> kTextNodeParameters[] = {
        {&TextNode::m_normalSmoothingAngle, "Normal Smoothing Angle", "60"},
        Scenegraph::ListedBlock<TextNode, &TextNode::m_lineMaterial>(),
        Scenegraph::ListedBlock<TextNode, &TextNode::m_ownMaterial>(),
};
constexpr const auto& ParametersOf(const TextNode*) { return kTextNodeParameters; }

} // namespace Tessarine::Fwd
