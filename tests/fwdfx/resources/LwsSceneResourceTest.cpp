// The "Lightwave Scene" importer and its resource: the scene's objects
// become object sub-resources in scene order (a missing one none), the
// options reach the scene reader and are taken back from the shared loader
// handler, the files listed, and an export writes the compiled scene and
// the objects beside the document.

#include "ResourceTestSupport.h"
#include "core/math/Keyframe.h"
#include "core/math/KeyframeKey.h"
#include "core/system/FileStream.h"
#include "fwd/objects/ObjectLoaderHandler.h"
#include "fwd/objects/ObjectNode.h"
#include "fwdfx/base/FwdNode.h"
#include "fwdfx/resources/FwdObjectResource.h"
#include "fwdfx/resources/FwdSceneFileResource.h"
#include "fwdfx/resources/FwdSceneResource.h"
#include "fxbase/application/ResourceHelpers.h"
#include "fxbase/property/PropertyGroup.h"
#include "resource/lightwave/LwsParser.h"
#include "resource/lightwave/LwsScene.h"
#include "support/LogCapture.h"
#include "support/TempFolder.h"
#include "support/gpu/RenderDeviceFixture.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace Tessarine;
using namespace TessTest;
using Handler = Fwd::ObjectLoaderHandler;

namespace {

// Two copies of this one model stand in for the scene's objects, so the tests can tell those
// objects apart by file name but not by shape.
const char* const kCube = "/usr/share/assimp/models/LWS/simple_cube.lwo";

class LwsSceneResourceGpuTest : public RenderDeviceFixture {
protected:
    // The existence check comes before the document is made. GTEST_SKIP returns from here, the
    // test body does not run, and m_document stays null, which the reset in TearDown accepts.
    void SetUp() override
    {
        RenderDeviceFixture::SetUp();
        if (!std::filesystem::exists(kCube)) GTEST_SKIP() << "assimp-testmodels is not installed";
        m_document = std::make_unique<EngineDocument>();
        for (const char* name : {"a.lwo", "c.lwo"}) std::filesystem::copy_file(kCube, m_folder.Disk(name));
        // b.lwo is named but not copied, so the middle object is the missing one. ObjectMotion
        // follows the third object and so belongs to c.lwo. Its heading keys go from 3 to -3
        // radians, a jump of 6 that is longer than half a turn, which gives the rotation fix
        // something to unwind.
        m_folder.Write("scene.lws", "LWSC\n5\n\nLoadObjectLayer 1 10000000 a.lwo\n"
                                    "LoadObjectLayer 1 10000001 b.lwo\nLoadObjectLayer 1 10000002 c.lwo\n"
                                    "ObjectMotion\nNumChannels 9\nChannel 3\n{ Envelope\n  2\n"
                                    "  Key 3 0 0 0 0 0 0 0 0\n  Key -3 1 0 0 0 0 0 0 0\n}\n");
    }
    void TearDown() override
    {
        // The document goes first, while the render device that its objects were made on is still
        // there.
        m_document.reset();
        RenderDeviceFixture::TearDown();
    }
    // Nothing is loaded here: only the Filename property is set, and the work waits for
    // CreateResource. The result is null when the factory's importer is of another class. The
    // caller releases it.
    FwdFX::LoadFwdScene* Importer(const std::string& file)
    {
        auto* importer = dynamic_cast<FwdFX::LoadFwdScene*>(
            m_document->Get().GetFactoryManager()->CreateResourceImporter(FXBase::BaseLoadScene::kClassId));
        if (importer) FXBase::SetPropertyText(*importer, "", "Filename", file);
        return importer;
    }

    std::unique_ptr<EngineDocument> m_document;
    TempFolder m_folder;
};

TEST_F(LwsSceneResourceGpuTest, ObjectsBecomeSubResourcesInSceneOrder)
{
    FwdFX::LoadFwdScene* importer = Importer(m_folder.Disk("scene.lws"));
    ASSERT_NE(importer, nullptr);
    // This must be set before CreateResource, because the reader applies it while the keys are
    // loaded.
    FXBase::SetPropertyText(*importer, "", "Fix Up Rotation Keys", "1");
    FXBase::Resource* created = nullptr;
    ASSERT_TRUE(importer->CreateResource(&created));
    auto* resource = dynamic_cast<FwdFX::FwdSceneResource*>(created);
    ASSERT_NE(resource, nullptr);
    EXPECT_EQ(resource->GetTypeName(), "Lightwave Scene");
    EXPECT_EQ(resource->GetCategory(), 3);
    ASSERT_NE(resource->GetScene(), nullptr);
    // The handler is shared, so options left on it would also apply to whatever it loads next.
    EXPECT_EQ(resource->GetLoaderHandler()->GetImportProperties(), nullptr);
    bool missingReported = false;
    // The errors are searched rather than counted, so further messages do not fail the test.
    for (const std::string& e : resource->GetLoaderHandler()->GetErrors())
        missingReported |= e.find("unable to find object filename b.lwo") != std::string::npos;
    EXPECT_TRUE(missingReported);

    // The option reached the reader: the heading keys were unwound.
    TessarineResource::LwsScene* scene = resource->GetScene();
    Scenegraph::Node* last = scene->GetSceneNode(2);
    // The second key was -3. One full turn added gives 6.2831855 - 3 = 3.2831855, only about 0.28
    // away from the first key's 3.
    EXPECT_NEAR(last->GetTransformEnvelope(3)->GetTrack()->GetKey(1)->m_values[0], 6.2831855f - 3.0f, 1e-5);
    // The scene's object nodes are the renderer's and show their objects.
    auto* shown = dynamic_cast<Fwd::ObjectNode*>(scene->GetSceneNode(0));
    ASSERT_NE(shown, nullptr);
    EXPECT_NE(shown->GetObject(), nullptr);
    // The missing object keeps its scene node, merely without an object, so the nodes after it
    // keep their indices.
    EXPECT_EQ(dynamic_cast<Fwd::ObjectNode*>(scene->GetSceneNode(1))->GetObject(), nullptr);

    // Three nodes give two sub-resources. The ids run on without a gap: c.lwo is scene node 2 but
    // sub-resource 1 with id 2.
    ASSERT_EQ(resource->GetNumSubResources(), 2);
    auto* first = dynamic_cast<FXBase::BaseObjectResource*>(resource->GetSubResource(0));
    auto* second = dynamic_cast<FXBase::BaseObjectResource*>(resource->GetSubResource(1));
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->GetId(), 1);
    EXPECT_EQ(second->GetId(), 2);
    // Node and sub-resource share one object; the model is not loaded a second time.
    EXPECT_EQ(first->GetObject(), shown->GetObject());
    EXPECT_NE(second->GetFileName().find("c.lwo"), std::string::npos);

    std::vector<std::string> files;
    importer->GetFiles(files);
    ASSERT_EQ(files.size(), 3u);
    EXPECT_EQ(files[0], m_folder.Disk("scene.lws"));

    // An imported-scene node is pointed at the resource.
    auto* node = new FwdFX::FwdNode(); // reference-counted
    // This node is built by hand, so it needs its class id and its property before ConfigureNode
    // can work on it. The value starts as "unset", so the "7" below can only come from that call.
    FXBase::EffectDescriptor descriptor;
    descriptor.m_classId = FwdFX::SceneFileResource::kImportedSceneClassId;
    node->SetDescriptor(descriptor);
    node->AddStringProperty("Attributes", "Lightwave Scene", "unset", nullptr);
    resource->SetId(7);
    resource->ConfigureNode(node);
    EXPECT_EQ(node->FindProperty("Attributes", "Lightwave Scene")->GetValueText(), "7");
    node->Release();

    resource->Release();
    importer->Release();
}

TEST_F(LwsSceneResourceGpuTest, EmptyAndMissingScenes)
{
    // An empty file name is no failure: a resource is created, but without a scene. Both file
    // lists go into one vector, so an entry from either would show.
    FwdFX::LoadFwdScene* importer = Importer("");
    FXBase::Resource* created = nullptr;
    ASSERT_TRUE(importer->CreateResource(&created));
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(dynamic_cast<FwdFX::FwdSceneResource*>(created)->GetScene(), nullptr);
    std::vector<std::string> files;
    importer->GetFiles(files);
    importer->GetExportFiles(files);
    EXPECT_TRUE(files.empty());
    created->Release();
    importer->Release();

    LogCapture log(true);
    FwdFX::LoadFwdScene* missing = Importer(m_folder.Disk("absent.lws"));
    FXBase::Resource* none = nullptr;
    EXPECT_FALSE(missing->CreateResource(&none));
    EXPECT_EQ(none, nullptr);
    EXPECT_TRUE(log.Contains("Failed to load LWS"));
    EXPECT_TRUE(log.Contains("unable to load lightwave scene: " + m_folder.Disk("absent.lws")));
    missing->Release();
}

TEST_F(LwsSceneResourceGpuTest, TheExportWritesTheCompiledSceneAndObjects)
{
    TempFolder project;
    // The export writes below the folder of this document, so the name has to be set before
    // GetExportFiles.
    m_document->Get().SetFileName(project.Disk("project.script"));
    // The files go into the scene's own folders under the document's.
    std::filesystem::create_directories(project.Disk(m_folder.Disk().substr(1)));
    FwdFX::LoadFwdScene* importer = Importer(m_folder.Disk("scene.lws"));
    FXBase::Resource* created = nullptr;
    ASSERT_TRUE(importer->CreateResource(&created));
    std::vector<std::string> files;
    importer->GetExportFiles(files);
    ASSERT_EQ(files.size(), 3u);
    EXPECT_EQ(files[0], m_folder.Disk("scene.lwc"));
    EXPECT_EQ(files[1], m_folder.Disk("a.dob"));
    EXPECT_EQ(files[2], m_folder.Disk("c.dob"));
    // The listed path is absolute. Without its leading slash it can be joined to the project
    // folder: /tmp/s/scene.lwc is written as /tmp/s/scene.lwc beneath that folder.
    const std::string written = project.Disk(m_folder.Disk("scene.lwc").substr(1));
    ASSERT_TRUE(std::filesystem::exists(written)) << written;
    EXPECT_TRUE(std::filesystem::exists(project.Disk(m_folder.Disk("a.dob").substr(1))));

    // The compiled scene reads back with the same nodes.
    Handler* handler = Handler::Acquire();
    // The handler is given only a pointer to this local record, so it is set back to null before
    // the record goes out of scope.
    TessarineResource::ObjectImportProperties options;
    handler->SetImportProperties(&options);
    {
        TessarineResource::LwsScene back;
        Core::FileStream file;
        ASSERT_TRUE(file.Open(written, true, false));
        TessarineResource::LwsParser parser;
        EXPECT_TRUE(parser.LoadCompiled(&back, &file, m_folder.Disk("scene.lws"), handler));
        // The count is three, so the node of the missing b.lwo is in the compiled scene too.
        EXPECT_EQ(back.GetNodeCount(), 3u);
        // The scene gives back its objects while the handler is still held; the handler's own
        // release comes last.
        back.Release(handler);
    }
    handler->SetImportProperties(nullptr);
    handler->Release();
    created->Release();
    importer->Release();
}

} // namespace
