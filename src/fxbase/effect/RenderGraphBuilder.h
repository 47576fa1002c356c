#pragma once
// Turns the links drawn between the nodes of one layer into the run-time
// scene graph that renders it: every run-time link of the layer is dropped
// and drawn again from the document (child links, input links, sub-node
// records, group connectors and internal parent links, the exposed inputs
// of groups), children and input connections are ordered by graph position,
// cycles of child links are cut, nodes reachable from the scene root or
// needed by it are marked, and the unparented nodes the scene evaluates on
// its own are listed with the sources of their inputs first.
//
// Graph flags of a run-time node: bit 0 reachable from the scene root, bit 1
// needed although it may hang nowhere below the root.

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace Tessarine::Scenegraph {
class BaseNode;
}

namespace Tessarine::FXBase {

class BaseRootNode;
class Layer;
class Node;

class RenderGraphBuilder {
public:
    static constexpr int32_t kReachable = 1;
    static constexpr int32_t kNeeded = 2;
    // Set only while BreakCycles walks; during a rebuild, bits 16 to 29 of
    // the graph word hold the heights its walks measured.
    static constexpr int32_t kOnPath = 1 << 30;

    explicit RenderGraphBuilder(BaseRootNode* root);

    // Rebuilds the layer's links; the editor cameras and pivots are hung
    // below the scene root in the given order. Without a layer or a
    // run-time scene nothing changes.
    void Build(const std::vector<Scenegraph::BaseNode*>& editorNodes);

    // Removes children that are the node itself or lie on the path, then
    // walks the remaining children.
    static void BreakCycles(Scenegraph::BaseNode* node, std::vector<Scenegraph::BaseNode*>& path);
    static void MarkReachable(Scenegraph::BaseNode* node);

private:
    // What the walks of one rebuild learnt of the nodes they left (see
    // BreakCycles): the nodes given a height, and the single-child chains
    // below nodes, each with its last node and exact height, good while no
    // link was cut since (`cuts` counts the cuts).
    struct Chain {
        Scenegraph::BaseNode* last = nullptr;
        uint32_t height = 0;
        uint64_t cuts = 0;
    };
    struct Measures {
        std::vector<Scenegraph::BaseNode*> nodes;
        std::unordered_map<Scenegraph::BaseNode*, Chain> chains;
        uint64_t cuts = 0;
    };
    // The walk of BreakCycles; returns the links cut below the deepest level
    // instead of logging them. See the definition for `measures`.
    static uint32_t BreakCycles(Scenegraph::BaseNode* node, std::vector<Scenegraph::BaseNode*>& path,
                                Measures* measures);
    static void LogCut(uint32_t links);

    Scenegraph::BaseNode* Resolve(const std::string& guid, const std::string& subNodeId) const;
    Scenegraph::BaseNode* ResolveNode(const std::string& guid) const;
    void ResetLinks(const std::vector<Node*>& nodes, Scenegraph::BaseNode* sceneRoot);
    void LinkNode(Node* node);
    void LinkGroups();
    bool MarkNeeded(Scenegraph::BaseNode* node);
    void SeedFromInputs(Scenegraph::BaseNode* node);
    void PropagateNeeded();
    void OrderUnparented(const std::vector<Node*>& nodes, std::vector<Scenegraph::BaseNode*>& out);

    BaseRootNode* m_root;
    Layer* m_layer;
    std::vector<Scenegraph::BaseNode*> m_linked;
    std::vector<Scenegraph::BaseNode*> m_work;
};

} // namespace Tessarine::FXBase
