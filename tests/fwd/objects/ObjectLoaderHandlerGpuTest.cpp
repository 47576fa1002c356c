// The object loader handler: objects and textures loaded once per path and
// shared (paths compared without regard to case, by whole path or by file
// name), reloads of plain files into the same entry, the ".dob" file
// preferred to a source, entry release, default textures and texture names,
// and the run-time copies it makes of imported scene nodes.

#include "FwdTestSupport.h"

#include "core/math/Keyframe.h"
#include "core/system/FileStream.h"
#include "d3d11/IndexBuffer.h"
#include "d3d11/StructuredBuffer.h"
#include "d3d11/Texture.h"
#include "fwd/rigs/Bone.h"
#include "fwd/cameras/CameraNode.h"
#include "fwd/cloners/ClonerNode.h"
#include "fwd/cloners/FractureMoNode.h"
#include "fwd/cloners/KillBoxMoEffectorNode.h"
#include "fwd/cloners/PlainMoEffectorNode.h"
#include "fwd/cloners/RandomiseMoEffectorNode.h"
#include "fwd/cloners/TargetMoEffectorNode.h"
#include "fwd/lights/LightNode.h"
#include "fwd/objects/MDDNode.h"
#include "fwd/rigs/SplineNode.h"
#include "fwd/objects/ObjectLayer.h"
#include "fwd/objects/ObjectLoaderHandler.h"
#include "resource/Object.h"
#include "resource/ObjectImportProperties.h"
#include "resource/ObjectLoadHelpers.h"
#include "scenegraph/cameras/LwCameraNode.h"
#include "support/LogCapture.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

using namespace TessTest;
namespace fs = std::filesystem;
using Handler = Tessarine::Fwd::ObjectLoaderHandler;

namespace {

// The model comes from the installed assimp test files. Copy throws if it is absent, so the tests
// using it fail at once. They rely on it having one layer of eight points.
const std::string kBox = "/usr/share/assimp/models/OBJ/box.obj";

// Each test gets a folder, a handler and import properties of its own, so entry counts in the
// tests start from zero and no file carries over from one test to the next.
class ObjectLoaderHandlerGpuTest : public FwdGpuFixture {
protected:
    void SetUp() override
    {
        FwdGpuFixture::SetUp();
        // The process id and the test's name together keep the folders of test processes running
        // side by side apart.
        m_folder = fs::temp_directory_path() / ("tess-objects-" + std::to_string(::getpid()) + "-" +
                                                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(m_folder / "a");
        fs::create_directories(m_folder / "b");
        m_handler = new Handler();
        m_handler->SetImportProperties(&m_properties); // the caller's settings for its loads
    }
    void TearDown() override
    {
        // The handler is released while the base fixture is still up, in the reverse of SetUp's
        // order, and while m_properties, whose address it was given, is still alive. The null
        // check covers a SetUp that stopped before the handler was made.
        if (m_handler) m_handler->Release();
        fs::remove_all(m_folder);
        FwdGpuFixture::TearDown();
    }
    // Puts a copy of a file under the test's folder, replacing one already there, and returns its
    // full path. copy_file makes no folders, so the relative path has to lie in "a" or "b", which
    // SetUp creates.
    std::string Copy(const std::string& from, const std::string& relative)
    {
        const fs::path to = m_folder / relative;
        fs::copy_file(from, to, fs::copy_options::overwrite_existing);
        return to.string();
    }

    fs::path m_folder;
    Tessarine::TessarineResource::ObjectImportProperties m_properties;
    // Ended with Release in TearDown, not with delete.
    Handler* m_handler = nullptr;
};

TEST_F(ObjectLoaderHandlerGpuTest, SharedFilesLoadOnceAndPlainFilesReloadIntoTheSameEntry)
{
    // Both files hold the same model. They differ in folder and in the case of the name, so a
    // match between them can come neither from the whole path nor from an exact comparison of
    // names.
    const std::string first = Copy(kBox, "a/box.obj");
    const std::string second = Copy(kBox, "b/Box.OBJ");
    // Shared mode (a search folder is registered): the second path, in
    // another folder and letter case, finds the entry by file name.
    Tessarine::Core::PushSearchFolder(m_folder.string());
    Handler::ObjectHandle a = m_handler->LoadObject(first, 0);
    ASSERT_NE(a, nullptr);
    // A handle points to the entry's object pointer, not to the object. The object is noted here
    // so that a later reload shows as a change of *c while the handle itself stays equal.
    Tessarine::TessarineResource::Object* loaded = *a;
    Handler::ObjectHandle b = m_handler->LoadObject(second, 0);
    // Taking the search folder away again ends shared mode, so the load of the same path further
    // down is treated as a plain file and reloads.
    Tessarine::Core::PopSearchFolder();
    EXPECT_EQ(a, b);
    EXPECT_EQ(*b, loaded);
    ASSERT_EQ(m_handler->GetObjectEntryCount(), 1u);
    // The entry remembers both paths in the order they were asked for, although the second file
    // was not loaded as an object of its own.
    EXPECT_EQ(m_handler->GetObjectEntry(0)->m_paths, (std::vector<std::string>{first, second}));
    // The folder is that of the second path and the name differs in case again. FindObject adds no
    // holder: the three releases at the end match the three LoadObject calls and still empty the
    // list.
    EXPECT_EQ(m_handler->FindObject(fs::path(second).parent_path().string() + "/BOX.obj"), a);

    // Plain files: the same path loads again into the same entry, and every
    // holder of the handle sees the new object.
    Handler::ObjectHandle c = m_handler->LoadObject(first, 0);
    EXPECT_EQ(c, a);
    // The old pointer is compared as an address and not followed, since the reload has put another
    // object in its place.
    EXPECT_NE(*c, loaded);
    EXPECT_EQ(m_handler->GetObjectEntryCount(), 1u);

    // Three holders: the entry stays until the last one gives it back.
    m_handler->ReleaseObject(a);
    m_handler->ReleaseObject(b);
    EXPECT_EQ(m_handler->GetObjectEntryCount(), 1u);
    m_handler->ReleaseObject(c);
    EXPECT_EQ(m_handler->GetObjectEntryCount(), 0u);
    EXPECT_EQ(m_handler->FindObject(first), nullptr);
}

// A surface's corners alike in point and streams are welded into one entry;
// the first corner of each kind is found by ranges of points apart, then
// the entries are numbered in the corner list's order. With the ranges
// split as far as they go, Blender's and assimp's models weld into the same
// entries and indices, byte for byte, as in one walk (and some corners do
// weld).
TEST_F(ObjectLoaderHandlerGpuTest, CornersWeldTheSameInRangesOfPointsAsInOneWalk)
{
    // The override is a static setting that would outlast this test. The destructor puts it back
    // to 0 even when an ASSERT leaves the function early.
    struct Restore {
        ~Restore() { Tessarine::TessarineResource::ObjectLoadHelpers::SetRangeMinimumOverride(0); }
    } restore;
    const std::pair<const char*, std::string> models[] = {
        {"Blender dense sphere", TestDataDir() + "/fbx/dense_sphere_74.fbx"},
        {"Blender textured, several materials", TestDataDir() + "/fbx/blender_textured_74.fbx"},
        {"assimp spider", "/usr/share/assimp/models/OBJ/spider.obj"},
    };
    for (const auto& [name, path] : models) {
        // Index 0 collects the bytes welded with the ordinary range size, index 1 those welded
        // with the ranges split as far as possible.
        std::vector<uint8_t> welds[2];
        uint64_t entries = 0, corners = 0;
        for (int split = 0; split < 2; ++split) {
            // An override of 0 leaves the normal minimum in force; 1 lets ranges shrink to the
            // smallest size, so that even small models are split.
            Tessarine::TessarineResource::ObjectLoadHelpers::SetRangeMinimumOverride(split ? 1 : 0);
            const fs::path source(path);
            // The two passes use different file names, "whole-" and "split-", so the second load
            // cannot be answered with what the first one welded.
            const std::string copy = Copy(path, std::string("a/") + (split ? "split-" : "whole-") +
                                                    source.filename().string());
            Handler::ObjectHandle handle = m_handler->LoadObject(copy, 0);
            ASSERT_TRUE(handle && *handle) << name;
            for (const auto& layer : (*handle)->m_layers) {
                const auto* drawn = dynamic_cast<const Tessarine::Fwd::ObjectLayer*>(layer.get());
                ASSERT_NE(drawn, nullptr) << name;
                for (const auto& group : drawn->GetDrawGroups()) {
                    const Tessarine::Fwd::BaseGeometry& geometry = *group.m_geometry;
                    ASSERT_NE(geometry.m_weldedCorners, nullptr) << name;
                    ASSERT_NE(geometry.m_weldedIndices, nullptr) << name;
                    ASSERT_NE(geometry.m_weldedIndices->GetIndexBuffer(), nullptr) << name;
                    Tessarine::Platform::Gpu::Buffer* const buffers[] = {geometry.m_weldedCorners->GetBuffer(),
                                                                         geometry.m_weldedIndices->GetIndexBuffer()};
                    for (Tessarine::Platform::Gpu::Buffer* buffer : buffers) {
                        const std::vector<uint8_t> bytes = ReadBuffer(buffer);
                        // Corner bytes and then index bytes are appended group by group and layer
                        // by layer. The final comparison therefore also catches entries that are
                        // the same but numbered differently, and groups that come in another
                        // order.
                        welds[split].insert(welds[split].end(), bytes.begin(), bytes.end());
                    }
                    // Counted in the first pass only. The byte comparison covers the second pass,
                    // and adding it would merely double both totals.
                    if (split == 0) {
                        entries += geometry.m_weldedCorners->GetElementCount();
                        corners += geometry.m_cornerCount;
                    }
                }
            }
            m_handler->ReleaseObject(handle);
        }
        EXPECT_GT(entries, 0u) << name;
        // Fewer entries than corners means at least one corner was merged. Without this check the
        // two passes could agree simply because neither welded anything.
        EXPECT_LT(entries, corners) << name;
        // Compared as a bool, so a failure names the model instead of printing buffer bytes.
        EXPECT_TRUE(welds[0] == welds[1]) << name;
    }
}

TEST_F(ObjectLoaderHandlerGpuTest, TheExtensionChoosesTheReaderWhateverItsCaseAndADobFileComesFirst)
{
    // An upper-case extension still goes to the OBJ reader.
    Handler::ObjectHandle upper = m_handler->LoadObject(Copy(kBox, "a/CUBE.OBJ"), 0);
    ASSERT_NE(upper, nullptr);
    ASSERT_EQ((*upper)->m_layers.size(), 1u);
    // A box has eight corner points, so this count shows that the model was really read. The same
    // number identifies the box again when it comes back from the ".dob" file.
    EXPECT_EQ((*upper)->m_layers[0]->m_pointSkin.size(), 8u);
    // The engine's own file beside a source of another format wins: the
    // ".fbx" reader is never asked (it would fail).
    ASSERT_TRUE((*upper)->SaveDOB((m_folder / "b" / "scene.dob").string()));
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // the load below looks at the folder.
    std::ofstream((m_folder / "b" / "scene.fbx").string()) << "not an fbx file";
    Handler::ObjectHandle fromDob = m_handler->LoadObject((m_folder / "b" / "scene.fbx").string(), 0);
    ASSERT_NE(fromDob, nullptr);
    EXPECT_EQ((*fromDob)->m_layers[0]->m_pointSkin.size(), 8u);
    // The layer read back from the engine's file is the renderer's own class, as one imported from
    // a source file is.
    EXPECT_NE(dynamic_cast<Tessarine::Fwd::ObjectLayer*>((*fromDob)->m_layers[0].get()), nullptr);
    EXPECT_EQ(m_handler->LoadObject((m_folder / "b" / "missing.obj").string(), 0), nullptr);
    m_handler->ReleaseObject(upper);
    m_handler->ReleaseObject(fromDob);
}

TEST_F(ObjectLoaderHandlerGpuTest, MissingTexturesGiveTheSharedWhiteDefault)
{
    // Has to exist before the first load, because the message about the file not found is looked
    // up in it below.
    LogCapture log;
    Tessarine::Core::BaseTexture* a = m_handler->LoadTexture((m_folder / "nothing.png").string());
    Tessarine::Core::BaseTexture* b = m_handler->LoadTexture((m_folder / "nothing2.png").string());
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a->GetName(), Handler::kDefaultTextureName);
    EXPECT_TRUE(log.Contains("unable to load texture: " + (m_folder / "nothing.png").string()));
    Tessarine::Core::BaseTexture* normal = m_handler->GetDefaultNormalMap();
    EXPECT_NE(normal, a);
    // Two entries: the white default and the default normal map. The two names that failed to load
    // add none of their own.
    EXPECT_EQ(m_handler->GetTextureEntryCount(), 2u);
    // a and b are the same texture, but each load handed out its own reference, so it is released
    // twice.
    for (auto* t : {a, b, normal}) t->Release();

    // A real file loads once; the second request shares it.
    const std::string png = (m_folder / "white.png").string();
    // Uses ImageMagick's convert to make the picture. The quotes keep a temporary path with spaces
    // in one piece.
    ASSERT_EQ(std::system(("convert -size 4x4 xc:white '" + png + "'").c_str()), 0);
    Tessarine::Core::BaseTexture* first = m_handler->LoadTexture(png);
    Tessarine::Core::BaseTexture* again = m_handler->LoadTexture(png);
    EXPECT_EQ(first, again);
    EXPECT_EQ(first->GetName(), png);
    first->Release();
    again->Release();
    // The third entry is white.png. It is still counted after both references were given back, and
    // so are the two defaults: releasing a texture does not remove its entry, unlike the object
    // entries, which go with their last holder.
    EXPECT_EQ(m_handler->GetTextureEntryCount(), 3u);
}

TEST_F(ObjectLoaderHandlerGpuTest, ObjectTextureNamesAreNormalisedAndUnfoundOnesReported)
{
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"d:textures/wood.png", "d:\\textures\\wood.png"},
        {"C:/a/b.tga", "C:\\a\\b.tga"},
        {"h:x.png", "h:x.png"}, // only drives c: to g:
        {"e:\\a.png", "e:\\a.png"},
        {"rel/dir/a.png", "rel\\dir\\a.png"},
        {"d:", "d:"},
    };
    for (const auto& c : cases) EXPECT_EQ(Handler::NormaliseTextureName(c.in), c.out) << c.in;

    // Unlike LoadTexture, this gives null and not the white default when the file is not found.
    // The failure goes to the handler's error list, with the name in its normalised form.
    EXPECT_EQ(m_handler->LoadObjectTexture("d:textures/none.png", false, (m_folder / "obj.obj").string()), nullptr);
    ASSERT_EQ(m_handler->GetErrors().size(), 1u);
    EXPECT_NE(m_handler->GetErrors()[0].find("unable to find texture filename d:\\textures\\none.png"), std::string::npos);
    EXPECT_EQ(m_handler->LoadObjectTexture("", false, "x"), nullptr);
}

TEST_F(ObjectLoaderHandlerGpuTest, AnOlderDdsBesideATextureLosesToIt)
{
    const std::string png = (m_folder / "a" / "tex.png").string();
    const std::string dds = (m_folder / "a" / "tex.dds").string();
    // The two pictures differ in size, 4x4 against 8x8, so the width of the loaded texture tells
    // which file was read.
    ASSERT_EQ(std::system(("convert -size 4x4 xc:red '" + png + "'").c_str()), 0);
    ASSERT_EQ(std::system(("convert -size 8x8 xc:blue '" + dds + "'").c_str()), 0);
    // No such file is created. The path serves to give the folder in which "tex.png" is looked
    // for.
    const std::string object = (m_folder / "a" / "thing.obj").string();
    const auto now = fs::file_time_type::clock::now();
    for (const bool ddsNewer : {false, true}) {
        // The times are set by hand, two hours apart, because both files were written within
        // moments of each other and their real times would not order them reliably. The second
        // pass swaps the times and expects the other file.
        fs::last_write_time(dds, ddsNewer ? now : now - std::chrono::hours(2));
        fs::last_write_time(png, ddsNewer ? now - std::chrono::hours(2) : now);
        Tessarine::Core::BaseTexture* t = m_handler->LoadObjectTexture("tex.png", false, object);
        ASSERT_NE(t, nullptr) << ddsNewer;
        EXPECT_EQ(static_cast<D3D11::Texture*>(t)->GetWidth(), ddsNewer ? 8u : 4u) << ddsNewer;
        // Given back before the next pass, which asks for the same name and must still notice that
        // the newer file has changed.
        t->Release();
    }
}

TEST_F(ObjectLoaderHandlerGpuTest, LoadedTexturesLargerThanFourByFourGetAFullMipChainInPlace)
{
    const struct {
        const char* file;
        const char* size;
        uint32_t levels;
    } cases[] = {
        {"big.png", "16x8", 3}, // 16×8, 8×4, 4×2: the generator stops once both sides are 4 or less
        {"small.png", "4x4", 1},
        {"thin.png", "64x4", 1},
    };
    std::vector<Tessarine::Core::BaseTexture*> loaded;
    for (const auto& c : cases) {
        const std::string path = (m_folder / c.file).string();
        ASSERT_EQ(std::system(("convert -size " + std::string(c.size) + " xc:red '" + path + "'").c_str()), 0);
        loaded.push_back(m_handler->LoadTexture(path));
    }
    // Goes to index 3, after the three files. The loop over the cases stops before it, and its one
    // level is checked separately.
    loaded.push_back(m_handler->GetDefaultTexture());
    m_handler->GenerateTextureMipMaps();
    m_handler->GenerateTextureMipMaps(); // a chain is made once
    // These are the pointers obtained before the chains were made. Reading three levels through
    // them shows that the existing texture was changed and that its holders need not fetch it
    // again.
    for (size_t i = 0; i < 3; ++i) {
        auto* texture = static_cast<D3D11::Texture*>(loaded[i]);
        EXPECT_EQ(texture->GetDesc().MipLevels, cases[i].levels) << cases[i].file;
        EXPECT_NE(texture->GetShaderResourceView(), nullptr) << cases[i].file;
    }
    EXPECT_EQ(static_cast<D3D11::Texture*>(loaded[3])->GetDesc().MipLevels, 1u);
    for (auto* t : loaded) t->Release();
}

} // namespace

namespace {

// A scene node of a kind the handler knows by its type id only.
class KindNode : public Tessarine::Scenegraph::Node {
public:
    // A kind's type id is the base node's id multiplied by a factor, here passed in as a number.
    // The same product for 1447 is given to CreateSceneNode in the last test.
    explicit KindNode(uint32_t prime) : m_typeId(Tessarine::Scenegraph::Node::kTypeId * prime) {}
    // The object reports the wanted kind although its C++ class is none of the scene or renderer
    // classes, so the handler can recognise it by this id but not by a cast.
    uint32_t GetTypeId() const override { return m_typeId; }
    uint32_t m_typeId;
};

} // namespace

TEST_F(ObjectLoaderHandlerGpuTest, SceneNodesAreCopiedIntoTheRenderersOwnKinds)
{
    namespace SG = Tessarine::Scenegraph;
    namespace Fwd = Tessarine::Fwd;
    using Check = std::function<bool(SG::Node*)>;
    // Builds a check from a typed null pointer. Only the pointer's type is used, through decltype,
    // and the pointer is not followed; the returned lambda tests whether the copy can be cast to
    // that type.
    auto is = [](auto* typed) { return [](SG::Node* copy) { return dynamic_cast<decltype(typed)>(copy) != nullptr; }; };
    const struct {
        const char* what;
        // A factory and not a ready node, so a source is created when its case runs and is freed
        // at the end of that turn.
        std::function<SG::Node*()> make;
        Check expected; // null: no copy
    } cases[] = {
        // LightWave's camera and light are transform nodes of classes of
        // their own, not of the camera or light kind.
        {"LightWave camera", [] { return new SG::LwCameraNode(); },
         [](SG::Node* copy) {
             // The id must match exactly and must not count as a camera, so the copy has kept
             // LightWave's class and was not turned into the renderer's camera.
             return copy->GetTypeId() == SG::LwCameraNode::kTypeId && !copy->IsKindOf(SG::CameraNode::kTypeId);
         }},
        {"LightWave light", [] { return new SG::LwLightNode(); },
         [](SG::Node* copy) {
             return dynamic_cast<SG::LwLightNode*>(copy) && !copy->IsKindOf(SG::LightNode::kTypeId);
         }},
        {"camera", [] { return new SG::CameraNode(); }, is((Fwd::CameraNode*)nullptr)},
        {"light", [] { return new SG::LightNode(); }, is((Fwd::LightNode*)nullptr)},
        {"bone", [] { return new SG::Bone(); }, is((Fwd::Bone*)nullptr)},
        {"spline", [] { return new SG::SplineNode(); }, is((Fwd::SplineNode*)nullptr)},
        {"point cache", [] { return new Tessarine::TessarineResource::MDDNode(); }, is((Fwd::MDDNode*)nullptr)},
        {"null", [] { return new SG::Node(); },
         [](SG::Node* copy) { return copy->GetTypeId() == SG::Node::kTypeId; }},
        {"plain effector", [] { return new Fwd::PlainMoEffectorNode(); }, is((Fwd::PlainMoEffectorNode*)nullptr)},
        {"randomise effector", [] { return new Fwd::RandomiseMoEffectorNode(); },
         is((Fwd::RandomiseMoEffectorNode*)nullptr)},
        {"target effector", [] { return new Fwd::TargetMoEffectorNode(); }, is((Fwd::TargetMoEffectorNode*)nullptr)},
        {"kill box effector, not a sine", [] { return new Fwd::KillBoxMoEffectorNode(); },
         is((Fwd::KillBoxMoEffectorNode*)nullptr)},
        {"fracture node", [] { return new SG::FractureMoNode(); }, is((SG::FractureMoNode*)nullptr)},
        {"cloner", [] { return new KindNode(1447); }, is((Fwd::ClonerNode*)nullptr)},
        {"sine effector", [] { return new KindNode(1889); }, nullptr},
    };
    for (const auto& c : cases) {
        std::unique_ptr<SG::Node> owned(c.make());
        SG::Node* source = owned.get();
        source->SetName("Source");
        // The name, a position default of 2.5 and the cleared enabled flag are marks on the
        // source. Finding them on the copy shows that the common node settings are carried over
        // whatever kind is made.
        source->GetTransformEnvelope(SG::Node::kPositionX)->SetDefaultValue(2.5f);
        source->m_enabled = 0;
        // The returned node belongs to the caller, so the test frees it separately from the
        // source.
        std::unique_ptr<SG::Node> copy(m_handler->CopySceneNode(source));
        if (!c.expected) {
            EXPECT_EQ(copy, nullptr) << c.what;
        } else {
            ASSERT_NE(copy, nullptr) << c.what;
            EXPECT_TRUE(c.expected(copy.get())) << c.what;
            // Needed for the effectors that are already of the renderer's class: the source itself
            // would pass the kind, name and value checks above and below.
            EXPECT_NE(copy.get(), source) << c.what;
            EXPECT_EQ(std::string(copy->GetName()), "Source") << c.what;
            EXPECT_EQ(copy->GetTransformEnvelope(SG::Node::kPositionX)->GetDefaultValue(), 2.5f) << c.what;
            EXPECT_EQ(copy->m_enabled, 0) << c.what;
        }
    }
}

TEST_F(ObjectLoaderHandlerGpuTest, ALightWaveCamerasCopySharesItsZoomTrackAndKeepsItsFrameSize)
{
    namespace SG = Tessarine::Scenegraph;
    SG::LwCameraNode camera;
    camera.m_zoom.SetDefaultValue(2.5f);
    auto* track = new Tessarine::Core::Keyframe;
    track->SetNumChannels(1, false);
    for (int i = 0; i < 2; ++i) {
        Tessarine::Core::KeyframeKey* key = track->CreateKey();
        key->SetTime(int32_t(i * 100));
        // Two keys on a straight line: value 1 at time 0 and value 7 at time 100.
        key->m_values[0] = 1.0f + float(i) * 6.0f;
        key->m_interpolation = Tessarine::Core::kKeyframeLinear;
        track->AddKey(key, true);
    }
    camera.m_zoom.SetTrack(track, 0);
    camera.m_frameWidth = 720.0f;
    camera.m_frameHeight = 576.0f;

    std::unique_ptr<SG::Node> made(m_handler->CopySceneNode(&camera));
    auto* copy = dynamic_cast<SG::LwCameraNode*>(made.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->m_zoom.GetTrack(), track);
    // The copy uses the same track without owning it, so deleting the copy leaves the track alone,
    // and the copy's zoom can be evaluated only as long as that track exists.
    EXPECT_FALSE(copy->m_zoom.OwnsTrack());
    EXPECT_EQ(copy->m_zoom.GetDefaultValue(), 2.5f);
    copy->m_zoom.Evaluate(50.0f);
    // Halfway between the keys: 1 + (7 - 1) * 50 / 100 = 4. A result of 2.5 would mean that the
    // default value was used instead of the track.
    EXPECT_NEAR(copy->m_zoom.GetValue(), 4.0f, 1e-5f);
    EXPECT_EQ(copy->m_frameWidth, 720.0f);
    EXPECT_EQ(copy->m_frameHeight, 576.0f);
}

// Scene readers ask for the renderer's nodes by scene-graph type id; the
// effectors among them take an imported scene's effector settings.
TEST_F(ObjectLoaderHandlerGpuTest, SceneNodesByTypeIdAndEffectorSettings)
{
    namespace SG = Tessarine::Scenegraph;
    namespace Fwd = Tessarine::Fwd;
    const struct {
        const char* what;
        uint32_t typeId;
        std::function<bool(SG::Node*)> expected;
        // Whether the handler should count the node as an effector. The fracture node is made by
        // the same call but takes no effector settings.
        bool effector;
    } cases[] = {
        {"camera", SG::CameraNode::kTypeId, [](SG::Node* n) { return dynamic_cast<Fwd::CameraNode*>(n) != nullptr; }, false},
        {"light", SG::LightNode::kTypeId, [](SG::Node* n) { return dynamic_cast<Fwd::LightNode*>(n) != nullptr; }, false},
        {"spline", SG::SplineNode::kTypeId, [](SG::Node* n) { return dynamic_cast<Fwd::SplineNode*>(n) != nullptr; }, false},
        {"plain effector", SG::PlainMoEffectorNode::kTypeId,
         [](SG::Node* n) { return dynamic_cast<Fwd::PlainMoEffectorNode*>(n) != nullptr; }, true},
        {"randomise effector", SG::RandomiseMoEffectorNode::kTypeId,
         [](SG::Node* n) { return dynamic_cast<Fwd::RandomiseMoEffectorNode*>(n) != nullptr; }, true},
        {"target effector", SG::TargetMoEffectorNode::kTypeId,
         [](SG::Node* n) { return dynamic_cast<Fwd::TargetMoEffectorNode*>(n) != nullptr; }, true},
        {"kill box effector", SG::KillBoxMoEffectorNode::kTypeId,
         [](SG::Node* n) { return dynamic_cast<Fwd::KillBoxMoEffectorNode*>(n) != nullptr; }, true},
        {"fracture node", SG::FractureMoNode::kTypeId,
         [](SG::Node* n) { return dynamic_cast<SG::FractureMoNode*>(n) != nullptr; }, false},
    };
    Tessarine::TessarineResource::SceneEffectorValues values;
    // One component of each vector is set, and a different one each time, so a mix-up of axes or
    // of position, rotation and scale shows: index 1 must arrive as position Y, index 2 as
    // rotation B and index 0 as scale X.
    values.m_position[1] = 2.5f;
    values.m_rotation[2] = -0.5f;
    values.m_scale[0] = 3.0f;
    values.m_space = SG::BaseMoEffectorNode::kSpaceObject;
    values.m_falloffMode = SG::BaseMoEffectorNode::kFalloffSphere;
    values.m_linearFalloffAxis = 4;
    values.m_falloff = 0.25f;
    values.m_falloffSize[2] = 7.0f;
    // Rotation is left out of the active channels although a rotation value is set. Both must
    // arrive as given: the value is copied whether or not its channel is active.
    values.m_activeChannels = SG::BaseMoEffectorNode::kChannelPosition | SG::BaseMoEffectorNode::kChannelScale;
    for (const auto& c : cases) {
        std::unique_ptr<SG::Node> made(m_handler->CreateSceneNode(c.typeId));
        ASSERT_NE(made, nullptr) << c.what;
        EXPECT_TRUE(c.expected(made.get())) << c.what;
        EXPECT_EQ(m_handler->IsSceneEffectorNode(made.get()), c.effector) << c.what;
        // Called for the other kinds too, before they are skipped, so a camera, light, spline or
        // fracture node has to get through this call without harm.
        m_handler->SetSceneEffectorValues(made.get(), values);
        if (!c.effector) continue;
        // The static cast relies on the skip just before it: only rows marked as effectors come
        // this far.
        auto* effector = static_cast<SG::BaseMoEffectorNode*>(made.get());
        using E = SG::BaseMoEffectorNode;
        EXPECT_FLOAT_EQ(effector->m_effectorEnvelopes[E::kPositionY].GetDefaultValue(), 2.5f) << c.what;
        EXPECT_FLOAT_EQ(effector->m_effectorEnvelopes[E::kRotationB].GetDefaultValue(), -0.5f) << c.what;
        EXPECT_FLOAT_EQ(effector->m_effectorEnvelopes[E::kScaleX].GetDefaultValue(), 3.0f) << c.what;
        EXPECT_FLOAT_EQ(effector->m_falloff.GetDefaultValue(), 0.25f) << c.what;
        EXPECT_FLOAT_EQ(effector->m_falloffSize[2], 7.0f) << c.what;
        EXPECT_EQ(effector->m_spaceMode, E::kSpaceObject) << c.what;
        EXPECT_EQ(effector->m_falloffMode, E::kFalloffSphere) << c.what;
        EXPECT_EQ(effector->m_linearFalloffAxis, 4) << c.what;
        EXPECT_EQ(effector->m_activeChannels, E::kChannelPosition | E::kChannelScale) << c.what;
    }
    // A cloner of an imported scene becomes the renderer's "Cloner".
    std::unique_ptr<SG::Node> cloner(m_handler->CreateSceneNode(SG::Node::kTypeId * 1447));
    // A null result from CreateSceneNode fails here without a crash, since casting a null pointer
    // gives null.
    EXPECT_NE(dynamic_cast<Fwd::ClonerNode*>(cloner.get()), nullptr);
}
