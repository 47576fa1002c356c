// Sound resources loaded from hand-written documents through the sound
// importer, with sounds made by sox, played on the silent sound device.

#include "DocSupport.h"

#include "core/sound/AudioAnalysisBuffer.h"
#include "core/sound/SoundDevice.h"
#include "core/system/FileStream.h"
#include "core/system/ZipUtils.h"
#include "fxbase/application/LoadSound.h"
#include "fxbase/application/NodeClassRegistry.h"
#include "fxbase/application/ResourceManager.h"
#include "fxbase/application/SoundMod.h"
#include "fxbase/application/SoundResource.h"
#include "fxbase/application/SoundStream.h"
#include "fxbase/property/PropertyGroup.h"
#include "fxbase/property/TypedProperties.h"
#include "platform/audio/NullAudioOutput.h"
#include "platform/audio/WavFileAudioOutput.h"
#include "support/Command.h"
#include "support/LogCapture.h"
#include "support/TempFolder.h"
#include "support/TinyModule.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

using namespace Tessarine::FXBase;
using Tessarine::Core::AudioAnalysisBuffer;
using Tessarine::Core::SoundDevice;
using TessTest::TestEffect;

namespace {

// The registry is shared by the whole process. A test has to register the importer before it
// parses a document, because the class id in a Resource element is what leads to LoadSound.
void RegisterSoundImporter()
{
    ResourceImporterDescriptor descriptor;
    descriptor.m_classId = LoadSound::kClassId;
    descriptor.m_name = "Sound";
    NodeClassRegistry::GetInstance().RegisterImporter(descriptor, [](const std::string&) { return new LoadSound(); });
}

// Builds one Resource element with its three properties in the unnamed group. The texts go in
// unescaped, so the arguments must not contain characters that XML reserves.
std::string SoundElement(int id, const std::string& fileName, const std::string& markers = "",
                         const std::string& offline = "0")
{
    return "<Resource id=\"" + std::to_string(id) + "\" classId=\"" + LoadSound::kClassId +
           "\"><PropertyManager><GRP name=\"\"><PRP name=\"Filename\" value=\"" + fileName +
           "\"/><PRP name=\"Resource Offline\" value=\"" + offline + "\"/><PRP name=\"Markers\" value=\"" + markers +
           "\"/></GRP></PropertyManager></Resource>";
}

// Gives null for a missing resource, for a resource without a sound and for one that holds a
// module, so tests check the result before using it where that can happen.
SoundStream* StreamOf(Resource* resource)
{
    auto* sound = dynamic_cast<SoundResource*>(resource);
    return sound ? dynamic_cast<SoundStream*>(sound->GetSound()) : nullptr;
}

class SoundResourcePeerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterSoundImporter();
        m_folder.MakeFolder("music");
        // Half a second at 44,100 Hz makes 22,050 stereo frames; the voice below has 0.75 s at
        // 22,050 Hz, about 16,538 mono frames. The expected block counts rest on these lengths.
        ASSERT_EQ(TessTest::RunCommand("sox -r 44100 -n -c 2 -b 16 " + m_folder.Disk("music/tone.wav") +
                                       " synth 0.5 sine 440 sine 880"),
                  0);
        ASSERT_EQ(TessTest::RunCommand("sox -r 22050 -n -c 1 " + m_folder.Disk("music/voice.ogg") +
                                       " synth 0.75 sine 300"),
                  0);
        // Streams can only be opened while a sound device exists, so it is created before a test
        // loads a document.
        ASSERT_TRUE(m_device.Create(new Tessarine::Platform::NullAudioOutput(), 44100));
        m_document = TessTest::NewDocument();
        // The file name fixes the document folder, against which relative sound names and their
        // caches are resolved.
        m_document->SetFileName(m_folder.Engine("project/show.xml"));
        m_folder.MakeFolder("project");
    }

    // Parses the elements into a fresh document. A parse error is recorded but the document is
    // still returned, so the caller's own checks run as well.
    std::unique_ptr<Document> Load(const std::string& resources)
    {
        auto document = TessTest::NewDocument();
        document->SetFileName(m_folder.Engine("project/show.xml"));
        EXPECT_TRUE(TessTest::Parse(*document, "<Tessarine><ResourceManager>" + resources +
                                                   "</ResourceManager></Tessarine>"));
        return document;
    }

    // Members are destroyed in reverse order: the document goes first, then the device, and the
    // folder with the files last.
    TessTest::TempFolder m_folder;
    SoundDevice m_device;
    std::unique_ptr<Document> m_document;
};

} // namespace

TEST_F(SoundResourcePeerTest, DocumentSoundsLoadThroughTheImporterAndCacheTheirAnalysis)
{
    const std::string wav = m_folder.Engine("music/tone.wav");
    const std::string ogg = m_folder.Engine("music/voice.ogg");
    auto document = Load(SoundElement(1, wav, "300, 100,200") + SoundElement(2, ogg));
    ResourceManager* resources = document->GetResourceManager();
    ASSERT_EQ(resources->GetNumResources(), 2);

    struct Expected {
        int id;
        const char* cache;
        int rate;
        int channels;
        // Analysis works in blocks of 512 frames, rounded up: (22050 + 511) / 512 = 44 for the
        // tone, and 16,538 / 512, about 32.3, gives 33 for the voice.
        int blocks;
    } expected[] = {{1, "music/tone.fft", 44100, 2, (22050 + 511) / 512}, {2, "music/voice.fft", 22050, 1, 33}};
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.id);
        Resource* resource = resources->FindResource(e.id);
        ASSERT_NE(resource, nullptr);
        EXPECT_EQ(resource->GetTypeName(), "Sound");
        EXPECT_EQ(resource->GetCategory(), 1);
        SoundStream* stream = StreamOf(resource);
        ASSERT_NE(stream, nullptr);
        EXPECT_TRUE(stream->HasChannel());
        EXPECT_EQ(stream->GetHandle().m_frequency, e.rate);
        EXPECT_EQ(stream->GetHandle().m_channels, e.channels);
        ASSERT_NE(stream->GetAnalysis(), nullptr);
        EXPECT_EQ(stream->GetAnalysis()->GetTrackLength(), e.blocks);
        EXPECT_EQ(stream->GetAnalysis()->GetAnalysedChannels(), e.channels);
        EXPECT_TRUE(m_folder.Exists(e.cache));
        std::vector<std::string> files;
        // The importer lists the sound itself first and its analysis cache second.
        resource->GetImporter()->GetFiles(files);
        ASSERT_EQ(files.size(), 2u);
        EXPECT_EQ(files[1], m_folder.Engine(e.cache));
    }
    // The resource name is the path without its first three characters, the drive prefix.
    EXPECT_EQ(resources->FindResource(1)->GetName(), m_folder.Engine("music/tone.wav").substr(3));

    // Markers come back sorted; saving writes them back as the sound
    // resource keeps them.
    const AudioAnalysisBuffer* analysis = StreamOf(resources->FindResource(1))->GetAnalysis();
    ASSERT_EQ(analysis->GetNumMarkers(), 3);
    EXPECT_EQ(analysis->GetMarker(0), 100);
    EXPECT_EQ(analysis->GetMarker(2), 300);
    // Has to come before the property is read: it copies the markers from the analysis back into
    // the importer, now sorted and evenly spaced.
    resources->FindResource(1)->PrepareSave();
    std::string markers;
    resources->FindResource(1)->GetImporter()->FindProperty("", "Markers")->ToString(markers);
    EXPECT_EQ(markers, "100, 200, 300");
    EXPECT_EQ(StreamOf(resources->FindResource(2))->GetAnalysis()->GetNumMarkers(), 0);

    // The second load reuses the cache: replace it with a recognisable one.
    AudioAnalysisBuffer marked;
    // Seven blocks of 512 samples give a track length of 7, which cannot be mistaken for the
    // tone's 44. The size is passed in bytes, four for each float.
    std::vector<float> silence(512 * 7, 0.0f);
    marked.AnalyseSound(silence.data(), 1, int32_t(silence.size() * 4), 44100, 16);
    ASSERT_TRUE(marked.SaveCache(m_folder.Engine("music/tone.fft")));
    const std::string cached = m_folder.Read("music/tone.fft");
    auto again = Load(SoundElement(1, wav));
    EXPECT_EQ(StreamOf(again->GetResourceManager()->FindResource(1))->GetAnalysis()->GetTrackLength(), 7);
    EXPECT_EQ(m_folder.Read("music/tone.fft"), cached) << "a cache that loads is not written again";
}

TEST_F(SoundResourcePeerTest, AMissingSoundGivesAnEmptyResourceAndNoCache)
{
    TessTest::LogCapture log(true);
    const std::string missing = m_folder.Engine("music/missing.mp3");
    // Two kinds of absence: id 4 names a file that does not exist, id 5 has no file name. The
    // first still gets a stream, only without a channel; the second gets no sound object.
    auto document = Load(SoundElement(4, missing) + SoundElement(5, ""));
    Resource* resource = document->GetResourceManager()->FindResource(4);
    ASSERT_NE(resource, nullptr) << "the resource exists all the same";
    EXPECT_TRUE(log.Contains("unable to load sound file: " + missing));
    SoundStream* stream = StreamOf(resource);
    ASSERT_NE(stream, nullptr);
    EXPECT_FALSE(stream->HasChannel());
    EXPECT_FALSE(stream->Play());
    // The analysis object exists even though loading failed, so callers must ask HasData rather
    // than test the pointer.
    EXPECT_FALSE(stream->GetAnalysis()->HasData());
    EXPECT_FALSE(m_folder.Exists("music/missing.fft")) << "no analysis, no cache";

    // Playback of a stream without channel does nothing; Stop keeps the owner.
    TestEffect owner("X");
    stream->SetOwner(&owner);
    stream->Stop();
    EXPECT_EQ(stream->GetOwner(), &owner);
    EXPECT_EQ(stream->GetPosition(), 0.0f);
    EXPECT_FALSE(stream->IsPlaying());

    Resource* empty = document->GetResourceManager()->FindResource(5);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(static_cast<SoundResource*>(empty)->GetSound(), nullptr);
    EXPECT_EQ(empty->GetName(), "");
    std::vector<std::string> files;
    empty->GetImporter()->GetFiles(files);
    EXPECT_TRUE(files.empty());
}

TEST_F(SoundResourcePeerTest, FromTheArchiveTheCacheGoesIntoTheDocumentFolderOnly)
{
    m_folder.MakeFolder("project/sounds");
    // The folder is made on purpose: otherwise a missing cache there could come from a missing
    // folder instead of the refusal.
    m_folder.MakeFolder("out");
    // The entry names are written as given, including the one that climbs out with "..".
    ASSERT_EQ(TessTest::RunCommand("python3 -c \"import zipfile; z = zipfile.ZipFile('" + m_folder.Disk("show.zip") +
                                   "', 'w'); d = open('" + m_folder.Disk("music/tone.wav") +
                                   "', 'rb').read(); z.writestr('sounds/tone.wav', d); "
                                   "z.writestr('../out/tone.wav', d); z.writestr('offline.wav', d)\""),
              0);
    Tessarine::Core::ZipUtils::ZipFile* archive = nullptr;
    ASSERT_TRUE(Tessarine::Core::ZipUtils::Open(m_folder.Disk("show.zip"), &archive));
    // Sounds are looked up in this global archive while it is set, so it must be cleared again
    // before the archive is deleted.
    Tessarine::Core::g_currentZipFile = archive;

    TessTest::LogCapture log(true);
    // The document writes backslashes while the archive's entries use forward slashes, so loading
    // depends on the importer converting them.
    auto document = Load(SoundElement(1, "sounds\\tone.wav") + SoundElement(2, "..\\out\\tone.wav"));
    ResourceManager* resources = document->GetResourceManager();
    EXPECT_TRUE(StreamOf(resources->FindResource(1))->HasChannel());
    EXPECT_TRUE(m_folder.Exists("project/sounds/tone.fft"));
    EXPECT_TRUE(StreamOf(resources->FindResource(2))->HasChannel());
    // Reading such an entry is allowed, writing next to it is not: the sound has its channel, but
    // the cache is refused.
    EXPECT_FALSE(m_folder.Exists("out/tone.fft")) << "the document's \"..\\\" may not lead out of its folder";
    EXPECT_TRUE(log.Contains("analysis cache outside the document folder refused"));

    // No current document: no folder, nothing written, nothing dereferenced.
    Document* current = Document::GetCurrentDocument();
    Document::SetCurrentDocument(nullptr);
    // Deletes the cache from the load above, so that its absence further down shows that nothing
    // new was written.
    std::filesystem::remove(m_folder.Disk("project/sounds/tone.fft"));
    LoadSound importer;
    importer.FindProperty("", "Filename")->FromText("sounds\\tone.wav");
    Resource* made = nullptr;
    ASSERT_TRUE(importer.CreateResource(&made));
    EXPECT_TRUE(log.Contains("invalid doc"));
    // The analysis is still computed and kept in memory; only the cache file is left out.
    EXPECT_TRUE(StreamOf(made)->GetAnalysis()->HasData());
    EXPECT_FALSE(m_folder.Exists("project/sounds/tone.fft"));
    made->Release();
    // Put back because the current document is global state that later code relies on.
    Document::SetCurrentDocument(current);

    // Offline: read from disk while the archive is current, and restored.
    importer.FindProperty("", "Filename")->FromText(m_folder.Engine("music/tone.wav").c_str());
    importer.FindProperty("", "Resource Offline")->FromText("1");
    ASSERT_TRUE(importer.CreateResource(&made));
    EXPECT_TRUE(StreamOf(made)->HasChannel());
    // The importer has to set the archive aside to read from disk, and must put back the same
    // pointer afterwards, or later loads would miss the archive.
    EXPECT_EQ(Tessarine::Core::g_currentZipFile, archive);
    std::vector<std::string> files;
    importer.GetFiles(files);
    EXPECT_TRUE(files.empty()) << "an offline sound lists no files";
    made->Release();

    Tessarine::Core::g_currentZipFile = nullptr;
    delete archive;
}

// Runs without the fixture, so no sound device exists and every load in this test fails; what
// remains to check is the choice of types, names and messages.
TEST(SoundImporterTest, ExtensionsModulesAndResourceSlots)
{
    LoadSound importer;
    // The extension check ignores case but knows only the stream formats. It refuses ".xm",
    // although CreateResource below does turn such a file into a module.
    const std::pair<const char*, bool> cases[] = {{".wav", true}, {".OGG", true}, {".Mp3", true}, {".xm", false},
                                                   {".flac", false}, {"", false}};
    for (const auto& [extension, accepted] : cases) EXPECT_EQ(importer.AcceptsExtension(extension), accepted) << extension;

    TessTest::LogCapture log(true);
    // The upper-case extension still selects a module. The file cannot be loaded, yet the resource
    // is made with a SoundMod that refuses to play.
    importer.FindProperty("", "Filename")->FromText("C:\\songs\\tune.XM");
    Resource* made = nullptr;
    ASSERT_TRUE(importer.CreateResource(&made));
    auto* resource = static_cast<SoundResource*>(made);
    ASSERT_NE(dynamic_cast<SoundMod*>(resource->GetSound()), nullptr);
    EXPECT_EQ(resource->GetSound()->GetType(), 1);
    EXPECT_TRUE(log.Contains("unable to load sound file: C:\\songs\\tune.XM"));
    EXPECT_FALSE(resource->GetSound()->Play());
    EXPECT_EQ(resource->GetName(), "songs\\tune.XM");
    EXPECT_EQ(resource->GetTypeId(), "16C5111F-1E64-483f-9D96-159B8041E2E9");

    EXPECT_FALSE(resource->SetSound(nullptr));
    EXPECT_TRUE(log.Contains("invalid sound"));

    // Only "Play Sound" nodes take the sound.
    TestEffect other("5C8AF616-ED13-4b88-A967-91ED9186E18F");
    TestEffect player(SoundResource::kPlaySoundClassId);
    // Both nodes get the same property, so only their class ids can explain why one takes the
    // sound and the other keeps "0".
    for (TestEffect* node : {&other, &player})
        node->FindGroup("Attributes")->AddResourceProperty("Sound", "0", nullptr);
    // The id is what ConfigureNode writes into the property, so it has to be set first.
    resource->SetId(12);
    resource->ConfigureNode(&other);
    resource->ConfigureNode(&player);
    std::string text;
    other.FindProperty("Attributes", "Sound")->ToString(text);
    EXPECT_EQ(text, "0");
    player.FindProperty("Attributes", "Sound")->ToString(text);
    EXPECT_EQ(text, "12");
    made->Release();

    // Without a sound device streams only report it.
    SoundStream stream;
    EXPECT_FALSE(stream.Load("C:\\songs\\a.wav", true));
    EXPECT_TRUE(log.Contains("No sound device: unable to open soundStream: C:\\songs\\a.wav"));
    EXPECT_FALSE(stream.Reload());
    // Without a device the call fails before its null arguments matter.
    EXPECT_FALSE(stream.Analyse(nullptr, nullptr));
}

TEST_F(SoundResourcePeerTest, ExportSamplesFollowTheStream)
{
    // A float square wave at full scale: samples of exactly +1 and -1.
    ASSERT_EQ(TessTest::RunCommand("sox -r 44100 -n -c 1 -e floating-point -b 32 " + m_folder.Disk("music/sq.wav") +
                                   " synth 1000s square 441"),
              0);
    SoundStream stream;
    ASSERT_TRUE(stream.Load(m_folder.Engine("music/sq.wav"), false));
    // The export reads decoded frames, so decoding comes first; the count confirms that all 1,000
    // frames sox made are there.
    ASSERT_TRUE(stream.EnsureDecoded());
    ASSERT_EQ(stream.GetDecodedFrames(), 1000);

    // 0.5 s at 44,100 Hz: 22,060 frames; the rest of the buffer untouched.
    std::vector<int16_t> buffer(2 * 22070, 7);
    // The result is length times rate plus 10 frames: 0.5 * 44,100 + 10 = 22,060, with two values
    // each. The buffer is prefilled with 7, so an overrun and a value that was not written would
    // both show.
    EXPECT_EQ(stream.WriteExportSamples(buffer.data(), 44100, 0.0, 0.5, 0.0, false), 22060);
    EXPECT_EQ(buffer[2 * 22060], 7);
    // Full scale is scaled by 0.999 and truncated: 0.999 * 32767 = 32734.2 becomes 32734, and
    // -32734 on the other side. The 2,000 values searched are the 1,000 stereo frames.
    EXPECT_EQ(*std::max_element(buffer.begin(), buffer.begin() + 2000), int16_t(0.999 * 32767));
    EXPECT_EQ(*std::min_element(buffer.begin(), buffer.begin() + 2000), -int16_t(0.999 * 32767));
    EXPECT_EQ(buffer[0], buffer[1]) << "mono on both sides";
    for (size_t i = 2000; i < 2 * 22060; ++i) ASSERT_EQ(buffer[i], 0) << "past the end without loop: silence";

    // With loop: frame 1,000 + k is frame k.
    std::vector<int16_t> looped(2 * 22060);
    stream.WriteExportSamples(looped.data(), 44100, 0.0, 0.5, 0.0, true);
    for (size_t k = 0; k < 1000; ++k) ASSERT_EQ(looped[2 * (1000 + k)], looped[2 * k]) << k;

    // Before the start: silence; the offset moves the span by frames.
    std::vector<int16_t> early(2 * 4420);
    // Starting 0.01 s early at 44,100 Hz puts 441 silent frames in front, and frame 441 then
    // equals the first frame of the sound. The buffer follows the same rule: 0.1 * 44,100 + 10 =
    // 4,420 frames.
    stream.WriteExportSamples(early.data(), 44100, -0.01, 0.1, 0.0, false);
    for (size_t k = 0; k < 441; ++k) ASSERT_EQ(early[2 * k], 0) << k;
    EXPECT_EQ(early[2 * 441], looped[0]);

    // Another rate wraps around without loop too.
    std::vector<int16_t> resampled(2 * 22060, 7);
    // The requested rate is half the sound's own. The sound has only 1,000 frames, so full-scale
    // values after the first 1,000 output frames can only come from starting over.
    EXPECT_EQ(stream.WriteExportSamples(resampled.data(), 22050, 0.0, 1.0, 0.0, false), 22060);
    EXPECT_NE(std::count(resampled.begin() + 2000, resampled.end(), int16_t(0.999 * 32767)), 0);
}

TEST(SoundModPeerTest, ModulesPlayThroughTheSoundDevice)
{
    RegisterSoundImporter();
    TessTest::TempFolder folder;
    folder.MakeFolder("music");
    folder.Write("music/tiny.mod", TessTest::MakeTinyModule());
    // The same module cut off after 600 bytes, so the loader meets a plausible start and then runs
    // out of data.
    folder.Write("music/broken.mod", TessTest::MakeTinyModule().substr(0, 600));

    // The pointer is kept because the test pulls the audio itself through Render; nothing plays in
    // real time.
    auto* output = new Tessarine::Platform::WavFileAudioOutput(folder.Disk("out.wav"));
    SoundDevice device;
    ASSERT_TRUE(device.Create(output, 44100));
    auto document = TessTest::NewDocument();
    TessTest::LogCapture log(true);
    ASSERT_TRUE(TessTest::Parse(*document, "<Tessarine><ResourceManager>" +
                                               SoundElement(1, folder.Engine("music/tiny.mod")) +
                                               SoundElement(2, folder.Engine("music/broken.mod")) +
                                               "</ResourceManager></Tessarine>"));
    auto* resource = dynamic_cast<SoundResource*>(document->GetResourceManager()->FindResource(1));
    ASSERT_NE(resource, nullptr);
    auto* module = dynamic_cast<SoundMod*>(resource->GetSound());
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(module->GetType(), 1);
    EXPECT_TRUE(module->HasChannel());
    // A module has no analysis object, unlike a stream, so callers must allow for null here.
    EXPECT_EQ(module->GetAnalysis(), nullptr);

    // A broken module is a resource without sound to play.
    auto* broken = dynamic_cast<SoundResource*>(document->GetResourceManager()->FindResource(2));
    ASSERT_NE(broken, nullptr);
    EXPECT_TRUE(log.Contains("unable to load sound file: " + folder.Engine("music/broken.mod")));
    EXPECT_FALSE(broken->GetSound()->Play());

    ASSERT_TRUE(module->Play());
    EXPECT_TRUE(module->IsPlaying());
    // 44,100 frames at 44,100 Hz are one second, which is why the position must have passed 0.9.
    EXPECT_EQ(output->Render(44100), 44100);
    EXPECT_GT(module->GetPosition(), 0.9f);
    module->Stop();
    EXPECT_FALSE(module->IsPlaying());
    // The device is closed before sox opens the file it wrote.
    device.Close();

    // What the device played is no silence: sox measures it.
    const std::string stats = TessTest::Capture("(sox " + folder.Disk("out.wav") + " -n stat) 2>&1 | cat");
    // The label is 18 characters long, so at + 18 points just behind its colon; stod skips the
    // blanks before the number. sox prints these figures to the error stream, hence the
    // redirection in the command.
    const size_t at = stats.find("RMS     amplitude:");
    ASSERT_NE(at, std::string::npos) << stats;
    EXPECT_GT(std::stod(stats.substr(at + 18)), 0.05) << stats;
}
