#pragma once
// A COLLADA reader over an inline document, for the geometry and controller tests: the libraries are indexed as a
// read does, then the tests call the builders directly and look at what they made. Messages posted by the reader
// are gathered from the manager's notification report.

#include "sdk/fbx/collada/FbxFileReaderCollada.h"
#include "sdk/fbx/core/FbxErrorState.h"
#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/scene/FbxNode.h"
#include "sdk/fbx/scene/FbxScene.h"
#include "sdk/fbx/scene/FbxUserNotification.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace ColladaGeometryTesting {

using namespace Tessarine::fbx;

// The reader with its node maps and pending skins open to the tests.
class ExposedReader : public FbxFileReaderCollada {
public:
    using FbxFileReaderCollada::FbxFileReaderCollada;
    using FbxFileReaderCollada::mNodesById;
    using FbxFileReaderCollada::mNodesBySid;
    using FbxFileReaderCollada::mPendingSkins;
};

// A list of material symbols.
inline FbxStringList Symbols(std::initializer_list<const char*> names = {})
{
    // As material binding makes them: each symbol's reference is its material's index on the node.
    FbxStringList list;
    for (const char* name : names) list.Add(name, list.GetCount());
    return list;
}

// A document in centimetres holding the given library elements.
inline std::string Dae(const std::string& libraries)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
           "<COLLADA xmlns=\"http://www.collada.org/2005/11/COLLADASchema\" version=\"1.4.1\">\n"
           "<asset><unit meter=\"0.01\" name=\"centimeter\"/><up_axis>Y_UP</up_axis></asset>\n"
           + libraries + "\n</COLLADA>\n";
}

// A <source> of floats with an accessor of the given stride (and offset, when not 0).
inline std::string FloatSource(const std::string& id, int count, int stride, const std::string& values,
                               int offset = 0, int arrayCount = -1)
{
    const std::string offsetText = offset != 0 ? " offset=\"" + std::to_string(offset) + "\"" : "";
    std::string params;
    for (int i = 0; i < stride; ++i) params += "<param type=\"float\"/>";
    return "<source id=\"" + id + "\"><float_array id=\"" + id + "-array\" count=\""
           + std::to_string(arrayCount >= 0 ? arrayCount : count * stride) + "\">" + values
           + "</float_array><technique_common><accessor source=\"#" + id + "-array\" count=\""
           + std::to_string(count) + "\" stride=\"" + std::to_string(stride) + "\"" + offsetText + ">" + params
           + "</accessor></technique_common></source>";
}

// Four points of a unit square in z = 0.
inline const std::string kSquarePositions = "0 0 0 1 0 0 0 1 0 1 1 0";

class ColladaReaderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        manager = FbxManager::Create();
        report = std::make_unique<FbxUserNotification>(manager, FbxText(), FbxText());
        report->Initialize();
        manager->SetNotificationTarget(report.get());
        scene = FbxScene::Create(manager, "scene");
        reader = std::make_unique<ExposedReader>(*manager, 0, &status);
    }
    void TearDown() override
    {
        reader.reset();
        manager->SetNotificationTarget(nullptr);
        report.reset();
        manager->Destroy();
    }

    // Parses the document and runs the read's document pass on it: the indexes, then the visual scene when there
    // is one.
    void Load(const std::string& text)
    {
        ASSERT_TRUE(reader->OpenMemory(text.data(), text.size())) << status.GetMessage();
        reader->ReadDocument(scene, reader->GetRoot());
    }

    // Every message the reader posted, one per line.
    std::string Messages() const
    {
        std::string all;
        for (int i = 0; i < report->GetEntryCount(); ++i) {
            FbxNotificationEntry* entry = report->GetEntryAt(i);
            for (int d = 0; entry != nullptr && d < entry->GetDetailCount(); ++d) {
                all += entry->GetDetail(d)->GetChars();
                all += "\n";
            }
        }
        return all;
    }

    // A node under the root carrying the attribute, registered under the id (and sid) as the node walk does.
    FbxNode* AddNode(const char* id, const char* sid = nullptr, FbxNodeAttribute* attribute = nullptr)
    {
        FbxNode* node = FbxNode::Create(manager, id);
        scene->GetRootNode()->AddChild(node);
        if (attribute != nullptr) node->SetNodeAttribute(attribute);
        reader->mNodesById[FbxText(id)] = node;
        if (sid != nullptr) reader->mNodesBySid[FbxText(sid)] = node;
        return node;
    }

    // Builds every pending skin, as the node walk does once the tree is complete.
    void BuildPendingSkins()
    {
        for (const auto& [id, skin] : reader->mPendingSkins) reader->BuildSkin(skin);
    }

    FbxManager* manager = nullptr;
    std::unique_ptr<FbxUserNotification> report;
    FbxScene* scene = nullptr;
    FbxErrorState status;
    std::unique_ptr<ExposedReader> reader;
};

} // namespace ColladaGeometryTesting
