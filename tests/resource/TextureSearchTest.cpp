// The texture search: candidates around the object's folder, Windows paths
// and names without regard to case through the engine's file layer.

#include "resource/BaseObjectLoaderHandler.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

namespace {

using namespace Tessarine::TessarineResource;

TEST(TextureSearchTest, ParentFolders)
{
    EXPECT_EQ(GetParentFolder("\\a\\b\\c\\"), "\\a\\b\\");
    EXPECT_EQ(GetParentFolder("\\a\\"), "\\");
    EXPECT_EQ(GetParentFolder(""), "\\");
    EXPECT_EQ(GetParentFolder("a/b/"), "\\"); // forward slashes do not separate here
}

TEST(TextureSearchTest, CandidatesAroundTheObject)
{
    TessTest::TempFolder folder;
    folder.Write("proj/maps/wood.png", "x");
    folder.Write("proj/models/textures/bark.png", "x");
    folder.Write("proj/models/leaf.png", "x");
    folder.Write("proj/models/Stone.PNG", "x");
    folder.Write("top.png", "x");
    const std::string object = folder.Engine("proj/models/car.lwo");

    struct Case {
        const char* texture;
        std::string expected;
    };
    const Case cases[] = {
        {"maps\\wood.png", folder.Engine("proj/") + "maps\\wood.png"},                  // the object folder's parent
        {"leaf.png", folder.Engine("proj/models/") + "leaf.png"},                        // beside the object
        {"elsewhere\\bark.png", folder.Engine("proj/models/") + "textures\\bark.png"},  // by name in textures\.
        {"top.png", folder.Engine("") + "\\top.png"},                                    // farther up
        {"stone.png", folder.Engine("proj/models/") + "stone.png"},                      // without regard to case
        {"missing.png", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(FindTextureFile(c.texture, object), c.expected) << c.texture;

    // A prepared DDS file of the same name wins over the name as written.
    folder.Write("proj/models/leaf.dds", "x");
    EXPECT_EQ(ResolveTexturePath("leaf.png", object, ".dds"), folder.Engine("proj/models/") + "leaf.dds");
    EXPECT_EQ(ResolveTexturePath("leaf.png", object, ".asdasd"), folder.Engine("proj/models/") + "leaf.png");
    // A bare name is never a hit by itself.
    EXPECT_FALSE(IsResolvedFile("leaf.png"));
}

} // namespace
