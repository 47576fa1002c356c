// A generated 10 MB document in the engine's own style (nested elements with
// several double-quoted attributes, some text, CR LF line ends) read by the
// one-pass reader, by TinyXML's DOM parse and by libxml2's SAX parse.
// The one-pass reader works in place, so each iteration first copies the
// document into a fresh buffer; the copy alone is measured as well.

#include "core/system/FastXml.h"

#include <benchmark/benchmark.h>
#include <libxml/parser.h>
#include <tinyxml.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The document is built once, on the first call, and every benchmark here reads the same string.
// Each one calls this before its loop, which keeps the generation out of the measured time.
const std::string& Document()
{
    static const std::string text = [] {
        std::string out = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<Project version=\"3\" name=\"bench\">\r\n";
        // The fixed seed gives each run of a build the same text, so its timings can be compared.
        uint32_t state = 12345;
        auto next = [&state](uint32_t range) {
            state = state * 1664525u + 1013904223u;
            // The low bits of such a generator repeat quickly: multiplier and increment are both
            // odd, so bit 0 simply alternates. Without the shift, next(2) would give 0, 1, 0, 1.
            return (state >> 8) % range;
        };
        char line[512];
        // The size is checked only between layers, so the text ends on a whole layer, slightly
        // past 10485760 bytes. A layer holds 1 + 8 * (1 + 4 + 1) = 49 elements, which makes 49 *
        // layers + 1 with the root.
        for (int layer = 0; out.size() < 10u * 1024 * 1024; ++layer) {
            std::snprintf(line, sizeof(line),
                          "\t<Layer id=\"%d\" name=\"Layer %d\" visible=\"1\" blend=\"normal\" opacity=\"%u.%02u\">\r\n",
                          layer, layer, next(2), next(100));
            out += line;
            for (int node = 0; node < 8; ++node) {
                std::snprintf(line, sizeof(line),
                              "\t\t<Node type=\"Fwd::Transform\" id=\"%d_%d\" enabled=\"1\" x=\"%u.%03u\" y=\"-%u.%03u\" "
                              "z=\"%u.5\">\r\n",
                              layer, node, next(1000), next(1000), next(1000), next(1000), next(100));
                out += line;
                for (int property = 0; property < 4; ++property) {
                    std::snprintf(line, sizeof(line),
                                  "\t\t\t<Property name=\"param%d\" type=\"float\" value=\"%u.%04u\" animated=\"%u\"/>\r\n",
                                  property, next(100), next(10000), next(2));
                    out += line;
                }
                // The line break inside the text makes the parsers handle character data that
                // spans lines.
                out += "\t\t\t<Comment>Moves the layer along its path,\r\n\t\t\t\tthen eases out</Comment>\r\n";
                out += "\t\t</Node>\r\n";
            }
            out += "\t</Layer>\r\n";
        }
        out += "</Project>\r\n";
        return out;
    }();
    return text;
}

void SetBytes(benchmark::State& state)
{
    // Call this after the loop, when the iteration count is final. The size leaves out the
    // terminating zero.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(Document().size()));
}

// Only counts, so that the handler adds little to the parser's own time.
class CountElements : public Tessarine::Core::FastXmlInterface {
public:
    bool OnElementOpen(const char*, int32_t argc, const char**, const char*, int32_t) override
    {
        ++opens;
        strings += argc;
        return true;
    }
    bool OnElementClose() override
    {
        ++closes;
        return true;
    }
    int64_t opens = 0, closes = 0, strings = 0;
};

void BM_Copy(benchmark::State& state)
{
    const std::string& text = Document();
    std::vector<char> buffer(text.size() + 16);
    for (auto _ : state) {
        std::memcpy(buffer.data(), text.c_str(), text.size() + 1);
        // These two make the copied bytes count as used; otherwise the compiler could drop the
        // memcpy.
        benchmark::DoNotOptimize(buffer.data());
        benchmark::ClobberMemory();
    }
    SetBytes(state);
}

void BM_FastXml(benchmark::State& state)
{
    const std::string& text = Document();
    std::vector<char> buffer(text.size() + 16);
    // Lives across all iterations, so its totals are divided by the iteration count below.
    CountElements counter;
    for (auto _ : state) {
        // The copy includes the terminating zero, though the length given to Parse does not. It is
        // timed along with the parser's creation and release; subtract BM_Copy to judge the
        // parsing.
        std::memcpy(buffer.data(), text.c_str(), text.size() + 1);
        Tessarine::Core::FastXml* parser = Tessarine::Core::CreateFastXml();
        if (!parser->Parse(buffer.data(), int32_t(text.size()), &counter)) state.SkipWithError("parse failed");
        Tessarine::Core::ReleaseFastXml(parser);
    }
    state.counters["elements"] = double(counter.opens) / double(state.iterations());
    SetBytes(state);
}

void BM_TinyXmlDom(benchmark::State& state)
{
    const std::string& text = Document();
    for (auto _ : state) {
        // Constructed and destroyed in each iteration, so building and freeing the tree are both
        // timed. The name opens no file.
        TiXmlDocument document("bench.xml");
        // With the encoding unknown, TinyXML takes it from the XML declaration.
        document.Parse(text.c_str(), nullptr, TIXML_ENCODING_UNKNOWN);
        if (document.Error()) state.SkipWithError("parse failed");
        benchmark::DoNotOptimize(document.FirstChildElement());
    }
    SetBytes(state);
}

struct SaxCount {
    int64_t opens = 0, closes = 0, characters = 0;
};

void BM_Libxml2Sax(benchmark::State& state)
{
    const std::string& text = Document();
    xmlSAXHandler handler;
    // Callbacks left null are skipped by libxml2.
    std::memset(&handler, 0, sizeof(handler));
    // Without this mark libxml2 would use the older SAX1 callbacks, which are null here, and no
    // element would be counted.
    handler.initialized = XML_SAX2_MAGIC;
    handler.startElementNs = [](void* ctx, const xmlChar*, const xmlChar*, const xmlChar*, int, const xmlChar**, int,
                                int, const xmlChar**) { ++static_cast<SaxCount*>(ctx)->opens; };
    handler.endElementNs = [](void* ctx, const xmlChar*, const xmlChar*, const xmlChar*) {
        ++static_cast<SaxCount*>(ctx)->closes;
    };
    // One text may arrive in several pieces, so lengths are added up rather than calls.
    handler.characters = [](void* ctx, const xmlChar*, int length) {
        static_cast<SaxCount*>(ctx)->characters += length;
    };
    SaxCount count;
    for (auto _ : state) {
        if (xmlSAXUserParseMemory(&handler, &count, text.c_str(), int(text.size())) != 0)
            state.SkipWithError("parse failed");
    }
    // Element starts per parse, to be set beside the same counter of BM_FastXml.
    state.counters["elements"] = double(count.opens) / double(state.iterations());
    SetBytes(state);
}

} // namespace

BENCHMARK(BM_Copy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FastXml)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TinyXmlDom)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Libxml2Sax)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
