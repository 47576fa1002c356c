// A whole scene from the library read by the independent Python reader
// (tests/tools/c4d_document.py): the document's chunk tree and its values;
// the Python writer's rewrite is byte for byte the library's file, and the
// library reads it and writes the same bytes again.

#include "WholeScene.h"

#include "support/ScopedEnv.h"
#include "support/Shell.h"
#include "support/TempFolder.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

using namespace C4DDocumentTest;

namespace
{

} // namespace

TEST(C4DWholeScenePeer, LibrarySceneReadsInPythonAndRewritesIdentically)
{
    // The time zone, clock and GUIDs are fixed before the document is made, so that the saved date
    // and the bytes can be compared. The scopes last to the end of the test, because the final
    // save has to match the first one.
    TessTest::ScopedEnv zone("TZ", "UTC");
    FixedClockScope clock;
    FixedGuidScope guids;
    TessTest::TempFolder folder;
    BaseDocument document;
    FillWholeScene(document);
    const Bytes bytes = SaveDocument(document);
    ASSERT_FALSE(bytes.empty());
    const std::string path = folder.Disk("scene.c4d");
    TessTest::WriteBytes(path, bytes);

    const std::string tools = "/usr/bin/python3 " + TessTest::SourceDir() + "/tests/tools/";
    // The expected text spells out what FillWholeScene sets, so a change there needs the matching
    // line changed here. The saved date is 2440588 + 20513 = 2461101, and the fraction .4375 is
    // 10.5 of 24 hours.
    const std::string summary = TessTest::ShellOutput(tools + "c4d_document.py summary " + TessTest::ShellQuote(path));
    // 2026-03-01 is day 20513 after 1970-01-01, day number 2440588.
    const std::string expected =
            "container version 13000\n"
            "header 14034 caches 0 preview 0\n"
            "chunks 110024:2 110050:7 110069:2 110308:0 110107:0 110134:0 110106:0 110123:0 110015:4 110059:12\n"
            "info writer RURAZUR Uvore D6.0 - Commandline Example id 200000219 author Ada saved 2461101.4375\n"
            "prefs fps 25 min 0/1 max 10/1 sub 0/1 3/1 flags 11110 real 1\n"
            "record time 0/1 mode 11 tool 12574 axes 1110111011101110 active 200000088 stored 1 flags 001010000000\n"
            "material 5703 Mat\n"
            "object 5154 Group tags \n"
            "  object 1001091 Cube tags 5600: 5604: 5671:Map 5711: 5682: 5673:Top\n"
            "object 5154 Camera tags \n"
            "layer Geometry VRMLGDEA 11101111 color 1 0.5 0.25 S 0 1010 1\n"
            "  layer Hidden VRMLGDEA 01101111 color 1 1 1 S 0 1010 1\n"
            "layer Lights VRMLGDEA 11101111 color 1 1 1 S 1 1010 1\n"
            "render My Render Settings width 1280 entries 137 videoposts 1036:Glow:1 multipasses 1:1 extra 0\n"
            "profile level 2 extra 0 bytes 664 icc 664 acsp\n"
            "viewpanel 110306 views 0\n";
    EXPECT_EQ(summary, expected);

    const std::string rewritten = folder.Disk("python.c4d");
    // The exit status is checked before the file is read, so a script that failed is not mistaken
    // for a difference in the bytes.
    ASSERT_EQ(TessTest::ShellStatus(tools + "c4d_hyperfile.py rewrite " + TessTest::ShellQuote(path) + " " +
                                    TessTest::ShellQuote(rewritten)),
              0);
    const Bytes python = TessTest::ReadBytes(rewritten);
    EXPECT_EQ(python, bytes);

    BaseDocument again;
    int32_t error = 0;
    ASSERT_TRUE(LoadDocument(again, python, &error)) << error;
    // Children are not counted: the nested layer and the cube are reached through their parents.
    ASSERT_EQ(again.GetLayers()->GetCount(), 2);
    ASSERT_EQ(again.GetObjects()->GetCount(), 2);
    ASSERT_EQ(again.GetMaterials()->GetCount(), 1);
    // The first object is the null, and its first child is the cube.
    auto* cube = static_cast<BaseObject*>(again.GetFirstObject())->GetDown();
    ASSERT_NE(cube, nullptr);
    auto* points = static_cast<PointTag*>(cube->FindTag(kTagPoint));
    ASSERT_NE(points, nullptr);
    ASSERT_EQ(points->GetCount(), 8);
    // Point 7 has all three low bits set, so its z is on the positive side.
    EXPECT_EQ(points->GetPoints()[7].z, 100.0);
    auto* weights = static_cast<VertexMapTag*>(cube->FindTag(kTagVertexMap));
    ASSERT_NE(weights, nullptr);
    EXPECT_EQ(weights->GetWeights()[4], 0.5f);
    // The bytes can match only if loading kept everything the first save wrote, including what the
    // checks above do not look at.
    EXPECT_EQ(SaveDocument(again), bytes);
}
