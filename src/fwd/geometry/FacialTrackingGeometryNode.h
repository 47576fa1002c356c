#pragma once
// Geometry from the 68 landmarks of a face tracker (x and y in -1 .. 1 of
// the tracker's image, z 0): 64 fixed line segments outlining jaw, brows,
// nose, eyes and lips, and a fixed mesh of 107 triangles over the face,
// both drawn through the uber shader. The landmarks arrive through
// UpdateFacePoints; the points, their normals, UVs and colours live in
// structured buffers made on the first update and kept. RenderMask draws
// the triangles with the face effect into the caller's target, and SaveObj
// writes the current face as an OBJ file (68 vertices, 64 edges).

#include "fwd/geometry/GeneratedGeometry.h"
#include "fwd/geometry/ObjWriter.h"
#include "fwd/deformers/FaceLandmarkSource.h"
#include "fwd/familybase/FaceMaskGeometry.h"
#include "fwd/familybase/NodeTypeIds.h"
#include "fwd/objectbase/ObjectNodeInput.h"
#include "fwd/render/BoundingBoxDrawer.h"
#include "fwd/render/RenderJob.h"
#include "core/system/Ref.h"
#include "resource/MaterialParameters.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/Parameter.h"
#include "scenegraph/Node.h"
#include "scenegraph/NodeInput.h"

#include <array>
#include <cstdint>
#include <string>

namespace Tessarine::D3D11 {
class IndexBuffer;
class StructuredBuffer;
class Texture;
} // namespace Tessarine::D3D11

namespace Tessarine::Fwd {

class BaseGeometry;
class BaseShader;
class FacialTrackingGeometryNode;
class RenderContext;
class RenderManager;
class Shader;

// Takes the landmarks from the linked tracker before the frame's passes.
// A node destroyed before the frame ends forgets itself here, so the queued
// job then does nothing.
class FacialTrackingGeometryRenderJob : public RenderJob {
public:
    explicit FacialTrackingGeometryRenderJob(FacialTrackingGeometryNode* owner) : m_owner(owner) {}
    void Execute(RenderContext* context, RenderManager* manager) override;
    FacialTrackingGeometryNode* m_owner;
};

class FacialTrackingGeometryNode : public Scenegraph::WithParameters<FacialTrackingGeometryNode, Scenegraph::Node>,
                                   public ObjectInstanceProvider,
                                   public FaceLandmarkSource,
                                   public FaceMaskGeometry {
public:
    static constexpr uint32_t kPrime = 1999;
    static constexpr uint32_t kTypeId = Core::DerivedTypeId(Scenegraph::Node::kTypeId, kPrime);
    static constexpr uint32_t kLandmarkCount = 68;
    static constexpr uint32_t kLineCount = 64;
    static constexpr uint32_t kTriangleCount = 107;
    // Landmark index pairs of the outline, and triples of the face mesh.
    static const uint32_t kLines[kLineCount][2];
    static const uint32_t kTriangles[kTriangleCount][3];
    // The uber shader the node draws through (null without a device).
    Shader* GetUberShader() const { return m_defaultUberShader; }

    FacialTrackingGeometryNode();
    ~FacialTrackingGeometryNode() override;
    FacialTrackingGeometryNode(const FacialTrackingGeometryNode&) = delete;
    FacialTrackingGeometryNode& operator=(const FacialTrackingGeometryNode&) = delete;

    uint32_t GetTypeId() const override { return kTypeId; }
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;
    void Render(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager) override;
    void DrawInViewport(Scenegraph::RenderContext* context) override;

    // The landmarks of the linked video face tracker when it found a face
    // (the generator effect resolved first).
    void UpdateFromTracker();
    // New landmarks (68 points of x, y); ignored without a generator effect.
    // The second argument is not read.
    void UpdateFacePoints(const float (*points)[2], const void* unused = nullptr);
    // Draws the face mesh with the effect's "RenderMask" into the bound
    // target, the texture (or none) bound as "SOURCETEXTURE"; false when
    // there is nothing to draw.
    bool RenderMask(RenderContext* context, D3D11::Texture* sourceTexture);
    // The current face as an OBJ file: 68 vertices and the 64 outline
    // segments as edges; false when the file cannot be written.
    bool SaveObj(const std::string& path) const;
    // The OBJ text SaveObj writes.
    std::string ObjText() const;
    // Minimum x, y, z, then maximum: the line geometry's bounds, else the unit box.
    void GetGeometryBounds(float bounds[6]) const;
    // For nodes taking this one as an object: the landmark points (deformed
    // when asked to prepare and deformer children ran), the outline as
    // edges and the face mesh's corners; false before the first landmarks.
    bool FillObjectInstance(ObjectInstanceData& record, RenderContext& context, bool prepare,
                            float localTime) override;

    // The document's effect (null: the shared face effect).
    void SetGeneratorShader(BaseShader* shader);
    BaseShader* GetGeneratorShader() const { return m_generatorShader; }
    const float (*GetLandmarks() const)[2] { return m_landmarks; }
    D3D11::StructuredBuffer* GetPositionBuffer() const { return m_positionBuffer; }
    D3D11::StructuredBuffer* GetLandmarkPositions() const override { return m_positionBuffer; }
    // As a video face tracker's mask: UpdateFacePoints and RenderMask.
    void SetMaskLandmarks(const float (*points)[2]) override { UpdateFacePoints(points); }
    bool DrawMask(RenderContext* context, D3D11::Texture* sourceTexture) override
    {
        return RenderMask(context, sourceTexture);
    }
    const BaseGeometry* GetLineGeometry() const { return m_lineGeometry; }
    const BaseGeometry* GetTriangleGeometry() const { return m_triangleGeometry; }

    Scenegraph::NodeInput m_faceTrackerSource{"Face Tracker Source"};
    Scenegraph::NodeInput m_materialInput{"Material"};
    Scenegraph::NodeInput m_colourRamp{"Colour Ramp"};
    Scenegraph::Envelope m_visible;
    float m_lineColour[4] = {1, 1, 1, 1};
    int32_t m_showPolygons = 1;
    int32_t m_showLines = 1;
    TessarineResource::MaterialParameters m_material;

private:
    void CreateBuffers();
    ObjWriter BuildObj() const;
    void ResolveGenerator();

    float m_landmarks[kLandmarkCount][2] = {};
    BaseGeometry* m_lineGeometry = nullptr;     // one reference
    BaseGeometry* m_triangleGeometry = nullptr; // one reference
    D3D11::StructuredBuffer* m_positionBuffer = nullptr;
    D3D11::StructuredBuffer* m_normalBuffer = nullptr;
    D3D11::StructuredBuffer* m_uvBuffer = nullptr;
    D3D11::StructuredBuffer* m_colourBuffer = nullptr;
    D3D11::StructuredBuffer* m_edgeBuffer = nullptr;
    D3D11::StructuredBuffer* m_vertexCountBuffer = nullptr;
    D3D11::StructuredBuffer* m_lineCountBuffer = nullptr;
    D3D11::StructuredBuffer* m_polygonCountBuffer = nullptr;
    // The index lists also as structured buffers: the uber shader's passes
    // read the indices by draw position.
    D3D11::StructuredBuffer* m_lineIndices = nullptr;
    D3D11::StructuredBuffer* m_triangleIndices = nullptr;
    FacialTrackingGeometryRenderJob* m_renderJob = nullptr; // one reference
    Shader* m_defaultUberShader = nullptr;                   // one reference
    BaseShader* m_faceGeometryShader = nullptr;              // one user of the shared effect
    BaseShader* m_generatorShader = nullptr;                 // not held when it is the shared one
    Core::Ref<BaseShader> m_documentShader;
    GeneratedGeometry::DeformEffectUser m_deformEffect;
    GeneratedGeometry::DeformState m_deform;
    BoundingBoxDrawer m_boxDrawer;
};
static_assert(FacialTrackingGeometryNode::kTypeId == kFacialTrackingGeometryNodeTypeId);

inline constexpr Scenegraph::Parameter<FacialTrackingGeometryNode> kFacialTrackingGeometryNodeParameters[] = {
        {&FacialTrackingGeometryNode::m_visible, "Visible", "1"},
        Scenegraph::ListedBlock<FacialTrackingGeometryNode, &FacialTrackingGeometryNode::m_material>(),
};
constexpr const auto& ParametersOf(const FacialTrackingGeometryNode*) { return kFacialTrackingGeometryNodeParameters; }

} // namespace Tessarine::Fwd
