#pragma once
// A named connection point of a run-time node: links to the nodes it
// consumes (each optionally with one envelope of that node) and the node
// kinds it accepts. The scene-graph input derives from it.

#include "core/system/InlineArray.h"

#include <cstdint>

namespace Tessarine::Core {

class BaseNode;
class Envelope;

class NodeInput {
public:
    struct Link {
        BaseNode* m_node = nullptr;
        Envelope* m_envelope = nullptr;
    };

    NodeInput(const char* name, int32_t maxLinks);
    explicit NodeInput(int32_t maxLinks);
    // The input embedded in an envelope: no name of its own, flag 0.
    NodeInput(Envelope* owner, int32_t maxLinks);
    virtual ~NodeInput();

    NodeInput(const NodeInput&) = delete;
    NodeInput& operator=(const NodeInput&) = delete;

    virtual void Resolve();

    // Appends unless the node is linked already (the first record stays).
    void AddLink(BaseNode* node);
    void AddLink(BaseNode* node, Envelope* envelope);
    // Removes every record of the node, keeping the others in order.
    void RemoveLink(BaseNode* node);
    void ClearLinks();
    uint32_t GetNumLinks() const { return m_links.GetCount(); }
    // Index below GetNumLinks.
    const Link& GetLink(uint32_t index) const { return m_links[index]; }

    // The owning envelope's name when there is one, else the input's own.
    const char* GetName() const;
    Envelope* GetOwner() const { return m_owner; }
    int32_t GetMaxLinks() const { return m_maxLinks; }
    uint32_t GetFlag() const { return m_flag; }
    void SetFlag(uint32_t flag) { m_flag = flag; }

    void AddAcceptedType(uint32_t typeId);
    uint32_t GetNumAcceptedTypes() const { return m_acceptedTypes.GetCount(); }
    // True without listed types; otherwise when the id is of the kind of a
    // listed type (at least it and divisible by it).
    bool AcceptsType(uint32_t typeId) const;

    // Orders the links by their nodes' positions in the node graph.
    void SortLinks();

    // Keeps the bit set in the word while the input has links, and clear
    // while it has none, so that an owner of several inputs tells from one
    // word which of them are linked. Null for none.
    void MirrorLinksIn(uint32_t* word, uint32_t bit)
    {
        m_linkedWord = word;
        m_linkedBit = bit;
        LinksChanged();
    }

private:
    // Tells the owning envelope whether it has links now, and that they
    // changed.
    void LinksChanged();

    // Every envelope holds an input, and a node tens of envelopes: an
    // input keeps one link and two accepted types inside itself (almost
    // every input has no more), the rest in the heap, so that an envelope
    // with its input takes three cache lines.
    const char* m_name;
    Envelope* m_owner;
    InlineArray<Link, 1> m_links;
    int32_t m_maxLinks; // stored; not enforced here
    uint32_t m_flag;
    InlineArray<uint32_t, 2> m_acceptedTypes;
    uint32_t* m_linkedWord = nullptr;
    uint32_t m_linkedBit = 0;
};

} // namespace Tessarine::Core
