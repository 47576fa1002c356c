// Data resources from documents: sensor recordings, training databases,
// RealFlow sequences, particle caches, pressure-floor data and light
// profiles load through their importers, save back and load again; files
// whose counts or sizes do not fit them are refused without reading or
// allocating past the data.
#include "ResourceTestSupport.h"
#include "support/DataFiles.h"
#include "support/LogCapture.h"
#include "support/TempFolder.h"

#include "core/system/FacialRecordingData.h"
#include "core/system/MocapStreamRecording.h"
#include "core/system/StringUtils.h"
#include "fwd/fields/Fluid2DNode.h"
#include "fwd/fields/InteractionGrid.h"
#include "fwd/input/KinectSkeletonRecording.h"
#include "fwd/video/KinectStream.h"
#include "fwd/particles/ParticleCacheStream.h"
#include "fwd/input/PressureFloorHandler.h"
#include "fwd/input/PressureFloorRecording.h"
#include "fwdfx/resources/FwdIESProfileResource.h"
#include "fwdfx/resources/FwdMRDatabaseResource.h"
#include "fwdfx/resources/ImporterClasses.h"
#include "fwdfx/resources/ParticleDataResources.h"
#include "fwdfx/resources/SensorRecordingResources.h"
#include "fxbase/application/FileDialog.h"
#include "fxbase/application/ResourceHelpers.h"
#include "platform/os/FileSystem.h"
#include "resource/IESLightFile.h"
#include "resource/RealflowData.h"
#include "resource/RealflowFrame.h"

#include <gtest/gtest.h>

#include <cstring>

#include <string>
#include <vector>

using namespace Tessarine;
using namespace Tessarine::FwdFX;
using namespace TessTest;

namespace {

// Builds small data files in a temporary folder, loads them through documents put together as
// text, and checks the resources, their file lists, the log and the saved text. Damaged files go
// through the same path, and some readers are also fed straight from memory. The path helpers turn
// a file name into the engine path and property text that a document needs, so a file must be
// written before the document naming it is parsed. The pressure-floor handler, the interaction
// grid and the file dialog are shared by the whole process, so tests that set them also clear
// them.
const char* const kKinect = "91CB006F-E9DD-433e-93FA-26708385A0DE";
const char* const kMocap = "2E958F66-DC35-4296-8216-41B4F50C7352";
const char* const kFacial = "3A6DCE11-16F4-434E-8EFC-E24C22412DC7";
const char* const kDatabase = "0478EF13-3641-4667-A50E-DD03B592D292";
const char* const kRealflow = "3FE7268D-987D-4C6A-BA7F-78C14CBFF55B";
const char* const kParticleCache = "D7995CFC-7EB0-4509-8F6D-22D317F53C74";
const char* const kPressureFloor = "6CF64E5E-C379-442B-B6F7-A4E869011812";
const char* const kIES = "9F2ABC02-DB6B-4C86-9D51-ECBEB29EE8F4";

// Joins the importer's file list with "|" so that one comparison covers count, order and names; no
// files give an empty text. The resource must have an importer, as it is used unchecked.
std::string Files(FXBase::Resource* resource, bool exported)
{
    std::vector<std::string> files;
    if (exported)
        resource->GetImporter()->GetExportFiles(files);
    else
        resource->GetImporter()->GetFiles(files);
    std::string text;
    for (const std::string& file : files) text += (text.empty() ? "" : "|") + file;
    return text;
}

// The whole message must match, path included. The tests use level 1 for warnings and level 2 for
// errors.
bool Logged(const LogCapture& log, int level, const std::string& message)
{
    for (const LogRecord& record : log.Records())
        if (record.level == level && record.message == message) return true;
    return false;
}

// A RealFlow frame file of `count` particles at x = frame, y = id.
void WriteRealflowFrame(const std::string& path, int32_t frame, int32_t count)
{
    // Four floats per particle in both arrays, with velocities left at zero, so motion comes from
    // the positions alone.
    std::vector<float> positions, velocities(size_t(count) * 4, 0.0f);
    for (int32_t i = 0; i < count; ++i)
        for (float v : {float(frame), float(i), 0.0f, 1.0f}) positions.push_back(v);
    TessarineResource::RealflowFrame out;
    out.Fill(positions.data(), velocities.data(), count, frame, 25);
    // This ASSERT leaves only the helper: the calling test is marked failed but runs on.
    ASSERT_TRUE(out.WriteRealflowParticles(path));
}

class DataResourcesTest : public ::testing::Test {
protected:
    std::string Path(const std::string& name) const { return m_folder.Engine(name); }
    // Without the second argument the property is left out of the document and the importer's own
    // default decides, which is offline for Kinect streams, databases, particle caches and
    // pressure-floor data.
    std::string Filename(const std::string& name, const char* offline = nullptr) const
    {
        std::string text = Prp("Filename", Path(name));
        if (offline) text += Prp("Resource Offline", offline);
        return text;
    }

    // Members are destroyed in reverse order, so the document and its resources go before the
    // folder that holds their files.
    TempFolder m_folder;
    EngineDocument m_document;
};

TEST_F(DataResourcesTest, SensorRecordingsLoadFromADocumentAndSaveBack)
{
    m_folder.Write("walk.kinect", KinectFile(3));
    m_folder.Write("arm.KSKEL", SkeletonFile(2, 100));
    m_folder.Write("dance.pnmocap", MocapFile({0.0, 1.25, 2.5}));
    m_folder.Write("still.pnmocap", MocapFile({}));
    m_folder.Write("face.frecord", FacialFile(2));
    const std::string text =
        ResourceDocument({{kKinect, 1, Filename("walk.kinect", "0")},
                          {kKinect, 2, Filename("walk.kinect")},
                          {kKinect, 3, Filename("arm.KSKEL", "0")},
                          {kMocap, 4, Filename("dance.pnmocap")},
                          {kMocap, 5, Filename("still.pnmocap")},
                          {kFacial, 6, Filename("face.frecord")},
                          {kKinect, 7, Prp("Filename", "")}});

    // The first pass ends by saving into the fixture's document and the second loads what that one
    // saves, so the checks in the body hold for text that has been saved twice.
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass == 0 ? "loaded" : "saved and loaded again");
        EngineDocument document;
        LogCapture log;
        ASSERT_TRUE(document.Parse(pass == 0 ? text : m_document.Save()));
        // The recording without frames and the resource without a name must load without a warning
        // as well.
        EXPECT_EQ(log.Count(1) + log.Count(2), 0u) << log.Output();
        ASSERT_EQ(document.Resources().GetNumResources(), 7);

        auto* walk = dynamic_cast<FwdKinectStreamResource*>(document.Find(1));
        auto* offlineWalk = dynamic_cast<FwdKinectStreamResource*>(document.Find(2));
        auto* arm = dynamic_cast<FwdKinectStreamResource*>(document.Find(3));
        ASSERT_TRUE(walk && offlineWalk && arm);
        EXPECT_TRUE(walk->IsLoaded());
        EXPECT_EQ(walk->GetInfo(), "3 Frames");
        EXPECT_EQ(walk->GetTypeName(), "Kinect Stream ");
        uint64_t third = 0;
        // The index follows a 24-byte header in entries of 24 bytes, each starting with its data
        // offset: the third begins at 24 + 2 * 24 = 72. memcpy avoids an unaligned read.
        std::memcpy(&third, KinectFile(3).data() + 24 + 2 * 24, 8);
        EXPECT_EQ(walk->GetStream()->GetIndex()[2].m_dataOffset, third);
        EXPECT_EQ(Files(walk, false), Path("walk.kinect"));
        // An offline stream is read from the disk but not carried along.
        EXPECT_EQ(offlineWalk->GetInfo(), "3 Frames");
        EXPECT_EQ(Files(offlineWalk, false), "");
        EXPECT_EQ(Files(offlineWalk, true), "");
        // A skeleton recording: whole records only, not "loaded" as a stream,
        // listed twice.
        EXPECT_FALSE(arm->IsLoaded());
        EXPECT_EQ(arm->GetInfo(), "");
        ASSERT_NE(arm->GetSkeletonRecording(), nullptr);
        EXPECT_EQ(arm->GetSkeletonRecording()->GetNumRecords(), 2);
        EXPECT_EQ(arm->GetSkeletonRecording()->GetRecord(1)[7863], 2);
        EXPECT_EQ(Files(arm, true), Path("arm.KSKEL") + "|" + Path("arm.KSKEL"));

        auto* dance = dynamic_cast<FwdPNMocapStreamResource*>(document.Find(4));
        auto* still = dynamic_cast<FwdPNMocapStreamResource*>(document.Find(5));
        ASSERT_TRUE(dance && still);
        // The duration is the time of the last frame, 2.5, not the frame count times a rate.
        EXPECT_EQ(dance->GetInfo(), "3 Frames, 2.5 Seconds");
        EXPECT_EQ(still->GetInfo(), "0 Frames, 0.0 Seconds");
        // A recording of no frames counts as loaded, unlike a resource with an empty name.
        EXPECT_TRUE(still->IsLoaded());
        EXPECT_EQ(dance->GetTypeName(), "Perception Neuron Mocap Stream ");
        EXPECT_EQ(Files(dance, true), Path("dance.pnmocap"));

        auto* face = dynamic_cast<FwdFacialDataRecordingResource*>(document.Find(6));
        ASSERT_NE(face, nullptr);
        EXPECT_EQ(face->GetRecording()->GetNumRecords(), 2);
        EXPECT_EQ(face->GetCategory(), 6);
        // The name shown is the full path with only the drive taken off.
        EXPECT_EQ(face->GetName(), Core::GetPathWithoutDrive(Path("face.frecord")));

        // An empty name gives an empty resource and no files.
        auto* none = dynamic_cast<FwdKinectStreamResource*>(document.Find(7));
        ASSERT_NE(none, nullptr);
        EXPECT_FALSE(none->IsLoaded());
        if (pass == 0) {
            const std::string saved = document.Save();
            EXPECT_NE(saved.find("arm.KSKEL"), std::string::npos);
            // Fills the fixture's document for the second pass; without it that pass would load an
            // empty project.
            ASSERT_TRUE(m_document.Parse(saved));
        }
    }
}

TEST_F(DataResourcesTest, RecordingsWhoseCountsDoNotFitAreRefused)
{
    struct Case {
        const char* m_name;
        const char* m_classId;
        std::string m_contents;
        // Kinect and mocap streams stay unloaded with a warning; the others
        // leave no resource, with an error.
        bool m_kept;
        const char* m_message;
    };
    // Sizes are cut just short or counts raised just too far. The count 3016129 at 1424 bytes a
    // frame is 2^32 + 400, which 32 bits would wrap to 400, little enough to seem to fit. A floor
    // of 65536 x 65536 cells is 2^32 and would wrap to 0. The cut floor file keeps its 20-byte
    // header, one frame of 8 + 6 * 4 = 32 bytes and 10 bytes of the next; the cut mocap file keeps
    // two frames and 100 bytes of the third.
    const Case cases[] = {
        {"huge.kinect", kKinect, KinectFile(2, 200001), true, "unable to kinect stream: "},
        {"short.kinect", kKinect, KinectFile(2, 5).substr(0, 24 + 2 * 24), true, "unable to kinect stream: "},
        {"v2.kinect", kKinect, KinectFile(1, kRealCount, 2), true, "unable to kinect stream: "},
        {"header.kinect", kKinect, KinectFile(1).substr(0, 20), true, "unable to kinect stream: "},
        {"huge.pnmocap", kMocap, MocapFile({0.5}, 3016129), true, "unable to mocap stream: "},
        {"negative.pnmocap", kMocap, MocapFile({0.5}, -2), true, "unable to mocap stream: "},
        {"short.pnmocap", kMocap, MocapFile({0.5, 1.0, 1.5}).substr(0, 16 + 2 * 1424 + 100), true,
         "unable to mocap stream: "},
        {"magic.pnmocap", kMocap, MocapFile({0.5}, kRealCount, 0x10001002), true, "unable to mocap stream: "},
        {"huge.frecord", kFacial, FacialFile(1, 0x7FFFFFFF), false, "unable to load Facial Data Recording: "},
        {"negative.frecord", kFacial, FacialFile(1, -1), false,
         "unable to load Facial Data Recording: "},
        {"short.frecord", kFacial, FacialFile(3).substr(0, 4 + 2 * 532 + 1), false,
         "unable to load Facial Data Recording: "},
        {"count.frecord", kFacial, std::string("\x01\x00", 2), false, "unable to load Facial Data Recording: "},
        {"missing.frecord", kFacial, std::string(), false, "unable to load Facial Data Recording: "},
        {"negative.fr", kPressureFloor, PressureFloorFile(-3, 2, 0), false, "unable to load pressure floor data: "},
        {"wide.fr", kPressureFloor, PressureFloorFile(65536, 65536, 0, 4).append(64, '\0'), false,
         "unable to load pressure floor data: "},
        {"many.fr", kPressureFloor, PressureFloorFile(2, 2, 1, 0xFFFFFFFF), false,
         "unable to load pressure floor data: "},
        {"short.fr", kPressureFloor, PressureFloorFile(3, 2, 2).substr(0, 20 + 32 + 10), false,
         "unable to load pressure floor data: "},
        {"header.fr", kPressureFloor, PressureFloorFile(3, 2, 0).substr(0, 19), false,
         "unable to load pressure floor data: "},
        {"missing.fr", kPressureFloor, std::string(), false, "unable to load pressure floor data: "},
        {"many.pcache", kParticleCache, ParticleCacheFile(4, 2, 30001), false, "unable to load particle cache: "},
        {"short.pcache", kParticleCache, ParticleCacheFile(4, 2, 3).substr(0, 24 + 2 * 32 + 8), false,
         "unable to load particle cache: "},
        {"missing.dat", kDatabase, std::string(), false, "unable to load database file: "},
        {"missing.ies", kIES, std::string(), false, "unable to load IES Light profile: "},
    };
    int32_t id = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_name);
        // Cases without contents write no file, so the importer meets a path that is not on the
        // disk.
        const bool missing = c.m_contents.empty();
        if (!missing) m_folder.Write(c.m_name, c.m_contents);
        EngineDocument document;
        LogCapture log;
        // The parse succeeds even though the file is refused: one bad resource must not stop a
        // project from opening.
        ASSERT_TRUE(document.Parse(ResourceDocument({{c.m_classId, ++id, Filename(c.m_name, "0")}})));
        EXPECT_TRUE(Logged(log, c.m_kept ? 1 : 2, c.m_message + Path(c.m_name))) << log.Output();
        FXBase::Resource* resource = document.Find(id);
        ASSERT_NE(resource, nullptr); // the resource, or the placeholder that saves it back
        // Tells a stream that was kept but not loaded from a placeholder, as both are found under
        // the id.
        const bool stream = dynamic_cast<FwdKinectStreamResource*>(resource) ||
                            dynamic_cast<FwdPNMocapStreamResource*>(resource);
        EXPECT_EQ(stream, c.m_kept);
        if (c.m_kept) {
            EXPECT_FALSE(resource->IsLoaded());
        }
        EXPECT_EQ(resource->GetInfo(), "");
        // The file name survives the save either way, so opening and saving a project with a
        // damaged file does not lose the reference.
        EXPECT_NE(document.Save().find(c.m_name), std::string::npos);
    }
}

TEST_F(DataResourcesTest, ReadersRefuseCountsBeforeAllocating)
{
    // Counts that promise more than the stream holds are refused from the
    // header alone, and a refused read leaves nothing behind.
    auto memory = [](const std::string& bytes) {
        auto stream = std::make_unique<Core::MemStream>();
        auto* copy = new uint8_t[bytes.size() + 1];
        std::memcpy(copy, bytes.data(), bytes.size());
        stream->Open(copy, bytes.size(), true);
        return stream;
    };
    Core::MocapStreamRecording mocap;
    ASSERT_TRUE(mocap.Read(*memory(MocapFile({0.25, 0.75}))));
    EXPECT_EQ(mocap.GetNumFrames(), 2);
    EXPECT_DOUBLE_EQ(mocap.GetDuration(), 0.75);
    // Reading into an object that already holds two frames shows that a refusal also clears the
    // earlier contents: count and duration both return to 0.
    EXPECT_FALSE(mocap.Read(*memory(MocapFile({0.25}, 3016129))));
    EXPECT_EQ(mocap.GetNumFrames(), 0);
    EXPECT_EQ(mocap.GetDuration(), 0.0);

    Fwd::KinectSkeletonRecording skeleton;
    // Bytes that do not make up one whole record give a recording of no records, not a failure,
    // and record 0 is then null.
    ASSERT_TRUE(skeleton.Read(*memory(SkeletonFile(0, 7863))));
    EXPECT_EQ(skeleton.GetNumRecords(), 0);
    EXPECT_EQ(skeleton.GetRecord(0), nullptr);

    Fwd::KinectStream stream;
    // A whole index of one entry more than the writers reserve.
    EXPECT_FALSE(stream.Read(memory(KinectFile(1, 200001) + std::string(200000 * 24, '\0'))));
    EXPECT_FALSE(stream.IsOpen());
    // A stream without frames cannot be played (positions wrap by the count).
    EXPECT_FALSE(stream.Read(memory(KinectFile(0))));
    EXPECT_FALSE(stream.IsOpen());

    Fwd::PressureFloorRecording floor;
    ASSERT_TRUE(floor.Read(*memory(PressureFloorFile(3, 2, 2))));
    // The cells number (2^31 - 1)^2, just under 2^62, and at four bytes each they pass the signed
    // 64-bit range. Widening the product to 64 bits is therefore not enough; the sizes must be
    // checked against the data.
    EXPECT_FALSE(floor.Read(*memory(PressureFloorFile(0x7FFFFFFF, 0x7FFFFFFF, 0, 1))));
    EXPECT_FALSE(floor.HasData());
    EXPECT_EQ(floor.GetCount(), 0u);

    Fwd::ParticleCacheStream cache;
    ASSERT_TRUE(cache.ReadTable(*memory(ParticleCacheFile(5, 3))));
    EXPECT_EQ(cache.GetParticleCount(), 5u);
    ASSERT_EQ(cache.GetFrameCount(), 3u);
    // Frame data starts after a 24-byte header and a table with room for 30000 entries of 32
    // bytes, 24 + 960000 = 960024, however few frames are used. Two frames of 5 particles at 24
    // bytes come before the third, so it lies at 960264.
    EXPECT_EQ(cache.GetFrameTable()[2].m_offset, 960024u + 2 * 5 * 24);
    EXPECT_EQ(cache.GetFrameTable()[2].m_colourSize, 40u);
}

TEST_F(DataResourcesTest, TrainingDatabasesKeepThePathOfflineAndTheBytesOtherwise)
{
    m_folder.Write("faces.dat", "model bytes");
    m_folder.MakeFolder("model-folder");
    // The first and third leave the offline property out and so take its default, offline; only
    // the second asks for the bytes.
    ASSERT_TRUE(m_document.Parse(ResourceDocument({{kDatabase, 1, Filename("faces.dat")},
                                                   {kDatabase, 2, Filename("faces.dat", "0")},
                                                   {kDatabase, 3, Filename("model-folder")}})));
    auto* offline = dynamic_cast<FwdMRDatabaseResource*>(m_document.Find(1));
    auto* online = dynamic_cast<FwdMRDatabaseResource*>(m_document.Find(2));
    auto* folder = dynamic_cast<FwdMRDatabaseResource*>(m_document.Find(3));
    ASSERT_TRUE(offline && online && folder);

    ASSERT_NE(offline->GetDatabase(), nullptr);
    EXPECT_EQ(offline->GetDatabase()->m_path, Path("faces.dat"));
    // Path and bytes exclude each other: an offline database holds just the path, an online one
    // just the bytes.
    EXPECT_EQ(offline->GetDatabase()->m_data, nullptr);
    EXPECT_EQ(offline->GetDatabase()->m_size, 0u);
    EXPECT_EQ(Files(offline, false), "");
    // An export still lists an offline database, whereas an offline Kinect stream is left out of
    // both lists.
    EXPECT_EQ(Files(offline, true), Path("faces.dat"));

    ASSERT_NE(online->GetDatabase(), nullptr);
    EXPECT_EQ(online->GetDatabase()->m_path, "");
    ASSERT_EQ(online->GetDatabase()->m_size, 11u);
    // The bytes carry no terminator, so the length of 11 has to be passed.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(online->GetDatabase()->m_data.get()), 11), "model bytes");
    EXPECT_EQ(Files(online, false), Path("faces.dat"));

    // The disk test accepts a folder.
    EXPECT_TRUE(folder->IsLoaded());
    EXPECT_TRUE(folder->PathExisted());
    EXPECT_EQ(folder->GetTypeName(), "Machine-Learning Database");
    EXPECT_EQ(folder->GetCategory(), 4);

    // Offline and missing from the disk: no resource.
    EngineDocument other;
    LogCapture log;
    // An offline database reads no contents but its path must still exist when the document loads.
    ASSERT_TRUE(other.Parse(ResourceDocument({{kDatabase, 4, Filename("gone.dat")}})));
    EXPECT_TRUE(Logged(log, 2, "unable to load database file: " + Path("gone.dat")));
    EXPECT_EQ(dynamic_cast<FwdMRDatabaseResource*>(other.Find(4)), nullptr);
}

TEST_F(DataResourcesTest, RealflowSequencesLoadFromFrameZeroAndKeepACache)
{
    // Frame 3 is left out on purpose, so frame 4 lies beyond the gap and must not be counted.
    for (int32_t frame : {0, 1, 2, 4})
        WriteRealflowFrame(m_folder.Disk(Core::FormatString("splash%03d.bin", frame)), frame, 3);
    // Any frame leads to the sequence; the gap at 003 ends it.
    ASSERT_TRUE(m_document.Parse(ResourceDocument({{kRealflow, 1, Filename("splash001.bin")},
                                                   {kRealflow, 2, Filename("splash002.bin") +
                                                                      Prp("Spline Optimisation Enabled", "0")}})));
    auto* optimised = dynamic_cast<FwdRealflowResource*>(m_document.Find(1));
    auto* full = dynamic_cast<FwdRealflowResource*>(m_document.Find(2));
    ASSERT_TRUE(optimised && full);
    // The cache is named after the sequence without frame digits and extension: splash001.bin
    // leads to splash.rfa.
    EXPECT_EQ(optimised->GetCachePath(), Path("splash.rfa"));
    // An export carries the one cache file instead of the separate frames.
    EXPECT_EQ(Files(optimised, true), Path("splash.rfa"));
    ASSERT_NE(optimised->GetData(), nullptr);
    EXPECT_EQ(optimised->GetData()->m_numFrames, 3);
    // One track for each particle, not for each frame; both happen to be 3 here.
    EXPECT_EQ(optimised->GetData()->GetNumTracks(), 3);
    EXPECT_TRUE(m_folder.Exists("splash.rfa"));
    EXPECT_EQ(optimised->GetTypeName(), "Lightwave Realflow Animation");
    EXPECT_EQ(optimised->GetCategory(), 7);

    // The second resource found the cache the first wrote (at least as new
    // as its frame) and read no frames; the first rebuilt from all three.
    EXPECT_EQ(optimised->GetFrameFiles().size(), 3u);
    EXPECT_EQ(full->GetFrameFiles().size(), 0u);
    ASSERT_NE(full->GetData(), nullptr);
    const TessarineResource::RealflowTrack& track = full->GetData()->m_tracks[2];
    // At 25 frames a second 0.04 is frame 1, and the files put x at the frame and y at the
    // particle, so track 2 must give (1, 2).
    const Core::Vector3 at = TessarineResource::RealflowData::Evaluate(track.m_keys, track.m_numKeys, 0.04f);
    EXPECT_NEAR(at.x, 1.0f, 1e-4f);
    EXPECT_NEAR(at.y, 2.0f, 1e-4f);

    // A frame newer than the cache rebuilds it, without spline optimisation
    // every sample a key.
    int64_t cacheTime = 0;
    ASSERT_TRUE(Platform::GetLastWriteTime(Path("splash.rfa"), cacheTime));
    // Moving the frame's time ahead of the cache's avoids waiting for the clock to tick. The
    // stamped frame is the one the next resource names.
    ASSERT_TRUE(Platform::SetLastWriteTime(Path("splash000.bin"), cacheTime + 10));
    EngineDocument again;
    ASSERT_TRUE(again.Parse(ResourceDocument({{kRealflow, 3, Filename("splash000.bin") +
                                                                 Prp("Spline Optimisation Enabled", "0")}})));
    auto* rebuilt = dynamic_cast<FwdRealflowResource*>(again.Find(3));
    ASSERT_NE(rebuilt, nullptr);
    // Three frame files read again show that the cache was passed over; with a valid cache the
    // count is 0, as for the second resource above.
    EXPECT_EQ(rebuilt->GetFrameFiles().size(), 3u);
    // Three samples give three keys.
    EXPECT_EQ(rebuilt->GetData()->m_tracks[0].m_numKeys, 3);

    // No frame 000, or a name too short to hold a frame number: no resource.
    m_folder.Write("abc.bin", "x");
    WriteRealflowFrame(m_folder.Disk("drop005.bin"), 5, 1);
    for (const char* name : {"drop005.bin", "abc.bin"}) {
        EngineDocument failed;
        LogCapture log;
        // The parse still succeeds; the failure is visible in the log and in the missing RealFlow
        // resource.
        ASSERT_TRUE(failed.Parse(ResourceDocument({{kRealflow, 4, Filename(name)}})));
        EXPECT_TRUE(Logged(log, 2, "unable to load realflow data: " + Path(name))) << name;
        EXPECT_EQ(dynamic_cast<FwdRealflowResource*>(failed.Find(4)), nullptr);
    }
}

TEST_F(DataResourcesTest, ParticleCachesOpenAndOfflineOnesAreFoundBesideTheDocument)
{
    m_folder.Write("project/sparks.pcache", ParticleCacheFile(6, 2));
    // Must come before the parse: the document's own folder is where an offline cache is looked
    // for when its stored path leads nowhere.
    m_document.Get().SetFileName(Path("project/show.tessarine"));
    // The second path names a folder that was never made, so its stream can only have come from
    // the project folder, by file name.
    ASSERT_TRUE(m_document.Parse(ResourceDocument({{kParticleCache, 1, Filename("project/sparks.pcache", "0")},
                                                   {kParticleCache, 2, Filename("elsewhere/sparks.pcache")}})));
    for (int32_t id : {1, 2}) {
        auto* cache = dynamic_cast<FwdParticleCacheResource*>(m_document.Find(id));
        ASSERT_NE(cache, nullptr) << id;
        ASSERT_NE(cache->GetStream(), nullptr);
        EXPECT_EQ(cache->GetStream()->GetFrameCount(), 2u);
        EXPECT_EQ(cache->GetStream()->GetParticleCount(), 6u);
    }
    EXPECT_EQ(Files(m_document.Find(1), true), Path("project/sparks.pcache"));
    // An offline cache that was found and opened is still left out of the export.
    EXPECT_EQ(Files(m_document.Find(2), true), "");
}

TEST_F(DataResourcesTest, PressureFloorDataReachesTheHandlerUntilItsResourceGoes)
{
    m_folder.Write("floor.fr", PressureFloorFile(3, 2, 3));
    m_folder.Write("empty.fr", PressureFloorFile(5, 4, 0));
    // The handler exists before the resource here, so the recording has to reach it during the
    // parse.
    Fwd::PressureFloorHandler* handler = Fwd::PressureFloorHandler::Create();
    {
        EngineDocument document;
        ASSERT_TRUE(document.Parse(ResourceDocument({{kPressureFloor, 1, Filename("floor.fr", "0")}})));
        auto* floor = dynamic_cast<FwdPressureFloorDataResource*>(document.Find(1));
        ASSERT_NE(floor, nullptr);
        EXPECT_EQ(Files(floor, true), Path("floor.fr"));
        ASSERT_EQ(handler->GetCount(), 3u);
        EXPECT_EQ(handler->GetWidth(), 3);
        EXPECT_EQ(handler->GetHeight(), 2);
        // Times are frame / 60 whatever the file stores.
        for (uint32_t i = 0; i < 3; ++i) EXPECT_DOUBLE_EQ(handler->GetFrameTimes()[i], i / 60.0);
        ASSERT_NE(handler->GetFrame(2), nullptr);
        EXPECT_EQ(handler->GetFrame(2)[5], 205.0f);
        // Frames run from 0 to 2, and an index equal to the count gives null.
        EXPECT_EQ(handler->GetFrame(3), nullptr);
    }
    // The resource is gone: the handler no longer points into its arrays.
    EXPECT_EQ(handler->GetFrames(), nullptr);
    EXPECT_EQ(handler->GetCount(), 0u);
    EXPECT_EQ(handler->GetFrame(0), nullptr);

    {
        EngineDocument document;
        ASSERT_TRUE(document.Parse(ResourceDocument({{kPressureFloor, 2, Filename("empty.fr")}})));
        auto* empty = dynamic_cast<FwdPressureFloorDataResource*>(document.Find(2));
        // A recording without frames is valid and keeps its size, unlike one whose count does not
        // fit its data.
        ASSERT_NE(empty, nullptr);
        EXPECT_EQ(empty->GetRecording().GetWidth(), 5);
        EXPECT_EQ(empty->GetRecording().GetHeight(), 4);
        EXPECT_EQ(empty->GetRecording().GetCount(), 0u);
        EXPECT_EQ(Files(empty, false), ""); // offline by default
    }
    // The handler is shared by the process, so a later test would otherwise meet this one.
    Fwd::PressureFloorHandler::Destroy();
}

// A 4 x 1 floor over three frames: empty, cell 1 pressed, then cell 2
// pressed (the press moved one cell to the right).
std::string MovingPressFile()
{
    // The header is 8 + 4 + 4 + 4 = 20 bytes. Each frame adds an 8-byte time and four floats, 24
    // bytes, so the file has 20 + 3 * 24 = 92.
    std::string out(8, 'P');
    AppendValue(out, int32_t(4));
    AppendValue(out, int32_t(1));
    AppendValue(out, uint32_t(3));
    for (int frame = 0; frame < 3; ++frame) {
        // The stored time can stay 0 because loading replaces it with frame / 60.
        AppendValue(out, 0.0);
        // The cell pressed has the frame's own number; the test for frame > 0 keeps frame 0 empty
        // instead of pressing cell 0.
        for (int cell = 0; cell < 4; ++cell) AppendValue(out, float(frame > 0 && cell == frame ? 1 : 0));
    }
    return out;
}

// Whether the handler is made before the document loads the recording or
// after, it plays the recording: the frame of the document time reaches
// the interaction grid (the water) and the 2D fluid's grid, with motion
// from the change since the previous frame. When the resource goes while
// the floor plays, the grids fall quiet instead of reading freed arrays.
TEST_F(DataResourcesTest, ARecordingPlaysWhicheverOfHandlerAndResourceComesFirst)
{
    m_folder.Write("moving.fr", MovingPressFile());
    struct Played {
        double seconds;
        int frame;
        float pressure[4];
        float motionX[4];
    };
    // The frame is the whole part of seconds * 60, held within 0 and 2: 1.9 / 60 is still frame 1,
    // and 10 seconds stay on frame 2. Motion is the slope of the change since the previous frame,
    // halved between two neighbours and one-sided at the edges. From frame 1 to 2 the change is
    // {0, -1, 1, 0}, so cell 0 gets -1 - 0 = -1, cell 1 (1 - 0) / 2 = 0.5, cell 2 (0 + 1) / 2 =
    // 0.5 and cell 3 0 - 1 = -1.
    const Played played[] = {
            {-1.0, 0, {0, 0, 0, 0}, {0, 0, 0, 0}},
            {0.0, 0, {0, 0, 0, 0}, {0, 0, 0, 0}},
            {1.0 / 60.0, 1, {0, 1, 0, 0}, {1, 0, -0.5f, 0}},
            {1.9 / 60.0, 1, {0, 1, 0, 0}, {1, 0, -0.5f, 0}},
            {2.0 / 60.0, 2, {0, 0, 1, 0}, {-1, 0.5f, 0.5f, -1}},
            {10.0, 2, {0, 0, 1, 0}, {-1, 0.5f, 0.5f, -1}}, // the last frame holds
    };
    for (const bool handlerFirst : {true, false}) {
        SCOPED_TRACE(handlerFirst ? "handler first" : "resource first");
        // Drops any grid left by the previous run, so the one checked below was made in this run.
        Fwd::InteractionGrid::Destroy();
        if (handlerFirst) Fwd::PressureFloorHandler::Create();
        {
            EngineDocument document;
            ASSERT_TRUE(document.Parse(ResourceDocument({{kPressureFloor, 1, Filename("moving.fr", "0")}})));
            // In the resource-first run this is the first handler, and it must find the recording
            // that is already loaded.
            Fwd::PressureFloorHandler* handler = Fwd::PressureFloorHandler::Create();
            ASSERT_EQ(handler->GetCount(), 3u);
            for (const Played& p : played) {
                SCOPED_TRACE(p.seconds);
                ASSERT_TRUE(handler->Advance(p.seconds));
                EXPECT_EQ(handler->GetCurrentFrame(), p.frame);
                const Fwd::InteractionGrid* water = Fwd::InteractionGrid::Get();
                ASSERT_NE(water, nullptr);
                ASSERT_EQ(water->GetWidth(), 4u);
                ASSERT_EQ(water->GetHeight(), 1u);
                Fwd::PressureFloorGrid fluid;
                // The fluid asks for its grid by time, while the water is filled by Advance, so
                // both must be given the same seconds to agree.
                ASSERT_TRUE(Fwd::Fluid2DNode::GetPressureFloorGrid(fluid, p.seconds));
                ASSERT_EQ(fluid.m_width, 4);
                ASSERT_NE(fluid.m_motion, nullptr);
                for (int cell = 0; cell < 4; ++cell) {
                    EXPECT_EQ(water->GetValues()[cell], p.pressure[cell]) << cell;
                    EXPECT_EQ(fluid.m_pressure[cell], p.pressure[cell]) << cell;
                    // Motion is stored as x, y pairs for each cell. The floor is one row high, so
                    // there is no slope in y and the second value stays 0.
                    EXPECT_FLOAT_EQ(fluid.m_motion[2 * cell], p.motionX[cell]) << cell;
                    EXPECT_EQ(fluid.m_motion[2 * cell + 1], 0.0f) << cell;
                }
            }
        }
        // The resource went while the floor played at the pressed frame.
        Fwd::PressureFloorHandler* handler = Fwd::PressureFloorHandler::Get();
        EXPECT_EQ(handler->GetFrames(), nullptr);
        // Advance now reports that nothing plays, yet the water grid stays in place with its
        // pressure set to zero, so the last press does not linger.
        EXPECT_FALSE(handler->Advance(2.0 / 60.0));
        ASSERT_NE(Fwd::InteractionGrid::Get(), nullptr);
        for (uint32_t cell = 0; cell < 4; ++cell) EXPECT_EQ(Fwd::InteractionGrid::Get()->GetValues()[cell], 0.0f);
        Fwd::PressureFloorGrid fluid;
        // The fluid gets no grid at all, in contrast to the water, which keeps a quiet one.
        EXPECT_FALSE(Fwd::Fluid2DNode::GetPressureFloorGrid(fluid, 2.0 / 60.0));
        Fwd::PressureFloorHandler::Destroy();
        // A handler made after the resource went finds nothing to play.
        EXPECT_EQ(Fwd::PressureFloorHandler::Create()->GetFrames(), nullptr);
        // Leaves no handler behind, so that the resource-first run really starts without one.
        Fwd::PressureFloorHandler::Destroy();
    }
    Fwd::InteractionGrid::Destroy();
}

TEST_F(DataResourcesTest, LightProfilesLoadAndEmptyNamesGiveEmptyResources)
{
    m_folder.Write("down.ies", IESDownlight());
    ASSERT_TRUE(m_document.Parse(
        ResourceDocument({{kIES, 1, Filename("down.ies")}, {kIES, 2, Prp("Filename", "")}})));
    auto* profile = dynamic_cast<FwdIESProfileResource*>(m_document.Find(1));
    auto* empty = dynamic_cast<FwdIESProfileResource*>(m_document.Find(2));
    ASSERT_TRUE(profile && empty);
    ASSERT_NE(profile->GetProfile(), nullptr);
    EXPECT_EQ(profile->GetProfile()->m_numVerticalAngles, 2u);
    // One row for the single horizontal angle, holding a value for each of the two vertical
    // angles.
    ASSERT_EQ(profile->GetProfile()->m_candela.size(), 1u);
    EXPECT_EQ(profile->GetProfile()->m_candela[0][1], 50.0);
    EXPECT_EQ(profile->GetTypeName(), "IES Light Profile");
    EXPECT_EQ(profile->GetCategory(), 6);
    EXPECT_EQ(Files(profile, true), Path("down.ies"));
    // An empty name gives a light profile resource without a profile, not a placeholder, so users
    // of the resource must expect null here.
    EXPECT_EQ(empty->GetProfile(), nullptr);
    EXPECT_EQ(Files(empty, false), "");
    EXPECT_NE(m_document.Save().find("down.ies"), std::string::npos);
}

TEST(DataImportersTest, DropExtensionsAndDefaults)
{
    struct Case {
        const char* m_class;
        std::vector<const char*> m_accepted;
        std::vector<const char*> m_refused;
        const char* m_offlineDefault; // "" when the importer has none
    };
    // An empty accepted list means a dropped file is not taken even with the format's own
    // extension; those formats load through a document or the open dialog. Kinect skeleton files
    // are likewise refused as a drop although the same importer loads them.
    const Case cases[] = {
        {"LoadKinectStream", {".kinect", ".KiNeCt"}, {".kskel", ".KSKEL"}, "1"},
        {"LoadPNMocapStream", {".pnmocap", ".PNMOCAP"}, {".kinect"}, ""},
        {"LoadFacialDataRecording", {".frecord", ".FRecord"}, {".dat"}, ""},
        {"LoadFwdMRDatabase", {".dat", ".DAT"}, {".bin"}, "1"},
        {"LoadRealflowData", {}, {".bin", ".rfa"}, ""},
        {"LoadParticleCache", {}, {".pcache"}, "1"},
        {"LoadPressureFloorData", {}, {".fr"}, "1"},
        {"LoadIESLightProfile", {".ies", ".IES"}, {".ie"}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_class);
        Core::Ref<FXBase::ResourceImporter> importer(CreateBuiltImporter(c.m_class));
        ASSERT_NE(importer.Get(), nullptr);
        for (const char* extension : c.m_accepted) EXPECT_TRUE(importer->AcceptsExtension(extension)) << extension;
        for (const char* extension : c.m_refused) EXPECT_FALSE(importer->AcceptsExtension(extension)) << extension;
        const FXBase::Property* offline = importer->FindProperty("", "Resource Offline");
        // Stays empty when the importer has no offline property, which is what the empty default
        // in the table compares with.
        std::string value;
        if (offline) offline->ToString(value);
        EXPECT_EQ(value, c.m_offlineDefault);
    }
    Core::Ref<FXBase::ResourceImporter> realflow(CreateBuiltImporter("LoadRealflowData"));
    std::string spline;
    realflow->FindProperty("", "Spline Optimisation Enabled")->ToString(spline);
    EXPECT_EQ(spline, "1");
}

} // namespace

namespace {

TEST(DataImportersTest, TheOpenDialogsSetTheNameAndTheirOptions)
{
    // Stands in for the system dialog: it notes what it was asked, then answers with the prepared
    // path. An empty path acts as Cancel.
    struct Dialog : FXBase::FileDialog {
        bool ShowOpen(void*, const std::string& folder, const std::string& filter, const std::string& title,
                      std::string& path) override
        {
            folders.push_back(folder);
            filters.push_back(filter);
            titles.push_back(title);
            path = next;
            return !next.empty();
        }
        std::string next;
        std::vector<std::string> folders, filters, titles;
    } dialog;
    EngineDocument document;
    // The pointer is shared by the process and leads to a local object, so it is cleared before
    // the test ends. Keep to EXPECT until then: a failed ASSERT would return and leave it
    // dangling.
    FXBase::FileDialog::Set(&dialog);
    // The property must exist, since the result of the search is used unchecked.
    auto option = [](FXBase::ResourceImporter* importer, const char* name) {
        return importer->FindProperty("", name)->GetValueText();
    };

    // A skeleton recording goes with the project; a depth stream keeps the
    // importer's setting.
    Core::Ref<FXBase::ResourceImporter> kinect(CreateBuiltImporter("LoadKinectStream"));
    dialog.next = "C:\\takes\\arm.KSKEL";
    EXPECT_TRUE(kinect->ShowOpenDialog(nullptr, nullptr, nullptr));
    EXPECT_EQ(option(kinect.Get(), "Filename"), "C:\\takes\\arm.KSKEL");
    EXPECT_EQ(option(kinect.Get(), "Resource Offline"), "0");
    Core::Ref<FXBase::ResourceImporter> depth(CreateBuiltImporter("LoadKinectStream"));
    dialog.next = "C:\\takes\\walk.kinect";
    EXPECT_TRUE(depth->ShowOpenDialog(nullptr, nullptr, nullptr));
    EXPECT_EQ(option(depth.Get(), "Resource Offline"), "1");
    EXPECT_EQ(dialog.titles.back(), "Load Kinect Stream");
    static const char filter[] =
        "Kinect Stream Files (*.kinect)\0*.kinect\0Kinect Skeleton Files (*.kskel)\0*.kskel\0All Files (*.*)\0*.*\0";
    // The filter contains null characters, so its length comes from the array. One is taken off
    // for the terminator the compiler adds, and the null written at the end stays.
    EXPECT_EQ(dialog.filters.back(), std::string(filter, sizeof(filter) - 1));

    // RealFlow writes the program-wide option into its property.
    Core::Ref<FXBase::ResourceImporter> realflow(CreateBuiltImporter("LoadRealflowData"));
    // Starts from a set value to show that the dialog overwrites the property instead of keeping
    // what the importer had.
    FXBase::SetPropertyText(*realflow, "", "Spline Optimisation Enabled", "0");
    dialog.next = "C:\\sim\\splash004.bin";
    EXPECT_TRUE(realflow->ShowOpenDialog(nullptr, nullptr, nullptr));
    EXPECT_EQ(option(realflow.Get(), "Spline Optimisation Enabled"),
              std::to_string(LoadRealflowData::GetDefaultOption()));
    EXPECT_EQ(dialog.titles.back(), "Load Realflow Data");

    // Cancel changes nothing.
    dialog.next.clear();
    EXPECT_FALSE(kinect->ShowOpenDialog(nullptr, nullptr, nullptr));
    EXPECT_EQ(option(kinect.Get(), "Filename"), "C:\\takes\\arm.KSKEL");
    // The calls after this point only read what the local object recorded.
    FXBase::FileDialog::Set(nullptr);

    const std::vector<std::string> titles = {"Load Kinect Stream", "Load Kinect Stream", "Load Realflow Data",
                                             "Load Kinect Stream"};
    // Four titles for four calls: the cancelled one is there too, because the request is noted
    // before the answer is given.
    EXPECT_EQ(dialog.titles, titles);
}

} // namespace
