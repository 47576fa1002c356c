#pragma once
// "Imported 3D Scene": shows a whole scene of a scene resource (a LightWave
// scene, or the nodes a Cinema 4D or FBX scene file built; an FBX resource
// has none yet and gives an empty node). The node keeps one sub-node per node of the imported
// scene, each owning a private copy of the scene's run-time node; the
// copies hang below the embedded scene root along the sub-nodes' links,
// which the layer's graph rebuild follows, and take their time from the
// root's clock ("LWS Time Controlller"), which loops the scene between
// "Loop Start" and "Loop End" at "Playback Speed", optionally in whole
// frames of "Locked Frame Rate".
//
// Each object and spline sub-node gets a settings group under "Nodes"
// whose values are pushed into its copy; they survive a rebuild by the
// sub-node's key, as do the sub-nodes' own links, visibility and graph
// positions.
//
// Four editor actions: "Create Nodes from Scene" (ordinary document nodes
// for every scene node), "Append dummy node to all objects", "Append mesh
// emitter node to all objects", and "Bake Scene to OBJ and MDD", whose path
// comes from the file dialog in use (the player has none).

#include "fwdfx/base/FwdBaseNode.h"
#include "fwdfx/base/NodeTypeOf.h"
#include "fxbase/effect/SubNodeRefresher.h"
#include "scenegraph/editor/LWSSceneRootNode.h"
#include "scenegraph/modifiers/QuantiseTimeModifierNode.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Tessarine::FXBase {
class MaterialOverlay;
class PropertyGroup;
class Resource;
struct MaterialDescription;
} // namespace Tessarine::FXBase

namespace Tessarine::Fwd {
class ObjectNode;
}

namespace Tessarine::FwdFX {

// Its properties are its own: its sub-nodes and their settings groups follow the imported scene.
class FwdScene : public NodeTypeOf<FwdScene, FwdBaseNode, Scenegraph::LWSSceneRootNode>,
                 public FXBase::SubNodeRefresher {
public:
    static constexpr const char* kClassId = "323A7C44-458B-45A9-B568-61458E37AA3D";
    static constexpr const char* kTypeName = "LWS Scene";
    static constexpr const char* kNodeName = "Scene";
    static constexpr NodeTypeNaming kNaming = NodeTypeNaming::kDocumentNode;
    static const char* const kLightWaveSceneType;
    static const char* const kCinema4DSceneType;
    static const char* const kFbxSceneType;

    // The settings of one object or spline sub-node, found by its key.
    struct NodeProperty {
        virtual ~NodeProperty();
        // The run-time kind the record serves.
        virtual uint32_t GetNodeKind() const;
        std::string m_key;
        FXBase::PropertyGroup* m_group = nullptr; // one reference
    };
    struct ObjectNodeProperty : NodeProperty {
        ObjectNodeProperty();
        ~ObjectNodeProperty() override;
        uint32_t GetNodeKind() const override;
        FXBase::Resource* m_shaderResource = nullptr;
        float m_subpatchDistance = 15.0f;
        int32_t m_castsShadows = 1;
        int32_t m_lit = 1;
        int32_t m_normalMapMode = 1;
        int32_t m_subdivisionLevels = 0;
        int32_t m_lightmapWidth = 256;
        int32_t m_lightmapHeight = 256;
        float m_smoothingIterations = 0.0f;
        float m_visible = 1.0f;
        float m_fertilizerValue = 1.0f;
        float m_fertilizerBackValue = 0.0f;
        float m_normalSmoothing = 0.0f;
        int32_t m_tessellationEnabled = 0;
        float m_maxTessellationFactor = 1.0f;
        float m_subdivisionDistance = 15.0f;
        int32_t m_colourTextureUvSet = 0;
        int32_t m_diffuseTextureUvSet = 0;
        bool m_hasFertilizer = false;
        // One group under the object group's "Materials" per material.
        std::vector<std::unique_ptr<FXBase::MaterialDescription>> m_materials;
        std::vector<std::unique_ptr<FXBase::MaterialOverlay>> m_overlays;
    };
    // A material that objects share by name, offered once under "Shared
    // Materials"; its members are the objects' own groups of that name.
    struct SharedMaterial {
        SharedMaterial();
        ~SharedMaterial();
        std::unique_ptr<FXBase::MaterialOverlay> m_overlay;
        std::vector<FXBase::MaterialOverlay*> m_members; // owned by the object records
    };
    struct SplineNodeProperty : NodeProperty {
        uint32_t GetNodeKind() const override;
        int32_t m_showSpline = 0;
        int32_t m_splineTimeMode = 0;
    };

    FwdScene();
    ~FwdScene() override;

    bool Activate() override;
    void Update(FXBase::UpdateContext& context) override;
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    bool DescribeProperty(FXBase::PropertyRequest& request) override;
    int OnPropertyChanged(FXBase::Property* property) override;
    std::string GetDescription() const override;
    // The scene's copies are drawn afresh each frame (the layer's root
    // looks at each), unless a shader of the document's own draws them.
    bool DrawsAfreshEachFrame() const override;
    void ListActions(std::vector<FXBase::NodeAction>& actions) override;
    void RunAction(const std::string& name, void* ownerWindow) override;

    // Time bar, clock and scene root of this node for the sub-nodes of the
    // instance (or of this node), then their settings.
    void RefreshSubNodes(FXBase::Node* instance) override;

    Scenegraph::LWSSceneRootNode& GetRoot() { return m_node; }
    const Scenegraph::QuantiseTimeModifierNode& GetQuantiser() const { return m_quantiser; }
    // The run-time root of the scene resource's loaded scene, or null.
    Scenegraph::Node* FindSceneRoot() const;
    FXBase::Resource* GetSceneResource() const { return m_sceneResource; }
    bool IsActivated() const { return m_activated; }

    // Writes the clock's two keys and behaviours and the quantiser's step
    // from the loop settings; links the quantiser into the clock.
    void WriteTimeController(Scenegraph::LWSSceneRootNode& root);

    // --- sub-nodes
    // One sub-node per node of the imported scene; keeps what the user gave
    // the earlier sub-nodes of the same key.
    void RebuildSubNodes();
    // Places the subtree of the sub-node: the root's children one below the
    // other from (x, y), deeper children side by side.
    void LayoutSubNodes(ChildNode* node, int32_t& x, int32_t& y);
    int32_t SubNodeTreeWidth(ChildNode* node);

    // --- settings groups
    void RebuildNodeGroups();
    // Pushes the records' values into the copies of the instance's (or this
    // node's) sub-nodes.
    void ApplySubNodeSettings(FXBase::Node* instance);
    int32_t GetNumNodeProperties() const { return int32_t(m_nodeProperties.size()); }
    NodeProperty* GetNodeProperty(int32_t i) const { return m_nodeProperties[size_t(i)].get(); }
    // One shared material per material name the objects use, initialised
    // from its first member.
    void RebuildSharedMaterials();
    // The scene root's named inputs become the objects' materials: links
    // to the input named after a material reach every copy's material of
    // that name.
    void RegisterMaterialInputs();
    // Every member takes its shared material's values.
    void PushSharedMaterials();
    // The shared materials whose first member's group is the group take its
    // values.
    void PullSharedMaterial(const FXBase::PropertyGroup* group);
    // The shared materials start again from their first members and the
    // settings are pushed again (the copies' materials are the objects').
    void ReloadMaterials();
    int32_t GetNumSharedMaterials() const { return int32_t(m_sharedMaterials.size()); }
    const SharedMaterial& GetSharedMaterial(int32_t i) const { return *m_sharedMaterials[size_t(i)]; }

    // --- actions
    void CreateNodesFromScene();
    void AppendDummyNodes();
    void AppendMeshEmitterNodes();
    // A new activated node of the class (one reference for the caller), or
    // null with a record.
    FXBase::Node* CreateHelperNode(const std::string& classId);
    int32_t LayoutCreatedNodes(FXBase::Node* node, int32_t x, int32_t y, const std::vector<FXBase::Node*>& created);
    // The chosen OBJ path, the OBJ and the MDD beside it.
    void BakeToObjAndMdd(void* ownerWindow);
    // The object nodes of the embedded root's subtree that show a layer,
    // parent before children.
    void CollectBakeObjects(std::vector<Fwd::ObjectNode*>& objects);
    // The MDD of the objects over the time bar at the rate, beside the OBJ.
    void WriteSceneMdd(const std::string& objPath, const std::vector<Fwd::ObjectNode*>& objects, uint32_t pointCount,
                       int32_t framesPerSecond);

private:
    void AppendHelperNodes(const char* classId);
    void ApplyToSubNode(ChildNode* record, NodeProperty* settings);

    FXBase::Resource* m_sceneResource = nullptr;
    FXBase::Resource* m_shaderResource = nullptr;
    int32_t m_loopMode = 0;
    int32_t m_lockToFrameRate = 0;
    int32_t m_lockedFrameRate = 25;
    float m_loopStart = 0.0f;
    float m_loopEnd = 100.0f;
    float m_playbackSpeed = 1.0f;
    Scenegraph::QuantiseTimeModifierNode m_quantiser;
    std::vector<std::unique_ptr<NodeProperty>> m_nodeProperties;
    std::map<std::string, int32_t> m_subpatchLevels; // by sub-node key, from the scene file
    std::vector<std::unique_ptr<SharedMaterial>> m_sharedMaterials;
    bool m_buildingSharedMaterials = false;
    int32_t m_reloadMaterials = 0;
    bool m_settingsDirty = true;
    bool m_activated = false;
    bool m_rebuildingGroups = false;
    int32_t m_useCameras = 0;
    int32_t m_useLights = 0;
    int32_t m_animationSet = 0;
};

} // namespace Tessarine::FwdFX
