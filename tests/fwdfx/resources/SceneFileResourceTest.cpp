// Cinema 4D and FBX scene resources. A document naming a file that does not
// load still loads (the resource is kept as a placeholder and saved back as
// it was read). With a parser plugged in (a test double here) the
// importer's options reach the build and are taken back from the
// process-wide loader handler afterwards, the scene's object and textures
// become sub-resources, and the imported-scene node gets the scene's end
// time and frame rate. The real bridges: a Cinema 4D scene written by the
// Python writer, and Blender's skinned box as FBX, whose object, takes and
// rate reach the resource and whose nodes skin the box on the CPU as
// Blender posed it.

#include "ResourceTestSupport.h"
#include "fwd/objects/ObjectLoaderHandler.h"
#include "fwdfx/base/FwdNode.h"
#include "fwdfx/objects/FwdScene.h"
#include "fwdfx/resources/FwdObjectResource.h"
#include "fwdfx/resources/FwdSceneFileResource.h"
#include "fxbase/application/FileDialog.h"
#include "fxbase/application/Image.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/application/ResourceHelpers.h"
#include "fxbase/application/XmlFormat.h"
#include "fxbase/property/PropertyGroup.h"
#include "core/math/Keyframe.h"
#include "resource/Material.h"
#include "resource/Mesh.h"
#include "resource/Object.h"
#include "resource/ObjectLayer.h"
#include "resource/SubMaterial.h"
#include "scenegraph/Node.h"
#include "resource/ObjectImportProperties.h"
#include "core/math/MatrixFunctions.h"
#include "fwd/objects/ObjectLayer.h"
#include "fwd/objects/ObjectNode.h"
#include "fwdfx/objects/SceneBake.h"
#include "scenegraph/RenderContext.h"
#include "scenegraph/rigs/Bone.h"
#include "support/LogCapture.h"
#include "support/TempFolder.h"
#include "support/TestPaths.h"
#include "support/gpu/RenderDeviceFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

using namespace Tessarine;
using namespace TessTest;
using FwdFX::SceneFileKind;
using Handler = Fwd::ObjectLoaderHandler;

namespace {

const char* const kC4DClassId = "6D0097D4-60AC-49FC-A79E-9D2C55005FA1";
const char* const kFbxClassId = "7AA023C0-21D1-4F0A-A756-FEFE7698E4FB";
// Has to exist on the machine running the tests, because a texture that cannot be loaded gets no
// sub-resource and the counts below would be off by one.
const std::string kTexture = "/usr/share/assimp/models/LWO/LWO2/boxuv.png";

// What the test parser saw and what it answers.
struct ParserScript {
    // The fields down to textures are set by a test before the load, and the rest are filled in by
    // TestSceneFile during it.
    bool parses = true;
    double endTime = 5.0;
    double frameRate = 25.0;
    std::vector<std::string> textures;
    // seen
    bool triangulate = false;
    bool built = false;
    TessarineResource::ObjectImportProperties options;
    bool hadOptions = false;
};
// Global because the parser is plugged in as a plain function without arguments, which leaves no
// other way to hand a test's settings to the objects it makes. SetUp resets it for each test.
ParserScript g_script;

// Stands in for a real scene reader. Parse only notes its arguments, and Build puts an empty
// object into the handler and keeps the handle. That handle belongs to this object until
// GiveUpObjectHandle is called.
class TestSceneFile : public FwdFX::ParsedSceneFile {
public:
    ~TestSceneFile() override
    {
        // Releases the object only if nobody has taken the handle over. After GiveUpObjectHandle
        // the pointer is null, so the object is not released twice.
        if (m_handle) m_handler->ReleaseObject(m_handle);
    }
    bool Parse(const std::string& path, Core::Stream&, bool triangulate) override
    {
        m_path = path;
        g_script.triangulate = triangulate;
        return g_script.parses;
    }
    bool Build(Handler* handler) override
    {
        g_script.built = true;
        g_script.hadOptions = handler->GetImportProperties() != nullptr;
        // A copy is taken because the handler's properties are withdrawn after the build. A stored
        // pointer could not be examined by the test later.
        if (g_script.hadOptions) g_script.options = *handler->GetImportProperties();
        TessarineResource::Object* object = handler->CreateObject();
        // The object is entered under the parsed path, and that path is what the object
        // sub-resource later reports as its file name.
        m_handle = handler->AddObject(object, m_path);
        // Drops the reference that came with CreateObject. From here on this class holds the
        // object through the handle alone.
        object->Release();
        m_handler = handler;
        return true;
    }
    Handler::ObjectHandle GetObjectHandle() const override { return m_handle; }
    // Only forgets the handle and does not release the object: the caller has taken over that
    // duty.
    void GiveUpObjectHandle() override { m_handle = nullptr; }
    void GetTextureNames(std::vector<std::string>& names) const override
    {
        // Appends to the list and leaves what the caller already put there.
        names.insert(names.end(), g_script.textures.begin(), g_script.textures.end());
    }
    double GetEndTime() const override { return g_script.endTime; }
    double GetFrameRate() const override { return g_script.frameRate; }

private:
    std::string m_path;
    Handler* m_handler = nullptr;
    Handler::ObjectHandle m_handle = nullptr;
};

// Passed by address to SetSceneFileParser, and makes a new parser object on each call.
std::unique_ptr<FwdFX::ParsedSceneFile> MakeTestSceneFile()
{
    return std::make_unique<TestSceneFile>();
}

// An imported-scene node as far as these resources care: the three
// properties they set.
class TestSceneNode : public FwdFX::FwdNode {
public:
    TestSceneNode()
    {
        FXBase::EffectDescriptor descriptor;
        // Gives the node the class id of the imported-scene node, so that it presents itself to
        // ConfigureNode as one.
        descriptor.m_classId = FwdFX::SceneFileResource::kImportedSceneClassId;
        SetDescriptor(descriptor);
        // Each property starts as "unset", a text that no scene produces, so a test can tell a
        // property that was left alone from one that was written.
        for (const char* name : {"Lightwave Scene", "Loop End", "Locked Frame Rate"})
            AddStringProperty("Attributes", name, "unset", nullptr);
    }
    // Meant for the three names above. The property found is used without a null check.
    std::string Value(const char* name) { return FindProperty("Attributes", name)->GetValueText(); }
};

class SceneFileResourceGpuTest : public RenderDeviceFixture {
protected:
    void SetUp() override
    {
        // The render device comes up before the document is made, and TearDown goes the other way,
        // so the document is gone before the device is.
        RenderDeviceFixture::SetUp();
        g_script = ParserScript();
        m_document = std::make_unique<EngineDocument>();
    }
    void TearDown() override
    {
        // A parser set by a test stays in place beyond that test, so the default ones are put back
        // here for both kinds, whether or not the test replaced them.
        for (SceneFileKind kind : {SceneFileKind::Cinema4D, SceneFileKind::Fbx})
            FwdFX::SetSceneFileParser(kind, FwdFX::GetDefaultSceneFileParser(kind));
        m_document.reset();
        RenderDeviceFixture::TearDown();
    }
    FwdFX::SceneFileImporter* Importer(const char* classId, const std::string& file)
    {
        // Gives null if the class id creates no importer or one of another type. Otherwise the
        // caller owns the importer and has to release it. An empty file name is allowed and gives
        // an importer with nothing to load.
        auto* importer = dynamic_cast<FwdFX::SceneFileImporter*>(
            m_document->Get().GetFactoryManager()->CreateResourceImporter(classId));
        if (importer) FXBase::SetPropertyText(*importer, "", "Filename", file);
        return importer;
    }

    std::unique_ptr<EngineDocument> m_document;
    TempFolder m_folder;
};

TEST_F(SceneFileResourceGpuTest, AFileThatDoesNotLoadLeavesThesceneAsItWasRead)
{
    // Each temporary stream is closed at the end of its statement, so the contents are on the disk
    // before the document is parsed. Both files hold just a few characters of text, so they can be
    // opened but contain no scene.
    std::ofstream(m_folder.Disk("set.c4d")) << "C4D6";
    std::ofstream(m_folder.Disk("set.fbx")) << "Kaydara FBX Binary";
    const std::string text = ResourceDocument({
        {kC4DClassId, 1, Prp("Filename", m_folder.Disk("set.c4d")) + Prp("Scene Scale", "0.5")},
        {kFbxClassId, 2, Prp("Filename", m_folder.Disk("set.fbx"))},
        {kFbxClassId, 3, Prp("Filename", m_folder.Disk("absent.fbx"))},
    });
    LogCapture log(true);
    ASSERT_TRUE(m_document->Parse(text));
    // Cinema 4D files are read by the bridge: this one is no scene.
    EXPECT_FALSE(log.Contains("Cinema 4D scenes are not available yet")) << log.Output();
    EXPECT_TRUE(log.Contains("unable to load c4d file: " + m_folder.Disk("set.c4d")));
    // FBX files are read by the FBX bridge: the resource's one record names
    // the file and the reader's reason, and no other record repeats it.
    const std::string refused = "unable to load FBX file: " + m_folder.Disk("set.fbx") + ": error ";
    const auto said = std::count_if(log.Records().begin(), log.Records().end(), [&](const LogRecord& record) {
        return record.message.find(refused) != std::string::npos;
    });
    // Exactly one: zero would mean that the reason was lost, and two that the same failure was
    // reported at two levels.
    EXPECT_EQ(said, 1) << log.Output();
    EXPECT_FALSE(log.Contains("FBX File: error")) << log.Output();
    EXPECT_FALSE(log.Contains("unable to create resource")) << log.Output();
    EXPECT_FALSE(log.Contains("not available yet"));
    EXPECT_TRUE(log.Contains("unable to load FBX file: " + m_folder.Disk("absent.fbx")));
    for (int32_t id : {1, 2, 3}) {
        FXBase::Resource* resource = m_document->Find(id);
        ASSERT_NE(resource, nullptr) << id;
        // The type id shows that a placeholder stands where the scene would have been, under the
        // id the document gave it.
        EXPECT_EQ(resource->GetTypeId(), FXBase::XmlFormat::kDummyResourceClassId) << id;
    }
    const std::string saved = m_document->Save();
    EXPECT_NE(saved.find(m_folder.Disk("set.c4d")), std::string::npos);
    // The closing quote is left out on purpose, so that 0.5 matches with or without further digits
    // behind it. The option survives although no importer could use it.
    EXPECT_NE(saved.find("value=\"0.5"), std::string::npos);
    EngineDocument again;
    ASSERT_TRUE(again.Parse(saved));
    // Saving, parsing and saving again must give the identical text. Otherwise a document with a
    // broken scene would change a little each time it was opened and stored.
    EXPECT_EQ(again.Save(), saved);
}

TEST_F(SceneFileResourceGpuTest, TheBuildSeesTheOptionsAndTheHandlerGivesThemBack)
{
    // The contents do not matter, since the test parser ignores the stream it is given.
    std::ofstream(m_folder.Disk("set.fbx")) << "scene";
    FwdFX::SetSceneFileParser(SceneFileKind::Fbx, &MakeTestSceneFile);
    g_script.textures = {kTexture, "missing-texture.png"};
    // Held through the whole test, so that the entry counts before and after the resource's
    // release are read from the same handler.
    Handler* handler = Handler::Acquire();
    FwdFX::SceneFileImporter* importer = Importer(kFbxClassId, m_folder.Disk("set.fbx"));
    ASSERT_NE(importer, nullptr);
    for (auto [name, value] : {std::pair{"Retain Vertex Data", "0"}, {"Triangulate", "0"}, {"Scene Scale", "2"},
                               {"Flip UVs", "1"}})
        FXBase::SetPropertyText(*importer, "", name, value);

    FXBase::Resource* created = nullptr;
    ASSERT_TRUE(importer->CreateResource(&created));
    auto* resource = dynamic_cast<FwdFX::FwdFBXResource*>(created);
    ASSERT_NE(resource, nullptr);
    EXPECT_EQ(resource->GetTypeName(), "FBX Scene");
    EXPECT_EQ(resource->GetCategory(), 3);
    // Triangulate reaches the parser as an argument of Parse, unlike the options checked below,
    // which the build reads from the handler.
    EXPECT_FALSE(g_script.triangulate);
    ASSERT_TRUE(g_script.built && g_script.hadOptions);
    EXPECT_EQ(g_script.options.m_retainVertexData, 1u); // always on
    EXPECT_EQ(g_script.options.m_sceneScale, 2.0f);
    EXPECT_EQ(g_script.options.m_flipUVs, 1u);
    // Nothing in the shared handler points into the importer any more.
    EXPECT_EQ(handler->GetImportProperties(), nullptr);

    // The scene's object is sub-resource 1, its one loadable texture 2.
    ASSERT_EQ(resource->GetNumSubResources(), 2);
    auto* object = dynamic_cast<FwdFX::FwdObjectResource*>(resource->GetSubResource(0));
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->GetId(), 1);
    EXPECT_NE(object->GetObject(), nullptr);
    // This is the path under which TestSceneFile::Build entered the object.
    EXPECT_EQ(object->GetFileName(), m_folder.Disk("set.fbx"));
    auto* image = dynamic_cast<FXBase::Image*>(resource->GetSubResource(1));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->GetId(), 2);
    std::vector<std::string> files;
    importer->GetFiles(files);
    // The file list names the scene and each texture it mentions, including the one that could not
    // be loaded. It is therefore longer than the scene plus its images: three files here, but only
    // one image among the sub-resources.
    EXPECT_EQ(files, (std::vector<std::string>{m_folder.Disk("set.fbx"), kTexture, "missing-texture.png"}));
    // One entry and not two: the sub-resource took over the parser's handle and did not add an
    // object of its own.
    EXPECT_EQ(handler->GetObjectEntryCount(), 1u);

    // The object sub-resource goes with its parent, and the count is read only after both
    // releases.
    resource->Release();
    importer->Release();
    // The object sub-resource gave the scene's object back with the resource.
    EXPECT_EQ(handler->GetObjectEntryCount(), 0u);
    handler->Release();
}

TEST_F(SceneFileResourceGpuTest, ConfigureNodeWritesTheScenesEndAndRate)
{
    std::ofstream(m_folder.Disk("set.c4d")) << "scene";
    std::ofstream(m_folder.Disk("set.fbx")) << "scene";
    FwdFX::SetSceneFileParser(SceneFileKind::Cinema4D, &MakeTestSceneFile);
    FwdFX::SetSceneFileParser(SceneFileKind::Fbx, &MakeTestSceneFile);
    // An end of 0 or NaN is no usable length, so the loop end becomes 0.1, while 12.5 is passed on
    // as it is. The locked rate is written for FBX only and as a whole number, the nearest one:
    // 29.97 gives 30 and 24.4 gives 24. With no file, neither property is touched.
    struct Case {
        const char* classId;
        const char* file;
        double end, rate;
        const char* loopEnd;
        const char* lockedRate;
    } cases[] = {
        {kC4DClassId, "set.c4d", 0.0, 30.0, "0.100000", "unset"},
        {kC4DClassId, "set.c4d", std::nan(""), 30.0, "0.100000", "unset"},
        {kC4DClassId, "set.c4d", 12.5, 30.0, "12.500000", "unset"},
        {kFbxClassId, "set.fbx", 4.0, 29.97, "4.000000", "30"},
        {kFbxClassId, "set.fbx", 4.0, 24.4, "4.000000", "24"},
        {kFbxClassId, "", 4.0, 24.4, "unset", "unset"}, // nothing parsed
    };
    for (const Case& c : cases) {
        g_script.endTime = c.end;
        g_script.frameRate = c.rate;
        FwdFX::SceneFileImporter* importer = Importer(c.classId, *c.file ? m_folder.Disk(c.file) : "");
        FXBase::Resource* resource = nullptr;
        ASSERT_TRUE(importer->CreateResource(&resource)) << c.file;
        // The id has to be set before ConfigureNode, which writes it into the node as the
        // reference to this scene.
        resource->SetId(7);
        // A new node for each case, so that "unset" does not merely mean left over from the case
        // before.
        auto* node = new TestSceneNode();
        resource->ConfigureNode(node);
        // Expected in the last case too: a scene resource without a file is still linked to the
        // node by its id.
        EXPECT_EQ(node->Value("Lightwave Scene"), "7") << c.file << " " << c.end;
        EXPECT_EQ(node->Value("Loop End"), c.loopEnd) << c.file << " " << c.end;
        EXPECT_EQ(node->Value("Locked Frame Rate"), c.lockedRate) << c.file << " " << c.rate;
        node->Release();
        resource->Release();
        importer->Release();
    }
}

TEST_F(SceneFileResourceGpuTest, TheOpenDialogProposesEachKindsRememberedScale)
{
    struct Dialog : FXBase::FileDialog {
        bool ShowOpen(void*, const std::string&, const std::string&, const std::string& title, std::string& path) override
        {
            titles.push_back(title);
            path = "C:\\scenes\\set";
            return true;
        }
        std::vector<std::string> titles;
    } dialog;
    struct Options : FXBase::ObjectImportOptionsCallback {
        int32_t OnImportOptions(FXBase::ResourceImporter*, TessarineResource::ObjectImportProperties* o, int32_t) override
        {
            // Noted before the value is changed, so the list holds what the importer proposed and
            // not what this callback answered.
            proposed.push_back(o->m_sceneScale);
            flip = o->m_flipUVs;
            // A next of 0 leaves the proposal as it is, like a user who accepts the options
            // without editing them.
            if (next > 0) o->m_sceneScale = next;
            return 1;
        }
        std::vector<float> proposed;
        uint32_t flip = 0;
        float next = 0;
    } options;
    // Points to a local object, so it is taken out again after the loop. The checks inside are
    // EXPECTs and do not return before that.
    FXBase::FileDialog::Set(&dialog);
    struct Step {
        const char* classId;
        float setTo;
        const char* written;
    } steps[] = {
        {kFbxClassId, 2.5f, "2.500000"}, // proposes 0.01 though the property's default is 1
        {kFbxClassId, 0, "2.500000"},
        {kC4DClassId, 0, "0.010000"},
    };
    for (const Step& step : steps) {
        // Each step uses a new importer, so a scale carried over from the step before cannot have
        // come from the importer's own property.
        FwdFX::SceneFileImporter* importer = Importer(step.classId, "");
        options.next = step.setTo;
        EXPECT_TRUE(importer->ShowOpenDialog(nullptr, nullptr, &options));
        EXPECT_EQ(importer->FindProperty("", "Scene Scale")->GetValueText(), step.written);
        // Only the Cinema 4D road's pictures still need turning.
        EXPECT_EQ(importer->FindProperty("", "Flip UVs")->GetValueText(), step.classId == kC4DClassId ? "1" : "0");
        importer->Release();
    }
    FXBase::FileDialog::Set(nullptr);
    EXPECT_EQ(options.proposed, (std::vector<float>{0.01f, 2.5f, 0.01f}));
    EXPECT_EQ(dialog.titles, (std::vector<std::string>{"Load FBX File", "Load FBX File", "Load .c4d File"}));
    // The remembered scale outlives the importers, so the 2.5 is replaced by the starting value. A
    // later test, or a second run of this one, would otherwise be offered 2.5 first.
    FwdFX::SceneFileImporter::SetRememberedSceneScale(SceneFileKind::Fbx, 0.01f);
}

TEST_F(SceneFileResourceGpuTest, TheTwoKindsOrderTheirOptionsDifferently)
{
    struct Case {
        const char* classId;
        std::vector<std::string> names;
        const char* scale;
        const char* extension;
    } cases[] = {
        {kC4DClassId,
         {"Filename", "Tangent Uv Channel", "Compress Textures", "Fix Up Rotation Keys", "Retain Vertex Data",
          "Triangulate", "Flip UVs", "Scene Scale"},
         "0.010000", ".C4D"},
        {kFbxClassId,
         {"Filename", "Tangent Uv Channel", "Compress Textures", "Fix Up Rotation Keys", "Retain Vertex Data",
          "Flip UVs", "Triangulate", "Scene Scale"},
         "1.000000", ".Fbx"},
    };
    for (const Case& c : cases) {
        FwdFX::SceneFileImporter* importer = Importer(c.classId, "");
        ASSERT_NE(importer, nullptr);
        const FXBase::PropertyGroup* group = importer->FindGroup("");
        ASSERT_NE(group, nullptr);
        std::vector<std::string> names;
        // Walks the group by index, so the names come out in the order in which the properties are
        // held, and the comparison fails on a swap.
        for (int32_t i = 0; i < group->GetNumProperties(); ++i) names.push_back(group->GetProperty(i)->GetName());
        EXPECT_EQ(names, c.names) << c.classId;
        EXPECT_EQ(importer->FindProperty("", "Scene Scale")->GetValueText(), c.scale);
        EXPECT_TRUE(importer->AcceptsExtension(c.extension)) << c.extension;
        EXPECT_FALSE(importer->AcceptsExtension(".obj"));
        importer->Release();
    }
}

} // namespace

// A scene written by the Python writer, through the bridge: the node tree
// below the parsed file's root, the scene's object as sub-resource 1 (its
// two cubes as layers), the loop end from the last key, and the object
// given back with the resource.
TEST_F(SceneFileResourceGpuTest, ACinema4DSceneBuildsItsObjectAndNodes)
{
    const std::string path = m_folder.Disk("cubes.c4d");
    const std::string command =
            "/usr/bin/python3 " + TessTest::SourceDir() + "/tests/tools/c4d_scene.py cubes '" + path + "'";
    // An ASSERT, because everything below needs the file that the script writes. A missing
    // interpreter or a failing script also gives a non-zero result and ends the test here.
    ASSERT_EQ(std::system(command.c_str()), 0);
    Handler* handler = Handler::Acquire();
    FwdFX::SceneFileImporter* importer = Importer(kC4DClassId, path);
    ASSERT_NE(importer, nullptr);
    FXBase::Resource* created = nullptr;
    ASSERT_TRUE(importer->CreateResource(&created));
    auto* resource = dynamic_cast<FwdFX::FwdC4DResource*>(created);
    ASSERT_NE(resource, nullptr);
    ASSERT_NE(resource->GetParsedFile(), nullptr);

    // The node belongs to the parsed file, which the resource holds, so root, group and red are
    // used only before the resource is released.
    Scenegraph::Node* root = resource->GetParsedFile()->GetRootNode();
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(root->GetNumChildren(), 2u);
    auto* group = dynamic_cast<Scenegraph::Node*>(root->GetChild(0));
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->GetUniquePath(), "_Group");
    ASSERT_EQ(group->GetNumChildren(), 2u);
    auto* red = dynamic_cast<Scenegraph::Node*>(group->GetChild(0));
    ASSERT_NE(red, nullptr);
    // A path is the parent's path, an underscore and the node's own name. The root adds nothing,
    // so the group is "_Group" and the cube below it "_Group_Red Cube".
    EXPECT_EQ(red->GetUniquePath(), "_Group_Red Cube");
    // Positions at the options' scale (0.01 by default): -150 keyed to 50.
    EXPECT_FLOAT_EQ(red->GetTransformEnvelope(Scenegraph::Node::kPositionX)->GetDefaultValue(), -1.5f);
    // The track is checked for null before its keys are counted, as an envelope without animation
    // would have only its default value.
    ASSERT_NE(red->GetTransformEnvelope(Scenegraph::Node::kPositionX)->GetTrack(), nullptr);
    EXPECT_EQ(red->GetTransformEnvelope(Scenegraph::Node::kPositionX)->GetTrack()->GetNumKeys(), 2u);
    EXPECT_DOUBLE_EQ(resource->GetParsedFile()->GetEndTime(), 1.0);

    // Just the object: this scene brings no image, so nothing follows it.
    ASSERT_EQ(resource->GetNumSubResources(), 1);
    auto* object = dynamic_cast<FwdFX::FwdObjectResource*>(resource->GetSubResource(0));
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->GetId(), 1);
    ASSERT_NE(object->GetObject(), nullptr);
    EXPECT_EQ(object->GetObject()->m_layers.size(), 2u);
    EXPECT_EQ(object->GetObject()->m_subMaterials.size(), 2u);
    // Each cube's layer draws with its own texture tag's material.
    for (size_t i = 0; i < 2; ++i) {
        const TessarineResource::ObjectLayer& layer = *object->GetObject()->m_layers[i];
        ASSERT_FALSE(layer.m_meshes.empty()) << i;
        // Follows the layer's first mesh to its material and takes the first sub-material. Layer 0
        // has to lead to Red with colour 1, 0 and layer 1 to Green with 0, 1, so materials
        // assigned in the wrong order would be noticed.
        const TessarineResource::SubMaterial* used = layer.m_meshes[0]->m_material->m_subMaterials.at(0);
        EXPECT_EQ(used->m_name, i == 0 ? "Red" : "Green") << i;
        EXPECT_EQ(used->m_loadedState.m_colour[0], i == 0 ? 1.0f : 0.0f) << i;
        EXPECT_EQ(used->m_loadedState.m_colour[1], i == 0 ? 0.0f : 1.0f) << i;
    }
    EXPECT_EQ(handler->GetObjectEntryCount(), 1u);

    auto* node = new TestSceneNode();
    resource->SetId(3);
    resource->ConfigureNode(node);
    // The parsed end time of 1.0 is long enough to be written unchanged, so the 0.1 used for
    // scenes without a length does not come in.
    EXPECT_EQ(node->Value("Loop End"), "1.000000");
    node->Release();
    resource->Release();
    importer->Release();
    EXPECT_EQ(handler->GetObjectEntryCount(), 0u);
    handler->Release();
}

namespace {

// The points of an OBJ file ("v" lines), in order.
std::vector<Core::Vector3> ObjPoints(const std::string& path)
{
    std::vector<Core::Vector3> points;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        // The space after the v is part of the test, so texture coordinates ("vt") and normals
        // ("vn") are skipped. Point order is file order, which the caller relies on when it
        // compares by index.
        if (line.rfind("v ", 0) != 0) continue;
        std::istringstream fields(line.substr(2));
        Core::Vector3 p(0, 0, 0);
        fields >> p.x >> p.y >> p.z;
        points.push_back(p);
    }
    return points;
}

} // namespace

TEST_F(SceneFileResourceGpuTest, AnFbxSceneBuildsItsTakesAndSkinsTheBoxAsBlenderPosedIt)
{
    const std::string data = TessTest::TestDataDir() + "/fbx/";
    // The scene and its texture go into the same new folder, so the picture lies beside the scene
    // when the importer looks for it.
    std::filesystem::copy_file(data + "skinned_box_74.fbx", m_folder.Disk("box.fbx"));
    std::filesystem::copy_file(data + "box_texture.png", m_folder.Disk("box_texture.png"));
    Handler* handler = Handler::Acquire();
    FwdFX::SceneFileImporter* importer = Importer(kFbxClassId, m_folder.Disk("box.fbx"));
    ASSERT_NE(importer, nullptr);
    // Blender puts its scale of 100 into the root nodes.
    FXBase::SetPropertyText(*importer, "", "Scene Scale", "0.01");
    LogCapture log(true);
    FXBase::Resource* created = nullptr;
    ASSERT_TRUE(importer->CreateResource(&created)) << log.Output();
    auto* resource = dynamic_cast<FwdFX::FwdFBXResource*>(created);
    ASSERT_NE(resource, nullptr);
    FwdFX::ParsedSceneFile* file = resource->GetParsedFile();
    ASSERT_NE(file, nullptr);

    // Frames 0 to 30 at 30 per second: one second, locked at 30, one take.
    auto* node = new TestSceneNode();
    resource->SetId(3);
    resource->ConfigureNode(node);
    EXPECT_EQ(node->Value("Loop End"), "1.000000");
    EXPECT_EQ(node->Value("Locked Frame Rate"), "30");
    node->Release();
    std::vector<std::string> sets;
    file->GetAnimationSetNames(sets);
    EXPECT_EQ(sets, std::vector<std::string>{"Scene"});
    // The object, then its texture.
    ASSERT_EQ(resource->GetNumSubResources(), 2);
    EXPECT_NE(dynamic_cast<FwdFX::FwdObjectResource*>(resource->GetSubResource(0)), nullptr);
    // Only the file name is searched for, since the full name may contain the temporary folder,
    // which differs from run to run.
    EXPECT_NE(resource->GetSubResource(1)->GetName().find("box_texture.png"), std::string::npos);

    // Frame 15: the scene's nodes at half a second, the box's points moved
    // by its two bones on the CPU, in world space.
    Scenegraph::Node* root = file->GetRootNode();
    ASSERT_NE(root, nullptr);
    // Every node plays over the first ten seconds (as the imported-scene
    // node's time bar would have it).
    Fwd::ObjectNode* box = nullptr;
    // Visits the tree with an explicit stack and no recursion. Each node taken off gets its time
    // range before its children are added, and box ends up as the last object node met.
    for (std::vector<Scenegraph::BaseNode*> pending = {root}; !pending.empty();) {
        Scenegraph::BaseNode* at = pending.back();
        pending.pop_back();
        at->m_startTime = 0;
        // These two fields count in hundredths of a second, 1000 for the ten seconds, while the
        // context's times below are in seconds.
        at->m_endTime = 1000;
        if (at->IsKindOf(Fwd::ObjectNode::kTypeId)) box = static_cast<Fwd::ObjectNode*>(at);
        for (uint32_t i = 0; i < at->GetNumChildren(); ++i) pending.push_back(at->GetChild(i));
    }
    ASSERT_NE(box, nullptr);
    Scenegraph::RenderContext context;
    // All three times are set to the same moment, so the evaluation sees no time step between the
    // previous frame and this one.
    context.m_time = context.m_previousTime = context.m_absoluteTime = 0.5f;
    root->EvaluateHierarchy(nullptr, &context);
    EXPECT_TRUE(box->m_useStoredBindMatrices);
    // The order counts. The hierarchy has to be evaluated first so that the bones stand where
    // frame 15 puts them, then the bones are gathered, and only then can the joint palette be
    // computed from them.
    box->CollectBones();
    box->UpdateSkinJoints(); // the palette the skin pass reads
    const TessarineResource::ObjectLayer* layer = box->GetCurrentLayer();
    ASSERT_NE(layer, nullptr);
    // One binding per skin-bone record; both bones bound.
    ASSERT_EQ(box->GetBoneBindings().size(), layer->m_boneReferences.size());
    std::vector<std::string> bound;
    for (const Fwd::ObjectNode::BoneBinding& binding : box->GetBoneBindings())
        if (binding.m_bone) bound.push_back(binding.m_bone->GetName());
    EXPECT_EQ(bound, (std::vector<std::string>{"Lower", "Upper"}));
    const std::vector<Core::Vector3> posed = ObjPoints(data + "skinned_box_frame15.obj");
    // The loop below uses one index for the layer's points and for the OBJ points, so the counts
    // must agree before anything is compared.
    ASSERT_EQ(layer->m_pointSkin.size(), posed.size());
    Core::Vector3 low = posed[0], high = posed[0];
    for (const Core::Vector3& p : posed) {
        low = Core::Vector3(std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z));
        high = Core::Vector3(std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z));
    }
    // The tolerance follows the size of the posed box: one ten-thousandth of its longest side. A
    // box 2 units long would allow an error of 0.0002 on each axis.
    const float tolerance = 1e-4f * std::max({high.x - low.x, high.y - low.y, high.z - low.z});
    for (uint32_t p = 0; p < posed.size(); ++p) {
        Core::Vector3 q = FwdFX::DeformedPoint(*box, p);
        // DeformedPoint gives the skinned point in the box's own space. The node's world matrix
        // then takes it, in place, to the space in which the OBJ points are given.
        Core::TransformCoord(q, q, box->m_worldMatrix);
        // Adds the point's number to the message of any failed check below, which would otherwise
        // not say which of the points was off.
        SCOPED_TRACE("point " + std::to_string(p));
        EXPECT_NEAR(q.x, posed[p].x, tolerance);
        EXPECT_NEAR(q.y, posed[p].y, tolerance);
        EXPECT_NEAR(q.z, posed[p].z, tolerance);
    }
    resource->Release();
    importer->Release();
    EXPECT_EQ(handler->GetObjectEntryCount(), 0u);
    handler->Release();
}

TEST_F(SceneFileResourceGpuTest, AnImportedFbxSceneOffersTheFilesTakesAsAnimationSets)
{
    const std::string data = TessTest::TestDataDir() + "/fbx/";
    FwdFX::SceneFileImporter* importer = Importer(kFbxClassId, data + "two_takes_74.fbx");
    ASSERT_NE(importer, nullptr);
    FXBase::Resource* resource = nullptr;
    ASSERT_TRUE(importer->CreateResource(&resource));
    // The importer is no longer needed once the resource exists. The caller's reference is dropped
    // here, and the resource is used on its own from now on.
    importer->Release();
    resource->SetId(m_document->Resources().GetFreeResourceId());
    m_document->Resources().AddResource(resource);
    // The document's resource list keeps the resource from here on, which is why its id can still
    // be read further down.
    resource->Release();
    auto* node = dynamic_cast<FwdFX::FwdScene*>(m_document->Get().CreateEffect(FwdFX::FwdScene::kClassId));
    ASSERT_NE(node, nullptr);
    // The request is tied to the Animation Set property and used twice, once before the node knows
    // its scene and once after.
    FXBase::PropertyRequest sets(FXBase::PropertyRequest::REQUEST_LIST_ENTRIES,
                                 node->FindProperty("Attributes", "Animation Set"));
    ASSERT_TRUE(node->DescribeProperty(sets));
    ASSERT_EQ(sets.m_listEntries.size(), 1u); // no scene yet
    EXPECT_EQ(sets.m_listEntries[0].m_displayText, "<Default>");
    // The node refers to its scene by the resource's id, written as text, so the resource must
    // have its id and be in the document's list before this.
    ASSERT_TRUE(FXBase::SetNodePropertyText(node, "Attributes", "Lightwave Scene", std::to_string(resource->GetId())));
    // Emptied so that the second answer is compared on its own, without the <Default> entry from
    // the first.
    sets.m_listEntries.clear();
    ASSERT_TRUE(node->DescribeProperty(sets));
    // With a scene set, the list holds the file's two takes numbered from 0, and <Default> is no
    // longer among them.
    EXPECT_EQ(sets.m_listEntries, (std::vector<FXBase::PropertyListEntry>{{0, "0", "Mover|Lift"},
                                                                          {1, "1", "Mover|Slide"}}));
    node->Release();
}
