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
    uint32_t GetNumLinks() const { return m_lists ? m_lists->links.GetCount() : 0; }
    // Index below GetNumLinks; readers of an input's first link take
    // index 0 of an input that never had one for a link without a node.
    const Link& GetLink(uint32_t index) const { return m_lists ? m_lists->links[index] : s_noLink; }

    // The owning envelope's name when there is one, else the input's own.
    const char* GetName() const;
    Envelope* GetOwner() const { return m_embedded ? m_owner : nullptr; }
    int32_t GetMaxLinks() const { return m_maxLinks; }
    uint32_t GetFlag() const { return m_flag; }
    void SetFlag(uint32_t flag) { m_flag = flag; }

    void AddAcceptedType(uint32_t typeId);
    uint32_t GetNumAcceptedTypes() const
    {
        return m_inlineTypes + (m_lists ? m_lists->acceptedTypes.GetCount() : 0);
    }
    // True without listed types; otherwise when the id is of the kind of a
    // listed type (at least it and divisible by it).
    bool AcceptsType(uint32_t typeId) const;

    // Orders the links by their nodes' positions in the node graph.
    void SortLinks();

    // Keeps the bit set in the word while the input has links, and clear
    // while it has none, so that an owner of several inputs tells from one
    // word which of them are linked. Null for none; bit is a single bit.
    void MirrorLinksIn(uint32_t* word, uint32_t bit)
    {
        m_linkedWord = word;
        m_linkedShift = uint8_t(bit ? __builtin_ctz(bit) : kNoBit);
        LinksChanged();
    }

private:
    // Tells the owning envelope whether it has links now, and that they
    // changed.
    void LinksChanged();
    // The record of links and accepted types, made when the first is added.
    struct Lists {
        InlineArray<Link, 1> links;
        InlineArray<uint32_t, 1> acceptedTypes;
    };
    Lists& TheLists();
    static bool IsOfType(uint32_t typeId, uint32_t t)
    {
        // A listed 0 is no type id; it accepts nothing.
        return t != 0 && typeId >= t && typeId % t == 0;
    }

    // Every envelope holds an input, and a node tens of envelopes, most of
    // them with no link: an input keeps its links, and accepted types after
    // its first, in a record of their own, made when the first is added, so
    // that an envelope with its input takes two cache lines and an input
    // alone 48 bytes. The envelope an input is embedded in names it;
    // otherwise its own name does.
    static constexpr uint8_t kNoBit = 0xff;
    static const Link s_noLink;
    union {
        const char* m_name;
        Envelope* m_owner;
    };
    uint32_t* m_linkedWord = nullptr;
    Lists* m_lists = nullptr;
    int32_t m_maxLinks; // stored; not enforced here
    uint32_t m_flag;
    uint32_t m_firstType = 0;
    uint8_t m_inlineTypes = 0;
    uint8_t m_linkedShift = kNoBit;
    bool m_embedded;
};

} // namespace Tessarine::Core
static_assert(sizeof(Tessarine::Core::NodeInput) == 48, "an input alone takes 48 bytes");
