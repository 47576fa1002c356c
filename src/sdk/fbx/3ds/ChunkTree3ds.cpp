/*
 * Builds, searches, orders, copies and frees the tree of chunks that mirrors a 3DS file, and works
 * out where a chunk's own data ends and its child chunks begin. A node owns its first child
 * through children and its following sibling through next, so holding one link means owning
 * everything behind it. Insertion works on these owning links, which treats an empty list and a
 * filled one alike. A node's decoded data may be absent and read again through readFile, and
 * several routines choose between copying, moving and dropping data on that basis. Routines that
 * touch the file move its position, and errors are pushed onto the toolkit.
 */
#include "sdk/fbx/3ds/ChunkTree3ds.h"

#include "sdk/fbx/3ds/ChunkData3ds.h"
#include "sdk/fbx/3ds/ChunkIo3ds.h"
#include "sdk/fbx/3ds/ChunkNames3ds.h"

#include <vector>

namespace Tessarine::fbx {

// Both links of a node are moved to the list before the node goes out of scope, so its own
// destructor finds nothing left to free and the call depth stays constant however long or deep the
// tree is.
ChunkNode3ds::~ChunkNode3ds()
{
    // Sibling chains can be very long (one node per chunk of a large file): unlink them into a work list instead
    // of letting each node's destructor free the next one recursively.
    std::vector<std::unique_ptr<ChunkNode3ds>> pending;
    if (next) pending.push_back(std::move(next));
    if (children) pending.push_back(std::move(children));
    while (!pending.empty()) {
        std::unique_ptr<ChunkNode3ds> node = std::move(pending.back());
        pending.pop_back();
        if (node->next) pending.push_back(std::move(node->next));
        if (node->children) pending.push_back(std::move(node->children));
    }
}

// ---- Creation and deletion ---------------------------------------------------------------------------------

ChunkNode3ds* NewChunkNode3ds(Toolkit3ds& tk, std::unique_ptr<ChunkNode3ds>* out)
{
    // A chain already held by *out is freed by the assignment below, because the new node replaces
    // it.
    if (!out) {
        PushError3ds(tk, ERR_INVALID_ARG);
        return nullptr;
    }
    *out = std::make_unique<ChunkNode3ds>();
    return out->get();
}

ChunkNode3ds* NewTaggedChunk3ds(Toolkit3ds& tk, std::unique_ptr<ChunkNode3ds>* out, uint32_t tag)
{
    ChunkNode3ds* node = NewChunkNode3ds(tk, out);
    if (node) node->tag = tag;
    return node;
}

// Returns the data record rather than the node, which stays reachable through out.
ChunkDataRecord3ds* NewChunkWithData3ds(Toolkit3ds& tk, std::unique_ptr<ChunkNode3ds>* out, uint32_t tag)
{
    ChunkNode3ds* node = NewTaggedChunk3ds(tk, out, tag);
    if (!node) return nullptr;
    return AllocChunkData3ds(tk, node);
}

// Resetting the link frees the node, its subtree and all siblings after it. Passing a link from
// the middle of a list therefore cuts off the rest of that list; to remove a single node, its next
// must be moved out first.
void DeleteChunkChain3ds(Toolkit3ds&, std::unique_ptr<ChunkNode3ds>* node)
{
    if (node) node->reset();
}

void DeleteChunkChainBackward3ds(Toolkit3ds& tk, std::unique_ptr<ChunkNode3ds>* node)
{
    DeleteChunkChain3ds(tk, node);
}

// Empties a node in place. The next link is left alone, so the node keeps its position among its
// siblings, but its tag becomes 0 and must be set again before the node can be found by tag.
void ResetChunk3ds(Toolkit3ds& tk, ChunkNode3ds* node)
{
    if (!node) return;
    node->children.reset();
    DiscardChunkData3ds(tk, node);
    node->tag = 0;
    node->length = 0;
    node->position = 0;
    node->readFile = kNoFile3ds;
    node->writeFile = kNoFile3ds;
}

// ---- Search and insertion ----------------------------------------------------------------------------------

namespace {

// Depth-first search in file order: the root itself, then each child with its whole subtree before
// the next child. Siblings of the root are not visited. Recursion goes one level per tree depth,
// since siblings are walked in the loop.
ChunkNode3ds* SearchSubtree(ChunkNode3ds* root, uint32_t tag)
{
    if (root->tag == tag) return root;
    for (ChunkNode3ds* child = root->children.get(); child; child = child->next.get()) {
        if (ChunkNode3ds* found = SearchSubtree(child, tag)) return found;
    }
    return nullptr;
}

// The owning link of the last child (or of the empty child list).
std::unique_ptr<ChunkNode3ds>* LastLink(ChunkNode3ds* parent)
{
    std::unique_ptr<ChunkNode3ds>* link = &parent->children;
    while (*link) link = &(*link)->next;
    return link;
}

} // namespace

// Looks through the whole subtree, whereas SearchSiblings3ds stays on one level. Here out is
// required, and it is set to null when nothing is found or root is null.
ChunkNode3ds* SearchChunk3ds(Toolkit3ds& tk, ChunkNode3ds* root, uint32_t tag, ChunkNode3ds** out)
{
    if (!out) {
        PushError3ds(tk, ERR_INVALID_ARG);
        return nullptr;
    }
    *out = root ? SearchSubtree(root, tag) : nullptr;
    return *out;
}

// Starts with first itself and follows only next links. Finding nothing is no error, and out may
// be null because the result is returned as well.
ChunkNode3ds* SearchSiblings3ds(Toolkit3ds&, ChunkNode3ds* first, uint32_t tag, ChunkNode3ds** out)
{
    ChunkNode3ds* node = first;
    while (node && node->tag != tag) node = node->next.get();
    if (out) *out = node;
    return node;
}

// Puts the child at the end regardless of ChunkOrderRank3ds. A child that brings its own siblings
// adds the whole chain, and the returned pointer is the first of them.
ChunkNode3ds* AppendChild3ds(Toolkit3ds& tk, ChunkNode3ds* parent, std::unique_ptr<ChunkNode3ds> child)
{
    if (!parent || !child) {
        PushError3ds(tk, ERR_INVALID_ARG);
        return nullptr;
    }
    ChunkNode3ds* added = child.get();
    *LastLink(parent) = std::move(child);
    return added;
}

// Keeps a parent's children in descending rank, provided they were in that order before. If the
// children are MESH_VERSION (26), MAT_ENTRY (25) and NAMED_OBJECT (7), a new MAT_ENTRY lands
// between the old one and NAMED_OBJECT, so equal tags stay in the order they were added. Only the
// first node of a chain handed in is ranked.
ChunkNode3ds* InsertChildInOrder3ds(Toolkit3ds& tk, ChunkNode3ds* parent, std::unique_ptr<ChunkNode3ds> child)
{
    if (!parent || !child) {
        PushError3ds(tk, ERR_INVALID_ARG);
        return nullptr;
    }
    const int rank = ChunkOrderRank3ds(child->tag);
    // The new child goes before the first child of lower rank, after all children of equal or higher rank.
    std::unique_ptr<ChunkNode3ds>* link = &parent->children;
    while (*link && ChunkOrderRank3ds((*link)->tag) >= rank) link = &(*link)->next;
    ChunkNode3ds* added = child.get();
    // The tail must be moved out before the link is overwritten, as assigning to an owning link
    // frees what it held.
    std::unique_ptr<ChunkNode3ds> rest = std::move(*link);
    *link = std::move(child);
    // A child handed in with siblings of its own keeps them; the rest of the list follows the last of them.
    std::unique_ptr<ChunkNode3ds>* end = &added->next;
    while (*end) end = &(*end)->next;
    *end = std::move(rest);
    return added;
}

// Leaves the parent with an empty chunk of this tag, ready to be filled. An existing one is reused
// at its place and loses its children and data, so pointers into its subtree become invalid. Only
// the first match is reset; further children with the same tag remain.
ChunkNode3ds* ReplaceOrAddChild3ds(Toolkit3ds& tk, ChunkNode3ds* parent, uint32_t tag, ChunkNode3ds** out)
{
    if (!parent || !out) {
        PushError3ds(tk, ERR_INVALID_ARG);
        return nullptr;
    }
    ChunkNode3ds* node = nullptr;
    SearchSiblings3ds(tk, parent->children.get(), tag, &node);
    if (node) {
        ResetChunk3ds(tk, node);
        node->tag = tag;
    } else {
        std::unique_ptr<ChunkNode3ds> fresh;
        NewTaggedChunk3ds(tk, &fresh, tag);
        node = InsertChildInOrder3ds(tk, parent, std::move(fresh));
    }
    *out = node;
    return node;
}

// Higher ranks come earlier among siblings. Tags that share a rank, such as the three USE_
// background tags, keep the order of their insertion. A tag not listed gets 0 and goes behind all
// ranked ones. Changing a number here changes the order in which InsertChildInOrder3ds places
// chunks.
int ChunkOrderRank3ds(uint32_t tag)
{
    switch (tag) {
    case Tag3ds::NULL_CHUNK: return 35;
    case Tag3ds::SMAGIC: return 34;
    case Tag3ds::LMAGIC: return 33;
    case Tag3ds::M3DMAGIC: return 32;
    case Tag3ds::M3D_VERSION: return 31;
    case Tag3ds::MDATA: return 30;
    case Tag3ds::KFDATA: return 29;
    case Tag3ds::COLOR_24: return 28;
    case Tag3ds::LIN_COLOR_24: return 27;
    case Tag3ds::MESH_VERSION: return 26;
    case Tag3ds::MAT_ENTRY: return 25;
    case Tag3ds::KFHDR: return 24;
    case Tag3ds::MASTER_SCALE: return 23;
    case Tag3ds::VIEWPORT_LAYOUT: return 22;
    case Tag3ds::LO_SHADOW_BIAS: return 21;
    case Tag3ds::SHADOW_MAP_SIZE: return 20;
    case Tag3ds::SHADOW_FILTER: return 19;
    case Tag3ds::RAY_BIAS: return 18;
    case Tag3ds::O_CONSTS: return 17;
    case Tag3ds::AMBIENT_LIGHT: return 16;
    case Tag3ds::SOLID_BGND: return 15;
    case Tag3ds::BIT_MAP: return 14;
    case Tag3ds::V_GRADIENT: return 13;
    case Tag3ds::USE_BIT_MAP:
    case Tag3ds::USE_SOLID_BGND:
    case Tag3ds::USE_V_GRADIENT: return 12;
    case Tag3ds::FOG: return 11;
    case Tag3ds::LAYER_FOG: return 10;
    case Tag3ds::DISTANCE_CUE: return 9;
    case Tag3ds::DEFAULT_VIEW: return 8;
    case Tag3ds::NAMED_OBJECT: return 7;
    case Tag3ds::KFSEG: return 6;
    case Tag3ds::KFCURTIME: return 5;
    case Tag3ds::OBJECT_NODE_TAG:
    case Tag3ds::CAMERA_NODE_TAG:
    case Tag3ds::TARGET_NODE_TAG:
    case Tag3ds::L_TARGET_NODE_TAG:
    case Tag3ds::SPOTLIGHT_NODE_TAG: return 4;
    case Tag3ds::AMBIENT_NODE_TAG: return 3;
    case Tag3ds::N_TRI_OBJECT:
    case Tag3ds::N_DIRECT_LIGHT:
    case Tag3ds::N_CAMERA: return 2;
    case Tag3ds::OBJ_HIDDEN: return 1;
    default: return 0;
    }
}

// The new child is placed by rank, not simply at the end. The parent owns it, so the returned
// pointer is valid only as long as the parent keeps the child.
ChunkNode3ds* Ftk3dsAddChild(Toolkit3ds& tk, uint32_t tag, ChunkNode3ds* parent)
{
    if (!parent) {
        PushError3ds(tk, ERR_INVALID_ARG);
        return nullptr;
    }
    std::unique_ptr<ChunkNode3ds> child;
    NewTaggedChunk3ds(tk, &child, tag);
    return InsertChildInOrder3ds(tk, parent, std::move(child));
}

// Expects the file at the first byte of a chunk and leaves it at the start of the chunk's own
// data. Only tag and length are filled in; position and readFile are the caller's to set.
void Ftk3dsReadChunkHeader(Toolkit3ds& tk, ChunkNode3ds* chunk)
{
    if (!chunk) {
        PushError3ds(tk, ERR_INVALID_ARG);
        return;
    }
    FetchChunkHeader3ds(tk, &chunk->tag, &chunk->length);
}

// ---- Copy and data residency -------------------------------------------------------------------------------

ChunkNode3ds* CloneChunk3ds(Toolkit3ds& tk, ChunkNode3ds* source, std::unique_ptr<ChunkNode3ds>* out)
{
    if (!source || !out) {
        PushError3ds(tk, ERR_INVALID_ARG);
        return nullptr;
    }
    // The source must not be owned by *out, since this frees the old contents before the source is
    // read.
    out->reset();
    ChunkNode3ds* copy = NewChunkNode3ds(tk, out);
    copy->tag = source->tag;
    copy->length = source->length;
    copy->position = source->position;
    copy->readFile = source->readFile;
    copy->writeFile = source->writeFile;
    // A source without a file holds its only copy of the data, so the record is duplicated. With a
    // file, the record is moved and source->data is null afterwards, which is why source is not
    // const. Code still using the source's record has to load it again.
    if (source->data) {
        if (source->readFile == kNoFile3ds) {
            CloneChunkData3ds(tk, source, copy);
        } else {
            // The source can decode its data again from its file: the copy takes the record over.
            copy->data = std::move(source->data);
        }
        if (Stopped3ds(tk)) return copy;
    }
    // Each child is cloned straight into the owning link at the end of the copy's list, which
    // keeps the order without searching for the last child. The source's own siblings are not
    // copied. After a stop, out holds the part of the tree copied so far.
    std::unique_ptr<ChunkNode3ds>* link = &copy->children;
    for (ChunkNode3ds* child = source->children.get(); child; child = child->next.get()) {
        CloneChunk3ds(tk, child, link);
        if (Stopped3ds(tk)) return copy;
        link = &(*link)->next;
    }
    return copy;
}

// Detaches a subtree from its files. The data is loaded first and the indexes are cleared only
// after that succeeded, because the index tells where the data comes from. From then on
// CloneChunk3ds copies these records instead of moving them. If loading stops midway, nodes
// already handled are detached and the rest still refer to their file.
void LoadTreeData3ds(Toolkit3ds& tk, ChunkNode3ds* node)
{
    if (!node) {
        PushError3ds(tk, ERR_INVALID_ARG);
        return;
    }
    LoadChunkData3ds(tk, node);
    if (Stopped3ds(tk)) return;
    node->readFile = kNoFile3ds;
    node->writeFile = kNoFile3ds;
    for (ChunkNode3ds* child = node->children.get(); child; child = child->next.get()) {
        LoadTreeData3ds(tk, child);
        if (Stopped3ds(tk)) return;
    }
}

// Data is dropped only when readFile is valid, so a record that exists in memory alone is kept.
void DropReloadableData3ds(Toolkit3ds& tk, ChunkNode3ds* node)
{
    if (node && IsFileIndexValid3ds(tk, node->readFile)) DiscardChunkData3ds(tk, node);
}

// Adds up the chunk as little-endian 16-bit words, starting at position and covering length bytes;
// the sum wraps at 32 bits. The node's file becomes the current one and stays selected, with its
// position moved, so a caller in the middle of reading has to restore both.
uint32_t SumChunkWords3ds(Toolkit3ds& tk, ChunkNode3ds* node)
{
    if (!node || !IsFileIndexValid3ds(tk, node->readFile)) {
        PushError3ds(tk, ERR_INVALID_ARG);
        return 0;
    }
    SelectFile3ds(tk, node->readFile);
    // The end is computed in 64 bits so that a large position plus length cannot wrap. Checking it
    // against the file size before the vector is created keeps a damaged length from causing a
    // huge allocation.
    const int64_t end = static_cast<int64_t>(node->position) + node->length;
    if (end > Ftk3dsFileSize(tk)) {
        PushError3ds(tk, ERR_READING_FILE);
        return 0;
    }
    // An odd length is rounded up, and the zero-filled buffer supplies the missing high byte. The
    // bytes 01 02 03 make two words, 0x0201 + 0x0003 = 0x0204.
    const uint32_t words = (node->length + 1) / 2;
    std::vector<uint8_t> bytes(static_cast<size_t>(words) * 2, 0);
    SeekFile3ds(tk, node->position);
    if (Stopped3ds(tk)) return 0;
    FetchBytes3ds(tk, node->length, bytes.data());
    if (Stopped3ds(tk)) return 0;
    uint32_t sum = 0;
    for (uint32_t i = 0; i < words; ++i) sum += static_cast<uint32_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    return sum;
}

// Finds how many bytes lie between a chunk's header and its first child. The file must stand just
// behind the header, since tags with a text or a count are measured by reading; for those the
// position has moved on return, for fixed sizes it has not. On false, length is not to be used.
bool OwnDataLength3ds(Toolkit3ds& tk, const ChunkNode3ds& node, uint32_t& length)
{
    // The length in a chunk header includes the 6 header bytes. A length below 6 counts as no data
    // at all instead of wrapping around, so a tag that needs data then fails the check at the end.
    const uint32_t available = node.length >= kChunkHeaderSize3ds ? node.length - kChunkHeaderSize3ds : 0;
    // A text of at most `max` bytes (terminator included) at the start of the own data, followed by `after` bytes.
    auto textLed = [&](uint32_t lead, uint32_t max, uint32_t after) {
        if (lead > 0) {
            SkipBytes3ds(tk, lead);
            if (Stopped3ds(tk)) return false;
        }
        std::vector<char> scratch(max, '\0');
        const int64_t start = Ftk3dsTell(tk);
        FetchText3ds(tk, scratch.data(), max);
        if (Stopped3ds(tk)) return false;
        // The difference of positions is the text's size with its terminator. The lead was skipped
        // before start was taken, so it is added separately. The bytes after the text are only
        // counted, not read.
        length = lead + static_cast<uint32_t>(Ftk3dsTell(tk) - start) + after;
        return true;
    };
    switch (node.tag) {
    case Tag3ds::M3DMAGIC:
    case Tag3ds::SMAGIC:
    case Tag3ds::LMAGIC:
    case Tag3ds::CMAGIC:
    case Tag3ds::MLIBMAGIC:
    case Tag3ds::MATMAGIC:
    case Tag3ds::MDATA:
    case Tag3ds::SOLID_BGND:
    case Tag3ds::AMBIENT_LIGHT:
    case Tag3ds::DEFAULT_VIEW:
    case Tag3ds::N_TRI_OBJECT:
    case Tag3ds::XDATA_SECTION:
    case Tag3ds::XDATA_ENTRY:
    case Tag3ds::MAT_ENTRY:
    case Tag3ds::MAT_AMBIENT:
    case Tag3ds::MAT_DIFFUSE:
    case Tag3ds::MAT_SPECULAR:
    case Tag3ds::MAT_SHININESS:
    case Tag3ds::MAT_SHIN2PCT:
    case Tag3ds::MAT_SHIN3PCT:
    case Tag3ds::MAT_TRANSPARENCY:
    case Tag3ds::MAT_XPFALL:
    case Tag3ds::MAT_REFBLUR:
    case Tag3ds::MAT_SELF_ILPCT:
    case Tag3ds::MAT_TEXMAP:
    case Tag3ds::MAT_TEX2MAP:
    case Tag3ds::MAT_SPECMAP:
    case Tag3ds::MAT_OPACMAP:
    case Tag3ds::MAT_REFLMAP:
    case Tag3ds::MAT_BUMPMAP:
    case Tag3ds::MAT_SHINMAP:
    case Tag3ds::MAT_SELFIMAP:
    case Tag3ds::MAT_TEXMASK:
    case Tag3ds::MAT_TEX2MASK:
    case Tag3ds::MAT_OPACMASK:
    case Tag3ds::MAT_BUMPMASK:
    case Tag3ds::MAT_SHINMASK:
    case Tag3ds::MAT_SPECMASK:
    case Tag3ds::MAT_SELFIMASK:
    case Tag3ds::MAT_REFLMASK:
    case Tag3ds::KFDATA:
    case Tag3ds::AMBIENT_NODE_TAG:
    case Tag3ds::OBJECT_NODE_TAG:
    case Tag3ds::CAMERA_NODE_TAG:
    case Tag3ds::TARGET_NODE_TAG:
    case Tag3ds::LIGHT_NODE_TAG:
    case Tag3ds::L_TARGET_NODE_TAG:
    // Pure containers: their children begin directly behind the header.
    case Tag3ds::SPOTLIGHT_NODE_TAG: length = 0; break;
    case Tag3ds::INT_PERCENTAGE:
    case Tag3ds::SHADOW_MAP_SIZE:
    case Tag3ds::SHADOW_SAMPLES:
    case Tag3ds::NODE_ID: length = 2; break;
    case Tag3ds::COLOR_24: length = 3; break;
    case Tag3ds::M3D_VERSION:
    case Tag3ds::MESH_VERSION:
    case Tag3ds::FLOAT_PERCENTAGE:
    case Tag3ds::MASTER_SCALE:
    case Tag3ds::V_GRADIENT:
    case Tag3ds::LO_SHADOW_BIAS:
    case Tag3ds::HI_SHADOW_BIAS:
    case Tag3ds::KFCURTIME:
    case Tag3ds::MORPH_SMOOTH:
    case Tag3ds::VPDATA: length = 4; break;
    case Tag3ds::KFSEG: length = 8; break;
    case Tag3ds::DL_LOCAL_SHADOW2: length = 10; break;
    case Tag3ds::COLOR_F:
    case Tag3ds::O_CONSTS:
    case Tag3ds::N_DIRECT_LIGHT:
    case Tag3ds::MAT_ACUBIC:
    case Tag3ds::PIVOT: length = 12; break;
    case Tag3ds::VIEWPORT_LAYOUT: length = 14; break;
    case Tag3ds::FOG:
    case Tag3ds::DISTANCE_CUE:
    case Tag3ds::LAYER_FOG:
    case Tag3ds::VIEW_TOP:
    case Tag3ds::VIEW_BOTTOM:
    case Tag3ds::VIEW_LEFT:
    case Tag3ds::VIEW_RIGHT:
    case Tag3ds::VIEW_FRONT:
    case Tag3ds::VIEW_BACK: length = 16; break;
    case Tag3ds::DL_SPOTLIGHT: length = 20; break;
    case Tag3ds::BOUNDBOX: length = 24; break;
    case Tag3ds::VIEW_USER: length = 28; break;
    case Tag3ds::N_CAMERA: length = 32; break;
    case Tag3ds::MESH_MATRIX: length = 48; break;
    case Tag3ds::NAMED_OBJECT:
    case Tag3ds::BIT_MAP:
    case Tag3ds::VIEW_CAMERA:
    case Tag3ds::PROC_NAME:
    case Tag3ds::MAT_NAME:
    case Tag3ds::MAT_MAPNAME:
    case Tag3ds::INSTANCE_NAME:
        if (!textLed(0, 64, 0)) return false;
        break;
    case Tag3ds::NODE_HDR:
        // A name followed by 6 bytes: "Box01" takes 5 + 1 + 6 = 12.
        if (!textLed(0, 64, 6)) return false;
        break;
    case Tag3ds::KFHDR:
        // Two bytes come before the text and four after it, so the text "abc" gives 2 + 4 + 4 =
        // 10.
        if (!textLed(2, 513, 4)) return false;
        break;
    case Tag3ds::FACE_ARRAY: {
        // The face count is bounded by the chunk before anything is sized from it.
        const uint16_t count = FetchUShort3ds(tk);
        if (Stopped3ds(tk)) return false;
        // The u16 count itself plus four u16 values per face, as in Face3ds: 100 faces give 802.
        // Whatever the chunk holds beyond that belongs to its children. The largest count gives
        // 524282, so the product cannot overflow.
        length = 2 + 8u * count;
        break;
    }
    // A tag not listed is taken to be all data, so SkipToChildren3ds moves to the end of the chunk
    // and no children are looked for inside it.
    default: length = available; break;
    }
    // The sum found above comes from the tag or from file contents, so it may exceed the chunk.
    // Without this test the caller would seek into a following chunk and read it as a child.
    if (length > available) {
        PushError3ds(tk, ERR_INVALID_CHUNK);
        return false;
    }
    return true;
}

void SkipToChildren3ds(Toolkit3ds& tk, ChunkNode3ds* node)
{
    if (!node) {
        PushError3ds(tk, ERR_INVALID_ARG);
        return;
    }
    // The start is noted first because OwnDataLength3ds may move the file by an amount that
    // depends on the tag. Seeking from the start gives the same result in all cases. If the length
    // cannot be found, the file stays wherever the reading ended.
    const int64_t start = Ftk3dsTell(tk);
    uint32_t length = 0;
    if (!OwnDataLength3ds(tk, *node, length)) return;
    SeekFile3ds(tk, start + length);
}

// ---- Owned containers --------------------------------------------------------------------------------------

void NewTextList3ds(Toolkit3ds& tk, std::unique_ptr<TextList3ds>* list, uint32_t count)
{
    if (!list) {
        PushError3ds(tk, ERR_INVALID_ARG);
        return;
    }
    // An existing list object is reused, so pointers to it stay valid, but its texts are replaced
    // with empty ones.
    if (!*list) *list = std::make_unique<TextList3ds>();
    TextList3ds& texts = **list;
    texts.count = count;
    // An empty list starts with 5 free slots. For a nonzero count the slots count as used at once:
    // after count 3, the first append grows the capacity to 8 and fills slot 3, behind the three
    // empty texts.
    texts.capacity = count == 0 ? 5 : count;
    texts.texts.assign(texts.capacity, std::string());
}

void AppendTextList3ds(Toolkit3ds& tk, std::unique_ptr<TextList3ds>* list, const char* text)
{
    if (!list || !*list) {
        PushError3ds(tk, ERR_INVALID_ARG);
        return;
    }
    TextList3ds& texts = **list;
    // The vector's size is kept equal to capacity, so the slot at count exists once this loop
    // ends. Growing may move the strings, which invalidates pointers into earlier texts.
    while (texts.count >= texts.capacity) {
        texts.capacity += 5;
        texts.texts.resize(texts.capacity);
    }
    // A null text is stored as an empty entry and still raises the count.
    texts.texts[texts.count] = CopyText3ds(text);
    ++texts.count;
}

void DeleteTextList3ds(Toolkit3ds& tk, std::unique_ptr<TextList3ds>* list)
{
    if (!list) {
        PushError3ds(tk, ERR_INVALID_ARG);
        return;
    }
    list->reset();
}

// Sets up count default pairs, to be filled in by index. An index that already exists is reused
// and its former pairs are discarded.
void NewNameIndex3ds(Toolkit3ds& tk, std::unique_ptr<NameIndex3ds>* index, uint32_t count)
{
    if (!index) {
        PushError3ds(tk, ERR_INVALID_ARG);
        return;
    }
    if (!*index) *index = std::make_unique<NameIndex3ds>();
    (*index)->count = count;
    (*index)->pairs.assign(count, NameIndexPair3ds{});
}

// Accepts a null argument silently, whereas DeleteTextList3ds pushes ERR_INVALID_ARG for it.
void DeleteNameIndex3ds(Toolkit3ds&, std::unique_ptr<NameIndex3ds>* index)
{
    if (index) index->reset();
}

} // namespace Tessarine::fbx
