// 3DS keyframer nodes: the builders a writer assembles nodes with, parent numbers turned into parent names after a
// load and back into fresh numbers before a save (the new numbers reach the file), and the printed hierarchy.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "Toolkit3dsTestBytes.h"
#include "sdk/fbx/3ds/ChunkData3ds.h"
#include "sdk/fbx/3ds/ChunkNames3ds.h"
#include "sdk/fbx/3ds/ChunkTree3ds.h"
#include "sdk/fbx/3ds/Database3ds.h"
#include "sdk/fbx/3ds/KeyframerData3ds.h"
#include "sdk/fbx/3ds/KeyframerTree3ds.h"
#include "sdk/fbx/3ds/Toolkit3ds.h"
#include "support/Command.h"
#include "support/TempFolder.h"

using namespace Tessarine::fbx;
using namespace TessTest;

namespace {

// Walks the direct children only, in the order of the next chain, so comparing the result checks
// the order of the chunks as well as that no extra chunk was added.
std::vector<uint32_t> KfChildTags(const ChunkNode3ds* node)
{
    std::vector<uint32_t> tags;
    for (const ChunkNode3ds* child = node->children.get(); child; child = child->next.get()) tags.push_back(child->tag);
    return tags;
}

// The pointer starts as null, so a search that finds nothing and leaves it alone gives null here.
ChunkNode3ds* KfBelow(Toolkit3ds& tk, ChunkNode3ds* node, uint32_t tag)
{
    ChunkNode3ds* found = nullptr;
    SearchChunk3ds(tk, node, tag, &found);
    return found;
}

// A keyframer node built in memory: id chunk, header with an optional parent name and an optional instance name.
ChunkNode3ds* KfAddNode(Toolkit3ds& tk, ChunkNode3ds* kfData, uint32_t tag, const char* name, const char* parent,
                      const char* instance = nullptr)
{
    // The id chunk goes in first and the header second; the tests that compare child tags rely on
    // that order. The node has no number of its own yet, only names.
    ChunkNode3ds* node = AddChildWithTag3ds(tk, tag, kfData);
    AddNodeIdChunk3ds(tk, node);
    AddNodeHeader3ds(tk, name, 0, 0, parent, node);
    if (instance != nullptr) {
        // The instance name is a chunk of its own, not a part of the header. Its data record must
        // be allocated before the text can be set, and the cast relies on this tag being given a
        // TextData3ds.
        ChunkNode3ds* chunk = AddChildWithTag3ds(tk, Tag3ds::INSTANCE_NAME, node);
        static_cast<TextData3ds*>(AllocChunkData3ds(tk, chunk))->text = instance;
    }
    return node;
}

// Gives -99 when the node has no id record. The value differs from -1, which the tests expect for
// a node not yet numbered, so a missing record can't pass for an unnumbered node.
int16_t KfNodeIdOf(Toolkit3ds& tk, ChunkNode3ds* node)
{
    auto* id = LoadChunkDataAs3ds<NodeIdData3ds>(tk, KfBelow(tk, node, Tag3ds::NODE_ID));
    return id ? id->id : int16_t(-99);
}

// Reads the number in the header, not the parent name, which GetParentName3ds gives. As above, -99
// means no header at all, while -1 means no parent.
int16_t KfParentIdOf(Toolkit3ds& tk, ChunkNode3ds* node)
{
    auto* header = LoadChunkDataAs3ds<NodeHdrData3ds>(tk, KfBelow(tk, node, Tag3ds::NODE_HDR));
    return header ? header->parentIndex : int16_t(-99);
}

// Runs a printer against a memory stream and returns what it wrote. The text is built from the
// reported size, not up to the first zero byte.
std::string KfCaptured(const std::function<void(FILE*)>& print)
{
    char* buffer = nullptr;
    size_t size = 0;
    FILE* stream = open_memstream(&buffer, &size);
    print(stream);
    // Closing flushes the stream and brings buffer and size up to date, so both may be read only
    // after this. The buffer then belongs to the caller and has to be freed.
    std::fclose(stream);
    std::string text(buffer, size);
    std::free(buffer);
    return text;
}

// Builds a node as the bytes of a file, without the toolkit's own builders, so the load tests can
// choose numbers freely. Negative numbers pass through uint16_t: -1 is stored as 65535 and becomes
// -1 again when read as int16_t.
std::string KfNodeBytes(uint16_t tag, int16_t id, const std::string& name, int16_t parent,
                      const std::string& extra = "")
{
    // The header holds the name, two zero words and then the parent number; extra chunks follow
    // the header inside the same node.
    return Chunk3ds(tag, Chunk3ds(Tag3ds::NODE_ID, Le16(static_cast<uint16_t>(id))) +
                             Chunk3ds(Tag3ds::NODE_HDR, Text3ds(name) + Le16(0) + Le16(0) +
                                                            Le16(static_cast<uint16_t>(parent))) +
                             extra);
}

TEST(KeyframerBuilders, AssembleNodesWithDetachedCopies)
{
    Toolkit3ds tk;
    Database3ds db;
    db.root = std::make_unique<ChunkNode3ds>();
    db.root->tag = Tag3ds::M3DMAGIC;
    ChunkNode3ds* kfData = nullptr;
    ASSERT_NE(GetOrAddKfData3ds(tk, db.root.get(), &kfData), nullptr);
    ChunkNode3ds* again = nullptr;
    // Asking again must return the same section, or nodes added by separate callers would end up
    // in different ones.
    EXPECT_EQ(GetOrAddKfData3ds(tk, db.root.get(), &again), kfData);

    KeyHeader3ds keys[2]{};
    keys[1].frame = 20;
    Vertex3ds points[2] = {{1, 2, 3}, {4, 5, 6}};
    // The number just before kfData is 0 here and the node comes out with the light target tag;
    // the call further down passes 1 and gets the camera target tag.
    ChunkNode3ds* target = AddTargetNode3ds(tk, "Light01", 2, 0, keys, points, "Light01", 0, 0, 0, kfData);
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->tag, Tag3ds::L_TARGET_NODE_TAG);
    EXPECT_EQ(KfChildTags(target),
              (std::vector<uint32_t>{Tag3ds::NODE_ID, Tag3ds::NODE_HDR, Tag3ds::POS_TRACK_TAG}));
    // A builder records the parent by name alone. Both numbers stay at -1 until
    // ResolveParentIds3ds runs, although the parent name can already be read.
    EXPECT_EQ(KfNodeIdOf(tk, target), -1);
    EXPECT_EQ(KfParentIdOf(tk, target), -1);
    EXPECT_EQ(GetParentName3ds(tk, target), "Light01");
    // The track holds copies: the caller's arrays may change or go.
    points[1].x = 99;
    auto* track = ChunkDataAs3ds<PosTrackData3ds>(KfBelow(tk, target, Tag3ds::POS_TRACK_TAG));
    ASSERT_NE(track, nullptr);
    EXPECT_EQ(track->trackHdr.keyCount, 2u);
    // Still the 4 passed in at the call, not the 99 written to the caller's array since.
    EXPECT_EQ(track->values[1].x, 4.0f);
    EXPECT_EQ(track->keyHdrList[1].frame, 20u);
    EXPECT_EQ(AddTargetNode3ds(tk, nullptr, 0, 0, nullptr, nullptr, "Cam", 0, 0, 1, kfData)->tag,
              Tag3ds::TARGET_NODE_TAG);

    // Empty position and colour tracks are not added; a roll track is, with no keys.
    ChunkNode3ds* camera = KfAddNode(tk, kfData, Tag3ds::CAMERA_NODE_TAG, "Cam", nullptr);
    // There are two ways to be empty: a count of 0 with arrays present, and a count of 2 with no
    // values. Neither leaves a chunk behind, so the tag list below holds only the roll track after
    // the header.
    AddPositionTrack3ds(tk, 0, 0, keys, points, camera);
    AddColorTrack3ds(tk, 2, 0, keys, nullptr, camera);
    AddRollTrack3ds(tk, 0, 0, nullptr, nullptr, camera);
    EXPECT_EQ(KfChildTags(camera),
              (std::vector<uint32_t>{Tag3ds::NODE_ID, Tag3ds::NODE_HDR, Tag3ds::ROLL_TRACK_TAG}));
    EXPECT_EQ(ChunkDataAs3ds<FloatTrackData3ds>(KfBelow(tk, camera, Tag3ds::ROLL_TRACK_TAG))->trackHdr.keyCount, 0u);
    EXPECT_EQ(GetParentName3ds(tk, camera), "");

    // Names are compared exactly.
    ChunkNode3ds* found = nullptr;
    // Two nodes are called Cam by now, the target added above and this camera; the tag decides
    // which one is found.
    EXPECT_EQ(FindNodeByName3ds(tk, &db, "Cam", Tag3ds::CAMERA_NODE_TAG, &found), camera);
    EXPECT_EQ(FindNodeByName3ds(tk, &db, "cam", Tag3ds::CAMERA_NODE_TAG, &found), nullptr);
    EXPECT_EQ(FindNodeByName3ds(tk, &db, "Cam", Tag3ds::TARGET_NODE_TAG, &found)->tag, Tag3ds::TARGET_NODE_TAG);
    // A name that isn't found is no error, whereas a null name is. This check has to come before
    // the null call, which records one.
    EXPECT_EQ(tk.mErrorPending, 0);
    EXPECT_EQ(FindNodeByName3ds(tk, &db, nullptr, Tag3ds::CAMERA_NODE_TAG, &found), nullptr);
    EXPECT_EQ(tk.mLastError, ERR_INVALID_ARG);
}

// Numbers follow the order of the list with the ambient node left out: the first Box gets 0, the
// second 1 and the camera 2. The first Box answers to Box.A, so the plain name Box means the
// second and gives parent 1. A name that matches nothing gives -1 without raising an error.
TEST(KeyframerHierarchy, ParentNamesBecomeFreshIds)
{
    // The ambient node is never numbered; objects named alike are told apart by their instance name.
    const struct {
        const char* parentName;
        int16_t parent;
    } cases[] = {{"Box.A", 0}, {"Box", 1}, {"Box.B", -1}, {"Nobody", -1}, {nullptr, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.parentName ? c.parentName : "(none)");
        // Each case starts from a new toolkit and database, because resolving writes numbers into
        // the nodes.
        Toolkit3ds tk;
        Database3ds db;
        db.root = std::make_unique<ChunkNode3ds>();
        db.root->tag = Tag3ds::M3DMAGIC;
        ChunkNode3ds* kfData = nullptr;
        GetOrAddKfData3ds(tk, db.root.get(), &kfData);
        ChunkNode3ds* ambient = KfAddNode(tk, kfData, Tag3ds::AMBIENT_NODE_TAG, "$AMBIENT$", nullptr);
        ChunkNode3ds* first = KfAddNode(tk, kfData, Tag3ds::OBJECT_NODE_TAG, "Box", nullptr, "A");
        ChunkNode3ds* second = KfAddNode(tk, kfData, Tag3ds::OBJECT_NODE_TAG, "Box", nullptr);
        ChunkNode3ds* camera = KfAddNode(tk, kfData, Tag3ds::CAMERA_NODE_TAG, "Cam", c.parentName);

        ResolveParentIds3ds(tk, &db);
        EXPECT_EQ(tk.mErrorPending, 0);
        EXPECT_EQ(KfNodeIdOf(tk, ambient), -1);
        EXPECT_EQ(KfNodeIdOf(tk, first), 0);
        EXPECT_EQ(KfNodeIdOf(tk, second), 1);
        EXPECT_EQ(KfNodeIdOf(tk, camera), 2);
        EXPECT_EQ(KfParentIdOf(tk, camera), c.parent);
        EXPECT_EQ(KfParentIdOf(tk, first), -1);
        // The node list kept in the toolkit is only a working list for the pass and must be empty
        // once it is done.
        EXPECT_TRUE(tk.mKfNodes.empty());
    }
}

// A file's node numbers become parent names after the load, and fresh numbers before a save reach the file
// together with the parent numbers computed from them.
TEST(KeyframerHierarchy, FileNumbersBecomeNamesAndFreshNumbersAreSaved)
{
    // The numbers 5, 7, 9 and 11 differ from the fresh 0 to 3, so a number carried over unchanged
    // would show. The parent 40 belongs to no node.
    const std::string kf =
        KfNodeBytes(Tag3ds::OBJECT_NODE_TAG, 5, "Root", -1, Chunk3ds(Tag3ds::INSTANCE_NAME, Text3ds("I"))) +
        KfNodeBytes(Tag3ds::OBJECT_NODE_TAG, 7, "Kid", 5) + KfNodeBytes(Tag3ds::CAMERA_NODE_TAG, 9, "Cam", 7) +
        KfNodeBytes(Tag3ds::LIGHT_NODE_TAG, 11, "Lost", 40);
    const std::string file = Chunk3ds(Tag3ds::M3DMAGIC, Chunk3ds(Tag3ds::KFDATA, kf));

    TempFolder folder;
    {
        Toolkit3ds tk;
        auto db = std::make_unique<Database3ds>();
        Ftk3dsFile* in = Ftk3dsOpenMemory(tk, file.data(), file.size(), "memory.3ds");
        Ftk3dsLoadDatabase(tk, in, db.get());
        // Names have to be taken while the loaded numbers still stand. Kid's parent 5 becomes
        // Root.I, with the instance name included, and Cam's 7 becomes Kid; 40 matches nothing and
        // gives an empty name.
        ResolveParentNames3ds(tk, db.get());
        ASSERT_EQ(tk.mErrorPending, 0);
        ChunkNode3ds* kfData = KfBelow(tk, db->root.get(), Tag3ds::KFDATA);
        std::vector<ChunkNode3ds*> nodes;
        for (ChunkNode3ds* n = kfData->children.get(); n; n = n->next.get()) nodes.push_back(n);
        ASSERT_EQ(nodes.size(), 4u);
        EXPECT_EQ(GetParentName3ds(tk, nodes[0]), "");
        EXPECT_EQ(GetParentName3ds(tk, nodes[1]), "Root.I");
        EXPECT_EQ(GetParentName3ds(tk, nodes[2]), "Kid");
        EXPECT_EQ(GetParentName3ds(tk, nodes[3]), "");

        ResolveParentIds3ds(tk, db.get());
        Ftk3dsFile* out = Ftk3dsOpenFile(tk, folder.Disk("saved.3ds").c_str(), "w");
        ASSERT_NE(out, nullptr);
        Ftk3dsSaveDatabase(tk, out, db.get());
        EXPECT_EQ(tk.mErrorPending, 0);
        // The file is closed before it is read back below, so that all of it has been written out.
        Ftk3dsCloseAllFiles(tk);
    }
    const std::string saved = folder.Read("saved.3ds");
    Toolkit3ds tk;
    auto db = std::make_unique<Database3ds>();
    Ftk3dsFile* in = Ftk3dsOpenMemory(tk, saved.data(), saved.size(), "saved.3ds");
    Ftk3dsLoadDatabase(tk, in, db.get());
    ChunkNode3ds* kfData = KfBelow(tk, db->root.get(), Tag3ds::KFDATA);
    ASSERT_NE(kfData, nullptr);
    std::vector<std::pair<int16_t, int16_t>> idsAndParents;
    for (ChunkNode3ds* n = kfData->children.get(); n; n = n->next.get()) {
        // Only node chunks are taken, so any other chunk in the saved section doesn't shift the
        // list.
        if (IsKfNodeTag3ds(n->tag)) idsAndParents.emplace_back(KfNodeIdOf(tk, n), KfParentIdOf(tk, n));
    }
    // Kid's parent was 5 and is now 0, the fresh number of Root; Cam's was 7 and is now 1. Lost
    // had the unknown parent 40 and is saved with -1.
    EXPECT_EQ(idsAndParents, (std::vector<std::pair<int16_t, int16_t>>{{0, -1}, {1, 0}, {2, 1}, {3, -1}}));
}

// lib3ds, a peer reader, sees the hierarchy that the builders and the id pass write: nodes named by parent name
// in memory come out as a tree of numbered nodes.
TEST(KeyframerHierarchy, PeerReadsTheWrittenHierarchy)
{
    if (RunCommand("command -v 3dsdump") != 0) GTEST_SKIP() << "3dsdump (lib3ds) is not installed";
    TempFolder folder;
    {
        Toolkit3ds tk;
        auto db = std::make_unique<Database3ds>();
        Ftk3dsCreateDatabase(tk, db.get(), kDatabaseMesh3ds);
        ChunkNode3ds* kfData = nullptr;
        GetOrAddKfData3ds(tk, db->root.get(), &kfData);
        KeyHeader3ds keys[2]{};
        keys[1].frame = 10;
        keys[1].flags = 0x01;
        keys[1].tension = 0.5f;
        const Vertex3ds points[2] = {{1, 2, 3}, {4, 5, 6}};
        // Listed children first: the parent names resolve whatever the order of the nodes.
        const char* names[][2] = {{"GrandKid", "Kid"}, {"Root", nullptr}, {"Kid", "Root"}};
        for (const auto& name : names) {
            ChunkNode3ds* node = KfAddNode(tk, kfData, Tag3ds::OBJECT_NODE_TAG, name[0], name[1]);
            AllocChunkData3ds(tk, AddChildWithTag3ds(tk, Tag3ds::PIVOT, node));
            AddPositionTrack3ds(tk, 2, 0, keys, points, node);
        }
        Ftk3dsFile* out = Ftk3dsOpenFile(tk, folder.Disk("nodes.3ds").c_str(), "w");
        ASSERT_NE(out, nullptr);
        // ResolveParentIds3ds isn't called here, so the save itself has to turn the parent names
        // into numbers for the tree below to come out.
        Ftk3dsSaveDatabase(tk, out, db.get());
        EXPECT_EQ(tk.mErrorPending, 0);
        Ftk3dsCloseAllFiles(tk);
    }
    const std::string dump = Capture("3dsdump -n " + folder.Disk("nodes.3ds"));
    // Each level is indented by two more spaces, and the brackets are empty because no node has an
    // instance name. GrandKid was added first but must appear under Kid.
    EXPECT_NE(dump.find("  Root [] (Object)\n    Kid [] (Object)\n      GrandKid [] (Object)\n"), std::string::npos)
        << dump;
}

// The second node has no id chunk. Collecting numbers the nodes 0, 1, 2 by position and ignores
// the 4 and 8 in the file, so a missing id makes no difference.
TEST(KeyframerHierarchy, NodesWithoutIdsAreNumberedInListOrder)
{
    const std::string kf = KfNodeBytes(Tag3ds::OBJECT_NODE_TAG, 4, "A", -1) +
                           Chunk3ds(Tag3ds::OBJECT_NODE_TAG, Chunk3ds(Tag3ds::NODE_HDR, Text3ds("B") + Le16(0) +
                                                                                             Le16(0) + Le16(0))) +
                           KfNodeBytes(Tag3ds::SPOTLIGHT_NODE_TAG, 8, "C", 4);
    const std::string file = Chunk3ds(Tag3ds::M3DMAGIC, Chunk3ds(Tag3ds::KFDATA, kf));
    Toolkit3ds tk;
    auto db = std::make_unique<Database3ds>();
    Ftk3dsLoadDatabase(tk, Ftk3dsOpenMemory(tk, file.data(), file.size(), "memory.3ds"), db.get());
    // The list is emptied first, so the three entries counted below come from this one collection.
    DropKfNodeList3ds(tk);
    CollectKfNodes3ds(tk, db.get());
    ASSERT_EQ(tk.mKfNodes.size(), 3u);
    EXPECT_EQ(tk.mKfNodes[0].id, 0);
    EXPECT_EQ(tk.mKfNodes[1].id, 1);
    EXPECT_EQ(tk.mKfNodes[2].id, 2);
    // Collecting renumbers the nodes but leaves the parent as the file had it: 4 was A's number
    // there, while A's entry now has id 0.
    EXPECT_EQ(tk.mKfNodes[2].parent, 4);
    EXPECT_EQ(tk.mKfNodes[2].tag, Tag3ds::SPOTLIGHT_NODE_TAG);
    FreeKfNodeList3ds(tk);
}

TEST(KeyframerHierarchy, PrintsTheListAndTheTree)
{
    Toolkit3ds tk;
    const KfNodeEntry3ds entries[] = {
        {0, Tag3ds::OBJECT_NODE_TAG, "Root", std::string("I"), -1},
        {1, Tag3ds::OBJECT_NODE_TAG, "A", std::nullopt, 0},
        {2, Tag3ds::OBJECT_NODE_TAG, "B", std::nullopt, 0},
        {3, Tag3ds::CAMERA_NODE_TAG, "C", std::nullopt, 1},
    };
    // The printers work from the toolkit's list alone, so the entries are put there directly and
    // no database is needed.
    tk.mKfNodes.assign(std::begin(entries), std::end(entries));
    // The tree goes depth first, with one dash for each level: C is printed under A before B
    // follows. It shows the bare name Root, while the list below shows Root.I.
    EXPECT_EQ(KfCaptured([&](FILE* f) { PrintKfNodeTree3ds(tk, f); }), "Root\n-A\n--C\n-B\n");
    EXPECT_EQ(KfCaptured([&](FILE* f) { PrintKfNodeList3ds(tk, f); }),
              "ID:0\tName:Root.I\tParent:-1\nID:1\tName:A\tParent:0\nID:2\tName:B\tParent:0\nID:3\tName:C\tParent:1\n");

    // Parent numbers from a file may form a cycle: the printed branch stops instead of recursing forever.
    tk.mKfNodes[1].parent = 3;
    const std::string cycle = KfCaptured([&](FILE* f) { PrintKfNodeBranch3ds(tk, f, tk.mKfNodes[1], 1); });
    EXPECT_EQ(cycle.substr(0, 8), "-A\n--C\n-");
    // Only an upper limit is checked, so the exact depth at which the printer stops may change.
    EXPECT_LT(cycle.size(), 200u);
}

}  // namespace
