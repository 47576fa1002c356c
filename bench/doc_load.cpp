// Loading a generated project document: 10,000 nodes in 10 layers, each with
// a keyframed three-channel property (8 keys), a string and a number, through
// the streaming loader. Reports the time per load and the process's peak
// resident memory.

#include "../tests/fxbase/TestEffect.h"

#include "core/system/LogMessage.h"
#include "fxbase/application/DocXmlInterface.h"
#include "fxbase/application/Document.h"
#include "fxbase/application/LoadContext.h"
#include "fxbase/application/Scene.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cstdio>
#include <string>

namespace {

// Builds a large project document as text in memory, then times parsing it into a new Document.
// The text is generated once before the loop, so an iteration covers constructing, initialising,
// filling and destroying the Document, but no file reading. The log callback and the test classes
// are set up ahead of the first load, and the size and memory counters are taken after the last.
bool Quiet(int, const std::string&, int, const std::string&, const std::string&)
{
    return true;
}

std::string GenerateDocument(int numNodes, int numLayers)
{
    std::string text = "<Tessarine version=\"1\" isCompiledProject=\"0\" >\n<Scene name=\"Bench\" progress=\"0\" id=\"1\">\n";
    // Each formatted piece has to fit in 512 bytes with its terminator; snprintf cuts off a longer
    // one, which would leave broken XML.
    char line[512];
    // Integer division drops any remainder: 10,000 over 10 gives 1,000 a layer, and 10,005 would
    // give the same. numLayers must not be zero.
    const int perLayer = numNodes / numLayers;
    for (int l = 0; l < numLayers; ++l) {
        std::snprintf(line, sizeof line,
                      "<Layer name=\"Layer %d\" expanded=\"0\" visible=\"1\" solo=\"0\" guid=\"%08x-0000-11ee-8000-0242ac120002\" colour=\"0\">\n"
                      "<Time>\n<Segment start=\"0\" end=\"10000\" localOffset=\"0\" anchors=\"0\"/>\n</Time>\n",
                      l, l);
        text += line;
        for (int n = 0; n < perLayer; ++n) {
            // Numbers run on across layers, so guids stay unique: layer 3, node 7 is 3 * 1000 + 7
            // = 3007, written as 00000bbf. The second guid group, 1111 against 0000, keeps nodes
            // apart from layers.
            const int id = l * perLayer + n;
            std::snprintf(line, sizeof line,
                          "<Effect classId=\"%s\" expanded=\"0\" thumbExpanded=\"0\" visible=\"1\" name=\"Node %d\" "
                          "guid=\"%08x-1111-11ee-8000-0242ac120002\" displayGroupKey=\"0\" rect=\"%d 0 %d 22\" "
                          "colour=\"8421504\" keyframeColour=\"0\">\n<Time>\n<Segment start=\"0\" end=\"500\" "
                          "localOffset=\"0\" anchors=\"0\"/>\n</Time>\n<PropertyManager>\n<GRP name=\"Attributes\" expand=\"0\">\n",
                          TessTest::kTestEffectClassId, id, id, id * 10, id * 10 + 130);
            text += line;
            text += "<PRP name=\"Position\" propertyType=\"1\" numChannels=\"3\" value=\"1.000000,2.000000,3.000000\" "
                    "locked=\"0\" groupVisible=\"1\">\n<Keyframe pre=\"0\" post=\"0\">\n";
            for (int k = 0; k < 8; ++k) {
                // Key 3 is at time 150 with value 1.5, 0.75, -3; the last key, at 350, still lies
                // inside the node's 0 to 500 segment.
                std::snprintf(line, sizeof line,
                              "<Key time=\"%d\" value=\"%f,%f,%f\" interp=\"3\" tangents=\"0.000000,0.000000\" "
                              "tcb=\"0.000000,0.000000,0.000000\"/>\n",
                              k * 50, k * 0.5, k * 0.25, -k * 1.0);
                text += line;
            }
            text += "</Keyframe>\n</PRP>\n";
            // The ampersand is written as an entity because a bare one is malformed XML, so each
            // node's string also makes the loader decode one.
            std::snprintf(line, sizeof line,
                          "<PRP name=\"Text\" propertyType=\"0\" numChannels=\"1\" value=\"node %d &amp; co\" locked=\"0\" groupVisible=\"1\">\n</PRP>\n"
                          "<PRP name=\"Opacity\" propertyType=\"1\" numChannels=\"1\" value=\"0.500000\" locked=\"0\" groupVisible=\"1\">\n</PRP>\n",
                          id);
            text += line;
            text += "</GRP>\n</PropertyManager>\n</Effect>\n";
        }
        text += "</Layer>\n";
    }
    text += "</Scene>\n</Tessarine>\n";
    return text;
}

void BM_LoadDocument10000Nodes(benchmark::State& state)
{
    Tessarine::Core::SetLogCallback(&Quiet);
    // Must precede the load, as each Effect element names kTestEffectClassId.
    TessTest::RegisterTestClasses();
    const std::string text = GenerateDocument(10000, 10);
    for (auto _ : state) {
        Tessarine::FXBase::Document document;
        document.Initialise();
        Tessarine::FXBase::LoadContext context(nullptr);
        const bool ok = Tessarine::FXBase::ParseDocumentXml(&context, &document, text.data(), text.size(), 0);
        // The parse result is tested first, so GetScene(0) is not reached after a failure. The 10
        // must match the layer count passed to GenerateDocument.
        if (!ok || document.GetScene(0)->GetNumLayers() != 10) state.SkipWithError("load failed");
        benchmark::DoNotOptimize(document);
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["doc_MB"] = double(text.size()) / (1024.0 * 1024.0);
    // Linux gives ru_maxrss in kilobytes. It is the high-water mark of the whole process, so it
    // includes the generated text and does not fall between iterations.
    state.counters["peak_RSS_MB"] = double(usage.ru_maxrss) / 1024.0;
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_LoadDocument10000Nodes)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
