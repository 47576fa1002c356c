// Point caches and baked animations as document resources: a document in
// tests/data names MDD files in the three forms and one baked animation of
// each kind, all written by the engine's own writers, plus files that must
// be refused (short, another version, block and word ranges outside the
// file); the document loads, saves and loads again with the same data. The
// MDD resource's sharing, optimisation, chunk animations for an OBJ model
// and the deformer node it configures are checked on their own.
#include "ResourceTestSupport.h"
#include "support/BakedAnimationFiles.h"
#include "support/LogCapture.h"
#include "support/MddBytes.h"
#include "support/TempFolder.h"

#include "core/system/FileStream.h"
#include "core/system/Ref.h"
#include "core/system/Stream.h"
#include "fwd/objects/MDDFile.h"
#include "fwd/objects/ObjectLoaderHandler.h"
#include "fwdfx/deformers/FwdMDDDeformerNode.h"
#include "fwdfx/resources/BakedAnimationResources.h"
#include "fwdfx/resources/FwdMDDResource.h"
#include "fwdfx/resources/FwdObjectResource.h"
#include "fxbase/property/Property.h"
#include "resource/BakedLightmapAnimation.h"
#include "resource/BakedParticleAnimation.h"
#include "resource/BakedSurfaceNet.h"
#include "resource/MDDFile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace Tessarine;
using namespace Tessarine::FwdFX;
using namespace TessTest;

namespace {

// The GPU tests write a set of good and damaged files to a temporary folder, make it a search
// folder, and load them through a document script or through importers created by class id.
// ExpectLoaded holds what the script must give and runs after the first load and again after a
// save and reload. The other tests create single resources to follow the shared cache, the
// optimised and chunk forms, and the deformer node. The last test needs no files, as it only asks
// importers about names.
const char* const kMDDImporter = "20CD7E80-6F70-465e-9F2F-1124AE9004CA";
const char* const kObjectImporter = "00AE5BFB-9B31-4550-97E5-8A257EAB9B74";

// Four points on the x axis; frame f moves point p to x = p + f. The middle
// frame lies on the line between the outer two.
std::string WaveMdd()
{
    // Frame by frame, then point by point: 3 frames of 4 points with 3 coordinates give 36 floats.
    std::vector<float> values;
    for (int f = 0; f < 3; ++f)
        for (int p = 0; p < 4; ++p) values.insert(values.end(), {float(p + f), 0.0f, 0.0f});
    return MddBytes(3, 4, {0.0f, 0.5f, 1.0f}, values);
}

// Takes the bytes by value, so the caller's good file stays intact for further use. The offset
// plus 4 must lie within the string, as nothing checks it here.
std::string Patched(std::string bytes, size_t offset, uint32_t value)
{
    std::memcpy(&bytes[offset], &value, 4);
    return bytes;
}

// The files the document names, written the way the engine writes them.
void WriteAnimationFiles(const TempFolder& folder)
{
    folder.Write("anim/wave.mdd", WaveMdd());
    // Two frames of four points need 24 floats, but only 20 follow the header.
    folder.Write("anim/short.mdd", MddBytes(2, 4, {0.0f, 1.0f}, std::vector<float>(20, 1.0f)));
    {
        Core::Ref<TessarineResource::MDDFile> cache(new TessarineResource::MDDFile());
        ASSERT_TRUE(cache->Load(folder.Disk("anim/wave.mdd")));
        // SaveOptimised changes the form and drops no frames: the document test expects all three
        // back from this file. Dropping frames is the work of OptimiseTo, tested further down.
        ASSERT_TRUE(cache->SaveOptimised(folder.Disk("anim/wave.mddopt")));
    }
    {
        Core::Ref<TessarineResource::MDDChunkAnimation> chunks(new TessarineResource::MDDChunkAnimation());
        chunks->m_numFrames = 2;
        chunks->m_numChunks = 1;
        chunks->m_numPoints = 4;
        chunks->m_localPositions = std::vector<float>(12, 0.0f);
        chunks->m_chunkOfPoint = {0, 0, 0, 0};
        // Eighteen floats are three reference positions for the one chunk in each of the two
        // frames. The second three are the first three moved by 2 along x.
        chunks->m_referencePositions = {0, 0, 0, 1, 0, 0, 0, 1, 0, 2, 0, 0, 3, 0, 0, 2, 1, 0};
        chunks->m_frameTimes = {0.0f, 1.0f};
        // The upper-case extension is deliberate input: this file still has to load as a chunk
        // animation.
        ASSERT_TRUE(chunks->Save(folder.Disk("anim/ROLL.MDDCHK")));
    }

    const std::string pba = BakedParticleFile();
    ASSERT_FALSE(pba.empty());
    folder.Write("anim/sparks.pba", pba);
    // Only the first word changes, which must be enough for the version refusal in the log.
    folder.Write("anim/version3.pba", Patched(pba, 0, 3));

    const std::string mba = BakedSurfaceNetFile();
    ASSERT_FALSE(mba.empty());
    folder.Write("anim/blob.mba", mba);
    // The second frame's words run past the file's word count.
    folder.Write("anim/words.mba", Patched(mba, 36 + 8 + 4, 0x7FFFFFFFu));

    const std::string bla = BakedLightmapFile();
    ASSERT_FALSE(bla.empty());
    folder.Write("anim/light.bla", bla);
    // The first tile's blocks start past the stored blocks.
    folder.Write("anim/tiles.bla", Patched(bla, 24 + 2 * 68, 1000));
}

class AnimationResourceGpuTest : public ResourceGpuFixture {
protected:
    void SetUp() override
    {
        // The base fixture goes first. The files must be written before a test parses the script,
        // and the pushed folder is what lets relative names such as "anim\wave.mdd" be found.
        ResourceGpuFixture::SetUp();
        WriteAnimationFiles(m_folder);
        Core::PushSearchFolder(m_folder.Engine());
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse: the search folder goes before the base fixture is taken down.
        Core::PopSearchFolder();
        ResourceGpuFixture::TearDown();
    }

    // Null means either that no resource has this id or that it is of another type, so callers
    // check the result before using it.
    template <class T> T* Get(int32_t id) { return dynamic_cast<T*>(m_document->Find(id)); }

    // What the loaded document must hold, after its first load and after a
    // save and reload.
    void ExpectLoaded()
    {
        auto* wave = Get<FwdMDDResource>(1);
        ASSERT_NE(wave, nullptr);
        EXPECT_EQ(wave->GetName(), "anim\\wave.mdd");
        EXPECT_EQ(wave->GetTypeName(), "Fwd MDD File");
        EXPECT_EQ(wave->GetCategory(), 0);
        EXPECT_EQ(wave->GetNodeClassId(), "CBC8A39B-EE2D-4a60-91E9-F2B28A751DD9");
        ASSERT_NE(wave->GetMDDFile(), nullptr);
        // A resource holds a point cache or a chunk animation, not both. Resource 3 below shows
        // the opposite case.
        EXPECT_EQ(wave->GetChunkAnimation(), nullptr);
        EXPECT_EQ(wave->GetMDDFile()->m_numFrames, 3);
        EXPECT_EQ(wave->GetMDDFile()->m_numPoints, 4);
        EXPECT_NE(wave->GetMDDFile()->GetPositionBuffer(), nullptr);
        // Index 9 is the x of point 3, which in frame 2 is 3 + 2 = 5.
        EXPECT_FLOAT_EQ(wave->GetMDDFile()->GetPositions(2)[9], 5.0f);

        // The same file by another case shares the loaded cache.
        auto* again = Get<FwdMDDResource>(13);
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(again->GetMDDHandle(), wave->GetMDDHandle());

        auto* optimised = Get<FwdMDDResource>(2);
        ASSERT_NE(optimised, nullptr);
        ASSERT_NE(optimised->GetMDDFile(), nullptr);
        EXPECT_EQ(optimised->GetMDDFile()->m_numFrames, 3);
        // Index 3 is the x of point 1, so in frame 1 it is 1 + 1 = 2. The middle frame is
        // therefore still stored.
        EXPECT_FLOAT_EQ(optimised->GetMDDFile()->GetPositions(1)[3], 2.0f);

        auto* chunks = Get<FwdMDDResource>(3);
        ASSERT_NE(chunks, nullptr);
        EXPECT_EQ(chunks->GetMDDFile(), nullptr);
        ASSERT_NE(chunks->GetChunkAnimation(), nullptr);
        EXPECT_EQ(chunks->GetChunkAnimation()->m_numFrames, 2);

        auto* empty = Get<FwdMDDResource>(5);
        ASSERT_NE(empty, nullptr) << "an empty file name makes an empty MDD resource";
        EXPECT_EQ(empty->GetMDDHandle(), nullptr);
        EXPECT_EQ(empty->GetChunkHandle(), nullptr);

        auto* sparks = Get<FXBase::BakedParticleAnimation>(6);
        ASSERT_NE(sparks, nullptr);
        // Asked for by its FXBase type, but the object made must be the derived FwdFX class of the
        // same name.
        EXPECT_NE(dynamic_cast<FwdFX::BakedParticleAnimation*>(sparks), nullptr);
        EXPECT_EQ(sparks->GetTypeId(), "A01BF4A7-0A35-4F2B-8484-B6D412A381CC");
        EXPECT_EQ(sparks->GetTypeName(), "Baked Particle Animation");
        EXPECT_EQ(sparks->GetCategory(), 7);
        EXPECT_EQ(sparks->GetNodeClassId(), "");
        ASSERT_NE(sparks->GetData(), nullptr);
        EXPECT_EQ(sparks->GetData()->m_particles.size(), 2u);
        EXPECT_EQ(sparks->GetData()->m_keys[2].m_colour, 0x80FFFFFFu);

        auto* blob = Get<FXBase::BakedMeshingAnimation>(7);
        ASSERT_NE(blob, nullptr);
        EXPECT_EQ(blob->GetTypeId(), "C7F48E4B-72A0-4EB3-B073-0DB1AF6E28AD");
        EXPECT_EQ(blob->GetCategory(), 0);
        ASSERT_NE(blob->GetData(), nullptr);
        EXPECT_EQ(blob->GetData()->m_numFrames, 2);
        // Written without the per-word bytes: every one reads as 255.
        EXPECT_EQ(blob->GetData()->m_shades, (std::vector<uint8_t>{255, 255, 255}));

        auto* light = Get<FXBase::BakedLightmapAnimation>(8);
        ASSERT_NE(light, nullptr);
        EXPECT_EQ(light->GetTypeName(), "Baked Lightmap Animation");
        ASSERT_NE(light->GetData(), nullptr);
        // Of the 40 pixels 32 are kept, which makes two tiles of 16.
        EXPECT_EQ(light->GetData()->GetTilesAcross(), 2u) << "40 pixels: the last 8 columns are not stored";
        EXPECT_EQ(light->GetData()->m_numFrames, 2);

        // Refused files leave placeholders that keep their settings.
        for (int32_t id : {4, 9, 10, 11, 12}) {
            SCOPED_TRACE(id);
            // The id must still be found, so a refused file does not remove its resource from the
            // document. The two casts below show that it is neither of the real kinds.
            FXBase::Resource* placeholder = m_document->Find(id);
            ASSERT_NE(placeholder, nullptr);
            EXPECT_EQ(dynamic_cast<FwdMDDResource*>(placeholder), nullptr);
            EXPECT_EQ(dynamic_cast<FXBase::BakedAnimationResource*>(placeholder), nullptr);
        }
    }

    TempFolder m_folder;
};

TEST_F(AnimationResourceGpuTest, ADocumentOfAnimationsLoadsSavesAndLoadsAgain)
{
    const std::string text = ReadTextFile(ResourceDataPath("animations.script"));
    std::string saved;
    {
        LogCapture log;
        ASSERT_TRUE(m_document->Parse(text));
        // Eight loaded resources and five placeholders. The count has to be the same after the
        // reload.
        ASSERT_EQ(m_document->Resources().GetNumResources(), 13);
        ExpectLoaded();
        EXPECT_TRUE(log.Contains("unable to load MDD file: anim\\short.mdd"));
        EXPECT_TRUE(log.Contains("is shorter than its counts say"));
        EXPECT_TRUE(log.Contains("Bad baked particle animation version"));
        EXPECT_TRUE(log.Contains("Baked lightmap animation refused: tile range"));
        EXPECT_TRUE(log.Contains("Baked meshing animation refused: frame range"));
        // The baked importers add no failure line of their own.
        EXPECT_FALSE(log.Contains("unable to load Baked"));
        // Saved while the placeholders are in the document, so their text has to come from the
        // settings they kept.
        saved = m_document->Save();
    }
    ASSERT_FALSE(saved.empty());
    // Names of loaded and of refused files must both be written back, with their letter case and
    // backslashes unchanged.
    for (const char* name : {"anim\\wave.mddopt", "anim\\ROLL.MDDCHK", "anim\\short.mdd", "anim\\version3.pba",
                             "anim\\light.bla", "anim\\words.mba"})
        EXPECT_NE(saved.find(name), std::string::npos) << name;

    // A new document takes the place of the old one, so what ExpectLoaded finds next can come only
    // from the saved text.
    m_document = std::make_unique<EngineDocument>();
    ASSERT_TRUE(m_document->Parse(saved));
    ASSERT_EQ(m_document->Resources().GetNumResources(), 13);
    ExpectLoaded();
}

TEST_F(AnimationResourceGpuTest, SharedCachesLiveAsLongAsOneResourceHoldsThem)
{
    // Returns null when the importer refuses the file. The lambda returns a value, so it cannot
    // use ASSERT and checks the importer with EXPECT and an early return.
    auto make = [&](const std::string& path) -> FXBase::Resource* {
        FXBase::ResourceImporter* importer = m_document->Get().CreateResourceImporter(kMDDImporter);
        EXPECT_NE(importer, nullptr);
        if (!importer) return nullptr;
        FXBase::SetPropertyText(*importer, "", "Filename", path);
        FXBase::Resource* resource = nullptr;
        importer->CreateResource(&resource);
        // The importer is released before the resource is used, so the resource has to stand
        // without it.
        importer->Release();
        return resource;
    };
    Core::Ref<FXBase::Resource> first(make("anim\\wave.mdd"));
    Core::Ref<FXBase::Resource> second(make("anim\\wave.mdd"));
    auto* a = dynamic_cast<FwdMDDResource*>(first.Get());
    auto* b = dynamic_cast<FwdMDDResource*>(second.Get());
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->GetMDDHandle(), b->GetMDDHandle());
    Fwd::ObjectLoaderHandler* handler = Fwd::ObjectLoaderHandler::GetCurrent();
    ASSERT_NE(handler, nullptr);
    // Two resources, one entry: the second load found the cache of the first.
    EXPECT_EQ(handler->GetMDDEntryCount(), 1u);
    // Dropping one holder must leave the entry and its data in place for the other, as the next
    // three checks show.
    first.Reset();
    ASSERT_NE(b->GetMDDFile(), nullptr);
    EXPECT_EQ(b->GetMDDFile()->m_numFrames, 3);
    EXPECT_EQ(handler->GetMDDEntryCount(), 1u);
    second.Reset();

    // Refused: a negative frame count, a point count of 0.
    m_folder.Write("anim/negative.mdd", MddBytes(-3, 4, {}, {}));
    m_folder.Write("anim/nopoints.mdd", MddBytes(1, 0, {0.0f}, {}));
    for (const char* path : {"anim\\negative.mdd", "anim\\nopoints.mdd", "anim\\missing.mdd"}) {
        // A new capture for each path, so a line logged for an earlier file cannot satisfy the
        // check.
        LogCapture log;
        EXPECT_EQ(make(path), nullptr) << path;
        EXPECT_TRUE(log.Contains(std::string("unable to load MDD file: ") + path)) << path;
    }
}

TEST_F(AnimationResourceGpuTest, OptimisingWritesTheOptimisedForm)
{
    auto* importer = dynamic_cast<LoadFwdMDD*>(m_document->Get().CreateResourceImporter(kMDDImporter));
    ASSERT_NE(importer, nullptr);
    FXBase::SetPropertyText(*importer, "", "Filename", m_folder.Engine("anim/wave.mdd"));
    FXBase::Resource* created = nullptr;
    ASSERT_TRUE(importer->CreateResource(&created));
    importer->Release();
    // Keeps the resource alive for the rest of the test, while the raw pointers are only used to
    // reach it.
    Core::Ref<FXBase::Resource> held(created);
    auto* wave = dynamic_cast<FwdMDDResource*>(created);
    ASSERT_NE(wave, nullptr);

    std::vector<FXBase::ResourceAction> actions;
    wave->ListActions(actions);
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_EQ(actions[0].m_name, "Optimise MDD");
    EXPECT_EQ(actions[0].m_flags, 1);
    // The player installs no file dialog: the action is cancelled.
    wave->RunAction("Optimise MDD", nullptr);
    // Still three frames: a cancelled action leaves the loaded cache as it was.
    EXPECT_EQ(wave->GetMDDFile()->m_numFrames, 3);

    // The middle frame lies on the line between its neighbours.
    ASSERT_TRUE(wave->OptimiseTo(m_folder.Disk("anim/optimised.mddopt")));
    // OptimiseTo changes the loaded cache as well as writing the file. At time 0.5 point p is at p
    // + 1, halfway between p and p + 2, so that frame can go and two remain.
    EXPECT_EQ(wave->GetMDDFile()->m_numFrames, 2);
    // The position buffer must be there for the reduced cache too, not only after a load.
    EXPECT_NE(wave->GetMDDFile()->GetPositionBuffer(), nullptr);
    Core::Ref<TessarineResource::MDDFile> reread(new TessarineResource::MDDFile());
    ASSERT_TRUE(reread->Load(m_folder.Disk("anim/optimised.mddopt")));
    EXPECT_EQ(reread->m_numFrames, 2);
    // Frame 1 is now the former last frame, with its own time of 1.0 kept.
    EXPECT_FLOAT_EQ(reread->m_frames[1].m_time, 1.0f);
    // A two-frame cache drops nothing and still writes.
    ASSERT_TRUE(wave->OptimiseTo(m_folder.Disk("anim/again.mddopt")));
    EXPECT_TRUE(m_folder.Exists("anim/again.mddopt"));
    EXPECT_EQ(wave->GetMDDFile()->m_numFrames, 2);
}

TEST_F(AnimationResourceGpuTest, ChunkAnimationsAreWrittenForMatchingObjectLayers)
{
    // Four vertices match the four points of the wave file. The triangle below has three and
    // serves as the mismatch.
    m_folder.Write("quad.obj", "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nf 1 2 3 4\n");
    m_folder.Write("tri.obj", "v 0 0 0\nv 1 0 0\nv 1 1 0\nf 1 2 3\n");
    auto create = [&](const char* classId, const std::string& path) {
        FXBase::ResourceImporter* importer = m_document->Get().CreateResourceImporter(classId);
        FXBase::Resource* resource = nullptr;
        if (importer) {
            FXBase::SetPropertyText(*importer, "", "Filename", path);
            importer->CreateResource(&resource);
            importer->Release();
        }
        // With no importer or a refused file this is an empty reference, which the combined check
        // below catches.
        return Core::Ref<FXBase::Resource>(resource);
    };
    const auto quad = create(kObjectImporter, m_folder.Engine("quad.obj"));
    const auto tri = create(kObjectImporter, m_folder.Engine("tri.obj"));
    const auto wave = create(kMDDImporter, m_folder.Engine("anim/wave.mdd"));
    const auto other = create(kMDDImporter, m_folder.Engine("anim/ROLL.MDDCHK"));
    ASSERT_TRUE(quad && tri && wave && other);
    auto* mdd = dynamic_cast<FwdMDDResource*>(wave.Get());
    ASSERT_NE(mdd, nullptr);

    EXPECT_FALSE(mdd->ApplyToResource(tri.Get())) << "three points against four";
    EXPECT_FALSE(mdd->ApplyToResource(other.Get())) << "not an object";
    EXPECT_FALSE(dynamic_cast<FwdMDDResource*>(other.Get())->ApplyToResource(quad.Get())) << "no point cache";
    // None of the three refusals may leave an output file behind. This has to be checked before
    // the call that succeeds.
    EXPECT_FALSE(m_folder.Exists("anim/wave.mddchk"));
    // The output takes the name of the point cache, not of the object, and lands beside it with
    // the extension .mddchk.
    ASSERT_TRUE(mdd->ApplyToResource(quad.Get()));
    ASSERT_TRUE(m_folder.Exists("anim/wave.mddchk"));

    const auto chunks = create(kMDDImporter, m_folder.Engine("anim/wave.mddchk"));
    auto* loaded = dynamic_cast<FwdMDDResource*>(chunks.Get());
    ASSERT_NE(loaded, nullptr);
    ASSERT_NE(loaded->GetChunkAnimation(), nullptr);
    EXPECT_EQ(loaded->GetChunkAnimation()->m_numPoints, 4);
    // All three frames of the wave are carried over, since this cache was not optimised first.
    EXPECT_EQ(loaded->GetChunkAnimation()->m_numFrames, 3);
}

TEST_F(AnimationResourceGpuTest, TheResourceConfiguresTheDeformerNode)
{
    ASSERT_TRUE(m_document->Parse(ReadTextFile(ResourceDataPath("animations.script"))));
    auto* wave = Get<FwdMDDResource>(1);
    ASSERT_NE(wave, nullptr);
    Core::Ref<FwdMDDDeformerNode> held(new FwdMDDDeformerNode());
    FwdMDDDeformerNode& node = *held;
    // Configuring only stores the resource's id as text in the "MDD File" property. The run-time
    // node gets the cache when ApplyProperties runs.
    wave->ConfigureNode(&node);
    const FXBase::Property* property = node.FindProperty("Attributes", "MDD File");
    ASSERT_NE(property, nullptr);
    EXPECT_EQ(property->GetValueText(), "1");
    node.ApplyProperties(nullptr);
    EXPECT_EQ(node.GetMDDNode().GetMDDFile(), wave->GetMDDFile());

    // A chunk animation replaces the cache at the next application.
    Get<FwdMDDResource>(3)->ConfigureNode(&node);
    node.ApplyProperties(nullptr);
    // The old cache must be cleared and not just joined by the chunk animation, or the node would
    // hold both.
    EXPECT_EQ(node.GetMDDNode().GetMDDFile(), nullptr);
    EXPECT_NE(node.GetMDDNode().GetChunkAnimation(), nullptr);
}

TEST(AnimationImporterTest, ExtensionsAndEmptyFileNames)
{
    EngineDocument document;
    struct Case {
        const char* classId;
        const char* extension;
        bool accepted;
    };
    // Letter case does not matter, and each baked importer turns down the extension of another.
    // The MDD importer does not claim .mddopt or .mddchk, although it loads such files when they
    // are named directly.
    const Case cases[] = {
        {kMDDImporter, ".mdd", true},
        {kMDDImporter, ".MDD", true},
        {kMDDImporter, ".mddopt", false},
        {kMDDImporter, ".mddchk", false},
        {"6599C385-A00A-4745-93E4-AC149F536545", ".PBA", true},
        {"B7FE4B64-FBE8-440B-8F36-948B32B34062", ".PBA", false},
        {"E8995E97-AD34-4854-ACC9-BD76E2FB0314", ".PBA", false},
        {"B7FE4B64-FBE8-440B-8F36-948B32B34062", ".mba", true},
        {"E8995E97-AD34-4854-ACC9-BD76E2FB0314", ".Bla", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.classId) + c.extension);
        Core::Ref<FXBase::ResourceImporter> importer(document.Get().CreateResourceImporter(c.classId));
        ASSERT_NE(importer.Get(), nullptr);
        EXPECT_EQ(importer->AcceptsExtension(c.extension), c.accepted);
        std::vector<std::string> files;
        // With no file name set yet, the list must stay empty.
        importer->GetFiles(files);
        EXPECT_TRUE(files.empty());
        FXBase::SetPropertyText(*importer, "", "Filename", std::string("x") + c.extension);
        importer->GetFiles(files);
        // Adds to the same list without clearing it, so the two calls together leave two entries.
        importer->GetExportFiles(files);
        EXPECT_EQ(files.size(), 2u);
    }
    // An empty "Filename": the baked importers hand out nothing.
    Core::Ref<FXBase::ResourceImporter> baked(document.Get().CreateResourceImporter("6599C385-A00A-4745-93E4-AC149F536545"));
    // Starts as a non-null value that is not dereferenced, so the null afterwards proves that the
    // failing call cleared it. The MDD importer differs here: an empty name gives it an empty
    // resource.
    FXBase::Resource* resource = reinterpret_cast<FXBase::Resource*>(1);
    EXPECT_FALSE(baked->CreateResource(&resource));
    EXPECT_EQ(resource, nullptr);
}

} // namespace
