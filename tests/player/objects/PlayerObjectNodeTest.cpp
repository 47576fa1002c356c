// A 3D object node in a played document: the project archive carries an OBJ
// model of Debian's assimp test models and a document whose object resource
// names it; the node, a child of the layer's root, shows it scaled, moved
// and flattened in depth in front of the root's perspective camera (10
// units back, zoom 3.2, so a flat model at depth d is scaled by 3.2 / (10 +
// d) onto the frame's height). The frame's covered pixels, read by
// ImageMagick, match a CPU rasterisation of the model's faces, each tested
// as a polygon so the engine's triangulation is not assumed. An SVG drawing
// is played the same way, against the triangles our SVG reader makes of it.
#include "PlayerTestSupport.h"

#include "resource/SVGLoader.h"

#include "support/NoDisplay.h"
#include "support/Shell.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

using namespace TessTest;

namespace {

constexpr int kWidth = 128;
constexpr float kZoom = 3.2f;
constexpr float kDistance = 10.0f + 0.5f; // the camera's distance plus the node's depth
const std::string kModels = "/usr/share/assimp/models/OBJ/";

// The positions and faces of an OBJ file (indices from 0).
struct ObjModel {
    std::vector<std::array<float, 3>> points;
    std::vector<std::vector<int>> faces;
};

ObjModel ReadObj(const std::string& text)
{
    ObjModel model;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string kind;
        words >> kind;
        if (kind == "v") {
            std::array<float, 3> p{};
            words >> p[0] >> p[1] >> p[2];
            model.points.push_back(p);
        } else if (kind == "f") {
            std::vector<int> face;
            std::string corner;
            while (words >> corner) {
                const int index = std::stoi(corner.substr(0, corner.find('/')));
                face.push_back(index < 0 ? int(model.points.size()) + index : index - 1);
            }
            if (face.size() >= 3) model.faces.push_back(face);
        }
    }
    return model;
}

// Pixels of a width x height frame whose centre lies inside some face
// (non-zero winding), the face placed at x * scale + offset, y * scale +
// offset and seen through the camera.
size_t Rasterise(const ObjModel& model, float scale, const float offset[2], int width, int height)
{
    const float aspect = float(width) / float(height);
    const float toClip[2] = {kZoom / (kDistance * aspect), kZoom / kDistance};
    std::vector<bool> covered(size_t(width) * size_t(height), false);
    for (const auto& face : model.faces) {
        std::vector<std::array<float, 2>> q;
        float lo[2] = {1e9f, 1e9f}, hi[2] = {-1e9f, -1e9f};
        for (int index : face) {
            const auto& p = model.points[size_t(index)];
            q.push_back({(p[0] * scale + offset[0]) * toClip[0], (p[1] * scale + offset[1]) * toClip[1]});
            for (int k = 0; k < 2; ++k) {
                lo[k] = std::min(lo[k], q.back()[k]);
                hi[k] = std::max(hi[k], q.back()[k]);
            }
        }
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const float px = (float(x) + 0.5f) / (float(width) / 2.0f) - 1.0f;
                const float py = 1.0f - (float(y) + 0.5f) / (float(height) / 2.0f);
                if (px < lo[0] || px > hi[0] || py < lo[1] || py > hi[1]) continue;
                int winding = 0;
                for (size_t i = 0; i < q.size(); ++i) {
                    const auto& a = q[i];
                    const auto& b = q[(i + 1) % q.size()];
                    const float side = (b[0] - a[0]) * (py - a[1]) - (px - a[0]) * (b[1] - a[1]);
                    if (a[1] <= py && b[1] > py && side > 0) ++winding;
                    if (a[1] > py && b[1] <= py && side < 0) --winding;
                }
                if (winding != 0) covered[size_t(y) * size_t(width) + size_t(x)] = true;
            }
    }
    return size_t(std::count(covered.begin(), covered.end(), true));
}

class PlayerObjectNodePeerGpuTest : public ::testing::Test {
protected:
    // Plays the document with the model packed beside it; the frame's path
    // ("" when the program failed or wrote none).
    std::string Play(const std::string& name, const std::string& document, const std::string& modelFile)
    {
        return PlayFiles(name, document, {{modelFile, ReadFile(kModels + modelFile)}});
    }
    // The same with the given files packed beside the document.
    std::string PlayFiles(const std::string& name, const std::string& document,
                          std::vector<std::pair<std::string, std::string>> files)
    {
        files.insert(files.begin(), {"Tessarine.script", document});
        const std::string archive = ZipPlayerProject(m_folder, name + ".zip", files);
        const std::string out = "out-" + name;
        m_output = ShellOutput("env -u DISPLAY -u WAYLAND_DISPLAY " + TessTest::PlayerProgram()
                               + " +nosetup 1 +document " + ShellQuote(archive) + " +automatedtesting 2 "
                               + ShellQuote(m_folder.Disk(out)) + " +width " + std::to_string(kWidth) + " +height "
                               + std::to_string(kWidth) + " 2>&1; echo \"exit=$?\"");
        if (m_output.find("exit=0") == std::string::npos || !m_folder.Exists(out + "/" + name + ".png")) return "";
        return m_folder.Disk(out + "/" + name + ".png");
    }
    // The frame's size and its pixels that are not the magenta background.
    static size_t CoveredPixels(const std::string& png, int& width, int& height)
    {
        const std::string text = ShellOutput("convert " + ShellQuote(png) + " -depth 8 txt:-");
        std::istringstream lines(text);
        std::string line;
        size_t covered = 0;
        width = height = 0;
        while (std::getline(lines, line)) {
            if (line.empty() || line[0] == '#') continue;
            int x = 0, y = 0;
            if (std::sscanf(line.c_str(), "%d,%d:", &x, &y) != 2) continue;
            width = std::max(width, x + 1);
            height = std::max(height, y + 1);
            if (line.find("#FF00FF") == std::string::npos) ++covered;
        }
        return covered;
    }

    NoDisplay m_noDisplay;
    TempFolder m_folder;
    std::string m_output;
};

TEST_F(PlayerObjectNodePeerGpuTest, AnObjModelRendersAsItsFacesCoverTheFrame)
{
    const std::string document = ReadFile(TessTest::TestDataDir() + "/fwdfx/object-node.script");
    for (const char* file : {"spider.obj", "WusonOBJ.obj"}) {
        SCOPED_TRACE(file);
        const ObjModel model = ReadObj(ReadFile(kModels + file));
        ASSERT_FALSE(model.faces.empty());
        // Centred, its height about 80% of the frame's.
        float lo[3] = {1e9f, 1e9f, 1e9f}, hi[3] = {-1e9f, -1e9f, -1e9f};
        for (const auto& p : model.points)
            for (int k = 0; k < 3; ++k) {
                lo[k] = std::min(lo[k], p[k]);
                hi[k] = std::max(hi[k], p[k]);
            }
        const float scale = 0.8f * 2.0f * (kDistance / kZoom) / std::max(hi[0] - lo[0], hi[1] - lo[1]);
        const float offset[2] = {-0.5f * (lo[0] + hi[0]) * scale, -0.5f * (lo[1] + hi[1]) * scale};
        std::string text = ReplaceAll(document, "@MODEL@", file);
        text = ReplaceAll(text, "@X@", std::to_string(offset[0]));
        text = ReplaceAll(text, "@Y@", std::to_string(offset[1]));
        text = ReplaceAll(text, "@SZ@", std::to_string(scale * 0.01f));
        text = ReplaceAll(text, "@S@", std::to_string(scale));

        const std::string png = Play(std::string(file, std::strlen(file) - 4), text, file);
        ASSERT_FALSE(png.empty()) << m_output;
        EXPECT_EQ(m_output.find("ERROR"), std::string::npos) << m_output;
        int width = 0, height = 0;
        const size_t drawn = CoveredPixels(png, width, height);
        ASSERT_EQ(width, kWidth);
        const size_t expected = Rasterise(model, scale, offset, width, height);
        EXPECT_GT(expected, 500u);
        // Edge pixels may fall either way between the two rasterisers.
        EXPECT_NEAR(double(drawn), double(expected), std::max(8.0, 0.03 * double(expected)));
    }
}

TEST_F(PlayerObjectNodePeerGpuTest, AnSvgDrawingRendersAsItsTrianglesCoverTheFrame)
{
    // A filled rectangle and circle, and a stroked line: the object holds
    // the drawing's fill and stroke triangles, centred on the mean of their
    // vertices at 100 pixels to the unit, y up.
    const std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"200\" height=\"120\">"
                            "<rect x=\"0\" y=\"0\" width=\"100\" height=\"60\" fill=\"red\"/>"
                            "<circle cx=\"150\" cy=\"60\" r=\"40\" fill=\"lime\"/>"
                            "<polyline points=\"10,110 60,90 110,110\" fill=\"none\" stroke=\"blue\" stroke-width=\"4\"/>"
                            "</svg>";
    Tessarine::TessarineResource::SVGLoader loader;
    loader.LoadFromMemory(svg.data(), svg.size());
    const int32_t numVertices = loader.m_vertices.GetCount();
    ASSERT_GT(numVertices, 0);
    double cx = 0.0, cy = 0.0;
    for (int32_t v = 0; v < numVertices; ++v) {
        cx += loader.m_vertices[v].x;
        cy += loader.m_vertices[v].y;
    }
    cx /= numVertices;
    cy /= numVertices;
    ObjModel model;
    for (int32_t v = 0; v < numVertices; ++v)
        model.points.push_back({float((loader.m_vertices[v].x - cx) * 0.01), float((cy - loader.m_vertices[v].y) * 0.01), 0.0f});
    for (int32_t t = 0; t < loader.m_triangles.GetCount(); ++t) {
        const auto& indices = loader.m_triangles[t].indices;
        model.faces.push_back({indices[0], indices[1], indices[2]});
    }

    const float scale = 0.8f * 2.0f * (kDistance / kZoom) / 2.0f; // the drawing is 2 units wide
    const float offset[2] = {0.0f, 0.0f};
    std::string text = ReadFile(TessTest::TestDataDir() + "/fwdfx/object-node.script");
    text = ReplaceAll(text, "@MODEL@", "drawing.svg");
    text = ReplaceAll(text, "@X@", "0");
    text = ReplaceAll(text, "@Y@", "0");
    text = ReplaceAll(text, "@SZ@", std::to_string(scale * 0.01f));
    text = ReplaceAll(text, "@S@", std::to_string(scale));
    const std::string png = PlayFiles("drawing", text, {{"drawing.svg", svg}});
    ASSERT_FALSE(png.empty()) << m_output;
    EXPECT_EQ(m_output.find("ERROR"), std::string::npos) << m_output;
    int width = 0, height = 0;
    const size_t drawn = CoveredPixels(png, width, height);
    const size_t expected = Rasterise(model, scale, offset, width, height);
    EXPECT_GT(expected, 1000u);
    EXPECT_NEAR(double(drawn), double(expected), std::max(8.0, 0.03 * double(expected)));
}

} // namespace
