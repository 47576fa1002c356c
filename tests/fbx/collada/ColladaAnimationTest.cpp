// COLLADA animation elements: samplers read into key arrays (with their faults refused), keys of every
// interpolation written into curves with their slopes and weights, and 4x4 matrix animations split into the nine
// transform curves of a node.
#include <gtest/gtest.h>

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cmath>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "sdk/fbx/animation/FbxAnimCurve.h"
#include "sdk/fbx/animation/FbxAnimStack.h"
#include "sdk/fbx/collada/ColladaAnimation.h"
#include "sdk/fbx/core/FbxAnimKeyRecord.h"
#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/scene/FbxAnimLayer.h"
#include "sdk/fbx/scene/FbxNode.h"
#include "sdk/fbx/scene/FbxScene.h"

using namespace Tessarine::fbx;

namespace {

// One float or Name source of an animation: values as text, the accessor's count, stride and offset.
struct SourceSpec {
    // Field order counts: the tables below fill this struct by position, so {"IN_TANGENT", "-0.5 0
    // 0.5 2", 2, 2} means count 2 and stride 2, and a true in sixth place makes a Name array.
    std::string semantic;
    std::string values;
    // Goes into the XML as given and is not derived from `values`, so a case can declare more or
    // fewer keys than the text holds.
    int count = 0;
    int stride = 1;
    int offset = 0;
    bool names = false;
    // The array's own count attribute; -1: the number of values in `values`.
    int arrayCount = -1;
};

std::string SourceXml(const SourceSpec& s, const std::string& id)
{
    int tokens = 0;
    bool inToken = false;
    for (char c : s.values) {
        const bool space = c == ' ' || c == '\n' || c == '\t';
        if (!space && !inToken) ++tokens;
        inToken = !space;
    }
    const std::string array = s.names ? "Name_array" : "float_array";
    std::string xml = "<source id=\"" + id + "\"><" + array + " id=\"" + id + "-array\" count=\"" +
                      std::to_string(s.arrayCount >= 0 ? s.arrayCount : tokens) + "\">" + s.values + "</" + array +
                      "><technique_common><accessor source=\"#" + id + "-array\" count=\"" + std::to_string(s.count) +
                      "\" stride=\"" + std::to_string(s.stride) + "\"";
    if (s.offset != 0) xml += " offset=\"" + std::to_string(s.offset) + "\"";
    xml += "><param type=\"" + std::string(s.names ? "name" : "float") + "\"/></accessor></technique_common></source>";
    return xml;
}

// An <animation id="anim"> with one sampler over the given sources and one channel.
std::string AnimationXml(const std::vector<SourceSpec>& sources, const std::string& extra = "")
{
    std::string xml = "<animation id=\"anim\">" + extra;
    std::string inputs;
    for (size_t i = 0; i < sources.size(); ++i) {
        // Sources are known by their position, src0, src1 and so on, so leaving one out or adding
        // another needs no change to the ids.
        const std::string id = "src" + std::to_string(i);
        xml += SourceXml(sources[i], id);
        inputs += "<input semantic=\"" + sources[i].semantic + "\" source=\"#" + id + "\"/>";
    }
    xml += "<sampler id=\"anim-sampler\">" + inputs + "</sampler>";
    xml += "<channel source=\"#anim-sampler\" target=\"node1/translate.X\"/></animation>";
    return xml;
}

// The parsed document of one animation and its source index.
struct ParsedAnimation {
    // Malformed XML leaves `doc` and `root` null and the index empty, as Index does nothing for a
    // null node.
    explicit ParsedAnimation(const std::string& xml)
    {
        doc = xmlReadMemory(xml.data(), int(xml.size()), "anim.dae", nullptr, XML_PARSE_NONET);
        root = doc != nullptr ? xmlDocGetRootElement(doc) : nullptr;
        Index(root);
    }
    ~ParsedAnimation()
    {
        // Frees the nodes too, so `root` and the pointers in `sources` end with this object, and
        // ReadSampler has to be called while it lives.
        if (doc != nullptr) xmlFreeDoc(doc);
    }
    // Walks the tree depth first and records the source elements below the given node, not the
    // node itself. Of two sources with one id the later one stays, since the assignment
    // overwrites.
    void Index(xmlNode* node)
    {
        for (xmlNode* child = node != nullptr ? node->children : nullptr; child != nullptr; child = child->next) {
            if (child->type != XML_ELEMENT_NODE) continue;
            if (std::strcmp(reinterpret_cast<const char*>(child->name), "source") == 0) {
                // xmlGetProp hands out an allocated copy, which has to go back through xmlFree
                // once it has served as a key. A source without an id is not indexed.
                xmlChar* id = xmlGetProp(child, BAD_CAST "id");
                if (id != nullptr) {
                    sources[reinterpret_cast<const char*>(id)] = child;
                    xmlFree(id);
                }
            }
            Index(child);
        }
    }
    xmlDoc* doc = nullptr;
    xmlNode* root = nullptr;
    ColladaIdMap sources;
};

SourceSpec Input(const std::string& values, int count) { return {"INPUT", values, count}; }
SourceSpec Output(const std::string& values, int count, int stride = 1) { return {"OUTPUT", values, count, stride}; }
SourceSpec Interpolation(const std::string& values, int count)
{
    SourceSpec s{"INTERPOLATION", values, count};
    s.names = true;
    return s;
}

class ColladaAnimationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        manager = FbxManager::Create();
        scene = FbxScene::Create(manager, "scene");
    }
    // The manager takes the scene and the objects made in it along, so the tests delete no curves,
    // nodes or layers.
    void TearDown() override { manager->Destroy(); }

    FbxAnimCurve* NewCurve() { return FbxAnimCurve::CreateIn(scene, "curve"); }
    // The layer of a new take.
    FbxAnimLayer* NewLayer()
    {
        // Curves are looked up by property and layer, so a new layer keeps a case's curves apart
        // from those of earlier ones.
        FbxAnimStack* stack = FbxAnimStack::CreateIn(scene, "Take 001");
        FbxAnimLayer* layer = FbxAnimLayer::CreateIn(scene, "Layer0");
        stack->AddMember(layer);
        return layer;
    }

    FbxManager* manager = nullptr;
    FbxScene* scene = nullptr;
};

// The reference points at data reached through `holder`, which is why the caller supplies it and
// must keep it alive while reading. A key without data gives a shared default record, so the
// comparisons run on defaults instead of a null pointer.
const FbxAnimKeyData& KeyData(FbxAnimCurve* curve, int index, FbxAnimCurveKey& holder)
{
    holder = curve->KeyGet(index);
    static const FbxAnimKeyData none;
    return holder.GetData() != nullptr ? *holder.GetData() : none;
}

// ---------------------------------------------------------------------------------------------------------------

TEST_F(ColladaAnimationTest, ReadsSamplerArraysAndRefusesBadOnes)
{
    // `keys` and `stride` are compared for accepted sources alone; in the refused rows they are
    // fillers.
    struct Case {
        const char* what;
        std::vector<SourceSpec> sources;
        bool ok;
        int keys;
        int stride;
    };
    // Starts at index 1 and reads 0 and 1; the 9 in front would show up as the first time if the
    // offset were ignored.
    SourceSpec offsetInput = Input("9 0 1", 2);
    offsetInput.offset = 1;
    // Takes indices 0 and 2 of the four values, so the 7s are stepped over.
    SourceSpec stridedInput = Input("0 7 1 7", 2);
    stridedInput.stride = 2;
    // Two billion keys declared over two values: the count has to be held against the array before
    // it sizes or drives anything, or this row could exhaust the memory.
    SourceSpec hugeCount = Input("0 1", 2000000000);
    SourceSpec shortInTangent{"IN_TANGENT", "1", 1};
    // Offset -1 would start one value before the array, and stride 0 below would stay on the first
    // value for both keys.
    SourceSpec negativeOffset = Input("0 1", 2);
    negativeOffset.offset = -1;
    SourceSpec zeroStride = Input("0 1", 2);
    zeroStride.stride = 0;
    // An OUTPUT of two keys with stride 3 needs 2 x 3 = 6 values, so five are refused. For INPUT
    // one value too many is a fault as well, as "0 1 2" with count 2 shows. A missing OUTPUT is no
    // fault and gives no keys, while interpolation names and tangents have to cover the keys once
    // they are present.
    const std::vector<Case> cases = {
            {"plain scalar keys", {Input("0 1", 2), Output("5 6", 2)}, true, 2, 1},
            {"vector keys", {Input("0 1", 2), Output("1 2 3 4 5 6", 2, 3)}, true, 2, 3},
            {"no OUTPUT: no keys", {Input("0 1", 2)}, true, 0, 0},
            {"accessor offset applied", {offsetInput, Output("5 6", 2)}, true, 2, 1},
            {"accessor stride applied to times", {stridedInput, Output("5 6", 2)}, true, 2, 1},
            {"INPUT one value longer than its count", {Input("0 1 2", 2), Output("5 6", 2)}, false, 0, 0},
            {"INPUT shorter than its count", {Input("0", 2), Output("5 6", 2)}, false, 0, 0},
            {"count far beyond the values", {hugeCount, Output("5 6", 2)}, false, 0, 0},
            {"OUTPUT shorter than INPUT", {Input("0 1 2", 3), Output("5 6", 2)}, false, 0, 0},
            {"OUTPUT values fewer than count x stride", {Input("0 1", 2), Output("1 2 3 4 5", 2, 3)}, false, 0, 0},
            {"a time that is no number", {Input("0 nan", 2), Output("5 6", 2)}, false, 0, 0},
            {"a value that is infinite", {Input("0 1", 2), Output("5 inf", 2)}, false, 0, 0},
            {"negative offset", {negativeOffset, Output("5 6", 2)}, false, 0, 0},
            {"stride 0", {zeroStride, Output("5 6", 2)}, false, 0, 0},
            {"fewer interpolation names than keys",
             {Input("0 1", 2), Output("5 6", 2), Interpolation("LINEAR", 1)},
             false, 2, 1},
            {"fewer in-tangents than keys", {Input("0 1", 2), Output("5 6", 2), shortInTangent}, false, 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ParsedAnimation parsed(AnimationXml(c.sources));
        ASSERT_NE(parsed.root, nullptr);
        ColladaAnimationElement element;
        EXPECT_EQ(element.ReadSampler(parsed.root, parsed.sources), c.ok);
        EXPECT_EQ(element.GetReadError().IsEmpty(), c.ok);
        if (c.ok) {
            EXPECT_EQ(element.GetKeyCount(), c.keys);
            EXPECT_EQ(element.GetOutputStride(), c.stride);
        }
        // Whatever was refused, the element never holds more values than its keys need.
        EXPECT_LE(element.GetTimes().size(), size_t(element.GetKeyCount()));
        // Without an OUTPUT the stride is 0, and the max keeps the bound at one value per key. At
        // zero keys the bound is 0, so the arrays have to be empty.
        EXPECT_LE(element.GetOutputs().size(), size_t(element.GetKeyCount() * std::max(1, element.GetOutputStride())));
        if (c.ok && c.keys == 2) {
            EXPECT_EQ(element.GetTimes(), (std::vector<double>{0, 1}));
            if (c.stride == 1) {
                EXPECT_EQ(element.GetOutputs(), (std::vector<double>{5, 6}));
            }
        }
    }
}

TEST_F(ColladaAnimationTest, MissingChannelOrSamplerGivesNoKeys)
{
    // An animation that drives nothing is no fault: ReadSampler succeeds with zero keys, and
    // FillCurve then gives false because there is nothing to write.
    ParsedAnimation noChannel("<animation id=\"a\"><sampler id=\"s\"/></animation>");
    ColladaAnimationElement element;
    EXPECT_TRUE(element.ReadSampler(noChannel.root, noChannel.sources));
    EXPECT_EQ(element.GetKeyCount(), 0);
    EXPECT_FALSE(element.FillCurve(NewCurve(), 0, 1.0));

    ColladaAnimationElement none;
    EXPECT_TRUE(none.ReadSampler(nullptr, noChannel.sources));

    ParsedAnimation withId(AnimationXml({Input("0 1", 2), Output("5 6", 2)},
                                        "<asset><unit meter=\"0.01\" name=\"centimeter\"/></asset>"));
    // The constructor alone reads the id and the unit; ReadSampler is not needed for them. 0.01
    // metres are 1 centimetre, hence the 1.0 below.
    ColladaAnimationElement unitElement(withId.root);
    EXPECT_STREQ(unitElement.GetId().GetChars(), "anim");
    ASSERT_NE(unitElement.GetUnit(), nullptr);
    EXPECT_DOUBLE_EQ(unitElement.GetUnit()->centimetresPerUnit, 1.0);

    ParsedAnimation zeroUnit(AnimationXml({Input("0 1", 2), Output("5 6", 2)},
                                          "<asset><unit meter=\"0\"/></asset>"));
    ColladaAnimationElement zeroElement(zeroUnit.root);
    // A unit of no length never scales values to nothing.
    const FbxUnitScale* zero = zeroElement.GetUnit();
    EXPECT_TRUE(zero == nullptr || (std::isfinite(zero->centimetresPerUnit) && zero->centimetresPerUnit > 0));
}

// Keys of every interpolation with their slopes: key i's right slope (data[0]), its next-left slope (data[1]),
// its weighted flags and its interpolation.
TEST_F(ColladaAnimationTest, FillCurveSlopesTable)
{
    // The slopes describe the segment that follows the key: `right` is how it leaves this key,
    // `nextLeft` how it arrives at the next one, so the last key of a row has zeros. In
    // `weighted`, 0x1000000 marks the right side and 0x2000000 the next key's left side.
    struct ExpectedKey {
        float value;
        uint32_t interpolation;
        float right;
        float nextLeft;
        uint32_t weighted;
    };
    struct Case {
        const char* what;
        std::vector<SourceSpec> sources;
        // Index into a key's values: component 1 with stride 3 takes the tangent 2 from "1 2 3 4 5
        // 6", and the segment's slope of 2 makes that 4.
        int component;
        // Multiplies values and slopes alike: 5 becomes 500, and a HERMITE slope of 2 x 3 = 6
        // becomes 600. With the values alone scaled, the curve would change its shape.
        double factor;
        // Not the opposite of `warns`: an unknown interpolation name gives false and a warning
        // though its keys are written, while keys at equal times give a warning and still true.
        bool result;
        // May be shorter than the source: of keys at equal times the last one stays, so times 0 1
        // 1 with values 1 2 3 leave the keys 1 and 3.
        std::vector<ExpectedKey> keys;
        bool warns;
    };
    constexpr uint32_t kL = kFbxKeyInterpolationLinear;
    constexpr uint32_t kC = kFbxKeyInterpolationConstant;
    constexpr uint32_t kB = kFbxKeyInterpolationCubic;
    // A one-value tangent is a rise over a third of the span. For keys 0.5 s apart the slope is
    // the tangent divided by 0.5 / 3, about 6 times the tangent: 2 gives 12 and 3 gives 18. The
    // long constant is one third in float precision.
    const float third = float(1.0 / (0.5 * 0.3333333432674408));
    // Traced rows: the control point (0.25, 1) after key (0, 0) gives 1 / 0.25 = 4, and (0.5, 2)
    // before key (1, 3) gives (3 - 2) / (1 - 0.5) = 2. BEZIER before LINEAR ignores the tangent 9
    // and takes (5 - 1) / 2 = 2. HERMITE multiplies that same slope by its tangents: 0.5 gives 1,
    // 3 gives 6. A control point at its key's own time would divide by zero, so that side is flat
    // yet still weighted.
    const std::vector<Case> cases = {
            {"no INTERPOLATION: linear keys", {Input("0 1", 2), Output("5 6", 2)}, 0, 1.0, true,
             {{5, kL, 0, 0, 0}, {6, kL, 0, 0, 0}}, false},
            {"STEP keys are constant", {Input("0 1", 2), Output("5 6", 2), Interpolation("STEP STEP", 2)}, 0, 1.0,
             true, {{5, kC, 0, 0, 0}, {6, kC, 0, 0, 0}}, false},
            {"BEZIER without tangents", {Input("0 1", 2), Output("5 6", 2), Interpolation("BEZIER BEZIER", 2)}, 0,
             1.0, true, {{5, kB, 0, 0, 0}, {6, kB, 0, 0, 0}}, false},
            {"BEZIER one-value tangents, keys 0.5 s apart",
             {Input("0 0.5", 2), Output("5 6", 2), Interpolation("BEZIER BEZIER", 2), {"IN_TANGENT", "1 3", 2},
              {"OUT_TANGENT", "2 4", 2}},
             0, 1.0, true, {{5, kB, 2 * third, 3 * third, 0x3000000u}, {6, kB, 0, 0, 0}}, false},
            {"BEZIER one-value tangents times a factor of 100",
             {Input("0 0.5", 2), Output("5 6", 2), Interpolation("BEZIER BEZIER", 2), {"IN_TANGENT", "1 3", 2}},
             0, 100.0, true, {{500, kB, 0, 300 * third, 0x2000000u}, {600, kB, 0, 0, 0}}, false},
            {"BEZIER two-value tangents (time, value)",
             {Input("0 1", 2), Output("0 3", 2), Interpolation("BEZIER BEZIER", 2),
              {"IN_TANGENT", "-0.5 0 0.5 2", 2, 2}, {"OUT_TANGENT", "0.25 1 1.5 4", 2, 2}},
             0, 1.0, true, {{0, kB, 4.0f, 2.0f, 0x3000000u}, {3, kB, 0, 0, 0}}, false},
            {"BEZIER control point on its key time: flat side",
             {Input("0 1", 2), Output("0 3", 2), Interpolation("BEZIER BEZIER", 2),
              {"OUT_TANGENT", "0 7 1 9", 2, 2}},
             0, 1.0, true, {{0, kB, 0, 0, 0x1000000u}, {3, kB, 0, 0, 0}}, false},
            {"BEZIER before a LINEAR key takes the segment's slope",
             {Input("0 2", 2), Output("1 5", 2), Interpolation("BEZIER LINEAR", 2), {"IN_TANGENT", "9 9", 2}},
             0, 1.0, true, {{1, kB, 0, 2, 0}, {5, kL, 0, 0, 0}}, false},
            {"HERMITE tangents scale the segment's slope",
             {Input("0 2", 2), Output("1 5", 2), Interpolation("HERMITE HERMITE", 2), {"IN_TANGENT", "0 3", 2},
              {"OUT_TANGENT", "0.5 0", 2}},
             0, 1.0, true, {{1, kB, 1, 6, 0x3000000u}, {5, kB, 0, 0, 0}}, false},
            {"HERMITE slopes in the curve's units, as its values",
             {Input("0 2", 2), Output("1 5", 2), Interpolation("HERMITE HERMITE", 2), {"IN_TANGENT", "0 3", 2},
              {"OUT_TANGENT", "0.5 0", 2}},
             0, 100.0, true, {{100, kB, 100, 600, 0x3000000u}, {500, kB, 0, 0, 0}}, false},
            {"two names per key: the first one of each",
             {Input("0 1", 2), Output("5 6", 2), {"INTERPOLATION", "BEZIER STEP LINEAR STEP", 2, 2, 0, true}}, 0,
             1.0, true, {{5, kB, 0, 0, 0}, {6, kL, 0, 0, 0}}, false},
            {"HERMITE tangents of a vector's second component",
             {Input("0 1", 2), Output("0 0 0 1 2 3", 2, 3), Interpolation("HERMITE HERMITE", 2),
              {"OUT_TANGENT", "1 2 3 4 5 6", 2, 3}},
             1, 1.0, true, {{0, kB, 4, 0, 0x1000000u}, {2, kB, 0, 0, 0}}, false},
            {"HERMITE tangent stride not the values' stride",
             {Input("0 1", 2), Output("0 0 0 1 2 3", 2, 3), Interpolation("HERMITE HERMITE", 2),
              {"OUT_TANGENT", "1 2", 2}},
             0, 1.0, false, {{0, kB, 0, 0, 0x1000000u}, {1, kB, 0, 0, 0}}, true},
            {"an unknown name is written as BEZIER",
             {Input("0 1", 2), Output("5 6", 2), Interpolation("CARDINAL LINEAR", 2)}, 0, 1.0, false,
             {{5, kB, 0, 0, 0}, {6, kL, 0, 0, 0}}, true},
            {"keys at equal times: flat, no division by zero",
             {Input("0 1 1", 3), Output("1 2 3", 3), Interpolation("BEZIER BEZIER BEZIER", 3),
              {"IN_TANGENT", "1 1 1", 3}, {"OUT_TANGENT", "1 1 1", 3}},
             0, 1.0, true, {{1, kB, 3, 3, 0x3000000u}, {3, kB, 0, 0, 0}}, true},
            {"HERMITE keys at equal times",
             {Input("1 1", 2), Output("1 2", 2), Interpolation("HERMITE HERMITE", 2), {"IN_TANGENT", "1 1", 2}},
             0, 1.0, true, {{2, kB, 0, 0, 0}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ParsedAnimation parsed(AnimationXml(c.sources));
        ColladaAnimationElement element;
        // Reading has to succeed throughout this table, so a false result in a row is FillCurve's
        // own.
        ASSERT_TRUE(element.ReadSampler(parsed.root, parsed.sources)) << element.GetReadError().GetChars();
        FbxAnimCurve* curve = NewCurve();
        EXPECT_EQ(element.FillCurve(curve, c.component, c.factor), c.result);
        EXPECT_EQ(element.TakeWarnings().empty(), !c.warns);
        ASSERT_EQ(curve->KeyGetCount(), int32_t(c.keys.size()));
        for (size_t i = 0; i < c.keys.size(); ++i) {
            SCOPED_TRACE(i);
            FbxAnimCurveKey holder;
            const FbxAnimKeyData& key = KeyData(curve, int(i), holder);
            const ExpectedKey& e = c.keys[i];
            EXPECT_FLOAT_EQ(key.value, e.value);
            EXPECT_EQ(key.flags & kFbxKeyInterpolationMask, e.interpolation);
            // Slopes and weights are compared for cubic keys alone; the zeros in the other rows
            // are fillers.
            if (e.interpolation == kB) {
                EXPECT_FLOAT_EQ(key.data[0], e.right);
                EXPECT_FLOAT_EQ(key.data[1], e.nextLeft);
                EXPECT_EQ(key.flags & kFbxKeyWeightedMask, e.weighted);
                EXPECT_TRUE(std::isfinite(key.data[0]) && std::isfinite(key.data[1]));
            }
            if (e.interpolation == kC) {
                EXPECT_FALSE(curve->KeyGetConstantMode(int(i)));
            }
        }
    }
}

TEST_F(ColladaAnimationTest, FillCurveTimesAndRefusals)
{
    ParsedAnimation parsed(AnimationXml({Input("0 0.5 2", 3), Output("1 2 3 4 5 6", 3, 2)}));
    ColladaAnimationElement element;
    ASSERT_TRUE(element.ReadSampler(parsed.root, parsed.sources));
    EXPECT_FALSE(element.FillCurve(nullptr, 0, 1.0));
    FbxAnimCurve* curve = NewCurve();
    EXPECT_FALSE(element.FillCurve(curve, 2, 1.0)); // no third component
    // The same curve is filled again below, so the refused call must leave no keys in it.
    EXPECT_EQ(curve->KeyGetCount(), 0);
    EXPECT_TRUE(element.FillCurve(curve, 1, 1.0));
    ASSERT_EQ(curve->KeyGetCount(), 3);
    // Ticks are whole numbers, so half a second and two seconds are compared exactly and without a
    // tolerance.
    EXPECT_EQ(curve->KeyGetTime(1).Get(), FbxTickTime::kTicksPerSecond / 2);
    EXPECT_EQ(curve->KeyGetTime(2).Get(), FbxTickTime::kTicksPerSecond * 2);
    EXPECT_FLOAT_EQ(curve->KeyGetValue(2), 6.0f);

    FbxNode* node = FbxNode::CreateIn(scene, "node");
    FbxAnimLayer* layer = NewLayer();
    double skew = 0.0;
    EXPECT_FALSE(element.FillTransformCurves(node, layer, 1.0, skew)); // not a matrix animation
}

// COLLADA writes a 4x4 matrix column-major: T(1,2,3) . Rz(90) . S(2,3,4) over two keys, in a file unit of metres
// against centimetres (factor 100): translations in centimetres, rotations and scalings as they are.
TEST_F(ColladaAnimationTest, MatrixAnimationIntoNineCurves)
{
    // The second matrix has the rows (0 -3 0 1), (2 0 0 2), (0 0 4 3), (0 0 0 1). The lengths of
    // its first three columns give the scaling 2, 3, 4. The first column divided by 2 is (0, 1,
    // 0), X turned onto Y, which is 90 degrees about Z. The fourth column holds the translation.
    const std::string matrices = "1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1 "
                                 "0 -3 0 1 2 0 0 2 0 0 4 3 0 0 0 1";
    ParsedAnimation parsed(AnimationXml({Input("0 1", 2), Output(matrices, 2, 16)}));
    ColladaAnimationElement element;
    ASSERT_TRUE(element.ReadSampler(parsed.root, parsed.sources));
    EXPECT_EQ(element.GetOutputStride(), 16);
    // The plain fill refuses a matrix although component 0 exists, so a single matrix element
    // can't end up as a property's curve.
    EXPECT_FALSE(element.FillCurve(NewCurve(), 0, 1.0));

    FbxNode* node = FbxNode::CreateIn(scene, "node");
    FbxAnimLayer* layer = NewLayer();
    // Starts at a value other than the expected one, so that the 0 below proves it was written.
    double skew = -1.0;
    ASSERT_TRUE(element.FillTransformCurves(node, layer, 100.0, skew));
    EXPECT_EQ(skew, 0.0);

    const FbxObjectProperty* properties[3] = {&node->LclTranslation, &node->LclRotation, &node->LclScaling};
    // Nine columns in the order of `properties`, read as p * 3 + c: the rotation about Z is 1 * 3
    // + 2 = 5, which holds 90 in the second key.
    const float expected[2][9] = {{0, 0, 0, 0, 0, 0, 1, 1, 1}, {100, 200, 300, 0, 0, 90, 2, 3, 4}};
    static const char* const kChannels[3] = {"X", "Y", "Z"};
    for (int p = 0; p < 3; ++p) {
        for (int c = 0; c < 3; ++c) {
            SCOPED_TRACE(std::string(properties[p]->GetNameChars()) + kChannels[c]);
            FbxObject* object = properties[p]->GetCurve(layer, properties[p]->GetNameChars(), kChannels[c], false);
            ASSERT_NE(object, nullptr);
            auto* curve = static_cast<FbxAnimCurve*>(object);
            ASSERT_EQ(curve->KeyGetCount(), 2);
            for (int k = 0; k < 2; ++k) {
                EXPECT_NEAR(curve->KeyGetValue(k), expected[k][p * 3 + c], 1e-4);
                EXPECT_EQ(curve->KeyGetInterpolation(k), kFbxKeyInterpolationLinear);
            }
        }
    }

    // No keys but a stride of 16: the sampler is accepted, and the transform fill reports success
    // with nothing to write.
    ParsedAnimation empty(AnimationXml({Input("", 0), Output("", 0, 16)}));
    ColladaAnimationElement none;
    ASSERT_TRUE(none.ReadSampler(empty.root, empty.sources));
    EXPECT_TRUE(none.FillTransformCurves(node, layer, 1.0, skew));
}

// Matrix keys turning about X from 170 to 190 degrees and on to 200 (written as -170 and -160 by any
// decomposition): the keys go on past 180, so that the turn between two keys is the short one; the same through
// the fold of the angles' range at 90 degrees about Y; a key whose axes are skewed (a turn, then an uneven scale: a child's matrix below an unevenly scaled parent) is measured.
TEST_F(ColladaAnimationTest, MatrixKeysTurnTheShortWayAndTheirSkewIsMeasured)
{
    // The trailing space lets the matrices of several keys be joined with +. The text carries six
    // significant digits, the stream's default, so the angles are compared within a tolerance.
    const auto rotationX = [](double degrees) {
        const double c = std::cos(degrees * M_PI / 180.0), s = std::sin(degrees * M_PI / 180.0);
        // Column-major as COLLADA writes: rows (1 0 0 0) (0 c -s 0) (0 s c 0) (0 0 0 1).
        std::ostringstream out;
        out << "1 0 0 0 0 " << c << " " << -s << " 0 0 " << s << " " << c << " 0 0 0 0 1 ";
        return out.str();
    };
    const auto rotationY = [](double degrees) {
        const double c = std::cos(degrees * M_PI / 180.0), s = std::sin(degrees * M_PI / 180.0);
        std::ostringstream out;
        out << c << " 0 " << s << " 0 0 1 0 0 " << -s << " 0 " << c << " 0 0 0 0 1 ";
        return out.str();
    };
    // diag(1, 2, 1) after a turn of 45 degrees about Z: the x and y axes stand 36.87 degrees off square.
    const double h = std::sqrt(0.5);
    std::ostringstream skewed;
    // The first two columns are (h, 2h) and (-h, 2h). The cosine between them is 3hh / 5hh = 0.6,
    // so they stand 53.13 degrees apart, 36.87 short of a right angle.
    skewed << h << " " << -h << " 0 0 " << 2 * h << " " << 2 * h << " 0 0 0 0 1 0 0 0 0 1";
    struct Case {
        std::string matrices;
        int keys;
        const char* channel;
        std::vector<float> angles;
        double skew;
    };
    // From -100 to 100 would be a turn of 200 degrees, so the second key moves to 100 - 360 =
    // -260, which is 160 away. In the first row -170 and -160 get 360 added. A turn of 92 degrees
    // about Y can also be read as 88 with X and Z turned by 180; the fourth row checks that X
    // stays 0 instead.
    const Case cases[] = {{rotationX(170) + rotationX(190) + rotationX(200), 3, "X", {170, 190, 200}, 0.0},
                          {rotationX(-100) + rotationX(100), 2, "X", {-100, -260}, 0.0},
                          {rotationY(86) + rotationY(89) + rotationY(92), 3, "Y", {86, 89, 92}, 0.0},
                          {rotationY(86) + rotationY(89) + rotationY(92), 3, "X", {0, 0, 0}, 0.0},
                          {skewed.str(), 1, "X", {0}, 36.8699}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.matrices);
        std::string times;
        for (int k = 0; k < c.keys; ++k) times += std::to_string(k) + " ";
        ParsedAnimation parsed(AnimationXml({Input(times, c.keys), Output(c.matrices, c.keys, 16)}));
        ColladaAnimationElement element;
        ASSERT_TRUE(element.ReadSampler(parsed.root, parsed.sources));
        FbxNode* node = FbxNode::CreateIn(scene, "node");
        FbxAnimLayer* layer = NewLayer();
        double skew = -1.0;
        ASSERT_TRUE(element.FillTransformCurves(node, layer, 1.0, skew));
        EXPECT_NEAR(skew, c.skew, 1e-3);
        // The skewed case ends here: it is still filled and reported as success, with the skew as
        // the caller's sign that the matrix is more than a turn and a scaling along its axes. Its
        // angle entry is not compared.
        if (c.skew > 0.0) continue;
        auto* curve = static_cast<FbxAnimCurve*>(
                node->LclRotation.GetCurve(layer, node->LclRotation.GetNameChars(), c.channel, false));
        ASSERT_NE(curve, nullptr);
        ASSERT_EQ(curve->KeyGetCount(), c.keys);
        for (int k = 0; k < c.keys; ++k) EXPECT_NEAR(curve->KeyGetValue(k), c.angles[size_t(k)], 1e-3) << k;
    }
}

} // namespace
