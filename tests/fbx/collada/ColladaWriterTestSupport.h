/*
 * Turns scenes built in memory into COLLADA text and back into something a test can query. A test
 * using the fixture adds nodes, meshes and layer elements to the shared scene, has it written to a
 * file in a per-process temporary folder, then loads that file into a query object and compares
 * strings, counts or parsed numbers. The fixture's manager, notification report and scene live for
 * one test, and the helpers work on them, so they need the set-up to have run. The query object
 * keeps the parsed document in memory, so its answers don't depend on the file, which is deleted
 * once loaded.
 */
#pragma once
// Support of the COLLADA writer's geometry, material and controller tests: a manager with a notification report,
// small scenes built in code, a write through the writer to a temporary file, and the written document queried
// with XPath (prefix "c" for the COLLADA namespace).

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <libxml/parser.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>

#include "sdk/fbx/collada/FbxFileWriterCollada.h"
#include "sdk/fbx/core/FbxClassRecords.h"
#include "sdk/fbx/core/FbxDataTypes.h"
#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/geometry/FbxLayer.h"
#include "sdk/fbx/geometry/FbxLayerElement.h"
#include "sdk/fbx/geometry/FbxLayerElementArray.h"
#include "sdk/fbx/geometry/FbxMesh.h"
#include "sdk/fbx/io/FbxIOSettings.h"
#include "sdk/fbx/scene/FbxNode.h"
#include "sdk/fbx/scene/FbxScene.h"
#include "sdk/fbx/scene/FbxUserNotification.h"

namespace WgeomDae {

using namespace Tessarine::fbx;

inline std::string TempPath(const std::string& name)
{
    // Built by the first call and reused for the rest of the process. The process id in the name
    // keeps test programs running at the same time out of each other's files; within one process,
    // equal names give the same path.
    static const std::filesystem::path folder = [] {
        auto path = std::filesystem::temp_directory_path() / ("tess_dae_wgeom_" + std::to_string(::getpid()));
        std::filesystem::create_directories(path);
        return path;
    }();
    return (folder / name).string();
}

// One written document, queried with XPath.
class Written {
public:
    Written() = default;
    // Both members are raw libxml2 pointers freed by the destructor, so a copy would free them
    // twice.
    Written(const Written&) = delete;
    Written& operator=(const Written&) = delete;
    ~Written()
    {
        // The context refers to the document, so it goes first. Each pointer is checked by itself
        // because a failed load leaves both null.
        if (m_context != nullptr) xmlXPathFreeContext(m_context);
        if (m_doc != nullptr) xmlFreeDoc(m_doc);
    }
    // Expects a fresh object: the members are assigned without freeing what they held before.
    bool Load(const std::string& path)
    {
        // The wide skin's influence text passes libxml2's default text node limit.
        m_doc = xmlReadFile(path.c_str(), nullptr, XML_PARSE_NONET | XML_PARSE_HUGE);
        if (m_doc == nullptr) return false;
        m_context = xmlXPathNewContext(m_doc);
        // XPath 1.0 takes an unprefixed element name as being in no namespace, so "//geometry"
        // selects nothing in a COLLADA document while "//c:geometry" does. Unprefixed attributes
        // such as "@id" need no prefix.
        xmlXPathRegisterNs(m_context, BAD_CAST "c", BAD_CAST FbxFileWriterCollada::kColladaNamespace);
        return true;
    }
    // The text values of the nodes (elements or attributes) the expression selects.
    std::vector<std::string> All(const std::string& expression) const
    {
        std::vector<std::string> out;
        xmlXPathObjectPtr result = xmlXPathEvalExpression(BAD_CAST expression.c_str(), m_context);
        // The result is null for a malformed expression, and the node set is null when the
        // expression yields a number, string or boolean. Both give an empty list, so
        // "count(//c:p)" returns nothing here.
        if (result != nullptr && result->nodesetval != nullptr) {
            for (int i = 0; i < result->nodesetval->nodeNr; ++i) {
                xmlChar* text = xmlNodeGetContent(result->nodesetval->nodeTab[i]);
                // Missing content becomes an empty string instead of being skipped, so the list
                // has one entry per selected node and Count stays right.
                out.emplace_back(text != nullptr ? reinterpret_cast<const char*>(text) : "");
                xmlFree(text);
            }
        }
        xmlXPathFreeObject(result);
        return out;
    }
    // Pass the path of the nodes themselves, not an XPath count(). A mistyped expression also
    // gives 0, so a test expecting 0 can pass for the wrong reason.
    int Count(const std::string& expression) const { return static_cast<int>(All(expression).size()); }
    // The first selected value; "<none>" when nothing is selected.
    std::string One(const std::string& expression) const
    {
        const std::vector<std::string> all = All(expression);
        // The marker tells an absent node from one that is present but empty, which gives "".
        return all.empty() ? "<none>" : all.front();
    }
    // The element names of the children of the selected element, in order.
    std::vector<std::string> ChildNames(const std::string& expression) const
    {
        std::vector<std::string> out;
        xmlXPathObjectPtr result = xmlXPathEvalExpression(BAD_CAST expression.c_str(), m_context);
        if (result != nullptr && result->nodesetval != nullptr && result->nodesetval->nodeNr > 0) {
            // Whitespace between elements is parsed as text nodes, so only element nodes are kept.
            // Only the first selected node is looked at.
            for (xmlNodePtr child = result->nodesetval->nodeTab[0]->children; child; child = child->next)
                if (child->type == XML_ELEMENT_NODE) out.emplace_back(reinterpret_cast<const char*>(child->name));
        }
        xmlXPathFreeObject(result);
        return out;
    }

private:
    xmlDocPtr m_doc = nullptr;
    xmlXPathContextPtr m_context = nullptr;
};

// The numbers of a whitespace-separated text.
inline std::vector<double> Numbers(const std::string& text)
{
    std::vector<double> out;
    const char* at = text.c_str();
    char* end = nullptr;
    for (;;) {
        const double value = std::strtod(at, &end);
        // strtod skips leading whitespace and leaves end at the start when it can't convert, which
        // happens at the end of the text or at the first non-number. "1 2.5 x 3" gives 1 and 2.5,
        // so checking the size as well reveals stray text.
        if (end == at) break;
        out.push_back(value);
        at = end;
    }
    return out;
}

// The whitespace-separated words of a text.
inline std::vector<std::string> Tokens(const std::string& text)
{
    std::vector<std::string> out;
    // For " a bc" the first pass takes "a" from 1 to 2, the second takes "bc" with end at npos.
    // Searching from npos finds nothing, which ends the loop.
    for (size_t at = 0; (at = text.find_first_not_of(" \t\r\n", at)) != std::string::npos;) {
        const size_t end = text.find_first_of(" \t\r\n", at);
        out.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
        at = end;
    }
    return out;
}

class ColladaWriterEnv : public ::testing::Test {
protected:
    void SetUp() override
    {
        FbxInstallClassAllocators();
        manager = FbxManager::Create();
        // A fatal failure in SetUp makes GoogleTest skip the test body, so tests and helpers use
        // the manager and scene without null checks.
        ASSERT_NE(manager, nullptr);
        report = std::make_unique<FbxUserNotification>(manager, FbxText(), FbxText());
        report->Initialize();
        manager->SetNotificationTarget(report.get());
        scene = FbxScene::Create(manager, "Scene");
        ASSERT_NE(scene, nullptr);
    }
    void TearDown() override
    {
        // The manager was given a plain pointer to the report, so it is detached before the report
        // is deleted, and the manager goes last.
        manager->SetNotificationTarget(nullptr);
        report.reset();
        manager->Destroy();
    }

    // Writes the scene (triangulation as asked) to the path; false when the write fails.
    bool WriteTo(const std::string& path, bool triangulate = false)
    {
        FbxIOSettings* settings = FbxIOSettings::Create(manager, "IOSRoot");
        if (settings == nullptr) return false;
        // A false result leads to the option being added with the wanted value, under a Collada
        // group that is created only if the lookup doesn't find one.
        if (!settings->SetBoolOption(FbxFileWriterCollada::kOptionTriangulate, triangulate)) {
            FbxObjectProperty group = settings->FindOption("Export|AdvOptGrp");
            FbxObjectProperty collada = settings->FindOption("Export|AdvOptGrp|Collada");
            if (!collada.IsValid())
                collada = settings->AddGroup(group, "Collada", FbxDataTypeHandle(FbxDataTypeIndex::Compound));
            const bool value = triangulate;
            settings->AddOption(collada, "Triangulate", FbxDataTypeHandle(FbxDataTypeIndex::Bool), nullptr, &value);
        }
        FbxFileWriterCollada writer(*manager, 0);
        writer.SetOptionsObject(settings);
        // A fixed time keeps the written text independent of the clock.
        writer.SetTimeStamp("2000-01-01T00:00:00Z");
        const bool opened = writer.OpenFile(path.c_str());
        const bool written = opened && writer.WriteDocument(scene);
        // ADD_FAILURE doesn't leave the function, so the writer is still closed and the settings
        // destroyed after a failed write.
        if (!written && !quiet) ADD_FAILURE() << "write failed: " << writer.GetStatus().GetMessage() << " (opened " << opened
                                    << ") " << ::testing::PrintToString(Messages());
        writer.CloseFile();
        settings->Destroy();
        return written;
    }

    // Writes the scene and loads the file (removed afterwards); false when either fails.
    bool Write(Written& out, bool triangulate = false, const char* name = "scene.dae")
    {
        const std::string path = TempPath(name);
        const bool loaded = WriteTo(path, triangulate) && out.Load(path);
        std::error_code ignored;
        // The error_code overload doesn't throw, so a file that was never created does no harm
        // here.
        std::filesystem::remove(path, ignored);
        return loaded;
    }

    // The messages posted to the notification report (errors and warnings, in order).
    std::vector<std::string> Messages() const
    {
        std::vector<std::string> out;
        const FbxNotificationEntry* entry = report->GetEntryById(7);
        for (int32_t i = 0; entry != nullptr && i < entry->GetDetailCount(); ++i)
            if (const FbxText* text = entry->GetDetail(i)) out.emplace_back(text->GetChars());
        return out;
    }
    int CountMessages(const std::string& part) const
    {
        int n = 0;
        // Counts messages, not occurrences: one containing the part twice adds 1.
        for (const std::string& message : Messages()) n += message.find(part) != std::string::npos ? 1 : 0;
        return n;
    }

    FbxNode* AddNode(const char* name, FbxNodeAttribute* attribute, FbxNode* parent = nullptr)
    {
        FbxNode* node = FbxNode::CreateIn(scene, name);
        (parent != nullptr ? parent : scene->GetRootNode())->AddChild(node);
        // Without an attribute the node stays a plain one, useful as a parent for others.
        if (attribute != nullptr) node->SetNodeAttribute(attribute);
        return node;
    }

    // A unit cube: 8 control points, six quadrilaterals (24 polygon vertices), layer 0 created.
    FbxMesh* AddCube(const char* nodeName, FbxNode** nodeOut = nullptr)
    {
        static const double kPoints[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                                             {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
        // Corners run counter-clockwise seen from outside. For {0, 3, 2, 1} the first edges are
        // (0,1,0) and (1,0,0), whose cross product (0,0,-1) points out of the bottom face.
        static const int32_t kQuads[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4},
                                             {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}};
        FbxMesh* mesh = FbxMesh::CreateIn(scene, (std::string(nodeName) + "Shape").c_str());
        mesh->InitControlPoints(8);
        for (int32_t i = 0; i < 8; ++i)
            mesh->SetControlPointAt(FbxVec4d(kPoints[i][0], kPoints[i][1], kPoints[i][2]), i);
        for (const auto& quad : kQuads) {
            mesh->BeginPolygon(-1, -1, -1, false);
            for (int32_t point : quad) mesh->AddPolygon(point);
            mesh->EndPolygon();
        }
        if (mesh->GetLayerCount() == 0) mesh->CreateLayer();
        FbxNode* node = AddNode(nodeName, mesh);
        if (nodeOut != nullptr) *nodeOut = node;
        return mesh;
    }

    // Normals of layer `layer`: by polygon vertex (index to direct, one value per face) or by control point.
    static FbxVec4dChannel* AddNormals(FbxMesh* mesh, bool byControlPoint, int32_t layer = 0)
    {
        while (mesh->GetLayerCount() <= layer) mesh->CreateLayer();
        FbxVec4dChannel* normals = CreateNormalChannel(mesh, "");
        if (byControlPoint) {
            normals->SetMappingMode(FbxLayerChannel::eByVertice);
            normals->SetReferenceMode(FbxLayerChannel::eDirect);
            for (int32_t i = 0; i < mesh->GetControlPointsCount(); ++i) {
                const FbxVec4d n(0.0, 0.0, 1.0, 0.0);
                normals->GetDirectArray()->Add(&n, kFbxDouble4Type);
            }
        } else {
            normals->SetMappingMode(FbxLayerChannel::eByPolygonVertex);
            normals->SetReferenceMode(FbxLayerChannel::eIndexToDirect);
            for (int32_t f = 0; f < mesh->GetPolygonCount(); ++f) {
                // The face number is stored in x, so a written normal can be traced to its face;
                // these vectors aren't unit length. A cube gets 6 direct values and 24 indices: 0
                // four times, then 1 four times, up to 5.
                const FbxVec4d n(f, 0.0, 1.0, 0.0);
                normals->GetDirectArray()->Add(&n, kFbxDouble4Type);
                for (int32_t v = 0; v < mesh->PolygonSize(f); ++v) normals->GetIndexArray()->Add(&f, kFbxInt32Type);
            }
        }
        // The loop at the top has already created layers up to this index, so the lookup has a
        // layer to find.
        mesh->GetLayer(layer)->StoreNormalElement(normals);
        return normals;
    }

    // Diffuse UVs by polygon vertex, index to direct: four values, the polygon's corners in order.
    static FbxUVChannel* AddUVs(FbxMesh* mesh, int32_t layer = 0)
    {
        while (mesh->GetLayerCount() <= layer) mesh->CreateLayer();
        FbxUVChannel* uvs = FbxUVChannel::Create(mesh, "map");
        uvs->SetMappingMode(FbxLayerChannel::eByPolygonVertex);
        uvs->SetReferenceMode(FbxLayerChannel::eIndexToDirect);
        const FbxVec2d corners[4] = {FbxVec2d(0, 0), FbxVec2d(1, 0), FbxVec2d(1, 1), FbxVec2d(0, 1)};
        for (const FbxVec2d& uv : corners) uvs->GetDirectArray()->Add(&uv, kFbxDouble2Type);
        for (int32_t f = 0; f < mesh->GetPolygonCount(); ++f)
            for (int32_t v = 0; v < mesh->PolygonSize(f); ++v) {
                // The remainder keeps the index within the four values: a triangle uses 0, 1, 2,
                // and a fifth corner starts again at 0. A cube gets 0, 1, 2, 3 six times.
                const int32_t k = v % 4;
                uvs->GetIndexArray()->Add(&k, kFbxInt32Type);
            }
        mesh->GetLayer(layer)->StoreUVElement(uvs);
        return uvs;
    }

    bool quiet = false; // a failed write is expected: not reported by Write
    FbxManager* manager = nullptr;
    std::unique_ptr<FbxUserNotification> report;
    // TearDown destroys only the manager, so this pointer isn't for use after that.
    FbxScene* scene = nullptr;
};

} // namespace WgeomDae
