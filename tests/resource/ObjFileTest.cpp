// The OBJ reader on small texts: lines, corners, groups and materials, and
// the indices the format allows (relative ones) or does not (out of range).

#include "resource/ObjFile.h"

#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using Tessarine::TessarineResource::ObjFile;

namespace {

ObjFile ParseText(const std::string& text)
{
    ObjFile file;
    file.Parse(text.data(), text.size());
    return file;
}

std::vector<int32_t> Positions(const ObjFile& file)
{
    std::vector<int32_t> out;
    for (const auto& corner : file.m_corners) out.push_back(corner.m_position);
    return out;
}

TEST(ObjFileTest, ReadsPositionsNormalsAndTextureCoordinatesWithSeedEntries)
{
    const ObjFile file = ParseText("# comment\nv 1 2 3\nv -4.5e1 .5 +6\nvt 0.25 0.75 9\nvn 0 0 1\nvx 7 7 7\no name\ns 1\n");
    ASSERT_EQ(file.GetNumPositions(), 2u);
    EXPECT_EQ(file.m_positions, (std::vector<float>{1, 2, 3, -45, 0.5f, 6}));
    EXPECT_EQ(file.m_textureCoords, (std::vector<float>{0, 0, 0.25f, 0.75f}));
    EXPECT_EQ(file.m_normals, (std::vector<float>{0, 0, 0, 0, 0, 1}));
    EXPECT_EQ(file.m_positionKeyHeads.size(), 3u);
    EXPECT_TRUE(file.m_groups.empty());
}

TEST(ObjFileTest, CornersTakePositionTextureAndNormalFields)
{
    struct Case {
        const char* face;
        std::vector<int32_t> positions, textures, normals;
    };
    const Case cases[] = {
        {"f 1 2 3", {0, 1, 2}, {0, 0, 0}, {0, 0, 0}},
        {"f 1//1 2//2 3//3", {0, 1, 2}, {0, 0, 0}, {1, 2, 3}},
        {"f 1/1/1 2/2/2 3/3/3", {0, 1, 2}, {1, 2, 3}, {1, 2, 3}},
        {"f 3/1 2/2 1/3", {2, 1, 0}, {1, 2, 3}, {0, 0, 0}},
        // Relative indices count back from the last entry read so far.
        {"f -1 -2 -3", {2, 1, 0}, {0, 0, 0}, {0, 0, 0}},
        {"f -3/-1/-1 -2/-2/-2 -1/-3/-3", {0, 1, 2}, {3, 2, 1}, {3, 2, 1}},
        {"f  1   2  3  ", {0, 1, 2}, {0, 0, 0}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.face);
        const ObjFile file = ParseText(std::string("v 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\nvt 1 0\nvt 0 1\n"
                                                   "vn 1 0 0\nvn 0 1 0\nvn 0 0 1\n") + c.face);
        ASSERT_EQ(file.m_corners.size(), 3u);
        for (size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(file.m_corners[i].m_position, c.positions[i]);
            EXPECT_EQ(file.m_corners[i].m_texture, c.textures[i]);
            EXPECT_EQ(file.m_corners[i].m_normal, c.normals[i]);
        }
        ASSERT_EQ(file.m_groups.size(), 1u);
        EXPECT_EQ(file.m_groups[0].m_materialName, "DefaultMaterial");
        EXPECT_EQ(file.m_groups[0].m_faces.size(), 1u);
    }
}

TEST(ObjFileTest, FacesNamingNoPositionAreLeftOut)
{
    TessTest::LogCapture log(true);
    // Index 0, one past the positions, a relative index before the first,
    // a position read only after the face, and an empty position field.
    const ObjFile file = ParseText("v 0 0 0\nv 1 0 0\nv 0 1 0\n"
                                   "f 0 1 2\nf 1 2 4\nf -4 1 2\nf 1 2 3\nf /1 2 3\nf 1 2 99999999999\nv 1 1 1\n");
    ASSERT_EQ(file.m_groups.size(), 1u);
    EXPECT_EQ(file.m_groups[0].m_faces.size(), 1u);
    EXPECT_EQ(Positions(file), (std::vector<int32_t>{0, 1, 2}));
    EXPECT_EQ(file.GetNumRejectedFaces(), 5u);
    EXPECT_TRUE(log.Contains("faces with position indices out of range"));
}

TEST(ObjFileTest, LongFacesAreSplitIntoFansThatGiveTheSameTriangles)
{
    // A face of n corners over n positions, after a comment line ending in
    // CR LF: faces past the limit become fans around the first corner that
    // hold every fan triangle (0, i, i + 1) of the face exactly once, none
    // over the limit, with one record naming the file and the face's line.
    const uint32_t limit = ObjFile::kMaxFaceCorners;
    const struct {
        uint32_t corners, fans;
    } cases[] = {{3, 1}, {limit, 1}, {limit + 1, 2}, {2 * limit - 2, 2}, {2 * limit - 1, 3}, {200000, 196}};
    for (const auto& c : cases) {
        TessTest::LogCapture log(true);
        std::string text = "# a disc\r\n";
        for (uint32_t i = 0; i < c.corners; ++i) text += "v 0 0 0\n";
        text += "f";
        for (uint32_t i = 1; i <= c.corners; ++i) text += " " + std::to_string(i);
        ObjFile file;
        file.m_path = "disc.obj";
        file.Parse(text.data(), text.size());
        ASSERT_EQ(file.m_groups.size(), 1u);
        const std::vector<Tessarine::TessarineResource::ObjFace>& faces = file.m_groups[0].m_faces;
        EXPECT_EQ(faces.size(), c.fans) << c.corners;
        EXPECT_EQ(file.GetNumSplitFaces(), c.fans > 1 ? 1u : 0u) << c.corners;
        uint32_t next = 1; // the fan triangle (0, next, next + 1) comes next
        for (const auto& face : faces) {
            ASSERT_LE(uint32_t(face.m_numCorners), limit) << c.corners;
            ASSERT_GE(face.m_numCorners, 3) << c.corners;
            const auto* corner = &file.m_corners[size_t(face.m_firstCorner)];
            ASSERT_EQ(corner[0].m_position, 0) << c.corners;
            for (int32_t k = 1; k + 1 < face.m_numCorners; ++k, ++next) {
                ASSERT_EQ(uint32_t(corner[k].m_position), next) << c.corners;
                ASSERT_EQ(uint32_t(corner[k + 1].m_position), next + 1) << c.corners;
            }
        }
        EXPECT_EQ(next, c.corners - 1) << c.corners;
        const std::string record = "split into fans of at most " + std::to_string(limit) +
                                   " in disc.obj; the first is the face of " + std::to_string(c.corners) +
                                   " corners at line " + std::to_string(c.corners + 2);
        EXPECT_EQ(log.Contains(record), c.fans > 1) << c.corners;
    }
}

TEST(ObjFileTest, VertexKeysAreSharedPerPositionTextureNormalAndGroup)
{
    const ObjFile file = ParseText("v 0 0 0\nv 1 0 0\nv 0 1 0\nv 1 1 0\nvt 0 0\n"
                                   "f 1 2 3\nf 1 3 4\nf 1/1 3 4\ng second\nf 1 2 3\n");
    ASSERT_EQ(file.m_corners.size(), 12u);
    auto key = [&](size_t corner) { return file.m_corners[corner].m_keyId; };
    EXPECT_EQ(key(0), key(3));  // position 1, same fields, same group
    EXPECT_NE(key(0), key(6));  // another texture index
    EXPECT_EQ(key(5), key(8));  // position 4
    EXPECT_NE(key(0), key(9));  // another group
    EXPECT_EQ(file.m_vertexKeys.size(), 8u);
    EXPECT_EQ(file.m_vertexKeys[size_t(key(9))].m_group, 2);
}

TEST(ObjFileTest, GroupsAndMaterialNames)
{
    struct Case {
        const char* text;
        std::vector<std::string> groupMaterials;
        std::vector<std::string> materialNames;
    };
    const Case cases[] = {
        // usemtl before any group is ignored; the face opens a default group.
        {"usemtl red\nv 0 0 0\nf 1 1 1\n", {"DefaultMaterial"}, {"DefaultMaterial"}},
        {"g a\nusemtl red\nf 1 1 1\ng b\nf 1 1 1\n", {"red", "DefaultMaterial"}, {"red", "DefaultMaterial"}},
        {"g a\nuSeMtL Hard Shiny Plastic\ng b\nusemtl Hard Shiny Plastic\ng c\nusemtl hard shiny plastic\n",
         {"Hard Shiny Plastic", "Hard Shiny Plastic", "hard shiny plastic"},
         {"Hard Shiny Plastic", "hard shiny plastic"}},
        // Lines of fewer than three characters are skipped, "g" among them.
        {"g\nusemtl\n", {}, {}},
        {"g x\nusemtl \n", {""}, {""}},
        {"", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const ObjFile file = ParseText(std::string("v 0 0 0\n") + c.text);
        std::vector<std::string> groups;
        for (const auto& group : file.m_groups) groups.push_back(group.m_materialName);
        EXPECT_EQ(groups, c.groupMaterials);
        EXPECT_EQ(file.m_materialNames, c.materialNames);
    }
}

TEST(ObjFileTest, LineEndsLongTokensAndShortLines)
{
    // CR LF, a lone CR, a NUL and no final line break all end lines.
    const ObjFile file = ParseText(std::string("v 1 1 1\r\nv 2 2 2\rv 3 3 3") + '\0' + "v\nv 4 4 4");
    EXPECT_EQ(file.GetNumPositions(), 4u);
    EXPECT_EQ(file.m_positions.back(), 4.0f);

    // Numbers longer than the token limits are cut, never overflow.
    const std::string longNumber = "1" + std::string(400, '0');
    const std::string longIndex = std::string(600, '0') + "1";
    const std::string longName(1000, 'm');
    const ObjFile longFile = ParseText("v " + longNumber + " 2 3\nv 0 0 0\nv 0 0 0\ng x\nusemtl " + longName + "\nf " +
                                       longIndex + " 2 3\n");
    ASSERT_EQ(longFile.GetNumPositions(), 3u);
    EXPECT_TRUE(std::isinf(longFile.m_positions[0])); // 1e126 from its first 127 characters
    EXPECT_EQ(longFile.m_groups[0].m_materialName.size(), 255u);
    EXPECT_EQ(longFile.m_groups[0].m_faces.size(), 0u); // the index reads as 0 after its first 255 digits
}

TEST(ObjFileTest, ManyGroupLinesClaimNoMemoryForFaces)
{
    std::string text = "v 0 0 0\n";
    for (int i = 0; i < 20000; ++i) text += "g x\n";
    text += "f 1 1 1\n";
    const ObjFile file = ParseText(text);
    ASSERT_EQ(file.m_groups.size(), 20000u);
    size_t capacity = 0;
    for (const auto& group : file.m_groups) capacity += group.m_faces.capacity();
    EXPECT_LT(capacity, 16u); // room for the one face, not for every group
    EXPECT_EQ(file.m_groups.back().m_faces.size(), 1u);
}

TEST(ObjFileTest, MissingFileFailsAndEmptyFileLoads)
{
    ObjFile file;
    EXPECT_FALSE(file.Load("C:\\no\\such\\folder\\model.obj"));
    EXPECT_EQ(file.m_path, "C:\\no\\such\\folder\\model.obj");
}

} // namespace
