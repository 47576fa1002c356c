// Data resources of a played project: sensor recordings, a training
// database, a RealFlow sequence (rebuilt from its frames inside the
// archive), a particle cache, pressure-floor data, a light profile, colour
// look-up tables and baked animations are packed by Info-ZIP and load
// through their importers when the program plays the document; broken and
// missing files are reported by name and the project still plays.
#include "PlayerTestSupport.h"

#include "support/BakedAnimationFiles.h"
#include "support/DataFiles.h"
#include "support/NoDisplay.h"
#include "support/Shell.h"
#include "support/TempFolder.h"
#include "support/TestPaths.h"

#include "resource/RealflowData.h"
#include "resource/RealflowFrame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>

#include <vector>

using namespace TessTest;

namespace {

std::string RealflowFrameBytes(const TempFolder& folder, int32_t frame)
{
    const float positions[] = {float(frame), 0, 0, 1, float(frame), 1, 0, 1};
    const float velocities[8] = {};
    Tessarine::TessarineResource::RealflowFrame out;
    out.Fill(positions, velocities, 2, frame, 25);
    const std::string name = "frame" + std::to_string(frame) + ".bin";
    if (!out.WriteRealflowParticles(folder.Disk(name))) return std::string();
    return folder.Read(name);
}

// A track cache of a two-frame sequence.
std::string RealflowCacheBytes(const TempFolder& folder)
{
    Tessarine::TessarineResource::RealflowFrame frames[2];
    for (int32_t frame = 0; frame < 2; ++frame) {
        const std::string bytes = RealflowFrameBytes(folder, frame);
        if (bytes.empty() || !frames[frame].Read(folder.Engine("frame" + std::to_string(frame) + ".bin")))
            return std::string();
    }
    Tessarine::TessarineResource::RealflowData data;
    data.Init(frames[0], 2);
    data.AddFrame(frames[1], 1);
    data.Optimise();
    if (!data.SaveCache(folder.Engine("drops.rfa"))) return std::string();
    return folder.Read("drops.rfa");
}

// Packs the files, plays the archive to its second frame and answers the
// program's log.
std::string PlayAndReadLog(const TempFolder& folder, const std::string& name,
                           const std::vector<std::pair<std::string, std::string>>& files)
{
    const std::string archive = ZipPlayerProject(folder, name, files);
    folder.MakeFolder("out");
    const std::string output = ShellOutput("env -u DISPLAY -u WAYLAND_DISPLAY " + TessTest::PlayerProgram()
                                           + " +nosetup 1 +document " + ShellQuote(archive) + " +automatedtesting 2 "
                                           + ShellQuote(folder.Disk("out")) + " +width 64 +height 64 +logfile "
                                           + ShellQuote(folder.Disk("log.txt")) + " 2>&1; echo \"status=$?\"");
    EXPECT_NE(output.find("status=0"), std::string::npos) << output;
    return folder.Read("log.txt");
}

TEST(PlayerDataResourcesPeerGpuTest, ThePackedDataResourcesLoadWhenTheDocumentPlays)
{
    NoDisplay noDisplay;
    TempFolder folder;
    // Beside the packed files: an offline depth stream that stays on the
    // disk, and a RealFlow sequence whose track cache alone is packed.
    folder.Write("outside/far.kinect", KinectFile(4));
    std::string document = ReadPlayerData("data-resources.script");
    document.insert(document.find("\t</ResourceManager>"),
                    "<Resource id=\"20\" classId=\"91CB006F-E9DD-433e-93FA-26708385A0DE\"><PropertyManager>"
                    "<GRP name=\"\"><PRP name=\"Filename\" value=\"" +
                        folder.Engine("outside/far.kinect") +
                        "\"/></GRP></PropertyManager></Resource>\n"
                        "<Resource id=\"21\" classId=\"3FE7268D-987D-4C6A-BA7F-78C14CBFF55B\"><PropertyManager>"
                        "<GRP name=\"\"><PRP name=\"Filename\" value=\"data\\drops001.bin\"/></GRP>"
                        "</PropertyManager></Resource>\n");
    std::vector<std::pair<std::string, std::string>> files = {
        {"Tessarine.script", document},
        {"data/drops.rfa", RealflowCacheBytes(folder)},
        {"data/walk.kinect", KinectFile(3)},
        {"data/arm.kskel", SkeletonFile(2, 17)},
        {"data/dance.pnmocap", MocapFile({0.0, 0.5, 1.0})},
        {"data/short.pnmocap", MocapFile({0.0, 0.5, 1.0}).substr(0, 16 + 1424)},
        {"data/face.frecord", FacialFile(2)},
        {"data/faces.dat", "model bytes"},
        {"data/sparks.pcache", ParticleCacheFile(4, 2)},
        {"data/floor.fr", PressureFloorFile(3, 2, 2)},
        {"data/down.ies", IESDownlight()},
    };
    for (int32_t frame = 0; frame < 3; ++frame) {
        const std::string bytes = RealflowFrameBytes(folder, frame);
        ASSERT_FALSE(bytes.empty());
        files.push_back({"data/splash00" + std::to_string(frame) + ".bin", bytes});
    }
    const std::string log = PlayAndReadLog(folder, "data.zip", files);

    for (const char* name : {"data\\walk.kinect", "data\\arm.kskel", "data\\dance.pnmocap", "data\\short.pnmocap",
                             "data\\face.frecord", "data\\faces.dat", "data\\splash001.bin", "data\\sparks.pcache",
                             "data\\floor.fr", "data\\down.ies"})
        EXPECT_NE(log.find(std::string("Resource ") + name + " load took"), std::string::npos) << name << "\n" << log;
    for (const char* name : {"walk.kinect", "arm.kskel", "dance.pnmocap", "face.frecord", "faces.dat",
                             "splash001.bin", "sparks.pcache", "floor.fr", "down.ies"})
        EXPECT_EQ(log.find(std::string(": data\\") + name), std::string::npos) << name << "\n" << log;

    // A mocap stream shorter than its frame count stays, unloaded; missing
    // databases and pressure-floor data are reported and leave no resource.
    EXPECT_NE(log.find("unable to mocap stream: data\\short.pnmocap"), std::string::npos) << log;
    EXPECT_NE(log.find("unable to load database file: data\\gone.dat"), std::string::npos) << log;
    EXPECT_NE(log.find("unable to load pressure floor data: data\\gone.fr"), std::string::npos) << log;
    EXPECT_NE(log.find("far.kinect load took"), std::string::npos) << log;
    // The streams' first frames were played from the archive and from the disk.
    for (const char* ready : {"kinect stream data\\walk.kinect: frame 1 of 3 ready", "far.kinect: frame 1 of 4 ready",
                              "particle cache data\\sparks.pcache: frame 1 of 2 ready (4 particles)"})
        EXPECT_NE(log.find(ready), std::string::npos) << ready << "\n" << log;
    EXPECT_NE(log.find("Resource data\\drops001.bin load took"), std::string::npos) << log;
    EXPECT_EQ(log.find("unable to load realflow data"), std::string::npos) << log;
    EXPECT_EQ(log.find("unable to kinect stream"), std::string::npos) << log;
}

// The look-up tables and baked animations a project carries load while it
// plays: two ".cube" tables and a ".3dl" one (as OpenColorIO and our tests
// write them), and a baked particle, surface-net and light-map animation
// written by the engine's own writers.
TEST(PlayerDataResourcesPeerGpuTest, LookUpTablesAndBakedAnimationsLoadWhenTheDocumentPlays)
{
    NoDisplay noDisplay;
    TempFolder folder;
    const std::string luts = TessTest::TestDataDir() + "/fwdfx/luts/";
    const struct {
        const char* classId;
        const char* path;
        std::string bytes;
    } resources[] = {
        {"79041D59-777C-44E7-8C17-DB25186FB19F", "luts\\warm.cube", ReadFile(luts + "warm.cube")},
        {"79041D59-777C-44E7-8C17-DB25186FB19F", "luts\\warm.3dl", ReadFile(luts + "warm.3dl")},
        {"79041D59-777C-44E7-8C17-DB25186FB19F", "luts\\ramp.cube", ReadFile(luts + "ramp.cube")},
        {"6599C385-A00A-4745-93E4-AC149F536545", "anim\\sparks.pba", BakedParticleFile()},
        {"B7FE4B64-FBE8-440B-8F36-948B32B34062", "anim\\blob.mba", BakedSurfaceNetFile()},
        {"E8995E97-AD34-4854-ACC9-BD76E2FB0314", "anim\\light.bla", BakedLightmapFile()},
    };
    std::string manager = "\t<ResourceManager numResources=\"" + std::to_string(std::size(resources)) + "\">\n";
    std::vector<std::pair<std::string, std::string>> files;
    int id = 1;
    for (const auto& r : resources) {
        ASSERT_FALSE(r.bytes.empty()) << r.path;
        manager += "<Resource id=\"" + std::to_string(id++) + "\" classId=\"" + r.classId +
                   "\"><PropertyManager><GRP name=\"\"><PRP name=\"Filename\" propertyType=\"0\" numChannels=\"1\" "
                   "value=\"" + r.path + "\"/></GRP></PropertyManager></Resource>\n";
        std::string packed = r.path;
        std::replace(packed.begin(), packed.end(), '\\', '/');
        files.push_back({packed, r.bytes});
    }
    manager += "\t</ResourceManager>\n";
    std::string document = MakeDocument("");
    document.insert(document.find("<Scene"), manager);
    files.insert(files.begin(), {"Tessarine.script", document});

    const std::string log = PlayAndReadLog(folder, "tables.zip", files);
    for (const auto& r : resources)
        EXPECT_NE(log.find(std::string("Resource ") + r.path + " load took"), std::string::npos) << r.path << "\n" << log;
    EXPECT_EQ(log.find("rror"), std::string::npos) << log;
}

// Depth streams and particle caches packed in the archive play back while
// the document plays: the prefetch workers decompress the first frames of
// each into their GPU slots from the archive's bytes; frames that are
// damaged are reported by name, and the project still plays.
TEST(PlayerDataResourcesPeerGpuTest, PackedStreamsAndCachesPlayTheirFirstFrames)
{
    NoDisplay noDisplay;
    TempFolder folder;
    std::string damagedStream = KinectFile(2);
    const uint32_t cut = 3; // frame 0's colour block cut to three bytes
    std::memcpy(damagedStream.data() + 24 + 12, &cut, 4);
    std::string damagedCache = PlayableParticleCache(64, 2);
    std::memcpy(damagedCache.data() + 24 + 16, &cut, 4);
    const struct {
        const char* classId;
        const char* path;
        std::string bytes;
    } resources[] = {
        {"91CB006F-E9DD-433e-93FA-26708385A0DE", "rec\\dance.kinect", KinectFile(5)},
        {"91CB006F-E9DD-433e-93FA-26708385A0DE", "rec\\grey.kinect", KinectFile(2, kRealCount, 1, false)},
        {"91CB006F-E9DD-433e-93FA-26708385A0DE", "rec\\torn.kinect", damagedStream},
        {"D7995CFC-7EB0-4509-8F6D-22D317F53C74", "rec\\smoke.pcache", PlayableParticleCache(64, 3)},
        {"D7995CFC-7EB0-4509-8F6D-22D317F53C74", "rec\\raw.pcache", PlayableParticleCache(8, 2, false)},
        {"D7995CFC-7EB0-4509-8F6D-22D317F53C74", "rec\\torn.pcache", damagedCache},
    };
    std::string manager = "\t<ResourceManager numResources=\"" + std::to_string(std::size(resources)) + "\">\n";
    std::vector<std::pair<std::string, std::string>> files;
    int id = 1;
    for (const auto& r : resources) {
        manager += "<Resource id=\"" + std::to_string(id++) + "\" classId=\"" + r.classId +
                   "\"><PropertyManager><GRP name=\"\"><PRP name=\"Filename\" value=\"" + r.path +
                   "\"/><PRP name=\"Resource Offline\" value=\"0\"/></GRP></PropertyManager></Resource>\n";
        std::string packed = r.path;
        std::replace(packed.begin(), packed.end(), '\\', '/');
        files.push_back({packed, r.bytes});
    }
    manager += "\t</ResourceManager>\n";
    std::string document = MakeDocument("");
    document.insert(document.find("<Scene"), manager);
    files.insert(files.begin(), {"Tessarine.script", document});

    const std::string log = PlayAndReadLog(folder, "streams.zip", files);
    for (const char* ready : {"kinect stream rec\\dance.kinect: frame 1 of 5 ready (4 x 2 colour, 4 x 2 depth)",
                              "kinect stream rec\\grey.kinect: frame 1 of 2 ready (4 x 2 colour, 4 x 2 depth)",
                              "particle cache rec\\smoke.pcache: frame 1 of 3 ready (64 particles)",
                              "particle cache rec\\raw.pcache: frame 1 of 2 ready (8 particles)"})
        EXPECT_NE(log.find(ready), std::string::npos) << ready << "\n" << log;
    for (const char* name : {"dance.kinect", "grey.kinect", "smoke.pcache", "raw.pcache"})
        EXPECT_EQ(log.find(std::string(": rec\\") + name), std::string::npos) << name << "\n" << log;
    // The damaged first frames are reported, not handed out; the resources
    // stay loaded.
    EXPECT_NE(log.find("kinect stream frame 0 has a colour block that does not decompress: rec\\torn.kinect"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("particle cache frame 0 has a position block that does not decompress: rec\\torn.pcache"),
              std::string::npos)
        << log;
    EXPECT_EQ(log.find("torn.kinect: frame 1"), std::string::npos) << log;
    EXPECT_EQ(log.find("torn.pcache: frame 1"), std::string::npos) << log;
    for (const char* name : {"torn.kinect", "torn.pcache"})
        EXPECT_NE(log.find(std::string("Resource rec\\") + name + " load took"), std::string::npos) << log;
}

} // namespace
