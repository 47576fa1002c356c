// A whole scene of the library read by the independent Python readers
// (tests/tools/c4d_materials.py with c4d_lights.py, c4d_ies.py and
// c4d_joints.py): materials with shader trees and previews, texture,
// display and compositing tags, lights of every type with lens effects and
// a photometric profile, a joint chain with display meshes, a cloud in its
// group and a sky. Every chunk and value is checked there; the Python
// rewrite is the library's file byte for byte, and the library reads it
// and writes the same bytes again.

#include "materials/MaterialFiles.h"
#include "support/TempFolder.h"
#include "support/TestPaths.h"

#include "document/DocumentFiles.h"

#include "sdk/c4dfile/IESLight.h"
#include "sdk/c4dfile/JointObjectData.h"
#include "sdk/c4dfile/LightObjectData.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>

using namespace C4DMaterialTest;
using C4DDocumentTest::FixedClockScope;
using C4DDocumentTest::FixedGuidScope;
using C4DDocumentTest::LoadDocument;
using C4DDocumentTest::SaveDocument;

namespace
{

// A refused parameter is recorded as a failure carrying its id, but the scene goes on being built,
// so one run reports each refusal as well as the difference it makes in the description.
void WsSet(BaseObject* object, int32_t id, const GeValue& value)
{
    EXPECT_TRUE(object->SetParameter(ParameterId(id), value)) << id;
}

// The light comes back outside any object list. The caller sets what else it needs and then
// inserts it.
BaseObject* WsLight(const char* name, int32_t type)
{
    BaseObject* light = AllocObject(5102);
    light->SetName(Text(name));
    WsSet(light, kLightType, GeValue(type));
    return light;
}

// A profile of three vertical angles and two horizontal ones.
std::unique_ptr<IESLight> WsProfile()
{
    auto profile = std::make_unique<IESLight>();
    // The sizes tie the rest together: 3 vertical by 2 horizontal angles make the 6 entries that
    // the last loop fills. Changing either count means changing both angle arrays, the values and
    // all three loop bounds.
    profile->AllocateArrays(3, 2);
    const double vertical[] = {0.0, 45.0, 90.0};
    const double horizontal[] = {0.0, 90.0};
    for (int32_t v = 0; v < 3; ++v) profile->verticalAngles[v] = vertical[v];
    for (int32_t h = 0; h < 2; ++h) profile->horizontalAngles[h] = horizontal[h];
    const double values[] = {100.0, 60.0, 10.0, 90.0, 50.0, 5.0};
    for (int32_t i = 0; i < 6; ++i) profile->values[i] = values[i];
    // Set by hand, so it has to match the largest entry of the values above, here 100. The
    // expected text shows it as "max 100".
    profile->maxValue = 100.0;
    profile->shape = 4;
    profile->dimensions = GeVector(0.4, 0.2, 0.1);
    // Comes after the angles and values are filled in, since totals taken earlier would not
    // describe this profile.
    profile->UpdateTotals();
    return profile;
}

BaseObject* WsJoint(const char* name, const GeVector& position, int32_t shape)
{
    BaseObject* joint = AllocObject(kTypeJoint);
    joint->SetName(Text(name));
    joint->SetRelPos(position);
    // The shape, then the editable mesh, which takes that shape.
    WsSet(joint, kJointShape, GeValue(shape));
    // Both calls write the same parameter, so their order matters: the pyramid or box has to be
    // chosen before the switch to the mesh. The expected text shows the result, 6 points and 8
    // polygons for Root's pyramid, 8 points and 6 polygons for Middle's box.
    WsSet(joint, kJointShape, GeValue(int32_t(kJointShapeMesh)));
    return joint;
}

// Insertion order is part of the test, because the description is compared as one string: the
// helper's materials and its Holder object come first, then the lights, the joint chain, the cloud
// group and the sky.
void WsFill(BaseDocument& document)
{
    AddMaterialsAndTags(document);
    RootObject* objects = document.GetObjects();
    const char* names[] = {"Omni", "Spot", "Distant", "Parallel", "Tube", "Area", "Square", "Infinite", "Photo"};
    // The index serves as both the light type and the position in the name list, so the two must
    // stay in step. Spot, for example, is type 1 and is described with 90002=1.
    for (int32_t type = 0; type < 9; ++type) {
        BaseObject* light = WsLight(names[type], type);
        if (type == 1) {
            WsSet(light, kLensGlowPreset, GeValue(int32_t(5)));
            WsSet(light, kLensReflexPreset, GeValue(int32_t(14)));
        }
        // Only the reflex preset is set here, which separates its effect from the glow's: the
        // entry count goes from the usual 14 to 12, while the glow values stay those of the lights
        // without presets.
        if (type == 2) WsSet(light, kLensReflexPreset, GeValue(int32_t(3)));
        objects->InsertLast(light);
    }
    BaseObject* profiled = WsLight("Profile", 0);
    std::unique_ptr<IESLight> profile = WsProfile();
    // The light starts as type 0 and is expected as type 9, so applying the profile also changes
    // the type. The profile object is destroyed when this function returns, before the document is
    // saved, so the light cannot depend on it afterwards.
    EXPECT_TRUE(ApplyIesProfile(profiled, profile.get(), &document));
    objects->InsertLast(profiled);

    BaseObject* root = WsJoint("Root", GeVector(0, 0, 0), kJointShapePyramid);
    BaseObject* middle = WsJoint("Middle", GeVector(0, 0, 100), kJointShapeBox);
    // The offsets are relative to the parent and give the expected rest lengths: Root has 100, the
    // distance to Middle, and Middle has sqrt(50² + 60²) = 78.1025, the distance to Tip. Tip has
    // no child and gets 0.0001 and an empty mesh, although it asks for the same pyramid as Root.
    BaseObject* tip = WsJoint("Tip", GeVector(0, 50, 60), kJointShapePyramid);
    middle->InsertChildLast(tip);
    root->InsertChildLast(middle);
    objects->InsertLast(root);
    // The meshes are updated only after the chain is linked, because a joint's length depends on
    // its child. Updated before the insertions, Root and Middle would have no child to measure to.
    for (BaseObject* joint : {root, middle, tip}) {
        auto* data = dynamic_cast<JointObjectData*>(joint->GetNodeData());
        // A fatal assertion needs a function that returns void. It leaves only this function, so
        // the test body goes on with whatever has been added so far.
        ASSERT_NE(data, nullptr);
        EXPECT_TRUE(data->UpdateDisplayMesh(joint));
    }

    BaseObject* group = AllocObject(1011194);
    group->SetName(Text("Clouds"));
    // The cloud keeps its default grid, described as 60x15x50. Its 49,776 bytes are 61 × 16 × 51,
    // one more than the size along each axis.
    BaseObject* cloud = AllocObject(1011196);
    cloud->SetName(Text("Cloud"));
    group->InsertChildLast(cloud);
    objects->InsertLast(group);
    BaseObject* sky = AllocObject(1011146);
    sky->SetName(Text("Sky"));
    objects->InsertLast(sky);
}

} // namespace

TEST(C4DSceneClassDataPeer, WholeSceneReadsInPythonAndRewritesIdentically)
{
    // Both scopes are opened before the document exists and last until the test ends, so they
    // cover the two saves that are compared byte for byte.
    FixedClockScope clock;
    FixedGuidScope guids;
    TessTest::TempFolder folder;
    BaseDocument document;
    WsFill(document);
    const Bytes bytes = SaveDocument(document);
    ASSERT_FALSE(bytes.empty());
    const std::string path = folder.Disk("scene.c4d");
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // Python opens the file. Binary mode keeps the bytes free of newline translation.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));

    // Error output is merged into the captured text, so a Python traceback shows up in the failed
    // comparison.
    const std::string scene = TessTest::ShellOutput(kMaterialsTool + " scene " + TessTest::ShellQuote(path) + " 2>&1");
    // Light types 0 to 8 and a profile light (9) with the profile's sphere
    // integral; the spot light's glow preset 5 and seeded streaks (40
    // entries), the distant light's reflex preset 3 (12); the joints' display
    // meshes (pyramid, box, none for the tip) with their checksums; the
    // cloud's grid of 49,776 bytes with both trailing values.
    const std::string expected =
            "material 5703 Glass bits 0 preview 8x6 channels 10000000100001 goal\n"
            "  data 2100=(1 0.5 0.25)\n"
            "  shader 5833 Wood file C:\\textures\\wood.jpg data 1000='C:\\\\textures\\\\wood.jpg'\n"
            "  shader 1012166 Layers data \n"
            "    shader 5833 Inner file maps\\inner.png data 1000='maps\\\\inner.png'\n"
            "    shader 1011100 Gradient data \n"
            "      shader 5833 Leaf data \n"
            "material 5705 Plug bits 32 plugin 1011117 Danel preview none goal\n"
            "  data \n"
            "tag 5616 Sphere material Glass data 1010=link:1\n"
            "tag 5616 Cubic material Plug data 1004=3 1010=link:2 1011=(1 2 3)\n"
            "tag 5616 Flat material Glass data 1002=0.25 1004=2 1010=link:1\n"
            "tag 5613 - data 10003=30\n"
            "tag 5637 - stamp 4321 data 1157=4321 1000=0\n"
            "object 5154 Holder\n"
            "light Omni level 6 reflexCount=14 80014=0 80015=0 90000=1 1 1 90001=1 90002=0 glowC=0.10000000000000001 1 0.25 0 0 1\n"
            "light Spot level 6 reflexCount=40 80014=5 80015=14 90000=1 1 1 90001=1 90002=1 glowC=0.10000000000000001 1 1 1 1 2\n"
            "light Distant level 6 reflexCount=12 80014=0 80015=3 90000=1 1 1 90001=1 90002=2 glowC=0.10000000000000001 1 0.25 0 0 1\n"
            "light Parallel level 6 reflexCount=14 80014=0 80015=0 90000=1 1 1 90001=1 90002=3 glowC=0.10000000000000001 1 0.25 0 0 1\n"
            "light Tube level 6 reflexCount=14 80014=0 80015=0 90000=1 1 1 90001=1 90002=4 glowC=0.10000000000000001 1 0.25 0 0 1\n"
            "light Area level 6 reflexCount=14 80014=0 80015=0 90000=1 1 1 90001=1 90002=5 glowC=0.10000000000000001 1 0.25 0 0 1\n"
            "light Square level 6 reflexCount=14 80014=0 80015=0 90000=1 1 1 90001=1 90002=6 glowC=0.10000000000000001 1 0.25 0 0 1\n"
            "light Infinite level 6 reflexCount=14 80014=0 80015=0 90000=1 1 1 90001=1 90002=7 glowC=0.10000000000000001 1 0.25 0 0 1\n"
            "light Photo level 6 reflexCount=14 80014=0 80015=0 90000=1 1 1 90001=1 90002=8 glowC=0.10000000000000001 1 0.25 0 0 1\n"
            "light Profile level 6 reflexCount=14 80014=0 80015=0 90000=1 1 1 90001=1 90002=9 glowC=0.10000000000000001 1 0.25 0 0 1\n"
            "  profile 3x2 max 100 total 2.6394892526972398\n"
            "object 1001091 type=1019362 name=Root level=5\n"
            "  joint checksum=28fd3d75 base=1 cache=0/0 rest=100/28fd3d75/0 link=0\n"
            "  mesh points=6 polygons=8 crc=28fd3d75\n"
            "  object 1001091 type=1019362 name=Middle level=5\n"
            "    joint checksum=5dc89113 base=2 cache=0/0 rest=78.10249675906654/5dc89113/0 link=0\n"
            "    mesh points=8 polygons=6 crc=5dc89113\n"
            "    object 1001091 type=1019362 name=Tip level=5\n"
            "      joint checksum=6522df69 base=1 cache=0/0 rest=0.0001/6522df69/0 link=0\n"
            "      mesh points=0 polygons=0 crc=6522df69\n"
            "object 5154 type=1011194 name=Clouds level=0\n"
            "  group flag=0\n"
            "  defaults ok\n"
            "  object 5154 type=1011196 name=Cloud level=1\n"
            "    cloud flag=0 size=60x15x50 bytes=49776 crc=f243f563 extra=0,0\n"
            "    defaults ok\n"
            "object 5154 type=1011146 name=Sky level=1\n"
            "  sky links=0,0\n"
            "  first 10000\n"
            "  defaults ok\n"
            "  gradient 10502 ok\n"
            "  gradient 16100 ok\n";
    // Not fatal, so the rewrite and the second load still run when the description differs.
    EXPECT_EQ(scene, expected);

    const std::string rewritten = folder.Disk("python.c4d");
    // Fatal, because the remaining steps need the file that this command writes.
    ASSERT_EQ(TessTest::ShellStatus("/usr/bin/python3 " + TessTest::SourceDir()
                                    + "/tests/tools/c4d_hyperfile.py rewrite " + TessTest::ShellQuote(path) + " "
                                    + TessTest::ShellQuote(rewritten)),
              0);
    const Bytes python = TessTest::ReadBytes(rewritten);
    EXPECT_EQ(python, bytes);

    BaseDocument again;
    int32_t error = 0;
    // Loads Python's bytes rather than the library's own, into a fresh document, so nothing from
    // the first one can carry over.
    ASSERT_TRUE(LoadDocument(again, python, &error)) << error;
    // Compared with the first save, which closes the circle from library to Python and back.
    EXPECT_EQ(SaveDocument(again), bytes);
}
