#pragma once
// "Layer Instance": brings the node graph of another layer into its own
// layer without copying it. It fills itself with instances of the other
// layer's nodes, one per source node, nested as the sources are nested,
// and keeps them in step whenever its settings change or the source layer
// reports a change. It takes the whole source layer or one group node of
// it, and leaves out cameras, lights, root nodes and global material
// editors unless told to include them. It has no run-time node of its own.

#include "fxbase/effect/Effect.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Tessarine::FXBase {

class Instance;

inline constexpr const char* kLayerInstanceNodeClassId = "C2B618C6-F0A9-45b8-A639-8AE4ABF093E3";
inline constexpr const char* kGlobalMaterialEditorClassId = "02AF7B89-95E3-4f09-96A1-480D3A6F689F";

class LayerInstanceNode : public Effect {
public:
    LayerInstanceNode();
    ~LayerInstanceNode() override;

    bool Activate() override;
    void OnEvent(Event& event) override;
    int32_t GetTextColour() const override { return 0x505050; }
    GraphRect GetGraphRect() const override;
    bool DescribeProperty(PropertyRequest& request) override;
    int OnPropertyChanged(Property* property) override;
    RuntimeNode* GetSceneNode() override { return nullptr; }

    // 0: no usable source; 70: a valid instanced group; 255: the whole layer.
    virtual int32_t GetHighlight() const;

    // Brings the instances in line with the source layer.
    void Rebuild();
    // Places the instances as their sources stand, 20 to the right of and
    // 40 below this node's top-left corner.
    void LayoutInstances();

    const std::string& GetInstancedLayer() const { return m_instancedLayer; }
    const std::string& GetInstancedGroup() const { return m_instancedGroup; }

private:
    Layer* FindSourceLayer() const;
    Node* FindInstancedGroup(Layer* source) const;
    void RebuildFrom(Layer* source, Node* group);
    void Instantiate(Node* source, Node* parent);
    bool IsExcluded(Node* source) const;
    void CollectInstances(Node* node, std::vector<Instance*>& out) const;
    void RemoveAllSubNodes();
    void RebuildLayerMaps();

    std::string m_instancedLayer = "0";
    std::string m_instancedGroup = "0";
    int32_t m_include[4] = {0, 0, 0, 0}; // root nodes, cameras, lights, global material editors
    bool m_activated = false;
    std::vector<Instance*> m_reuse;
};

} // namespace Tessarine::FXBase
