// The graph geometry: the ring of samples and the generated curve and area
// against a CPU model of the same rules, the label rules (spacing, the
// 17th label, fade weights, radial and linear positions), a source without
// a new value, the restart, and a duration of 0.
#include "fwd/geometry/GraphGeometryNode.h"

#include "fwd/familybase/BaseGeometry.h"
#include "fwd/geometry/TextNode.h"
#include "fwd/objectbase/ObjectNodeInput.h"
#include "fwd/FwdTestSupport.h"
#include "scenegraph/devices/BaseGraphSourceNode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

using namespace Tessarine;

namespace {

using Graph = Fwd::GraphGeometryNode;
constexpr uint32_t kGgRing = 128;
constexpr float kGgStep = 1.0f / 30.0f;

// A source with a fixed value, label and new-sample answer.
class GgSource : public Scenegraph::BaseGraphSourceNode {
public:
    float GetValue() override { return m_value; }
    const char* GetLabel() override { return m_label.empty() ? nullptr : m_label.c_str(); }
    bool HasNewValue() override { return m_new; }
    float m_value = 0.0f;
    std::string m_label;
    bool m_new = true;
};

struct GgSample {
    float value;
    uint32_t time; // hundredths
};

// The CPU model of one element's four vertices (curve and bottom of the
// newer and the older sample), hidden ones far away.
struct GgModel {
    int mode = 0, add = 0;
    float duration = 10, amplitude = 1, min = -1, max = 1;
    uint32_t now = 0;

    void Points(const GgSample& s, float top[2], float bottom[2]) const
    {
        const float n = std::clamp((s.value - min) / (max - min), 0.0f, 1.0f);
        const float seconds = float(s.time) * 0.01f, age = float(now - s.time) * 0.01f;
        float place = add == 0 ? seconds / duration - std::floor(seconds / duration)
                               : (mode == 0 ? 1.0f - age / duration : -age / duration);
        if (mode == 0) {
            top[0] = bottom[0] = place * 2 - 1;
            top[1] = n * amplitude;
            bottom[1] = 0;
        } else {
            const float a = place * 6.28318530718f, r = (0.5f + 0.5f * n) * amplitude;
            top[0] = std::sin(a) * r, top[1] = std::cos(a) * r;
            bottom[0] = std::sin(a) * 0.5f * amplitude, bottom[1] = std::cos(a) * 0.5f * amplitude;
        }
    }
    // False for a hidden segment.
    bool Element(const std::vector<GgSample>& newestFirst, size_t i, float out[4][2]) const
    {
        if (i + 1 >= newestFirst.size()) return false;
        const GgSample &a = newestFirst[i], &b = newestFirst[i + 1];
        if (float(now - b.time) * 0.01f > duration) return false;
        Points(a, out[0], out[1]);
        Points(b, out[2], out[3]);
        if (mode == 0 && out[0][0] < out[2][0]) return false;
        return true;
    }
};

class GraphGeometryGpuTest : public TessTest::FwdGpuFixture {
protected:
    // One frame of the graph at the fixed step, the input value given.
    void Frame(Graph& graph, float value, float step = kGgStep)
    {
        m_context->m_deltaTime = step;
        graph.m_graphInputValue.SetValue(value);
        graph.UpdateGraph(m_context.get());
    }
};

TEST_F(GraphGeometryGpuTest, RingAndGeometryFollowTheCpuModel)
{
    struct Case {
        const char* name;
        int mode, add;
        float duration, amplitude, min, max;
        int frames;
    } cases[] = {
        {"linear head", 0, 0, 1.0f, 0.8f, -1.0f, 1.0f, 45},   // wraps once after 1 s
        {"linear tail", 0, 1, 1.0f, 0.5f, 0.0f, 2.0f, 45},
        {"radial head", 1, 0, 2.0f, 1.0f, -1.0f, 1.0f, 40},
        {"radial tail", 1, 1, 0.5f, 2.0f, -2.0f, 2.0f, 20},
        {"duration 0", 0, 0, 0.0f, 1.0f, -1.0f, 1.0f, 5},     // at least 0.01 s: every segment hidden
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Graph graph(kGgRing);
        graph.m_displayMode = c.mode;
        graph.m_addMode = c.add;
        const float bottom[4] = {0.25f, 0.5f, 0.75f, 1.0f};
        std::copy(bottom, bottom + 4, graph.m_bottomColour);
        for (auto [envelope, value] : {std::pair{&graph.m_visibleDuration, c.duration},
                                       {&graph.m_amplitudeScale, c.amplitude}, {&graph.m_minValue, c.min},
                                       {&graph.m_maxValue, c.max}})
            envelope->SetValue(value);
        std::vector<GgSample> model; // newest first
        for (int f = 0; f < c.frames; ++f) {
            const float value = std::sin(float(f) * 0.37f) * 1.5f;
            const uint32_t time = uint32_t(int32_t(graph.GetGraphTime() * 100.0));
            Frame(graph, value);
            model.insert(model.begin(), {value, time});
        }
        ASSERT_NE(graph.GetGeneratorShader(), nullptr) << "the shared generator from the first frame on";
        // The ring: newest first, then empty.
        const std::vector<uint32_t> ring = TessTest::ReadBack<uint32_t>(graph.GetGraphBuffer());
        ASSERT_EQ(ring.size(), 2u * kGgRing);
        for (size_t i = 0; i < kGgRing; ++i) {
            if (i < model.size()) {
                float v;
                std::memcpy(&v, &ring[2 * i], 4);
                EXPECT_FLOAT_EQ(v, model[i].value) << i;
                EXPECT_EQ(ring[2 * i + 1], model[i].time) << i;
            } else {
                EXPECT_EQ(ring[2 * i + 1], 0xFFFFFFFFu) << i;
            }
        }
        EXPECT_EQ(TessTest::ReadBack<uint32_t>(graph.GetCounterBuffer())[0], uint32_t(c.frames));

        GgModel cpu{c.mode, c.add, std::max(c.duration, 0.01f), c.amplitude, c.min, c.max,
                    uint32_t(int32_t((graph.GetGraphTime() - kGgStep) * 100.0))};
        const std::vector<float> positions = TessTest::ReadBack<float>(graph.GetPositionBuffer());
        ASSERT_EQ(positions.size(), 4u * 4u * kGgRing);
        const std::vector<float> colours = TessTest::ReadBack<float>(graph.GetColourBuffer());
        ASSERT_EQ(colours.size(), positions.size());
        const std::vector<uint32_t> lines = TessTest::ReadBack<uint32_t>(graph.GetLineIndexBuffer());
        const std::vector<uint32_t> triangles = TessTest::ReadBack<uint32_t>(graph.GetTriangleIndexBuffer());
        size_t shown = 0;
        for (size_t i = 0; i < kGgRing; ++i) {
            float expected[4][2];
            const bool visible = cpu.Element(model, i, expected);
            shown += visible;
            for (int k = 0; k < 4; ++k) {
                const float* p = &positions[(4 * i + k) * 4];
                if (visible) {
                    EXPECT_NEAR(p[0], expected[k][0], 1e-4f) << "element " << i << " vertex " << k;
                    EXPECT_NEAR(p[1], expected[k][1], 1e-4f) << "element " << i << " vertex " << k;
                } else {
                    EXPECT_GT(std::fabs(p[0]), 1e8f) << "element " << i << " hidden";
                }
            }
            // Without a colour ramp the curve is white over the bottom colour.
            if (visible) {
                for (int k = 0; k < 4; ++k) {
                    const float* colour = &colours[(4 * i + k) * 4];
                    for (int ch = 0; ch < 4; ++ch)
                        EXPECT_FLOAT_EQ(colour[ch], k % 2 == 0 ? 1.0f : bottom[ch]) << i << " " << k;
                }
            }
            // The curve joins the two curve points; the area is the quad.
            EXPECT_EQ(lines[2 * i], 4 * i);
            EXPECT_EQ(lines[2 * i + 1], visible ? 4 * i + 2 : 4 * i);
            if (visible) {
                const uint32_t quad[6] = {uint32_t(4 * i), uint32_t(4 * i + 1), uint32_t(4 * i + 3),
                                          uint32_t(4 * i), uint32_t(4 * i + 3), uint32_t(4 * i + 2)};
                for (int k = 0; k < 6; ++k) EXPECT_EQ(triangles[6 * i + k], quad[k]) << i;
            }
        }
        if (c.duration > 0.0f) {
            EXPECT_GT(shown, 5u);
        } else {
            EXPECT_EQ(shown, 0u);
        }
        EXPECT_EQ(graph.GetLineGeometry()->m_indexCount, 2 * kGgRing);
        EXPECT_EQ(graph.GetTriangleGeometry()->m_indexCount, 6 * kGgRing);
    }
}

TEST_F(GraphGeometryGpuTest, SourceValuesAddAndASourceWithoutANewValueHoldsTheRing)
{
    Graph graph(kGgRing);
    GgSource source;
    graph.m_graphInputSource.AddLink(&source);
    source.m_value = 0.25f;
    Frame(graph, 0.5f);
    std::vector<uint32_t> ring = TessTest::ReadBack<uint32_t>(graph.GetGraphBuffer());
    float v;
    std::memcpy(&v, &ring[0], 4);
    EXPECT_FLOAT_EQ(v, 0.75f) << "input value plus the source's";

    source.m_new = false;
    const double before = graph.GetGraphTime();
    Frame(graph, 0.5f);
    Frame(graph, 0.5f);
    EXPECT_NEAR(graph.GetGraphTime(), before + 2 * kGgStep, 1e-6);
    EXPECT_EQ(TessTest::ReadBack<uint32_t>(graph.GetCounterBuffer())[0], 1u);
    // A frame step below 0.00001 s adds nothing either.
    source.m_new = true;
    Frame(graph, 0.5f, 0.000001f);
    EXPECT_EQ(TessTest::ReadBack<uint32_t>(graph.GetCounterBuffer())[0], 1u);
    Frame(graph, 0.5f);
    EXPECT_EQ(TessTest::ReadBack<uint32_t>(graph.GetCounterBuffer())[0], 2u);

    // A node taking the graph as an object gets this frame's geometry.
    graph.SetEndTime(100000);
    Fwd::ObjectNodeInput input("Object", 1);
    input.AddLink(&graph);
    Fwd::ObjectInstanceData record;
    ASSERT_TRUE(input.GetObjectInstance(record, *m_context, false, 0));
    EXPECT_EQ(record.m_vertexBuffer, graph.GetPositionBuffer());
    EXPECT_EQ(record.m_vertexCount, 4 * kGgRing);
    EXPECT_EQ(record.m_triangleCount, 2 * kGgRing);
    EXPECT_EQ(record.m_wingedEdgeCount, kGgRing);

    // Leaving the time range empties the graph, and there is no object.
    graph.ReleaseFrameResources();
    EXPECT_FALSE(input.GetObjectInstance(record, *m_context, false, 0));
    EXPECT_EQ(graph.GetGraphTime(), 0.0);
    EXPECT_EQ(graph.GetGraphBuffer(), nullptr);
    EXPECT_EQ(graph.GetPositionBuffer(), nullptr);
    EXPECT_EQ(TessTest::CountLent(*m_device->GetRenderTargetCache()), 0);
}

TEST_F(GraphGeometryGpuTest, LabelsKeepTheirSpacingAndTheSeventeenthReplacesTheFirst)
{
    Graph graph(kGgRing);
    graph.m_visibleDuration.SetValue(10.0f);
    graph.m_amplitudeScale.SetValue(1.0f);
    // At most one label every 0.1 x 10 s.
    EXPECT_TRUE(graph.AddLabel("first", 0.0, 0.0f));
    EXPECT_FALSE(graph.AddLabel("too soon", 0.99, 0.0f));
    EXPECT_FALSE(graph.AddLabel("", 5.0, 0.0f));
    EXPECT_FALSE(graph.AddLabel(nullptr, 5.0, 0.0f));
    EXPECT_EQ(graph.GetLabelCount(), 1u);
    for (int k = 1; k <= 16; ++k) EXPECT_TRUE(graph.AddLabel(("label " + std::to_string(k)).c_str(), k * 1.0, 0.0f));
    EXPECT_EQ(graph.GetLabelCount(), 17u);
    EXPECT_EQ(graph.GetLabel(0).m_text, u"label 16") << "the 17th label takes slot 0";
    EXPECT_EQ(graph.GetLabel(1).m_text, u"label 1");
    // Labels are UTF-8: "Grüße ☺" decodes to its characters.
    Graph utf(kGgRing);
    EXPECT_TRUE(utf.AddLabel("Gr\xC3\xBC\xC3\x9F" "e \xE2\x98\xBA", 0.0, 0.0f));
    EXPECT_EQ(utf.GetLabel(0).m_text, u"Gr\u00FC\u00DFe \u263A");
}

TEST_F(GraphGeometryGpuTest, LabelWeightsAndPositions)
{
    struct Weight {
        double t, T, D;
        float w;
    } weights[] = {
        {5.0, 5.0, 10.0, 0.0f},   // its first instant
        {5.0, 5.25, 10.0, 0.5f},  // half way in
        {5.0, 5.5, 10.0, 1.0f},   // fully opaque after 0.5 s
        {5.0, 10.25, 10.0, 0.5f}, // half way out: (D - 0.5) / 2 later
        {5.0, 15.0, 10.0, 0.0f},  // gone after D
        {0.0, 0.1, 0.01, 0.0f},   // past a short duration
    };
    for (const Weight& w : weights)
        EXPECT_NEAR(Graph::LabelWeight(w.t, w.T, w.D), w.w, 1e-5f) << w.t << " " << w.T << " " << w.D;

    Graph graph(kGgRing);
    graph.m_visibleDuration.SetValue(8.0f);
    graph.m_amplitudeScale.SetValue(2.0f);
    struct Position {
        int mode;
        double t;
        float v;
        float x, y;
    } positions[] = {
        // radial: r = (0.25 v + 0.75) x A x 1.1 + 1.1
        {1, 0.0, 1.0f, 0.0f, 3.3f},  // time 0 at the top
        {1, 2.0, 1.0f, 3.3f, 0.0f},  // a quarter of D later on the right
        {1, 4.0, -1.0f, 0.0f, -2.2f},
        {1, 6.0, 0.0f, -2.75f, 0.0f},
        // linear: x = frac(t / D) x 2 - 1, y = (0.5 v + 0.5) x A + 0.1
        {0, 0.0, 0.0f, -1.0f, 1.1f},
        {0, 6.0, 1.0f, 0.5f, 2.1f},
        {0, 10.0, -1.0f, -0.5f, 0.1f}, // wrapped
    };
    for (const Position& p : positions) {
        graph.m_displayMode = p.mode;
        float out[3];
        graph.LabelPosition(p.t, p.v, out);
        EXPECT_NEAR(out[0], p.x, 1e-4f) << p.mode << " " << p.t;
        EXPECT_NEAR(out[1], p.y, 1e-4f) << p.mode << " " << p.t;
        EXPECT_EQ(out[2], 0.0f);
    }
    // A duration of 0 counts as 0.01 s: no division by zero.
    graph.m_visibleDuration.SetValue(0.0f);
    EXPECT_FLOAT_EQ(graph.VisibleDuration(), 0.01f);
    graph.m_displayMode = 0;
    float out[3];
    graph.LabelPosition(0.015, 0.0f, out);
    EXPECT_TRUE(std::isfinite(out[0]));
    EXPECT_NEAR(out[0], 0.0f, 1e-4f);
}

TEST_F(GraphGeometryGpuTest, LabelsShowThroughCopiesOfTheLinkedTextNode)
{
    Graph graph(kGgRing);
    graph.m_visibleDuration.SetValue(4.0f);
    graph.m_amplitudeScale.SetValue(1.0f);
    GgSource source;
    source.m_value = 1.0f;
    source.m_label = "Peak \xE2\x86\x91";
    graph.m_graphInputSource.AddLink(&source);
    Fwd::TextNode text;
    graph.m_textNode.AddLink(&text);
    graph.SetEndTime(100000);
    const float background[4] = {0, 0, 0, 1};
    // The label comes with the first sample (T = 0) and is drawn after the
    // clock moved on by the frame: seen at T = frames x step.
    struct Step {
        int frames;     // rendered before looking
        float alpha;    // of the first label's copy (-1: only the weight rule)
        uint32_t count; // labels by then: one every 0.1 x 4 s
    } steps[] = {
        {1, -1.0f, 1},  // just in: nearly invisible
        {8, -1.0f, 1},  // rising
        {15, 1.0f, 2},  // 0.5 s after it came: opaque; a second label came at 0.4 s
        {30, -1.0f, 3}, // fading over the rest of D
    };
    int rendered = 0;
    for (const Step& s : steps) {
        for (; rendered < s.frames; ++rendered) {
            BeginFrame({0}, background);
            m_context->m_deltaTime = kGgStep;
            graph.Update(nullptr, m_context.get(), m_manager);
            graph.Render(m_context.get(), m_manager);
            m_manager->ResetFrame();
        }
        SCOPED_TRACE(rendered);
        Fwd::TextNode* copy = graph.GetLabelTextNode(0);
        EXPECT_EQ(copy->m_text, u"Peak \u2191");
        const float w = Graph::LabelWeight(0.0, rendered * double(kGgStep), 4.0);
        EXPECT_NEAR(copy->m_alpha.GetDefaultValue(), w * w, 1e-4f);
        if (s.alpha >= 0.0f) {
            EXPECT_NEAR(copy->m_alpha.GetDefaultValue(), s.alpha, 1e-4f);
        }
        EXPECT_LT(copy->m_alpha.GetDefaultValue(), rendered == 1 ? 0.01f : 1.01f);
        // Linear: at x = -1 (time 0), y = (0.5 + 0.5) x 1 + 0.1, centred.
        EXPECT_NEAR(copy->GetTransformEnvelope(0)->GetDefaultValue(), -1.0f, 1e-5f);
        EXPECT_NEAR(copy->GetTransformEnvelope(1)->GetDefaultValue(), 1.1f, 1e-5f);
        EXPECT_EQ(copy->m_justification, 2);
        EXPECT_EQ(graph.GetLabelCount(), s.count);
    }
    // Labels whose time lies 0.1 x D apart: the second came at 0.4 s.
    EXPECT_NEAR(graph.GetLabel(1).m_time, 0.4, kGgStep + 1e-6);
}

TEST_F(GraphGeometryGpuTest, WithoutAGeneratorNothingIsDrawn)
{
    Graph graph(kGgRing);
    // A generator effect without the geometry techniques.
    Ref<Fwd::BaseShader> plain = LoadTestEffect("fwd/geometry-draw.fx");
    graph.SetGeneratorShader(plain.Get());
    const float background[4] = {0, 0, 0, 1};
    BeginFrame({0}, background);
    m_context->m_deltaTime = kGgStep;
    graph.Render(m_context.get(), m_manager);
    EXPECT_EQ(graph.GetPositionBuffer(), nullptr);
    EXPECT_EQ(m_manager->GetOpaqueCount() + m_manager->GetBlendedCount(), 0) << "no elements without vertices";
    EXPECT_NEAR(graph.GetGraphTime(), kGgStep, 1e-6);
}

} // namespace
