#pragma once
// The game-level light baker's run-time node. It holds what a bake leaves
// behind and what the document's ".probe", ".dob" and ".dds" resources
// load: the light probes, the baked level geometry (one object node per
// layer, children of the baker, drawn in place of the source objects) and
// the light map, which it hands down to its children while they draw.
//
// The scene root of a bake is the baker's parent; Prepare collects the
// visible object nodes below it (the baker's own baked nodes excluded),
// their world bounds, the cube of the bake volume and the scan grid.
//
// While baking, a pre-render job builds the triangle octree of the bake
// objects once, lays their triangles out in the light map (each in the
// first bake-set view it faces, else the catch-all set), rebuilds the bake
// objects as the baked level geometry (drawn from then on in their place)
// and then refines the light map by one path-tracing iteration a frame.
// The baked nodes' surfaces show the LogLuv light map at their light-map
// coordinates. A gameplay renderer among the root's children shows the
// progress while there is a bake, running or paused. "Visualise Results"
// draws every probe as a sphere in its light and the decoded light map
// over part of the frame. "Restart Bake" starts the light over on the same
// scan, layout and baked level.

#include "core/system/Ref.h"
#include "fwd/lights/GameplayBakeLayout.h"
#include "fwd/lights/GameplayBakeRefiner.h"
#include "fwd/lights/GameplayBakeScan.h"
#include "fwd/lights/GameplayLightProbes.h"
#include "fwd/lights/GameplayProbeCapture.h"
#include "fwd/objects/ObjectLoaderHandler.h"
#include "fwd/geometry/TriangleOctree.h"
#include "fwd/render/RenderJob.h"
#include "scenegraph/BaseNode.h"
#include "scenegraph/NodeInput.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Tessarine::Fwd {

class BaseGeometry;
class BaseShader;
class ObjectNode;

class GameplayLightingNode : public Scenegraph::BaseNode {
public:
    static constexpr uint32_t kPrime = 1381;
    static constexpr uint32_t kTypeId = Core::DerivedTypeId(Scenegraph::BaseNode::kTypeId, kPrime);
    static constexpr uint32_t kDefaultLightmapSize = 2048;

    // Runs BakeStep (a pre-render operation) or the visualisation (after
    // pass 1) for its node.
    class Job : public RenderJob {
    public:
        Job(GameplayLightingNode* node, bool visualise) : m_node(node), m_visualise(visualise) {}
        void Execute(RenderContext* context, RenderManager* manager) override;

        GameplayLightingNode* m_node; // cleared before the node goes
        bool m_visualise;
    };

    struct BakedObjectItem {
        std::unique_ptr<ObjectNode> m_node;
        ObjectNode* m_source = nullptr; // the bake object it replaces; null from loaded data
        float m_reserved = 0.0f;
    };

    GameplayLightingNode();
    ~GameplayLightingNode() override;
    GameplayLightingNode(const GameplayLightingNode&) = delete;
    GameplayLightingNode& operator=(const GameplayLightingNode&) = delete;

    uint32_t GetTypeId() const override { return kTypeId; }
    void Initialise(Scenegraph::BaseNode* parent) override;
    void RenderChildren(Scenegraph::BaseNode* parent, Scenegraph::RenderContext* context,
                        Scenegraph::BaseRenderManager* manager) override;
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;
    // Adds the bake job (pre-render) and the visualisation (after pass 1)
    // for the frame and the progress text; run as the baker's children draw.
    void QueueJobs(Scenegraph::BaseRenderManager* manager);
    // The frame's surfaces of the baked nodes take the light map; those of
    // the bake objects the baked geometry replaces are not drawn.
    void ApplyToElements(RenderManager* manager);

    // One frame of the bake: the octree and layout once, then one
    // refinement iteration.
    void BakeStep(RenderContext* context, RenderManager* manager);
    // Every probe as a sphere about it in its light, then the light map,
    // decoded, over clip x -0.5 to 0.165 and y -0.5 to 0.682.
    void Visualise(RenderContext* context);
    // The "Shader" resource's effect, else the built-in one.
    BaseShader* GetEffect();
    bool IsLaidOut() const { return m_laidOut; }
    bool IsBakeStopped() const { return m_bakeStopped; }
    const GameplayBakeRefiner& GetRefiner() const { return m_refiner; }
    const GameplayBakeScan& GetScan() const { return m_scan; }
    const GameplayProbeCapture& GetProbeCapture() const { return m_probeCapture; }
    const GameplayBake::AtlasLayout& GetAtlas() const { return m_atlas; }

    // Starts over from the root's objects: forgets the probes, the baked
    // nodes and the baked object, then takes the root.
    void Prepare(Scenegraph::BaseNode* root);
    // Collects the root's bake objects, their bounds and the bake volume,
    // chooses the scan grid and restarts the counters; loaded data stays.
    void TakeSceneRoot(Scenegraph::BaseNode* root);
    // One object node per layer of the baked object; false when none.
    bool RebuildBakedNodes();
    // Prepared, with bake objects of valid bounds: a bake runs or pauses.
    bool HasBakeScene() const;
    bool IsBaking() const;
    // The light map being baked while one exists; else the loaded one (not
    // owned), but none while baking. The texture children draw with.
    Core::BaseTexture* GetLightmapTexture() const;

    // The object (null to clear) through its loader entry; the baked nodes
    // are rebuilt.
    void SetBakedObject(ObjectLoaderHandler* handler, TessarineResource::Object* object);
    TessarineResource::Object* GetBakedObject() const;
    void SetLoadedLightmap(Core::BaseTexture* texture) { m_loadedLightmap = texture; }
    // Refinement from its first iteration over the same scan, layout and
    // baked level: the accumulation, the light cache and the captured
    // cubes go, a new light map is cleared to (0.5, 0.5, 0.5, 0.1) and the
    // probes' coefficients are zeroed. Nothing without a scene root.
    void RestartBake();
    bool LoadProbes(const void* data, size_t size) { return m_probes.LoadProbes(data, size); }
    std::vector<uint8_t> SaveProbes() const { return m_probes.SaveProbes(); }

    const std::vector<BakedObjectItem>& GetBakedItems() const { return m_bakedItems; }
    const std::vector<ObjectNode*>& GetBakeObjects() const { return m_bakeObjects; }
    Scenegraph::BaseNode* GetSceneRoot() const { return m_sceneRoot; }
    const float* GetBoundsMin() const { return m_boundsMin; }
    const float* GetBoundsMax() const { return m_boundsMax; }
    const float* GetBakeVolumeMin() const { return m_bakeVolumeMin; }
    const float* GetBakeVolumeMax() const { return m_bakeVolumeMax; }

    Scenegraph::NodeInput m_skybox;
    GameplayLightProbeList m_probes;
    BaseShader* m_activeShader = nullptr; // not owned
    uint32_t m_lightmapWidth = kDefaultLightmapSize;
    uint32_t m_lightmapHeight = kDefaultLightmapSize;
    uint32_t m_scanColumns = 8;
    uint32_t m_scanRows = 8;
    uint32_t m_scanPassesDone = 0;
    uint32_t m_refinementIteration = 0;
    uint32_t m_passCounter = 1;
    bool m_visualise = false;
    bool m_bakeActive = true;
    bool m_prepared = false;

private:
    bool LayOut();
    // Lays the bake out and, when it could, builds the baked level from it.
    void LayOutAndBuild();
    // The baked level geometry from the bake objects and the atlas; its
    // nodes replace the bake objects.
    void BuildBakedLevel();
    void CollectBakeObjects(Scenegraph::BaseNode* root);
    void CollectBelow(Scenegraph::BaseNode* node);
    void DestroyBakedNodes();
    // The probe sphere of every probe with the probe effect's
    // "RenderProbePreview".
    void DrawProbePreviews(RenderContext* context);

    std::vector<BakedObjectItem> m_bakedItems;
    ObjectLoaderHandler* m_bakedHandler = nullptr; // one reference
    ObjectLoaderHandler::ObjectHandle m_bakedObject = nullptr; // one use of its entry
    Core::BaseTexture* m_loadedLightmap = nullptr; // not owned
    std::vector<ObjectNode*> m_bakeObjects;        // not owned
    Scenegraph::BaseNode* m_sceneRoot = nullptr;   // not owned
    float m_boundsMin[3];
    float m_boundsMax[3];
    float m_bakeVolumeMin[3] = {0, 0, 0};
    float m_bakeVolumeMax[3] = {0, 0, 0};
    TriangleOctree m_octree;
    GameplayBakeRefiner m_refiner;
    GameplayBakeScan m_scan;
    GameplayProbeCapture m_probeCapture;
    GameplayBake::AtlasLayout m_atlas;
    std::vector<GameplayBake::BakeTriangle> m_laidOutTriangles; // what the atlas was laid out from
    Core::Ref<Job> m_bakeJob;
    Core::Ref<Job> m_visualiseJob;
    Core::Ref<BaseShader> m_builtInShader;
    Core::Ref<BaseGeometry> m_probeSphere;
    bool m_octreeBuilt = false;
    bool m_laidOut = false;
    bool m_bakeStopped = false;
};

} // namespace Tessarine::Fwd
