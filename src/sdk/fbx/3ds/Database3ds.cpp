/*
 * Builds, loads, saves, indexes and edits a 3DS database, which is one tree of chunks under a root
 * whose tag gives the database its kind. Loading reads chunk headers only, and own data is decoded
 * later through LoadChunkData3ds. Lookups go through three name indexes of raw chunk pointers,
 * each rebuilt on demand when its dirty flag is set, so code that changes the tree has to set the
 * matching flag. Deleting resets a chunk in place instead of unlinking it. Errors are pushed on
 * the toolkit, and multi-step operations test Stopped3ds between steps before going on.
 */
#include "sdk/fbx/3ds/Database3ds.h"

#include "sdk/fbx/3ds/ChunkData3ds.h"
#include "sdk/fbx/3ds/ChunkIo3ds.h"
#include "sdk/fbx/3ds/KeyframerData3ds.h"
#include "sdk/fbx/3ds/KeyframerTree3ds.h"
#include "sdk/fbx/3ds/ChunkNames3ds.h"
#include "sdk/fbx/3ds/Release3ds.h"
#include "sdk/fbx/core/FbxErrorState.h"
#include "sdk/fbx/core/FbxFileAccess.h"

#include <cstring>
#include <string>

namespace Tessarine::fbx {

namespace {

// Longest composed name of an object node ("name.instance") when a copy replaces a node of the same name.
constexpr size_t kMaxComposedNodeName = 50;

bool IsMagic(uint32_t tag) { return tag == Tag3ds::M3DMAGIC || tag == Tag3ds::CMAGIC || tag == Tag3ds::MLIBMAGIC; }

// Relies on the node tags being consecutive numbers: in the format they run from 0xB001 to 0xB007,
// so 0xB003 (a camera) passes and 0xB008 (a keyframer segment) does not.
bool IsNodeTag(uint32_t tag) { return tag >= Tag3ds::AMBIENT_NODE_TAG && tag <= Tag3ds::SPOTLIGHT_NODE_TAG; }

// Also a plain range test, used while reading extension entries to tell a real sub-chunk from
// other bytes.
bool IsXdataTag(uint32_t tag) { return tag >= Tag3ds::XDATA_APPNAME && tag <= Tag3ds::XDATA_RFU1; }

// The text that names a chunk: the NAMED_OBJECT, MAT_NAME and INSTANCE_NAME text, the name field of NODE_HDR.
std::string ChunkText(Toolkit3ds& tk, ChunkNode3ds* chunk)
{
    ChunkDataRecord3ds* data = LoadChunkData3ds(tk, chunk);
    if (const auto* text = dynamic_cast<const TextData3ds*>(data)) return text->text;
    if (const auto* header = dynamic_cast<const NodeHdrData3ds*>(data)) return header->objName;
    // Reached when the chunk has no data or a record of another type, since dynamic_cast yields
    // null in both cases. A failed load can end here too, so callers test Stopped3ds before they
    // use the name.
    return std::string();
}

// A root that exists: otherwise ERR_INVALID_DATABASE (a null database: ERR_INVALID_ARG).
bool HasRoot(Toolkit3ds& tk, Ftk3dsDatabase* database)
{
    if (!database) {
        PushError3ds(tk, ERR_INVALID_ARG);
        return false;
    }
    if (!database->root) {
        PushError3ds(tk, ERR_INVALID_DATABASE);
        return false;
    }
    return true;
}

// The indexes hold raw pointers into the tree, so whoever replaces the root has to call this; the
// next lookup of each kind then rebuilds its index from the new tree.
void MarkAllDirty(Ftk3dsDatabase& database)
{
    database.objectsDirty = 1;
    database.materialsDirty = 1;
    database.nodesDirty = 1;
}

// Reads the sub-chunk headers of a chunk whose header is known. Every sub-chunk must hold its own header and end
// inside its parent; nesting is bounded.
void ReadChildren(Toolkit3ds& tk, ChunkNode3ds* chunk, int depth, bool xdata)
{
    if (!chunk) {
        PushError3ds(tk, ERR_INVALID_ARG);
        return;
    }
    SelectFile3ds(tk, chunk->readFile);
    // The 32-bit position is widened before the header size is added, so a chunk near the 4 GB
    // limit cannot wrap around to the start of the file.
    SeekFile3ds(tk, static_cast<int64_t>(chunk->position) + kChunkHeaderSize3ds);
    // Own data lies between the header and the first sub-chunk and its length depends on the tag,
    // so it has to be stepped over before sub-chunk headers can be read.
    if (!Stopped3ds(tk)) SkipToChildren3ds(tk, chunk);
    if (Stopped3ds(tk)) {
        PushError3ds(tk, ERR_READING_DATABASE);
        return;
    }
    // Remembered because the recursive calls below select files themselves; the loop selects this
    // one again after each child.
    const uint8_t file = Ftk3dsCurrentFileIndex(tk);
    // The end is exclusive: a chunk at byte 100 with length 50 ends at 150, and reading stops once
    // the next position reaches 150.
    const int64_t end = static_cast<int64_t>(chunk->position) + chunk->length;
    int64_t at = Ftk3dsTell(tk);
    while (at < end) {
        if (end - at < kChunkHeaderSize3ds) {
            // Bytes left that cannot hold a chunk header.
            NoteChunk3ds(tk, chunk->tag, chunk->position, chunk->length);
            tk.mErrorWhy = std::to_string(end - at) + " bytes at byte " + FbxErrorState::Grouped(uint64_t(at))
                           + " cannot hold a chunk header";
            PushError3ds(tk, ERR_INVALID_CHUNK);
            PushError3ds(tk, ERR_READING_DATABASE);
            return;
        }
        auto node = std::make_unique<ChunkNode3ds>();
        node->position = static_cast<uint32_t>(at);
        node->readFile = file;
        // The parent is noted while the header is being fetched, because the child's tag and
        // length are not known until that succeeds.
        NoteChunk3ds(tk, chunk->tag, chunk->position, chunk->length);
        FetchChunkHeader3ds(tk, &node->tag, &node->length);
        NoteChunk3ds(tk, node->tag, at, node->length);
        if (Stopped3ds(tk)) {
            PushError3ds(tk, ERR_READING_DATABASE);
            return;
        }
        // The first test also guarantees progress, since a length of 0 would leave the loop at the
        // same byte for good. With a parent ending at 150, a child at 120 may have length 30 (120
        // + 30 = 150) but not 31.
        const bool fits = node->length >= kChunkHeaderSize3ds && at + node->length <= end;
        // Breaking out is enough to skip the rest of the entry: the caller goes on from this
        // chunk's stored position plus length, not from where reading stopped.
        if (xdata && (!IsXdataTag(node->tag) || node->length < kChunkHeaderSize3ds)) {
            // Only the extension tags belong in an extension entry: the rest of the entry is dropped.
            break;
        }
        if (xdata && !fits) {
            // An extension sub-chunk that runs past its entry is dropped; reading goes on after its header.
            at += kChunkHeaderSize3ds;
            SeekFile3ds(tk, at);
            if (Stopped3ds(tk)) return;
            continue;
        }
        // The depth limit bounds the recursion, so a file with extremely deep nesting ends in an
        // error instead of exhausting the stack. Extension chunks come through this test as well.
        if (!fits || depth + 1 > kMaxChunkDepth3ds) {
            if (node->length < kChunkHeaderSize3ds) tk.mErrorWhy = "its length is shorter than its header";
            else if (!fits)
                tk.mErrorWhy = "it runs past its parent's end (byte " + FbxErrorState::Grouped(uint64_t(end)) + ")";
            else tk.mErrorWhy = "chunks nested deeper than " + std::to_string(kMaxChunkDepth3ds) + " levels";
            PushError3ds(tk, ERR_INVALID_CHUNK);
            PushError3ds(tk, ERR_READING_DATABASE);
            return;
        }
        // Appended rather than inserted by rank, which keeps the file's order. The tree owns the
        // node from here on, so if a later step fails the chunks read so far stay attached.
        ChunkNode3ds* child = AppendChild3ds(tk, chunk, std::move(node));
        // The extension rules start at an XDATA_ENTRY and are passed on to all of its descendants.
        ReadChildren(tk, child, depth + 1, xdata || child->tag == Tag3ds::XDATA_ENTRY);
        if (Stopped3ds(tk)) return;
        // Taken from the child's header and not from the file position, because the recursive call
        // may have stopped before the child's end.
        at = static_cast<int64_t>(child->position) + child->length;
        SelectFile3ds(tk, file);
        SeekFile3ds(tk, at);
        if (Stopped3ds(tk)) {
            PushError3ds(tk, ERR_READING_DATABASE);
            return;
        }
    }
}

// Depth of a chunk below the root is not stored; the entry points count from the chunk given (the root: 0).
void ReadChildrenFrom(Toolkit3ds& tk, ChunkNode3ds* chunk, bool xdata) { ReadChildren(tk, chunk, 0, xdata); }

// Looks at direct children only. Use it where a match deeper down would belong to something else;
// FindBelow searches the whole subtree.
ChunkNode3ds* FindChild(ChunkNode3ds* parent, uint32_t tag)
{
    if (!parent) return nullptr;
    ChunkNode3ds* child = parent->children.get();
    while (child && child->tag != tag) child = child->next.get();
    return child;
}

// Depth-first and starting with the root itself, so a root that carries the tag is its own result.
// Null when nothing matches, without an error.
ChunkNode3ds* FindBelow(Toolkit3ds& tk, ChunkNode3ds* root, uint32_t tag)
{
    ChunkNode3ds* found = nullptr;
    SearchChunk3ds(tk, root, tag, &found);
    return found;
}

// The section under the root that holds the named objects, created when missing.
ChunkNode3ds* MeshSection(Toolkit3ds& tk, Ftk3dsDatabase& database)
{
    if (ChunkNode3ds* section = FindBelow(tk, database.root.get(), Tag3ds::MDATA)) return section;
    return Ftk3dsAddChild(tk, Tag3ds::MDATA, database.root.get());
}

// Named objects live in mesh and project databases. A material library, or a root with an unknown
// tag, is refused with ERR_WRONG_DATABASE.
bool AcceptsObjects(Toolkit3ds& tk, Ftk3dsDatabase* database)
{
    if (!HasRoot(tk, database)) return false;
    const int32_t kind = Ftk3dsDatabaseType(database);
    if (kind != kDatabaseMesh3ds && kind != kDatabaseProject3ds) {
        PushError3ds(tk, ERR_WRONG_DATABASE);
        return false;
    }
    return true;
}

// The node is emptied where it stands, not unlinked, so pointers to it and to its siblings stay
// valid. The name is needed because a target node is found by the name it shares with its camera
// or spotlight.
void DeleteNodeChunk(Toolkit3ds& tk, Ftk3dsDatabase& database, ChunkNode3ds* node, const std::string& name)
{
    if (!node) return;
    // Read before the reset, which sets the tag to 0 and would hide that this was a camera or
    // spotlight.
    const uint32_t tag = node->tag;
    ResetChunk3ds(tk, node);
    database.nodesDirty = 1;
    // A camera or spotlight takes its target node with it.
    const uint32_t targetTag = tag == Tag3ds::CAMERA_NODE_TAG      ? Tag3ds::TARGET_NODE_TAG
                               : tag == Tag3ds::SPOTLIGHT_NODE_TAG ? Tag3ds::L_TARGET_NODE_TAG
                                                                    : 0;
    if (targetTag != 0) {
        if (ChunkNode3ds* target = Ftk3dsFindNode(tk, &database, name.c_str(), targetTag)) {
            ResetChunk3ds(tk, target);
            // The lookup just above rebuilt the index and cleared the flag, so it has to be set a
            // second time now that the target is empty as well.
            database.nodesDirty = 1;
        }
    }
}

// The name of the node index entry whose chunk is this node.
std::string NodeName(Toolkit3ds& tk, Ftk3dsDatabase& database, ChunkNode3ds* node)
{
    // The index is refreshed first, since a stale one could lack the node. For an object node the
    // result is the composed "name.instance" form, which is what Ftk3dsFindNode expects back.
    Ftk3dsUpdateNodeList(tk, &database);
    if (!database.nodeIndex) return std::string();
    for (const NameIndexPair3ds& pair : database.nodeIndex->pairs) {
        if (pair.chunk == node) return pair.name;
    }
    return std::string();
}

// Copies one keyframer node into the target database, replacing a node of the same name and tag. A
// null node is a quiet no-op, so callers can pass a lookup result straight in.
void CopyNode(Toolkit3ds& tk, Ftk3dsDatabase& target, Ftk3dsDatabase& source, ChunkNode3ds* node,
              const std::string& name)
{
    if (!node) return;
    ChunkNode3ds* section = nullptr;
    // Creates the keyframer section when the target database has none, so the copy has somewhere
    // to go.
    Ftk3dsKeyframerSection(tk, &target, &section);
    if (Stopped3ds(tk) || !section) return;
    const uint32_t targetTag = node->tag == Tag3ds::CAMERA_NODE_TAG      ? Tag3ds::TARGET_NODE_TAG
                               : node->tag == Tag3ds::SPOTLIGHT_NODE_TAG ? Tag3ds::L_TARGET_NODE_TAG
                                                                          : 0;
    if (targetTag != 0) {
        // Goes back into CopyNode with a target tag, for which targetTag is 0, so the recursion is
        // one level deep. A camera without a target node is still copied, because the lookup then
        // gives null.
        Ftk3dsCopyNodeByName(tk, &target, &source, name.c_str(), targetTag);
        if (Stopped3ds(tk)) return;
    }
    // Only the first 50 characters take part in the search for a node to replace: a name of 53
    // characters is looked up without its last 3. The copy itself keeps its full name.
    const std::string replaced = name.substr(0, kMaxComposedNodeName);
    if (ChunkNode3ds* existing = Ftk3dsFindNode(tk, &target, replaced.c_str(), node->tag)) {
        ResetChunk3ds(tk, existing);
    }
    if (Stopped3ds(tk)) return;
    std::unique_ptr<ChunkNode3ds> copy;
    // Data of a node read from a file moves into the copy instead of being duplicated, so the
    // source node may have to decode its own again later.
    CloneChunk3ds(tk, node, &copy);
    if (Stopped3ds(tk)) return;
    InsertChildInOrder3ds(tk, section, std::move(copy));
    // The search for an existing node left the index marked as current, and it does not know the
    // new copy yet.
    target.nodesDirty = 1;
}

// Replaces by name: the target's first object with the same name is emptied before the clone goes
// in, so the copy does not sit beside it. A null object copies nothing.
void CopyObject(Toolkit3ds& tk, Ftk3dsDatabase& target, ChunkNode3ds* object)
{
    if (!object) return;
    // Read before cloning, because the clone may take the name data away from a source object that
    // came from a file.
    const std::string name = ChunkText(tk, object);
    if (Stopped3ds(tk)) return;
    // The pointer stays usable across the deletion below, which resets an object in place and does
    // not touch the section.
    ChunkNode3ds* section = MeshSection(tk, target);
    if (Stopped3ds(tk)) return;
    Ftk3dsDeleteObjectByName(tk, &target, name.c_str());
    if (Stopped3ds(tk)) return;
    std::unique_ptr<ChunkNode3ds> copy;
    CloneChunk3ds(tk, object, &copy);
    if (Stopped3ds(tk)) return;
    InsertChildInOrder3ds(tk, section, std::move(copy));
    target.objectsDirty = 1;
}

// Whether an object counts as one of the kind of the tag.
bool ObjectIsOfKind(Toolkit3ds& tk, ChunkNode3ds* object, uint32_t tag)
{
    // A spotlight is a direct light with a DL_SPOTLIGHT chunk inside it, so both levels have to be
    // present. The reverse does not hold: asking for N_DIRECT_LIGHT counts spotlights too, and
    // indexes for that tag include them.
    if (tag == Tag3ds::DL_SPOTLIGHT) {
        ChunkNode3ds* light = FindBelow(tk, object, Tag3ds::N_DIRECT_LIGHT);
        return light && FindBelow(tk, light, Tag3ds::DL_SPOTLIGHT);
    }
    return FindBelow(tk, object, tag) != nullptr;
}

} // namespace

// ---- Databases -------------------------------------------------------------------------------------------------

void Ftk3dsInitDatabase(Toolkit3ds& tk, std::unique_ptr<Ftk3dsDatabase>* database)
{
    if (!database) {
        PushError3ds(tk, ERR_INVALID_ARG);
        return;
    }
    *database = std::make_unique<Ftk3dsDatabase>();
}

void Ftk3dsReleaseDatabase(Toolkit3ds& tk, std::unique_ptr<Ftk3dsDatabase>* database)
{
    if (!database) {
        PushError3ds(tk, ERR_INVALID_ARG);
        return;
    }
    database->reset();
}

// Drops the former tree and starts an empty one. A kind other than the three known ones gives a
// root with tag 0, which Ftk3dsDatabaseType reports as kDatabaseNone3ds.
void Ftk3dsCreateDatabase(Toolkit3ds& tk, Ftk3dsDatabase* database, int32_t kind)
{
    if (!database) {
        PushError3ds(tk, ERR_INVALID_ARG);
        return;
    }
    database->root = std::make_unique<ChunkNode3ds>();
    database->root->tag = kind == kDatabaseMesh3ds       ? Tag3ds::M3DMAGIC
                          : kind == kDatabaseProject3ds  ? Tag3ds::CMAGIC
                          : kind == kDatabaseMaterials3ds ? Tag3ds::MLIBMAGIC
                                                          : 0;
    // The old indexes point at chunks that were freed when the root was replaced, so they go
    // together with it.
    database->objectIndex.reset();
    database->materialIndex.reset();
    database->nodeIndex.reset();
    MarkAllDirty(*database);
    SetDatabaseRelease3ds(tk, database, 2);
}

// Reads the header tree of a whole file into the database; own data stays in the file, which
// therefore has to remain open until the data is decoded.
void Ftk3dsLoadDatabase(Toolkit3ds& tk, Ftk3dsFile* file, Ftk3dsDatabase* database)
{
    if (!file || !database) {
        PushError3ds(tk, ERR_INVALID_ARG);
        return;
    }
    // A file not opened for reading leaves the database as it was and pushes no error.
    if ((file->mode & kFileRead3ds) == 0) return;
    database->root.reset();
    database->objectIndex.reset();
    database->materialIndex.reset();
    database->nodeIndex.reset();
    MarkAllDirty(*database);

    database->root = std::make_unique<ChunkNode3ds>();
    ChunkNode3ds* root = database->root.get();
    // Records where the root's data can be fetched from later; ReadChildren selects its file
    // through this field and hands the same index on to the children.
    root->readFile = file->index;
    Ftk3dsSelectFile(tk, file);
    SeekFile3ds(tk, 0);
    NoteChunk3ds(tk, 0, 0, 0);
    if (!Stopped3ds(tk)) FetchChunkHeader3ds(tk, &root->tag, &root->length);
    NoteChunk3ds(tk, root->tag, 0, root->length);
    if (Stopped3ds(tk)) {
        PushError3ds(tk, ERR_CREATING_DATABASE);
        return;
    }
    // The root must lie inside the file whatever its tag: its data may be decoded later.
    if (root->length < kChunkHeaderSize3ds || static_cast<int64_t>(root->length) > Ftk3dsFileSize(tk)) {
        // A root shorter than the file is accepted and the bytes after it are not read. A root of
        // 5000 bytes in a file of 4000 ends here.
        tk.mErrorWhy = "the file's first chunk does not fit in its "
                       + FbxErrorState::Grouped(uint64_t(Ftk3dsFileSize(tk))) + " bytes";
        PushError3ds(tk, ERR_INVALID_CHUNK);
        PushError3ds(tk, ERR_CREATING_DATABASE);
        return;
    }
    if (!IsMagic(root->tag)) {
        // Not a 3DS file the toolkit reads: the root stays alone and the database has kind 0.
        return;
    }
    ReadChildrenFrom(tk, root, false);
    if (!Stopped3ds(tk)) NoteChunk3ds(tk, 0, -1, 0);
    // Keyframer parents by name instead of by number.
    if (!Stopped3ds(tk)) ResolveParentNames3ds(tk, database);
    if (Stopped3ds(tk)) {
        PushError3ds(tk, ERR_CREATING_DATABASE);
        return;
    }
}

// Writes the tree into a file opened for writing and cuts the file at the end of what was written.
// The saved flag is set as the last step, so an early return leaves it alone.
void Ftk3dsSaveDatabase(Toolkit3ds& tk, Ftk3dsFile* file, Ftk3dsDatabase* database)
{
    if (!file || !database || !database->root) {
        PushError3ds(tk, ERR_INVALID_ARG);
        return;
    }
    // Used on the failures after the argument check, so the file is marked as well as the error
    // pushed.
    auto failed = [&] {
        file->writeFailed = true;
        PushError3ds(tk, ERR_WRITING_DATABASE);
    };
    SetDatabaseRelease3ds(tk, database, 2);
    if (Stopped3ds(tk)) {
        failed();
        return;
    }
    // An exact comparison, not a bit test: a mode that combines writing with reading also returns
    // here, without an error and after the release has been set.
    if (file->mode != kFileWrite3ds) return;
    // A database read from the very file being replaced is decoded whole first: after the save its chunks no
    // longer depend on the former file.
    for (size_t slot = 0; slot < tk.mFileCount && slot < tk.mFiles.size(); ++slot) {
        const Ftk3dsFile* open = tk.mFiles[slot].get();
        // Files held in memory are left out because they have no file on disk that this save would
        // replace. Paths are compared as plain text.
        if (open && open != file && (open->mode & kFileRead3ds) && open->memory.empty() && open->path == file->path) {
            LoadTreeData3ds(tk, database->root.get());
            break;
        }
    }
    if (Stopped3ds(tk)) {
        failed();
        return;
    }
    // Keyframer nodes numbered afresh, parents by number.
    ResolveParentIds3ds(tk, database);
    if (Stopped3ds(tk)) {
        failed();
        return;
    }
    // The steps before this one may have read chunk data from another file, so the output file is
    // selected again and writing starts at byte 0.
    Ftk3dsSelectFile(tk, file);
    SeekFile3ds(tk, 0);
    database->root->writeFile = file->index;
    if (!Stopped3ds(tk)) Ftk3dsWriteChunkTree(tk, database->root.get(), file->index);
    if (Stopped3ds(tk)) {
        failed();
        return;
    }
    // A second save into the same file may be shorter than the first.
    Ftk3dsSelectFile(tk, file);
    const int64_t end = Ftk3dsTell(tk);
    // After a first save of 900 bytes, a second one of 700 would otherwise leave 200 old bytes
    // behind the new root.
    if (!file->stream->Truncate(end)) {
        PushError3ds(tk, ERR_WRITING_FILE);
        failed();
        return;
    }
    file->saved = true;
}

int32_t Ftk3dsDatabaseType(const Ftk3dsDatabase* database)
{
    if (!database || !database->root) return kDatabaseNone3ds;
    switch (database->root->tag) {
    case Tag3ds::M3DMAGIC: return kDatabaseMesh3ds;
    case Tag3ds::CMAGIC: return kDatabaseProject3ds;
    case Tag3ds::MLIBMAGIC: return kDatabaseMaterials3ds;
    default: return kDatabaseNone3ds;
    }
}

// Source and target have to be different databases, because the target's tree is freed before the
// source is cloned. Data the source read from a file moves to the copy.
void Ftk3dsCopyDatabase(Toolkit3ds& tk, Ftk3dsDatabase* source, Ftk3dsDatabase* target)
{
    if (!source || !target || !source->root) {
        PushError3ds(tk, ERR_INVALID_ARG);
        return;
    }
    target->root.reset();
    target->objectIndex.reset();
    target->materialIndex.reset();
    target->nodeIndex.reset();
    MarkAllDirty(*target);
    CloneChunk3ds(tk, source->root.get(), &target->root);
}

// Afterwards no chunk depends on its file any more, so that file can be closed while the database
// stays in use.
void Ftk3dsReadWholeDatabase(Toolkit3ds& tk, Ftk3dsDatabase* database)
{
    if (!HasRoot(tk, database)) return;
    LoadTreeData3ds(tk, database->root.get());
}

// ---- Chunk tree reading and writing ----------------------------------------------------------------------------

void Ftk3dsReadChunkChildren(Toolkit3ds& tk, ChunkNode3ds* chunk) { ReadChildrenFrom(tk, chunk, false); }

// Applies the extension rules from the first level on, for a chunk that already lies inside an
// extension entry. Foreign sub-chunks are then dropped instead of being an error.
void Ftk3dsReadXdataChildren(Toolkit3ds& tk, ChunkNode3ds* chunk) { ReadChildrenFrom(tk, chunk, true); }

// Writes a chunk and its descendants at the current file position: header, own data, then the
// children in order. The length in the header is corrected afterwards, once the real end is known.
void Ftk3dsWriteChunkTree(Toolkit3ds& tk, ChunkNode3ds* chunk, uint8_t fileIndex)
{
    if (!chunk) {
        PushError3ds(tk, ERR_INVALID_ARG);
        return;
    }
    // These are left out together with their children. Parents are stored by number, so
    // PARENT_NAME exists only in memory; the save turns names into numbers before it comes here.
    if (chunk->tag == Tag3ds::NULL_CHUNK || chunk->tag == Tag3ds::PARENT_NAME) return;
    Ftk3dsFile* file = Ftk3dsFileByIndex(tk, fileIndex);
    if (!file || !IsFileIndexValid3ds(tk, fileIndex)) {
        PushError3ds(tk, ERR_INVALID_ARG);
        return;
    }
    SelectFile3ds(tk, fileIndex);
    chunk->writeFile = fileIndex;
    const int64_t start = Ftk3dsTell(tk);
    // The data may still be in the chunk's read file; a chunk bound to a file that was closed has lost it.
    if (!chunk->data && chunk->readFile != kNoFile3ds && !IsFileIndexValid3ds(tk, chunk->readFile)) {
        PushError3ds(tk, ERR_READING_FILE);
        return;
    }
    LoadChunkData3ds(tk, chunk);
    if (Stopped3ds(tk)) return;
    // Loading the data may have selected the read file and moved its position, so the output file
    // and the chunk's start are restored before the header is written.
    SelectFile3ds(tk, fileIndex);
    SeekFile3ds(tk, start);
    // The length here is the one stored so far and may be out of date after edits; it is only a
    // first value until the children are written.
    StoreChunkHeader3ds(tk, chunk->tag, chunk->length);
    if (Stopped3ds(tk)) return;
    SaveChunkData3ds(tk, chunk);
    if (Stopped3ds(tk)) return;
    for (ChunkNode3ds* child = chunk->children.get(); child; child = child->next.get()) {
        Ftk3dsWriteChunkTree(tk, child, fileIndex);
        if (Stopped3ds(tk)) return;
    }
    SelectFile3ds(tk, fileIndex);
    const int64_t end = Ftk3dsTell(tk);
    if (end - start > static_cast<int64_t>(UINT32_MAX) || end > static_cast<int64_t>(UINT32_MAX)) {
        // Chunk lengths and positions are 32-bit in the format.
        PushError3ds(tk, ERR_WRITING_FILE);
        return;
    }
    const uint32_t written = static_cast<uint32_t>(end - start);
    if (written != chunk->length) {
        // A chunk from byte 1000 to 1250 whose header said 300 is patched to 250. The file
        // position must be back at the end afterwards, because the next sibling's start and the
        // parent's end are both taken from it.
        PatchChunkLength3ds(tk, static_cast<uint32_t>(start), static_cast<uint32_t>(end));
        if (Stopped3ds(tk)) return;
        chunk->length = written;
    }
    if (file->mode & kFileRead3ds) chunk->readFile = fileIndex;
    // Frees data that can be read again, so writing a large tree does not keep all of it decoded
    // at once.
    DropReloadableData3ds(tk, chunk);
}

// ---- Indexes and lookup ----------------------------------------------------------------------------------------

void Ftk3dsUpdateObjectList(Toolkit3ds& tk, Ftk3dsDatabase* database)
{
    // Does nothing while the flag is clear, so lookups can call it each time at little cost.
    if (!HasRoot(tk, database) || !database->objectsDirty) return;
    database->objectsDirty = 0;
    NewNameIndex3ds(tk, &database->objectIndex, 0);
    ChunkNode3ds* section = FindBelow(tk, database->root.get(), Tag3ds::MDATA);
    ChunkNode3ds* first = section ? FindBelow(tk, section, Tag3ds::NAMED_OBJECT) : nullptr;
    // The first object is searched for, and then its siblings are walked. Deleted objects carry
    // tag 0 after their reset, so the tag test skips them and they drop out of the index here.
    for (ChunkNode3ds* object = first; object; object = object->next.get()) {
        if (object->tag != Tag3ds::NAMED_OBJECT) continue;
        NameIndexPair3ds pair;
        pair.name = ChunkText(tk, object);
        if (Stopped3ds(tk)) return;
        pair.chunk = object;
        database->objectIndex->pairs.push_back(std::move(pair));
    }
    database->objectIndex->count = static_cast<uint32_t>(database->objectIndex->pairs.size());
}

ChunkNode3ds* Ftk3dsFindNamedObject(Toolkit3ds& tk, Ftk3dsDatabase* database, const char* name,
                                    ChunkNode3ds** out)
{
    if (out) *out = nullptr;
    if (!name || !out) {
        PushError3ds(tk, ERR_INVALID_ARG);
        return nullptr;
    }
    Ftk3dsUpdateObjectList(tk, database);
    if (Stopped3ds(tk) || !database->objectIndex) return nullptr;
    // The comparison is exact and case-sensitive. When two objects share a name, the one earlier
    // in the tree is returned.
    for (const NameIndexPair3ds& pair : database->objectIndex->pairs) {
        if (pair.chunk && pair.name == name) return *out = pair.chunk;
    }
    return nullptr;
}

// For code that adds, renames or empties objects in the tree directly; without it, lookups keep
// using the old names and pointers.
void Ftk3dsMarkObjectsDirty(Ftk3dsDatabase* database)
{
    if (database) database->objectsDirty = 1;
}

void Ftk3dsUpdateMaterialList(Toolkit3ds& tk, Ftk3dsDatabase* database)
{
    if (!HasRoot(tk, database) || !database->materialsDirty) return;
    database->materialsDirty = 0;
    NewNameIndex3ds(tk, &database->materialIndex, 0);
    ChunkNode3ds* section = FindBelow(tk, database->root.get(), Tag3ds::MDATA);
    // In a material library the entries hang directly under the root, and since the search begins
    // with the root itself, this finds it.
    if (!section) section = FindBelow(tk, database->root.get(), Tag3ds::MLIBMAGIC);
    ChunkNode3ds* first = section ? FindBelow(tk, section, Tag3ds::MAT_ENTRY) : nullptr;
    for (ChunkNode3ds* entry = first; entry; entry = entry->next.get()) {
        if (entry->tag != Tag3ds::MAT_ENTRY) continue;
        ChunkNode3ds* nameChunk = FindBelow(tk, entry, Tag3ds::MAT_NAME);
        if (!nameChunk) {
            // Set back so that the next call builds the list again and reports the nameless
            // material again, instead of treating the partial list as complete.
            database->materialsDirty = 1;
            NoteChunk3ds(tk, entry->tag, entry->position, entry->length);
            tk.mErrorWhy = "the material has no name chunk (0xA000)";
            PushError3ds(tk, ERR_INVALID_ARG);
            return;
        }
        NameIndexPair3ds pair;
        pair.name = ChunkText(tk, nameChunk);
        if (Stopped3ds(tk)) return;
        pair.chunk = entry;
        database->materialIndex->pairs.push_back(std::move(pair));
    }
    database->materialIndex->count = static_cast<uint32_t>(database->materialIndex->pairs.size());
}

ChunkNode3ds* Ftk3dsFindMaterial(Toolkit3ds& tk, Ftk3dsDatabase* database, const char* name, ChunkNode3ds** out)
{
    if (out) *out = nullptr;
    if (!name || !out) {
        PushError3ds(tk, ERR_INVALID_ARG);
        return nullptr;
    }
    if (!HasRoot(tk, database)) return nullptr;
    if (Ftk3dsDatabaseType(database) == kDatabaseNone3ds) {
        PushError3ds(tk, ERR_WRONG_DATABASE);
        return nullptr;
    }
    Ftk3dsUpdateMaterialList(tk, database);
    if (Stopped3ds(tk) || !database->materialIndex) return nullptr;
    for (const NameIndexPair3ds& pair : database->materialIndex->pairs) {
        if (pair.chunk && pair.name == name) return *out = pair.chunk;
    }
    return nullptr;
}

// Counts from 0 in tree order. An index past the end gives null without an error, so a caller can
// step upwards until null.
ChunkNode3ds* Ftk3dsMaterialByIndex(Toolkit3ds& tk, Ftk3dsDatabase* database, uint32_t index)
{
    if (!HasRoot(tk, database)) return nullptr;
    if (Ftk3dsDatabaseType(database) == kDatabaseNone3ds) {
        PushError3ds(tk, ERR_WRONG_DATABASE);
        return nullptr;
    }
    Ftk3dsUpdateMaterialList(tk, database);
    if (Stopped3ds(tk) || !database->materialIndex || index >= database->materialIndex->pairs.size()) return nullptr;
    return database->materialIndex->pairs[index].chunk;
}

void Ftk3dsMarkMaterialsDirty(Ftk3dsDatabase* database)
{
    if (database) database->materialsDirty = 1;
}

void Ftk3dsUpdateNodeList(Toolkit3ds& tk, Ftk3dsDatabase* database)
{
    if (!HasRoot(tk, database) || !database->nodesDirty) return;
    database->nodesDirty = 0;
    NewNameIndex3ds(tk, &database->nodeIndex, 0);
    ChunkNode3ds* section = FindBelow(tk, database->root.get(), Tag3ds::KFDATA);
    if (!section) return;
    // Only direct children of the keyframer section are nodes, so siblings are walked from the
    // first child and other chunks are skipped by tag.
    for (ChunkNode3ds* node = section->children.get(); node; node = node->next.get()) {
        if (!IsNodeTag(node->tag)) continue;
        NameIndexPair3ds pair;
        // A node without a header is still added below, with an empty name and a null chunk. This
        // is why the lookups test pair.chunk before they use it.
        if (ChunkNode3ds* header = FindChild(node, Tag3ds::NODE_HDR)) {
            pair.name = ChunkText(tk, header);
            if (Stopped3ds(tk)) return;
            // Several object nodes can be instances of one object, so the instance is part of the
            // name: "Box01" with instance "left" is indexed as "Box01.left". Without an
            // INSTANCE_NAME chunk it stays "Box01".
            if (node->tag == Tag3ds::OBJECT_NODE_TAG) {
                if (ChunkNode3ds* instance = FindChild(node, Tag3ds::INSTANCE_NAME)) {
                    pair.name += '.';
                    pair.name += ChunkText(tk, instance);
                    if (Stopped3ds(tk)) return;
                }
            }
            pair.chunk = node;
        }
        database->nodeIndex->pairs.push_back(std::move(pair));
    }
    database->nodeIndex->count = static_cast<uint32_t>(database->nodeIndex->pairs.size());
}

ChunkNode3ds* Ftk3dsFindNode(Toolkit3ds& tk, Ftk3dsDatabase* database, const char* name, uint32_t tag)
{
    if (!name) {
        PushError3ds(tk, ERR_INVALID_ARG);
        return nullptr;
    }
    Ftk3dsUpdateNodeList(tk, database);
    if (Stopped3ds(tk) || !database || !database->nodeIndex) return nullptr;
    for (const NameIndexPair3ds& pair : database->nodeIndex->pairs) {
        // The tag has to match as well as the name, because a camera or spotlight and its target
        // node go by the same name.
        if (pair.chunk && pair.chunk->tag == tag && pair.name == name) return pair.chunk;
    }
    return nullptr;
}

// The index counts nodes of this tag only. With an object, a camera and another object in the
// list, index 1 for the object tag is the third entry.
ChunkNode3ds* Ftk3dsNthNode(Toolkit3ds& tk, Ftk3dsDatabase* database, uint32_t index, uint32_t tag)
{
    Ftk3dsUpdateNodeList(tk, database);
    if (Stopped3ds(tk) || !database || !database->nodeIndex) return nullptr;
    uint32_t rank = 0;
    for (const NameIndexPair3ds& pair : database->nodeIndex->pairs) {
        if (!pair.chunk || pair.chunk->tag != tag) continue;
        if (rank == index) return pair.chunk;
        ++rank;
    }
    return nullptr;
}

void Ftk3dsMarkNodesDirty(Ftk3dsDatabase* database)
{
    if (database) database->nodesDirty = 1;
}

// Each candidate is tested by searching its subtree, so the cost grows with the size of the
// objects. Valid indexes run from 0 to Ftk3dsCountObjectsOfKind minus 1 for the same tag.
ChunkNode3ds* Ftk3dsFindNthObjectOfKind(Toolkit3ds& tk, Ftk3dsDatabase* database, uint32_t tag, uint32_t index)
{
    Ftk3dsUpdateObjectList(tk, database);
    if (Stopped3ds(tk) || !database || !database->objectIndex) return nullptr;
    uint32_t rank = 0;
    for (const NameIndexPair3ds& pair : database->objectIndex->pairs) {
        if (!pair.chunk || !ObjectIsOfKind(tk, pair.chunk, tag)) continue;
        if (rank == index) return pair.chunk;
        ++rank;
    }
    return nullptr;
}

uint32_t Ftk3dsCountObjectsOfKind(Toolkit3ds& tk, Ftk3dsDatabase* database, uint32_t tag)
{
    Ftk3dsUpdateObjectList(tk, database);
    if (Stopped3ds(tk) || !database || !database->objectIndex) return 0;
    uint32_t count = 0;
    for (const NameIndexPair3ds& pair : database->objectIndex->pairs) {
        if (pair.chunk && ObjectIsOfKind(tk, pair.chunk, tag)) ++count;
    }
    return count;
}

ChunkNode3ds* Ftk3dsFindNodeChunk(Toolkit3ds& tk, Ftk3dsDatabase* database, const char* name, uint32_t tag,
                                  ChunkNode3ds** out)
{
    if (!database || !name || !out) {
        PushError3ds(tk, ERR_INVALID_ARG);
        return nullptr;
    }
    *out = Ftk3dsFindNode(tk, database, name, tag);
    return *out;
}

ChunkNode3ds* Ftk3dsKeyframerSection(Toolkit3ds& tk, Ftk3dsDatabase* database, ChunkNode3ds** out)
{
    if (!out) {
        PushError3ds(tk, ERR_INVALID_ARG);
        return nullptr;
    }
    *out = nullptr;
    if (!HasRoot(tk, database)) return nullptr;
    // This getter can change the database: the keyframer section is added when the root has none.
    return GetOrAddKfData3ds(tk, database->root.get(), out);
}

// ---- Generic editing -------------------------------------------------------------------------------------------

void Ftk3dsDeleteObjectByIndex(Toolkit3ds& tk, Ftk3dsDatabase* database, uint32_t tag, uint32_t index)
{
    // Later objects move up after a deletion: once index 0 is gone, the former index 1 answers to
    // 0. To delete all of a kind, repeat with index 0 or go from the highest index down.
    if (!HasRoot(tk, database)) return;
    if (ChunkNode3ds* object = Ftk3dsFindNthObjectOfKind(tk, database, tag, index)) {
        ResetChunk3ds(tk, object);
        database->objectsDirty = 1;
    }
}

// Empties the first object with the name. A name that is not found is no error, which CopyObject
// relies on when the target has nothing to replace.
void Ftk3dsDeleteObjectByName(Toolkit3ds& tk, Ftk3dsDatabase* database, const char* name)
{
    if (!HasRoot(tk, database)) return;
    ChunkNode3ds* object = nullptr;
    if (Ftk3dsFindNamedObject(tk, database, name, &object)) {
        ResetChunk3ds(tk, object);
        database->objectsDirty = 1;
    }
}

void Ftk3dsCopyObjectByName(Toolkit3ds& tk, Ftk3dsDatabase* target, Ftk3dsDatabase* source, const char* name)
{
    // Both sides are checked before anything is changed. An object missing from the source leaves
    // the target as it was, since CopyObject ignores null.
    if (!AcceptsObjects(tk, target) || !AcceptsObjects(tk, source)) return;
    ChunkNode3ds* object = nullptr;
    Ftk3dsFindNamedObject(tk, source, name, &object);
    if (Stopped3ds(tk)) return;
    CopyObject(tk, *target, object);
}

void Ftk3dsCopyObjectByIndex(Toolkit3ds& tk, Ftk3dsDatabase* target, Ftk3dsDatabase* source, uint32_t tag,
                             uint32_t index)
{
    if (!AcceptsObjects(tk, target) || !AcceptsObjects(tk, source)) return;
    ChunkNode3ds* object = Ftk3dsFindNthObjectOfKind(tk, source, tag, index);
    if (Stopped3ds(tk)) return;
    CopyObject(tk, *target, object);
}

void Ftk3dsDeleteNodeByIndex(Toolkit3ds& tk, Ftk3dsDatabase* database, uint32_t index, uint32_t tag)
{
    if (!HasRoot(tk, database)) return;
    ChunkNode3ds* node = Ftk3dsNthNode(tk, database, index, tag);
    if (!node) return;
    // Fetched before the deletion, because the reset frees the header chunk that holds the name
    // and the target node could then no longer be found.
    const std::string name = NodeName(tk, *database, node);
    DeleteNodeChunk(tk, *database, node, name);
}

void Ftk3dsDeleteNodeByName(Toolkit3ds& tk, Ftk3dsDatabase* database, const char* name, uint32_t tag)
{
    if (!HasRoot(tk, database)) return;
    if (!name) {
        PushError3ds(tk, ERR_INVALID_ARG);
        return;
    }
    DeleteNodeChunk(tk, *database, Ftk3dsFindNode(tk, database, name, tag), name);
}

void Ftk3dsCopyNodeByIndex(Toolkit3ds& tk, Ftk3dsDatabase* target, Ftk3dsDatabase* source, uint32_t index,
                           uint32_t tag)
{
    if (!HasRoot(tk, target) || !HasRoot(tk, source)) return;
    ChunkNode3ds* node = Ftk3dsNthNode(tk, source, index, tag);
    if (!node) return;
    // The name comes from the source's index, so an object node passes its composed name and
    // replaces the same instance in the target.
    CopyNode(tk, *target, *source, node, NodeName(tk, *source, node));
}

// For object nodes the name has to be in "name.instance" form when an instance exists. An unknown
// name copies nothing.
void Ftk3dsCopyNodeByName(Toolkit3ds& tk, Ftk3dsDatabase* target, Ftk3dsDatabase* source, const char* name,
                          uint32_t tag)
{
    if (!HasRoot(tk, target) || !HasRoot(tk, source)) return;
    if (!name) {
        PushError3ds(tk, ERR_INVALID_ARG);
        return;
    }
    CopyNode(tk, *target, *source, Ftk3dsFindNode(tk, source, name, tag), name);
}

// Differs from Ftk3dsDeleteNodeByName in two ways: the target node of a camera or spotlight stays,
// and the node's extension section can be handed to the caller as a copy.
void Ftk3dsRemoveNode(Toolkit3ds& tk, Ftk3dsDatabase* database, const char* name, uint32_t tag,
                      std::unique_ptr<ChunkNode3ds>* extension)
{
    if (!HasRoot(tk, database)) return;
    if (!name) {
        PushError3ds(tk, ERR_INVALID_ARG);
        return;
    }
    ChunkNode3ds* node = Ftk3dsFindNode(tk, database, name, tag);
    if (!node) return;
    if (extension) {
        ChunkNode3ds* section = nullptr;
        // SearchChunk3ds does not visit the siblings of its root, so each child is searched in
        // turn until one holds a section.
        for (ChunkNode3ds* child = node->children.get(); child && !section; child = child->next.get()) {
            section = FindBelow(tk, child, Tag3ds::XDATA_SECTION);
        }
        if (section) {
            // Has to come before the reset, which frees the section with the node's other
            // children. If cloning fails the node is not reset, and without a section the caller's
            // pointer is left unchanged.
            CloneChunk3ds(tk, section, extension);
            if (Stopped3ds(tk)) return;
        }
    }
    ResetChunk3ds(tk, node);
    database->nodesDirty = 1;
}

} // namespace Tessarine::fbx
