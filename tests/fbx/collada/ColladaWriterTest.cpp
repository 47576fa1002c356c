// The COLLADA writer's frame, node pass and helpers: the caller's scene after a write, ids of objects that share a
// name, numbers, transforms, the asset, the checked save, file URIs, images and parameters, the orientation pass;
// and the FBX file object renamer and the external file collector.
#include "sdk/fbx/collada/ColladaText.h"
#include "sdk/fbx/collada/FbxFileWriterCollada.h"
#include "sdk/fbx/core/FbxDataTypes.h"
#include "sdk/fbx/core/FbxFormatRegistry.h"
#include "sdk/fbx/io/FbxImporter.h"
#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/core/FbxMatrix4x4.h"
#include "sdk/fbx/core/FbxObjectProperty.h"
#include "sdk/fbx/core/FbxPathTools.h"
#include "sdk/fbx/writer/FbxExporter.h"
#include "sdk/fbx/io/FbxIOSettings.h"
#include "sdk/fbx/core/FbxXRefResolver.h"
#include "sdk/fbx/scene/FbxAnimLayer.h"
#include "sdk/fbx/animation/FbxAnimStack.h"
#include "sdk/fbx/scene/FbxCamera.h"
#include "sdk/fbx/scene/FbxCollection.h"
#include "sdk/fbx/scene/FbxDisplayLayer.h"
#include "sdk/fbx/scene/FbxGlobalSettings.h"
#include "sdk/fbx/scene/FbxLight.h"
#include "sdk/fbx/scene/FbxNameClash.h"
#include "sdk/fbx/scene/FbxNode.h"
#include "sdk/fbx/scene/FbxRenamingStrategyFbx6.h"
#include "sdk/fbx/scene/FbxScene.h"
#include "sdk/fbx/scene/FbxSkeleton.h"
#include "sdk/fbx/geometry/FbxMesh.h"
#include "sdk/fbx/shading/FbxSurfaceLambert.h"
#include "sdk/fbx/shading/FbxFileTexture.h"
#include "sdk/fbx/writer/support/FbxExternalFileCollector.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>

#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

using namespace Tessarine::fbx;

namespace ColladaWriterTesting {

// A written document and XPath queries on it, the COLLADA namespace bound to "c".
class WrittenDae {
public:
    // XML_PARSE_NONET keeps libxml2 from fetching anything over the network. If the file can't be
    // parsed, both pointers stay null and the queries return empty results, so a test that needs a
    // clear failure should check Loaded() first.
    explicit WrittenDae(const std::string& path)
    {
        doc = xmlReadFile(path.c_str(), nullptr, XML_PARSE_NONET);
        if (doc != nullptr) {
            context = xmlXPathNewContext(doc);
            xmlXPathRegisterNs(context, BAD_CAST "c", BAD_CAST FbxFileWriterCollada::kColladaNamespace);
        }
    }
    // The context refers to the document, so it is freed first.
    ~WrittenDae()
    {
        if (context != nullptr) xmlXPathFreeContext(context);
        if (doc != nullptr) xmlFreeDoc(doc);
    }
    // The object owns two raw libxml2 pointers. A copy would free the same document a second time.
    WrittenDae(const WrittenDae&) = delete;
    WrittenDae& operator=(const WrittenDae&) = delete;

    bool Loaded() const { return doc != nullptr; }
    // The returned nodes belong to the document, so they may be used only while this object lives.
    // An invalid expression and one without matches both give an empty vector.
    std::vector<xmlNodePtr> All(const std::string& path) const
    {
        std::vector<xmlNodePtr> out;
        if (context == nullptr) return out;
        xmlXPathObjectPtr result = xmlXPathEvalExpression(BAD_CAST path.c_str(), context);
        if (result != nullptr && result->nodesetval != nullptr) {
            for (int i = 0; i < result->nodesetval->nodeNr; ++i) out.push_back(result->nodesetval->nodeTab[i]);
        }
        // This frees the result and its node array but not the document's nodes, which is why the
        // pointers copied into the vector stay usable. Null is accepted.
        xmlXPathFreeObject(result);
        return out;
    }
    // The string value of the expression ("" when nothing matches).
    std::string Text(const std::string& path) const
    {
        if (context == nullptr) return "";
        // Wrapping the path in string() makes XPath return the text of the first match in document
        // order. Several matches therefore look like one, so tests that care about the number use
        // All().size().
        xmlXPathObjectPtr result = xmlXPathEvalExpression(BAD_CAST("string(" + path + ")").c_str(), context);
        std::string text = result != nullptr && result->stringval != nullptr ? (const char*)result->stringval : "";
        xmlXPathFreeObject(result);
        return text;
    }
    static std::string Name(xmlNodePtr element) { return element ? (const char*)element->name : ""; }
    static std::string Attr(xmlNodePtr element, const char* name)
    {
        // xmlGetProp returns an allocated copy that the caller must free, or null if the attribute
        // is absent. An absent attribute and an empty one both come back as "".
        xmlChar* value = xmlGetProp(element, BAD_CAST name);
        std::string text = value ? (const char*)value : "";
        xmlFree(value);
        return text;
    }
    static std::string Content(xmlNodePtr element)
    {
        xmlChar* value = xmlNodeGetContent(element);
        std::string text = value ? (const char*)value : "";
        xmlFree(value);
        return text;
    }
    // Every "id" of the document is unique and every "#..." url and target names one of them.
    void ExpectIdsUniqueAndUrlsResolve() const
    {
        // A multiset keeps duplicates, so count() can tell a repeated id from a single one. A
        // plain set would hide the very error looked for.
        std::multiset<std::string> ids;
        for (xmlNodePtr element : All("//*[@id]")) ids.insert(Attr(element, "id"));
        for (const std::string& id : ids) EXPECT_EQ(ids.count(id), 1u) << "id " << id;
        for (const char* attribute : {"url", "target", "source"}) {
            // Only values starting with '#' are references into this document. Others, such as an
            // attribute holding a file address, are passed over.
            for (xmlNodePtr element : All(std::string("//*[starts-with(@") + attribute + ", '#')]")) {
                // "#Cube" becomes "Cube" before the lookup. A count of 0 is a dangling reference
                // and a count of 2 an ambiguous one; both fail.
                const std::string reference = Attr(element, attribute).substr(1);
                EXPECT_EQ(ids.count(reference), 1u) << attribute << " #" << reference;
            }
        }
    }

    xmlDocPtr doc = nullptr;
    xmlXPathContextPtr context = nullptr;
};

// The file is opened in binary mode and the bytes are appended with their count, so zero bytes
// survive. That matters for the binary FBX file searched below. A file that can't be opened gives
// an empty string.
std::string ReadFile(const std::string& path)
{
    TessTest::TempFolder unused;
    FILE* file = std::fopen(path.c_str(), "rb");
    std::string bytes;
    if (file == nullptr) return bytes;
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) bytes.append(buffer, n);
    std::fclose(file);
    return bytes;
}

FbxVec4d V(double x, double y, double z) { return FbxVec4d(x, y, z); }

// Each test gets its own manager and settings, so options changed through SetBool don't reach the
// next test. Many tests never destroy their scenes and leave them to the manager, which TearDown
// destroys.
class ColladaWriterFrame : public ::testing::Test {
protected:
    void SetUp() override
    {
        manager = FbxManager::Create();
        settings = FbxIOSettings::Create(manager, "IOSRoot");
        FillColladaWriterSettings(*settings);
    }
    void TearDown() override { manager->Destroy(); }

    // A null parent means the scene's root node, so the returned node is always linked into the
    // hierarchy.
    FbxNode* AddNode(FbxScene* scene, FbxNode* parent, const char* name)
    {
        FbxNode* node = FbxNode::CreateIn(scene, name);
        (parent ? parent : scene->GetRootNode())->AddChild(node);
        return node;
    }

    // Writes through the exporter ("dae" found by the extension) with a fixed time stamp unless told otherwise.
    bool Export(FbxObject* document, const std::string& path, std::string* message = nullptr,
                const char* stamp = "2026-12-17T20:00:00Z")
    {
        FbxExporter* exporter = FbxExporter::Create(manager, "");
        const int dae = manager->GetFormatRegistry()->FindWriterByExtension("dae");
        // The writer is chosen by its index, not by the name of the path. That lets the failure
        // test pass a path without an extension.
        bool ok = exporter->OpenFile(path.c_str(), dae, settings);
        if (ok) {
            // The time stamp can be set only between OpenFile, after which the exporter has its
            // writer, and Export, which uses it. The cast is needed because the exporter hands out
            // a general writer type.
            auto* writer = dynamic_cast<FbxFileWriterCollada*>(exporter->Writer());
            EXPECT_NE(writer, nullptr);
            if (writer != nullptr) writer->SetTimeStamp(stamp);
            ok = exporter->Export(document);
        }
        // The message is copied before Destroy, since the status belongs to the exporter. It is
        // filled in after a failed OpenFile as well as after a failed Export.
        if (message) *message = exporter->GetStatus().GetMessage();
        exporter->Destroy();
        return ok;
    }

    // The same settings serve reading and writing. The importer is destroyed before the scene is
    // returned, so callers hold only the scene. On failure they get null, and the partly read
    // scene stays with the manager.
    FbxScene* Import(const std::string& path)
    {
        FbxImporter* importer = FbxImporter::Create(manager, "");
        FbxScene* scene = FbxScene::Create(manager, "Read");
        const bool ok = importer->OpenFile(path.c_str(), -1, settings) && importer->ImportInto(scene);
        importer->Destroy();
        return ok ? scene : nullptr;
    }

    // In a void helper ASSERT_TRUE leaves just the helper: a rejected option is recorded as a
    // failure, but the calling test carries on.
    void SetBool(const char* option, bool value) { ASSERT_TRUE(settings->SetBoolOption(option, value)); }

    FbxManager* manager = nullptr;
    FbxIOSettings* settings = nullptr;
    TessTest::TempFolder folder;
};

// What a caller can see of a scene: every object's class and name, node transforms, pivots and attributes.
std::string Snapshot(FbxScene* scene)
{
    std::string out = std::string("scene '") + scene->GetName() + "'\n";
    const FbxObjectProperty& root = scene->RootProperty();
    // Objects are listed in the order of their connections to the scene, so an object added,
    // removed or moved to another place changes the text, not just a renamed one.
    for (int32_t i = 0; i < root.GetSrcObjectCount(); ++i) {
        FbxObject* object = root.GetSrcObject(i);
        out += std::string(object->GetClassId().GetName()) + " '" + object->GetName() + "'";
        if (object->Is(FbxNode::StaticClassId())) {
            auto* node = static_cast<FbxNode*>(object);
            double t[3], r[3];
            node->LclTranslation.Get(t);
            node->LclRotation.Get(r);
            const FbxVec4d post = node->PivotPostRotation(0);
            const FbxVec4d pre = node->PivotPreRotation(0);
            const FbxVec4d pivot = node->PivotRotationPivot(0);
            int32_t state = -1;
            // The pivot state is recorded beside the pivot values, because a write could leave the
            // numbers alone and still switch the pivots on or off.
            node->GetPivotState(0, state);
            char text[512];
            // %g prints six significant digits, so the snapshot shows changes such as the 90
            // degree turn of a camera but not differences in the last bits. Output beyond the
            // buffer would be cut, not overrun.
            std::snprintf(text, sizeof text, " t %g %g %g r %g %g %g pre %g %g %g post %g %g %g pivot %g %g %g state %d",
                          t[0], t[1], t[2], r[0], r[1], r[2], pre.x, pre.y, pre.z, post.x, post.y, post.z, pivot.x,
                          pivot.y, pivot.z, int(state));
            out += text;
            out += std::string(" attr ") + (node->GetNodeAttribute() ? node->GetNodeAttribute()->GetName() : "-");
            out += " children " + std::to_string(node->GetChildCount());
        }
        out += "\n";
    }
    return out;
}

} // namespace ColladaWriterTesting

using namespace ColladaWriterTesting;

// The export works on a clone: names, pivots, post-rotations, attributes and the objects of the caller's scene are
// the same afterwards (no stand-in stack, no renamed objects, no +90 on camera and light post-rotations), and a
// second write of the same scene gives the same bytes.
TEST_F(ColladaWriterFrame, CallerSceneUnchangedAndWritesRepeat)
{
    // The scene has no name on purpose: the visual scene then gets the id "dummy", which is
    // checked below.
    FbxScene* scene = FbxScene::Create(manager, "");
    FbxNode* body = AddNode(scene, nullptr, "my body:part");
    body->AssignPivotRotationPivot(0, V(1, 2, 3));
    body->SetPreRotation(0, V(10, 0, 0));
    const double t[3] = {1, 2, 3};
    body->LclTranslation.Set(t);
    FbxNode* cameraNode = AddNode(scene, body, "Cam");
    cameraNode->SetNodeAttribute(FbxCamera::CreateIn(scene, "CamShape"));
    // A camera and a directional light are present because the orientation pass turns both. Run on
    // the caller's scene, it would change 20 to 110 here and the snapshot would differ.
    cameraNode->AssignPivotPostRotation(0, V(10, 20, 30));
    FbxNode* sunNode = AddNode(scene, nullptr, "Sun");
    auto* sun = FbxLight::CreateIn(scene, "SunShape");
    sun->LightType.Set(1);
    sunNode->SetNodeAttribute(sun);
    AddNode(scene, nullptr, "Scene");
    // A quad mesh with a material and a textured diffuse layer: the write triangulates and moves materials.
    FbxMesh* mesh = FbxMesh::CreateIn(scene, "QuadShape");
    mesh->InitControlPoints(4);
    // The bits of i give the corners: 0 is (0,0), 1 is (1,0), 2 is (0,1) and 3 is (1,1). The
    // polygon therefore visits 0, 1, 3, 2 to go round the square; 0, 1, 2, 3 would cross itself.
    for (int32_t i = 0; i < 4; ++i) mesh->SetControlPointAt(V(i & 1, i >> 1, 0), i);
    mesh->BeginPolygon(-1, -1, -1, false);
    for (int32_t point : {0, 1, 3, 2}) mesh->AddPolygon(point);
    mesh->EndPolygon();
    if (mesh->GetLayerCount() == 0) mesh->CreateLayer();
    FbxNode* quad = AddNode(scene, body, "Quad");
    quad->SetNodeAttribute(mesh);
    quad->AttachMaterial(FbxSurfaceLambert::CreateIn(scene, "Clay"));
    // The snapshot is taken once, before both transform forms, so the second round also shows that
    // nothing was left behind by the first.
    const std::string before = Snapshot(scene);

    for (bool singleMatrix : {true, false}) {
        SetBool(FbxFileWriterCollada::kOptionSingleMatrix, singleMatrix);
        const std::string first = folder.Disk(singleMatrix ? "m1.dae" : "d1.dae");
        const std::string second = folder.Disk(singleMatrix ? "m2.dae" : "d2.dae");
        std::string message;
        ASSERT_TRUE(Export(scene, first, &message)) << message;
        ASSERT_TRUE(Export(scene, second));
        EXPECT_EQ(Snapshot(scene), before) << "single matrix " << singleMatrix;
        // The snapshot holds the attribute's name but neither its identity nor its polygons. These
        // three checks cover that: the same mesh, still one polygon, still four corners although
        // the file may hold triangles.
        EXPECT_EQ(quad->GetNodeAttribute(), mesh);
        EXPECT_EQ(mesh->GetPolygonCount(), 1);
        EXPECT_EQ(mesh->PolygonSize(0), 4);
        // The bytes can match only because Export sets a fixed time stamp; with the clock, two
        // writes could differ in the asset.
        EXPECT_EQ(ReadFile(first), ReadFile(second));
        WrittenDae dae(first);
        EXPECT_EQ(dae.Text("//c:visual_scene/@id"), "dummy");
        EXPECT_EQ(dae.All("//c:library_geometries/c:geometry").size(), 1u);
        dae.ExpectIdsUniqueAndUrlsResolve();
    }
}

// Objects sharing a name get distinct ids; every name is written as it is, and every url names an id.
TEST_F(ColladaWriterFrame, EqualNamesGetUniqueIds)
{
    FbxScene* scene = FbxScene::Create(manager, "Cube");
    FbxNode* a = AddNode(scene, nullptr, "Cube");
    FbxNode* b = AddNode(scene, a, "Cube");
    AddNode(scene, nullptr, "Cube");
    a->SetNodeAttribute(FbxSkeleton::CreateIn(scene, "Cube"));
    // The look-at target makes one node depend on another that shares its name, so a reference
    // built from the name alone could reach the wrong one.
    b->AssignLookAtTarget(a);
    FbxNode* pivoted = AddNode(scene, nullptr, "Cube-Pivot");
    // A geometric translation is written as an extra node named after its owner plus "-Pivot". The
    // owner is already called "Cube-Pivot", so the extra node becomes "Cube-Pivot-Pivot" and the
    // two must stay apart.
    pivoted->SetGeometricTranslation(0, V(0, 1, 0));
    AddNode(scene, nullptr, "2 bad names");
    // Decomposed transforms are needed because the checks below read translate and rotate
    // elements, which the single matrix form doesn't write.
    SetBool(FbxFileWriterCollada::kOptionSingleMatrix, false);
    const std::string path = folder.Disk("ids.dae");
    ASSERT_TRUE(Export(scene, path));
    WrittenDae dae(path);
    ASSERT_TRUE(dae.Loaded());
    dae.ExpectIdsUniqueAndUrlsResolve();
    EXPECT_EQ(dae.All("//c:node[@name='Cube']").size(), 3u);
    // Spaces become underscores and a leading digit gets one in front, as an XML id can't start
    // with a digit: "2 bad names" turns into "_2_bad_names".
    EXPECT_EQ(dae.Text("//c:node[@name='_2_bad_names']/@id"), "_2_bad_names");
    EXPECT_EQ(dae.Text("//c:visual_scene/@name"), "Cube");
    EXPECT_EQ(dae.Text("//c:node[@name='Cube-Pivot-Pivot']/c:translate"), "0 1 0");
    EXPECT_EQ(dae.Text("//c:node[@name='Cube-Pivot-Pivot']/c:rotate"), "0 0 0 0");

    // Our reader takes the names back from the file.
    FbxScene* read = Import(path);
    ASSERT_NE(read, nullptr);
    std::multiset<std::string> names;
    for (int32_t i = 0; i < read->RootProperty().GetSrcObjectCount(); ++i) {
        FbxObject* object = read->RootProperty().GetSrcObject(i);
        // The root node is left out, so the count below covers the nodes made by this test: the
        // three called "Cube".
        if (object->Is(FbxNode::StaticClassId()) && object != read->GetRootNode()) names.insert(object->GetName());
    }
    EXPECT_EQ(names.count("Cube"), 3u);
}

// Numbers are the shortest text that reads back to the same double: values far below 1e-6 and above 1e8 survive.
TEST_F(ColladaWriterFrame, NumbersRoundTrip)
{
    // With six fixed decimals 1e-7 would turn into 0, and with six significant digits
    // 123456789.125 would lose its end. The middle value, 0.1, has no exact binary form and shows
    // that the shortest text is chosen.
    const double values[3] = {1e-7, 0.1, 123456789.125};
    FbxScene* scene = FbxScene::Create(manager, "Numbers");
    FbxNode* node = AddNode(scene, nullptr, "N");
    node->LclTranslation.Set(values);
    for (bool singleMatrix : {false, true}) {
        SetBool(FbxFileWriterCollada::kOptionSingleMatrix, singleMatrix);
        const std::string path = folder.Disk("numbers.dae");
        ASSERT_TRUE(Export(scene, path));
        WrittenDae dae(path);
        const std::string text = singleMatrix ? dae.Text("//c:node[@name='N']/c:matrix")
                                              : dae.Text("//c:node[@name='N']/c:translate");
        std::vector<double> read;
        const char* at = text.c_str();
        // ParseDoubleText moves the pointer past the number it has read, so the loop walks through
        // the text and ends at the first position where no number can be read.
        for (double v; ParseDoubleText(at, v, &at);) read.push_back(v);
        if (singleMatrix) {
            ASSERT_EQ(read.size(), 16u) << text;
            // The matrix is written row by row with the translation in the last column, so x, y
            // and z stand at positions 3, 7 and 11 of the 16 numbers.
            EXPECT_EQ(read[3], values[0]);
            EXPECT_EQ(read[7], values[1]);
            EXPECT_EQ(read[11], values[2]);
        } else {
            EXPECT_EQ(text, "1e-07 0.1 123456789.125");
        }
    }
    // These are the spellings XML Schema gives for doubles; the C library's "nan" and "-inf" would
    // not be valid there.
    EXPECT_EQ(FbxFileWriterCollada::ToText(std::nan("")), "NaN");
    EXPECT_EQ(FbxFileWriterCollada::ToText(-HUGE_VAL), "-INF");
}

// The decomposed transform stack (single matrix off): which elements, in which order, with which texts.
TEST_F(ColladaWriterFrame, TransformElements)
{
    struct Case {
        const char* what;
        int order;
        FbxVec4d rotation;
        FbxVec4d pre;
        bool limitOnly;
        FbxVec4d pivot;
        FbxVec4d scale;
        const char* expected; // sid=text; ...
    };
    // COLLADA applies the elements of a node like a matrix product, the last one first. Order 1
    // lists Y, Z, X and so turns about X first, then Z, then Y. A pivot is a pair around the
    // rotation: move by (1,2,3), turn, move back by (-1,-2,-3).
    const Case cases[] = {
            {"order 0 writes only the non-zero angle", 0, V(0, 30, 0), V(0, 0, 0), false, V(0, 0, 0), V(1, 1, 1),
             "rotateY=0 1 0 30;"},
            {"order 5 writes all three", 5, V(0, 30, 0), V(0, 0, 0), false, V(0, 0, 0), V(1, 1, 1),
             "rotateX=1 0 0 0;rotateY=0 1 0 30;rotateZ=0 0 1 0;"},
            {"order 1", 1, V(1, 2, 3), V(0, 0, 0), false, V(0, 0, 0), V(1, 1, 1),
             "rotateY=0 1 0 2;rotateZ=0 0 1 3;rotateX=1 0 0 1;"},
            {"pre-rotation as joint orient", 0, V(0, 0, 0), V(10, 0, 0), false, V(0, 0, 0), V(1, 1, 1),
             "jointOrientX=1 0 0 10;"},
            {"pre-rotation ignored for limits only", 0, V(0, 0, 0), V(10, 0, 0), true, V(0, 0, 0), V(1, 1, 1), ""},
            {"rotation pivot and scale", 0, V(0, 0, 45), V(0, 0, 0), false, V(1, 2, 3), V(2, 2, 0.5),
             "rotatePivot=1 2 3;rotateZ=0 0 1 45;rotatePivotInverse=-1 -2 -3;scale=2 2 0.5;"},
    };
    SetBool(FbxFileWriterCollada::kOptionSingleMatrix, false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FbxScene* scene = FbxScene::Create(manager, "T");
        FbxNode* node = AddNode(scene, nullptr, "N");
        node->AssignPivotRotationOrder(0, c.order);
        const double r[3] = {c.rotation.x, c.rotation.y, c.rotation.z};
        node->LclRotation.Set(r);
        const double s[3] = {c.scale.x, c.scale.y, c.scale.z};
        node->LclScaling.Set(s);
        node->SetPreRotation(0, c.pre);
        // With this flag on, a pre-rotation of 10 degrees yields no jointOrient element, so the
        // expected text of that case is empty.
        node->SetRotationSpaceForLimitOnly(0, c.limitOnly);
        node->AssignPivotRotationPivot(0, c.pivot);
        const std::string path = folder.Disk("transform.dae");
        ASSERT_TRUE(Export(scene, path));
        WrittenDae dae(path);
        std::string got;
        // The query takes direct children with a sid in document order, so the joined string
        // checks the order of the elements as well as their texts. An element that is wrongly
        // added also shows.
        for (xmlNodePtr element : dae.All("//c:node[@name='N']/*[@sid]")) {
            got += WrittenDae::Attr(element, "sid") + "=" + WrittenDae::Content(element) + ";";
        }
        EXPECT_EQ(got, c.expected);
        scene->Destroy();
    }

    // Single matrix: one "matrix" per node, which our reader turns back into the same local transform.
    SetBool(FbxFileWriterCollada::kOptionSingleMatrix, true);
    FbxScene* scene = FbxScene::Create(manager, "M");
    FbxNode* parent = AddNode(scene, nullptr, "P");
    FbxNode* child = AddNode(scene, parent, "C");
    // The parent's quarter turn about Y takes the child's (0,0,5) to (5,0,0), and adding (1,2,3)
    // gives (6,2,3). A matrix written transposed, or with parent and child swapped, would land
    // elsewhere.
    const double pt[3] = {1, 2, 3}, pr[3] = {0, 90, 0}, ct[3] = {0, 0, 5}, cs[3] = {2, 2, 2};
    parent->LclTranslation.Set(pt);
    parent->LclRotation.Set(pr);
    child->LclTranslation.Set(ct);
    child->LclScaling.Set(cs);
    const std::string path = folder.Disk("matrix.dae");
    ASSERT_TRUE(Export(scene, path));
    WrittenDae dae(path);
    EXPECT_EQ(dae.All("//c:node/c:matrix[@sid='matrix']").size(), 2u);
    EXPECT_EQ(dae.All("//c:node/c:translate").size(), 0u);
    FbxScene* read = Import(path);
    ASSERT_NE(read, nullptr);
    FbxNode* readChild = read->GetRootNode()->FindChildByName("C", true);
    ASSERT_NE(readChild, nullptr);
    const FbxAffineMatrix expected = child->EvaluateGlobalTransform(FbxTickTime(0));
    const FbxAffineMatrix got = readChild->EvaluateGlobalTransform(FbxTickTime(0));
    // The tolerance covers rounding, because the reader has to split each matrix into translation,
    // rotation and scale before the global transform is built again.
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(got.ElementAt(i / 4, i % 4), expected.ElementAt(i / 4, i % 4), 1e-9) << i;
}

// The asset: injected or current time, the unit with its matching name, the up axis.
TEST_F(ColladaWriterFrame, AssetElement)
{
    struct Case {
        double centimetres;
        int upAxis;
        const char* meter;
        const char* unit;
        const char* up;
    };
    // The unit is given in centimetres and written in metres, so 2.54 becomes 2.54 / 100 = 0.0254.
    // A size that matches no known unit, such as 7, still gets its value but the plain name
    // "unit".
    const Case cases[] = {{1.0, 1, "0.01", "centimeter", "Y_UP"},
                          {100.0, 2, "1", "meter", "Z_UP"},
                          {2.54, 0, "0.0254", "inch", "X_UP"},
                          {7.0, 1, "0.07", "unit", "Y_UP"}};
    for (const Case& c : cases) {
        FbxScene* scene = FbxScene::Create(manager, "A");
        scene->GetGlobalSettings()->WriteSystemUnit(c.centimetres);
        FbxAxisConventionValues axes;
        axes.upAxis = c.upAxis;
        // The three axes must differ. Up 1 (Y) gives front 2 and coord 0, up 2 (Z) gives front 1
        // and coord 0, and up 0 (X) gives front 2 and coord 1.
        axes.frontAxis = c.upAxis == 2 ? 1 : 2;
        axes.coordAxis = c.upAxis == 0 ? 1 : 0;
        if (c.upAxis == 0) axes.frontAxis = 2;
        scene->GetGlobalSettings()->WriteAxisConvention(axes);
        const std::string path = folder.Disk("asset.dae");
        ASSERT_TRUE(Export(scene, path));
        WrittenDae dae(path);
        EXPECT_EQ(dae.Text("/c:COLLADA/c:asset/c:unit/@meter"), c.meter);
        EXPECT_EQ(dae.Text("/c:COLLADA/c:asset/c:unit/@name"), c.unit);
        EXPECT_EQ(dae.Text("/c:COLLADA/c:asset/c:up_axis"), c.up);
        EXPECT_EQ(dae.Text("/c:COLLADA/c:asset/c:created"), "2026-12-17T20:00:00Z");
        EXPECT_EQ(dae.Text("/c:COLLADA/c:asset/c:modified"), "2026-12-17T20:00:00Z");
        // The COLLADA schema wants asset as the first child of the root and scene after the
        // libraries, so both ends of the document are checked.
        EXPECT_EQ(dae.Text("name(/c:COLLADA/*[1])"), "asset");
        EXPECT_EQ(dae.Text("name(/c:COLLADA/*[last()])"), "scene");
        scene->Destroy();
    }
    // Without an injected stamp the clock's UTC time is written.
    FbxScene* scene = FbxScene::Create(manager, "Clock");
    const std::string path = folder.Disk("clock.dae");
    ASSERT_TRUE(Export(scene, path, nullptr, nullptr));
    const std::string created = WrittenDae(path).Text("/c:COLLADA/c:asset/c:created");
    // A stamp of the form YYYY-MM-DDThh:mm:ssZ has 20 characters. The length is asserted first
    // because back() on an empty string is undefined.
    ASSERT_EQ(created.size(), 20u) << created;
    EXPECT_EQ(created.substr(0, 2), "20");
    EXPECT_EQ(created.back(), 'Z');
}

// Failures: a full disk, a null document and a document that is not a scene are reported, never success.
TEST_F(ColladaWriterFrame, FailuresAreReported)
{
    FbxScene* scene = FbxScene::Create(manager, "Full");
    AddNode(scene, nullptr, "N");
    std::string message;
    // On Linux this device opens normally and refuses the data with "no space left". The error
    // thus comes at the save, after the scene has been processed, and not at OpenFile.
    EXPECT_FALSE(Export(scene, "/dev/full", &message));
    EXPECT_EQ(message, "Could not write file");

    // The status is declared before the writer that keeps using it, so it is destroyed after the
    // writer.
    FbxErrorState status;
    FbxFileWriterCollada writer(*manager, 0, &status);
    // The file is opened first so that the two failures below come from the document and not from
    // a missing file.
    ASSERT_TRUE(writer.OpenFile(folder.Disk("null.dae").c_str()));
    EXPECT_FALSE(writer.WriteDocument(nullptr));
    EXPECT_EQ(std::string(status.GetMessage()), "Invalid document handle");
    FbxNode* node = FbxNode::Create(manager, "NotAScene");
    EXPECT_FALSE(writer.WriteDocument(node));
    EXPECT_EQ(std::string(status.GetMessage()), "Document not supported");
    // A rejected document leaves the file open. The caller still has to close it, and closing
    // succeeds.
    EXPECT_TRUE(writer.CloseFile());
    EXPECT_FALSE(writer.HasOpenFile());
    EXPECT_FALSE(writer.OpenFile(""));
    EXPECT_EQ(std::string(status.GetMessage()), "File not opened");
}

// File URIs are percent-encoded so that the reader's decoding gives the path back; the first '|' is a drive colon.
TEST_F(ColladaWriterFrame, FileUris)
{
    struct Case {
        const char* path;
        const char* uri;
        const char* decoded; // what the reader's decoding gives after "file://"
    };
    // A percent sign in a path must itself be encoded: "%41" is written as "%2541", since a bare
    // "%41" would decode to "A". Characters outside ASCII are encoded byte by byte, so the two
    // UTF-8 bytes of one letter become %C3%A9.
    const Case cases[] = {
            {"C|/maps/wood.png", "file://C:/maps/wood.png", "C:/maps/wood.png"},
            {"/tmp/maps/%41.png", "file:///tmp/maps/%2541.png", "/tmp/maps/%41.png"},
            {"/tmp/a b/#1?.png", "file:///tmp/a%20b/%231%3F.png", "/tmp/a b/#1?.png"},
            {"/tmp/\xC3\xA9t\xC3\xA9.png", "file:///tmp/%C3%A9t%C3%A9.png", "/tmp/\xC3\xA9t\xC3\xA9.png"},
            {"", "file://", ""},
    };
    for (const Case& c : cases) {
        const FbxText uri = FbxFileWriterCollada::MakeFileUri(c.path);
        EXPECT_STREQ(uri.GetChars(), c.uri);
        EXPECT_STREQ(DecodePercentText(uri.GetChars() + 7).GetChars(), c.decoded);
    }
}

// Images: one per texture name, shared by two materials; parameter values by type; channel names.
TEST_F(ColladaWriterFrame, ImagesParametersAndChannels)
{
    // No file is opened and no scene is written here: the helpers are called directly, and the
    // writer gathers the library elements in memory.
    FbxFileWriterCollada writer(*manager, 0);
    auto* wood = FbxFileTexture::Create(manager, "Wood");
    wood->SetFileName("/tmp/maps/wood 1.png");
    FbxText first, second;
    writer.WriteImageElement(first, wood);
    // The second call has to find the image made by the first and return the same id, so the
    // library below still holds one element.
    writer.WriteImageElement(second, wood);
    EXPECT_STREQ(first.GetChars(), "Wood-image");
    EXPECT_STREQ(second.GetChars(), "Wood-image");
    ColladaXmlNode* images = writer.GetLibrary("library_images");
    ASSERT_NE(images, nullptr);
    EXPECT_EQ(xmlChildElementCount(images), 1u);
    // The two steps go from the library to its image and on to the image's first child, which
    // holds the file address. They rely on there being no whitespace nodes in a tree built in
    // memory.
    xmlChar* init = xmlNodeGetContent(images->children->children);
    EXPECT_STREQ((const char*)init, "file:///tmp/maps/wood%201.png");
    xmlFree(init);

    struct Case {
        const char* what;
        FbxDataTypeIndex type;
        // An empty element name marks a type for which nothing may be written; that case compares
        // the child count before and after the call.
        const char* element;
        const char* text;
    };
    const Case cases[] = {{"float", FbxDataTypeIndex::Float, "float", "0.5"},
                          {"int", FbxDataTypeIndex::Integer, "int", "3"},
                          {"double3", FbxDataTypeIndex::Vector, "float3", "0.5 1 2"},
                          {"string", FbxDataTypeIndex::KString, "string", "hello"},
                          {"matrix", FbxDataTypeIndex::Matrix, "float4x4", "1 0 0 0 0 1 0 0 0 0 1 0 0.5 1 2 1"},
                          {"bool (no value)", FbxDataTypeIndex::Bool, "", ""}};
    FbxObject* holder = FbxObject::Create(manager, "Holder");
    // This node belongs to no document, so the test frees it at the end, together with the values
    // appended to it.
    ColladaXmlNode* parent = xmlNewNode(nullptr, BAD_CAST "newparam");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FbxObjectProperty property = FbxObjectProperty::Create(holder, FbxDataTypeHandle(c.type), c.what);
        switch (c.type) {
        case FbxDataTypeIndex::Float: property.SetFloat(0.5f); break;
        case FbxDataTypeIndex::Integer: property.SetInt(3); break;
        case FbxDataTypeIndex::Vector: {
            const double v[3] = {0.5, 1, 2};
            property.SetDouble3(v);
            break;
        }
        case FbxDataTypeIndex::KString: property.SetText("hello"); break;
        case FbxDataTypeIndex::Matrix: {
            FbxMatrix4x4 m;
            // The translation goes into row 3 and the matrix is written row by row, so 0.5 1 2
            // stand near the end of the text. In a node's matrix element they stand in the last
            // column instead.
            m.SetElement(3, 0, 0.5);
            m.SetElement(3, 1, 1);
            m.SetElement(3, 2, 2);
            property.SetValue(m.GetDataConst(), kFbxDouble4x4Type);
            break;
        }
        default: break;
        }
        const unsigned long before = xmlChildElementCount(parent);
        writer.WriteEffectParameterValue(property, parent);
        if (*c.element == '\0') {
            EXPECT_EQ(xmlChildElementCount(parent), before);
            continue;
        }
        // The parent collects the elements of all cases, so the one just added is the last child.
        xmlNodePtr added = xmlLastElementChild(parent);
        ASSERT_NE(added, nullptr);
        EXPECT_STREQ((const char*)added->name, c.element);
        xmlChar* text = xmlNodeGetContent(added);
        EXPECT_STREQ((const char*)text, c.text);
        xmlFree(text);
    }
    // A texture connected to the property gives a surface of its image.
    FbxObjectProperty textured = FbxObjectProperty::Create(holder, FbxDataTypeHandle(FbxDataTypeIndex::Vector), "Tex");
    // The property is of the vector type and would give a float3, but a connected texture takes
    // precedence over the value.
    textured.ConnectSrcObject(wood);
    writer.WriteEffectParameterValue(textured, parent);
    xmlNodePtr surface = xmlLastElementChild(parent);
    EXPECT_STREQ((const char*)surface->name, "surface");
    xmlChar* image = xmlNodeGetContent(surface);
    EXPECT_STREQ((const char*)image, "Wood-image");
    xmlFree(image);
    xmlFreeNode(parent);

    FbxText name;
    const char* expected[] = {"ambient", "diffuse", "emission", "reflective", "specular", "transparent", "INVALID"};
    // Channels 0 to 5 have names. 6 is the first value past the end and -1, checked afterwards,
    // the first below it; both give "INVALID" instead of reading outside a table.
    for (int channel = 0; channel <= 6; ++channel) {
        EXPECT_STREQ(FbxFileWriterCollada::GetChannelName(channel, name).GetChars(), expected[channel]);
    }
    EXPECT_STREQ(FbxFileWriterCollada::GetChannelName(-1, name).GetChars(), "INVALID");
}

// The orientation pass (run on the writer's clone): +90 about X for spot and directional lights, +90 about Y for
// cameras, nothing for point lights.
TEST_F(ColladaWriterFrame, CameraAndLightOrientation)
{
    struct Case {
        const char* what;
        int lightType; // -1 camera
        FbxVec4d post;
        FbxVec4d expected;
    };
    // The turn is added to the angle already there instead of replacing it: the spot's X goes from
    // 1 to 91 and the camera's Y from 20 to 110, while the other two angles keep their values.
    const Case cases[] = {{"directional", 1, V(0, 0, 0), V(90, 0, 0)},
                          {"spot", 2, V(1, 2, 3), V(91, 2, 3)},
                          {"point", 0, V(1, 2, 3), V(1, 2, 3)},
                          {"camera", -1, V(10, 20, 30), V(10, 110, 30)}};
    FbxScene* scene = FbxScene::Create(manager, "O");
    std::vector<FbxNode*> nodes;
    FbxNode* parent = nullptr;
    for (const Case& c : cases) {
        FbxNode* node = AddNode(scene, parent, c.what);
        // Each node becomes the parent of the next, so the camera lies four levels deep. A pass
        // that stopped at the first level, or at a node it had turned, would miss it.
        parent = node;
        if (c.lightType < 0) {
            node->SetNodeAttribute(FbxCamera::CreateIn(scene, ""));
        } else {
            auto* light = FbxLight::CreateIn(scene, "");
            light->LightType.Set(c.lightType);
            node->SetNodeAttribute(light);
        }
        node->AssignPivotPostRotation(0, c.post);
        nodes.push_back(node);
    }
    // The pass changes the nodes in place, and calling it twice would add 90 degrees twice. An
    // export therefore runs it on the clone.
    FbxFileWriterCollada::AdjustCameraAndLightOrientation(scene->GetRootNode());
    for (size_t i = 0; i < nodes.size(); ++i) {
        const FbxVec4d post = nodes[i]->PivotPostRotation(0);
        // Exact comparison is fine here, as sums of small whole numbers are exact in a double.
        EXPECT_EQ(post.x, cases[i].expected.x) << cases[i].what;
        EXPECT_EQ(post.y, cases[i].expected.y) << cases[i].what;
        EXPECT_EQ(post.z, cases[i].expected.z) << cases[i].what;
    }
}

// The FBX file object renamer: unique names, "SCENE" numbered per renamer, numbered names that are already taken
// skipped, name spaces, restoration.
TEST_F(ColladaWriterFrame, FileObjectRenamer)
{
    struct Case {
        std::vector<const char*> names;
        std::vector<const char*> unique;
    };
    // "Scene" counts as taken from the start whatever its case, so even its first use is numbered.
    // In the last case "Cube_ncl1_1" is in use already, and the second "Cube" goes on to
    // "Cube_ncl1_2".
    const Case cases[] = {
            {{"Cube", "Cube", "Cube"}, {"Cube", "Cube_ncl1_1", "Cube_ncl1_2"}},
            {{"Scene", "SCENE"}, {"Scene_ncl1_1", "SCENE_ncl1_2"}},
            {{"Cube_ncl1_1", "Cube", "Cube"}, {"Cube_ncl1_1", "Cube", "Cube_ncl1_2"}},
    };
    for (const Case& c : cases) {
        // Two scenes renamed alike: nothing carries over from one renamer to the next.
        for (int round = 0; round < 2; ++round) {
            FbxScene* scene = FbxScene::Create(manager, "R");
            std::vector<FbxNode*> nodes;
            for (const char* name : c.names) nodes.push_back(AddNode(scene, nullptr, name));
            FbxFileObjectRenamer renamer;
            EXPECT_TRUE(renamer.MakeSceneNamesUnique(scene));
            for (size_t i = 0; i < nodes.size(); ++i) EXPECT_STREQ(nodes[i]->GetName(), c.unique[i]) << round;
            // A new renamer does the restoring, so it can work only from the names themselves and
            // not from a record of what was changed.
            FbxFileObjectRenamer().RestoreSceneNames(scene);
            scene->Destroy();
        }
    }
    // Through an FBX 6 file: the writer numbers the second "Cube", the reader gives the name back.
    {
        FbxScene* scene = FbxScene::Create(manager, "Six");
        AddNode(scene, nullptr, "Cube");
        AddNode(scene, nullptr, "Cube");
        const std::string path = folder.Disk("six.fbx");
        FbxExporter* exporter = FbxExporter::Create(manager, "");
        const int six = manager->GetFormatRegistry()->FindWriterByDescription("FBX 6.0 binary (*.fbx)");
        ASSERT_GE(six, 0);
        ASSERT_TRUE(exporter->OpenFile(path.c_str(), six, settings) && exporter->Export(scene));
        exporter->Destroy();
        // This looks at the raw bytes to make sure the number really is in the file. The import
        // alone can't show that, because it gives the plain names back.
        EXPECT_NE(ReadFile(path).find("Cube_ncl1_1"), std::string::npos);
        FbxScene* read = Import(path);
        ASSERT_NE(read, nullptr);
        int cubes = 0;
        for (int32_t i = 0; i < read->GetRootNode()->GetChildCount(); ++i)
            cubes += std::string(read->GetRootNode()->GetChild(i)->GetName()) == "Cube" ? 1 : 0;
        EXPECT_EQ(cubes, 2);
    }
    FbxNameRecord record("ns:Cube");
    FbxFileObjectRenamer renamer;
    // The result tells whether the name was changed. "Cube" is new to this renamer, so it is
    // false, but the name space "ns" has been split off all the same.
    EXPECT_FALSE(renamer.MakeNameUnique(record));
    EXPECT_STREQ(record.GetNameSpace(), "ns");
    FbxNameRecord back("Cube_ncl1_3");
    // True means that a numbered ending was found and removed, so "Cube_ncl1_3" becomes "Cube".
    // The renamer never handed out that name itself.
    EXPECT_TRUE(renamer.RestoreName(back));
    EXPECT_STREQ(back.GetCurrentName(), "Cube");
}

// The external file collector: one record per full path with every referring object, the skip set, unresolved
// entries left out, a pair recorded once, and a collection that holds itself visited once.
TEST_F(ColladaWriterFrame, ExternalFileCollector)
{
    folder.Write("maps/wood.png", "png");
    const std::string maps = folder.Engine("maps");
    // The bare name "wood.png" can be resolved only through this folder, so it has to be
    // registered before the collector runs.
    manager->GetXRefResolver()->AddFolder("maps", maps.c_str());
    auto* collection = FbxCollection::Create(manager, "Set");
    // There are two loops: the collection contains itself, and Inner contains the collection
    // again. A walk that didn't remember what it had visited would never end.
    collection->AddMember(collection);
    auto* inner = FbxCollection::Create(manager, "Inner");
    collection->AddMember(inner);
    inner->AddMember(collection);
    std::vector<FbxObject*> textures;
    // The same file by a bare name found in the resolver's folder and by a path through "..".
    const std::string paths[] = {"wood.png", maps + "/../maps/wood.png", "missing.png"};
    for (const std::string& file : paths) {
        const char* path = file.c_str();
        FbxObject* object = FbxObject::Create(manager, "Tex");
        FbxObjectProperty url = FbxObjectProperty::Create(object, FbxDataTypeHandle(FbxDataTypeIndex::XRefUrl), "Url");
        url.SetText(path);
        // The second property holds the same path, so without the skip set it would appear as
        // another entry beside "Url" in the record.
        FbxObjectProperty skipped =
                FbxObjectProperty::Create(object, FbxDataTypeHandle(FbxDataTypeIndex::XRefUrl), "Skipped");
        skipped.SetText(path);
        inner->AddMember(object);
        textures.push_back(object);
    }
    FbxExternalFileCollector* collector = FbxExternalFileCollector::Create(manager, "Collector");
    collector->SetSkipSet({"Skipped"});
    EXPECT_TRUE(collector->Visit(collection));
    EXPECT_TRUE(collector->Visit(collection)); // again: the same records
    const auto& files = collector->Files();
    // Three paths give one record: the first two lead to the same file and "missing.png" can't be
    // resolved. The second Visit must not add to that.
    ASSERT_EQ(files.size(), 1u);
    const auto& record = files.begin()->second;
    // The key is the normalised full path, with "maps/../maps" folded to "maps"; otherwise the two
    // spellings would make two records.
    EXPECT_EQ(files.begin()->first, FbxPathTools::GetFullPath((maps + "/wood.png").c_str()).GetChars());
    ASSERT_EQ(record.references.size(), 2u);
    for (FbxObject* texture : {textures[0], textures[1]}) {
        ASSERT_EQ(record.references.count(texture), 1u);
        // An entry is a property name and an index, here the first path of "Url". The set holds
        // one entry although the collection was visited twice.
        EXPECT_EQ(record.references.at(texture),
                  (std::set<FbxExternalFileCollector::PropertyEntry>{{"Url", 0}}));
    }
    collector->Destroy();
}
