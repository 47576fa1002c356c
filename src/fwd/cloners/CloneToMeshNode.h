#pragma once
// "Clone To Mesh" at run time: clones of the children on a source mesh, one
// at each vertex, polygon centre or edge centre, spread over the surface in
// proportion to polygon area, or on a grid over the mesh's texture space
// (sampled by drawing the source in texture space through a UV camera).
// Clones may sit off the surface, face along its normal, scale with their
// polygon or edge, take the vertex and texture colours, and be dropped
// below a colour cut-off.

#include "fwd/cameras/UVCameraNode.h"
#include "fwd/cloners/SourceClonerNode.h"
#include "fwd/objectbase/ObjectNodeInput.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/Parameter.h"

namespace Tessarine::Fwd {

struct ObjectInstanceData;

class CloneToMeshNode : public Scenegraph::WithParameters<CloneToMeshNode, SourceClonerNode> {
public:
    // The factor the random, spline and transform-array cloners share.
    static constexpr uint32_t kPrime = 1451;
    static constexpr uint32_t kTypeId = Core::DerivedTypeId(Scenegraph::Node::kTypeId, kPrime);
    static constexpr const char* kEffectName = "CloneToMeshShader.fx";
    // The side of the three texture-space targets.
    static constexpr int32_t kUVTargetSize = 512;

    enum Mode : int32_t { kVertex = 0, kPolygonCentre = 1, kEdgeCentre = 2, kSurface = 3, kUVMap = 4 };
    enum RotationMode : int32_t { kRotationNone = 0, kRotationObject = 1, kRotationAlignToNormals = 2 };

    CloneToMeshNode();
    ~CloneToMeshNode() override;

    uint32_t GetTypeId() const override { return kTypeId; }

    // True when "Source Object" has a link.
    bool HasSource() const { return m_sourceObject.GetNumLinks() > 0; }

    ObjectNodeInput m_sourceObject;
    Scenegraph::Envelope m_numClones;
    Scenegraph::Envelope m_firstClone;
    Scenegraph::Envelope m_cloneOffset;
    Scenegraph::Envelope m_surfaceSpreadDensity;
    Scenegraph::Envelope m_cloneScale;
    Scenegraph::Envelope m_numUVClonesX;
    Scenegraph::Envelope m_numUVClonesY;
    Scenegraph::Envelope m_colourCutoff;

    int32_t m_mode = kVertex;
    int32_t m_rotationMode = kRotationNone;
    int32_t m_scaleBySize = 0;
    int32_t m_surfaceSpreadMode = 0; // 0 normalised, 1 fixed
    int32_t m_useVertexColours = 0;
    int32_t m_useTextureColours = 0;
    int32_t m_colourCutoffMode = 0; // 0 luminance, 1 alpha, 2 luminance x alpha
    int32_t m_randomiseMeshOrder = 0;
    int32_t m_meshOrderSeed = 0;
    int32_t m_rotationAxes = 3; // bit 0 heading, bit 1 pitch, bit 2 bank

protected:
    int32_t GetSourceInputs(Scenegraph::NodeInputList& out) override;
    bool HasActiveSource(RenderContext& context) override;
    int64_t GetRequestedClones() const override;
    D3D11::StructuredBuffer* GenerateRecords(RenderContext& context, RenderManager& manager, uint32_t firstRecord,
                                             int64_t& requested) override;
    int32_t GetLogLine() const override { return 327; }

private:
    // Binds the source's streams and the settings shared by every mode.
    void BindSource(BaseShader* effect, RenderContext& context, const ObjectInstanceData& source, uint32_t count,
                    uint32_t elements);
    void GenerateOnSurface(BaseShader* effect, RenderContext& context, uint32_t polygons);
    void GenerateOverUVs(BaseShader* effect, RenderContext& context, RenderManager& manager);

    UVCameraNode m_uvCamera;
};

inline constexpr Scenegraph::Parameter<CloneToMeshNode> kCloneToMeshNodeParameters[] = {
        {&CloneToMeshNode::m_numClones, "Num Clones", "100"},
        {&CloneToMeshNode::m_firstClone, "First Clone"},
        {&CloneToMeshNode::m_cloneScale, "Clone Scale", "1"},
        Scenegraph::Parameter<CloneToMeshNode>{&CloneToMeshNode::m_cloneOffset, "Clone Offset From Surface"}.Feeds(
                "DISTANCEFROMSURFACE"),
        {&CloneToMeshNode::m_surfaceSpreadDensity, "Surface Spread Density", "500"},
        {&CloneToMeshNode::m_numUVClonesX, "Num UV Clones X", "64"},
        {&CloneToMeshNode::m_numUVClonesY, "Num UV Clones Y", "64"},
        Scenegraph::Parameter<CloneToMeshNode>{&CloneToMeshNode::m_colourCutoff, "Colour Cutoff"}.Feeds("COLOURCUTOFF"),
};
constexpr const auto& ParametersOf(const CloneToMeshNode*) { return kCloneToMeshNodeParameters; }

} // namespace Tessarine::Fwd
