#pragma once
// Helpers of the 3DS record tests: a toolkit with a fresh database of a kind, a save to a file and a load back
// (the loaded database reads its chunk data lazily from the still open file), and typed looks into the chunk tree.

#include "sdk/fbx/3ds/ChunkData3ds.h"
#include "sdk/fbx/3ds/ChunkNames3ds.h"
#include "sdk/fbx/3ds/ChunkTree3ds.h"
#include "sdk/fbx/3ds/Database3ds.h"
#include "sdk/fbx/3ds/KeyframerData3ds.h"
#include "sdk/fbx/3ds/Records3ds.h"
#include "sdk/fbx/3ds/Toolkit3ds.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Records3dsTest {

using namespace Tessarine::fbx;

inline std::unique_ptr<Ftk3dsDatabase> NewDatabase(Toolkit3ds& tk, int32_t kind)
{
    std::unique_ptr<Ftk3dsDatabase> db;
    Ftk3dsInitDatabase(tk, &db);
    Ftk3dsCreateDatabase(tk, db.get(), kind);
    return db;
}

// Every recorded error text, oldest first.
inline std::string ErrorTexts(const Toolkit3ds& tk)
{
    std::string texts;
    for (const Ftk3dsErrorRecord* error = Ftk3dsErrorList(tk); error->code != 0; ++error) {
        texts += std::to_string(error->code) + " " + (error->text != nullptr ? error->text : "") + "\n";
    }
    return texts;
}

// Saves the database as a file in the folder and loads that file into a new database.
inline std::unique_ptr<Ftk3dsDatabase> SaveAndLoad(Toolkit3ds& tk, Ftk3dsDatabase& db,
                                                   const TessTest::TempFolder& folder, const std::string& name)
{
    const std::string path = folder.Disk(name);
    Ftk3dsFile* out = Ftk3dsOpenFile(tk, path.c_str(), "wb");
    EXPECT_NE(out, nullptr) << path;
    if (out == nullptr) {
        return nullptr;
    }
    Ftk3dsSaveDatabase(tk, out, &db);
    Ftk3dsCloseFile(tk, out);
    EXPECT_FALSE(Stopped3ds(tk)) << "saving: " << ErrorTexts(tk);
    Ftk3dsFile* in = Ftk3dsOpenFile(tk, path.c_str(), "rb");
    EXPECT_NE(in, nullptr) << path;
    std::unique_ptr<Ftk3dsDatabase> loaded;
    Ftk3dsInitDatabase(tk, &loaded);
    if (in != nullptr) {
        Ftk3dsLoadDatabase(tk, in, loaded.get());
    }
    EXPECT_FALSE(Stopped3ds(tk)) << "loading: " << ErrorTexts(tk);
    return loaded;
}

// The first node with the tag in the subtree (the node itself first), or null.
inline ChunkNode3ds* Find(ChunkNode3ds* node, uint32_t tag)
{
    if (node == nullptr) {
        return nullptr;
    }
    if (node->tag == tag) {
        return node;
    }
    for (ChunkNode3ds* child = node->children.get(); child != nullptr; child = child->next.get()) {
        if (ChunkNode3ds* found = Find(child, tag)) {
            return found;
        }
    }
    return nullptr;
}

// The first direct child with the tag, or null.
inline ChunkNode3ds* Child(ChunkNode3ds* node, uint32_t tag)
{
    for (ChunkNode3ds* child = node != nullptr ? node->children.get() : nullptr; child != nullptr;
         child = child->next.get()) {
        if (child->tag == tag) {
            return child;
        }
    }
    return nullptr;
}

// The tags of the direct children, in order (cleared nodes left out).
inline std::vector<uint32_t> ChildTags(ChunkNode3ds* node)
{
    std::vector<uint32_t> tags;
    for (ChunkNode3ds* child = node != nullptr ? node->children.get() : nullptr; child != nullptr;
         child = child->next.get()) {
        if (child->tag != 0) {
            tags.push_back(child->tag);
        }
    }
    return tags;
}

template <typename T>
T* DataOf(Toolkit3ds& tk, ChunkNode3ds* node)
{
    return node != nullptr ? LoadChunkDataAs3ds<T>(tk, node) : nullptr;
}

// The named object of the database's mesh section with that name, or null.
inline ChunkNode3ds* NamedObject(Toolkit3ds& tk, Ftk3dsDatabase& db, const char* name)
{
    ChunkNode3ds* object = nullptr;
    Ftk3dsFindNamedObject(tk, &db, name, &object);
    return object;
}

} // namespace Records3dsTest
