// ".dob" object files: write, read back, compare; damaged and hostile files
// are refused without reading past their data; a ".dob" beside a source file
// takes its place.

#include "RecordingHandler.h"

#include "core/system/Stream.h"
#include "resource/Mesh.h"

#include "support/LogCapture.h"
#include "support/CornerValues.h"
#include "support/TempFolder.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace TessTest;

// The bytes are copied out before the stream goes out of scope. A failed write is recorded as a
// test failure but does not stop here, so the caller still gets whatever the stream holds.
std::string Written(const Object& object)
{
    Core::MemStream stream;
    EXPECT_TRUE(object.WriteDOB(stream));
    return std::string(reinterpret_cast<const char*>(stream.GetData()), size_t(stream.GetSize()));
}

// Reads bytes into a fresh object; the object is released by the caller.
Object* ReadBack(const std::string& bytes, RecordingHandler* handler, bool* result)
{
    Core::MemStream stream;
    // One spare byte keeps the allocation non-empty for an empty input, which the truncation loop
    // passes as its first size.
    uint8_t* copy = new uint8_t[bytes.size() + 1];
    std::memcpy(copy, bytes.data(), bytes.size());
    // The length given is that of the input without the spare byte, so for the reader a shortened
    // file ends exactly where it was cut.
    stream.Open(copy, bytes.size(), true);
    Object* object = handler->CreateObject();
    *result = object->ReadDOB(stream, handler);
    return object;
}

// The cast is unchecked and the result is dereferenced at once: the slot must be filled and must
// hold a CpuVertexBuffer. The comparison loop in the round trip skips empty slots before it calls
// this.
const CpuVertexBuffer& Stream(const MeshGeometry& geometry, uint32_t slot)
{
    return *static_cast<const CpuVertexBuffer*>(geometry.GetStream(slot));
}

// An object loaded from OBJ text, with a named texture, bone references and
// a sub-material that only its material holds added.
struct Source {
    TempFolder folder;
    RecordingHandler* handler = new RecordingHandler();
    Object* object = nullptr;
    SubMaterial* stray = nullptr;

    explicit Source(const std::string& name = "model.obj")
    {
        // Five points, and two groups with a material each: a quad with texture coordinates under
        // "red" and a triangle without any under "blue". This gives the two sub-materials and two
        // materials whose order the round trip checks.
        folder.Write(name, "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nv 0 0 5\nvt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\n"
                           "g first\nusemtl red\nf 1/1 2/2 3/3 4/4\ng second\nusemtl blue\nf 1 2 5\n");
        object = handler->LoadObject(folder.Engine(name));
        SubMaterial* red = object->m_subMaterials[0];
        TestTexture* wood = new TestTexture("maps\\wood.png");
        // The texture goes into both states, because the round trip looks it up in the current
        // state while the values set below are compared in the loaded state.
        red->m_loadedState.m_textures[MaterialShadingState::kDiffuseTexture].m_texture = wood;
        red->m_currentState.m_textures[MaterialShadingState::kDiffuseTexture].m_texture = wood;
        red->m_loadedState.m_metallicness = 0.25f;
        red->m_loadedState.m_alphaMode = 2;
        // The line break checks that a stored name does not end at a line end: the round trip
        // expects both lines back.
        red->m_name = "red\nsecond line";
        Mesh& mesh = *object->m_layers[0]->m_meshes[0];
        // Entry 0 keeps its defaults and entry 1 is named, so the round trip covers a blank
        // reference as well as a filled one and would notice if the two changed places.
        mesh.m_boneReferences.resize(2);
        mesh.m_boneReferences[1].m_name = "Bone";
        mesh.m_boneReferences[1].m_weightMapName = "Arm";
        // A value other than zero is needed here: the copy is expected to hold 0 in this place,
        // which shows that the matrix did not travel through the file.
        mesh.m_boneReferences[1].m_bindMatrix.m[3][0] = 7.0f;
        mesh.m_boneInfluences = 3;
        mesh.m_key = 1;
        stray = handler->CreateSubMaterial();
        stray->m_name = "stray";
        // The stray joins the second material but not the object's own m_subMaterials, so there is
        // no index into that list under which it could be written.
        object->m_materials[1]->AddSubMaterial(stray);
    }
    // The stray reference is checked for null because it is set last in the constructor. The
    // handler goes last, after the objects it made.
    ~Source()
    {
        if (stray) stray->Release();
        if (object) object->Release();
        handler->Release();
    }
};

TEST(DobFileTest, RoundTripKeepsEveryStoredField)
{
    Source source;
    ASSERT_NE(source.object, nullptr);
    const std::string bytes = Written(*source.object);
    bool read = false;
    Object* copy = ReadBack(bytes, source.handler, &read);
    ASSERT_TRUE(read);

    // What was read writes the same bytes again, apart from what reading
    // changes by design (empty texture slots get the default texture, the
    // stray sub-material is dropped): from there on the form is stable.
    const std::string second = Written(*copy);
    Object* again = ReadBack(second, source.handler, &read);
    ASSERT_TRUE(read);
    // Compared inside EXPECT_TRUE so that a mismatch reports failure without printing two binary
    // files.
    EXPECT_TRUE(Written(*again) == second);
    again->Release();

    const Object& a = *source.object;
    const Object& b = *copy;
    EXPECT_EQ(b.m_name, a.m_name);
    ASSERT_EQ(b.m_subMaterials.size(), 2u);
    const SubMaterial& red = *b.m_subMaterials[0];
    EXPECT_EQ(red.m_name, "red\nsecond line");
    EXPECT_FLOAT_EQ(red.m_loadedState.m_metallicness, 0.25f);
    EXPECT_EQ(red.m_loadedState.m_alphaMode, 2);
    EXPECT_FLOAT_EQ(red.m_smoothingAngle, 90.0f);
    EXPECT_EQ(red.m_currentState.m_textures[MaterialShadingState::kDiffuseTexture].m_texture->GetName(), "maps\\wood.png");
    EXPECT_EQ(red.m_currentState.m_textures[MaterialShadingState::kColourTexture].m_texture->GetName(),
              "_generated_default_texture_");
    // An empty slot reads back as the handler's default texture.
    EXPECT_EQ(red.m_currentState.m_textures[MaterialShadingState::kNormalMap].m_texture->GetName(),
              "_generated_default_normalmap_");

    // The stray sub-material was written as -1 and is skipped.
    ASSERT_EQ(b.m_materials.size(), 2u);
    // In the source this material holds two sub-materials, its own and the stray; one is left
    // after reading.
    EXPECT_EQ(b.m_materials[1]->m_subMaterials.size(), 1u);
    EXPECT_EQ(b.m_materials[0]->m_alphaMode, a.m_materials[0]->m_alphaMode);

    ASSERT_EQ(b.m_layers.size(), 1u);
    const ObjectLayer& la = *a.m_layers[0];
    const ObjectLayer& lb = *b.m_layers[0];
    EXPECT_EQ(lb.m_name, "Layer1");
    // The bounds are wrapped in vectors so that the three values are compared, not the addresses
    // of the arrays.
    EXPECT_EQ(std::vector<float>(lb.m_boundsMax, lb.m_boundsMax + 3), std::vector<float>(la.m_boundsMax, la.m_boundsMax + 3));
    EXPECT_EQ(lb.m_subMaterials.size(), 2u);
    EXPECT_EQ(lb.m_materials.size(), 2u);
    // This has to be an ASSERT: the memcmp below takes its length from the source's record count,
    // 72 bytes a record, and would run past a shorter copy.
    ASSERT_EQ(lb.m_pointSkin.size(), la.m_pointSkin.size());
    EXPECT_EQ(std::memcmp(lb.m_pointSkin.data(), la.m_pointSkin.data(), la.m_pointSkin.size() * 72), 0);
    ASSERT_NE(lb.m_polygonData, nullptr);
    EXPECT_EQ(lb.m_polygonData->m_pointIndices, la.m_polygonData->m_pointIndices);
    // Stored a corner at a time: read back with a row a corner.
    EXPECT_EQ(lb.m_polygonData->m_uv0, PerCornerValues(*la.m_polygonData, la.m_polygonData->m_uv0, 2));
    // The pointer must lead to the copy's own sub-material, not to the source's: the stored index
    // is resolved against the object being read.
    EXPECT_EQ(lb.m_polygonData->m_polygons[0].m_subMaterial, b.m_subMaterials[0]);
    EXPECT_EQ(lb.m_polygonData->m_normals.size(), size_t(la.m_polygonData->GetNumCorners()) * 3);

    ASSERT_EQ(lb.m_meshes.size(), la.m_meshes.size());
    const Mesh& ma = *la.m_meshes[0];
    const Mesh& mb = *lb.m_meshes[0];
    // Pointers of two objects cannot be compared directly, so the source's material is turned into
    // its index and the copy must use the material at the same index.
    EXPECT_EQ(mb.m_material, b.m_materials[size_t(a.FindMaterialIndex(ma.m_material))]);
    EXPECT_EQ(mb.m_key, 1);
    EXPECT_EQ(mb.m_boneInfluences, 3);
    ASSERT_EQ(mb.m_boneReferences.size(), 2u);
    EXPECT_EQ(mb.m_boneReferences[1].m_name, "Bone");
    EXPECT_EQ(mb.m_boneReferences[1].m_weightMapName, "Arm");
    EXPECT_EQ(mb.m_boneReferences[1].m_bindMatrix.m[3][0], 0.0f); // bind matrices are not stored
    // The fixture filled the mesh's list alone; the layer's two entries in the copy come from
    // reading.
    EXPECT_EQ(lb.m_boneReferences.size(), 2u);

    const MeshGeometry& ga = *ma.m_levels[0]->m_geometries[0];
    const TestGeometry& gb = static_cast<const TestGeometry&>(*mb.m_levels[0]->m_geometries[0]);
    EXPECT_EQ(gb.m_createCalls, 1);
    EXPECT_EQ(gb.m_numTriangles, ga.m_numTriangles);
    EXPECT_EQ(gb.m_numVertices, ga.m_numVertices);
    EXPECT_EQ(gb.m_corners, ga.m_corners);
    EXPECT_EQ(gb.m_polygonSizes, ga.m_polygonSizes);
    EXPECT_EQ(gb.m_firstTriangle, 0u);
    for (uint32_t slot = 0; slot < 26; ++slot) {
        // Both geometries must fill the same slots. The check stops the test on a difference,
        // since the code below dereferences both streams after testing the source's alone.
        ASSERT_EQ(gb.GetStream(slot) != nullptr, ga.GetStream(slot) != nullptr) << slot;
        if (!ga.GetStream(slot)) continue;
        const CpuVertexBuffer& sa = Stream(ga, slot);
        const CpuVertexBuffer& sb = Stream(gb, slot);
        // Total bytes are compared rather than count and stride apart: 4 elements of 12 bytes and
        // 12 of 4 both pass as 48. Equal totals also keep the memcmp below within both buffers.
        ASSERT_EQ(sb.m_count * sb.m_stride, sa.m_count * sa.m_stride);
        EXPECT_EQ(std::memcmp(sb.GetData(), sa.GetData(), sa.m_count * sa.m_stride), 0) << slot;
    }
    // Slots 3 and 4 held one buffer: stored once, shared again.
    EXPECT_EQ(gb.GetStream(3), gb.GetStream(4));
    EXPECT_EQ(static_cast<const CpuIndexBuffer*>(gb.GetIndexBuffer())->Indices(),
              static_cast<const CpuIndexBuffer*>(ga.GetIndexBuffer())->Indices());
    copy->Release();
}

TEST(DobFileTest, FixedSizesAndLongNames)
{
    RecordingHandler* handler = new RecordingHandler();
    Object* object = handler->CreateObject();
    // Both names are too long for their fields: 300 characters is well over and the layer's 256 is
    // over by one, the smallest length that must be cut to 255.
    object->m_name = std::string(300, 'n');
    ObjectLayer* layer = handler->CreateObjectLayer(object);
    layer->m_name = std::string(256, 'l');
    object->AddLayer(layer);
    const std::string bytes = Written(*object);
    // A header of 272 bytes and one layer record of 312, 584 in all. The layer has no points,
    // polygons or meshes, so nothing follows its record.
    EXPECT_EQ(bytes.size(), 272u + 312u);
    // The name field starts after the 4-byte version and is 256 bytes long. Its last character is
    // therefore at offset 258 and its terminator at 259, even when the name was cut.
    EXPECT_EQ(bytes[4 + 254], 'n');
    EXPECT_EQ(bytes[4 + 255], '\0');
    bool read = false;
    Object* copy = ReadBack(bytes, handler, &read);
    EXPECT_TRUE(read);
    EXPECT_EQ(copy->m_name, std::string(255, 'n'));
    EXPECT_EQ(copy->m_layers[0]->m_name, std::string(255, 'l'));
    copy->Release();

    // No layers: the header and nothing more.
    object->m_layers.clear();
    object->m_name = "empty";
    EXPECT_EQ(Written(*object).size(), 272u);
    copy = ReadBack(Written(*object), handler, &read);
    EXPECT_TRUE(read);
    EXPECT_TRUE(copy->m_layers.empty());
    copy->Release();
    object->Release();
    handler->Release();
}

// Offsets in the file of a one-triangle object: one sub-material, one
// material, one layer of one mesh of one geometry.
struct Layout {
    // The layer is found by its name, which follows a 4-byte version, so no earlier part of the
    // file may contain "Layer1". The rest is counted from there: with the layer at L, the mesh is
    // at L + 316, the geometry at L + 384 and the slots at L + 432. A second sub-material index
    // would shift all three by 4.
    explicit Layout(const std::string& bytes)
        : kLayer(bytes.find("Layer1") - 4), kMaterial(kLayer - 24), kMaterialIndex(kMaterial + 4),
          kLayerSubMaterial(kLayer + 312), kMesh(kLayerSubMaterial + 4), kGeometry(kMesh + 64 + 4),
          kSlots(kGeometry + 48)
    {
    }
    // Members are initialised in the order declared here, and several are computed from earlier
    // ones, so this order must stay in step with the initialiser list.
    const size_t kLayer, kMaterial, kMaterialIndex, kLayerSubMaterial, kMesh, kGeometry, kSlots;
};

// The smallest object that has one of everything, as the offsets in Layout require.
struct Triangle {
    RecordingHandler* handler = new RecordingHandler();
    Object* object = nullptr;
    TempFolder folder;
    Triangle()
    {
        folder.Write("t.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\ng t\nusemtl m\nf 1 2 3\n");
        object = handler->LoadObject(folder.Engine("t.obj"));
    }
    ~Triangle()
    {
        if (object) object->Release();
        handler->Release();
    }
};

// Overwrites four bytes in place in the machine's byte order; memcpy is used because the offset
// need not be aligned. The string does not grow, so offset + 4 must not exceed its size.
void Put(std::string& bytes, size_t offset, int32_t value) { std::memcpy(&bytes[offset], &value, 4); }

TEST(DobFileTest, DamagedFilesAreRefusedAndLeaveTheObjectAsItWas)
{
    TessTest::LogCapture log(true);
    Triangle triangle;
    ASSERT_NE(triangle.object, nullptr);
    const std::string good = Written(*triangle.object);
    const Layout layout(good);
    int32_t value = 0;
    std::memcpy(&value, &good[layout.kGeometry + 40], 4);
    // Checks the computed offsets against a known field, the slot count. If the format moved, the
    // cases below would damage other fields than their names say.
    ASSERT_EQ(value, 26) << "layout of the fixture changed";

    struct Case {
        const char* name;
        size_t offset;
        int32_t value;
        // Text looked for in the log; an empty string means that it is not checked.
        const char* message;
        // Text of the failed condition, which must equal a log record's condition in full; empty
        // means that it is not checked.
        const char* condition;
    };
    // Each entry changes one 32-bit field of a good file. Limits are tried at their edge: with one
    // sub-material, index 1 is the first bad one, and 27 slots is one more than the 26 allowed.
    // The huge counts check that a size is refused before it is trusted: 0x40000000 items of 4
    // bytes would come to 0 in 32-bit arithmetic.
    const Case cases[] = {
        {"file version 999", 0, 999, "Bad object file version.", ""},
        {"file version 1001", 0, 1001, "Bad object file version.", ""},
        {"layer version", layout.kLayer, 7, "Bad version on object layer.", ""},
        {"sub-material index equal to the count", layout.kLayerSubMaterial, 1, "Invalid submaterial index.", ""},
        {"negative sub-material index", layout.kLayerSubMaterial, -1, "Invalid submaterial index.", ""},
        {"mesh version", layout.kMesh, 0, "Bad version for saved mesh", ""},
        {"27 stream slots", layout.kGeometry + 40, 27, "", "numSlots <= 26"},
        {"stream buffer index", layout.kSlots, 40, "", "bufferIndex < numBuffers"},
        {"negative stream buffer index", layout.kSlots, -2, "", "bufferIndex < numBuffers"},
        {"three bytes per index", layout.kGeometry + 28, 3, "", "bytesPerIndex == 2 || bytesPerIndex == 4"},
        {"vertex count", layout.kGeometry + 12, 4, "", "vertexCount * elementSize == byteSize"},
        {"huge corner count", layout.kGeometry + 8, 0x7FFFFFFF, "", "arrays"},
        {"huge layer count", 268, 0x7FFFFFFF, "", ""},
        {"huge mesh count", layout.kLayer + 288, 0x40000000, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this, a message left by an earlier case could satisfy the checks of this one.
        log.Clear();
        std::string bytes = good;
        Put(bytes, c.offset, c.value);
        // Starts as the opposite of what is expected, so the check also shows that the result was
        // written.
        bool read = true;
        Object* copy = ReadBack(bytes, triangle.handler, &read);
        EXPECT_FALSE(read);
        EXPECT_TRUE(copy->m_layers.empty());
        EXPECT_TRUE(copy->m_subMaterials.empty());
        // The name stands in the header, ahead of most of the damaged fields, so finding it empty
        // shows that a failure further on leaves nothing of the earlier parts in the object.
        EXPECT_TRUE(copy->m_name.empty());
        if (*c.message) {
            EXPECT_TRUE(log.Contains(c.message));
        }
        if (*c.condition) {
            bool found = false;
            for (const auto& record : log.Records()) found = found || record.condition == c.condition;
            EXPECT_TRUE(found) << c.condition;
        }
        copy->Release();
    }

    // Every truncation fails; none reads past the end.
    for (size_t size = 0; size < good.size(); ++size) {
        bool read = true;
        Object* copy = ReadBack(good.substr(0, size), triangle.handler, &read);
        EXPECT_FALSE(read) << size;
        EXPECT_TRUE(copy->m_layers.empty()) << size;
        copy->Release();
    }
}

TEST(DobFileTest, OutOfRangeMaterialIndicesAreSkipped)
{
    Triangle triangle;
    const Layout layout(Written(*triangle.object));
    // With a single sub-material, 0 is the one valid index. Unlike a bad index in the layer's
    // list, which refuses the whole file, a bad one in a material just leaves that entry out: the
    // read succeeds and the material stays, empty.
    for (int32_t index : {-1, 1, 1000}) {
        std::string bytes = Written(*triangle.object);
        Put(bytes, layout.kMaterialIndex, index);
        bool read = false;
        Object* copy = ReadBack(bytes, triangle.handler, &read);
        EXPECT_TRUE(read) << index;
        ASSERT_EQ(copy->m_materials.size(), 1u);
        EXPECT_TRUE(copy->m_materials[0]->m_subMaterials.empty());
        copy->Release();
    }
}

TEST(DobFileTest, CornerCountsMustMatchTheStoredTotal)
{
    TessTest::LogCapture log(true);
    Triangle triangle;
    std::string bytes = Written(*triangle.object);
    // The polygon block follows the 3 point skin records at the very end:
    // entry (3 corners, sub-material), 3 point indices, 3 UV pairs.
    const size_t polygons = bytes.size() - 8 - 12 - 24;
    // The polygon now claims 4 corners while the header's total is still 3, so the running offset
    // ends at 4 and the reader's final comparison fails.
    Put(bytes, polygons, 4);
    bool read = true;
    Object* copy = ReadBack(bytes, triangle.handler, &read);
    EXPECT_FALSE(read);
    bool found = false;
    for (const auto& record : log.Records()) found = found || record.condition == "offset == header.m_numRetainedVertexIndices";
    EXPECT_TRUE(found);
    copy->Release();
}

TEST(DobFileTest, SaveAndLoadThroughFiles)
{
    TessTest::LogCapture log(true);
    Source source;
    ASSERT_NE(source.object, nullptr);
    // Saving into a folder that does not exist is reported.
    EXPECT_FALSE(source.object->SaveDOB(source.folder.Engine("missing/model.dob")));
    EXPECT_TRUE(log.Contains("unable to create object file"));

    // A ".dob" beside the source takes its place; the name is the stored one.
    source.object->m_name = "stored name";
    ASSERT_TRUE(source.object->SaveDOB(source.folder.Engine("model.dob")));
    // Cleared so that the "Loading DOB" line checked below must come from the load that follows.
    log.Clear();
    Object* loaded = source.handler->LoadObject(source.folder.Engine("model.obj"));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->m_name, "stored name");
    EXPECT_TRUE(log.Contains("Loading DOB: " + source.folder.Engine("model.dob")));
    loaded->Release();

    // A ".dob" of a bad version is passed over for the source.
    std::string bytes = source.folder.Read("model.dob");
    // The version is the first field of the file, so the rest of the stored object stays intact
    // and the version alone decides the refusal.
    Put(bytes, 0, 999);
    source.folder.Write("model.dob", bytes);
    loaded = source.handler->LoadObject(source.folder.Engine("model.obj"));
    ASSERT_NE(loaded, nullptr);
    // The name is now the source's path instead of "stored name", which tells the two ways of
    // loading apart.
    EXPECT_EQ(loaded->m_name, source.folder.Engine("model.obj"));
    EXPECT_TRUE(log.Contains("Bad object file version."));
    loaded->Release();
}

} // namespace

namespace {

// A file laid out by hand from the format's description (the fuzz corpus's
// seed), not by our writer: catches a writer and reader that agree on a
// wrong layout.
TEST(DobFileTest, HandMadeFileReads)
{
    TessTest::TempFolder folder;
    RecordingHandler* handler = new RecordingHandler();
    Object* object = handler->CreateObject();
    ASSERT_TRUE(object->LoadDOB(TessTest::SourceDir() + "/fuzz/corpus/dob_reader/triangle.dob", handler));
    EXPECT_EQ(object->m_name, "LoadedFromMemory");
    ASSERT_EQ(object->m_layers.size(), 1u);
    const ObjectLayer& layer = *object->m_layers[0];
    EXPECT_EQ(layer.m_pointSkin.size(), 3u);
    EXPECT_EQ(layer.m_polygonData->m_pointIndices, (Tessarine::Platform::Os::UnzeroedVector<int32_t>{0, 1, 2}));
    const MeshGeometry& geometry = *layer.m_meshes[0]->m_levels[0]->m_geometries[0];
    EXPECT_EQ(layer.m_meshes[0]->m_material, object->m_materials[0]);
    EXPECT_EQ(geometry.GetStream(3), geometry.GetStream(4));
    // Slot 0 holds positions, three floats a vertex, so value 3 is the x of the second vertex.
    EXPECT_FLOAT_EQ(Stream(geometry, 0).At<float>(3), 1.0f);
    EXPECT_EQ(static_cast<const CpuIndexBuffer*>(geometry.GetIndexBuffer())->Indices(), (std::vector<uint32_t>{0, 1, 2}));
    object->Release();
    handler->Release();
}

} // namespace
