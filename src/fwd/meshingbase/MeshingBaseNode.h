#pragma once
// The base of every modelling node of a procedural meshing tree: how the
// node's distance combines with the distance accumulated before it (its CSG
// mode and blend weight, or custom combination code), whether it paints the
// nearest surface with its colour, and whether its code is guarded by its
// time bar. The shader generator (ProceduralShaderGenerator) recognises a
// node's kind by its type id and asks the node, through the virtuals below,
// for what only the node knows: whether it has data to emit this time, its
// structural settings, its fragment text (kinds whose fragments the
// generator does not write itself) and its per-frame values.
//
// Type ids: MeshingBaseNode's id is Node's id x 439; every modelling class
// multiplies it by the factor of its kind (MeshingKindFactor below), so a
// test against kTypeId recognises any of them. The group node
// (MeshingDummyNode) derives from Node directly and does not pass it.

#include "scenegraph/Envelope.h"
#include "scenegraph/Parameter.h"
#include "scenegraph/Node.h"

#include <cstdint>
#include <string>

namespace Tessarine::Scenegraph {
class RenderContext;
}

namespace Tessarine::Fwd {

class BaseShader;
class ProceduralShaderGenerator;
class RenderContext;
struct MeshingNodeRecord;
struct MeshingParameterFrame;

// The CSG mode codes ("CSG Mode" choices).
enum MeshingCsgMode : int32_t {
    kCsgReplace = 0,
    kCsgUnion = 1,
    kCsgIntersection = 2,
    kCsgSubtract = 3,
    kCsgBlend = 4,
    kCsgUnionBlend = 5,
    kCsgCustomCode = 6,
    kCsgSmoothUnion = 7,
    kCsgSmoothSubtract = 8,
    kCsgOffset = 9,
};

// Node kinds of the generator (the codes its records keep).
enum MeshingKind : int32_t {
    kMeshingKindObjectVolume = 0,
    kMeshingKindPrimitive = 1,
    kMeshingKindFractal = 2,
    kMeshingKindHeightMap = 3,
    kMeshingKindParticleBlobs = 4,
    kMeshingKindGroup = 5,
    kMeshingKindRepeat = 6,
    kMeshingKindCloner = 7,
    kMeshingKindVoronoi = 8,
    kMeshingKindParticleShapes = 9,
    kMeshingKindFluid = 10,
    kMeshingKindFbm = 11,
    kMeshingKindEditable = 12,
    kMeshingKindTextureMap = 13,
    kMeshingKindPyroclastic = 14,
    kMeshingKindMirror = 15,
    kMeshingKindSphericalInversion = 16,
    kMeshingKindField = 17,
    kMeshingKindReactionDiffusion = 18,
    kMeshingKindMelt = 19,
    kMeshingKindCells = 20,
    kMeshingKindCount = 21,
};

// The type-id factor of each kind's class (the group's applies to Node's
// id, every other one to MeshingBaseNode's).
namespace MeshingKindFactor {
constexpr uint32_t kGroup = 449;
constexpr uint32_t kRepeat = 521;
constexpr uint32_t kMirror = 2113;
constexpr uint32_t kSphericalInversion = 2221;
constexpr uint32_t kFluid = 691;
constexpr uint32_t kFbm = 2377;
constexpr uint32_t kPyroclastic = 1787;
constexpr uint32_t kEditable = 719;
constexpr uint32_t kCloner = 547;
constexpr uint32_t kPrimitive = 479;
constexpr uint32_t kFractal = 457;
constexpr uint32_t kCells = 2543;
constexpr uint32_t kHeightMap = 461;
constexpr uint32_t kObjectVolume = 463;
constexpr uint32_t kReactionDiffusion = 2539;
constexpr uint32_t kMelt = 2273;
constexpr uint32_t kParticleBlobs = 467;
constexpr uint32_t kParticleShapes = 683;
constexpr uint32_t kVoronoi = 613;
constexpr uint32_t kTextureMap = 2381;
constexpr uint32_t kField = 2521;
} // namespace MeshingKindFactor

class MeshingBaseNode : public Scenegraph::WithParameters<MeshingBaseNode, Scenegraph::Node> {
public:
    static constexpr uint32_t kPrime = 439;
    static constexpr uint32_t kTypeId = Core::DerivedTypeId(Scenegraph::Node::kTypeId, kPrime);

    MeshingBaseNode();
    ~MeshingBaseNode() override;
    MeshingBaseNode(const MeshingBaseNode&) = delete;
    MeshingBaseNode& operator=(const MeshingBaseNode&) = delete;

    uint32_t GetTypeId() const override { return kTypeId; }
    // Children are evaluated by their own time ranges.
    bool ChildrenInheritTimeRange() override { return false; }

    // Builds or updates, before the generated shader runs, the GPU data the
    // node's fragment samples. The base does nothing.
    virtual void PrepareGridResources(RenderContext* context, const Core::Matrix44& gridTransform, int32_t width,
                                      int32_t height, int32_t depth, int32_t flag0, int32_t flag1);
    // Returns what PrepareGridResources borrowed for the frame.
    virtual void ReleaseGridResources();

    // --- what the shader generator asks of the node
    // False when the node has nothing to emit now (a particle node without
    // data, a Voronoi node without points): it is skipped with its code.
    virtual bool HasGeneratorData() const { return true; }
    // The CSG mode the generator records for a node that is not the first
    // of its level.
    virtual int32_t GetGeneratorCsgMode() const { return m_csgMode; }
    // Fills the kind's structural settings (option words, code texts) into
    // a new record; the generator has set kind, node, CSG mode, flags and
    // the custom CSG code already. The base fills nothing.
    virtual void FillGeneratorRecord(MeshingNodeRecord& record) const;
    // The fragment of a kind whose text the generator does not write itself
    // (sampled volumes, noise fields, particle kinds); empty from the base.
    virtual std::string GenerateFragment(ProceduralShaderGenerator& generator, const MeshingNodeRecord& record,
                                         bool octree);
    // The kind's values for the frame (the generator sets the values of the
    // kinds it writes fragments for itself). The base sets nothing.
    virtual void SetGeneratorParameters(const MeshingNodeRecord& record, const MeshingParameterFrame& frame);

    int32_t m_csgMode = kCsgReplace;
    Scenegraph::Envelope m_csgBlendWeight;
    std::string m_customCsgCode;
    int32_t m_affectColour = 0;
    int32_t m_alwaysEnabled = 0;
    float m_materialColour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
};

inline constexpr Scenegraph::Parameter<MeshingBaseNode> kMeshingBaseNodeParameters[] = {
        {&MeshingBaseNode::m_csgBlendWeight, "CSG Blend Weight", "1"},
};
constexpr const auto& ParametersOf(const MeshingBaseNode*) { return kMeshingBaseNodeParameters; }

} // namespace Tessarine::Fwd
