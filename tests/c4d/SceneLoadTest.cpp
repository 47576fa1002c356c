// The bridge document: loading whole files, the node tree, link names,
// material records and one load at a time.
#include "BridgeScenes.h"

#include "c4d/HostClasses.h"
#include "core/system/Stream.h"
#include "sdk/c4dfile/Layer.h"
#include "sdk/c4dfile/BaseShader.h"
#include "sdk/c4dfile/Material.h"
#include "support/LogCapture.h"
#include "support/Shell.h"
#include "support/TempFolder.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <thread>

namespace
{

using namespace C4DBridgeTest;

// No objects; 25 frames per second from 0 to 10 s.
Bytes SceneLoadEmptyDocument()
{
    BaseDocument document;
    document.GetPrefs().SetFrameRate(25);
    // A time is numerator over denominator, so this is 10/1 s.
    document.GetPrefs().SetMaxTime(BaseTime(10.0, 1.0));
    return SaveDocument(document);
}

// Opens the stream by hand and calls Load itself, where the other tests go through LoadBytes.
TEST(C4DScene, EmptyDocumentLoadsWithNothingInIt)
{
    Bridge::C4DFile scene;
    const Bytes bytes = SceneLoadEmptyDocument();
    Tessarine::Core::MemStream stream;
    // Open takes a pointer to non-const bytes, hence the cast. The array is declared before the
    // stream and so outlives it, which keeps the pointer good for the whole read.
    ASSERT_TRUE(stream.Open(const_cast<uint8_t*>(bytes.data()), bytes.size(), false));
    EXPECT_TRUE(scene.Load(stream));
    EXPECT_TRUE(scene.GetRoot().GetChildren().empty());
    // The root exists even here but is not counted among the nodes: GetNodes holds only what came
    // from objects in the file.
    EXPECT_TRUE(scene.GetNodes().empty());
    EXPECT_TRUE(scene.GetMeshes().empty());
    EXPECT_TRUE(scene.GetMaterials().empty());
    EXPECT_EQ(scene.GetRoot().Kind(), Bridge::kNodeNull);
    EXPECT_EQ(scene.GetFramesPerSecond(), 25);
    EXPECT_DOUBLE_EQ(scene.GetEndTime(), 10.0);
    // The scene being loaded is kept in one place for the whole class, and a finished load must
    // leave it null.
    EXPECT_EQ(Bridge::C4DFile::GetLoadingScene(), nullptr);
}

// Whatever is not a readable scene is refused with the reader's error code,
// and nothing of it is kept.
TEST(C4DScene, FilesThatAreNotScenesAreRefused)
{
    // One good file is the base of the damaged ones, and at the end it shows that the refusals did
    // not spoil later loads.
    BaseDocument document;
    document.GetObjects()->InsertLast(MakeQuadAndTriangle("Quad"));
    const Bytes valid = SaveDocument(document);
    // Guards the edits below: byte 0 must exist, and half of the file must still hold more than
    // the file's opening bytes.
    ASSERT_GT(valid.size(), 64u);
    Bytes otherIdent = valid;
    // An exclusive or with a value other than zero changes the byte whatever it held, so the
    // identifier is certain to differ.
    otherIdent[0] ^= 0x55; // the file identifier
    // The first half keeps the identifier intact. The reader therefore gets past the opening and
    // stops inside a chunk, which is why this case expects another place text than the wrong
    // identifier does.
    Bytes truncated(valid.begin(), valid.begin() + std::ptrdiff_t(valid.size() / 2));
    Bytes text(200, 'x');
    const struct
    {
        const char* what;
        Bytes bytes;
        const char* place; // where the record says the read stopped
    } cases[] = {{"wrong identifier", otherIdent, ": at byte "},
                 {"truncated", truncated, ", in chunk "},
                 {"text", text, ": at byte "},
                 {"empty", Bytes(), ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Made anew in each round, so a message logged for one case cannot be taken for one of the
        // next.
        TessTest::LogCapture log(true);
        Bridge::C4DFile scene;
        EXPECT_FALSE(LoadBytes(scene, c.bytes));
        EXPECT_TRUE(scene.GetRoot().GetChildren().empty());
        EXPECT_TRUE(scene.GetNodes().empty());
        EXPECT_TRUE(scene.GetMeshes().empty());
        // The reason is the caller's to say, once: the reader says nothing.
        EXPECT_FALSE(log.Contains("unable to read Cinema 4D scene")) << log.Output();
        // With no bytes at all the load must still fail and leave the scene empty, but the wording
        // of the refusal is left open, so the place of that case is unused.
        if (!c.bytes.empty()) {
            EXPECT_NE(scene.GetRefusal().find("unable to read Cinema 4D scene: error code"), std::string::npos);
            EXPECT_NE(scene.GetRefusal().find(c.place), std::string::npos) << scene.GetRefusal();
        }
    }
    Bridge::C4DFile scene;
    EXPECT_TRUE(LoadBytes(scene, valid));
    EXPECT_EQ(scene.GetNodes().size(), 1u);
}

// The tree is Group with the children Floor and Camera, Inner below Floor, and Light beside Group
// at the top.
TEST(C4DScene, TreeKindsNamesAndLog)
{
    // Has to start before the load, because the last check reads what the load logged.
    TessTest::LogCapture log(true);
    BaseObject* group = MakeObject(5140, "Group");
    BaseObject* floor = MakeObject(5104, "Floor"); // no node class of its own
    floor->InsertChildLast(MakeQuadAndTriangle("Inner"));
    group->InsertChildLast(floor);
    group->InsertChildLast(MakeObject(5103, "Camera"));
    Bridge::C4DFile scene;
    ASSERT_TRUE(LoadObjects(scene, {group, MakeObject(5102, "Light")}));

    const auto& top = scene.GetRoot().GetChildren();
    // Fatal on purpose: the next lines index both entries, and a shorter list would be read past
    // its end.
    ASSERT_EQ(top.size(), 2u);
    EXPECT_EQ(top[0]->Kind(), Bridge::kNodeNull);
    EXPECT_EQ(top[0]->m_typeName, "Null Object");
    EXPECT_EQ(top[1]->Kind(), Bridge::kNodeLight);
    // The parent of a top-level node is the scene's own root, not null.
    EXPECT_EQ(top[0]->GetParent(), &scene.GetRoot());
    ASSERT_EQ(top[0]->GetChildren().size(), 2u);
    const Bridge::BaseNode* floorNode = top[0]->GetChildren()[0];
    // A type without its own class becomes a plain base node but keeps its name and its children,
    // so Inner is not lost with it.
    EXPECT_EQ(floorNode->Kind(), Bridge::kNodeBase);
    EXPECT_EQ(floorNode->GetObjectName(), "Floor");
    ASSERT_EQ(floorNode->GetChildren().size(), 1u);
    EXPECT_EQ(floorNode->GetChildren()[0]->Kind(), Bridge::kNodePolygonObject);
    EXPECT_EQ(top[0]->GetChildren()[1]->Kind(), Bridge::kNodeCamera);
    // Creation order is the pre-order of the tree.
    const char* order[] = {"Group", "Floor", "Inner", "Camera", "Light"};
    ASSERT_EQ(scene.GetNodes().size(), 5u);
    // A walk level by level would give Group, Light, Floor, Camera, Inner instead, so this order
    // tells the two apart.
    for (size_t i = 0; i < 5; ++i) EXPECT_EQ(scene.GetNodes()[i]->GetObjectName(), order[i]);
    EXPECT_EQ(scene.GetMeshes().size(), 1u);
    // Contains looks for a part of the output, so this asks for at least eight blanks before
    // Inner, which sits two levels below Group.
    EXPECT_TRUE(log.Contains("        Inner: Polygon Object"));
}

// A name is made of two lower-case digits per byte, in byte order: 0x0a gives "0a", 0xff gives
// "ff", and 16 bytes make 32 digits.
TEST(C4DScene, LinkNamesAreTheUniqueIdsInHexadecimal)
{
    static const uint8_t kGuidA[16] = {0x0a, 0x1b, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 0xff};
    // The 15 bytes not listed are zero, so the name is "b0" followed by thirty zeros.
    static const uint8_t kGuidB[16] = {0xb0};
    BaseObject* first = MakeObject(5140, "First");
    BaseObject* twin = MakeObject(5140, "Twin");
    BaseObject* other = MakeObject(5140, "Other");
    first->SetGuid(kGuidA);
    // Shared with the first object on purpose, so that the lookup has to choose between two nodes.
    twin->SetGuid(kGuidA);
    other->SetGuid(kGuidB);
    Bridge::C4DFile scene;
    ASSERT_TRUE(LoadObjects(scene, {first, twin, other}));
    const std::string a = "0a1b000102030405060708090a0b0cff";
    const Bridge::BaseNode* found = scene.FindByLinkName(a);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->GetObjectName(), "First"); // the one made first
    EXPECT_EQ(found->m_uniqueIdKind, 200000219);
    EXPECT_EQ(scene.FindNodeByUniqueId("b0000000000000000000000000000000")->GetObjectName(), "Other");
    EXPECT_EQ(scene.FindByLinkName(""), nullptr);
    // The first 30 of the 32 digits find nothing: a name must match in full, not just at its
    // start.
    EXPECT_EQ(scene.FindByLinkName(a.substr(0, 30)), nullptr);
}

// A cube primitive stored with its polygon cache is a polygon object node
// named like the primitive; without the cache it is a primitive node with a
// box mesh. The library never writes caches: the Python peer moves the
// document's polygon object into the cube's cache.
Bytes SceneLoadWithCache(const Bytes& written)
{
    // Static, so the folder is made on the first call and lasts until the program ends. The two
    // file names are fixed, and a further call would write over them.
    static const TessTest::TempFolder folder;
    const std::string in = folder.Disk("plain.c4d"), out = folder.Disk("cached.c4d");
    EXPECT_TRUE(TessTest::WriteBytes(in, written));
    // Only EXPECT can be used here, because a fatal assertion needs a function that returns void.
    // After a failure the function goes on and the caller's load check stops the test.
    EXPECT_EQ(TessTest::ShellStatus("python3 " + TessTest::SourceDir() + "/tests/tools/c4d_bridge.py cache " + in + " "
                                    + out),
              0);
    return TessTest::ReadBytes(out);
}

// Loads the same cube twice and compares which node class and which mesh come out.
TEST(C4DScene, PrimitiveWithAndWithoutCache)
{
    for (const bool withCache : {true, false}) {
        SCOPED_TRACE(withCache ? "with cache" : "without cache");
        BaseDocument document;
        BaseObject* cube = MakeObject(5159, "Cube");
        // The full edge lengths. The mesh is centred on the origin, so its corners lie at half of
        // them: x at 100 and z at 25 on either side.
        cube->GetDataContainer().SetVector(1100, GeVector(200, 100, 50));
        cube->InsertChildLast(MakeObject(5140, "Child"));
        document.GetObjects()->InsertLast(cube);
        // Saved as a second top-level object only so that the Python tool has something to move.
        // Afterwards it is inside the cube, so both rounds expect a single top-level node.
        if (withCache) document.GetObjects()->InsertLast(MakeQuadAndTriangle("Cache"));
        const Bytes written = SaveDocument(document);
        Bridge::C4DFile scene;
        ASSERT_TRUE(LoadBytes(scene, withCache ? SceneLoadWithCache(written) : written));
        ASSERT_EQ(scene.GetRoot().GetChildren().size(), 1u);
        const Bridge::BaseNode* node = FirstNode(scene);
        EXPECT_EQ(node->GetObjectName(), "Cube");
        ASSERT_EQ(node->GetChildren().size(), 1u); // the object's own children still come through
        EXPECT_EQ(node->GetChildren()[0]->GetObjectName(), "Child");
        if (withCache) {
            ASSERT_EQ(node->Kind(), Bridge::kNodePolygonObject);
            // The cast is unchecked. It is valid because the kind was asserted just before, and
            // that assertion ends the test on a mismatch.
            const auto* mesh = static_cast<const Bridge::PolygonObjectNode*>(node)->m_mesh;
            ASSERT_NE(mesh, nullptr);
            // One quad and one triangle, so the mesh is the cached one and not a box built from
            // the size.
            EXPECT_EQ(mesh->GetPolygonCount(), 2);
            // Node and mesh are named apart: the node after the primitive, the mesh after the
            // object in the cache.
            EXPECT_EQ(mesh->m_name, "Cache");
        } else {
            ASSERT_EQ(node->Kind(), Bridge::kNodePrimitiveObject);
            const auto* primitive = static_cast<const Bridge::PrimitiveObjectNode*>(node);
            EXPECT_EQ(primitive->m_primitiveKind, 1);
            EXPECT_FLOAT_EQ(primitive->m_size.x, 200.0f);
            ASSERT_NE(primitive->m_mesh, nullptr);
            // Six sides of two triangles each.
            EXPECT_EQ(primitive->m_mesh->GetPolygonCount(), 12);
            EXPECT_FLOAT_EQ(primitive->m_mesh->m_points[7].x, 100.0f);
            EXPECT_FLOAT_EQ(primitive->m_mesh->m_points[7].z, -25.0f);
        }
    }
}

// Follows a material from its channel values, bitmap shader and tag to the record that the
// polygons of a child mesh point at.
TEST(C4DScene, MaterialRecordsAndTextureTags)
{
    auto* material = new Material;
    material->SetName(Named("Red"));
    material->SetChannelState(0, 1);
    material->GetDataContainer().SetVector(2100, GeVector(1.0, 0.5, 0.25));
    material->GetDataContainer().SetFloat(2101, 0.5);
    auto* bitmap = new BaseShader; // a bitmap shader
    GeFilename file;
    file.SetName(Named("tex/red.png"));
    bitmap->GetDataContainer().SetFilename(kShaderBitmapFilename, file);
    material->GetShaders().InsertLast(bitmap);
    // The shader sits in the material's own list, and this link ties it to the channel. The file
    // name set on the shader comes back as the channel's texture name.
    material->GetDataContainer().SetLink(8000, bitmap);
    auto* plugin = new BaseMaterial(kMaterialPlugin, 1011014);
    plugin->SetName(Named("Toon"));

    BaseObject* group = MakeObject(5140, "Group");
    auto* tag = static_cast<TextureTag*>(AddTag(group, 5616));
    tag->SetMaterial(material);
    group->InsertChildLast(MakeQuadAndTriangle("Inner"));

    BaseDocument document;
    document.GetMaterials()->InsertLast(material);
    document.GetMaterials()->InsertLast(plugin);
    document.GetObjects()->InsertLast(group);
    Bridge::C4DFile scene;
    ASSERT_TRUE(LoadBytes(scene, SaveDocument(document)));

    ASSERT_EQ(scene.GetMaterials().size(), 2u);
    // A reference into the scene's own record, not a copy, because the address is compared with
    // the tag's material further down.
    const Bridge::MaterialRecord& red = *scene.GetMaterials()[0];
    EXPECT_EQ(red.name, "Red");
    // The same form as the link names of nodes: 16 bytes as 32 digits.
    EXPECT_EQ(red.uniqueId.size(), 32u);
    // The stored colour times the brightness of 0.5: (1.0, 0.5, 0.25) becomes (0.5, 0.25, 0.125).
    EXPECT_FLOAT_EQ(red.channels[0].colour.x, 0.5f);
    EXPECT_FLOAT_EQ(red.channels[0].colour.y, 0.25f);
    EXPECT_FLOAT_EQ(red.channels[0].colour.z, 0.125f);
    EXPECT_EQ(red.channels[0].textureName, "tex/red.png");
    const Bridge::MaterialRecord& toon = *scene.GetMaterials()[1];
    EXPECT_EQ(toon.name, "Toon");
    // Nothing but a name was set on the plug-in material, so its record falls back to full colour
    // without a texture.
    EXPECT_FLOAT_EQ(toon.channels[0].colour.x, 1.0f);
    EXPECT_TRUE(toon.channels[0].textureName.empty());

    // The null's tag reaches the child's mesh as its inherited record.
    const Bridge::BaseNode* groupNode = FirstNode(scene);
    ASSERT_NE(groupNode->GetTextureRecord(), nullptr);
    EXPECT_EQ(groupNode->GetTextureRecord()->material, &red);
    const auto* inner = static_cast<const Bridge::PolygonObjectNode*>(groupNode->GetChildren()[0]);
    ASSERT_NE(inner->m_mesh, nullptr);
    // One entry per polygon, the quad and the triangle. Checking entry 1 shows that the record
    // reaches past the first polygon.
    ASSERT_EQ(inner->m_mesh->m_polygonTextureRecords.size(), 2u);
    // The same pointer, so the child shares its parent's record and does not get a copy.
    EXPECT_EQ(inner->m_mesh->m_polygonTextureRecords[1], groupNode->GetTextureRecord());
}

TEST(C4DScene, LoadsRunOneAtATimeFromSeveralThreads)
{
    BaseDocument document;
    BaseObject* group = MakeObject(5140, "Group");
    for (int i = 0; i < 20; ++i) group->InsertChildLast(MakeQuadAndTriangle("Part"));
    document.GetObjects()->InsertLast(group);
    const Bytes bytes = SaveDocument(document);
    // Each thread writes only its own element, so no lock is needed. Plain arrays matter here: a
    // vector of bool packs its elements into shared bytes, and the threads would race.
    bool ok[4] = {};
    size_t meshes[4] = {};
    std::vector<std::thread> threads;
    // The thread number is captured by value because the loop goes on changing it while the
    // threads run. The file's bytes are shared but only read.
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            bool all = true;
            for (int i = 0; i < 10; ++i) {
                Bridge::C4DFile scene;
                // The load stands left of the && so that it runs even after an earlier failure.
                // The other way round, one failure would skip the remaining loads.
                all = LoadBytes(scene, bytes) && all;
                meshes[t] += scene.GetMeshes().size();
            }
            // Results are only noted in the thread and checked after the join, on the test's own
            // thread.
            ok[t] = all;
        });
    // Joining comes before the results are read, and a thread still joinable when the vector is
    // destroyed would end the program.
    for (auto& thread : threads) thread.join();
    for (int t = 0; t < 4; ++t) {
        EXPECT_TRUE(ok[t]);
        // 10 loads of 20 meshes each.
        EXPECT_EQ(meshes[t], 200u);
    }
    EXPECT_EQ(Bridge::C4DFile::GetLoadingScene(), nullptr);
}

// Layers take consecutive numbers of a counter that runs on from load to
// load; the information lines name each object's class.
TEST(C4DScene, LayerNumbersAndInformationLines)
{
    BaseDocument document;
    for (const char* name : {"Front", "Back"}) {
        auto* layer = new LayerObject;
        layer->SetName(Named(name));
        document.GetLayers()->InsertLast(layer);
    }
    BaseObject* light = MakeObject(5102, "Lamp");
    BaseObject* instance = MakeObject(5126, "Copy");
    // The instance names its source by this link, and the name of the linked light ends up in its
    // information line.
    instance->GetDataContainer().SetLink(1001, light);
    document.GetObjects()->InsertLast(light);
    document.GetObjects()->InsertLast(instance);
    const Bytes bytes = SaveDocument(document);
    TessTest::LogCapture log(true);
    // Taken as a starting value because the counter is not reset between loads, so its number here
    // depends on what ran before.
    const int32_t before = Bridge::GetLayerCounter();
    Bridge::C4DFile first, second;
    ASSERT_TRUE(LoadBytes(first, bytes));
    // Two layers per load: the first load moves the counter by 2, the second by 2 more.
    EXPECT_EQ(Bridge::GetLayerCounter(), before + 2);
    ASSERT_TRUE(LoadBytes(second, bytes));
    EXPECT_EQ(Bridge::GetLayerCounter(), before + 4);
    EXPECT_TRUE(log.Contains(" - AlienLayer: \"Back\""));
    EXPECT_TRUE(log.Contains(" - AlienLightObjectData (5102): \"Lamp\""));
    EXPECT_TRUE(log.Contains(" - AlienInstanceObjectData (5126): \"Copy\" - Source: Lamp"));
}

// Times and colours far outside what a frame number or a colour byte holds
// (a damaged or hand-made document) load, and their information lines say
// the nearest numbers that can be said.
TEST(C4DScene, HugeTimesAndColoursAreSaidClamped)
{
    BaseDocument document;
    document.GetPrefs().SetFrameRate(25);
    // At 25 frames per second this is 2.5e16 frames and the start below 2.5e15. Both are far above
    // 2147483647, the largest 32-bit number, so the line shows that number twice.
    document.GetPrefs().SetMaxTime(BaseTime(1e15, 1.0));
    document.GetPrefs().SetMinTime(BaseTime(1e14, 1.0));
    auto* layer = new LayerObject;
    layer->SetName(Named("Glare"));
    // Components are scaled by 255: the first two run out at either end of the 32-bit range, and
    // 0.5 gives 127.5, which is cut to 127 and not rounded.
    layer->SetColor(GeVector{1e30, -1e30, 0.5});
    document.GetLayers()->InsertLast(layer);
    BaseObject* sky = MakeObject(5106, "Sky");
    sky->GetDataContainer().SetVector(1000, GeVector{-1e20, 1e20, 1.0});
    document.GetObjects()->InsertLast(sky);
    const Bytes bytes = SaveDocument(document);
    TessTest::LogCapture log(true);
    Bridge::C4DFile scene;
    ASSERT_TRUE(LoadBytes(scene, bytes));
    // Only the printed line is clamped; the scene keeps the time as it was stored.
    EXPECT_DOUBLE_EQ(scene.GetEndTime(), 1e15);
    EXPECT_TRUE(log.Contains(" - FPS: 25 / 2147483647 - 2147483647"));
    EXPECT_TRUE(log.Contains(" - AlienLayer: \"Glare\""));
    EXPECT_TRUE(log.Contains(" C2147483647/-2147483648/127"));
    EXPECT_TRUE(log.Contains(" - Color: -2147483648 / 2147483647 / 255"));
}

// The information lines carry each class's own values (the camera's field
// of view worked out from its lens, the spline's interpolation and counts, the boolean's type) and a
// keyed object's tracks with their keys.
TEST(C4DScene, InformationLinesCarryObjectValuesAndTracks)
{
    BaseDocument document;
    BaseObject* camera = MakeObject(5103, "Eye");
    // 36 mm of film behind a 36 mm lens on the default 4:3 frame:
    // 2 atan(1/2 x 3/4) vertically.
    camera->GetDataContainer().SetFloat(500, 36.0);
    camera->GetDataContainer().SetFloat(1006, 36.0);
    BaseObject* spline = MakeObject(5101, "Path");
    spline->GetDataContainer().SetInt32(1001, 2);
    spline->GetDataContainer().SetInt32(1000, 3);
    BaseObject* boolean = MakeObject(1010865, "Cut");
    // Parameter ids belong to their class: 1000 is the type of the spline above and the operation
    // of the boolean here.
    boolean->GetDataContainer().SetInt32(1000, 2);
    BaseObject* keyed = MakeObject(5140, "Mover");
    // The keys lie at 0 s and 1 s and are expected as 0 and 25 in the log, although this test sets
    // no frame rate itself.
    AddValueTrack(keyed, "Position . X", {{0.0, 10.0, 2}, {1.0, 40.0, 2}});
    for (BaseObject* object : {camera, spline, boolean, keyed}) document.GetObjects()->InsertLast(object);
    const Bytes bytes = SaveDocument(document);
    TessTest::LogCapture log(true);
    Bridge::C4DFile scene;
    ASSERT_TRUE(LoadBytes(scene, bytes));
    // The field of view is 2 atan(0.375) in degrees, about 41.112. The spline was given no points,
    // hence its count of 0.
    const char* expected[] = {
        " - AlienCameraObjectData (5103): \"Eye\"",
        "   Vertical FOV: 41.112090",
        " - AlienSplineObject (5101): Path",
        "   - Interpolation Type: SPLINEOBJECT_INTERPOLATION_UNIFORM",
        "   - SplineType: 3",
        "   - PointCount: 0",
        " - AlienBoolObjectData (1010865): \"Cut\" - Boolean Type: 2",
        "   # Animation Info #",
        "   1. CTrack \"Position . X\"!",
        "   DescID->DescLevel->ID: 903",
        "   VALUE - Track found!",
        "   Has CCurve with 2 Keys",
        "    1. Key : 0 - 10.000000",
        "    2. Key : 25 - 40.000000",
    };
    for (const char* line : expected) EXPECT_TRUE(log.Contains(line)) << line;
    // These lines are printed under conditions that a plain camera does not meet, so they must be
    // missing.
    EXPECT_FALSE(log.Contains("STEREO mode"));
    EXPECT_FALSE(log.Contains("Target object is used!")); // no target tag links one
}

// With no log callback the information lines still go through the engine's
// log (its debugger output) and nothing reaches standard output.
std::string& SceneLoadFallbackText()
{
    // The sink is a lambda without captures, so it can reach only static storage. The text
    // therefore outlives a test and has to be cleared before use.
    static std::string text;
    return text;
}

TEST(C4DScene, InformationLinesWithoutLogCallbackStayOffStandardOutput)
{
    BaseDocument document;
    auto* layer = new LayerObject;
    layer->SetName(Named("Front"));
    document.GetLayers()->InsertLast(layer);
    document.GetObjects()->InsertLast(MakeObject(5102, "Lamp"));
    const Bytes bytes = SaveDocument(document);
    SceneLoadFallbackText().clear();
    const auto previous =
        Tessarine::Platform::SetDebugOutputSink([](const char* text) { SceneLoadFallbackText() += text; });
    // Pushes out what earlier code left in the buffer, which would otherwise be counted as output
    // of this load.
    std::fflush(stdout);
    testing::internal::CaptureStdout();
    Bridge::C4DFile scene;
    // The result is only stored here. A fatal assertion at this point would return with standard
    // output still captured and the sink still in place.
    const bool loaded = LoadBytes(scene, bytes);
    // Flushed again so that output still in the buffer gets into the captured text.
    std::fflush(stdout);
    const std::string printed = testing::internal::GetCapturedStdout();
    Tessarine::Platform::SetDebugOutputSink(previous);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(printed, "");
    EXPECT_NE(SceneLoadFallbackText().find(" - AlienLayer: \"Front\""), std::string::npos) << SceneLoadFallbackText();
    EXPECT_NE(SceneLoadFallbackText().find(" - AlienLightObjectData (5102): \"Lamp\""), std::string::npos);
    EXPECT_NE(SceneLoadFallbackText().find(" - Creator (Program): "), std::string::npos);
}

TEST(C4DScene, ASceneLoadsOnce)
{
    Bridge::C4DFile scene;
    const Bytes bytes = SceneLoadEmptyDocument();
    BaseDocument document;
    document.GetObjects()->InsertLast(MakeObject(5140, "Only"));
    ASSERT_TRUE(LoadBytes(scene, SaveDocument(document)));
    TessTest::LogCapture log(true);
    EXPECT_FALSE(LoadBytes(scene, SaveDocument(document)));
    // The refused second load leaves the result of the first as it was: one node, neither none nor
    // two.
    EXPECT_EQ(scene.GetNodes().size(), 1u);
}

} // namespace
