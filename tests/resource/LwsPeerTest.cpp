// The LightWave scenes of Debian's assimp-testmodels read by our scene reader
// and by `assimp dump`: top-level items, their names and ids, static
// placement, and the object's motion at assimp's sample times. assimp turns
// the scene's left-handed axes into right-handed ones by negating z. Between
// a channel's keys assimp's samples follow its own straight-line reading
// (which also misplaces segments), so values are compared where the channel
// has a key.

#include "LwsTestHandler.h"
#include "core/math/Keyframe.h"
#include "core/math/KeyframeKey.h"
#include "support/Command.h"
#include "support/LogCapture.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

using namespace TessTest;

namespace {

const std::string kScenes = "/usr/share/assimp/models/LWS/";

struct AssimpNode {
    std::string name;
    float translation[3] = {0, 0, 0};
    float forward[3] = {0, 0, 0}; // the third column: the node's local z axis
};

struct AssimpScene {
    bool loaded = false;
    std::vector<AssimpNode> topLevel;
    std::vector<std::pair<float, std::array<float, 3>>> positions; // time in frames
    float ticksPerSecond = 30.0f;
};

// The top-level nodes under the root, their matrices' translations, and the
// first animation channel's position keys.
AssimpScene Dump(const std::string& file, const TempFolder& folder)
{
    AssimpScene out;
    const std::string target = folder.Disk("dump.xml");
    if (RunCommand("assimp dump '" + file + "' '" + target + "' -s > /dev/null 2>&1") != 0) return out;
    const std::string xml = folder.Read("dump.xml");
    out.loaded = !xml.empty();
    // Top-level nodes sit two tabs deep.
    const std::regex node("\n\t\t<Node name=\"([^\"]*)\"> \\s*<Matrix4>([^<]*)</Matrix4>");
    for (auto it = std::sregex_iterator(xml.begin(), xml.end(), node); it != std::sregex_iterator(); ++it) {
        AssimpNode n;
        n.name = (*it)[1];
        std::istringstream m((*it)[2].str());
        float v[16];
        for (float& f : v) m >> f;
        n.translation[0] = v[3], n.translation[1] = v[7], n.translation[2] = v[11];
        n.forward[0] = v[2], n.forward[1] = v[6], n.forward[2] = v[10];
        out.topLevel.push_back(n);
    }
    std::smatch ticks;
    if (std::regex_search(xml, ticks, std::regex("tick_cnt=\"([^\"]+)\""))) out.ticksPerSecond = std::stof(ticks[1]);
    const size_t list = xml.find("<PositionKeyList");
    const size_t end = xml.find("</PositionKeyList>", list);
    if (list != std::string::npos && end != std::string::npos) {
        const std::string keys = xml.substr(list, end - list);
        const std::regex key("time=\"([^\"]+)\">\\s*([-0-9.e+]+)\\s+([-0-9.e+]+)\\s+([-0-9.e+]+)");
        for (auto it = std::sregex_iterator(keys.begin(), keys.end(), key); it != std::sregex_iterator(); ++it)
            out.positions.push_back({std::stof((*it)[1]), {std::stof((*it)[2]), std::stof((*it)[3]), std::stof((*it)[4])}});
    }
    return out;
}

// "Light_(20000000)" gives "Light" and "20000000"; "Pivot:" is dropped.
void SplitAssimpName(std::string name, std::string& base, std::string& id)
{
    if (name.rfind("Pivot:", 0) == 0) name = name.substr(6);
    const size_t open = name.rfind("_(");
    base = open == std::string::npos ? name : name.substr(0, open);
    id = open == std::string::npos ? "" : name.substr(open + 2, name.size() - open - 3);
}

bool HasKeyAt(const Core::Keyframe* track, float seconds)
{
    for (const Core::KeyframeKey* key = track->GetFirstKey(); key; key = key->GetNext())
        if (std::fabs(key->GetFTime() - seconds) < 1e-4f) return true;
    return false;
}

std::vector<std::string> SceneFiles()
{
    std::vector<std::string> files;
    if (!std::filesystem::exists(kScenes)) return files;
    for (const auto& entry : std::filesystem::directory_iterator(kScenes))
        if (entry.path().extension() == ".lws") files.push_back(entry.path().string());
    std::sort(files.begin(), files.end());
    return files;
}

bool IsCurrentFormat(const std::string& file)
{
    std::ifstream in(file);
    std::string magic;
    int version = 0;
    in >> magic >> version;
    return magic == "LWSC" && version >= 3;
}

} // namespace

TEST(LwsPeerTest, EveryTestSceneAgreesWithAssimp)
{
    const std::vector<std::string> files = SceneFiles();
    if (files.empty()) GTEST_SKIP() << "assimp-testmodels is not installed";
    TempFolder folder;
    int compared = 0;
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        LoadedScene s;
        ASSERT_TRUE(s.scene.Load(file, &s.handler));
        if (!IsCurrentFormat(file)) continue; // older layouts: read without failing, nothing to compare
        const AssimpScene peer = Dump(file, folder);
        ASSERT_TRUE(peer.loaded);
        ASSERT_EQ(s.scene.GetNumChildren(), peer.topLevel.size());

        Scenegraph::Node* animated = nullptr;
        for (const AssimpNode& theirs : peer.topLevel) {
            std::string base, id;
            SplitAssimpName(theirs.name, base, id);
            LwsItem* ours = nullptr;
            // By id; scenes of the older layout give none, then by name.
            for (uint32_t i = 0; i < s.scene.GetNodeCount(); ++i)
                if (s.scene.GetItem(i)->m_itemIdText == id) ours = s.scene.GetItem(i);
            for (uint32_t i = 0; i < s.scene.GetNodeCount() && !ours; ++i) {
                const std::string& name = s.scene.GetSceneNode(i)->GetName();
                if (name == base || name.rfind(base + ".", 0) == 0) ours = s.scene.GetItem(i);
            }
            ASSERT_NE(ours, nullptr) << theirs.name;
            EXPECT_TRUE(s.scene.HasChild(ours->m_node));
            if (ours->m_kind == LwsItemKind::Object) {
                // Object nodes are named after the file and layer.
                EXPECT_EQ(ours->m_node->GetName().rfind(base + ".", 0), 0u) << ours->m_node->GetName();
                EXPECT_EQ(s.handler.m_bindings.size(), 1u);
                animated = ours->m_node;
                continue;
            }
            EXPECT_EQ(ours->m_node->GetName(), base);
            const float sign[3] = {1, 1, -1};
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(ValueAt(ours->m_node->GetTransformEnvelope(c), 0.0f) * sign[c], theirs.translation[c], 1e-4)
                    << theirs.name << " axis " << c;
            // Heading turns about y, pitch about x: the item looks along
            // (sin h cos p, -sin p, cos h cos p), which assimp's axes turn
            // into its local -z column.
            const float h = ValueAt(ours->m_node->GetTransformEnvelope(3), 0.0f);
            const float p = ValueAt(ours->m_node->GetTransformEnvelope(4), 0.0f);
            EXPECT_NEAR(std::sin(h) * std::cos(p), -theirs.forward[0], 1e-4) << theirs.name;
            EXPECT_NEAR(-std::sin(p), -theirs.forward[1], 1e-4) << theirs.name;
            EXPECT_NEAR(std::cos(h) * std::cos(p), theirs.forward[2], 1e-4) << theirs.name;
        }
        ASSERT_NE(animated, nullptr);

        // Sample times as assimp lists them; a list that runs backwards
        // (assimp's reading of pre-behaviours) is not a time line.
        float previous = -1e9f;
        for (const auto& [frames, value] : peer.positions) {
            if (frames < previous) break;
            previous = frames;
            const float seconds = frames / peer.ticksPerSecond;
            for (int c = 0; c < 3; ++c) {
                Core::Envelope* envelope = animated->GetTransformEnvelope(c);
                const Core::Keyframe* track = envelope->GetTrack();
                ASSERT_NE(track, nullptr);
                if (!HasKeyAt(track, seconds)) continue;
                const float theirs = c == 2 ? -value[2] : value[c];
                EXPECT_NEAR(ValueAt(envelope, seconds), theirs, 2e-4) << "axis " << c << " at frame " << frames;
                ++compared;
            }
        }
    }
    EXPECT_GT(compared, 0);
}

// Past the last key each post-behaviour of the test scenes continues the
// curve in its own way; before the first key "offset repeat" shifts by the
// change over one cycle and afterwards "oscillate" runs back.
TEST(LwsPeerTest, PreAndPostBehavioursOfTheTestScenes)
{
    if (!std::filesystem::exists(kScenes)) GTEST_SKIP() << "assimp-testmodels is not installed";
    struct Case {
        const char* file;
        float at;       // seconds
        float expected; // from the file's keys
    };
    // Keys of channel 0: 0 at 0 s, 2.1381860 at 2/3 s, -1.6381832 at 1.3 s.
    const float span = 1.3f;
    const Case cases[] = {
        {"move_x_post_constant.lws", 2.0f, -1.6381832f},
        {"move_x_post_reset.lws", 2.0f, 0.0f},
        {"move_x_post_repeat.lws", span + 2.0f / 3.0f, 2.1381860f},
        {"move_x_post_offset_repeat.lws", span + 2.0f / 3.0f, 2.1381860f - 1.6381832f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        LoadedScene s;
        ASSERT_TRUE(s.scene.Load(kScenes + c.file, &s.handler));
        Scenegraph::Node* object = s.scene.GetSceneNode(0);
        EXPECT_NEAR(ValueAt(object->GetTransformEnvelope(0), c.at), c.expected, 1e-4);
    }
    {
        // Linear extrapolation continues the slope into the last key.
        LoadedScene s;
        ASSERT_TRUE(s.scene.Load(kScenes + "move_x_post_linear.lws", &s.handler));
        Core::Envelope* x = s.scene.GetSceneNode(0)->GetTransformEnvelope(0);
        const float slope = (ValueAt(x, 1.3f) - ValueAt(x, 1.29f)) / 0.01f;
        EXPECT_NEAR(ValueAt(x, 1.5f), ValueAt(x, 1.3f) + slope * 0.2f, 0.05f);
        EXPECT_GT(std::fabs(ValueAt(x, 1.5f) - ValueAt(x, 1.3f)), 0.1f);
    }
    {
        // Channel 1: 0 at 0 s, 0 at 1 s, 0.9890987 at 1.7 s; offset repeat
        // before, oscillate after.
        LoadedScene s;
        ASSERT_TRUE(s.scene.Load(kScenes + "move_y_pre_ofrep_post_osc.lws", &s.handler));
        Core::Envelope* y = s.scene.GetSceneNode(0)->GetTransformEnvelope(1);
        EXPECT_NEAR(ValueAt(y, 1.0f - 1.7f), 0.0f - 0.9890987f, 1e-4);
        EXPECT_NEAR(ValueAt(y, 1.7f + 0.7f), 0.0f, 1e-4);
        EXPECT_NEAR(ValueAt(y, 1.7f + 1.7f), 0.0f, 1e-4);
        EXPECT_NEAR(ValueAt(y, 1.7f + 0.2f), ValueAt(y, 1.5f), 1e-4);
    }
}
