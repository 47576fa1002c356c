// The 3DS toolkit's keyframer records: the keyframer settings and the motion records of objects, cameras, omni
// lights and spotlights, stored into a database, written to a file and read back; the chunks the putters build
// (dummy bounding boxes, segments, target nodes); names cut to their slots.
#include "Records3dsTestSupport.h"

namespace {

using namespace Records3dsTest;
using TessTest::TempFolder;

// Sets just the four fields given. A tension or bias needs flags that announce it in the file: the
// tests use 0x05 for both and 0x01 for a tension alone.
KeyHeader3ds Key(uint32_t frame, uint16_t flags = 0, float tension = 0.0f, float bias = 0.0f)
{
    KeyHeader3ds key;
    key.frame = frame;
    key.flags = flags;
    key.tension = tension;
    key.bias = bias;
    return key;
}

// Compares seven fields of each key, floats exactly: a value that is only stored and read back
// must not change at all.
bool SameKeys(const std::vector<KeyHeader3ds>& a, const std::vector<KeyHeader3ds>& b)
{
    // The lengths are compared first, which also keeps b[i] within range in the loop.
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].frame != b[i].frame || a[i].flags != b[i].flags || a[i].tension != b[i].tension ||
            a[i].continuity != b[i].continuity || a[i].bias != b[i].bias || a[i].easeTo != b[i].easeTo ||
            a[i].easeFrom != b[i].easeFrom) {
            return false;
        }
    }
    return true;
}

// Exact comparison, point by point and in order. A single point such as a pivot can be checked by
// wrapping it in braces.
bool SamePoints(const std::vector<Vertex3ds>& a, const std::vector<Vertex3ds>& b)
{
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].x != b[i].x || a[i].y != b[i].y || a[i].z != b[i].z) {
            return false;
        }
    }
    return true;
}

// Follows the settings through four steps: defaults, a save and load with a segment in use, a
// second put with the segment switched off, and a copy into another database.
TEST(Records3dsKeyframer, SettingsRoundTripAndASegmentNotInUseIsRemoved)
{
    TempFolder folder;
    Toolkit3ds tk;
    auto db = NewDatabase(tk, kDatabaseMesh3ds);
    std::unique_ptr<Ftk3dsKeyframeSettings> settings;
    Ftk3dsInitKeyframeSettings(tk, settings);
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings->animationLength, 30);
    EXPECT_EQ(settings->segmentEnd, 30);
    settings->animationLength = 120;
    settings->currentFrame = 12;
    // The begin and end below are stored only while this is set; with 0 the segment chunk goes
    // away, as the second put shows.
    settings->segmentInUse = 1;
    settings->segmentBegin = 10;
    settings->segmentEnd = 90;
    Ftk3dsPutKeyframeSettings(tk, *db, *settings);
    ASSERT_FALSE(Stopped3ds(tk)) << ErrorTexts(tk);

    auto loaded = SaveAndLoad(tk, *db, folder, "settings.3ds");
    ASSERT_TRUE(loaded);
    std::unique_ptr<Ftk3dsKeyframeSettings> read;
    Ftk3dsGetKeyframeSettings(tk, *loaded, read);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->animationLength, 120);
    EXPECT_EQ(read->currentFrame, 12);
    EXPECT_EQ(read->segmentInUse, 1);
    EXPECT_EQ(read->segmentBegin, 10);
    EXPECT_EQ(read->segmentEnd, 90);
    // The header keeps one KFHDR with the release's revision.
    ChunkNode3ds* section = Child(loaded->root.get(), Tag3ds::KFDATA);
    const auto* header = DataOf<KfHdrData3ds>(tk, Child(section, Tag3ds::KFHDR));
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->revision, 5);

    read->segmentInUse = 0;
    Ftk3dsPutKeyframeSettings(tk, *loaded, *read);
    // The section pointer was taken before the second put, so the put has to change the KFDATA
    // chunk in place rather than build a new one.
    EXPECT_EQ(Child(section, Tag3ds::KFSEG), nullptr);
    // The same settings object is filled again, so the old 90 in it must be overwritten and not
    // merely left alone.
    Ftk3dsGetKeyframeSettings(tk, *loaded, read);
    EXPECT_EQ(read->segmentInUse, 0);
    // With no segment chunk the end falls back to the default 30; it is neither the earlier 90 nor
    // the animation length 120.
    EXPECT_EQ(read->segmentEnd, 30);
    EXPECT_EQ(read->animationLength, 120);

    // Copying settings into another database leaves one chunk of each there.
    auto other = NewDatabase(tk, kDatabaseMesh3ds);
    // The database written to comes first and the source second.
    Ftk3dsCopyKeyframeSettings(tk, *other, *loaded);
    int headers = 0;
    for (const uint32_t tag : ChildTags(Child(other->root.get(), Tag3ds::KFDATA))) {
        // The comparison adds 1 for a match and 0 otherwise, so a second header left in the
        // section would show as 2.
        headers += tag == Tag3ds::KFHDR;
    }
    EXPECT_EQ(headers, 1);
    std::unique_ptr<Ftk3dsKeyframeSettings> copied;
    Ftk3dsGetKeyframeSettings(tk, *other, copied);
    ASSERT_TRUE(copied);
    EXPECT_EQ(copied->animationLength, 120);
    EXPECT_FALSE(Stopped3ds(tk)) << ErrorTexts(tk);
}

// Checks the values that new tracks are filled with. They matter to a caller that sizes a track
// and then sets only some of it.
TEST(Records3dsKeyframer, InitSizesTracksWithTheirDefaults)
{
    Toolkit3ds tk;
    std::unique_ptr<Ftk3dsObjectMotion> object;
    // The counts are for position, rotation, scale, morph and hide, in that order.
    Ftk3dsInitObjectMotion(tk, object, 2, 3, 1, 1, 4);
    ASSERT_TRUE(object);
    EXPECT_EQ(object->position.Count(), 2u);
    ASSERT_EQ(object->rotation.Count(), 3u);
    // The default rotation has a usable axis along z, and the default scale below is 1, not 0.
    EXPECT_EQ(object->rotation.values[2].z, 1.0f);
    ASSERT_EQ(object->scale.Count(), 1u);
    EXPECT_EQ(object->scale.values[0].y, 1.0f);
    ASSERT_EQ(object->morph.Count(), 1u);
    // An unset morph target is named by a single space, not by an empty string.
    EXPECT_EQ(object->morph.values[0], " ");
    EXPECT_EQ(object->hide.Count(), 4u);
    EXPECT_EQ(object->morphSmooth, 24.0f);
    // Called again, it resizes.
    Ftk3dsInitObjectMotion(tk, object, 5, 0, 0, 0, 0);
    EXPECT_EQ(object->position.Count(), 5u);
    // A count of 0 empties a track that already had keys; here rotation goes from 3 to 0.
    EXPECT_EQ(object->rotation.Count(), 0u);

    std::unique_ptr<Ftk3dsCameraMotion> camera;
    Ftk3dsInitCameraMotion(tk, camera, 1, 1, 1, 1);
    EXPECT_EQ(camera->fov.values[0], 60.0f);
    std::unique_ptr<Ftk3dsOmniMotion> omni;
    Ftk3dsInitOmniMotion(tk, omni, 1, 1);
    EXPECT_EQ(omni->color.values[0].g, 1.0f);
    std::unique_ptr<Ftk3dsSpotMotion> spot;
    // The last count sizes the position track of the target, which is kept inside the spotlight's
    // own record.
    Ftk3dsInitSpotMotion(tk, spot, 1, 1, 1, 1, 1, 2);
    EXPECT_EQ(spot->hotspot.values[0], 90.0f);
    EXPECT_EQ(spot->falloff.values[0], 90.0f);
    // The default colour differs by kind of light: a spotlight's red starts at 0, while an omni
    // light's green above starts at 1.
    EXPECT_EQ(spot->color.values[0].r, 0.0f);
    EXPECT_EQ(spot->target.position.Count(), 2u);
}

// Stores three objects, each for a different rule: Box with every track filled, Ragged with uneven
// arrays, and a dummy that has a parent and a bounding box.
TEST(Records3dsKeyframer, ObjectMotionRoundTripsWithItsTracksAndCutNames)
{
    TempFolder folder;
    Toolkit3ds tk;
    auto db = NewDatabase(tk, kDatabaseMesh3ds);
    std::unique_ptr<Ftk3dsObjectMotion> box;
    Ftk3dsInitObjectMotion(tk, box, 2, 1, 1, 2, 1);
    box->name = "Box";
    // Name and instance are kept apart in the record but joined by a dot for lookups and parent
    // links, so this object is found as Box.first.
    box->instance = "first";
    box->link.flags1 = 0x4000;
    box->link.flags2 = 0x0002; // with a morph smoothing angle
    box->pivot = {1, 2, 3};
    box->morphSmooth = 30.0f;
    box->position.flags = 0x0008;
    // The flags of a key say which of its spline values go into the file. The second key has none
    // set, so the two keys differ in content.
    box->position.keys = {Key(0, 0x05, 0.5f, -0.5f), Key(10)};
    box->position.values = {{0, 0, 0}, {10, 20, 30}};
    box->rotation.keys = {Key(5)};
    box->rotation.values = {{1.5f, 0.0f, 1.0f, 0.0f}};
    box->scale.keys = {Key(7)};
    box->scale.values = {{2, 2, 2}};
    box->morph.keys = {Key(0), Key(3)};
    box->morph.values = {"ShortTarget", "AMorphTargetNameFarBeyondTwelve"};
    // A hide track is set through its keys alone; no values go with them.
    box->hide.keys = {Key(4)};
    Ftk3dsPutObjectMotion(tk, *db, *box);
    // A track with more key headers than values writes only the keys that have both.
    std::unique_ptr<Ftk3dsObjectMotion> ragged;
    Ftk3dsInitObjectMotion(tk, ragged, 0, 0, 0, 0, 0);
    ragged->name = "Ragged";
    // Three keys but two values: the key at frame 9 has no value and is dropped, which leaves two.
    ragged->position.keys = {Key(0), Key(5), Key(9)};
    ragged->position.values = {{1, 1, 1}, {2, 2, 2}};
    Ftk3dsPutObjectMotion(tk, *db, *ragged);
    std::unique_ptr<Ftk3dsObjectMotion> dummy;
    Ftk3dsInitObjectMotion(tk, dummy, 1, 0, 0, 0, 0);
    dummy->name = "$$$DUMMY";
    dummy->instance = "Helper";
    // A parent is given by its full name, instance included. Plain Box would not name the object
    // stored above.
    dummy->link.parent = "Box.first";
    dummy->boundMin = {-1, -1, -1};
    dummy->boundMax = {1, 1, 1};
    Ftk3dsPutObjectMotion(tk, *db, *dummy);
    ASSERT_FALSE(Stopped3ds(tk)) << ErrorTexts(tk);

    auto loaded = SaveAndLoad(tk, *db, folder, "objects.3ds");
    ASSERT_TRUE(loaded);
    EXPECT_EQ(Ftk3dsObjectMotionCount(tk, *loaded), 3u);
    std::vector<std::string> names;
    Ftk3dsObjectMotionNames(tk, *loaded, names);
    // The names come in the order the objects were stored, and an object without an instance has
    // no dot. The index 2 used further down relies on this order.
    EXPECT_EQ(names, (std::vector<std::string>{"Box.first", "Ragged", "$$$DUMMY.Helper"}));
    std::unique_ptr<Ftk3dsObjectMotion> readRagged;
    Ftk3dsGetObjectMotionByName(tk, *loaded, "Ragged", readRagged);
    ASSERT_TRUE(readRagged);
    EXPECT_EQ(readRagged->position.keys.size(), 2u);
    EXPECT_TRUE(SamePoints(readRagged->position.values, {{1, 1, 1}, {2, 2, 2}}));

    std::unique_ptr<Ftk3dsObjectMotion> read;
    Ftk3dsGetObjectMotionByName(tk, *loaded, "Box.first", read);
    ASSERT_FALSE(Stopped3ds(tk)) << ErrorTexts(tk);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->name, "Box");
    EXPECT_EQ(read->instance, "first");
    EXPECT_EQ(read->link.flags1, 0x4000);
    EXPECT_EQ(read->link.flags2, 0x0002);
    EXPECT_TRUE(read->link.parent.empty());
    EXPECT_TRUE(SamePoints({read->pivot}, {{1, 2, 3}}));
    EXPECT_EQ(read->morphSmooth, 30.0f);
    EXPECT_EQ(read->position.flags, 0x0008u);
    EXPECT_TRUE(SameKeys(read->position.keys, box->position.keys));
    EXPECT_TRUE(SamePoints(read->position.values, box->position.values));
    ASSERT_EQ(read->rotation.Count(), 1u);
    EXPECT_EQ(read->rotation.values[0].angle, 1.5f);
    EXPECT_EQ(read->rotation.values[0].y, 1.0f);
    EXPECT_TRUE(SamePoints(read->scale.values, box->scale.values));
    // ShortTarget has 11 characters and fits. The longer name is cut after 12, which leaves
    // AMorphTarget.
    EXPECT_EQ(read->morph.values, (std::vector<std::string>{"ShortTarget", "AMorphTarget"}));
    EXPECT_EQ(read->hide.Count(), 1u);
    EXPECT_EQ(read->hide.keys[0].frame, 4u);
    // A key with flags 0x05 carries the tension and the bias, nothing else.
    const auto* track = DataOf<PosTrackData3ds>(
        tk, Child(Ftk3dsFindNode(tk, loaded.get(), "Box.first", Tag3ds::OBJECT_NODE_TAG), Tag3ds::POS_TRACK_TAG));
    ASSERT_NE(track, nullptr);
    EXPECT_EQ(track->keyHdrList[0].tension, 0.5f);
    EXPECT_EQ(track->keyHdrList[0].bias, -0.5f);

    std::unique_ptr<Ftk3dsObjectMotion> helper;
    Ftk3dsGetObjectMotionByIndex(tk, *loaded, 2, helper);
    ASSERT_TRUE(helper);
    EXPECT_EQ(helper->name, "$$$DUMMY");
    EXPECT_EQ(helper->link.parent, "Box.first");
    EXPECT_EQ(helper->boundMax.x, 1.0f);
    EXPECT_EQ(helper->boundMin.z, -1.0f);
    // Only the dummy carries a bounding box; only the object flagged for it a morph smoothing angle.
    ChunkNode3ds* boxNode = Ftk3dsFindNode(tk, loaded.get(), "Box.first", Tag3ds::OBJECT_NODE_TAG);
    ChunkNode3ds* dummyNode = Ftk3dsFindNode(tk, loaded.get(), "$$$DUMMY.Helper", Tag3ds::OBJECT_NODE_TAG);
    EXPECT_EQ(Child(boxNode, Tag3ds::BOUNDBOX), nullptr);
    EXPECT_NE(Child(dummyNode, Tag3ds::BOUNDBOX), nullptr);
    EXPECT_NE(Child(boxNode, Tag3ds::MORPH_SMOOTH), nullptr);
    EXPECT_EQ(Child(dummyNode, Tag3ds::MORPH_SMOOTH), nullptr);

    // Reading a node of another kind is refused.
    std::unique_ptr<Ftk3dsOmniMotion> wrong;
    // Kept to the end because it leaves an error in the toolkit, which the earlier checks for a
    // clean state would trip over.
    Ftk3dsReadOmniMotion(tk, *boxNode, wrong);
    EXPECT_EQ(tk.mLastError, ERR_WRONG_OBJECT);
}

// Cameras and spotlights hold their target within their own record, but in the database a target
// is a separate node. The test checks that storing, replacing and deleting treat the two as one.
TEST(Records3dsKeyframer, CamerasAndLightsRoundTripWithTheirTargets)
{
    TempFolder folder;
    Toolkit3ds tk;
    auto db = NewDatabase(tk, kDatabaseMesh3ds);
    // The node the camera's target hangs under: parents are stored as node numbers, so it must exist.
    std::unique_ptr<Ftk3dsObjectMotion> box;
    Ftk3dsInitObjectMotion(tk, box, 0, 0, 0, 0, 0);
    box->name = "Box";
    Ftk3dsPutObjectMotion(tk, *db, *box);
    std::unique_ptr<Ftk3dsCameraMotion> camera;
    Ftk3dsInitCameraMotion(tk, camera, 2, 1, 1, 2);
    camera->name = "Cam";
    camera->position.keys = {Key(0), Key(30)};
    camera->position.values = {{0, 0, 0}, {5, 5, 5}};
    camera->fov.keys = {Key(0)};
    camera->fov.values = {35.0f};
    // The flag goes with the tension of 0.25, so the comparison of the roll keys below covers a
    // key that carries a spline value.
    camera->roll.keys = {Key(15, 0x01, 0.25f)};
    camera->roll.values = {12.0f};
    camera->target.link.parent = "Box";
    camera->target.position.keys = {Key(0), Key(30)};
    camera->target.position.values = {{1, 1, 1}, {2, 2, 2}};
    Ftk3dsPutCameraMotion(tk, *db, *camera);
    std::unique_ptr<Ftk3dsOmniMotion> omni;
    Ftk3dsInitOmniMotion(tk, omni, 1, 1);
    omni->name = "Bulb";
    omni->position.keys = {Key(2)};
    omni->position.values = {{3, 4, 5}};
    omni->color.keys = {Key(2)};
    omni->color.values = {{0.5f, 0.25f, 0.125f}};
    Ftk3dsPutOmniMotion(tk, *db, *omni);
    std::unique_ptr<Ftk3dsSpotMotion> spot;
    Ftk3dsInitSpotMotion(tk, spot, 1, 1, 1, 1, 1, 1);
    spot->name = "Spot";
    // Only the values are replaced here. The keys stay as the init call made them, so each track
    // must keep exactly one value to match its one key.
    spot->position.values = {{7, 8, 9}};
    spot->hotspot.values = {20.0f};
    spot->falloff.values = {25.0f};
    spot->roll.values = {3.0f};
    spot->color.values = {{1.0f, 0.0f, 0.0f}};
    spot->target.position.values = {{0, -10, 0}};
    Ftk3dsPutSpotMotion(tk, *db, *spot);
    // Storing the camera again replaces its node and target rather than adding new ones.
    Ftk3dsPutCameraMotion(tk, *db, *camera);
    ASSERT_FALSE(Stopped3ds(tk)) << ErrorTexts(tk);

    auto loaded = SaveAndLoad(tk, *db, folder, "cameras.3ds");
    ASSERT_TRUE(loaded);
    EXPECT_EQ(Ftk3dsCameraMotionCount(tk, *loaded), 1u);
    EXPECT_EQ(Ftk3dsOmniMotionCount(tk, *loaded), 1u);
    EXPECT_EQ(Ftk3dsSpotMotionCount(tk, *loaded), 1u);
    int targets = 0;
    for (const uint32_t tag : ChildTags(Child(loaded->root.get(), Tag3ds::KFDATA))) {
        // Counts camera targets only, since a light's target has a tag of its own. A count of 2
        // would mean that the second put left the first target behind.
        targets += tag == Tag3ds::TARGET_NODE_TAG;
    }
    EXPECT_EQ(targets, 1);

    std::unique_ptr<Ftk3dsCameraMotion> readCamera;
    Ftk3dsGetCameraMotionByIndex(tk, *loaded, 0, readCamera);
    ASSERT_FALSE(Stopped3ds(tk)) << ErrorTexts(tk);
    ASSERT_TRUE(readCamera);
    EXPECT_EQ(readCamera->name, "Cam");
    EXPECT_TRUE(SamePoints(readCamera->position.values, camera->position.values));
    EXPECT_EQ(readCamera->fov.values, std::vector<float>{35.0f});
    EXPECT_EQ(readCamera->roll.values, std::vector<float>{12.0f});
    EXPECT_TRUE(SameKeys(readCamera->roll.keys, camera->roll.keys));
    EXPECT_TRUE(SamePoints(readCamera->target.position.values, camera->target.position.values));
    // The file holds only the number of the parent node, so getting Box back shows that loading
    // turned the number into a name again.
    EXPECT_EQ(readCamera->target.link.parent, "Box");

    std::unique_ptr<Ftk3dsOmniMotion> readOmni;
    Ftk3dsGetOmniMotionByName(tk, *loaded, "Bulb", readOmni);
    ASSERT_TRUE(readOmni);
    EXPECT_TRUE(SamePoints(readOmni->position.values, omni->position.values));
    ASSERT_EQ(readOmni->color.Count(), 1u);
    // Like the other fractions stored here, 0.125 is exact in binary, so it can be compared
    // without a tolerance.
    EXPECT_EQ(readOmni->color.values[0].b, 0.125f);

    std::unique_ptr<Ftk3dsSpotMotion> readSpot;
    Ftk3dsGetSpotMotionByName(tk, *loaded, "Spot", readSpot);
    ASSERT_TRUE(readSpot);
    EXPECT_EQ(readSpot->hotspot.values, std::vector<float>{20.0f});
    EXPECT_EQ(readSpot->falloff.values, std::vector<float>{25.0f});
    EXPECT_EQ(readSpot->roll.values, std::vector<float>{3.0f});
    EXPECT_EQ(readSpot->color.values[0].r, 1.0f);
    EXPECT_TRUE(SamePoints(readSpot->target.position.values, {{0, -10, 0}}));

    // Deleting the camera's node takes its target with it.
    Ftk3dsDeleteCameraMotionByName(tk, *loaded, "Cam");
    EXPECT_EQ(Ftk3dsCameraMotionCount(tk, *loaded), 0u);
    // The target has the same name as its camera and differs only by tag, so it has to be looked
    // up separately to show that it is gone.
    EXPECT_EQ(Ftk3dsFindNode(tk, loaded.get(), "Cam", Tag3ds::TARGET_NODE_TAG), nullptr);
    EXPECT_FALSE(Stopped3ds(tk)) << ErrorTexts(tk);
}

} // namespace
