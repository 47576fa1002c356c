// Object resources and the 3D object node type: OBJ and LightWave models of
// Debian's assimp test models loaded from a document and saved back to the
// same text, the import options as the importer reads them, the texture
// sub-resources and their ids, the header export (with polygons of fewer
// than three corners), and the node's object attachment, description and
// property answers.

#include "fwdfx/objects/FwdObjectNode.h"
#include "fwdfx/resources/FwdObjectResource.h"
#include "ResourceTestSupport.h"
#include "fwdfx/RegisterPlugin.h"
#include "fwdfx/resources/ResourceReference.h"
#include "fwd/objects/ObjectLayer.h"
#include "fwd/objects/ObjectLoaderHandler.h"
#include "fxbase/application/Document.h"
#include "fxbase/application/DummyResource.h"
#include "fxbase/application/Factory.h"
#include "fxbase/application/FactoryManager.h"
#include "fxbase/application/FileDialog.h"
#include "fxbase/application/Image.h"
#include "fxbase/application/Layer.h"
#include "fxbase/application/LoadContext.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/application/ResourceHelpers.h"
#include "fxbase/application/ResourceManager.h"
#include "fxbase/application/SaveContext.h"
#include "fxbase/application/Scene.h"
#include "fxbase/application/XmlFormat.h"
#include "fxbase/property/Property.h"
#include "fxbase/property/PropertyGroup.h"
#include "core/renderer/BaseTexture.h"
#include "core/system/Stream.h"
#include "fxbase/application/DocXmlInterface.h"
#include "resource/Object.h"
#include "resource/SubMaterial.h"
#include "support/LogCapture.h"
#include "support/TempFolder.h"
#include "support/gpu/RenderDeviceFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

using namespace Tessarine;
using namespace TessTest;
using FwdFX::FwdObjectNode;
using FwdFX::FwdObjectResource;
using FwdFX::LoadFwdObject;
using Handler = Fwd::ObjectLoaderHandler;

namespace {

const std::string kModels = "/usr/share/assimp/models/";

// The search goes on behind the inserted value, so a value that itself contains the token is not
// replaced again and the loop ends. The token must not be empty, since an empty one is found at
// each position.
std::string Replace(std::string text, const std::string& token, const std::string& value)
{
    for (size_t at = text.find(token); at != std::string::npos; at = text.find(token, at + value.size()))
        text.replace(at, token.size(), value);
    return text;
}

// The object-node document with its model and placement filled in.
std::string ObjectDocument(const std::string& model, float x = 0, float y = 0, float scale = 1)
{
    // No token is part of another, "@S@" does not occur in "@SZ@", so the order of the
    // replacements is free.
    std::string text = Replace(ReadTextFile(ResourceDataPath("object-node.script")), "@MODEL@", model);
    text = Replace(text, "@X@", std::to_string(x));
    text = Replace(text, "@Y@", std::to_string(y));
    // The Z scale is a hundredth of the others. A scale of 1 gives "0.010000" here and "1.000000"
    // for @S@, as std::to_string writes six decimals.
    text = Replace(text, "@SZ@", std::to_string(scale * 0.01f));
    return Replace(text, "@S@", std::to_string(scale));
}

// One test may need several documents at once, for instance to read back what another one saved.
// The fixture owns them and keeps them alive until TearDown, so the helpers take the document they
// are to work on.
class ObjectResourceGpuTest : public RenderDeviceFixture {
protected:
    void SetUp() override
    {
        RenderDeviceFixture::SetUp();
        m_document = NewDocument();
    }
    void TearDown() override
    {
        // The documents hold resources made on the render device, so they are destroyed before the
        // base class takes the device down. m_document points at nothing valid after this.
        m_documents.clear();
        RenderDeviceFixture::TearDown();
    }
    // The vector holds pointers, so a returned document stays where it is when more are added.
    // m_document is left as it was.
    FXBase::Document* NewDocument()
    {
        m_documents.push_back(std::make_unique<EngineDocument>());
        return &m_documents.back()->Get();
    }
    // The document is made the current one before its text is read. The loop finds the
    // EngineDocument that wraps it by address, and a document this fixture does not own gives
    // false.
    bool Parse(FXBase::Document& document, const std::string& text)
    {
        FXBase::Document::SetCurrentDocument(&document);
        for (auto& engine : m_documents)
            if (&engine->Get() == &document) return engine->Parse(text);
        return false;
    }
    // A document that is not the fixture's gives an empty string, which is why callers check that
    // the text is not empty before they compare it.
    std::string SaveToText(FXBase::Document& document)
    {
        for (auto& engine : m_documents)
            if (&engine->Get() == &document) return engine->Save();
        return std::string();
    }
    FXBase::Resource* Resource(FXBase::Document& document, int32_t id)
    {
        return document.GetResourceManager()->FindResource(id);
    }
    // Looks only in the first layer of the first scene, which must exist. The first object node
    // found there is returned, or null if there is none.
    FwdObjectNode* ObjectNode(FXBase::Document& document)
    {
        FXBase::Layer* layer = document.GetScene(0)->GetLayer(0);
        for (int32_t i = 0; i < layer->GetNumNodes(); ++i)
            if (auto* node = dynamic_cast<FwdObjectNode*>(layer->GetNode(i))) return node;
        return nullptr;
    }
    // A new importer of the engine's object class with the settings.
    LoadFwdObject* Importer(const std::vector<std::pair<std::string, std::string>>& settings)
    {
        auto* importer = dynamic_cast<LoadFwdObject*>(
            m_document->GetFactoryManager()->CreateResourceImporter(FXBase::BaseLoadObject::kClassId));
        // The settings are given as text under the property's name, in the order listed, and take
        // effect when CreateResource reads them. The caller releases the importer.
        for (const auto& [name, value] : settings) FXBase::SetPropertyText(*importer, "", name, value);
        return importer;
    }

    // Owns the documents. m_document below is only a borrowed pointer to the first of them, the
    // one SetUp makes.
    std::vector<std::unique_ptr<EngineDocument>> m_documents;
    FXBase::Document* m_document = nullptr;
};

TEST_F(ObjectResourceGpuTest, ModelsLoadFromADocumentAndSaveBackToTheSameText)
{
    // A null info means that the text is not checked for that model. The texture count is checked
    // for each one.
    struct Case {
        const char* model;
        const char* info;
        size_t textures;
    } cases[] = {
        {"OBJ/box.obj", "1 Layers, 1 Materials", 0},
        {"OBJ/spider.obj", nullptr, 0}, // our OBJ reader takes no materials
        {"LWO/LWO2/boxuv.lwo", "1 Layers, 1 Materials", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.model);
        FXBase::Document& first = *NewDocument();
        LogCapture log(true);
        ASSERT_TRUE(Parse(first, ObjectDocument(kModels + c.model)));
        // The document gives its object resource the id 1. The node's Object property refers to it
        // by this number, which is also what the saved text is searched for below.
        auto* resource = dynamic_cast<FwdObjectResource*>(Resource(first, 1));
        ASSERT_NE(resource, nullptr) << log.Output();
        ASSERT_NE(resource->GetObject(), nullptr);
        EXPECT_EQ(resource->GetTypeName(), "Fwd Object");
        EXPECT_EQ(resource->GetCategory(), 3);
        // The name is the file's path without its leading slash.
        EXPECT_EQ(resource->GetName(), std::string("usr/share/assimp/models/") + c.model);
        if (c.info) {
            EXPECT_EQ(resource->GetInfo(), c.info);
        }
        // The options were lent for the load only.
        EXPECT_EQ(resource->GetLoaderHandler()->GetImportProperties(), nullptr);
        // Each texture the handler loaded is an image sub-resource, ids 1, 2, ...
        ASSERT_EQ(size_t(resource->GetNumSubResources()), c.textures);
        for (int32_t i = 0; i < resource->GetNumSubResources(); ++i) {
            auto* image = dynamic_cast<FXBase::Image*>(resource->GetSubResource(i));
            ASSERT_NE(image, nullptr);
            EXPECT_EQ(image->GetId(), i + 1);
            // The images belong to the resource, and their ids count within it: the first has id 1
            // although the resource itself has id 1 in the document.
            EXPECT_EQ(image->GetParent(), resource);
            EXPECT_NE(image->GetTexture(), nullptr);
        }
        // The node found its object while the document was read.
        FwdObjectNode* node = ObjectNode(first);
        ASSERT_NE(node, nullptr);
        // The node shows the very object the resource holds, not a copy.
        EXPECT_EQ(node->GetObjectNode().GetObject(), resource->GetObject());
        EXPECT_NE(node->GetObjectNode().GetCurrentLayer(), nullptr);
        // The node keeps one overlay for each material of the object, so box.obj with its one
        // material gives one.
        EXPECT_EQ(node->GetNumMaterialOverlays(), int32_t(resource->GetObject()->m_materials.size()));

        const std::string saved = SaveToText(first);
        ASSERT_FALSE(saved.empty());
        EXPECT_NE(saved.find("classId=\"00AE5BFB-9B31-4550-97E5-8A257EAB9B74\""), std::string::npos);
        EXPECT_NE(saved.find("name=\"Object\" propertyType=\"2\" numChannels=\"1\" value=\"1\""), std::string::npos);
        EXPECT_NE(saved.find("name=\"Materials\""), std::string::npos);
        FXBase::Document& second = *NewDocument();
        ASSERT_TRUE(Parse(second, saved));
        ASSERT_NE(dynamic_cast<FwdObjectResource*>(Resource(second, 1)), nullptr);
        // The second save is compared with the first, not with the text the test began with. That
        // text may be laid out differently, but once saved, a document must come out unchanged.
        EXPECT_EQ(SaveToText(second), saved);
    }
}

TEST_F(ObjectResourceGpuTest, ImportOptionsAreReadByName)
{
    using P = TessarineResource::ObjectImportProperties;
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> settings;
        // A pointer to member lets each row choose the option it checks. The scale is checked in
        // each row as well, so it also shows that the other settings leave it at 1.
        uint32_t P::*field;
        uint32_t expected;
        float scale;
    } cases[] = {
        {"retain vertex data is always on", {{"Retain Vertex Data", "0"}}, &P::m_retainVertexData, 1, 1.0f},
        {"a scale that is no number reads as 0", {{"Scene Scale", "big"}}, &P::m_flipUVs, 0, 0.0f},
        {"flip Z and a scale", {{"Flip Z Axis", "1"}, {"Scene Scale", "2.5"}}, &P::m_flipZAxis, 1, 2.5f},
        {"tangent channel", {{"Tangent Uv Channel", "3"}}, &P::m_tangentUvChannel, 3, 1.0f},
        {"triangulate off", {{"Triangulate", "0"}}, &P::m_triangulate, 0, 1.0f},
    };
    for (const Case& c : cases) {
        // A new importer for each row, so no setting carries over into the next.
        LoadFwdObject* importer = Importer(c.settings);
        ASSERT_NE(importer, nullptr);
        FXBase::Resource* resource = nullptr;
        // No file: an empty resource, but the options are read all the same.
        EXPECT_TRUE(importer->CreateResource(&resource)) << c.what;
        ASSERT_NE(resource, nullptr);
        EXPECT_EQ(resource->GetInfo(), "") << c.what;
        // The record is looked at after CreateResource, as that call reads the properties into it.
        // "Retain Vertex Data" was set to "0" and still comes out as 1.
        EXPECT_EQ(importer->GetOptions().*c.field, c.expected) << c.what;
        EXPECT_EQ(importer->GetOptions().m_sceneScale, c.scale) << c.what;
        resource->Release();
        importer->Release();
    }
}

TEST_F(ObjectResourceGpuTest, AFileNoReaderLoadsGivesNoResourceAndThePlaceholderSavesBack)
{
    TempFolder folder;
    // The record names the reader the file went to.
    const struct {
        // The extension alone decides on the reader, since none of these files exist. The
        // upper-case FBX shows that case does not matter.
        const char* file;
        const char* format;
    } cases[] = {{"missing.obj", "OBJ"}, {"missing.FBX", "FBX"},       {"missing.c4d", "Cinema 4D"},
                 {"missing.svg", "SVG"}, {"missing.lwo", "Lightwave LWO"}};
    for (const auto& c : cases) {
        LoadFwdObject* importer = Importer({{"Filename", folder.Disk(c.file)}});
        LogCapture log(true);
        // A pointer that is neither null nor valid: if CreateResource failed without writing its
        // result, the check for null would catch it. It must not be dereferenced.
        FXBase::Resource* resource = reinterpret_cast<FXBase::Resource*>(1);
        EXPECT_FALSE(importer->CreateResource(&resource));
        EXPECT_EQ(resource, nullptr);
        EXPECT_TRUE(log.Contains(std::string("unable to load ") + c.format + " object: " + folder.Disk(c.file)))
            << log.Output();
        // A file that goes to another reader must not be tried as a LightWave object as well,
        // which would leave a second, misleading message in the log.
        if (std::string(c.format) != "Lightwave LWO") {
            EXPECT_FALSE(log.Contains("Lightwave")) << log.Output();
        }
        EXPECT_EQ(importer->GetCurrentResource(), nullptr);
        importer->Release();
    }

    FXBase::Document& document = *NewDocument();
    // A missing model does not make the document fail. A placeholder takes the resource's id, so
    // the node's reference to 1 still finds something, though no object.
    ASSERT_TRUE(Parse(document, ObjectDocument(folder.Disk("missing.obj"))));
    FXBase::Resource* placeholder = Resource(document, 1);
    ASSERT_NE(placeholder, nullptr);
    EXPECT_EQ(placeholder->GetTypeId(), FXBase::XmlFormat::kDummyResourceClassId);
    EXPECT_EQ(ObjectNode(document)->GetObjectNode().GetObject(), nullptr);
    EXPECT_EQ(ObjectNode(document)->GetDescription(), "Null Object");
    const std::string saved = SaveToText(document);
    // The placeholder writes the file name back, so opening and saving a document without its
    // models does not lose the reference.
    EXPECT_NE(saved.find("value=\"" + folder.Disk("missing.obj") + "\""), std::string::npos);
}

TEST_F(ObjectResourceGpuTest, TexturesKeepThePlaceholdersIdsAndTheOthersTakeFreeOnes)
{
    const std::string model = kModels + "LWO/LWO2/boxuv.lwo";
    LoadFwdObject* importer = Importer({{"Filename", model}});
    FXBase::Resource* created = nullptr;
    ASSERT_TRUE(importer->CreateResource(&created));
    auto* resource = static_cast<FwdObjectResource*>(created);
    // Gives "?" for a sub-resource that is no image or has no texture, so that a comparison fails
    // instead of the test crashing.
    auto textureName = [&](int32_t i) {
        auto* image = dynamic_cast<FXBase::Image*>(resource->GetSubResource(i));
        return image && image->GetTexture() ? image->GetTexture()->GetName() : std::string("?");
    };
    ASSERT_EQ(resource->GetNumSubResources(), 1);
    // The texture's name is taken from the loaded image instead of being written out here. The
    // placeholders below are matched by name, so it has to be exactly the one the loader gives.
    const std::string texture = textureName(0);
    EXPECT_NE(texture.find("boxuv.png"), std::string::npos) << texture;

    // A saved document names the texture 9 and something else 4.
    resource->ReplaceSubResources({});
    // Both placeholders are there before the load, but only the one with id 9 carries a name the
    // model uses. The load gives its id to the real image and drops the one with id 4, so a single
    // sub-resource is left.
    for (auto [id, name] : {std::pair{4, std::string("elsewhere.png")}, std::pair{9, texture}}) {
        auto* placeholder = new FXBase::DummyResource(nullptr);
        placeholder->SetId(id);
        placeholder->SetFilename(name);
        resource->AddSubResource(placeholder);
    }
    ASSERT_TRUE(resource->Load(model, &importer->GetOptions()));
    ASSERT_EQ(resource->GetNumSubResources(), 1);
    EXPECT_EQ(resource->GetSubResource(0)->GetId(), 9); // the placeholder's
    EXPECT_EQ(textureName(0), texture);

    // Loading again over real sub-resources gives a fresh id above them.
    ASSERT_TRUE(resource->Load(model, &importer->GetOptions()));
    ASSERT_EQ(resource->GetNumSubResources(), 1);
    // The sub-resource from the load before was a real image with id 9, not a placeholder, so its
    // id is not taken over. The new one is the highest id plus one, 9 + 1 = 10.
    EXPECT_EQ(resource->GetSubResource(0)->GetId(), 10);

    // A texture that does not load gets no image, and the next one the next id.
    resource->ReplaceSubResources({});
    FwdFX::SubResourceRebuild rebuild(resource);
    // The list was emptied before, so ids start again at 1. The texture that fails to load uses
    // none up, and the second name gets 1 rather than 2.
    FwdFX::AddTextureSubResources(rebuild, resource->GetLoaderHandler(), {"no-such-texture.png", texture});
    // The result is looked at only after Finish, which closes the rebuild.
    rebuild.Finish();
    ASSERT_EQ(resource->GetNumSubResources(), 1);
    EXPECT_EQ(resource->GetSubResource(0)->GetId(), 1);
    EXPECT_EQ(textureName(0), texture);
    resource->Release();
    importer->Release();
}

// One layer made in memory with the given points and polygons.
TessarineResource::Object* MadeObject(Handler& handler, const std::vector<std::array<float, 3>>& points,
                                      const std::vector<std::vector<int32_t>>& polygons)
{
    // The caller gets a reference and has to release it. The cast below relies on this handler
    // making layers of the renderer's own class.
    TessarineResource::Object* object = handler.CreateObject();
    auto* layer = static_cast<Fwd::ObjectLayer*>(handler.CreateObjectLayer(object));
    layer->m_pointSkin.resize(points.size());
    for (size_t i = 0; i < points.size(); ++i) {
        // SetDefaults gives the rest of the vertex its values. It comes first because the copy
        // after it sets only the position, three floats or 12 bytes.
        layer->m_pointSkin[i].SetDefaults();
        std::memcpy(layer->m_pointSkin[i].m_position, points[i].data(), 12);
    }
    // Without polygons the layer gets no polygon data at all, which is not the same as data with
    // an empty list. The first case of the header export depends on this.
    if (!polygons.empty()) {
        auto data = std::make_unique<TessarineResource::LayerPolygonData>();
        for (const auto& polygon : polygons) {
            // A polygon is stored as its number of corners and the place of its first index in the
            // shared list. It is added before its indices, while the list's size is still that
            // place: polygons of 3, 1, 2 and 4 corners start at 0, 3, 4 and 6.
            data->m_polygons.push_back({int32_t(polygon.size()), nullptr, uint32_t(data->m_pointIndices.size())});
            data->m_pointIndices.insert(data->m_pointIndices.end(), polygon.begin(), polygon.end());
        }
        layer->SetPolygonData(std::move(data));
    }
    object->AddLayer(layer);
    return object;
}

TEST_F(ObjectResourceGpuTest, TheHeaderExportWritesTheFirstLayerAndSkipsPolygonsWithoutATriangle)
{
    Handler* handler = Handler::Acquire();
    struct Case {
        const char* what;
        std::vector<std::array<float, 3>> points;
        std::vector<std::vector<int32_t>> polygons;
        // Each vertex is written as x and y only, so four points make 8 floats. A polygon gives
        // one triangle from its first three corners: {0, 1, 2} and {1, 3, 2, 0} give 6 indices,
        // the latter as 1, 3, 2. The point and the line give none, and if nothing is left the
        // index array is not written at all.
        std::string expected;
    } cases[] = {
        {"one vertex, no polygons",
         {{1, 2, 0}},
         {},
         "static const uint32 NumVertices = 1;\r\nstatic const float vertices[2] = {\r\n1.000000, 2.000000\r\n};\r\n"},
        {"a point and a line among triangles",
         {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}},
         {{0, 1, 2}, {3}, {1, 3}, {1, 3, 2, 0}},
         "static const uint32 NumVertices = 4;\r\nstatic const float vertices[8] = {\r\n"
         "0.000000, 0.000000,\r\n1.000000, 0.000000,\r\n0.000000, 1.000000,\r\n1.000000, 1.000000\r\n};\r\n"
         "static const uint32 NumIndices = 6;\r\nstatic const uint32 Indices[6] = {\r\n0, 1, 2,\r\n1, 3, 2\r\n};\r\n"},
        {"only a line: no index array",
         {{0, 0, 0}, {1, 0, 0}},
         {{0, 1}},
         "static const uint32 NumVertices = 2;\r\nstatic const float vertices[4] = {\r\n"
         "0.000000, 0.000000,\r\n1.000000, 0.000000\r\n};\r\n"},
    };
    TempFolder folder;
    for (const Case& c : cases) {
        auto* resource = new FwdObjectResource(nullptr);
        TessarineResource::Object* object = MadeObject(*handler, c.points, c.polygons);
        ASSERT_TRUE(resource->LoadFromObject("made", object));
        object->Release(); // the handler's entry holds it
        const std::string path = folder.Disk("out.h");
        EXPECT_TRUE(resource->ExportHeader(path)) << c.what;
        // Opened as binary so that the \r\n line ends reach the comparison as they were written.
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        EXPECT_EQ(text.str(), c.expected) << c.what;
        resource->Release();
    }
    // No object: nothing written, no file made.
    auto* empty = new FwdObjectResource(nullptr);
    EXPECT_FALSE(empty->ExportHeader(folder.Disk("none.h")));
    EXPECT_FALSE(folder.Exists("none.h"));
    empty->Release();
    // The handler is held for the whole test so that its entries can be counted at the end. Zero
    // shows that each resource gave up its object when it was released, although they used the
    // same name "made".
    EXPECT_EQ(handler->GetObjectEntryCount(), 0u);
    handler->Release();
}

TEST_F(ObjectResourceGpuTest, TheHeaderActionAsksTheHostForItsPath)
{
    // Stands in for the host's dialogs. An empty target plays the user who cancels; any other is
    // returned as the chosen path. What the resource asked for is kept in seen.
    struct Dialog : FXBase::FileDialog {
        bool ShowOpen(void*, const std::string&, const std::string&, const std::string&, std::string&) override
        {
            return false;
        }
        bool ShowSave(void*, const std::string& filter, const std::string& title, const std::string& extension,
                      std::string& path) override
        {
            // The filter may hold null characters between its parts. Going through c_str() keeps
            // only the text before the first one.
            seen = title + "|" + extension + "|" + std::string(filter.c_str());
            path = target;
            return !target.empty();
        }
        std::string target, seen;
    } provider;
    TempFolder folder;
    Handler* handler = Handler::Acquire();
    auto* resource = new FwdObjectResource(nullptr);
    TessarineResource::Object* object = MadeObject(*handler, {{1, 2, 0}}, {});
    resource->LoadFromObject("made", object);
    object->Release();
    std::vector<FXBase::ResourceAction> actions;
    resource->ListActions(actions);
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_EQ(actions[0].m_name, "Export Header");
    EXPECT_EQ(actions[0].m_flags, 1);

    resource->RunAction("Export Header", nullptr); // no host: nothing
    FXBase::FileDialog::Set(&provider);
    resource->RunAction("Export Header", nullptr); // cancelled
    // The target is set before the wrong action name is tried. The missing file is then down to
    // the name "Export", which must match in full, and not to a cancelled dialog.
    provider.target = folder.Disk("chosen.h");
    resource->RunAction("Export", nullptr);
    EXPECT_FALSE(folder.Exists("chosen.h"));
    resource->RunAction("Export Header", nullptr);
    // The provider is a local object, so it is taken out again before it goes out of scope.
    FXBase::FileDialog::Set(nullptr);
    EXPECT_TRUE(folder.Exists("chosen.h"));
    EXPECT_EQ(provider.seen, "Export Header|h|Header Files (*.h)");
    resource->Release();
    handler->Release();
}

TEST_F(ObjectResourceGpuTest, ConfigureNodePointsAnObjectNodeAtTheResource)
{
    // No file is needed: ConfigureNode only has to pass on the resource's id, and a resource
    // without an object has one too.
    LoadFwdObject* importer = Importer({});
    FXBase::Resource* resource = nullptr;
    ASSERT_TRUE(importer->CreateResource(&resource));
    resource->SetId(5);
    auto* parent = new FXBase::DummyResource(nullptr);
    parent->SetId(3);

    FXBase::Node* created = m_document->GetFactoryManager()->CreateEffect(FwdObjectNode::kClassId);
    auto* node = dynamic_cast<FwdObjectNode*>(created);
    ASSERT_NE(node, nullptr);
    // A layer index other than 1, so that the check below shows that ConfigureNode sets it back to
    // the first layer.
    FXBase::SetNodePropertyText(node, "Attributes", "Layer Index", "4");
    resource->ConfigureNode(node);
    EXPECT_EQ(node->FindProperty("Attributes", "Object")->GetValueText(), "5");
    EXPECT_EQ(node->FindProperty("Attributes", "Layer Index")->GetValueText(), "1");
    resource->SetParent(parent); // a sub-resource: (id << 16) | parent id
    resource->ConfigureNode(node);
    // Both ids fit into one number: 5 << 16 is 327680, and with the parent's 3 the text is
    // "327683".
    EXPECT_EQ(node->FindProperty("Attributes", "Object")->GetValueText(), std::to_string((5 << 16) | 3));
    // The parent is taken off before it is released, so the resource is not left pointing at it.
    resource->SetParent(nullptr);
    parent->Release();
    created->Release();

    // A node of another class is left alone.
    FXBase::Node* other = m_document->GetFactoryManager()->CreateEffect("7EA4164D-A7A7-4724-9179-75CDB318A845");
    ASSERT_NE(other, nullptr);
    resource->ConfigureNode(other);
    // Null means that the property was not added either, not just that it has no value.
    EXPECT_EQ(other->FindProperty("Attributes", "Object"), nullptr);
    other->Release();
    resource->Release();
    importer->Release();
}

TEST_F(ObjectResourceGpuTest, TheOpenDialogTurnsOnFlipsByExtensionBeforeTheOptionsAreShown)
{
    struct Dialog : FXBase::FileDialog {
        bool ShowOpen(void*, const std::string&, const std::string&, const std::string&, std::string& path) override
        {
            path = chosen;
            return true;
        }
        std::string chosen;
    } dialog;
    struct Options : FXBase::ObjectImportOptionsCallback {
        // The record is copied before it is changed, so seen holds what the importer had set up
        // for the chosen file. The change to 2 is made whatever the answer is, so that the
        // write-back can be checked for a refusal too.
        int32_t OnImportOptions(FXBase::ResourceImporter*, TessarineResource::ObjectImportProperties* o, int32_t) override
        {
            seen = *o;
            o->m_tangentUvChannel = 2;
            return answer;
        }
        TessarineResource::ObjectImportProperties seen;
        int32_t answer = 1;
    } options;
    FXBase::FileDialog::Set(&dialog);
    struct Case {
        // Only .obj turns on the Z flip and only .c4d the UV flip; A.OBJ shows that case does not
        // matter. The .lwo row is the one where the options are refused.
        const char* file;
        uint32_t flipUVs, flipZ;
        int32_t answer;
    } cases[] = {{"C:\\models\\A.OBJ", 0, 1, 1},
                 {"C:\\models\\a.fbx", 0, 0, 1},
                 {"C:\\models\\a.c4d", 1, 0, 1},
                 {"C:\\models\\a.lwo", 0, 0, 0}};
    for (const Case& c : cases) {
        // The flips are written into the importer's properties, so each row needs a new importer
        // or it would start with those of the row before.
        LoadFwdObject* importer = Importer({});
        dialog.chosen = c.file;
        options.answer = c.answer;
        // The file dialog accepts in each row, so the result depends on the answer to the options
        // alone.
        EXPECT_EQ(importer->ShowOpenDialog(nullptr, nullptr, &options), c.answer == 1) << c.file;
        EXPECT_EQ(options.seen.m_flipUVs, c.flipUVs) << c.file;
        EXPECT_EQ(options.seen.m_flipZAxis, c.flipZ) << c.file;
        // Whatever the answer, the record is written back.
        EXPECT_EQ(importer->FindProperty("", "Tangent Uv Channel")->GetValueText(), "2") << c.file;
        EXPECT_EQ(importer->FindProperty("", "Flip UVs")->GetValueText(), std::to_string(c.flipUVs)) << c.file;
        // The file name is kept even when the options were refused and the call returned false.
        EXPECT_EQ(importer->GetFilenameProperty(), c.file);
        importer->Release();
    }
    FXBase::FileDialog::Set(nullptr);
}

TEST_F(ObjectResourceGpuTest, TheNodeDescribesItsObjectAndOffersItsLayers)
{
    FXBase::Document& document = *NewDocument();
    ASSERT_TRUE(Parse(document, ObjectDocument(kModels + "OBJ/box.obj")));
    FwdObjectNode* node = ObjectNode(document);
    ASSERT_NE(node, nullptr);
    const Fwd::ObjectLayer* layer = node->GetObjectNode().GetCurrentLayer();
    ASSERT_NE(layer, nullptr);
    // A layer without a name is shown by its number, which counts from 1.
    const std::string layerText = layer->m_name.empty() ? "1" : layer->m_name;
    // The object's part of the text is the file name without folder and extension, so box.obj
    // gives "box".
    EXPECT_EQ(node->GetDescription(), layerText + ", box");
    node->SetName("Crate");
    // With a name on the node, the description starts with the separator but does not repeat the
    // name, leaving that to whoever shows both.
    EXPECT_EQ(node->GetDescription(), " : " + layerText + ", box");

    FXBase::PropertyRequest list(FXBase::PropertyRequest::REQUEST_LIST_ENTRIES,
                                 node->FindProperty("Attributes", "Layer Index"));
    ASSERT_TRUE(node->DescribeProperty(list));
    ASSERT_EQ(list.m_listEntries.size(), 2u);
    EXPECT_EQ(list.m_listEntries[0].m_value, 1);
    EXPECT_EQ(list.m_listEntries[0].m_displayText,
              "1 : " + (layer->m_name.empty() ? std::string("<unnamed>") : layer->m_name));
    EXPECT_EQ(list.m_listEntries[1].m_value, 0);
    EXPECT_EQ(list.m_listEntries[1].m_displayText, "<none>");

    // Without an object: "Null Object" and 64 unnamed layers.
    FXBase::Node* created = document.GetFactoryManager()->CreateEffect(FwdObjectNode::kClassId);
    auto* bare = dynamic_cast<FwdObjectNode*>(created);
    ASSERT_NE(bare, nullptr);
    // The name is cleared explicitly because the text depends on it: an unnamed node without an
    // object says "Null Object", a named one says nothing.
    bare->SetName("");
    EXPECT_EQ(bare->GetDescription(), "Null Object");
    bare->SetName("Named");
    EXPECT_EQ(bare->GetDescription(), "");
    FXBase::PropertyRequest none(FXBase::PropertyRequest::REQUEST_LIST_ENTRIES,
                                 bare->FindProperty("Attributes", "Collision Layer Index"));
    ASSERT_TRUE(bare->DescribeProperty(none));
    ASSERT_EQ(none.m_listEntries.size(), 65u);
    EXPECT_EQ(none.m_listEntries[63].m_displayText, "64 : <unnamed>");
    EXPECT_EQ(none.m_listEntries[64].m_displayText, "<none>");
    FXBase::PropertyRequest types(FXBase::PropertyRequest::REQUEST_RESOURCE_TYPES,
                                  bare->FindProperty("Attributes", "Object"));
    ASSERT_TRUE(bare->DescribeProperty(types));
    EXPECT_EQ(types.m_allowedResourceTypes, std::vector<std::string>{FXBase::BaseObjectResource::kTypeId});
    EXPECT_EQ(bare->GetColour(), 0xCCAA99); // the catalogue's
    created->Release();
}

TEST_F(ObjectResourceGpuTest, AChangedObjectOrLayerReattachesOnlyOnceActivated)
{
    FXBase::Document& document = *NewDocument();
    ASSERT_TRUE(Parse(document, ObjectDocument(kModels + "OBJ/box.obj")));
    FwdObjectNode* node = ObjectNode(document);
    ASSERT_NE(node, nullptr);
    ASSERT_NE(node->GetObjectNode().GetObject(), nullptr);
    // The changes below are expected to take effect at once, which holds only for an activated
    // node.
    ASSERT_TRUE(node->IsActivated()); // the layer activated its nodes
    // Unset: the run-time node lets go of the object at once.
    FXBase::SetNodePropertyText(node, "Attributes", "Object", "0");
    EXPECT_EQ(node->GetObjectNode().GetObject(), nullptr);
    FXBase::SetNodePropertyText(node, "Attributes", "Object", "1");
    EXPECT_NE(node->GetObjectNode().GetObject(), nullptr);
    // A material's settings survive the object being attached again.
    FXBase::PropertyGroup* materials = node->FindGroup("Materials");
    ASSERT_NE(materials, nullptr);
    ASSERT_EQ(node->GetNumMaterialOverlays(), 1);
    FXBase::PropertyGroup* overlay = materials->GetNumGroups() > 0 ? materials->GetGroup(0) : nullptr;
    ASSERT_NE(overlay, nullptr);
    ASSERT_NE(overlay->FindProperty("Brightness"), nullptr);
    // The value is set on the overlay's property directly and so exists only in the node's group,
    // not in the object's material. It has to be carried over when the groups are built again.
    overlay->FindProperty("Brightness")->FromText("0.25");
    FXBase::SetNodePropertyText(node, "Attributes", "Layer Index", "1");
    // The object was attached again by the line above, so the group is looked up anew and the
    // earlier materials and overlay pointers are no longer used.
    materials = node->FindGroup("Materials");
    ASSERT_NE(materials, nullptr);
    ASSERT_EQ(materials->GetNumGroups(), 1);
    // The number is written with six decimals, so the "0.25" set before reads as "0.250000".
    EXPECT_EQ(materials->GetGroup(0)->FindProperty("Brightness")->GetValueText(), "0.250000");
    // Without an object there are no material groups.
    FXBase::SetNodePropertyText(node, "Attributes", "Object", "0");
    // The group itself is gone, not merely empty. The object is put back afterwards so that the
    // reload has materials to work on.
    EXPECT_EQ(node->FindGroup("Materials"), nullptr);
    FXBase::SetNodePropertyText(node, "Attributes", "Object", "1");
    // Reload Materials is a one-shot switch.
    FXBase::SetNodePropertyText(node, "Attributes", "Reload Materials From LWO", "1");
    EXPECT_EQ(node->FindProperty("Attributes", "Reload Materials From LWO")->GetValueText(), "0");
}

} // namespace

namespace {

TEST_F(ObjectResourceGpuTest, TheExportWritesTheObjectBesideTheDocumentButNeverOutsideIt)
{
    TempFolder folder;
    // The folder of this file is the root the export writes below, so the name must be set before
    // GetExportFiles.
    m_document->SetFileName(folder.Disk("project.script"));
    const std::string clean = kModels + "OBJ/box.obj";
    // Leads to the same file on disk as the path above, so the two cases differ only in the ".."
    // within the text.
    const std::string climbing = kModels + "OBJ/../OBJ/box.obj";
    // The target folder exists for both cases, so the refused one cannot pass merely because there
    // was nowhere to write.
    std::filesystem::create_directories(folder.Disk("usr/share/assimp/models/OBJ"));
    struct Case {
        std::string model;
        std::string listed;
        bool written;
    } cases[] = {
        {climbing, climbing, false}, // a ".." piece: the source goes as it is
        {clean, "/usr/share/assimp/models/OBJ/box.dob", true},
    };
    for (const Case& c : cases) {
        // Any earlier output is removed, so a file found afterwards comes from this round. The
        // case that writes is the last one, and its file is read back after the loop.
        std::filesystem::remove(folder.Disk("usr/share/assimp/models/OBJ/box.dob"));
        LoadFwdObject* importer = Importer({{"Filename", c.model}});
        FXBase::Resource* resource = nullptr;
        ASSERT_TRUE(importer->CreateResource(&resource)) << c.model;
        std::vector<std::string> files;
        LogCapture log(true);
        importer->GetExportFiles(files);
        ASSERT_FALSE(files.empty());
        EXPECT_EQ(files[0], c.listed);
        EXPECT_EQ(folder.Exists("usr/share/assimp/models/OBJ/box.dob"), c.written) << c.model;
        // The refusal must be logged exactly when nothing is written, so neither a silent refusal
        // nor a needless message gets through.
        EXPECT_EQ(log.Contains("path refused"), !c.written) << log.Output();
        resource->Release();
        importer->Release();
    }
    // The written object reads back with the same layer.
    Handler* handler = Handler::Acquire();
    TessarineResource::Object* object = handler->CreateObject();
    EXPECT_TRUE(object->LoadDOB(folder.Disk("usr/share/assimp/models/OBJ/box.dob"), handler));
    ASSERT_EQ(object->m_layers.size(), 1u);
    // The box has eight corners, and the count shows that points were not split or merged on the
    // way through the file.
    EXPECT_EQ(object->m_layers[0]->m_pointSkin.size(), 8u);
    object->Release();
    handler->Release();
}

} // namespace
