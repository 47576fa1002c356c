// The engine's CPU time a frame as a document grows: the player (headless,
// 64 x 64) plays a generated document of 1,000, 5,000, 20,000 and 100,000
// nodes, one frame per iteration (the clock advance, the scene's update and
// render, the events of the frame), after the warm-up and a few frames.
//   BM_Nulls   a root holding that many "Null" nodes.
//   BM_Mix     the same count in blocks of ten: a "Null" grouping four
//              others (one keyed), a "Math Modifier" and an "Envelope
//              Modifier" driving two of them, two keyed "Null" nodes and a
//              plain one beside them.
// Each row reports the time per node (ns_per_node); the end of the run
// prints each sweep's slope: the cost per node at each count over that at
// 1,000 (1.0 is linear), from the median of the runs of each count
// (--benchmark_repetitions=5 gives five). Clones are timed by bench_cloner_frame
// (BM_ClonerCpu at 1,000 and 100,000). load_s is the wall time from the
// start of the load to the end of the first three frames (the warm-up and
// the first frames build the run-time graph again).
//   BM_TextFit  the layout of one line of that many words (DejaVu Sans, 32
//              pixels) wrapped into a box about 28 characters wide, all of
//              its lines inside it; a node keeps at most 4,096 characters
//              (about 600 words), so the longer rows set the laid-out text
//              directly.
#include "core/system/Font.h"
#include "core/system/LogMessage.h"
#include "fwd/TextTestSupport.h"
#include "fwd/geometry/TextGeometry.h"
#include "player/Client.h"
#include "player/ArgumentVector.h"
#include "player/DocumentPlayer.h"
#include "scenegraph/text/TextNode.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

using namespace Tessarine;

constexpr const char* kRootClass = "D8716FA9-188C-4B31-BF77-BD48D6BF39B0";
constexpr const char* kNullClass = "7EA4164D-A7A7-4724-9179-75CDB318A845";
constexpr const char* kMathClass = "0046DFE6-1618-4963-8288-FB8ABCD952AA";
constexpr const char* kEnvelopeClass = "DFA78429-A87E-4BA3-8790-C03582DB3C70";

bool Quiet(int level, const std::string&, int, const std::string&, const std::string&)
{
    return level < 2;
}

std::string Guid(int index)
{
    char text[64];
    std::snprintf(text, sizeof text, "6e%06x-0000-4000-8000-%012x", index >> 24, index & 0xFFFFFF);
    return text;
}

struct NodeText {
    const char* classId;
    std::vector<int> children;
    std::string inputLink;  // "<guid>|<input name>"
    bool keyed = false;
};

std::string EffectText(int index, const NodeText& node)
{
    std::string text = "<Effect classId=\"" + std::string(node.classId) + "\" name=\"N" + std::to_string(index) +
                       "\" guid=\"" + Guid(index) + "\" rect=\"0 " + std::to_string(index % 5000) +
                       " 130 22\">\n<Time>\n<Segment start=\"0\" end=\"100000\"/>\n</Time>\n";
    if (!node.children.empty()) {
        text += "<CLS>\n";
        for (int child : node.children) text += "<ChildLink guid=\"" + Guid(child) + "\" subNodeId=\"\"/>\n";
        text += "</CLS>\n";
    }
    if (!node.inputLink.empty()) {
        const size_t bar = node.inputLink.find('|');
        text += "<InputLinks>\n<InputLink guid=\"" + node.inputLink.substr(0, bar) + "\" inputName=\"" +
                node.inputLink.substr(bar + 1) + "\"/>\n</InputLinks>\n";
    }
    if (node.keyed)
        text += "<PropertyManager>\n<GRP name=\"Transform\">\n<PRP name=\"Position X\" propertyType=\"1\" "
                "numChannels=\"1\" value=\"0\">\n<Keyframe pre=\"1\" post=\"1\">\n<Key time=\"0\" value=\"0\" "
                "interp=\"3\"/>\n<Key time=\"500\" value=\"1\" interp=\"3\"/>\n<Key time=\"1000\" value=\"0\" "
                "interp=\"3\"/>\n</Keyframe>\n</PRP>\n</GRP>\n</PropertyManager>\n";
    return text + "</Effect>\n";
}

// The document of count nodes besides the root (mix: the blocks above).
std::string MakeDocument(int count, bool mix)
{
    std::vector<NodeText> nodes;
    std::vector<int> top;
    if (!mix) {
        for (int i = 0; i < count; ++i) {
            nodes.push_back({kNullClass, {}, {}, false});
            top.push_back(i);
        }
    } else {
        for (int b = 0; b + 10 <= count; b += 10) {
            nodes.push_back({kNullClass, {b + 1, b + 2, b + 3, b + 4}, {}, false});
            nodes.push_back({kNullClass, {}, {}, true});
            nodes.push_back({kNullClass, {}, Guid(b + 5) + "|Position Y", false});
            nodes.push_back({kNullClass, {}, Guid(b + 6) + "|Position Z", false});
            nodes.push_back({kNullClass, {}, {}, false});
            nodes.push_back({kMathClass, {}, {}, false});
            nodes.push_back({kEnvelopeClass, {}, {}, false});
            nodes.push_back({kNullClass, {}, {}, true});
            nodes.push_back({kNullClass, {}, {}, true});
            nodes.push_back({kNullClass, {}, {}, false});
            for (int k : {0, 7, 8, 9}) top.push_back(b + k);
        }
    }
    std::string text = "<Tessarine version=\"1\" isCompiledProject=\"1\" >\n<Settings>\n<EndBehavior value=\"0\"/>\n"
                       "</Settings>\n<Scene name=\"S\" progress=\"0\" id=\"1\">\n<Layer name=\"L\" expanded=\"1\" "
                       "visible=\"1\" solo=\"0\" guid=\"6d000000-0000-4000-8000-000000000000\" colour=\"255\">\n"
                       "<Time>\n<Segment start=\"0\" end=\"100000\" localOffset=\"0\" anchors=\"0\"/>\n</Time>\n";
    NodeText root{kRootClass, top, {}, false};
    text += EffectText(int(nodes.size()), root);
    for (size_t i = 0; i < nodes.size(); ++i) text += EffectText(int(i), nodes[i]);
    return text + "</Layer>\n</Scene>\n</Tessarine>\n";
}

// One loaded player, kept for the frames of one benchmark row.
struct Player {
    std::string folder;
    std::unique_ptr<Corvel::Client> client;
    FXApplication::DocumentPlayer* player = nullptr;

    bool Load(int count, bool mix)
    {
        char pattern[] = "/tmp/tess-bench-scale-XXXXXX";
        if (!::mkdtemp(pattern)) return false;
        folder = pattern;
        const std::string script = folder + "/Tessarine.script";
        FILE* file = std::fopen(script.c_str(), "wb");
        if (!file) return false;
        const std::string text = MakeDocument(count, mix);
        std::fwrite(text.data(), 1, text.size(), file);
        std::fclose(file);
        const std::string zip = folder + "/scale.zip";
        if (std::system(("cd '" + folder + "' && zip -q scale.zip Tessarine.script").c_str()) != 0) return false;
        client = std::make_unique<Corvel::Client>();
        const std::vector<std::string> args = {"bench",  "+nosetup", "1",       "+document",   zip,
                                               "+width", "64",       "+height", "64",          "+automatedtesting",
                                               "1000000", folder + "/out"};
        std::vector<const char*> argv;
        for (const std::string& a : args) argv.push_back(a.c_str());
        FXApplication::ArgumentVector vector(int(argv.size()), argv.data());
        if (!client->Init(vector) || !client->OpenProjectFile() || !client->CreateRenderDevice() ||
            client->LoadDocument() == 0)
            return false;
        player = client->FindPlayer(1);
        if (!player) return false;
        player->WarmUp();
        for (int i = 0; i < 3; ++i) Frame();
        return true;
    }

    void Frame()
    {
        player->AdvanceClock();
        player->UpdateAndRender();
    }

    ~Player()
    {
        if (client) client->Shutdown();
        client.reset();
        if (!folder.empty()) std::system(("rm -rf '" + folder + "'").c_str());
    }
};

double ThreadSeconds()
{
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Microseconds of the main thread's CPU a frame, by sweep and count: one
// figure a run (--benchmark_repetitions gives several).
std::map<int, std::vector<double>> g_frameCpu[2];

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
}

void Sweep(benchmark::State& state, bool mix)
{
    const int count = int(state.range(0));
    Player player;
    const auto loadStart = std::chrono::steady_clock::now();
    const bool loaded = player.Load(count, mix);
    const double loadSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - loadStart).count();
    if (!loaded) {
        state.SkipWithError("the document did not load");
        return;
    }
    int64_t frames = 0;
    const double start = ThreadSeconds();
    for (auto _ : state) {
        player.Frame();
        ++frames;
    }
    const double perFrame = (ThreadSeconds() - start) / double(std::max<int64_t>(frames, 1));
    // The library's short trial runs (which size the timed one) are left
    // out of the slopes.
    if (ThreadSeconds() - start >= 0.5) g_frameCpu[mix ? 1 : 0][count].push_back(perFrame * 1e6);
    state.counters["ns_per_node"] = perFrame * 1e9 / double(count);
    state.counters["load_s"] = loadSeconds;
}

// Each sweep's cost per node at every count over that at the smallest, from
// the median of its runs (the runs of each count are listed too).
void PrintSlopes()
{
    const char* names[2] = {"Nulls", "Mix"};
    for (int s = 0; s < 2; ++s) {
        const std::map<int, std::vector<double>>& rows = g_frameCpu[s];
        if (rows.empty()) continue;
        const double first = Median(rows.begin()->second) / double(rows.begin()->first);
        std::printf("%s: CPU a frame, median of the runs (slope: per-node cost over that at %d nodes)\n", names[s],
                    rows.begin()->first);
        for (const auto& [count, runs] : rows) {
            const double micros = Median(runs);
            std::printf("  %7d nodes  %10.3f ms  %8.1f ns/node  slope %.2f  (%zu runs:", count, micros * 1e-3,
                        micros * 1e3 / double(count), micros / double(count) / first, runs.size());
            for (double run : runs) std::printf(" %.3f", run * 1e-3);
            std::printf(" ms)\n");
        }
    }
}

void BM_TextFit(benchmark::State& state)
{
    static const char16_t* const kWords[] = {u"The", u"quick", u"brown", u"fox", u"jumps", u"over", u"a",
                                             u"lazy", u"dog", u"while", u"seven", u"extraordinary", u"AV"};
    std::u16string text;
    for (int64_t i = 0; i < state.range(0); ++i) {
        if (i) text += u' ';
        text += kWords[size_t(i * 7 + i / 5) % 13];
    }
    Core::Font font;
    if (!TessTest::LoadDejaVuSans(font)) {
        state.SkipWithError("DejaVu Sans is not installed");
        return;
    }
    Core::FontFace* face = font.GetFace(32, 0, 1.0f);
    Fwd::TextFontData data;
    Scenegraph::TextNode node;
    if (!face || !face->IsLoaded() || !Fwd::BuildTextFontData(*face, data)) {
        state.SkipWithError("no font tables");
        return;
    }
    node.SetFont(&font, 32, 0, 1.0f, 1.0f, 1.0f, 0.0f, 1.0f, 1.0f, text);
    node.m_preparedText = text;
    node.m_sizeScale = 0.1f;
    node.m_fitToBox = 1;
    node.m_boxX0.SetValue(0.0f);
    node.m_boxX1.SetValue(30.0f);
    node.m_boxY0.SetValue(-1e6f);
    node.m_boxY1.SetValue(0.0f);
    Fwd::TextLayout layout;
    for (auto _ : state) {
        Fwd::LayoutText(node, *face, data, layout);
        benchmark::DoNotOptimize(layout.m_characters.data());
    }
    state.counters["characters"] = double(text.size());
    state.counters["glyphs"] = double(layout.m_characters.size());
}

void BM_Nulls(benchmark::State& state) { Sweep(state, false); }
void BM_Mix(benchmark::State& state) { Sweep(state, true); }

BENCHMARK(BM_Nulls)->Arg(1000)->Arg(5000)->Arg(20000)->Arg(100000)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_Mix)->Arg(1000)->Arg(5000)->Arg(20000)->Arg(100000)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_TextFit)->Arg(150)->Arg(600)->Arg(2000)->Arg(8000)->Unit(benchmark::kMicrosecond)->MinTime(0.5);

} // namespace

static int RunSuite(int argc, char** argv)
{
    ::unsetenv("DISPLAY");
    ::unsetenv("WAYLAND_DISPLAY");
    Core::SetLogCallback(&Quiet);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    PrintSlopes();
    benchmark::Shutdown();
    return 0;
}

TESS_BENCH_SUITE_MAIN(RunSuite);
