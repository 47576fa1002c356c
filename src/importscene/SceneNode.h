#pragma once
// A node of an imported scene as plain data: name, kind, the mesh it shows,
// its children, and its motion either as per-take baked local matrices or
// as keyed transform tracks. Nodes of kinds only one scene library has keep
// a pointer to the bridge's node, for that library's own step.

#include "core/math/Matrix44.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace Tessarine::ImportedScene
{

enum NodeKind : int32_t {
    kNodeGroup = 0,
    kNodeMesh,
    kNodeLight,
    kNodeCamera,
    kNodeBone,
    // Made by the scene library's own step (none when it makes none).
    kNodeSpecial,
};

// One take's baked frames: local matrices from the take's start on, at the
// scene's frame rate. They point into the bridge's arrays, which outlive the
// build of the scene's nodes.
struct BakedTake
{
    const Core::Matrix44* frames = nullptr;
    int32_t count = 0;
};

struct TrackKey
{
    float time = 0.0f; // seconds
    float value = 0.0f;
    bool stepped = false;
};

struct KeyedTrack
{
    float value = 0.0f;
    std::vector<TrackKey> keys;
};

// Position x, y, z (scaled by the scene scale); rotation h, p, b; scale x, y, z.
constexpr int32_t kTransformTrackCount = 9;
constexpr int32_t kFirstUnscaledTrack = 3;

struct LightValues
{
    int32_t kind = 0;
    float intensity = 1.0f;
    float colour[3] = {1.0f, 1.0f, 1.0f};
};

struct Node
{
    std::string name;
    std::string referenceName; // what other nodes of the scene call it by
    int32_t kind = kNodeGroup;
    int32_t meshIndex = -1; // mesh nodes: the mesh's position, -1 when absent
    std::vector<int32_t> children; // positions in the tree
    // Baked motion: the rest transform and a take per scene take (a take
    // without frames keeps the rest transform).
    Core::Matrix44 restTransform;
    std::vector<BakedTake> takes;
    // Keyed motion, when the scene's motion is keyed: none or all nine.
    std::vector<KeyedTrack> tracks;
    bool hasLight = false;
    LightValues light;
    // The bridge's node, for the scene library's own step.
    const void* source = nullptr;

    const std::string& GetName() const { return name; }
};

// The nodes of a scene in one array, the root (the scene itself) first, so
// that a tree of any depth is made, walked and freed without recursion.
struct NodeTree
{
    std::vector<Node> nodes{1};

    Node& Root() { return nodes[0]; }
    const Node& Root() const { return nodes[0]; }
    // A new child of the node at the position; answers the child's position.
    int32_t AddChild(int32_t parent)
    {
        nodes.emplace_back();
        const int32_t child = int32_t(nodes.size() - 1);
        nodes[size_t(parent)].children.push_back(child);
        return child;
    }

    // The subtree of a bridge's node (anything with GetChildren() listing
    // node pointers, null ones left out), each node filled by fill(source,
    // plain); made without recursion.
    template <class Source, class Fill>
    static NodeTree FromBridge(const Source& root, Fill fill)
    {
        NodeTree tree;
        fill(root, tree.Root());
        std::vector<std::pair<const Source*, int32_t>> pending{{&root, 0}};
        while (!pending.empty()) {
            const auto [node, position] = pending.back();
            pending.pop_back();
            for (const auto* child : node->GetChildren()) {
                if (!child) continue;
                const int32_t added = tree.AddChild(position);
                fill(*child, tree.nodes[size_t(added)]);
                pending.emplace_back(child, added);
            }
        }
        return tree;
    }
};

// Where the two scene libraries' node trees are built differently.
struct SceneSettings
{
    // Motion as baked takes (else keyed tracks).
    bool bakedMotion = true;
    // A node's unique path is its name (else the parent's path, "_" and the
    // name, made unique among the scene's paths).
    bool uniquePathIsName = true;
    // Cameras and lights are the handler's (else made here).
    bool camerasAndLightsFromHandler = false;
    // Mesh nodes use stored bind matrices and the scene's root as their
    // skeleton's root.
    bool skinnedMeshNodes = true;
    // Cameras and lights turn onto the engine's axes (their children back).
    bool turnCameraAndLightAxes = true;
};

} // namespace Tessarine::ImportedScene
