#include "fxbase/application/CheckDocumentReferences.h"

#include "core/system/LogMessage.h"
#include "fxbase/application/Document.h"
#include "fxbase/application/Guid.h"
#include "fxbase/application/Layer.h"
#include "fxbase/application/Node.h"
#include "fxbase/application/ResourceManager.h"
#include "fxbase/application/Scene.h"
#include "fxbase/property/Property.h"
#include "fxbase/property/PropertyResource.h"

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace Tessarine::FXBase {

namespace {

const char* const kSource = "Application\\CheckDocumentReferences";

// Names from the document as records quote them: a damaged one may be long.
std::string Quoted(const std::string& text)
{
    constexpr size_t kLongest = 64;
    if (text.size() <= kLongest) return "'" + text + "'";
    return "'" + text.substr(0, kLongest) + "...'";
}

// A node, or one of its sub-node records: what an input link feeds or
// comes from.
struct Endpoint {
    Node* node = nullptr;
    Node::ChildNode* record = nullptr;
};

std::string Describe(const Endpoint& e)
{
    std::string text = Quoted(e.node->GetName());
    if (e.record) text += " (sub-node " + Quoted(e.record->m_name.empty() ? e.record->m_uid : e.record->m_name) + ")";
    return text;
}

// An input link as the document holds it, with the endpoint it feeds.
struct LinkAt {
    Endpoint consumer;
    InputLink link;
};

// One warning record of the check, its message opened with the layer's name.
class LayerRecord {
public:
    explicit LayerRecord(const std::string& layer) : m_message(1, kSource, __LINE__, "false")
    {
        m_message.GetStream() << "layer " << Quoted(layer) << ": ";
    }
    template <typename T>
    Core::LogStream& operator<<(const T& value)
    {
        return m_message.GetStream() << value;
    }

private:
    Core::LogMessage m_message;
};

class LayerCheck {
public:
    LayerCheck(Layer* layer, const ResourceManager* resources, const Document* document = nullptr)
        : m_layer(layer), m_resources(resources), m_document(document)
    {
        // The layer's own look-up, made here so that the check may run before
        // the layer builds its maps: the first node of a GUID wins, and an
        // instance answers for its source.
        m_layer->CollectNodes(m_nodes);
        for (Node* node : m_nodes) {
            m_byGuid.emplace(node->GetGuid(), node);
            if (node->IsInstance() == 1)
                if (Node* source = node->GetSourceNode()) m_byGuid.emplace(source->GetGuid(), node);
        }
    }

    // Self-links and loops of input links, dropped; names that lead nowhere
    // are left to CheckNames.
    int32_t DropLoops()
    {
        for (Node* node : m_nodes) {
            for (int32_t i = 0; i < node->Node::GetNumInputLinks(); ++i)
                AddEdge(Endpoint{node, nullptr}, node->Node::GetInputLink(i));
            for (int32_t r = 0; r < node->GetNumChildNodes(); ++r)
                if (Node::ChildNode* record = node->GetChildNode(r))
                    for (const InputLink& link : record->m_inputLinks) AddEdge(Endpoint{node, record}, link);
        }
        FindLoops();
        for (const LinkAt& drop : m_drops) Drop(drop);
        return m_records;
    }

    // Shared GUIDs, links that name no node, sub-node or GUID, and resource
    // ids that name no resource.
    int32_t CheckNames()
    {
        CheckGuids();
        for (Node* node : m_nodes) {
            CheckOwnLinks(node);
            CheckResources(node, *node);
            for (int32_t i = 0; i < node->GetNumChildNodes(); ++i)
                if (Node::ChildNode* record = node->GetChildNode(i)) CheckResources(node, *record);
        }
        return m_records;
    }

private:
    struct Edge {
        size_t from;
        size_t to;
        LinkAt at;
    };

    LayerRecord Warn()
    {
        ++m_records;
        return LayerRecord(m_layer->GetName());
    }

    Node* FindNode(const std::string& guid) const
    {
        if (guid.empty()) return nullptr;
        const auto found = m_byGuid.find(guid);
        return found != m_byGuid.end() ? found->second : nullptr;
    }

    // The node's first sub-node record of the uid, found by its records
    // themselves: the node's map of them is its type's to build.
    static Node::ChildNode* FindRecord(Node* node, const std::string& uid)
    {
        for (int32_t i = 0; i < node->GetNumChildNodes(); ++i)
            if (Node::ChildNode* record = node->GetChildNode(i); record && record->m_uid == uid) return record;
        return nullptr;
    }

    void CheckGuids()
    {
        std::map<std::string, Node*> first;
        for (Node* node : m_nodes) {
            const std::string& guid = node->GetGuid();
            if (guid.empty()) continue;
            auto [at, inserted] = first.emplace(guid, node);
            if (!inserted)
                Warn() << "nodes " << Quoted(at->second->GetName()) << " and " << Quoted(node->GetName())
                                << " share the GUID " << Quoted(guid) << "; links to it reach "
                                << Quoted(at->second->GetName()) << " only";
        }
    }

    // The endpoint a link names; false (with a record) when there is none.
    bool Resolve(const std::string& what, const std::string& guid, const std::string& subNodeId, Endpoint& out)
    {
        Node* node = FindNode(guid);
        if (!node) {
            // A node skipped for its unknown class was said as it was read.
            if (m_document && m_document->IsSkippedNodeGuid(guid)) return false;
            Warn() << what << (IsGuidText(guid) ? " names no node of the layer: " : " names no GUID: ")
                            << Quoted(guid);
            return false;
        }
        out = Endpoint{node, nullptr};
        if (subNodeId.empty()) return true;
        out.record = FindRecord(node, subNodeId);
        if (!out.record) {
            Warn() << what << " names no sub-node " << Quoted(subNodeId) << " of " << Quoted(node->GetName());
            return false;
        }
        return true;
    }

    // The node's own links (an instance's inherited ones are its source's)
    // and those of its sub-node records.
    void CheckOwnLinks(Node* node)
    {
        for (int32_t i = 0; i < node->Node::GetNumChildLinks(); ++i) {
            const ChildLink& link = node->Node::GetChildLink(i);
            Endpoint target;
            Resolve("child link of " + Quoted(node->GetName()), link.m_guid, link.m_subNodeId, target);
        }
        for (int32_t i = 0; i < node->Node::GetNumInputLinks(); ++i)
            CheckInputLink(Endpoint{node, nullptr}, node->Node::GetInputLink(i));
        for (int32_t r = 0; r < node->GetNumChildNodes(); ++r) {
            Node::ChildNode* record = node->GetChildNode(r);
            if (!record) continue;
            const Endpoint owner{node, record};
            for (const ChildLink& link : record->m_childLinks) {
                Endpoint target;
                Resolve("child link of " + Describe(owner), link.m_guid, link.m_subNodeId, target);
            }
            for (const InputLink& link : record->m_inputLinks) CheckInputLink(owner, link);
        }
    }

    void CheckInputLink(const Endpoint& consumer, const InputLink& link)
    {
        Endpoint source;
        Resolve("input link into " + Quoted(link.m_inputName) + " of " + Describe(consumer), link.m_guid, link.m_childId,
                source);
    }

    // The link as an edge of the graph of input links; a link from the
    // consumer itself is dropped at once. Links that lead nowhere make none.
    void AddEdge(const Endpoint& consumer, const InputLink& link)
    {
        Endpoint source{FindNode(link.m_guid), nullptr};
        if (!source.node) return;
        if (!link.m_childId.empty() && !(source.record = FindRecord(source.node, link.m_childId))) return;
        if (source.node == consumer.node && source.record == consumer.record) {
            Warn() << "input link into " << Quoted(link.m_inputName) << " of " << Describe(consumer)
                   << " comes from the node itself: dropped";
            m_drops.push_back(LinkAt{consumer, link});
            return;
        }
        m_edges.push_back(Edge{VertexOf(consumer), VertexOf(source), LinkAt{consumer, link}});
    }

    void CheckResources(Node* node, const PropertyManager& properties)
    {
        if (!m_resources) return;
        std::vector<Property*> list;
        properties.CollectProperties(list);
        for (Property* property : list) {
            if (!property || property->GetPropertyType() != Property::KIND_RESOURCE) continue;
            const int32_t id = static_cast<const PropertyResource*>(property)->GetValue();
            if (id == 0 || m_resources->GetResourceById(id)) continue;
            const int32_t resourceId = id & 0xFFFF;
            const uint32_t subId = uint32_t(id) >> 16;
            auto record = Warn();
            record << "property " << Quoted(property->GetName()) << " of " << Quoted(node->GetName());
            if (subId && m_resources->GetResourceById(resourceId))
                record << " names sub-resource " << subId << " of resource " << resourceId
                       << ", which that resource does not hold";
            else
                record << " names resource " << resourceId << ", which the document does not hold";
        }
    }

    // Depth first over the input links, consumer to source, without
    // recursion. A link to an endpoint on the current path closes a loop:
    // it is dropped, which leaves the rest free of loops.
    void FindLoops()
    {
        std::vector<std::vector<size_t>> out(m_vertices.size());
        for (size_t e = 0; e < m_edges.size(); ++e) out[m_edges[e].from].push_back(e);
        enum : uint8_t { kNew, kOnPath, kDone };
        std::vector<uint8_t> state(m_vertices.size(), kNew);
        std::vector<std::pair<size_t, size_t>> path; // vertex, next edge
        for (size_t start = 0; start < m_vertices.size(); ++start) {
            if (state[start] != kNew) continue;
            state[start] = kOnPath;
            path.emplace_back(start, 0);
            while (!path.empty()) {
                auto& [vertex, next] = path.back();
                if (next == out[vertex].size()) {
                    state[vertex] = kDone;
                    path.pop_back();
                    continue;
                }
                const Edge& edge = m_edges[out[vertex][next++]];
                if (state[edge.to] == kNew) {
                    state[edge.to] = kOnPath;
                    path.emplace_back(edge.to, 0);
                } else if (state[edge.to] == kOnPath) {
                    Warn() << "input link into " << Quoted(edge.at.link.m_inputName) << " of "
                                    << Describe(m_vertices[edge.from]) << " from " << Describe(m_vertices[edge.to])
                                    << " dropped: it closes a loop of input links";
                    m_drops.push_back(edge.at);
                }
            }
        }
    }

    void Drop(const LinkAt& at)
    {
        const InputLink& link = at.link;
        if (!at.consumer.record) {
            at.consumer.node->RemoveInputLink(link);
            return;
        }
        std::vector<InputLink>& links = at.consumer.record->m_inputLinks;
        links.erase(std::remove_if(links.begin(), links.end(),
                                   [&](const InputLink& l) {
                                       return l.m_guid == link.m_guid && l.m_childId == link.m_childId &&
                                              l.m_inputName == link.m_inputName;
                                   }),
                    links.end());
    }

    size_t VertexOf(const Endpoint& e)
    {
        const auto [at, inserted] = m_vertexIndex.emplace(std::make_pair(e.node, e.record), m_vertices.size());
        if (inserted) m_vertices.push_back(e);
        return at->second;
    }

    Layer* m_layer;
    const ResourceManager* m_resources;
    const Document* m_document;
    std::vector<Node*> m_nodes;
    std::map<std::string, Node*> m_byGuid;
    std::vector<Endpoint> m_vertices;
    std::map<std::pair<Node*, Node::ChildNode*>, size_t> m_vertexIndex;
    std::vector<Edge> m_edges;
    std::vector<LinkAt> m_drops;
    int32_t m_records = 0;
};

} // namespace

int32_t DropInputLinkLoops(Layer* layer)
{
    if (!layer) return 0;
    return LayerCheck(layer, nullptr).DropLoops();
}

int32_t CheckLayerReferences(Layer* layer, const ResourceManager* resources, const Document* document)
{
    if (!layer) return 0;
    return LayerCheck(layer, resources, document).CheckNames();
}

int32_t CheckDocumentReferences(Document* document)
{
    if (!document) return 0;
    int32_t records = 0;
    for (int32_t s = 0; s < document->GetNumScenes(); ++s) {
        Scene* scene = document->GetScene(s);
        for (int32_t l = 0; scene && l < scene->GetNumLayers(); ++l)
            records += CheckLayerReferences(scene->GetLayer(l), document->GetResourceManager(), document);
    }
    return records;
}

} // namespace Tessarine::FXBase
