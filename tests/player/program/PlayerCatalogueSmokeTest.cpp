// Every node type of the engine's catalogue played alone by
// tessarine-player: one node of the type, with its default properties (but
// for the few in kLighter), in a layer of its own, drawn at 32 x 32 with
// nothing logged at warning level or above. The types go in a few groups;
// a group is one player run whose layers follow each other on the time
// line, one layer and at least one frame a type, so a run plays its types
// one after another. When a run logs what it must not, the group is played
// again in halves until each fault is pinned to its type.
//
// Where a type plays:
//   a layer's root ("Root")         the node is the layer's root itself
//   a value modifier (the modifier  linked to "Position X" of a "Null" under
//   family's number types)          the root, which reads it
//   a particle emitter, affector,   a child of a "Particle Root" under the
//   shading or rendering type       root (kParents)
//   a deformer                      a child of a "Shape 3D" under the root
//   every other type                a child of the layer's "Root Node" (the
//                                   cloners too: without children they say
//                                   so, as kExpected lists)
// A type whose class this build does not make logs the reader's lines
// naming its class and nothing else.
#include "PlayerTestSupport.h"

#include "fwdfx/NodeTypeTable.h"
#include "fwdfx/base/NodeTypeRegistry.h"
#include "support/NoDisplay.h"
#include "support/Shell.h"
#include "support/TempFolder.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using namespace Tessarine;
using namespace TessTest;

namespace {
// Its own namespace: test files are compiled in batches.
namespace CatalogueSmoke {

constexpr const char* kRootClassId = "D8716FA9-188C-4B31-BF77-BD48D6BF39B0";
constexpr const char* kNullClassId = "7EA4164D-A7A7-4724-9179-75CDB318A845";
// A layer's length in hundredths of a second: a frame is 10/3.
constexpr int32_t kLayerSpan = 4;
constexpr int32_t kGroups = 8;
// The fault of a run that did not finish or wrote no frame.
const std::string kRunFailed = "the run failed: ";

// The families reached only under a parent of a kind: each such type plays
// as the child of a default node of that kind under the root.
struct Parent {
    const char* m_group;
    const char* m_classId;
    const char* m_name;
};
const char* const kParticleRootId = "F3197E1B-436C-4969-8582-963B220F77C7";
const Parent kParents[] = {
        {"Particles::Emitters", kParticleRootId, "Particle Root"},
        {"Particles::Affectors", kParticleRootId, "Particle Root"},
        {"Particles::Shading", kParticleRootId, "Particle Root"},
        {"Particles::Rendering", kParticleRootId, "Particle Root"},
        {"Deformers", "5C4F85F2-C5EE-491A-94C6-2403EC4F6297", "Shape 3D"},
};

const Parent* ParentOf(const FwdFX::NodeTypeRow& type)
{
    for (const Parent& parent : kParents)
        if (std::string(parent.m_group) == type.m_group) return &parent;
    return nullptr;
}

// The value modifiers whose output is not a number, kept off "Position X".
const std::set<std::string> kNotFloatModifiers = {"FwdColourNode",         "FwdColourCorrectModifierNode",
                                                  "FwdReplaceTextureNode", "FwdReplaceShaderNode",
                                                  "FwdTextureBlender",     "FwdOSCTextStringNode"};

// What a type played alone logs by right, at most once, and why; a line
// that does not depend on the machine must be logged.
struct Expected {
    const char* m_name;
    const char* m_line;
    const char* m_reason;
    bool m_always = true;
};
const Expected kExpected[] = {
        {"Cloner", "cloner \"Cloner\" has no children to clone: nothing drawn", "clones its children and has none"},
        {"Clone To Image", "\"Clone To Image\" has no children to clone: nothing drawn",
         "clones its children and has none"},
        {"Clone To Procedurals", "\"Clone To Procedurals\" has no children to clone: nothing drawn",
         "clones its children and has none"},
        {"Render To Surfaces", "rendering onto surfaces needs a deferred frame of one sample: nothing is projected",
         "the default document's frame is not deferred"},
        {"Desktop Window Grabber", "desktop capture not available: no X display", "the tests run without a display"},
        {"MIDI Modifier", "no MIDI system: neither an ALSA sequencer nor a JACK server; no MIDI input",
         "a machine without a MIDI system", false},
        {"MIDI Keyboard Texture", "no MIDI system: neither an ALSA sequencer nor a JACK server; no MIDI input",
         "a machine without a MIDI system", false},
        {"Perception Neuron Mocap Skeleton", "Perception Neuron: not available on Linux",
         "the player attaches no device library"},
        // The hardware node types: each says once that its device is missing.
        {"VR Headset Camera", "VR Headset Camera: not available on Linux", "no headset runtime"},
        {"Hardware Tracking Camera", "Hardware Tracking Camera: not available on Linux", "no camera-tracking runtime"},
        {"Video In Source", "Video In Source: not available on Linux", "no video capture runtime"},
        {"Video NDI Source", "Video NDI Source: not available on Linux", "no NDI runtime"},
        {"Kinect1 Skeleton", "Kinect1 Skeleton: not available on Linux", "no Kinect runtime"},
        {"Kinect2 Skeleton", "Kinect2 Skeleton: not available on Linux", "no Kinect 2 runtime"},
        {"Video Realsense Stream Source", "RealSense network streams: not available on Linux",
         "no RealSense streaming runtime"},
};

// The types played with lighter settings than their defaults, and why.
struct Lighter {
    const char* m_name;
    const char* m_properties;
    const char* m_reason;
};
const Lighter kLighter[] = {
        {"Baked Lighting Generator",
         "<GRP name=\"Attributes\"><PRP name=\"Lightmap Width\" value=\"32\"/><PRP name=\"Lightmap Height\" "
         "value=\"32\"/><PRP name=\"Num Refinement Passes\" value=\"1\"/></GRP>",
         "its default bake (a 1024 x 1024 map refined ten times) takes about a minute on the CPU rasteriser"},
        {"Volume Generator",
         "<GRP name=\"Attributes\"><PRP name=\"Grid Width\" value=\"32\"/><PRP name=\"Grid Height\" value=\"32\"/>"
         "<PRP name=\"Grid Depth\" value=\"32\"/></GRP>",
         "its default 256 x 256 x 256 grid takes about a minute on the CPU rasteriser"},
        {"Marching Cubes Meshing",
         "<GRP name=\"Attributes\"><PRP name=\"Grid Width\" value=\"32\"/><PRP name=\"Grid Height\" value=\"32\"/>"
         "<PRP name=\"Grid Depth\" value=\"32\"/></GRP>",
         "its default 128 x 128 x 128 grid takes some 7 s on the CPU rasteriser"},
};

// The properties a type plays with: none (its defaults) unless listed.
std::string TypeProperties(const FwdFX::NodeTypeRow& type)
{
    for (const Lighter& lighter : kLighter)
        if (std::string(lighter.m_name) == type.m_name)
            return std::string("<PropertyManager>") + lighter.m_properties + "</PropertyManager>\n";
    return "";
}

std::set<std::string> ClassSet(FwdFX::BuiltClassList list)
{
    std::set<std::string> names;
    for (size_t i = 0; i < list.m_count; ++i) names.insert(list.m_classes[i].m_className);
    return names;
}

const std::set<std::string>& BuiltClasses()
{
    static const std::set<std::string> names = [] {
        std::set<std::string> all;
        size_t families = 0;
        const FwdFX::BuiltClassList* lists = FwdFX::GetFamilyTypeLists(families);
        for (size_t f = 0; f < families; ++f) all.merge(ClassSet(lists[f]));
        return all;
    }();
    return names;
}

const std::set<std::string>& FloatModifiers()
{
    static const std::set<std::string> names = [] {
        std::set<std::string> modifiers = ClassSet(FwdFX::RegisterModifierTypes());
        for (const std::string& other : kNotFloatModifiers) modifiers.erase(other);
        return modifiers;
    }();
    return names;
}

std::string Guid(int32_t layer, int32_t node)
{
    char text[40];
    std::snprintf(text, sizeof text, "5e000000-0000-4000-8000-%06d%06d", layer, node);
    return text;
}

std::string Effect(const char* classId, const std::string& name, const std::string& guid, const std::string& inside)
{
    return std::string("<Effect classId=\"") + classId + "\" name=\"" + name + "\" guid=\"" + guid
           + "\" rect=\"0 0 130 22\">\n<Time><Segment start=\"0\" end=\"" + std::to_string(kLayerSpan) + "\"/></Time>\n"
           + inside + "</Effect>\n";
}

std::string Children(const std::vector<std::string>& guids)
{
    std::string links = "<CLS>";
    for (const std::string& guid : guids) links += "<ChildLink guid=\"" + guid + "\" subNodeId=\"\"/>";
    return links + "</CLS>\n";
}

// The layer at its place on the time line playing the type alone.
std::string Layer(int32_t index, int32_t row)
{
    const FwdFX::NodeTypeRow& type = FwdFX::kNodeTypeRows[row];
    const std::string node = Guid(index, 1);
    std::string effects;
    if (std::string(type.m_classId) == kRootClassId) {
        effects = Effect(type.m_classId, type.m_name, node, TypeProperties(type));
    } else if (FloatModifiers().count(type.m_className)) {
        const std::string null = Guid(index, 2);
        effects = Effect(kRootClassId, "Root Node", Guid(index, 0), Children({null}))
                  + Effect(kNullClassId, "Null", null,
                           "<InputLinks><InputLink guid=\"" + node + "\" inputName=\"Position X\"/></InputLinks>\n")
                  + Effect(type.m_classId, type.m_name, node, TypeProperties(type));
    } else if (const Parent* parent = ParentOf(type)) {
        const std::string holder = Guid(index, 2);
        effects = Effect(kRootClassId, "Root Node", Guid(index, 0), Children({holder}))
                  + Effect(parent->m_classId, parent->m_name, holder, Children({node}))
                  + Effect(type.m_classId, type.m_name, node, TypeProperties(type));
    } else {
        effects = Effect(kRootClassId, "Root Node", Guid(index, 0), Children({node}))
                  + Effect(type.m_classId, type.m_name, node, TypeProperties(type));
    }
    const int32_t start = index * kLayerSpan;
    return "<Layer name=\"" + std::string(type.m_name) + "\" expanded=\"1\" visible=\"1\" solo=\"0\" guid=\""
           + Guid(index, 999) + "\" colour=\"255\">\n<Time>\n<Segment start=\"" + std::to_string(start) + "\" end=\""
           + std::to_string(start + kLayerSpan) + "\" localOffset=\"0\" anchors=\"0\"/>\n</Time>\n" + effects
           + "</Layer>\n";
}

std::string Document(const std::vector<int32_t>& rows)
{
    std::string layers;
    for (size_t i = 0; i < rows.size(); ++i) layers += Layer(int32_t(i), rows[i]);
    return "<Tessarine version=\"1\" isCompiledProject=\"1\" >\n<Settings>\n<EndBehavior value=\"0\"/>\n</Settings>\n"
           "<Scene name=\"Smoke\" progress=\"0\" id=\"1\">\n"
           + layers + "</Scene>\n</Tessarine>\n";
}

// The types that take seconds alone on the CPU rasteriser, each in a group
// whose other types are quick, so that no run takes much longer than
// the others ("Voxel Cone Shading" alone takes some 8 s).
struct Slow {
    const char* m_name;
    int32_t m_group;
};
const Slow kSlow[] = {
        {"Voxel Cone Shading", 3}, {"Baked Lighting Generator", 5}, {"VR 360 Camera", 6}, {"Volume Generator", 2}};

int32_t SlowGroup(int32_t row)
{
    for (const Slow& slow : kSlow)
        if (std::string(slow.m_name) == FwdFX::kNodeTypeRows[row].m_name) return slow.m_group;
    return -1;
}

// The catalogue rows of a group: every kGroups-th row, so each group holds
// some of every family, the slow types where kSlow puts them.
std::vector<int32_t> GroupRows(int32_t group)
{
    std::vector<int32_t> rows;
    for (int32_t row = 0; row < FwdFX::kNumNodeTypes; ++row) {
        const int32_t slow = SlowGroup(row);
        if ((slow < 0 ? row % kGroups : slow) == group) rows.push_back(row);
    }
    return rows;
}

bool IsBuilt(int32_t row) { return BuiltClasses().count(FwdFX::kNodeTypeRows[row].m_className) > 0; }

// The lines a row may log (with required, those it must log): its table
// entry's, or for a type that is not built, the reader's lines naming it.
std::vector<std::string> AllowedLines(int32_t row, bool required = false)
{
    const FwdFX::NodeTypeRow& type = FwdFX::kNodeTypeRows[row];
    std::vector<std::string> lines;
    if (!IsBuilt(row)) {
        lines.push_back(std::string("unable to create effect: ") + type.m_classId);
        lines.push_back("unable to create effect");
    }
    for (const Expected& expected : kExpected)
        if (std::string(expected.m_name) == type.m_name && (expected.m_always || !required))
            lines.push_back(expected.m_line);
    return lines;
}

class PlayerCatalogueSmokePeerGpuTest : public ::testing::TestWithParam<int32_t> {
protected:
    // Plays the rows in one run; the warning and error lines it showed on
    // standard error (where the program shows only those), in order.
    std::vector<std::string> Play(const std::vector<int32_t>& rows)
    {
        const std::string name = "smoke" + std::to_string(m_runs++);
        const std::string archive = ZipPlayerProject(m_folder, name + ".zip", {{"Tessarine.script", Document(rows)}});
        const std::string out = "out-" + name;
        m_folder.MakeFolder(out);
        // The frame after the last layer's. The booth node's results page
        // listens on any free port: the fixed default may be held by another
        // player of the suite running at the same time.
        const int32_t frame = int32_t(std::ceil(double(rows.size() * kLayerSpan) * 0.3)) + 1;
        const std::string output = ShellOutput(
                "env -u DISPLAY -u WAYLAND_DISPLAY -u TESSARINE_DEBUG_OUTPUT " + TessTest::PlayerProgram()
                + " +nosetup 1 +document " + ShellQuote(archive) + " +automatedtesting " + std::to_string(frame) + " "
                + ShellQuote(m_folder.Disk(out)) + " +width 32 +height 32 +boothpage 0 2>&1; echo \"exit=$?\"");
        std::vector<std::string> faults;
        if (output.find("exit=0") == std::string::npos || !m_folder.Exists(out + "/" + name + ".png"))
            faults.push_back(kRunFailed + output.substr(output.size() > 2000 ? output.size() - 2000 : 0));
        std::istringstream lines(output);
        for (std::string line; std::getline(lines, line);) {
            const bool fault = line.find(": WARNING: ") != std::string::npos
                               || line.find(": ASSERT: ") != std::string::npos
                               || line.find("Invalid script") != std::string::npos;
            if (fault) faults.push_back(line);
        }
        return faults;
    }

    // The faults no row of the run may log: lines no row allows, an
    // allowed line logged more often than rows allow it, and a failed run
    // (whose tail of output, quoted in the fault, holds allowed lines too).
    static std::vector<std::string> Unexpected(const std::vector<int32_t>& rows, const std::vector<std::string>& faults)
    {
        std::vector<std::pair<std::string, int>> allowed;
        for (int32_t row : rows)
            for (const std::string& line : AllowedLines(row)) allowed.emplace_back(line, 1);
        std::vector<std::string> left;
        for (const std::string& fault : faults) {
            bool ok = false;
            if (fault.rfind(kRunFailed, 0) == 0) {
                left.push_back(fault);
                continue;
            }
            for (auto& [line, times] : allowed) {
                if (times == 0 || fault.find(line) == std::string::npos) continue;
                ok = true;
                --times;
                break;
            }
            if (!ok) left.push_back(fault);
        }
        return left;
    }

    // Halves the rows until each unexpected fault has its type; faults
    // that only rows played together log are reported with those rows.
    void Pin(const std::vector<int32_t>& rows, const std::vector<std::string>& faults)
    {
        std::string text;
        for (const std::string& fault : faults) text += "  " + fault + "\n";
        if (rows.size() == 1) {
            ADD_FAILURE() << "\"" << FwdFX::kNodeTypeRows[rows[0]].m_name << "\" ("
                          << FwdFX::kNodeTypeRows[rows[0]].m_className << ") played alone logged:\n"
                          << text;
            return;
        }
        const size_t half = rows.size() / 2;
        bool pinned = false;
        for (const std::vector<int32_t>& part : {std::vector<int32_t>(rows.begin(), rows.begin() + half),
                                                 std::vector<int32_t>(rows.begin() + half, rows.end())}) {
            const std::vector<std::string> left = Unexpected(part, Play(part));
            if (!left.empty()) Pin(part, left);
            pinned = pinned || !left.empty();
        }
        if (!pinned) {
            std::string names;
            for (int32_t row : rows) names += std::string(" \"") + FwdFX::kNodeTypeRows[row].m_name + "\"";
            ADD_FAILURE() << "played one after another," << names << " logged:\n" << text;
        }
    }

    NoDisplay m_noDisplay;
    TempFolder m_folder;
    int32_t m_runs = 0;
};

TEST_P(PlayerCatalogueSmokePeerGpuTest, EveryTypeOfTheGroupPlaysAloneWithoutAWarning)
{
    const std::vector<int32_t> rows = GroupRows(GetParam());
    const std::vector<std::string> faults = Play(rows);
    const std::vector<std::string> left = Unexpected(rows, faults);
    if (!left.empty()) Pin(rows, left);

    // Each line a type must log was logged (Unexpected keeps each to once).
    for (int32_t row : rows) {
        for (const std::string& line : AllowedLines(row, true)) {
            int count = 0;
            for (const std::string& fault : faults) count += fault.find(line) != std::string::npos;
            EXPECT_GE(count, 1) << FwdFX::kNodeTypeRows[row].m_name << ": " << line;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Groups, PlayerCatalogueSmokePeerGpuTest, ::testing::Range(0, kGroups));

} // namespace CatalogueSmoke
} // namespace
