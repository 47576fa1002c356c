// The LightWave object reader on small files made with the engine's own LWO
// writer: chunk structure, derived values, surfaces and textures, and input
// that names points, polygons or tags the file does not have.

#include "LwoFixture.h"

#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace Tessarine::TessarineResource;
using namespace TessTest;

TEST(LwoReaderTest, LayersPointsPolygonsAndDerivedValues)
{
    auto object = Read(MakeFile([](LwoChunkWriter& w) {
        Tags(w, {"Body"});
        Square(w);
        Polygons(w, "FACE", {{0, 1, 2, 3}, {0, 2}});
        Points(w, {5, 5, 5, 6, 5, 5, 6, 6, 5});
        // Indices of the second list refer to the points just read.
        Polygons(w, "FACE", {{0, 1, 2}});
        SurfaceTags(w, {{0, 0}});
    }));
    ASSERT_TRUE(object);
    ASSERT_EQ(object->m_layers.size(), 1u); // no LAYR: one layer holds everything
    const LwoLayer& layer = *object->m_layers[0];
    EXPECT_EQ(layer.m_parent, -1);
    ASSERT_EQ(layer.m_points.size(), 7u);
    ASSERT_EQ(layer.m_polygons.m_polygons.size(), 3u);
    ASSERT_EQ(layer.m_polygons.m_chunks.size(), 2u);
    const LwoPolygon& third = layer.m_polygons.m_polygons[2];
    EXPECT_EQ(layer.m_polygons.m_vertices[third.m_firstVertex].m_point, 4u);
    EXPECT_EQ(layer.m_polygons.m_vertices[third.m_firstVertex + 2].m_point, 6u);

    // Box recomputed from the points when the file has none.
    const float box[6] = {0, 0, 0, 6, 6, 5};
    for (int k = 0; k < 6; ++k) EXPECT_FLOAT_EQ(layer.m_bounds[k], box[k]);

    // Quad normal along +z; the two-point polygon and its vertices keep zero.
    const LwoPolygon& quad = layer.m_polygons.m_polygons[0];
    EXPECT_FLOAT_EQ(quad.m_normal[2], 1.0f);
    const LwoPolygon& line = layer.m_polygons.m_polygons[1];
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(line.m_normal[k], 0.0f);
        EXPECT_EQ(layer.m_polygons.m_vertices[line.m_firstVertex].m_normal[k], 0.0f);
    }
    // Point 0 is used by the quad and by the line.
    EXPECT_EQ(layer.m_points[0].m_polygons, (std::vector<uint32_t>{0, 1}));

    // The tag without SURF chunk got a default surface, named after the file.
    ASSERT_EQ(object->m_surfaces.size(), 1u);
    EXPECT_EQ(object->m_surfaces[0]->m_name, "ship.Body");
    EXPECT_EQ(quad.m_surface, object->m_surfaces[0].get());
}

TEST(LwoReaderTest, LayerChunksAndBoundingBox)
{
    auto object = Read(MakeFile([](LwoChunkWriter& w) {
        Layer(w, 0, "first");
        Square(w);
        w.BeginChunk(Id("BBOX"));
        for (float v : {-9.0f, -9.0f, -9.0f, -8.0f, -8.0f, -8.0f}) w.WriteF4(v); // need not enclose the points
        w.EndChunk();
        w.BeginChunk(Id("LAYR"));
        w.WriteU2(3);
        w.WriteU2(1);
        for (int k = 0; k < 3; ++k) w.WriteF4(2.0f);
        w.WriteS0("child");
        w.WriteU2(0);
        w.EndChunk();
        Points(w, {1, 2, 3});
    }));
    ASSERT_EQ(object->m_layers.size(), 2u);
    EXPECT_EQ(object->m_layers[0]->m_name, "first");
    EXPECT_EQ(object->m_layers[0]->m_bounds[0], -9.0f);
    EXPECT_EQ(object->m_layers[0]->m_pivot[1], 0.5f);
    EXPECT_EQ(object->m_layers[1]->m_name, "child");
    EXPECT_EQ(object->m_layers[1]->m_number, 3);
    EXPECT_EQ(object->m_layers[1]->m_parent, 0);
    EXPECT_EQ(object->m_layers[1]->m_points.size(), 1u);
}

TEST(LwoReaderTest, EnvelopeKeysAndSpans)
{
    auto object = Read(MakeFile([](LwoChunkWriter& w) {
        w.BeginChunk(Id("ENVL"));
        w.WriteVX(7);
        // Sub-chunks have two-byte sizes.
        auto key = [&](float time, float value) {
            w.WriteU4(Id("KEY "));
            w.WriteU2(8);
            w.WriteF4(time);
            w.WriteF4(value);
        };
        auto span = [&](const char(&shape)[5], std::initializer_list<float> parameters) {
            w.WriteU4(Id("SPAN"));
            w.WriteU2(uint32_t(4 + 4 * parameters.size()));
            w.WriteU4(Id(shape));
            for (float p : parameters) w.WriteF4(p);
        };
        span("STEP", {}); // before any key: ignored
        key(2.0f, 20.0f);
        span("TCB ", {0.1f, 0.2f, 0.3f});
        key(1.0f, 10.0f);
        span("BEZ2", {1, 2, 3, 4});
        key(2.0f, 21.0f); // same time: after the first
        span("LINE", {});
        w.WriteU4(Id("POST"));
        w.WriteU2(2);
        w.WriteU2(3);
        w.EndChunk();
    }));
    ASSERT_EQ(object->m_envelopes.size(), 1u);
    const LwoEnvelope& envelope = *object->m_envelopes[0];
    EXPECT_EQ(envelope.m_index, 7u);
    EXPECT_EQ(envelope.m_post, 3u);
    ASSERT_EQ(envelope.m_keys.size(), 3u);
    struct Expected {
        float time, value;
        uint32_t shape;
    };
    const Expected expected[] = {{1.0f, 10.0f, 2}, {2.0f, 20.0f, 0}, {2.0f, 21.0f, 3}};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(envelope.m_keys[i].m_time, expected[i].time);
        EXPECT_EQ(envelope.m_keys[i].m_value, expected[i].value);
        EXPECT_EQ(envelope.m_keys[i].m_shape, expected[i].shape);
    }
    EXPECT_FLOAT_EQ(envelope.m_keys[1].m_continuity, 0.2f);
    EXPECT_EQ(envelope.m_keys[0].m_parameters[3], 4.0f);
}

// Indices past what the file holds: the polygon keeps its place (later tags
// still reach the right polygons) but has no vertices; map entries and tags
// naming missing points or polygons are left out; a tag index past the tag
// list gives the polygon a default surface while later polygons keep theirs.
TEST(LwoReaderTest, OutOfRangeIndicesAreLeftOut)
{
    TessTest::LogCapture log(true);
    auto object = Read(MakeFile([](LwoChunkWriter& w) {
        Tags(w, {"Red", "Blue"});
        Square(w);
        Polygons(w, "FACE", {{0, 1, 2}, {0, 2, 99}, {0, 2, 3}, {1, 2, 3}});
        SurfaceTags(w, {{0, 1}, {1, 1}, {2, 40}, {3, 1}, {70000, 0}});
        w.BeginChunk(Id("VMAP"));
        w.WriteU4(Id("TXUV"));
        w.WriteU2(2);
        w.WriteS0("uv");
        for (uint32_t point : {0u, 12u, 3u}) {
            w.WriteVX(point);
            w.WriteF4(0.25f);
            w.WriteF4(float(point));
        }
        w.EndChunk();
        w.BeginChunk(Id("VMAD"));
        w.WriteU4(Id("TXUV"));
        w.WriteU2(2);
        w.WriteS0("uv");
        for (auto [point, polygon] : {std::pair{2u, 3u}, std::pair{2u, 9u}, std::pair{9u, 3u}}) {
            w.WriteVX(point);
            w.WriteVX(polygon);
            w.WriteF4(1.0f);
            w.WriteF4(1.0f);
        }
        w.EndChunk();
    }));
    ASSERT_TRUE(object);
    const LwoLayer& layer = *object->m_layers[0];
    const auto& polygons = layer.m_polygons.m_polygons;
    ASSERT_EQ(polygons.size(), 4u);
    EXPECT_EQ(polygons[1].m_vertexCount, 0u);
    EXPECT_EQ(polygons[3].m_vertexCount, 3u);

    ASSERT_EQ(object->m_surfaces.size(), 2u); // Blue and the default
    const LwoSurface* blue = polygons[0].m_surface;
    ASSERT_TRUE(blue);
    EXPECT_EQ(blue->m_name, "ship.Blue");
    EXPECT_EQ(polygons[3].m_surface, blue);
    ASSERT_TRUE(polygons[2].m_surface);
    EXPECT_NE(polygons[2].m_surface, blue);
    EXPECT_EQ(polygons[2].m_surface->m_name, "ship.Default");

    ASSERT_EQ(layer.m_vertexMaps.size(), 2u);
    EXPECT_EQ(layer.m_vertexMaps[0]->m_points, (std::vector<uint32_t>{0, 3}));
    EXPECT_EQ(layer.m_vertexMaps[1]->m_points, (std::vector<uint32_t>{2}));
    // The per-polygon entry reached the vertex of point 2 in polygon 3.
    const LwoPolygonVertex& vertex = layer.m_polygons.m_vertices[polygons[3].m_firstVertex + 1];
    ASSERT_EQ(vertex.m_maps.size(), 1u);
    EXPECT_EQ(vertex.m_maps[0].m_map, layer.m_vertexMaps[1].get());
    EXPECT_EQ(layer.m_points[3].m_maps.size(), 1u);
}

TEST(LwoReaderTest, TruncatedAndMissingFiles)
{
    // A chunk claiming more bytes than the file has ends the reading.
    std::vector<uint8_t> file = MakeFile([](LwoChunkWriter& w) {
        Square(w);
        Polygons(w, "FACE", {{0, 1, 2}});
    });
    file.resize(file.size() - 3);
    auto object = Read(file);
    ASSERT_TRUE(object);
    EXPECT_EQ(object->m_layers[0]->m_points.size(), 4u);
    EXPECT_TRUE(object->m_layers[0]->m_polygons.m_polygons.empty());

    std::unique_ptr<LwoObject> none;
    SetLwoFileAccess(nullptr);
    EXPECT_FALSE(LoadLwo2("x.lwo", none));
    SetLwoFileAccess([](const char*, int32_t, uint8_t**, uint64_t*) { return false; });
    EXPECT_FALSE(LoadLwo2("x.lwo", none));
    EXPECT_FALSE(none);
}

// Writes one SURF chunk whose sub-chunks the function adds.
std::unique_ptr<LwoObject> ReadSurfaceFile(const std::function<void(LwoChunkWriter&)>& subChunks)
{
    return Read(MakeFile([&](LwoChunkWriter& w) {
        w.BeginChunk(Id("SURF"));
        w.WriteS0("Hull");
        w.WriteS0("");
        subChunks(w);
        w.EndChunk();
    }));
}

TEST(LwoReaderTest, SurfaceValues)
{
    auto plain = ReadSurfaceFile([](LwoChunkWriter&) {});
    ASSERT_EQ(plain->m_surfaces.size(), 1u);
    const LwoSurface& defaults = *plain->m_surfaces[0];
    EXPECT_EQ(defaults.m_colour[0], 0.78431f);
    EXPECT_EQ(defaults.m_diffuse.m_value, 1.0f);
    EXPECT_EQ(defaults.m_glossiness.m_value, 0.4f);
    EXPECT_EQ(defaults.m_refraction.m_value, 1.0f);
    EXPECT_EQ(defaults.m_bump.m_value, 1.0f);
    EXPECT_EQ(defaults.m_sidedness, 1u);

    auto object = ReadSurfaceFile([](LwoChunkWriter& w) {
        SubChunk(w, "COLR", [](LwoChunkWriter& d) {
            for (float v : {0.1f, 0.2f, 0.3f}) d.WriteF4(v);
            d.WriteVX(0);
        });
        SubChunk(w, "TRAN", [](LwoChunkWriter& d) {
            d.WriteF4(0.5f);
            d.WriteVX(4);
        });
        SubChunk(w, "AVAL", [](LwoChunkWriter& d) { d.WriteF4(0.25f); });
        SubChunk(w, "LINE", [](LwoChunkWriter& d) { d.WriteU2(6); });
        SubChunk(w, "SIDE", [](LwoChunkWriter& d) { d.WriteU2(3); });
        SubChunk(w, "SMAN", [](LwoChunkWriter& d) { d.WriteF4(1.5f); });
        SubChunk(w, "VCOL", [](LwoChunkWriter& d) {
            d.WriteF4(1.0f);
            d.WriteVX(0);
            d.WriteU4(Id("RGBA"));
            d.WriteS0("paint");
        });
    });
    const LwoSurface& s = *object->m_surfaces[0];
    EXPECT_EQ(s.m_name, "ship.Hull");
    EXPECT_EQ(s.m_colour[2], 0.3f);
    EXPECT_EQ(s.m_transparency.m_value, 0.5f);
    EXPECT_EQ(s.m_transparency.m_envelope, 4u);
    EXPECT_EQ(s.m_alphaValue, 0.25f);
    EXPECT_EQ(s.m_alphaMode, 0u);
    EXPECT_TRUE(s.m_line);
    EXPECT_EQ(s.m_lineFlags, 6u);
    EXPECT_EQ(s.m_lineSize, 0.0f);
    EXPECT_EQ(s.m_sidedness, 3u);
    EXPECT_EQ(s.m_smoothingAngle, 1.5f);
    EXPECT_EQ(s.m_colourMap, "paint");

    auto alpha = ReadSurfaceFile([](LwoChunkWriter& w) {
        SubChunk(w, "ALPH", [](LwoChunkWriter& d) {
            d.WriteU2(2);
            d.WriteF4(0.75f);
        });
    });
    EXPECT_EQ(alpha->m_surfaces[0]->m_alphaMode, 2u);
    EXPECT_EQ(alpha->m_surfaces[0]->m_alphaValue, 0.75f);
}

// A texture block: header (ordinal, channel, enable) and image-map fields.
void Texture(LwoChunkWriter& w, const char (&type)[5], const char* ordinal, const char (&channel)[5], int32_t clip,
             uint32_t projection, uint32_t enabled = 1)
{
    SubChunk(w, "BLOK", [&](LwoChunkWriter& b) {
        SubChunk(b, type, [&](LwoChunkWriter& h) {
            h.WriteS0(ordinal);
            SubChunk(h, "CHAN", [&](LwoChunkWriter& d) { d.WriteU4(Id(channel)); });
            SubChunk(h, "ENAB", [&](LwoChunkWriter& d) { d.WriteU2(enabled); });
        });
        SubChunk(b, "TMAP", [](LwoChunkWriter& m) {
            SubChunk(m, "SIZE", [](LwoChunkWriter& d) {
                for (float v : {2.0f, 2.0f, 2.0f}) d.WriteF4(v);
                d.WriteVX(0);
            });
        });
        if (clip >= 0) SubChunk(b, "IMAG", [&](LwoChunkWriter& d) { d.WriteVX(uint32_t(clip)); });
        SubChunk(b, "PROJ", [&](LwoChunkWriter& d) { d.WriteU2(projection); });
    });
}

TEST(LwoReaderTest, ChannelTextures)
{
    auto object = Read(MakeFile([](LwoChunkWriter& w) {
        w.BeginChunk(Id("CLIP"));
        w.WriteU4(5);
        SubChunk(w, "STIL", [](LwoChunkWriter& d) { d.WriteS0("images/hull.png"); });
        w.EndChunk();
        w.BeginChunk(Id("SURF"));
        w.WriteS0("Hull");
        w.WriteS0("");
        // Ordinals sort the list: the block without a clip comes first.
        Texture(w, "IMAP", "\x82", "COLR", 5, 0);
        Texture(w, "IMAP", "\x80", "COLR", 9, 1);
        Texture(w, "PROC", "\x80", "BUMP", -1, 0);
        Texture(w, "GRAD", "\x81", "BUMP", -1, 0);
        Texture(w, "IMAP", "\x80", "DIFF", 5, 0, 0); // disabled: dropped
        Texture(w, "IMAP", "\x80", "XXXX", 5, 0);    // no such channel: dropped
        w.EndChunk();
    }));
    const LwoSurface& s = *object->m_surfaces[0];
    ASSERT_EQ(s.m_textures[kLwoColour].size(), 2u);
    EXPECT_EQ(s.m_textures[kLwoColour][0]->m_clip, 9);
    const LwoTexture* colour = GetChannelTexture(*object, &s, 0);
    ASSERT_TRUE(colour);
    EXPECT_EQ(colour->m_clip, 5);
    EXPECT_EQ(colour->m_mapping.m_size[1], 2.0f);
    EXPECT_EQ(GetChannelTexture(*object, &s, 1)->m_type, Id("GRAD"));
    EXPECT_EQ(GetChannelTexture(*object, &s, 2), nullptr);
    EXPECT_EQ(GetChannelTexture(*object, &s, 5), nullptr);
    EXPECT_EQ(GetChannelTexture(*object, nullptr, 0), nullptr);
    EXPECT_EQ(object->FindClip(5)->m_name, "images/hull.png");
}

TEST(LwoReaderTest, Projections)
{
    LwoTexture planar;
    planar.m_type = Id("IMAP");
    planar.m_axis = 2;
    const float p[3] = {0.25f, 0.25f, 0.0f};
    float uv[3][2];
    ProjectTriangleUV(planar, p, p, p, uv[0], uv[1], uv[2]);
    EXPECT_FLOAT_EQ(uv[0][0], 0.75f);
    EXPECT_FLOAT_EQ(uv[0][1], 0.75f);

    // Points on the unit circle about Y whose angles give u = 0.45, -0.45
    // and 0.48: the negative one crosses the seam and becomes 0.55, and the
    // wrap amount scales every u after that.
    LwoTexture cylinder = planar;
    cylinder.m_projection = 1;
    cylinder.m_axis = 1;
    cylinder.m_wrapAmount[0] = 2.0f;
    float points[3][3];
    const float us[3] = {0.45f, -0.45f, 0.48f};
    for (int i = 0; i < 3; ++i) {
        const float a = us[i] * 6.2831855f; // atan2(-x, z) = a
        points[i][0] = -std::sin(a);
        points[i][1] = 0.0f;
        points[i][2] = std::cos(a);
    }
    ProjectTriangleUV(cylinder, points[0], points[1], points[2], uv[0], uv[1], uv[2]);
    EXPECT_NEAR(uv[0][0], 0.90f, 1e-5f);
    EXPECT_NEAR(uv[1][0], 1.10f, 1e-5f);
    EXPECT_NEAR(uv[2][0], 0.96f, 1e-5f);

    // Front projection takes x and y; procedurals write nothing.
    LwoTexture front = planar;
    front.m_projection = 4;
    const float q[3] = {3.0f, 4.0f, 5.0f};
    ProjectTriangleUV(front, q, q, q, uv[0], uv[1], uv[2]);
    EXPECT_EQ(uv[2][0], 3.0f);
    EXPECT_EQ(uv[2][1], 4.0f);
    LwoTexture procedural = front;
    procedural.m_type = Id("PROC");
    uv[0][0] = -7.0f;
    ProjectTriangleUV(procedural, p, p, p, uv[0], uv[1], uv[2]);
    EXPECT_EQ(uv[0][0], -7.0f);

    float longitude, latitude;
    SphericalAngles(0.0f, 0.0f, 0.0f, longitude, latitude);
    EXPECT_EQ(longitude, 0.0f);
    EXPECT_EQ(latitude, 0.0f);
    SphericalAngles(0.0f, -2.0f, 0.0f, longitude, latitude);
    EXPECT_FLOAT_EQ(latitude, -1.5707964f);
}

} // namespace
