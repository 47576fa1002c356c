#pragma once
// Release stamps of a 3DS database (M3D_VERSION under a mesh file's root, MESH_VERSION in the mesh section, the
// KFHDR revision) as one release number 0 to 3, per place and for a whole database by its kind; and the queries
// over the database's index of keyframer nodes.
//
// Stored values per release 0, 1, 2, 3: M3D_VERSION and MESH_VERSION 1, 2, 3, 4; KFHDR revision 1, 2, 5, 6. Any
// other stored value reads as release 3; a release outside 0 to 3 is refused (ERR_INVALID_ARG).

#include "sdk/fbx/3ds/ChunkTree3ds.h"
#include "sdk/fbx/3ds/Database3ds.h"

#include <cstdint>
#include <memory>

namespace Tessarine::fbx {

int32_t GetM3dRelease3ds(Toolkit3ds& tk, Database3ds* database);
void SetM3dRelease3ds(Toolkit3ds& tk, Database3ds* database, int32_t release);
int32_t GetMeshRelease3ds(Toolkit3ds& tk, Database3ds* database);
void SetMeshRelease3ds(Toolkit3ds& tk, Database3ds* database, int32_t release);
int32_t GetKfRelease3ds(Toolkit3ds& tk, Database3ds* database);
void SetKfRelease3ds(Toolkit3ds& tk, Database3ds* database, int32_t release);
// Mesh file: M3D_VERSION; project: MESH_VERSION; material library: 2; others: 3.
int32_t GetDatabaseRelease3ds(Toolkit3ds& tk, Database3ds* database);
// Mesh file: all three stamps; project: MESH_VERSION and KFHDR; others: nothing.
void SetDatabaseRelease3ds(Toolkit3ds& tk, Database3ds* database, int32_t release);

// Keyframer nodes of the index whose chunk has the tag: their number, and a list of copies of their names.
uint32_t CountNamedObjects3ds(Toolkit3ds& tk, Database3ds* database, uint32_t tag);
void ListNamedObjects3ds(Toolkit3ds& tk, Database3ds* database, uint32_t tag, std::unique_ptr<TextList3ds>* list);
// Brings the node index up to date through a lookup of the name; nothing else changes.
void RefreshNameIndexOnly3ds(Toolkit3ds& tk, Database3ds* database, const char* name, uint32_t tag,
                             ChunkNode3ds** out);

// The same operations under the names the record conversions use.
inline void Ftk3dsStampVersions(Toolkit3ds& tk, Database3ds* database, int32_t level)
{
    SetDatabaseRelease3ds(tk, database, level);
}
inline uint32_t Ftk3dsNodeCount(Toolkit3ds& tk, Database3ds* database, uint32_t tag)
{
    return CountNamedObjects3ds(tk, database, tag);
}
inline void Ftk3dsNodeNames(Toolkit3ds& tk, Database3ds* database, uint32_t tag, std::unique_ptr<TextList3ds>* list)
{
    ListNamedObjects3ds(tk, database, tag, list);
}

} // namespace Tessarine::fbx
