#pragma once
// The procedural cloner ("Clone To Procedurals"): clones of its children in
// the cells of an X x Y x Z voxel grid that lie within a band of a
// procedural signed-distance shape. The shape is the tree of procedural
// modelling nodes below the node (or below the root linked to "Procedural
// Root"); the node is itself a procedural root, whose generator writes the
// tree's distance code in front of the class's compute effect (or the
// project's "Shader"). The grid spans the cube -1..1 of the "Bounding Box"
// node, else of the node. Each frame's first invocation updates the grid:
//
//   UpdateVoxelBuffer    per cell, the distance d at its lowest corner gives
//                        the coverage saturate((threshold - d) x 100) x
//                        saturate((d - min threshold) x 100) and the field's
//                        gradient its normal; both move towards this
//                        frame's by the stiffness rates
//
// and the generation appends one record per covered cell
// ("GenerateVoxelClones"), sized by the smoothed coverage and optionally
// turned along the normal. The rest of the frame (clone sets, nested
// cloners, effectors, matrices) is the image cloner's.

#include "core/math/Matrix44.h"
#include "fwd/cloners/GpuLayoutClonerNode.h"
#include "fwd/cloners/VoxelClonerDeclaration.h"
#include "fwd/meshingbase/MeshingBaseRootNode.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/Parameter.h"
#include "scenegraph/NodeInput.h"

#include <cstdint>
#include <memory>

namespace Tessarine::D3D11 {
class VolumeTexture;
}

namespace Tessarine::Fwd {

class BaseShader;
class BoundingBoxDrawer;
class NoiseTextures;

class CloneToProceduralsNode
    : public Scenegraph::WithParameters<CloneToProceduralsNode, GpuLayoutCloner<MeshingBaseRootNode>> {
public:
    static constexpr uint32_t kPrime = 4679;
    static constexpr uint32_t kTypeId = Core::DerivedTypeId(MeshingBaseRootNode::kTypeId, kPrime);
    // The kind "Procedural Root" accepts (procedural-meshing roots).
    static constexpr uint32_t kMeshingBaseRootPrime = MeshingBaseRootNode::kPrime;
    static constexpr uint32_t kMaxVoxelsPerAxis = 256;
    static constexpr uint32_t kMaxClones = 262144;
    static constexpr const char* kEffectName = "CloneToProceduralsShader.fx";

    CloneToProceduralsNode();
    ~CloneToProceduralsNode() override;
    CloneToProceduralsNode(const CloneToProceduralsNode&) = delete;
    CloneToProceduralsNode& operator=(const CloneToProceduralsNode&) = delete;

    uint32_t GetTypeId() const override { return kTypeId; }
    // The grid's cube under the last generation's grid transform.
    void DrawInViewport(Scenegraph::RenderContext* context) override;
    void RenderChildren(Scenegraph::BaseNode* parent, Scenegraph::RenderContext* context,
                        Scenegraph::BaseRenderManager* manager) override;
    // The helpers' frame records and both voxel volumes.
    void ReleaseFrameResources() override;
    // "Procedural Root", "Effectors", "Bounding Box", then the node's.
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;

    // ClonerJobOwner.
    void GenerateClones(RenderContext* context, RenderManager* manager, const ClonerRenderJob& job) override;

    // The integer part of "Num Voxels X" / "Y" / "Z" when positive (NaN
    // counts 0), at most 256.
    uint32_t GetVoxelsX() const;
    uint32_t GetVoxelsY() const;
    uint32_t GetVoxelsZ() const;
    // The root whose children form the shape.
    MeshingBaseRootNode* GetShapeRoot() const { return LinkedRootOrThis(m_proceduralRoot); }
    // G: the grid's 0..1 cube onto the -1..1 cube of the "Bounding Box"
    // node's world, else of the node's.
    Core::Matrix44 GetGridTransform() const;
    // The grid, the tree's values and the band on the generated effect;
    // false, with nothing set, without a generated effect.
    bool SetGridParameters(RenderContext* context);
    // The generated effect the grid runs with (null until made).
    BaseShader* GetGeneratedEffect() const { return m_generator.GetShader(); }
    D3D11::VolumeTexture* GetVoxelVolume() const { return m_voxelVolume; }

    Scenegraph::NodeInput m_proceduralRoot{"Procedural Root", 1};
    Scenegraph::NodeInput m_boundingBox{"Bounding Box", 1};
    Scenegraph::Envelope m_numVoxelsX;
    Scenegraph::Envelope m_numVoxelsY;
    Scenegraph::Envelope m_numVoxelsZ;
    Scenegraph::Envelope m_scaleStiffness;
    Scenegraph::Envelope m_rotationStiffness;
    Scenegraph::Envelope m_cloneScale;
    Scenegraph::Envelope m_distanceThreshold;
    Scenegraph::Envelope m_minDistanceThreshold;
    int32_t m_rotationAffectsClones = 0;
    int32_t m_scaleAffectsClones = 0;
    int32_t m_colourClones = 0;
    int32_t m_spawnMode = 0;

private:
    static BaseShader* m_sharedEffect; // the class effect while a node holds it

    void ReleaseVolumes();
    // The shape's generated effect from the current template, made again
    // when the template or the tree's structure changed.
    BaseShader* PrepareShapeEffect();
    void UpdateVoxels(RenderContext* context, uint32_t x, uint32_t y, uint32_t z);

    D3D11::VolumeTexture* m_voxelVolume = nullptr;       // borrowed, kept across frames
    D3D11::VolumeTexture* m_voxelColourVolume = nullptr; // borrowed, kept across frames
    Core::Matrix44 m_gridTransform;
    float m_renderTime = 0.0f; // the context's time at the last render
    std::unique_ptr<NoiseTextures> m_noiseTextures;
    std::unique_ptr<BoundingBoxDrawer> m_boundsDrawer; // made on the first editor draw
};

inline constexpr Scenegraph::Parameter<CloneToProceduralsNode> kCloneToProceduralsNodeParameters[] = {
        {&CloneToProceduralsNode::m_numVoxelsX, "Num Voxels X"},
        {&CloneToProceduralsNode::m_numVoxelsY, "Num Voxels Y"},
        {&CloneToProceduralsNode::m_numVoxelsZ, "Num Voxels Z"},
        {&CloneToProceduralsNode::m_scaleStiffness, "Scale Stiffness", "1"},
        {&CloneToProceduralsNode::m_rotationStiffness, "Rotation Stiffness", "1"},
        {&CloneToProceduralsNode::m_cloneScale, "Clone Scale"},
        Scenegraph::Parameter<CloneToProceduralsNode>{&CloneToProceduralsNode::m_distanceThreshold,
                                                      "Distance Threshold"}
                .Feeds("DISTANCETHRESHOLD"),
        Scenegraph::Parameter<CloneToProceduralsNode>{&CloneToProceduralsNode::m_minDistanceThreshold,
                                                      "Min Distance Threshold", "-1"}
                .Feeds("INNERDISTANCETHRESHOLD"),
};
constexpr const auto& ParametersOf(const CloneToProceduralsNode*) { return kCloneToProceduralsNodeParameters; }

// Its source counts as always there (the node types' default answer): it
// draws nothing while the engine has no procedural meshing.
struct CloneToProceduralsNodeType : Scenegraph::NodeTypeDeclaration<CloneToProceduralsNode> {
    using N = CloneToProceduralsNode;
    static constexpr Scenegraph::NodeTypeIdentity kIdentity{"4CC18512-7314-4F1F-9AC2-FE68C3B10EBB",
                                                            "Clone To Procedurals",
                                                            "Clone To Procedurals",
                                                            "Cloning",
                                                            0x7DAA78,
                                                            "FwdCloneToProcedurals"};
    static constexpr auto kLead = VoxelClonerLeadRows(kCloneToProceduralsNodeParameters);
    static constexpr Row kVoxelClonerRows[] = {
            kLead[0],
            kLead[1],
            kLead[2],
            kLead[3],
            kLead[4],
            kLead[5],
            kLead[6],
            Row::Of(kVoxelClonerAttributes, kCloneToProceduralsNodeParameters, &N::m_distanceThreshold),
            Row::Of(kVoxelClonerAttributes, kCloneToProceduralsNodeParameters, &N::m_minDistanceThreshold)
                    .Default("-1.0"),
            Row::Of(kVoxelClonerAttributes, kCloneToProceduralsNodeParameters, &N::m_rotationStiffness),
            Row::Of(kVoxelClonerAttributes, kCloneToProceduralsNodeParameters, &N::m_scaleStiffness),
            VoxelClonerShaderRow<N>(),
    };
};

} // namespace Tessarine::Fwd
