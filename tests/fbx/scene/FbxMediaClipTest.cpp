/*
 * Tests audio and video clips, thumbnails and animation layers: their property tables, the setters
 * and getters of a video, copy and reset, and the file name a video hands to a light. The table
 * test builds lists of expected rows and passes each to one checker, which compares the order
 * first and then each property by itself. The fixture gives each test a new manager, through which
 * the objects are created. Two small classes help: one passes for a light, the other counts
 * property changes. Several tests depend on call order, as a class's first object builds the
 * template that later ones inherit from.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "sdk/fbx/core/FbxClassRecords.h"
#include "sdk/fbx/core/FbxDataTypes.h"
#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/core/FbxValueType.h"
#include "sdk/fbx/scene/FbxAnimLayer.h"
#include "sdk/fbx/scene/FbxMediaClip.h"
#include "sdk/fbx/scene/FbxThumbnail.h"

using namespace Tessarine::fbx;

namespace {

// Tells the checker which getter reads a property and how to compare the result with the row's
// number.
enum class MediaValue { Number, Text, Color, Time, None };

// One expected property. Rows stand in creation order, since the checker compares the whole list
// of names as well as each row.
struct MediaPropRow {
    const char* name;
    const char* dataType;
    MediaValue kind;
    // One double serves several kinds: a colour expects it in all three channels, a time converts
    // it to whole ticks, and text and compound rows ignore it.
    double value;
    bool animatable; // flag 2
    // Words in index order. An empty list is checked too: the property must then report no words,
    // even if its type is Enum.
    std::vector<std::string> enumWords;
};

// Makes a manager before each test and destroys it afterwards, so a class template built in one
// test's manager is not carried along by the fixture to the next.
struct MediaManagerFixture : ::testing::Test {
    void SetUp() override { manager = FbxManager::Create(); }
    void TearDown() override { manager->Destroy(); }
    FbxManager* manager = nullptr;
};

// Every row in creation order: name, data type, default, flags, enum words.
void MediaCheckRows(const FbxObject* object, const std::vector<MediaPropRow>& rows)
{
    std::vector<std::string> order;
    // The walk also reaches nested properties and gives their bare names, so the child of AnimFX
    // appears as Volume, right behind its parent.
    for (FbxObjectPropertyIterator it(object); it.IsValid(); it.Next()) order.push_back(it.Current().GetNameChars());
    std::vector<std::string> expected;
    for (const MediaPropRow& row : rows) expected.push_back(row.name);
    // Does not stop on a mismatch, so the rows are still checked one by one and show which
    // property is wrong.
    EXPECT_EQ(order, expected);
    for (const MediaPropRow& row : rows) {
        // Adds the property name to a failure message, as the checks below are the same lines for
        // each row.
        SCOPED_TRACE(row.name);
        FbxObjectProperty property = object->FindPropertyByPath(row.name);
        // Volume sits below AnimFX and not at the top level, so it is looked up by its path, with
        // a bar between parent and child.
        if (std::strcmp(row.name, "Volume") == 0) property = object->FindPropertyByPath("AnimFX|Volume");
        // A failure here leaves this function and skips the remaining rows, but the calling test
        // goes on with its next object.
        ASSERT_TRUE(property.IsValid());
        FbxValueType type;
        property.GetDataType(type);
        EXPECT_STREQ(type.GetName(), row.dataType);
        EXPECT_EQ(property.GetFlag(2), row.animatable);
        switch (row.kind) {
        case MediaValue::Number:
            // Also covers Bool, Integer, UByte and Enum rows: their values are read as doubles, so
            // an Enum default of 0 is compared as 0.0.
            EXPECT_DOUBLE_EQ(property.GetDouble(), row.value);
            break;
        case MediaValue::Text:
            EXPECT_STREQ(property.GetText().GetChars(), "");
            break;
        case MediaValue::Color: {
            double color[3];
            property.GetDouble3(color);
            // A row holds a single number for a colour, so this form fits greys such as 0.8, 0.8,
            // 0.8 and no others.
            for (double c : color) EXPECT_DOUBLE_EQ(c, row.value);
            break;
        }
        case MediaValue::Time:
            EXPECT_EQ(property.GetTime().Get(), static_cast<int64_t>(row.value));
            break;
        // A compound has no value of its own to compare; its order, type, flag and words are still
        // checked.
        case MediaValue::None:
            break;
        }
        std::vector<std::string> words;
        for (int32_t i = 0; i < property.GetEnumCount(); ++i) words.push_back(property.GetEnumValue(i));
        EXPECT_EQ(words, row.enumWords);
    }
}

// The eleven properties that audio and video clips share. The list is built on the first call and
// handed out by reference, so a caller that wants to add rows must copy it first.
const std::vector<MediaPropRow>& MediaClipRows()
{
    static const std::vector<MediaPropRow> rows = {
            {"Path", "XRefUrl", MediaValue::Text, 0, false, {}},
            {"RelPath", "XRefUrl", MediaValue::Text, 0, false, {}},
            {"Color", "Color", MediaValue::Color, 0.8, false, {}},
            {"ClipIn", "Time", MediaValue::Time, 0, false, {}},
            {"ClipOut", "Time", MediaValue::Time, 0, false, {}},
            {"Offset", "Time", MediaValue::Time, 0, false, {}},
            {"PlaySpeed", "Number", MediaValue::Number, 0.0, false, {}},
            {"FreeRunning", "Bool", MediaValue::Number, 0, false, {}},
            {"Loop", "Bool", MediaValue::Number, 0, false, {}},
            {"Mute", "Bool", MediaValue::Number, 0, false, {}},
            {"AccessMode", "Enum", MediaValue::Number, 0, false, {"Disk", "Memory", "DiskAsync"}},
    };
    return rows;
}

TEST_F(MediaManagerFixture, MediaPropertyTablesOfEveryClass)
{
    // A copy, so the audio rows do not end up in the shared list. The shared rows come first
    // because the base class's properties are created before those of the derived class: 11 + 6
    // gives 17.
    std::vector<MediaPropRow> audio = MediaClipRows();
    audio.insert(audio.end(), {
                                      {"BitRate", "Integer", MediaValue::Number, 0, false, {}},
                                      {"SampleRate", "Integer", MediaValue::Number, 0, false, {}},
                                      {"Channels", "UByte", MediaValue::Number, 0, false, {}},
                                      {"Duration", "Time", MediaValue::Time, 0, false, {}},
                                      {"AnimFX", "Compound", MediaValue::None, 0, false, {}},
                                      {"Volume", "Number", MediaValue::Number, 0.0, true, {}},
                              });
    // Starts again from the eleven shared rows and adds nine, which gives 20.
    std::vector<MediaPropRow> video = MediaClipRows();
    video.insert(video.end(), {
                                      {"ImageSequence", "Bool", MediaValue::Number, 0, false, {}},
                                      {"ImageSequenceOffset", "Integer", MediaValue::Number, 0, false, {}},
                                      {"FrameRate", "Number", MediaValue::Number, 0.0, false, {}},
                                      {"LastFrame", "Integer", MediaValue::Number, 0, false, {}},
                                      {"Width", "Integer", MediaValue::Number, 0, false, {}},
                                      {"Height", "Integer", MediaValue::Number, 0, false, {}},
                                      {"StartFrame", "Integer", MediaValue::Number, 0, false, {}},
                                      {"StopFrame", "Integer", MediaValue::Number, 0, false, {}},
                                      {"InterlaceMode",
                                       "Enum",
                                       MediaValue::Number,
                                       0,
                                       false,
                                       {"None", "Fields", "HalfEven", "HalfOdd", "FullEven", "FullOdd", "FullEvenOdd"}},
                              });
    const std::vector<MediaPropRow> thumbnail = {
            {"CustomHeight", "Integer", MediaValue::Number, 100, false, {}},
            {"CustomWidth", "Integer", MediaValue::Number, 100, false, {}},
    };
    // Weight is the one animatable row here. The three enums list no words, so the checker expects
    // their word count to be 0.
    const std::vector<MediaPropRow> layer = {
            {"Weight", "Number", MediaValue::Number, 100.0, true, {}},
            {"Mute", "Bool", MediaValue::Number, 0, false, {}},
            {"Solo", "Bool", MediaValue::Number, 0, false, {}},
            {"Lock", "Bool", MediaValue::Number, 0, false, {}},
            {"Color", "Color", MediaValue::Color, 0.8, false, {}},
            {"BlendMode", "Enum", MediaValue::Number, 0, false, {}},
            {"RotationAccumulationMode", "Enum", MediaValue::Number, 0, false, {}},
            {"ScaleAccumulationMode", "Enum", MediaValue::Number, 0, false, {}},
            {"BlendModeBypass", "ULongLong", MediaValue::Number, 0, false, {}},
    };
    // Twice each: the first object builds the class template, the second inherits from it.
    for (int round = 0; round < 2; ++round) {
        // Tells a failure on the template's first build, round 0, from one on an inherited object,
        // round 1.
        SCOPED_TRACE(round);
        {
            // The inner braces end this trace before the next class is checked; without them the
            // labels would pile up in the messages.
            SCOPED_TRACE("audio");
            MediaCheckRows(FbxAudio::Create(manager, "a"), audio);
        }
        {
            SCOPED_TRACE("video");
            MediaCheckRows(FbxVideo::Create(manager, "v"), video);
        }
        {
            SCOPED_TRACE("thumbnail");
            MediaCheckRows(FbxThumbnail::Create(manager, "t"), thumbnail);
        }
        {
            SCOPED_TRACE("layer");
            MediaCheckRows(FbxAnimLayer::Create(manager, "l"), layer);
        }
    }
}

TEST_F(MediaManagerFixture, MediaCreationAndTypeFlags)
{
    // The shared base cannot be created by itself: both its own Create and the manager's creation
    // by class id give null.
    EXPECT_EQ(FbxMediaClip::Create(manager, "m"), nullptr);
    EXPECT_EQ(manager->CreateObject(FbxMediaClip::StaticClassId(), "m"), nullptr);
    FbxAudio* audio = FbxAudio::Create(manager, "a");
    FbxVideo* video = FbxVideo::Create(manager, "v");
    ASSERT_NE(audio, nullptr);
    ASSERT_NE(video, nullptr);
    EXPECT_TRUE(audio->Is(FbxMediaClip::StaticClassId()));
    // Both clips are handled through the base type, so one loop checks that audio and video start
    // with the same flag and original file fields.
    for (FbxMediaClip* clip : {static_cast<FbxMediaClip*>(audio), static_cast<FbxMediaClip*>(video)}) {
        FbxStringList flags;
        clip->GetTypeFlags(flags);
        ASSERT_EQ(flags.GetCount(), 1);
        EXPECT_STREQ(flags.GetStringAt(0), "Clip");
        EXPECT_TRUE(clip->GetOriginalFormat());
        EXPECT_STREQ(clip->GetOriginalFilename(), "");
    }
    FbxObject* holder = FbxObject::Create(manager, "holder");
    // Creates the clip and connects it to the holder in one call. Without a holder nothing is
    // created and the result is null.
    FbxAudio* source = FbxAudio::CreateAsSourceOf(holder, "s");
    ASSERT_NE(source, nullptr);
    EXPECT_TRUE(holder->RootProperty().IsConnectedSrcObject(source));
    EXPECT_EQ(FbxAudio::CreateAsSourceOf(nullptr, "s"), nullptr);
}

// Passes for a light by answering with the class id registered for lights. Code that asks an
// object for its class takes it for one, while it has no light properties until the test adds
// them.
class MediaLightStandIn : public FbxObject {
public:
    MediaLightStandIn(FbxManager* manager, const char* name) : FbxObject(manager, name) {}
    FbxClassHandle GetClassId() const override { return FbxRegisteredClassId(FbxClassRow::Light); }
};

// Counts the value writes an object reports.
class MediaWriteCounter : public FbxObjectEventHandler {
public:
    explicit MediaWriteCounter(int* count) : mCount(count) {}
    // Names the event type this handler is for, property changes, which is why ReceiveEvent can
    // count without looking at the event.
    int32_t GetHandlerEventType() const override { return FbxObjectPropertyChanged::StaticTypeId(); }
    void ReceiveEvent(const FbxEventBase&) override { ++*mCount; }

private:
    // Points to a counter in the test and is not owned here; the test reads its own variable
    // directly.
    int* mCount;
};

TEST_F(MediaManagerFixture, MediaSettersAndGetters)
{
    FbxVideo* video = FbxVideo::Create(manager, "v");
    int writes = 0;
    video->AddEventHandler(new MediaWriteCounter(&writes));

    // The qualified name skips the video's override and runs the base setter, which answers false
    // for an empty or null name.
    EXPECT_FALSE(static_cast<FbxMediaClip*>(video)->FbxMediaClip::SetFileName(""));
    EXPECT_FALSE(static_cast<FbxMediaClip*>(video)->FbxMediaClip::SetFileName(nullptr));
    EXPECT_TRUE(video->SetFileName("")); // the video's setter answers true regardless
    // None of the three calls above may have written a property, not even the one that answered
    // true.
    EXPECT_EQ(writes, 0);
    EXPECT_TRUE(video->SetFileName("/clips/a.mov"));
    EXPECT_TRUE(video->SetFileName("/clips/a.mov"));
    EXPECT_EQ(writes, 1); // the same name twice writes once
    EXPECT_STREQ(video->GetFileName().GetChars(), "/clips/a.mov");
    EXPECT_TRUE(video->SetRelativeFileName("a.mov"));
    EXPECT_STREQ(video->GetRelativeFileName().GetChars(), "a.mov");

    // Red and green lie outside 0 to 1 on purpose: 1.5 is read as 1 and -0.25 as 0, while 0.5
    // passes unchanged. The alpha of 0.1 is lost, because the property holds three numbers, and
    // reads as 1.
    video->SetColor({1.5, -0.25, 0.5, 0.1});
    const FbxMediaColor color = video->GetColor();
    EXPECT_DOUBLE_EQ(color.red, 1.0);
    EXPECT_DOUBLE_EQ(color.green, 0.0);
    EXPECT_DOUBLE_EQ(color.blue, 0.5);
    EXPECT_DOUBLE_EQ(color.alpha, 1.0);
    double stored[3];
    video->Color.Get(stored);
    EXPECT_DOUBLE_EQ(stored[0], 1.5); // stored as given, clamped when read

    // One more than a power of two this large does not fit a double exactly. If the time went
    // through a double on the way, the final 1 would be lost and the check would fail.
    const int64_t big = (int64_t{1} << 62) + 1;
    // Negative ticks are valid and come back with their sign.
    video->SetClipIn(FbxTickTime(-7));
    video->SetClipOut(FbxTickTime(big));
    video->SetOffset(FbxTickTime(3));
    EXPECT_EQ(video->GetClipIn().Get(), -7);
    EXPECT_EQ(video->GetClipOut().Get(), big);
    EXPECT_EQ(video->GetOffset().Get(), 3);
    video->SetPlaySpeed(2.5);
    video->SetFreeRunning(true);
    video->SetLoop(true);
    video->SetMute(true);
    // Takes the last word of the AccessMode list, as the default 0 would not show whether the
    // setter wrote anything.
    video->SetAccessMode(FbxMediaClip::eDiskAsync);
    EXPECT_DOUBLE_EQ(video->GetPlaySpeed(), 2.5);
    EXPECT_TRUE(video->GetFreeRunning() && video->GetLoop() && video->GetMute());
    EXPECT_EQ(video->GetAccessMode(), FbxMediaClip::eDiskAsync);

    video->SetImageSequence(true);
    video->SetImageSequenceOffset(4);
    video->SetStartFrame(10);
    video->SetStopFrame(20);
    video->SetInterlaceMode(FbxVideo::eFullOdd);
    video->SetUseMipMap(true);
    // True is the default, so false is the value that can show whether Copy carries this field
    // along.
    video->SetOriginalFormat(false);
    video->SetOriginalFilename("orig.avi");
    EXPECT_TRUE(video->GetImageSequence());
    EXPECT_EQ(video->GetImageSequenceOffset(), 4);
    EXPECT_EQ(video->GetStartFrame(), 10);
    EXPECT_EQ(video->GetStopFrame(), 20);
    EXPECT_EQ(video->GetInterlaceMode(), FbxVideo::eFullOdd);

    // Copy carries properties, originals and the mip-map flag; Reset clears the original file fields.
    FbxVideo* copy = FbxVideo::Create(manager, "c");
    copy->Copy(*video);
    EXPECT_STREQ(copy->GetFileName().GetChars(), "/clips/a.mov");
    EXPECT_EQ(copy->GetStopFrame(), 20);
    EXPECT_TRUE(copy->GetUseMipMap());
    EXPECT_FALSE(copy->GetOriginalFormat());
    EXPECT_STREQ(copy->GetOriginalFilename(), "orig.avi");
    // The file name survives because it is a property, and this Reset clears plain fields. Audio
    // differs: its Reset also puts its own properties back, as the next test shows.
    copy->Reset();
    EXPECT_TRUE(copy->GetOriginalFormat());
    EXPECT_STREQ(copy->GetOriginalFilename(), "");
    EXPECT_FALSE(copy->GetUseMipMap());
    EXPECT_STREQ(copy->GetFileName().GetChars(), "/clips/a.mov");
}

TEST_F(MediaManagerFixture, MediaAudioResetRebuildsAnimFX)
{
    // Must come before the second clip, which then inherits its properties from the template.
    // Reset is thus tried on inherited properties and not on those of the first object.
    FbxAudio* first = FbxAudio::Create(manager, "first"); // builds the class template
    FbxAudio* audio = FbxAudio::Create(manager, "a");
    audio->BitRate.Set(320);
    audio->Channels.Set(2);
    audio->Duration.Set(FbxTickTime(99));
    FbxObjectProperty volume = audio->GetAnimFXVolume();
    ASSERT_TRUE(volume.IsValid());
    EXPECT_TRUE(volume.GetFlag(2));
    // Changed from the default 0, so the check after the reset can tell a rebuilt property from an
    // old one.
    volume.SetDouble(0.75);
    // An extra child the class does not create itself. If Reset merely set Volume back to 0, Pan
    // would still be there afterwards.
    FbxObjectProperty extra =
            FbxObjectProperty::CreateChild(audio->AnimFX, FbxDataTypeHandle(FbxDataTypeIndex::Number), "Pan");
    ASSERT_TRUE(extra.IsValid());

    audio->Reset();
    EXPECT_EQ(audio->BitRate.GetInt(), 0);
    EXPECT_EQ(audio->Channels.GetInt(), 0);
    EXPECT_EQ(audio->Duration.GetTime().Get(), 0);
    // The handle has to be fetched again: the one from before the reset belonged to the compound
    // that was replaced.
    volume = audio->GetAnimFXVolume();
    ASSERT_TRUE(volume.IsValid());
    EXPECT_DOUBLE_EQ(volume.GetDouble(), 0.0);
    // The rebuilt property must be animatable again, so the flag has to be set anew along with the
    // value.
    EXPECT_TRUE(volume.GetFlag(2));
    EXPECT_FALSE(audio->AnimFX.FindChild("Pan").IsValid()); // the old compound went with its children
    // The other clip keeps its own compound.
    ASSERT_TRUE(first->GetAnimFXVolume().IsValid());
    // Reset replaced the compound of one clip; the clip that built the template must still have a
    // valid Volume of 0.
    EXPECT_DOUBLE_EQ(first->GetAnimFXVolume().GetDouble(), 0.0);
}

TEST_F(MediaManagerFixture, MediaVideoConnectedToLightPushesFileName)
{
    // A stand-in answering the light's class, with its "FileName" property.
    const FbxAllocateCallback previous = FbxRegisteredClassAllocator(FbxClassRow::Light);
    FbxSetRegisteredClassAllocator(FbxClassRow::Light, &FbxObject::AllocateObject<MediaLightStandIn>);
    FbxObject* light = manager->CreateObject(FbxRegisteredClassId(FbxClassRow::Light), "light");
    FbxSetRegisteredClassAllocator(FbxClassRow::Light, previous);
    ASSERT_NE(light, nullptr);
    FbxObjectProperty fileName =
            FbxObjectProperty::Create(light, FbxDataTypeHandle(FbxDataTypeIndex::KString), "FileName");
    FbxVideo* video = FbxVideo::Create(manager, "v");
    // Set before connecting, because it is the act of connecting that pushes the name to the
    // light.
    video->SetFileName("/maps/gobo.png");
    ASSERT_TRUE(light->RootProperty().ConnectSrcObject(video));
    EXPECT_STREQ(fileName.GetText().GetChars(), "/maps/gobo.png");
    video->SetFileName("/maps/other.png"); // later changes do not follow
    EXPECT_STREQ(fileName.GetText().GetChars(), "/maps/gobo.png");
}

} // namespace
