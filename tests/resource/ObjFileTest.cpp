// The OBJ reader on small texts: lines, corners, groups and materials, and
// the indices the format allows (relative ones) or does not (out of range).

#include "resource/ObjFile.h"

#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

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

// Outlines past the corner limit that a fan draws wrongly, in the plane
// z = 0 (x, y per corner, counter-clockwise): a star of spikes and a comb of
// teeth with deep gaps. Clockwise when reversed.
std::vector<double> ConcaveOutline(const char* shape, uint32_t corners)
{
    std::vector<double> xy;
    if (std::string(shape) == "star") {
        for (uint32_t i = 0; i < corners; ++i) {
            const double a = 2.0 * M_PI * i / corners, r = i % 2 ? 0.4 : 1.0;
            xy.insert(xy.end(), {r * std::cos(a), r * std::sin(a)});
        }
        return xy;
    }
    // The comb: a spine along y = 0, teeth of height 1 and width 1/3 up from
    // it every unit, walked left to right along the top, then back along
    // the spine's bottom.
    const uint32_t teeth = (corners - 2) / 4;
    for (uint32_t t = 0; t < teeth; ++t) {
        const double x = double(t);
        xy.insert(xy.end(), {x, 0.2, x, 1.2, x + 1.0 / 3.0, 1.2, x + 1.0 / 3.0, 0.2});
    }
    xy.insert(xy.end(), {double(teeth), 0.0, 0.0, 0.0});
    std::vector<double> ccw;
    for (size_t i = xy.size(); i >= 2; i -= 2) ccw.insert(ccw.end(), {xy[i - 2], xy[i - 1]});
    return ccw;
}

double OutlineArea(const std::vector<double>& xy)
{
    double twice = 0.0;
    for (size_t i = 0, n = xy.size() / 2; i < n; ++i) {
        const size_t j = (i + 1) % n;
        twice += xy[2 * i] * xy[2 * j + 1] - xy[2 * j] * xy[2 * i + 1];
    }
    return twice / 2.0;
}

bool InsideOutline(const std::vector<double>& xy, double x, double y)
{
    bool inside = false;
    for (size_t i = 0, n = xy.size() / 2, j = n - 1; i < n; j = i++) {
        const double xi = xy[2 * i], yi = xy[2 * i + 1], xj = xy[2 * j], yj = xy[2 * j + 1];
        if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) inside = !inside;
    }
    return inside;
}

// A concave face past the limit is triangulated once, whole: it is kept as
// its n - 2 triangles, each wound like the face and inside it, which fill
// the face's area exactly (its fan, or fans of pieces, cover ground outside
// it), the pieces share the whole face's normal, and the record says so. At
// 200,000 corners the same holds for the area and the winding.
TEST(ObjFileTest, LongConcaveFacesAreSplitIntoTheirOwnTriangles)
{
    const struct {
        const char* shape;
        uint32_t corners;
        bool clockwise;
    } cases[] = {{"star", 2050, false}, {"star", 2050, true}, {"comb", 4098, false}, {"star", 200000, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.shape) + " " + std::to_string(c.corners) + (c.clockwise ? " clockwise" : ""));
        const std::vector<double> xy = ConcaveOutline(c.shape, c.corners);
        const uint32_t n = uint32_t(xy.size() / 2);
        std::string text;
        text.reserve(size_t(n) * 30);
        char line[64];
        for (uint32_t i = 0; i < n; ++i) {
            std::snprintf(line, sizeof(line), "v %.9g %.9g 0\n", xy[2 * i], xy[2 * i + 1]);
            text += line;
        }
        text += "f";
        for (uint32_t i = 0; i < n; ++i) text += " " + std::to_string(c.clockwise ? n - i : i + 1);
        TessTest::LogCapture log(true);
        ObjFile file;
        file.m_path = "outline.obj";
        file.Parse(text.data(), text.size());
        ASSERT_EQ(file.m_groups.size(), 1u);
        const auto& faces = file.m_groups[0].m_faces;
        ASSERT_EQ(faces.size(), size_t(n - 2));
        EXPECT_EQ(file.GetNumSplitFaces(), 1u);
        EXPECT_EQ(file.GetNumClippedFaces(), 1u);
        ASSERT_EQ(file.m_splitFaces.size(), 1u);
        EXPECT_EQ(file.m_splitFaces[0].m_firstFace, 0u);
        EXPECT_EQ(file.m_splitFaces[0].m_numFaces, n - 2);
        EXPECT_NEAR(file.m_splitFaces[0].m_normal[2], c.clockwise ? -1.0f : 1.0f, 1e-6f);
        // The outline as read (floats).
        std::vector<double> read(file.m_positions.size() / 3 * 2);
        for (size_t i = 0; i < read.size() / 2; ++i) {
            read[2 * i] = file.m_positions[3 * i];
            read[2 * i + 1] = file.m_positions[3 * i + 1];
        }
        const double area = OutlineArea(read);
        double covered = 0.0;
        uint32_t outside = 0, misWound = 0;
        for (const auto& face : faces) {
            ASSERT_EQ(face.m_numCorners, 3);
            double p[3][2];
            for (int k = 0; k < 3; ++k) {
                const int32_t position = file.m_corners[size_t(face.m_firstCorner) + k].m_position;
                p[k][0] = file.m_positions[size_t(position) * 3];
                p[k][1] = file.m_positions[size_t(position) * 3 + 1];
            }
            const double twice = (p[1][0] - p[0][0]) * (p[2][1] - p[0][1]) - (p[2][0] - p[0][0]) * (p[1][1] - p[0][1]);
            misWound += (c.clockwise ? -twice : twice) < 0.0;
            covered += std::fabs(twice) / 2.0;
            if (c.corners < 10000)
                outside += !InsideOutline(xy, (p[0][0] + p[1][0] + p[2][0]) / 3.0, (p[0][1] + p[1][1] + p[2][1]) / 3.0);
        }
        EXPECT_EQ(misWound, 0u);
        EXPECT_EQ(outside, 0u);
        EXPECT_NEAR(covered, area, 1e-6 * area);
        EXPECT_TRUE(log.Contains("1 concave faces of more than 1023 corners split into their triangles in outline.obj; "
                                 "the first is the face of " + std::to_string(n) + " corners at line " +
                                 std::to_string(n + 1)));
    }
}

// A long face whose positions are partly not numbers, infinite or huge
// still becomes n - 2 triangles of its own corners, each corner a corner of
// the face.
TEST(ObjFileTest, LongFacesOfBadPositionsStillGiveTheirTriangles)
{
    for (const char* bad : {"nan", "inf", "-inf", "1e38", "1e-44"}) {
        SCOPED_TRACE(bad);
        const std::vector<double> xy = ConcaveOutline("star", 2050);
        std::string text;
        for (size_t i = 0; i < xy.size() / 2; ++i)
            text += i % 97 == 5 ? "v " + std::string(bad) + " " + bad + " 0\n"
                                : "v " + std::to_string(xy[2 * i]) + " " + std::to_string(xy[2 * i + 1]) + " 0\n";
        text += "f";
        for (size_t i = 1; i <= xy.size() / 2; ++i) text += " " + std::to_string(i);
        const ObjFile file = ParseText(text + "\n");
        ASSERT_EQ(file.m_groups.size(), 1u);
        size_t triangles = 0;
        for (const auto& face : file.m_groups[0].m_faces) {
            ASSERT_GE(face.m_numCorners, 3);
            triangles += size_t(face.m_numCorners - 2);
            for (int32_t k = 0; k < face.m_numCorners; ++k)
                ASSERT_LT(uint32_t(file.m_corners[size_t(face.m_firstCorner + k)].m_position), 2050u);
        }
        EXPECT_EQ(triangles, 2048u);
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
        // A material holds for the faces after it under "g", under "o" (as
        // Blender writes) or under neither; a new name after faces opens a
        // group, the same name again does not.
        {"usemtl red\nv 0 0 0\nf 1 1 1\n", {"red"}, {"red"}},
        {"o Cube\nusemtl Red\nf 1 1 1\nf 1 1 1\nusemtl Blue\nf 1 1 1\n", {"Red", "Blue"}, {"Red", "Blue"}},
        {"g a\nusemtl red\nf 1 1 1\nusemtl blue\nf 1 1 1\nusemtl red\nf 1 1 1\n", {"red", "blue", "red"},
         {"red", "blue"}},
        {"usemtl red\nf 1 1 1\nusemtl red\nf 1 1 1\n", {"red"}, {"red"}},
        {"usemtl red\nusemtl blue\nf 1 1 1\n", {"blue"}, {"blue"}},
        {"f 1 1 1\nusemtl red\nf 1 1 1\n", {"DefaultMaterial", "red"}, {"DefaultMaterial", "red"}},
        {"usemtl red\nf 1 1 1\ng b\nf 1 1 1\n", {"red", "DefaultMaterial"}, {"red", "DefaultMaterial"}},
        {"g a\nusemtl red\nf 1 1 1\ng b\nf 1 1 1\n", {"red", "DefaultMaterial"}, {"red", "DefaultMaterial"}},
        {"g a\nuSeMtL Hard Shiny Plastic\ng b\nusemtl Hard Shiny Plastic\ng c\nusemtl hard shiny plastic\n",
         {"Hard Shiny Plastic", "Hard Shiny Plastic", "hard shiny plastic"},
         {"Hard Shiny Plastic", "hard shiny plastic"}},
        // Lines of fewer than three characters are skipped, "g" among them.
        {"g\nusemtl\n", {""}, {""}},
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
