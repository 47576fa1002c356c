/*
 * Translates the parent links of the KFDATA node chunks between numbers and names, with
 * tk.mKfNodes as the working list. On the way in, the node chunks are gathered into the list, and
 * then each node's parent number is looked up there and stored as a name. On the way out, a first
 * pass numbers the nodes and lists them, and a second pass looks up each parent name and stores
 * its number. The two Resolve functions are the entry points: they empty the list before and after
 * the work, and the chunk loops end early once Stopped3ds reports a stop. The print functions only
 * read the list, so they need it filled first.
 */
#include "sdk/fbx/3ds/KeyframerTree3ds.h"

#include <cstring>
#include <string>

#include "sdk/fbx/3ds/ChunkNames3ds.h"
#include "sdk/fbx/3ds/ChunkTree3ds.h"
#include "sdk/fbx/3ds/KeyframerData3ds.h"

namespace Tessarine::fbx {

using namespace Tag3ds;

namespace {

// The node tags the list holds, in the order their chunks are visited when parent names are written. The ambient
// node is never listed, numbered or a parent.
constexpr uint32_t kListedNodeTags[] = {TARGET_NODE_TAG,  OBJECT_NODE_TAG,    CAMERA_NODE_TAG,
                                        LIGHT_NODE_TAG,   L_TARGET_NODE_TAG,  SPOTLIGHT_NODE_TAG};

// A null root and a search that finds nothing both give null, so callers can chain lookups and
// test once.
ChunkNode3ds* FindBelow(Toolkit3ds& tk, ChunkNode3ds* root, uint32_t tag)
{
    ChunkNode3ds* found = nullptr;
    if (root != nullptr) SearchChunk3ds(tk, root, tag, &found);
    return found;
}

ChunkNode3ds* KfDataOf(Toolkit3ds& tk, Database3ds* db)
{
    return db != nullptr && db->root ? FindBelow(tk, db->root.get(), KFDATA) : nullptr;
}

bool HasInstance(const KfNodeEntry3ds& entry) { return entry.instance.has_value() && !entry.instance->empty(); }

// The name other nodes use for this one: "name.instance" for an object instance, else the name.
std::string FullName(const KfNodeEntry3ds& entry)
{
    return HasInstance(entry) ? entry.name + "." + *entry.instance : entry.name;
}

// A record changed here must be written as changed: the chunk no longer reads its data from the file, so
// dropping reloadable data cannot undo the change before the save.
void Detach(ChunkNode3ds* chunk)
{
    // A chunk with no data in memory keeps its link to the file: there is no change to protect,
    // and the link is what it is read through.
    if (chunk != nullptr && chunk->data) chunk->readFile = kNoFile3ds;
}

// Prints one dash per level, then the name, then the children one level deeper: a node at depth 2
// comes out as "--name". Children are found by scanning the whole list for entries whose parent is
// this id, so they appear in list order.
void PrintBranch(Toolkit3ds& tk, FILE* file, const KfNodeEntry3ds& entry, int depth, int maxDepth)
{
    for (int i = 0; i < depth; ++i) std::fputc('-', file);
    std::fprintf(file, "%s\n", entry.name.c_str());
    // Parent ids come from the file: a cycle would recurse forever, so the depth stops at the list's length.
    if (depth >= maxDepth) return;
    for (const KfNodeEntry3ds& child : tk.mKfNodes) {
        if (child.parent == entry.id) PrintBranch(tk, file, child, depth + 1, maxDepth);
    }
}

}  // namespace

bool IsKfNodeTag3ds(uint32_t tag)
{
    for (uint32_t listed : kListedNodeTags) {
        if (listed == tag) return true;
    }
    return false;
}

// Writing is skipped if collecting stopped, because the list may then lack parents. The list is
// emptied either way, so no entry outlives the call.
void ResolveParentNames3ds(Toolkit3ds& tk, Database3ds* db)
{
    if (db == nullptr) {
        PushError3ds(tk, ERR_INVALID_ARG);
        return;
    }
    DropKfNodeList3ds(tk);
    CollectKfNodes3ds(tk, db);
    if (!Stopped3ds(tk)) WriteParentNames3ds(tk, db);
    FreeKfNodeList3ds(tk);
}

void ResolveParentIds3ds(Toolkit3ds& tk, Database3ds* db)
{
    if (db == nullptr) {
        PushError3ds(tk, ERR_INVALID_ARG);
        return;
    }
    DropKfNodeList3ds(tk);
    AssignNodeIds3ds(tk, db);
    FreeKfNodeList3ds(tk);
}

void CollectKfNodes3ds(Toolkit3ds& tk, Database3ds* db)
{
    ChunkNode3ds* section = KfDataOf(tk, db);
    if (section == nullptr) return;
    // Only direct children of KFDATA are looked at, and chunks with other tags, the ambient node
    // among them, are passed over.
    for (ChunkNode3ds* child = section->children.get(); child != nullptr && !Stopped3ds(tk);
         child = child->next.get()) {
        if (IsKfNodeTag3ds(child->tag)) AddKfNodeFromChunk3ds(tk, child);
    }
    RenumberKfNodes3ds(tk);
}

// Goes through the nodes tag by tag: the first of a tag is searched from the section, the others
// among the siblings after it. A node is left as it is when its id is not in the list, its parent
// is -1, or no entry has the parent's number.
void WriteParentNames3ds(Toolkit3ds& tk, Database3ds* db)
{
    ChunkNode3ds* section = KfDataOf(tk, db);
    if (section == nullptr) return;
    for (uint32_t tag : kListedNodeTags) {
        ChunkNode3ds* node = FindBelow(tk, section, tag);
        while (node != nullptr && !Stopped3ds(tk)) {
            ChunkNode3ds* header = FindBelow(tk, node, NODE_HDR);
            if (header != nullptr) {
                const KfNodeEntry3ds* entry = FindKfNodeById3ds(tk, GetNodeId3ds(tk, node));
                const KfNodeEntry3ds* parent =
                    entry != nullptr && entry->parent != -1 ? FindKfNodeById3ds(tk, entry->parent) : nullptr;
                if (parent != nullptr) {
                    const std::string fullName = FullName(*parent);
                    // An existing PARENT_NAME gets the new text, and a chunk is added only where
                    // there is none, so a header does not collect a second name.
                    if (ChunkNode3ds* named = FindBelow(tk, header, PARENT_NAME)) {
                        if (auto* text = LoadChunkDataAs3ds<TextData3ds>(tk, named)) text->text = fullName;
                    } else {
                        AddParentName3ds(tk, header, fullName.c_str());
                    }
                }
            }
            ChunkNode3ds* next = nullptr;
            // The search starts at the next sibling, since starting at the node itself would find
            // it again and never end.
            if (node->next) SearchSiblings3ds(tk, node->next.get(), tag, &next);
            node = next;
        }
    }
}

// Needs two passes because a child may stand before its parent: names can be looked up only once
// each node is in the list with its new number. Ambient, object, camera in this order get -1, 0
// and 1.
void AssignNodeIds3ds(Toolkit3ds& tk, Database3ds* db)
{
    DropKfNodeList3ds(tk);
    ChunkNode3ds* section = KfDataOf(tk, db);
    if (section == nullptr) return;
    int16_t counter = 0;
    for (ChunkNode3ds* child = section->children.get(); child != nullptr && !Stopped3ds(tk);
         child = child->next.get()) {
        if (child->tag == AMBIENT_NODE_TAG) {
            SetNodeId3ds(tk, child, -1);
        } else if (IsKfNodeTag3ds(child->tag)) {
            // The number must be set before the node is listed, because AddKfNodeFromChunk3ds
            // reads the id back from the chunk.
            SetNodeId3ds(tk, child, counter);
            AddKfNodeFromChunk3ds(tk, child);
            ++counter;
        }
    }
    for (ChunkNode3ds* child = section->children.get(); child != nullptr && !Stopped3ds(tk);
         child = child->next.get()) {
        if (!IsKfNodeTag3ds(child->tag)) continue;
        ChunkNode3ds* header = FindBelow(tk, child, NODE_HDR);
        auto* record = header != nullptr ? LoadChunkDataAs3ds<NodeHdrData3ds>(tk, header) : nullptr;
        if (record == nullptr) continue;
        // A node without a PARENT_NAME, or with one that matches no entry, becomes a root.
        int16_t parentId = -1;
        if (ChunkNode3ds* named = FindBelow(tk, header, PARENT_NAME)) {
            if (const auto* text = LoadChunkDataAs3ds<TextData3ds>(tk, named)) {
                const KfNodeEntry3ds* parent = FindKfNodeByName3ds(tk, text->text.c_str());
                if (parent != nullptr) parentId = parent->id;
            }
            // The text is used up to here, so its chunk may be dropped only after the lookup has
            // copied the parent's id.
            DropReloadableData3ds(tk, named);
        }
        record->parentIndex = parentId;
        Detach(header);
    }
}

void AddKfNodeFromChunk3ds(Toolkit3ds& tk, ChunkNode3ds* node)
{
    // The entry is appended before anything is checked, so a node without a readable header still
    // takes a place in the list, with its fields at their defaults.
    KfNodeEntry3ds* entry = AddKfNodeEntry3ds(tk);
    if (node == nullptr) return;
    ChunkNode3ds* header = FindBelow(tk, node, NODE_HDR);
    const auto* record = header != nullptr ? LoadChunkDataAs3ds<NodeHdrData3ds>(tk, header) : nullptr;
    if (record == nullptr) return;
    entry->name = record->objName;
    entry->parent = record->parentIndex;
    entry->id = GetNodeId3ds(tk, node);
    entry->tag = node->tag;
    if (node->tag == OBJECT_NODE_TAG) {
        if (ChunkNode3ds* instance = FindBelow(tk, node, INSTANCE_NAME)) {
            if (const auto* text = LoadChunkDataAs3ds<TextData3ds>(tk, instance)) entry->instance = text->text;
            DropReloadableData3ds(tk, instance);
        }
    }
    // Comes last because record points into the header's data, and the fields above are copied
    // from it.
    DropReloadableData3ds(tk, header);
}

KfNodeEntry3ds* AddKfNodeEntry3ds(Toolkit3ds& tk)
{
    tk.mKfNodes.emplace_back();
    return &tk.mKfNodes.back();
}

// A single id of -1 renumbers the whole list by position: 4, -1, 7 become 0, 1, 2. If no id is -1,
// the list is left untouched.
void RenumberKfNodes3ds(Toolkit3ds& tk)
{
    bool missing = false;
    for (const KfNodeEntry3ds& entry : tk.mKfNodes) missing = missing || entry.id == -1;
    if (!missing) return;
    int16_t id = 0;
    for (KfNodeEntry3ds& entry : tk.mKfNodes) entry.id = id++;
}

// With duplicate ids the first entry in list order wins.
KfNodeEntry3ds* FindKfNodeById3ds(Toolkit3ds& tk, int16_t id)
{
    for (KfNodeEntry3ds& entry : tk.mKfNodes) {
        if (entry.id == id) return &entry;
    }
    return nullptr;
}

// Splits the text at its first dot: "Box.01" needs an entry named "Box" with instance "01", and
// "A.B.C" means name "A" with instance "B.C". A dotted text is not tried as a plain name, and an
// undotted one skips entries that have an instance, so "Box" does not find "Box.01".
KfNodeEntry3ds* FindKfNodeByName3ds(Toolkit3ds& tk, const char* text)
{
    if (text == nullptr) return nullptr;
    const char* dot = std::strchr(text, '.');
    if (dot != nullptr) {
        const std::string name(text, dot);
        const std::string instance(dot + 1);
        for (KfNodeEntry3ds& entry : tk.mKfNodes) {
            if (HasInstance(entry) && entry.name == name && *entry.instance == instance) return &entry;
        }
        return nullptr;
    }
    for (KfNodeEntry3ds& entry : tk.mKfNodes) {
        if (!HasInstance(entry) && entry.name == text) return &entry;
    }
    return nullptr;
}

int16_t GetNodeId3ds(Toolkit3ds& tk, ChunkNode3ds* node)
{
    ChunkNode3ds* chunk = FindBelow(tk, node, NODE_ID);
    if (chunk == nullptr) return -1;
    const auto* record = LoadChunkDataAs3ds<NodeIdData3ds>(tk, chunk);
    // The id is copied before the drop; -1 stands for a missing chunk as well as for a record that
    // could not be loaded.
    const int16_t id = record != nullptr ? record->id : int16_t(-1);
    DropReloadableData3ds(tk, chunk);
    return id;
}

// Changes an existing NODE_ID only: a node without one stays without.
void SetNodeId3ds(Toolkit3ds& tk, ChunkNode3ds* node, int16_t value)
{
    ChunkNode3ds* chunk = FindBelow(tk, node, NODE_ID);
    if (chunk == nullptr) return;
    if (auto* record = LoadChunkDataAs3ds<NodeIdData3ds>(tk, chunk)) {
        record->id = value;
        Detach(chunk);
    }
}

void FreeKfNodeList3ds(Toolkit3ds& tk) { tk.mKfNodes.clear(); }

void DropKfNodeList3ds(Toolkit3ds& tk)
{
    if (!tk.mKfNodes.empty()) FreeKfNodeList3ds(tk);
}

void PrintKfNodeList3ds(Toolkit3ds& tk, FILE* file)
{
    if (file == nullptr) return;
    for (const KfNodeEntry3ds& entry : tk.mKfNodes) {
        if (HasInstance(entry)) {
            std::fprintf(file, "ID:%d\tName:%s.%s\tParent:%d\n", entry.id, entry.name.c_str(),
                         entry.instance->c_str(), entry.parent);
        } else {
            std::fprintf(file, "ID:%d\tName:%s\tParent:%d\n", entry.id, entry.name.c_str(), entry.parent);
        }
    }
}

// Starts from the entries whose parent is -1, so nodes that only refer to each other in a cycle
// are not printed.
void PrintKfNodeTree3ds(Toolkit3ds& tk, FILE* file)
{
    if (file == nullptr) return;
    const int maxDepth = static_cast<int>(tk.mKfNodes.size());
    for (const KfNodeEntry3ds& root : tk.mKfNodes) {
        if (root.parent != -1) continue;
        std::fprintf(file, "%s\n", root.name.c_str());
        for (const KfNodeEntry3ds& child : tk.mKfNodes) {
            if (child.parent == root.id) PrintBranch(tk, file, child, 1, maxDepth);
        }
    }
}

void PrintKfNodeBranch3ds(Toolkit3ds& tk, FILE* file, const KfNodeEntry3ds& entry, int depth)
{
    if (file == nullptr) return;
    // The limit is counted from the starting depth, so a branch printed with a deep indent still
    // gets the full number of levels.
    PrintBranch(tk, file, entry, depth, depth + static_cast<int>(tk.mKfNodes.size()));
}

}  // namespace Tessarine::fbx
