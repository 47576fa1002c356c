#include "fxbase/effect/RenderGraphBuilder.h"

#include "fxbase/application/Layer.h"
#include "fxbase/application/Scene.h"
#include "fxbase/application/UpdateContext.h"
#include "fxbase/effect/BaseRootNode.h"
#include "fxbase/effect/GroupNode.h"
#include "fxbase/effect/GroupNodeInstance.h"
#include "fxbase/effect/RootScene.h"
#include "fxbase/effect/SceneNodeOf.h"
#include "core/system/ExchangeSortOrder.h"
#include "core/system/LogMessage.h"
#include "scenegraph/BaseNode.h"
#include "scenegraph/HierarchyDepth.h"
#include "scenegraph/Scene.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

namespace Tessarine::FXBase {

namespace {

using SceneNode = Scenegraph::BaseNode;

const char* const kRenderGraphBuilderSource = "Effect\\RenderGraphBuilder";

// The sources of every connection of every input of the node.
std::vector<SceneNode*> InputSources(SceneNode* node)
{
    std::vector<SceneNode*> sources;
    Scenegraph::NodeInputList inputs;
    node->GetLinkableInputs(inputs);
    for (uint32_t i = 0; i < inputs.GetCount(); ++i) {
        if (!inputs[i]) continue;
        for (uint32_t k = 0; k < inputs[i]->GetNumLinks(); ++k)
            if (auto* source = dynamic_cast<SceneNode*>(inputs[i]->GetLink(k).m_node)) sources.push_back(source);
    }
    return sources;
}

// Whether the node is the target or reads its output through inputs of
// its own (not an envelope's), directly or through other nodes: such
// links are followed every evaluation without a depth limit.
bool ReadsThroughOwnInputs(SceneNode* node, const SceneNode* target)
{
    std::vector<SceneNode*> work{node};
    std::unordered_set<const SceneNode*> seen{node};
    while (!work.empty()) {
        SceneNode* current = work.back();
        work.pop_back();
        if (current == target) return true;
        Scenegraph::NodeInputList inputs;
        current->GetLinkableInputs(inputs);
        for (uint32_t i = 0; i < inputs.GetCount(); ++i) {
            if (!inputs[i] || inputs[i]->GetOwner()) continue;
            for (uint32_t k = 0; k < inputs[i]->GetNumLinks(); ++k)
                if (auto* source = dynamic_cast<SceneNode*>(inputs[i]->GetLink(k).m_node))
                    if (seen.insert(source).second) work.push_back(source);
        }
    }
    return false;
}

// Whether feeding the target's input of that name from the source closes a
// loop of inputs that belong to no envelope.
bool ClosesInputLoop(SceneNode* target, const std::string& name, SceneNode* source)
{
    Scenegraph::NodeInputList inputs;
    target->GetLinkableInputs(inputs);
    for (uint32_t i = 0; i < inputs.GetCount(); ++i)
        if (inputs[i] && !inputs[i]->GetOwner() && name == inputs[i]->GetName())
            return ReadsThroughOwnInputs(source, target);
    return false;
}

bool HasFlag(const SceneNode* node, int32_t flag)
{
    return (node->m_graphWord & flag) != 0;
}

// The height BreakCycles measured, in the graph word's bits 16 to 29; 0
// when not measured.
constexpr uint32_t kHeightShift = 16;
constexpr uint32_t kHeightMask = 0x3FFF;

uint32_t HeightOf(const SceneNode* node)
{
    return (uint32_t(node->m_graphWord) >> kHeightShift) & kHeightMask;
}

void SetHeight(SceneNode* node, uint32_t height)
{
    node->m_graphWord = int32_t((uint32_t(node->m_graphWord) & ~(kHeightMask << kHeightShift)) |
                                (height << kHeightShift));
}

bool IsActive(const SceneNode* node)
{
    return node->m_active != 0;
}

void ClearLinks(SceneNode* node)
{
    node->ClearChildren();
    node->ClearParents();
    node->ClearInputLinks();
    node->m_graphWord = 0;
}

// Marks the input slots of the node that the connector feeds.
void MarkPorts(Node* node, const std::string& inputName)
{
    for (InputSlot& slot : node->GetInputs().GetSlots())
        if (slot.m_name == inputName) slot.m_port = true;
}

} // namespace

RenderGraphBuilder::RenderGraphBuilder(BaseRootNode* root) : m_root(root), m_layer(root ? root->GetLayer() : nullptr) {}

SceneNode* RenderGraphBuilder::ResolveNode(const std::string& guid) const
{
    Node* node = m_layer->FindNodeByGuid(guid);
    return node ? SceneNodeOf(node->GetSceneNode()) : nullptr;
}

SceneNode* RenderGraphBuilder::Resolve(const std::string& guid, const std::string& subNodeId) const
{
    Node* node = m_layer->FindNodeByGuid(guid);
    if (!node) return nullptr;
    if (subNodeId.empty()) return SceneNodeOf(node->GetSceneNode());
    Node::ChildNode* record = node->FindChildNode(subNodeId);
    return record ? SceneNodeOf(record->m_lightwaveNode) : nullptr;
}

void RenderGraphBuilder::ResetLinks(const std::vector<Node*>& nodes, SceneNode* sceneRoot)
{
    for (Node* node : nodes) {
        SceneNode* sceneNode = SceneNodeOf(node->GetSceneNode());
        if (sceneNode && sceneNode != sceneRoot) ClearLinks(sceneNode);
        for (int32_t i = 0; i < node->GetNumChildNodes(); ++i)
            if (SceneNode* recordNode = SceneNodeOf(node->GetChildNode(i)->m_lightwaveNode)) ClearLinks(recordNode);
    }
}

void RenderGraphBuilder::Build(const std::vector<SceneNode*>& editorNodes)
{
    if (!m_layer) return;
    if (Scene* documentScene = m_layer->GetScene()) documentScene->ClearSoundPairs();
    RootScene* rootScene = m_root->GetRuntimeScene();
    Scenegraph::Scene* scene = rootScene ? rootScene->GetScene() : nullptr;
    if (!scene) return;
    SceneNode* sceneRoot = scene->GetRoot();
    sceneRoot->ClearChildren();
    sceneRoot->ClearParents();
    sceneRoot->ClearInputLinks();
    scene->ClearSceneNodes();

    const std::vector<Node*> nodes = m_layer->GetSceneNodes();
    ResetLinks(nodes, sceneRoot);
    // Every run-time node takes its state at time 0 and its time range.
    UpdateContext context;
    context.m_reserved = true;
    context.m_skipSubNodes = false;
    for (Node* node : nodes) node->Update(context);
    for (SceneNode* editorNode : editorNodes) sceneRoot->AddChild(editorNode);

    m_linked.clear();
    for (Node* node : nodes) LinkNode(node);
    LinkGroups();

    for (SceneNode* node : m_linked) {
        node->SortChildrenByGraphPosition();
        node->SortInputLinksByGraphPosition();
        node->ResolveLinks();
    }
    std::vector<SceneNode*> path;
    Measures measures;
    if (const uint32_t cut = BreakCycles(sceneRoot, path, &measures)) LogCut(cut);
    sceneRoot->m_graphWord = 0;
    MarkReachable(sceneRoot);

    m_work.clear();
    for (Node* node : nodes) {
        SceneNode* sceneNode = SceneNodeOf(node->GetSceneNode());
        if (sceneNode && IsActive(sceneNode)) MarkNeeded(sceneNode);
    }
    for (Node* node : nodes) {
        SeedFromInputs(SceneNodeOf(node->GetSceneNode()));
        for (int32_t i = 0; i < node->GetNumChildNodes(); ++i)
            SeedFromInputs(SceneNodeOf(node->GetChildNode(i)->m_lightwaveNode));
    }
    PropagateNeeded();

    std::vector<SceneNode*> unparented;
    OrderUnparented(nodes, unparented);
    // Each of them is walked for loops and depth in turn; the links cut
    // below them are told in one record.
    uint32_t cut = 0;
    for (SceneNode* node : unparented) {
        path.clear();
        cut += BreakCycles(node, path, &measures);
        scene->AddSceneNode(node);
    }
    if (cut > 0) LogCut(cut);
    for (SceneNode* node : measures.nodes) SetHeight(node, 0);
    rootScene->OnGraphRebuilt();
}

void RenderGraphBuilder::LinkNode(Node* node)
{
    SceneNode* sceneNode = SceneNodeOf(node->GetSceneNode());
    if (!sceneNode) return;
    const Node::GraphRect& rect = node->GetOwnGraphRect();
    sceneNode->m_graphWord = 0;
    sceneNode->SetGraphPosition(rect.m_left, rect.m_top);
    m_linked.push_back(sceneNode);
    for (int32_t i = 0; i < node->GetNumChildLinks(); ++i) {
        const ChildLink& link = node->GetChildLink(i);
        if (SceneNode* child = Resolve(link.m_guid, link.m_subNodeId)) sceneNode->AddChild(child);
    }
    for (int32_t i = 0; i < node->GetNumInputLinks(); ++i) {
        const InputLink& link = node->GetInputLink(i);
        if (SceneNode* source = Resolve(link.m_guid, link.m_childId))
            sceneNode->BindInputsByName(source, link.m_inputName.c_str());
    }
    Node* parent = node->GetParent();
    if (parent && parent->GetClassId() == kGroupNodeClassId) {
        if (auto* group = dynamic_cast<GroupNode*>(parent)) {
            std::vector<std::string> inputNames;
            node->ListInputNames(inputNames, false);
            std::vector<Node*> sources;
            std::vector<std::string> names;
            group->FindInnerInputSources(node, inputNames, sources, names);
            for (size_t k = 0; k < sources.size(); ++k)
                sceneNode->BindInputsByName(SceneNodeOf(sources[k]->GetSceneNode()), names[k].c_str());
        }
    }
    for (int32_t i = 0; i < node->GetNumChildNodes(); ++i) {
        Node::ChildNode* record = node->GetChildNode(i);
        SceneNode* recordNode = SceneNodeOf(record->m_lightwaveNode);
        if (!recordNode) continue;
        recordNode->m_graphWord = 0;
        recordNode->SetGraphPosition(record->m_rect.m_left + rect.m_left, record->m_rect.m_top + rect.m_top);
        m_linked.push_back(recordNode);
        // Only the first record hangs below the node itself.
        if (i == 0) sceneNode->AddChild(recordNode);
        for (const auto* links : {&record->m_sceneChildLinks, &record->m_childLinks})
            for (const ChildLink& link : *links)
                if (SceneNode* child = Resolve(link.m_guid, link.m_subNodeId)) recordNode->AddChild(child);
        for (const auto* links : {&record->m_inputLinks, &record->m_sceneInputLinks})
            for (const InputLink& link : *links)
                if (SceneNode* source = Resolve(link.m_guid, link.m_childId))
                    recordNode->BindInputsByName(source, link.m_inputName.c_str());
    }
}

void RenderGraphBuilder::LinkGroups()
{
    std::vector<Node*> all;
    m_layer->CollectNodes(all);
    for (Node* node : all) {
        GroupNodeInstance* instance = nullptr;
        GroupNode* group = FindGroupOf(node, &instance);
        if (!group) continue;
        SceneNode* groupNode = SceneNodeOf(node->GetSceneNode());
        for (const InternalParentLink& link : group->GetInternalParentLinks()) {
            SceneNode* inner = Resolve(link.m_nodeId, link.m_subNodeId);
            if (inner && groupNode) groupNode->AddChild(inner);
        }
        // A connector's input link that would close a loop of inputs is
        // dropped from its list, as a loaded input link closing one is.
        struct Dropped {
            std::vector<GroupConnectorInputLink>* list;
            GroupConnectorInputLink link;
        };
        std::vector<Dropped> dropped;
        auto feed = [&](SceneNode* parentNode, const GroupConnectorLink& parentLink, Node* target,
                        SceneNode* targetNode, const GroupConnectorInputLink& inputLink,
                        std::vector<GroupConnectorInputLink>& list) {
            for (const Dropped& drop : dropped)
                if (drop.list == &list && drop.link == inputLink) return false;
            if (ClosesInputLoop(targetNode, inputLink.m_inputName, parentNode)) {
                Node* parent = m_layer->FindNodeByGuid(parentLink.m_id);
                TESS_LOG(1, kRenderGraphBuilderSource, "no loop of input links")
                    << "layer \"" << m_layer->GetName() << "\", group \"" << node->GetName()
                    << "\": connector link from \"" << (parent ? parent->GetName() : parentLink.m_id)
                    << "\" to input \"" << inputLink.m_inputName << "\" of \"" << target->GetName()
                    << "\" dropped: it closes a loop of input links";
                dropped.push_back({&list, inputLink});
                return false;
            }
            targetNode->BindInputsByName(parentNode, inputLink.m_inputName.c_str());
            return true;
        };
        for (int32_t c = 0; c < group->GetNumConnectors(); ++c) {
            GroupConnector& connector = *group->GetConnector(c);
            GroupConnectorInstance* own = instance ? instance->FindConnectorInstance(connector.m_id) : nullptr;
            // Into the group: outer parents over inner children and inner inputs.
            auto feedInner = [&](const std::vector<GroupConnectorLink>& parents, bool markPorts) {
                for (const GroupConnectorLink& parentLink : parents) {
                    SceneNode* parentNode = ResolveNode(parentLink.m_id);
                    if (!parentNode) continue;
                    for (const GroupConnectorLink& childLink : connector.m_innerChildren)
                        if (SceneNode* child = ResolveNode(childLink.m_id)) parentNode->AddChild(child);
                    for (const GroupConnectorInputLink& inputLink : connector.m_innerInputs) {
                        Node* target = m_layer->FindNodeByGuid(inputLink.m_id);
                        SceneNode* targetNode = target ? SceneNodeOf(target->GetSceneNode()) : nullptr;
                        if (!targetNode) continue;
                        if (feed(parentNode, parentLink, target, targetNode, inputLink, connector.m_innerInputs) &&
                            markPorts)
                            MarkPorts(target, inputLink.m_inputName);
                    }
                }
            };
            feedInner(connector.m_outerParents, true);
            if (own) feedInner(own->m_outerParents, false);
            // Out of the group: inner parents over outer children and outer inputs.
            for (const GroupConnectorLink& parentLink : connector.m_innerParents) {
                SceneNode* parentNode = ResolveNode(parentLink.m_id);
                if (!parentNode) continue;
                auto feedOuter = [&](GroupConnectorOuterLinks& outer, bool markPorts) {
                    for (const GroupConnectorLink& childLink : outer.m_outerChildren)
                        if (SceneNode* child = ResolveNode(childLink.m_id)) parentNode->AddChild(child);
                    for (const GroupConnectorInputLink& inputLink : outer.m_outerInputs) {
                        Node* target = m_layer->FindNodeByGuid(inputLink.m_id);
                        SceneNode* targetNode = target ? SceneNodeOf(target->GetSceneNode()) : nullptr;
                        if (!targetNode) continue;
                        if (feed(parentNode, parentLink, target, targetNode, inputLink, outer.m_outerInputs) &&
                            markPorts)
                            MarkPorts(target, inputLink.m_inputName);
                    }
                };
                feedOuter(connector, true);
                if (own) feedOuter(*own, false);
            }
        }
        for (const Dropped& drop : dropped)
            GroupConnectorLinks::RemoveInput(*drop.list, drop.link.m_id, drop.link.m_childId, drop.link.m_inputName);
    }
}

void RenderGraphBuilder::BreakCycles(SceneNode* node, std::vector<SceneNode*>& path)
{
    const uint32_t tooDeep = BreakCycles(node, path, nullptr);
    if (tooDeep > 0) LogCut(tooDeep);
}

void RenderGraphBuilder::LogCut(uint32_t links)
{
    TESS_LOG(1, kRenderGraphBuilderSource, "depth <= kMaxHierarchyDepth")
        << "hierarchy deeper than " << Scenegraph::kMaxHierarchyDepth << " levels: " << links
        << (links == 1 ? " child link" : " child links") << " below it cut";
}

uint32_t RenderGraphBuilder::BreakCycles(SceneNode* node, std::vector<SceneNode*>& path, Measures* measures)
{
    // Depth first without recursion: `path` holds the nodes entered and
    // `next` the child each of them visits next. The passes over the graph
    // recurse once per level, so links below the deepest level allowed are
    // cut as well. The nodes on the path carry kOnPath in their graph word,
    // so a walk of a long chain asks no table at each step.
    //
    // With `measures`, a node the walk leaves keeps its height (its levels,
    // itself included) in its graph word, and joins the measured nodes. What
    // lies below such a node has no loop, and walks only cut links, so the
    // height stays an upper bound: a later walk that meets the node with room
    // for that many levels below it would change nothing there and passes it
    // by. A node whose only child heads a measured single-child chain (each
    // node of it the only child of one parent) heads a chain one longer;
    // while no link was cut since, a walk that meets such a chain too deep
    // cuts it where the walk would, found from its last node upwards, and
    // goes on. So a chain walked from each of its nodes in turn, deepest
    // first, takes one step a node, not one a level.
    const size_t start = path.size();
    std::vector<SceneNode*> marked;
    for (SceneNode* entry : path)
        if (entry && !HasFlag(entry, kOnPath)) {
            entry->m_graphWord |= kOnPath;
            marked.push_back(entry);
        }
    std::vector<uint32_t> next;
    uint32_t tooDeep = 0;
    const size_t limit = size_t(Scenegraph::kMaxHierarchyDepth);
    auto cutLink = [&](SceneNode* parent, SceneNode* child) {
        parent->RemoveChild(child);
        if (measures) ++measures->cuts;
    };
    auto enter = [&](SceneNode* entered) {
        for (bool removed = true; removed;) {
            removed = false;
            for (uint32_t i = 0; i < entered->GetNumChildren(); ++i) {
                SceneNode* child = entered->GetChild(i);
                if (child == entered || (child && HasFlag(child, kOnPath))) {
                    cutLink(entered, child);
                    removed = true;
                    break;
                }
            }
        }
        path.push_back(entered);
        entered->m_graphWord |= kOnPath;
        next.push_back(0);
    };
    // The chain the node heads, if it is known and no link was cut since.
    auto chainOf = [&](SceneNode* head) -> Chain* {
        auto found = measures->chains.find(head);
        return found != measures->chains.end() && found->second.cuts == measures->cuts ? &found->second : nullptr;
    };
    auto leave = [&](SceneNode* left) {
        left->m_graphWord &= ~kOnPath;
        if (!measures) return;
        uint32_t height = 1, children = 0;
        SceneNode* only = nullptr;
        for (uint32_t i = 0; i < left->GetNumChildren(); ++i)
            if (SceneNode* child = left->GetChild(i)) {
                const uint32_t below = HeightOf(child);
                if (below == 0) return; // not measured: the node stays unmeasured too
                height = std::max(height, below + 1);
                ++children;
                only = child;
            }
        if (HeightOf(left) == 0) measures->nodes.push_back(left);
        SetHeight(left, std::min(height, kHeightMask));
        if (children == 0) {
            measures->chains[left] = Chain{left, 1, measures->cuts};
        } else if (children == 1 && only->GetNumParents() == 1) {
            if (const Chain* below = chainOf(only))
                measures->chains[left] = Chain{below->last, below->height + 1, measures->cuts};
        }
    };
    enter(node);
    while (path.size() > start) {
        SceneNode* current = path.back();
        uint32_t& index = next.back();
        if (index >= current->GetNumChildren()) {
            leave(current);
            path.pop_back();
            next.pop_back();
            continue;
        }
        SceneNode* child = current->GetChild(index);
        if (!child) {
            ++index;
            continue;
        }
        if (path.size() >= limit) {
            cutLink(current, child);
            ++tooDeep;
            continue;
        }
        if (measures) {
            const uint32_t height = HeightOf(child);
            if (height > 0 && path.size() + height <= limit) {
                ++index;
                continue;
            }
            if (Chain* chain = height > 0 ? chainOf(child) : nullptr) {
                // The child lies a level below the path; the chain's node at
                // the deepest level loses its child, the rest of the chain.
                const size_t level = path.size() + 1;
                const size_t keep = limit - level + 1; // the chain's nodes that stay
                SceneNode* below = chain->last;
                for (size_t up = chain->height; up > keep + 1; --up) below = below->GetParent(0);
                SceneNode* deepest = below->GetParent(0);
                cutLink(deepest, below);
                ++tooDeep;
                *chain = Chain{deepest, uint32_t(keep), measures->cuts};
                SetHeight(child, uint32_t(keep));
                ++index;
                continue;
            }
        }
        ++index;
        enter(child);
    }
    for (SceneNode* entry : marked) entry->m_graphWord &= ~kOnPath;
    return tooDeep;
}

void RenderGraphBuilder::MarkReachable(SceneNode* node)
{
    std::vector<SceneNode*> work{node};
    while (!work.empty()) {
        SceneNode* current = work.back();
        work.pop_back();
        if (!current || HasFlag(current, kReachable)) continue;
        current->m_graphWord |= kReachable;
        for (uint32_t i = current->GetNumChildren(); i-- > 0;) work.push_back(current->GetChild(i));
    }
}

bool RenderGraphBuilder::MarkNeeded(SceneNode* node)
{
    if (HasFlag(node, kNeeded)) return true;
    if (!((IsActive(node) && node->IsFrameExporter()) || node->IsOutputUsed())) return false;
    node->m_graphWord |= kNeeded;
    m_work.push_back(node);
    return true;
}

void RenderGraphBuilder::SeedFromInputs(SceneNode* node)
{
    if (!node || !IsActive(node) || !HasFlag(node, kReachable | kNeeded)) return;
    for (SceneNode* source : InputSources(node)) {
        if (HasFlag(source, kNeeded) || !IsActive(source)) continue;
        source->m_graphWord |= kNeeded;
        m_work.push_back(source);
    }
}

void RenderGraphBuilder::PropagateNeeded()
{
    while (!m_work.empty()) {
        SceneNode* node = m_work.back();
        m_work.pop_back();
        for (SceneNode* source : InputSources(node)) {
            if (HasFlag(source, kNeeded) || !IsActive(source)) continue;
            source->m_graphWord |= kNeeded;
            m_work.push_back(source);
        }
        auto carry = [&](SceneNode* other) {
            if (HasFlag(other, kNeeded | kReachable)) return;
            other->m_graphWord |= kNeeded;
            m_work.push_back(other);
        };
        for (uint32_t i = 0; i < node->GetNumParents(); ++i) carry(node->GetParent(i));
        for (uint32_t i = 0; i < node->GetNumChildren(); ++i) carry(node->GetChild(i));
    }
}

void RenderGraphBuilder::OrderUnparented(const std::vector<Node*>& nodes, std::vector<SceneNode*>& out)
{
    std::vector<Node*> found;
    std::vector<int32_t> tops;
    for (Node* node : nodes) {
        SceneNode* sceneNode = SceneNodeOf(node->GetSceneNode());
        if (sceneNode && !HasFlag(sceneNode, kReachable)) {
            found.push_back(node);
            tops.push_back(node->GetOwnGraphRect().m_top);
        }
    }
    // Top to bottom, nodes at one height in the order the graph's exchange
    // sort has always left them.
    std::vector<SceneNode*> sceneNodes;
    std::unordered_map<SceneNode*, size_t> indices;
    for (size_t index : Core::ExchangeSortOrder(tops)) {
        sceneNodes.push_back(SceneNodeOf(found[index]->GetSceneNode()));
        indices.emplace(sceneNodes.back(), sceneNodes.size() - 1);
    }
    std::vector<std::vector<size_t>> dependencies(sceneNodes.size());
    for (size_t i = 0; i < sceneNodes.size(); ++i)
        for (SceneNode* source : InputSources(sceneNodes[i])) {
            if (source == sceneNodes[i]) continue;
            auto at = indices.find(source);
            if (at != indices.end()) dependencies[i].push_back(at->second);
        }
    // Depth first over the dependencies: input sources before their readers;
    // a dependency cycle is cut where the walk meets a visited node. A node
    // one walk visited is listed by its end with everything it reaches, so
    // later walks pass it by: each node is visited once.
    std::vector<bool> visited(sceneNodes.size(), false);
    std::unordered_set<SceneNode*> listed;
    for (size_t entry = 0; entry < sceneNodes.size(); ++entry) {
        if (visited[entry]) continue;
        std::vector<std::pair<size_t, size_t>> stack = {{entry, 0}};
        visited[entry] = true;
        while (!stack.empty()) {
            auto& [index, next] = stack.back();
            if (next < dependencies[index].size()) {
                const size_t dependency = dependencies[index][next++];
                if (!visited[dependency]) {
                    visited[dependency] = true;
                    stack.push_back({dependency, 0});
                }
                continue;
            }
            if (listed.insert(sceneNodes[index]).second) out.push_back(sceneNodes[index]);
            stack.pop_back();
        }
    }
}

} // namespace Tessarine::FXBase
