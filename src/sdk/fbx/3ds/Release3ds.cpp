/*
 * Translates between the stored stamps of a 3DS database and one release number from 0 to 3, and
 * queries the keyframer node index. Getters check the root, search the tree for the stamp chunk
 * and map its value back through a table, with 3 as the answer when nothing usable turns up.
 * Setters check the release, create the section a stamp needs, then write the table's value. The
 * whole-database calls pick the stamps by database kind. After steps that can fail, the toolkit's
 * stop state is tested before a chunk is used.
 */
#include "sdk/fbx/3ds/Release3ds.h"

#include "sdk/fbx/3ds/ChunkData3ds.h"
#include "sdk/fbx/3ds/ChunkNames3ds.h"
#include "sdk/fbx/3ds/KeyframerData3ds.h"

namespace Tessarine::fbx {

namespace {

// Stored values per release 0 to 3.
constexpr int32_t kVersionValues[] = {1, 2, 3, 4};
// The revisions jump from 2 to 5, so a release cannot be turned into one by adding 1; both
// directions have to go through this table.
constexpr int16_t kRevisionValues[] = {1, 2, 5, 6};
// The animation length of a keyframer header made for a stamp.
constexpr int32_t kDefaultAnimationLength = 30;

// Only the first three entries are compared; the fourth shares its answer with unknown values. So
// 2 gives release 1, while 4 and 9 both give 3.
int32_t VersionRelease(int32_t value)
{
    for (int32_t release = 0; release < 3; ++release) {
        if (kVersionValues[release] == value) return release;
    }
    return 3;
}

// Works like VersionRelease on the revision table: 5 is found at index 2 and gives release 2,
// while 6, 0 and any unlisted value fall through to 3.
int32_t RevisionRelease(int32_t value)
{
    for (int32_t release = 0; release < 3; ++release) {
        if (kRevisionValues[release] == value) return release;
    }
    return 3;
}

// Setters call this before they touch the tree, because the release later serves as an index into
// the four-entry value tables.
bool ValidRelease(Toolkit3ds& tk, int32_t release)
{
    if (release < 0 || release > 3) {
        PushError3ds(tk, ERR_INVALID_ARG);
        return false;
    }
    return true;
}

// The database's root for a getter: 3 is the answer whenever there is none.
ChunkNode3ds* GetterRoot(Toolkit3ds& tk, Database3ds* database)
{
    if (!database) {
        PushError3ds(tk, ERR_INVALID_ARG);
        return nullptr;
    }
    if (!database->root) {
        PushError3ds(tk, ERR_INVALID_DATABASE);
        return nullptr;
    }
    return database->root.get();
}

ChunkNode3ds* Below(Toolkit3ds& tk, ChunkNode3ds* root, uint32_t tag)
{
    // Starts as null so that a search without a hit hands back null, which callers treat as "no
    // such chunk".
    ChunkNode3ds* found = nullptr;
    SearchChunk3ds(tk, root, tag, &found);
    return found;
}

// Accepts the direct result of Below: a null chunk and a chunk whose record does not load as a
// long both read as release 3.
int32_t VersionOf(Toolkit3ds& tk, ChunkNode3ds* chunk)
{
    if (!chunk) return 3;
    const auto* value = LoadChunkDataAs3ds<LongValue3ds>(tk, chunk);
    return value ? VersionRelease(value->value) : 3;
}

// A fresh version record for the chunk (any former data goes).
void StoreVersion(Toolkit3ds& tk, ChunkNode3ds* chunk, int32_t release)
{
    if (!chunk) return;
    auto* value = dynamic_cast<LongValue3ds*>(AllocChunkData3ds(tk, chunk));
    // The release is used unchecked as an index here, so callers must have passed it through
    // ValidRelease first.
    if (value) value->value = kVersionValues[release];
}

// The section under the root with the tag, created in order when missing.
ChunkNode3ds* Section(Toolkit3ds& tk, ChunkNode3ds* root, uint32_t tag)
{
    if (ChunkNode3ds* section = Below(tk, root, tag)) return section;
    return Ftk3dsAddChild(tk, tag, root);
}

// The root must not be null; both getters and setters test it before they call this.
bool IsMeshOrProject(const ChunkNode3ds* root)
{
    return root->tag == Tag3ds::M3DMAGIC || root->tag == Tag3ds::CMAGIC;
}

} // namespace

int32_t GetM3dRelease3ds(Toolkit3ds& tk, Database3ds* database)
{
    ChunkNode3ds* root = GetterRoot(tk, database);
    if (!root || root->tag != Tag3ds::M3DMAGIC) return 3;
    return VersionOf(tk, Below(tk, root, Tag3ds::M3D_VERSION));
}

void SetM3dRelease3ds(Toolkit3ds& tk, Database3ds* database, int32_t release)
{
    if (!database || !database->root) {
        PushError3ds(tk, database ? ERR_INVALID_DATA : ERR_INVALID_ARG);
        return;
    }
    // The release is tested before the root's tag, so a bad release is reported even for a
    // database of another kind. A wrong root tag alone ends the call without an error.
    if (!ValidRelease(tk, release) || database->root->tag != Tag3ds::M3DMAGIC) return;
    ChunkNode3ds* version = nullptr;
    ReplaceOrAddChild3ds(tk, database->root.get(), Tag3ds::M3D_VERSION, &version);
    if (Stopped3ds(tk)) return;
    StoreVersion(tk, version, release);
}

int32_t GetMeshRelease3ds(Toolkit3ds& tk, Database3ds* database)
{
    // The search starts at the root, so the getter finds MESH_VERSION inside the mesh section
    // without looking that section up.
    ChunkNode3ds* root = GetterRoot(tk, database);
    if (!root || !IsMeshOrProject(root)) return 3;
    return VersionOf(tk, Below(tk, root, Tag3ds::MESH_VERSION));
}

void SetMeshRelease3ds(Toolkit3ds& tk, Database3ds* database, int32_t release)
{
    if (!database || !database->root) {
        PushError3ds(tk, database ? ERR_INVALID_DATA : ERR_INVALID_ARG);
        return;
    }
    if (!ValidRelease(tk, release) || !IsMeshOrProject(database->root.get())) return;
    // The stamp lives inside MDATA, so a database without that section gets one before the version
    // chunk is added.
    ChunkNode3ds* section = Section(tk, database->root.get(), Tag3ds::MDATA);
    if (Stopped3ds(tk)) return;
    ChunkNode3ds* version = nullptr;
    ReplaceOrAddChild3ds(tk, section, Tag3ds::MESH_VERSION, &version);
    if (Stopped3ds(tk)) return;
    StoreVersion(tk, version, release);
}

int32_t GetKfRelease3ds(Toolkit3ds& tk, Database3ds* database)
{
    ChunkNode3ds* root = GetterRoot(tk, database);
    // A header counts only when the tree also has a KFDATA section; otherwise the answer is 3.
    if (!root || !IsMeshOrProject(root) || !Below(tk, root, Tag3ds::KFDATA)) return 3;
    ChunkNode3ds* header = Below(tk, root, Tag3ds::KFHDR);
    if (!header) return 3;
    const auto* record = LoadChunkDataAs3ds<KfHdrData3ds>(tk, header);
    return record ? RevisionRelease(record->revision) : 3;
}

void SetKfRelease3ds(Toolkit3ds& tk, Database3ds* database, int32_t release)
{
    if (!database || !database->root) {
        PushError3ds(tk, database ? ERR_INVALID_DATABASE : ERR_INVALID_ARG);
        return;
    }
    if (!ValidRelease(tk, release) || !IsMeshOrProject(database->root.get())) return;
    ChunkNode3ds* section = Section(tk, database->root.get(), Tag3ds::KFDATA);
    if (Stopped3ds(tk)) return;
    KfHdrData3ds* record = nullptr;
    // An existing header keeps its other fields, since only its revision is overwritten at the
    // end. A header added here gets an empty filename and the default length first.
    if (ChunkNode3ds* header = Below(tk, section, Tag3ds::KFHDR)) {
        record = LoadChunkDataAs3ds<KfHdrData3ds>(tk, header);
        if (Stopped3ds(tk)) return;
        if (!record) record = dynamic_cast<KfHdrData3ds*>(AllocChunkData3ds(tk, header));
    } else {
        ChunkNode3ds* added = Ftk3dsAddChild(tk, Tag3ds::KFHDR, section);
        if (Stopped3ds(tk)) return;
        record = dynamic_cast<KfHdrData3ds*>(AllocChunkData3ds(tk, added));
        if (record) {
            record->filename.clear();
            record->animLength = kDefaultAnimationLength;
        }
    }
    if (record) record->revision = kRevisionValues[release];
}

int32_t GetDatabaseRelease3ds(Toolkit3ds& tk, Database3ds* database)
{
    // Only one stamp is consulted: a mesh file answers from M3D_VERSION even if its mesh section
    // or keyframer header holds a different release.
    switch (GetDatabaseKind3ds(database)) {
    case kDatabaseMesh3ds: return GetM3dRelease3ds(tk, database);
    case kDatabaseProject3ds: return GetMeshRelease3ds(tk, database);
    case kDatabaseMaterials3ds: return 2;
    default: return 3;
    }
}

void SetDatabaseRelease3ds(Toolkit3ds& tk, Database3ds* database, int32_t release)
{
    switch (GetDatabaseKind3ds(database)) {
    case kDatabaseMesh3ds:
        SetM3dRelease3ds(tk, database, release);
        if (Stopped3ds(tk)) return;
        // A mesh file also carries the two stamps of a project, so it continues into that case.
        // The stop test before it keeps a failed first stamp from being followed by the others.
        [[fallthrough]];
    case kDatabaseProject3ds:
        SetMeshRelease3ds(tk, database, release);
        if (Stopped3ds(tk)) return;
        SetKfRelease3ds(tk, database, release);
        break;
    // Other kinds end here without an error, and the release is not checked for them either.
    default: break;
    }
}

uint32_t CountNamedObjects3ds(Toolkit3ds& tk, Database3ds* database, uint32_t tag)
{
    // The index is refreshed before it is counted, so the number reflects the tree as it is now
    // and not as it was at the last lookup.
    RefreshNameIndex3ds(tk, database);
    if (Stopped3ds(tk) || !database || !database->nodeIndex) return 0;
    uint32_t count = 0;
    for (const NameIndexPair3ds& pair : database->nodeIndex->pairs) {
        if (pair.chunk && pair.chunk->tag == tag) ++count;
    }
    return count;
}

void ListNamedObjects3ds(Toolkit3ds& tk, Database3ds* database, uint32_t tag, std::unique_ptr<TextList3ds>* list)
{
    if (!database || !list) {
        PushError3ds(tk, ERR_INVALID_ARG);
        return;
    }
    // Counting first gives the list its size and also refreshes the index, so the loop below walks
    // the same pairs that were counted.
    const uint32_t count = CountNamedObjects3ds(tk, database, tag);
    if (Stopped3ds(tk)) return;
    NewTextList3ds(tk, list, count);
    if (Stopped3ds(tk) || !database->nodeIndex) return;
    uint32_t slot = 0;
    for (const NameIndexPair3ds& pair : database->nodeIndex->pairs) {
        // The slot test keeps the writes within the counted size. Names land in index order.
        if (pair.chunk && pair.chunk->tag == tag && slot < count) (*list)->texts[slot++] = pair.name;
    }
}

void RefreshNameIndexOnly3ds(Toolkit3ds& tk, Database3ds* database, const char* name, uint32_t tag, ChunkNode3ds**)
{
    FindNamedObject3ds(tk, database, name, tag);
}

} // namespace Tessarine::fbx
