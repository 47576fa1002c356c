#pragma once
// An object of the scene turned into a signed-distance volume on the GPU
// (SDFMeshGenerator), optionally with colour and texture-coordinate volumes;
// its fragment samples the volume. The volume is built the first time a
// root prepares the node and kept until its frame resources are released,
// or rebuilt every frame with "Animate SDF".

#include "scenegraph/Parameter.h"
#include "core/math/Matrix44.h"
#include "fwd/meshingbase/MeshingBaseNode.h"
#include "fwd/objectbase/ObjectNodeInput.h"

#include <memory>

namespace Tessarine::D3D11 {
class VolumeTexture;
}

namespace Tessarine::Fwd {

class BaseShader;
class SDFMeshGenerator;

class MeshingObjectNode : public Scenegraph::WithParameters<MeshingObjectNode, MeshingBaseNode> {
public:
    static constexpr uint32_t kTypeId = Core::DerivedTypeId(MeshingBaseNode::kTypeId, MeshingKindFactor::kObjectVolume);
    enum FillMode : int32_t { kFilled = 0, kShell = 1 };

    MeshingObjectNode();
    ~MeshingObjectNode() override;

    uint32_t GetTypeId() const override { return kTypeId; }
    // "Object Node", "Bounds Override", then Node's inputs.
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;
    // Returns the three volumes to the render-target cache.
    void ReleaseFrameResources() override;

    // Builds the volume when it is missing or animated; the root's grid
    // arguments are not read.
    void PrepareGridResources(RenderContext* context, const Core::Matrix44& gridTransform, int32_t width,
                              int32_t height, int32_t depth, int32_t flag0, int32_t flag1) override;
    void FillGeneratorRecord(MeshingNodeRecord& record) const override;
    std::string GenerateFragment(ProceduralShaderGenerator& generator, const MeshingNodeRecord& record,
                                 bool octree) override;
    void SetGeneratorParameters(const MeshingNodeRecord& record, const MeshingParameterFrame& frame) override;

    // Gives back the volumes and builds them again from the linked object;
    // without a link, an object instance or a successful build the node has
    // no volume.
    void RebuildDistanceVolume(RenderContext* context);
    // World space to the [0, 1] texture cube of the volumes (texel centres
    // where the generator's voxels stand), and the volume's scale (the
    // length of the first row of its matrix).
    void GetVolumeTransform(Core::Matrix44& out, float& scale, const Core::Matrix44& world) const;

    ObjectNodeInput m_objectNode{"Object Node", 1};
    Scenegraph::NodeInput m_boundsOverride{"Bounds Override", 1};
    Scenegraph::Envelope m_distanceOffset;
    Scenegraph::Envelope m_shellThickness;
    int32_t m_sdfWidth = 64;
    int32_t m_sdfHeight = 64;
    int32_t m_sdfDepth = 64;
    int32_t m_fillMode = kFilled;
    int32_t m_animateSdf = 0;
    int32_t m_generateUvs = 0;
    int32_t m_generateColours = 0;
    // The document's "SDF Shader" (null: the generator's shared effect).
    BaseShader* m_currentShader = nullptr;
    D3D11::VolumeTexture* m_distanceVolume = nullptr;
    D3D11::VolumeTexture* m_uvVolume = nullptr;
    D3D11::VolumeTexture* m_colourVolume = nullptr;
    // The volume's [-1, 1] cube to world space, from the last build.
    Core::Matrix44 m_volumeMatrix;

private:
    void GiveBackVolumes();

    std::unique_ptr<SDFMeshGenerator> m_sdfGenerator;
};

inline constexpr Scenegraph::Parameter<MeshingObjectNode> kMeshingObjectNodeParameters[] = {
        {&MeshingObjectNode::m_distanceOffset, "Distance Offset"},
        {&MeshingObjectNode::m_shellThickness, "Shell Thickness", "0.05"},
};
constexpr const auto& ParametersOf(const MeshingObjectNode*) { return kMeshingObjectNodeParameters; }

} // namespace Tessarine::Fwd
