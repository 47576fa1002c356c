#pragma once
// Reads a small COLLADA document held in a string through the COLLADA reader into a fresh scene and keeps what the
// reader reported: the result, the status and the "ERROR: " / "Warning: " texts it posted.

#include "sdk/fbx/collada/FbxFileReaderCollada.h"
#include "sdk/fbx/core/FbxErrorState.h"
#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/scene/FbxNode.h"
#include "sdk/fbx/scene/FbxScene.h"
#include "sdk/fbx/scene/FbxUserNotification.h"

#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include <memory>
#include <string>
#include <vector>

namespace ColladaNodeReading {

using namespace Tessarine::fbx;

// The value of a typed property member.
template <typename P>
typename P::ValueType Val(const P& property)
{
    typename P::ValueType value{};
    property.Get(value);
    return value;
}

// A whole document: the libraries as given, then one visual scene "Scene" holding `nodes`.
inline std::string Document(const std::string& nodes, const std::string& libraries = "",
                            const std::string& sceneExtra = "", const char* meter = "1")
{
    return std::string("<?xml version=\"1.0\" encoding=\"utf-8\"?>"
                       "<COLLADA xmlns=\"http://www.collada.org/2005/11/COLLADASchema\" version=\"1.4.1\">"
                       "<asset><unit meter=\"")
           + meter + "\"/><up_axis>Y_UP</up_axis></asset>" + libraries
           + "<library_visual_scenes><visual_scene id=\"Scene\" name=\"Scene\">" + nodes + sceneExtra
           + "</visual_scene></library_visual_scenes><scene><instance_visual_scene url=\"#Scene\"/></scene>"
             "</COLLADA>";
}

// The reader with its copy limit reachable, so that the tests can hit it without building tens of thousands of
// nodes.
class Reader : public FbxFileReaderCollada {
public:
    using FbxFileReaderCollada::FbxFileReaderCollada;
    void LimitCopies(int limit) { mMaxInstancedNodes = limit; }
};

class Fixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        manager = FbxManager::Create();
        report = std::make_unique<FbxUserNotification>(manager, FbxText(), FbxText());
        report->Initialize();
        manager->SetNotificationTarget(report.get());
    }
    void TearDown() override
    {
        reader.reset();
        manager->SetNotificationTarget(nullptr);
        report.reset();
        manager->Destroy();
    }

    // Opens and reads the document; answers Read's result.
    bool Load(const std::string& document, int copyLimit = 0)
    {
        reader.reset();
        // A fresh report per read: the report keeps each distinct detail once.
        manager->SetNotificationTarget(nullptr);
        report = std::make_unique<FbxUserNotification>(manager, FbxText(), FbxText());
        report->Initialize();
        manager->SetNotificationTarget(report.get());
        status.Clear();
        if (scene != nullptr) scene->Destroy();
        scene = FbxScene::Create(manager, "scene");
        reader = std::make_unique<Reader>(*manager, 0, &status);
        if (copyLimit > 0) reader->LimitCopies(copyLimit);
        const size_t before = Messages().size();
        if (!reader->OpenMemory(document.data(), document.size())) return false;
        const bool ok = reader->Read(scene);
        firstMessage = before;
        return ok;
    }

    // The bytes of a fixture of tests/data/collada; empty when it cannot be read.
    static std::string FixtureBytes(const char* name)
    {
        std::ifstream in(TessTest::SourceDir() + "/tests/data/collada/" + name, std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }

    std::vector<std::string> Messages() const
    {
        std::vector<std::string> out;
        FbxNotificationEntry* entry = report->GetEntryById(FbxUserNotification::eFileIONotify);
        if (entry == nullptr) return out;
        for (int32_t i = 0; i < entry->GetDetailCount(); ++i) out.emplace_back(entry->GetDetail(i)->GetChars());
        return out;
    }
    // Whether a message posted by the last Load holds the text.
    bool Reported(const std::string& text) const
    {
        const std::vector<std::string> all = Messages();
        for (size_t i = firstMessage; i < all.size(); ++i) {
            if (all[i].find(text) != std::string::npos) return true;
        }
        return false;
    }
    // How many messages posted by the last Load hold the text.
    int Count(const std::string& text) const
    {
        const std::vector<std::string> all = Messages();
        int count = 0;
        for (size_t i = firstMessage; i < all.size(); ++i) count += all[i].find(text) != std::string::npos;
        return count;
    }
    std::string AllMessages() const
    {
        std::string out;
        const std::vector<std::string> all = Messages();
        for (size_t i = firstMessage; i < all.size(); ++i) out += all[i] + "\n";
        return out;
    }

    FbxNode* Node(const char* name) const { return scene->GetRootNode()->FindChildByName(name); }

    FbxManager* manager = nullptr;
    std::unique_ptr<FbxUserNotification> report;
    FbxErrorState status;
    std::unique_ptr<Reader> reader;
    FbxScene* scene = nullptr;
    size_t firstMessage = 0;
};

} // namespace ColladaNodeReading
