// The COLLADA writer's animation: one curve as one <animation> element (sources, sampler, channel, tangents), the
// animation pass over a scene (decomposed transform channels, sampled matrices, visibility, light, camera and
// blend-shape channels) and the bounded matrix sampling; written files are read back by the COLLADA reader.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <libxml/parser.h>
#include <libxml/tree.h>

#include "sdk/fbx/animation/FbxAnimCurve.h"
#include "sdk/fbx/animation/FbxAnimCurveNode.h"
#include "sdk/fbx/animation/FbxAnimStack.h"
#include "sdk/fbx/collada/ColladaAnimation.h"
#include "sdk/fbx/collada/ColladaDom.h"
#include "sdk/fbx/collada/FbxFileWriterCollada.h"
#include "sdk/fbx/core/FbxFormatRegistry.h"
#include "sdk/fbx/io/FbxImporter.h"
#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/geometry/FbxBlendShape.h"
#include "sdk/fbx/geometry/FbxMesh.h"
#include "sdk/fbx/geometry/FbxShape.h"
#include "sdk/fbx/writer/FbxExporter.h"
#include "sdk/fbx/io/FbxIOSettings.h"
#include "sdk/fbx/scene/FbxAnimLayer.h"
#include "sdk/fbx/scene/FbxCamera.h"
#include "sdk/fbx/scene/FbxLight.h"
#include "sdk/fbx/scene/FbxNode.h"
#include "sdk/fbx/scene/FbxScene.h"
#include "support/TempFolder.h"
#include "support/TestPaths.h"

using namespace Tessarine::fbx;

namespace {

constexpr int64_t kSecond = FbxTickTime::kTicksPerSecond;
constexpr uint32_t kUserTangent = 0x400u;

struct Key {
    double seconds;
    float value;
    uint32_t interpolation = kFbxKeyInterpolationLinear;
    float rightSlope = 0.0f; // user tangents of cubic keys (left slope of the next key is the same)
};

FbxAnimCurve* FillKeys(FbxAnimCurve* curve, const std::vector<Key>& keys)
{
    curve->KeyModifyBegin();
    for (const Key& key : keys) {
        const FbxTickTime time(static_cast<int64_t>(std::llround(key.seconds * kSecond)));
        const int index = curve->KeyAdd(time);
        curve->KeySet(index, time, key.value, key.interpolation,
                      key.interpolation == kFbxKeyInterpolationCubic ? kUserTangent : kFbxKeyTangentAuto,
                      key.rightSlope, key.rightSlope);
    }
    curve->KeyModifyEnd();
    return curve;
}

// ---- libxml2 tree helpers (element names without namespace) ----

std::string Attr(xmlNodePtr element, const char* name)
{
    xmlChar* value = xmlGetProp(element, BAD_CAST name);
    std::string text = value ? reinterpret_cast<const char*>(value) : "";
    xmlFree(value);
    return text;
}

bool Named(xmlNodePtr node, const char* name)
{
    return node->type == XML_ELEMENT_NODE && xmlStrcmp(node->name, BAD_CAST name) == 0;
}

std::vector<xmlNodePtr> Children(xmlNodePtr parent, const char* name)
{
    std::vector<xmlNodePtr> out;
    for (xmlNodePtr c = parent ? parent->children : nullptr; c; c = c->next)
        if (Named(c, name)) out.push_back(c);
    return out;
}

void CollectAll(xmlNodePtr node, const char* name, std::vector<xmlNodePtr>& out)
{
    for (xmlNodePtr c = node ? node->children : nullptr; c; c = c->next) {
        if (Named(c, name)) out.push_back(c);
        if (c->type == XML_ELEMENT_NODE) CollectAll(c, name, out);
    }
}

std::vector<xmlNodePtr> All(xmlNodePtr node, const char* name)
{
    std::vector<xmlNodePtr> out;
    CollectAll(node, name, out);
    return out;
}

xmlNodePtr ById(xmlNodePtr root, const std::string& id)
{
    std::vector<xmlNodePtr> all;
    CollectAll(root, "source", all);
    CollectAll(root, "sampler", all);
    for (xmlNodePtr e : all)
        if (Attr(e, "id") == id) return e;
    return nullptr;
}

std::string Text(xmlNodePtr element)
{
    xmlChar* value = xmlNodeGetContent(element);
    std::string text = value ? reinterpret_cast<const char*>(value) : "";
    xmlFree(value);
    return text;
}

std::vector<double> Numbers(xmlNodePtr element)
{
    std::vector<double> out;
    const std::string text = Text(element);
    const char* p = text.c_str();
    char* end = nullptr;
    for (double v = std::strtod(p, &end); end != p; v = std::strtod(p, &end)) {
        out.push_back(v);
        p = end;
    }
    return out;
}

std::vector<std::string> Words(xmlNodePtr element)
{
    std::vector<std::string> out;
    std::string word;
    for (char c : Text(element) + " ") {
        if (c == ' ' || c == '\n' || c == '\t') {
            if (!word.empty()) out.push_back(word);
            word.clear();
        } else {
            word += c;
        }
    }
    return out;
}

// The array element and the accessor of a source.
xmlNodePtr ArrayOf(xmlNodePtr source)
{
    for (xmlNodePtr c = source->children; c; c = c->next)
        if (c->type == XML_ELEMENT_NODE && xmlStrstr(c->name, BAD_CAST "_array")) return c;
    return nullptr;
}

xmlNodePtr AccessorOf(xmlNodePtr source)
{
    const auto all = All(source, "accessor");
    return all.empty() ? nullptr : all.front();
}

ColladaIdMap SourcesOf(xmlNodePtr animation)
{
    ColladaIdMap index;
    for (xmlNodePtr s : All(animation, "source")) index[FbxText(Attr(s, "id").c_str())] = s;
    return index;
}

struct XmlDoc {
    XmlDoc()
    {
        doc = xmlNewDoc(BAD_CAST "1.0");
        root = xmlNewNode(nullptr, BAD_CAST "library_animations");
        xmlDocSetRootElement(doc, root);
    }
    explicit XmlDoc(const std::string& path) { doc = xmlReadFile(path.c_str(), nullptr, XML_PARSE_NONET); root = doc ? xmlDocGetRootElement(doc) : nullptr; }
    ~XmlDoc() { xmlFreeDoc(doc); }
    xmlDocPtr doc = nullptr;
    xmlNodePtr root = nullptr;
};

// Whether xmllint finds the file valid against the COLLADA 1.4.1 schema of opencollada-tools, offline through the
// fixtures' catalog (the schema imports the xml: namespace schema from the W3C site).
bool ValidAgainstSchema(const std::string& path)
{
    const std::string command = "XML_CATALOG_FILES=" + TessTest::TestDataDir() +
                                "/collada/catalog.xml xmllint --nonet --noout --schema "
                                "/usr/lib/opencollada/collada_schema_1_4_1.xsd " +
                                path + " 2>&1";
    return std::system(command.c_str()) == 0;
}

struct ColladaWriterAnimationElement : ::testing::Test {
    void SetUp() override { manager = FbxManager::Create(); }
    void TearDown() override { manager->Destroy(); }
    FbxAnimCurve* Curve(const std::vector<Key>& keys) { return FillKeys(FbxAnimCurve::Create(manager, "c"), keys); }
    FbxManager* manager = nullptr;
};

} // namespace

// Sources, accessors, sampler inputs and the channel of curves with and without cubic keys.
TEST_F(ColladaWriterAnimationElement, SourcesSamplerAndChannelFollowTheKeys)
{
    const uint32_t C = kFbxKeyInterpolationConstant, L = kFbxKeyInterpolationLinear, B = kFbxKeyInterpolationCubic;
    struct Row {
        const char* name;
        std::vector<Key> keys;
        bool tangents;
        std::vector<std::string> interpolations;
    } rows[] = {
            {"constant and linear", {{0, 1, C}, {0.5, 2, L}, {1, 3, L}}, false, {"STEP", "LINEAR", "LINEAR"}},
            {"one cubic among linear", {{0, 1, L}, {1, 2, B, 1.5f}, {2, 0, L}}, true, {"LINEAR", "BEZIER", "LINEAR"}},
            {"all cubic", {{0, 0, B, 3}, {1, 3, B, 0}, {3, 3, B, 0}, {4, 1, B, -1}}, true,
             {"BEZIER", "BEZIER", "BEZIER", "BEZIER"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const int n = static_cast<int>(row.keys.size());
        XmlDoc xml;
        ColladaAnimationElement element;
        ASSERT_TRUE(element.SetFromCurve(Curve(row.keys), 1.0));
        ASSERT_TRUE(element.Write(xml.root, "Box", "translate.X"));
        const auto animations = Children(xml.root, "animation");
        ASSERT_EQ(animations.size(), 1u);
        xmlNodePtr animation = animations[0];
        EXPECT_TRUE(Attr(animation, "id").empty());

        std::vector<std::string> ids;
        for (xmlNodePtr s : Children(animation, "source")) ids.push_back(Attr(s, "id"));
        std::vector<std::string> expected = {"Box-translate.X-input", "Box-translate.X-output",
                                             "Box-translate.X-interpolation"};
        if (row.tangents) {
            expected.push_back("Box-translate.X-intan");
            expected.push_back("Box-translate.X-outtan");
        }
        EXPECT_EQ(ids, expected);
        // Array counts and accessor strides: N, N, N names, 2N, 2N.
        for (size_t i = 0; i < ids.size(); ++i) {
            SCOPED_TRACE(ids[i]);
            xmlNodePtr source = Children(animation, "source")[i];
            const int stride = i < 3 ? 1 : 2;
            EXPECT_EQ(Attr(ArrayOf(source), "id"), ids[i] + "-array");
            EXPECT_EQ(Attr(ArrayOf(source), "count"), std::to_string(n * stride));
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(ArrayOf(source)->name)),
                      i == 2 ? "Name_array" : "float_array");
            xmlNodePtr accessor = AccessorOf(source);
            EXPECT_EQ(Attr(accessor, "source"), "#" + ids[i] + "-array");
            EXPECT_EQ(Attr(accessor, "count"), std::to_string(n));
            EXPECT_EQ(Attr(accessor, "stride"), std::to_string(stride));
            EXPECT_EQ(static_cast<int>(Children(accessor, "param").size()), stride);
            for (xmlNodePtr p : Children(accessor, "param")) EXPECT_EQ(Attr(p, "type"), i == 2 ? "name" : "float");
        }
        EXPECT_EQ(Words(ArrayOf(Children(animation, "source")[2])), row.interpolations);

        const auto samplers = Children(animation, "sampler");
        ASSERT_EQ(samplers.size(), 1u);
        EXPECT_EQ(Attr(samplers[0], "id"), "Box-translate.X");
        std::vector<std::string> semantics;
        for (xmlNodePtr input : Children(samplers[0], "input")) {
            semantics.push_back(Attr(input, "semantic"));
            EXPECT_NE(ById(animation, Attr(input, "source").substr(1)), nullptr);
        }
        std::vector<std::string> expectedSemantics = {"INPUT", "OUTPUT", "INTERPOLATION"};
        if (row.tangents) {
            expectedSemantics.push_back("IN_TANGENT");
            expectedSemantics.push_back("OUT_TANGENT");
        }
        EXPECT_EQ(semantics, expectedSemantics);
        const auto channels = Children(animation, "channel");
        ASSERT_EQ(channels.size(), 1u);
        EXPECT_EQ(Attr(channels[0], "source"), "#Box-translate.X");
        EXPECT_EQ(Attr(channels[0], "target"), "Box/translate.X");
    }
}

// Tangent control points: (time, value) a tangent weight of the way to the neighbour key, slopes and values divided
// by the factor (times never); the first in-tangent and the last out-tangent are (0, 0); numbers keep every digit.
TEST_F(ColladaWriterAnimationElement, TangentsValuesAndFactor)
{
    const uint32_t B = kFbxKeyInterpolationCubic;
    FbxAnimCurve* curve = Curve({{0, 10, B, 30}, {1.5, 40, B, -60}, {3, 1e-7f, B, 0}});
    const double w = 1.0 / 3.0;
    for (double factor : {1.0, 100.0}) {
        SCOPED_TRACE(factor);
        XmlDoc xml;
        ColladaAnimationElement element;
        element.SetFromCurve(curve, factor);
        element.Write(xml.root, "N", "scale.Y");
        xmlNodePtr animation = Children(xml.root, "animation")[0];
        const auto times = Numbers(ArrayOf(ById(animation, "N-scale.Y-input")));
        const auto values = Numbers(ArrayOf(ById(animation, "N-scale.Y-output")));
        const auto in = Numbers(ArrayOf(ById(animation, "N-scale.Y-intan")));
        const auto out = Numbers(ArrayOf(ById(animation, "N-scale.Y-outtan")));
        ASSERT_EQ(times.size(), 3u);
        ASSERT_EQ(in.size(), 6u);
        ASSERT_EQ(out.size(), 6u);
        EXPECT_EQ(times, (std::vector<double>{0.0, 1.5, 3.0}));
        // Shortest round-trip text: a value below 5e-7 does not become 0.
        EXPECT_EQ(values[2], static_cast<double>(1e-7f) / factor);
        EXPECT_EQ(values[0], 10.0 / factor);
        const double weight0 = curve->KeyGetRightTangentWeight(0);
        EXPECT_NEAR(weight0, w, 1e-4);
        EXPECT_EQ(in[0], 0.0);
        EXPECT_EQ(in[1], 0.0);
        EXPECT_NEAR(out[0], 1.5 * weight0, 1e-12);
        EXPECT_NEAR(out[1], (10.0 + 30.0 * 1.5 * weight0) / factor, 1e-9);
        EXPECT_NEAR(in[2], 1.5 - 1.5 * curve->KeyGetLeftTangentWeight(1), 1e-12);
        EXPECT_NEAR(in[3], (40.0 - 30.0 * 1.5 * curve->KeyGetLeftTangentWeight(1)) / factor, 1e-4);
        EXPECT_NEAR(out[3], (40.0 - 60.0 * 1.5 * curve->KeyGetRightTangentWeight(1)) / factor, 1e-4);
        EXPECT_EQ(out[4], 0.0);
        EXPECT_EQ(out[5], 0.0);
    }
    // A zero or non-finite factor divides nothing (no infinities in the file).
    for (double factor : {0.0, std::numeric_limits<double>::quiet_NaN()}) {
        XmlDoc xml;
        ColladaAnimationElement element;
        element.SetFromCurve(curve, factor);
        element.Write(xml.root, "N", "p");
        for (double v : Numbers(ArrayOf(ById(xml.root, "N-p-output")))) EXPECT_TRUE(std::isfinite(v));
        EXPECT_EQ(Numbers(ArrayOf(ById(xml.root, "N-p-output")))[1], 40.0);
    }
}

// ---- the animation pass over a scene ----

namespace {

// Turns the writer's options on in the settings (adding them when the option tree has none).
void SetColladaOptions(FbxManager* manager, FbxIOSettings* settings, bool singleMatrix, double frameRate)
{
    if (!settings->FindOption(FbxFileWriterCollada::kOptionSingleMatrix).IsValid()) {
        FbxObjectProperty adv = settings->FindOption("Export|AdvOptGrp");
        if (!adv.IsValid()) {
            FbxObjectProperty exportRoot = settings->FindOption("Export");
            if (!exportRoot.IsValid()) exportRoot = settings->AddRoot("Export", *manager->GetDataTypeFromName("KString"));
            adv = settings->AddGroup(exportRoot, "AdvOptGrp", *manager->GetDataTypeFromName("KString"));
        }
        FbxObjectProperty group = settings->FindOption("Export|AdvOptGrp|Collada");
        if (!group.IsValid()) group = settings->AddGroup(adv, "Collada", *manager->GetDataTypeFromName("KString"));
        const bool on = true;
        const double rate = 30.0;
        settings->AddOption(group, "Triangulate", *manager->GetDataTypeFromName("bool"), "Triangulate", &on);
        settings->AddOption(group, "SingleMatrix", *manager->GetDataTypeFromName("bool"), "SingleMatrix", &on);
        settings->AddOption(group, "FrameRate", *manager->GetDataTypeFromName("double"), "FrameRate", &rate);
    }
    ASSERT_TRUE(settings->SetBoolOption(FbxFileWriterCollada::kOptionSingleMatrix, singleMatrix));
    // NaN and negative rates go in as they are (the writer must cope with them).
    FbxObjectProperty rate = settings->FindOption(FbxFileWriterCollada::kOptionFrameRate);
    ASSERT_TRUE(rate.IsValid());
    rate.SetValue(&frameRate, kFbxDoubleType, true);
}

struct ColladaWriterAnimationPass : ::testing::Test {
    void SetUp() override
    {
        manager = FbxManager::Create();
        settings = FbxIOSettings::Create(manager, "IOSRoot");
        scene = FbxScene::Create(manager, "scene");
        stack = FbxAnimStack::CreateIn(scene, "Take");
        layer = FbxAnimLayer::CreateIn(scene, "Base");
        stack->AddMember(layer);
    }
    void TearDown() override
    {
        if (readManager != nullptr) readManager->Destroy();
        manager->Destroy();
    }

    FbxNode* AddNode(const char* name, FbxNode* parent = nullptr)
    {
        FbxNode* node = FbxNode::CreateIn(scene, name);
        (parent ? parent : scene->GetRootNode())->AddChild(node);
        return node;
    }
    FbxAnimCurve* Animate(const FbxObjectProperty& property, const char* channel, const std::vector<Key>& keys)
    {
        auto* curve = static_cast<FbxAnimCurve*>(property.GetChannelCurve(layer, channel, true));
        return curve ? FillKeys(curve, keys) : nullptr;
    }
    // Writes the scene as a .dae and parses it; false when either fails.
    bool Export(bool singleMatrix, double frameRate = 30.0)
    {
        SetColladaOptions(manager, settings, singleMatrix, frameRate);
        path = folder.Disk("scene.dae");
        FbxExporter* exporter = FbxExporter::Create(manager, "");
        const int format = manager->GetFormatRegistry()->FindWriterByExtension("dae");
        const bool ok = format >= 0 && exporter->OpenFile(path.c_str(), format, settings) && exporter->Export(scene);
        message = exporter->GetStatus().GetMessage();
        exporter->Destroy();
        xml = std::make_unique<XmlDoc>(path);
        return ok && xml->root != nullptr;
    }
    // Reads the written file back with the COLLADA reader into a scene of a manager of its own (null on failure).
    FbxScene* ReadBack()
    {
        readManager = FbxManager::Create();
        FbxIOSettings* readSettings = FbxIOSettings::Create(readManager, "IOSRoot");
        FbxImporter* importer = FbxImporter::Create(readManager, "");
        FbxScene* read = FbxScene::Create(readManager, "read");
        const int format = readManager->GetFormatRegistry()->FindReaderByExtension("dae");
        const bool ok = format >= 0 && importer->OpenFile(path.c_str(), format, readSettings) &&
                        importer->ImportInto(read);
        message = importer->GetStatus().GetMessage();
        importer->Destroy();
        return ok ? read : nullptr;
    }
    // The curve of the node's property channel in the read scene's first stack.
    static FbxAnimCurve* ReadCurve(FbxScene* read, const char* nodeName, const char* property, const char* channel)
    {
        auto* node = static_cast<FbxNode*>(read->FindNodeByName(nodeName));
        FbxAnimStack* readStack = nullptr;
        for (int i = 0; i < read->RootProperty().GetSrcObjectCount() && readStack == nullptr; ++i) {
            FbxObject* object = read->RootProperty().GetSrcObject(i);
            if (object != nullptr && object->Is(FbxAnimStack::StaticClassId())) {
                readStack = static_cast<FbxAnimStack*>(object);
            }
        }
        if (node == nullptr || readStack == nullptr || readStack->GetLayer(0) == nullptr) return nullptr;
        return static_cast<FbxAnimCurve*>(
                node->FindProperty(property).GetChannelCurve(readStack->GetLayer(0), channel, false));
    }

    xmlNodePtr Library() const
    {
        const auto libraries = Children(xml->root, "library_animations");
        return libraries.empty() ? nullptr : libraries.front();
    }
    // Every channel target in the file.
    std::vector<std::string> Targets() const
    {
        std::vector<std::string> out;
        for (xmlNodePtr c : All(xml->root, "channel")) out.push_back(Attr(c, "target"));
        return out;
    }
    // The channel of that target and the animation holding it.
    xmlNodePtr ChannelFor(const std::string& target) const
    {
        for (xmlNodePtr c : All(xml->root, "channel"))
            if (Attr(c, "target") == target) return c;
        return nullptr;
    }
    // The values of the sampler input of that semantic, for the channel of the target.
    std::vector<double> SamplerValues(const std::string& target, const char* semantic) const
    {
        xmlNodePtr channel = ChannelFor(target);
        if (channel == nullptr) return {};
        xmlNodePtr sampler = ById(xml->root, Attr(channel, "source").substr(1));
        if (sampler == nullptr) return {};
        for (xmlNodePtr input : Children(sampler, "input")) {
            if (Attr(input, "semantic") != semantic) continue;
            xmlNodePtr source = ById(xml->root, Attr(input, "source").substr(1));
            return source ? Numbers(ArrayOf(source)) : std::vector<double>{};
        }
        return {};
    }
    // Whether the target "id/sid.member" names an element with that id holding an element with that sid.
    bool Resolves(const std::string& target) const
    {
        const size_t slash = target.find('/');
        if (slash == std::string::npos) return false;
        const std::string id = target.substr(0, slash);
        const std::string sid = target.substr(slash + 1, target.find('.', slash) - slash - 1);
        // Breadth first below the element of that id: the nearest element with the sid.
        std::vector<xmlNodePtr> pending{xml->root};
        while (!pending.empty()) {
            xmlNodePtr e = pending.back();
            pending.pop_back();
            if (Attr(e, "id") == id) {
                std::vector<xmlNodePtr> below{e};
                for (size_t i = 0; i < below.size(); ++i) {
                    for (xmlNodePtr c = below[i]->children; c; c = c->next) {
                        if (c->type != XML_ELEMENT_NODE) continue;
                        if (Attr(c, "sid") == sid) return true;
                        if (!Named(c, "node")) below.push_back(c); // a child node's sids are its own
                    }
                }
                return false;
            }
            for (xmlNodePtr c = e->children; c; c = c->next)
                if (c->type == XML_ELEMENT_NODE) pending.push_back(c);
        }
        return false;
    }

    FbxManager* manager = nullptr;
    FbxManager* readManager = nullptr;
    FbxIOSettings* settings = nullptr;
    FbxScene* scene = nullptr;
    FbxAnimStack* stack = nullptr;
    FbxAnimLayer* layer = nullptr;
    TessTest::TempFolder folder;
    std::string path;
    std::string message;
    std::unique_ptr<XmlDoc> xml;
};

} // namespace

// Decomposed transform channels: one <animation> per keyed curve of two keys or more, directly in the library,
// targeting the node's sids; a one-key curve writes nothing, and no node leaves an empty "-anim" element (the
// schema wants every <animation> to hold something).
TEST_F(ColladaWriterAnimationPass, DecomposedChannelsTargetTheNodeSids)
{
    FbxNode* mover = AddNode("Mover");
    const uint32_t L = kFbxKeyInterpolationLinear;
    Animate(mover->LclTranslation, "X", {{0, 0, L}, {0.5, 2, L}, {1, 3, L}});
    Animate(mover->LclTranslation, "Y", {{0, 5, L}});
    Animate(mover->LclRotation, "Z", {{0, 0, L}, {1, 90, L}});
    Animate(mover->LclScaling, "Y", {{0, 1, L}, {2, 3, L}});
    FbxNode* still = AddNode("Still");
    Animate(still->LclTranslation, "Z", {{1, 4, L}});

    ASSERT_TRUE(Export(false)) << message;
    xmlNodePtr library = Library();
    ASSERT_NE(library, nullptr);
    EXPECT_TRUE(ValidAgainstSchema(path));
    const auto animations = Children(library, "animation");
    ASSERT_EQ(animations.size(), 3u);
    for (xmlNodePtr a : animations) {
        EXPECT_EQ(Children(a, "channel").size(), 1u);
        EXPECT_EQ(Children(a, "sampler").size(), 1u);
    }
    const std::vector<std::string> expected = {"Mover/translate.X", "Mover/rotateZ.ANGLE", "Mover/scale.Y"};
    EXPECT_EQ(Targets(), expected);
    for (const std::string& target : expected) EXPECT_TRUE(Resolves(target)) << target;
    EXPECT_EQ(SamplerValues("Mover/translate.X", "INPUT"), (std::vector<double>{0, 0.5, 1}));
    EXPECT_EQ(SamplerValues("Mover/translate.X", "OUTPUT"), (std::vector<double>{0, 2, 3}));
    EXPECT_EQ(SamplerValues("Mover/rotateZ.ANGLE", "OUTPUT"), (std::vector<double>{0, 90}));
    EXPECT_EQ(SamplerValues("Mover/scale.Y", "INPUT"), (std::vector<double>{0, 2}));
    // The caller's scene keeps its curves.
    EXPECT_EQ(static_cast<FbxAnimCurve*>(mover->LclTranslation.GetChannelCurve(layer, "X", false))->KeyGetCount(), 3);

    // The reader gives the same keys back.
    FbxScene* read = ReadBack();
    ASSERT_NE(read, nullptr) << message;
    struct Expect {
        const char* property;
        const char* channel;
        std::vector<std::pair<double, float>> keys;
    } expects[] = {{"Lcl Translation", "X", {{0, 0}, {0.5, 2}, {1, 3}}},
                   {"Lcl Rotation", "Z", {{0, 0}, {1, 90}}},
                   {"Lcl Scaling", "Y", {{0, 1}, {2, 3}}}};
    for (const Expect& expect : expects) {
        SCOPED_TRACE(std::string(expect.property) + " " + expect.channel);
        FbxAnimCurve* curve = ReadCurve(read, "Mover", expect.property, expect.channel);
        ASSERT_NE(curve, nullptr);
        ASSERT_EQ(curve->KeyGetCount(), static_cast<int>(expect.keys.size()));
        for (int k = 0; k < curve->KeyGetCount(); ++k) {
            EXPECT_NEAR(curve->KeyGetTime(k).GetSecondsDouble(), expect.keys[k].first, 1e-9);
            EXPECT_FLOAT_EQ(curve->KeyGetValue(k), expect.keys[k].second);
            EXPECT_EQ(curve->KeyGetInterpolation(k), kFbxKeyInterpolationLinear);
        }
    }
}

// Ids stay unique in the file when nodes share a name or a node's name looks like an animation's id, and every
// channel still targets its own node.
TEST_F(ColladaWriterAnimationPass, IdsStayUniqueForEqualAndClashingNames)
{
    const uint32_t L = kFbxKeyInterpolationLinear;
    for (const char* name : {"Box", "Box", "Box-translate.X-input", "Box-translate.X"}) {
        FbxNode* node = AddNode(name);
        Animate(node->LclTranslation, "X", {{0, 0, L}, {1, 1, L}});
    }
    ASSERT_TRUE(Export(false)) << message;
    std::map<std::string, int> seen;
    std::vector<xmlNodePtr> pending{xml->root};
    while (!pending.empty()) {
        xmlNodePtr top = pending.back();
        pending.pop_back();
        if (!Attr(top, "id").empty()) ++seen[Attr(top, "id")];
        for (xmlNodePtr c = top->children; c; c = c->next)
            if (c->type == XML_ELEMENT_NODE) pending.push_back(c);
    }
    for (const auto& [id, count] : seen) EXPECT_EQ(count, 1) << id;
    const auto targets = Targets();
    ASSERT_EQ(targets.size(), 4u);
    std::map<std::string, int> targetCount;
    for (const std::string& target : targets) {
        ++targetCount[target];
        EXPECT_TRUE(Resolves(target)) << target;
        EXPECT_NE(ById(xml->root, Attr(ChannelFor(target), "source").substr(1)), nullptr) << target;
    }
    EXPECT_EQ(targetCount.size(), 4u);
}

// Single matrix: one sampled "matrix" channel per node with animated transforms, at the "FrameRate" option's rate;
// a rate of 0, below 0 or NaN samples at 30 per second instead of never ending; the local matrix leaves out the
// parent's transform.
TEST_F(ColladaWriterAnimationPass, MatrixSamplingIsBoundedAndLocal)
{
    FbxNode* parent = AddNode("Holder");
    const double held[3] = {10.0, 0.0, 0.0};
    parent->LclTranslation.Set(held);
    FbxNode* mover = AddNode("Mover", parent);
    const uint32_t L = kFbxKeyInterpolationLinear;
    Animate(mover->LclTranslation, "X", {{0, 0, L}, {1, 3, L}});
    Animate(mover->LclTranslation, "Y", {{0, 1, L}, {1, 1, L}});
    struct Row {
        double rate;
        size_t samples;
    } rows[] = {{30, 31}, {10, 11}, {0, 31}, {-24, 31}, {std::numeric_limits<double>::quiet_NaN(), 31}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.rate);
        ASSERT_TRUE(Export(true, row.rate)) << message;
        EXPECT_EQ(Targets(), std::vector<std::string>{"Mover/matrix"});
        EXPECT_TRUE(Resolves("Mover/matrix"));
        const auto times = SamplerValues("Mover/matrix", "INPUT");
        const auto matrices = SamplerValues("Mover/matrix", "OUTPUT");
        ASSERT_EQ(times.size(), row.samples);
        ASSERT_EQ(matrices.size(), 16 * row.samples);
        xmlNodePtr sampler = ById(xml->root, Attr(ChannelFor("Mover/matrix"), "source").substr(1));
        for (xmlNodePtr input : Children(sampler, "input")) {
            if (Attr(input, "semantic") != "INTERPOLATION") continue;
            const auto names = Words(ArrayOf(ById(xml->root, Attr(input, "source").substr(1))));
            EXPECT_EQ(names, std::vector<std::string>(row.samples, "LINEAR"));
        }
        EXPECT_DOUBLE_EQ(times.front(), 0.0);
        EXPECT_NEAR(times.back(), 1.0, 1e-9);
        for (size_t i = 0; i < row.samples; ++i) {
            // Rows of the written matrix end in the translation: x at 3, y at 7.
            EXPECT_NEAR(matrices[16 * i + 3], 3.0 * times[i], 1e-6) << i;
            EXPECT_NEAR(matrices[16 * i + 7], 1.0, 1e-9) << i;
            EXPECT_NEAR(matrices[16 * i + 15], 1.0, 1e-12) << i;
        }
        if (row.rate != 30) continue;
        // The reader turns the sampled matrices into one linear key a sample on the local transform curves.
        FbxScene* read = ReadBack();
        ASSERT_NE(read, nullptr) << message;
        FbxAnimCurve* x = ReadCurve(read, "Mover", "Lcl Translation", "X");
        ASSERT_NE(x, nullptr);
        ASSERT_EQ(x->KeyGetCount(), 31);
        for (int k = 0; k < 31; ++k) {
            EXPECT_NEAR(x->KeyGetTime(k).GetSecondsDouble(), times[k], 1e-6);
            EXPECT_NEAR(x->KeyGetValue(k), 3.0 * times[k], 1e-4) << k;
        }
        readManager->Destroy();
        readManager = nullptr;
    }
}

// A span far longer than the sample cap is written with at most kMaxMatrixSamples samples, covering the span.
TEST_F(ColladaWriterAnimationPass, MatrixSamplingOfAHugeSpanIsCapped)
{
    FbxNode* mover = AddNode("Mover");
    const uint32_t L = kFbxKeyInterpolationLinear;
    Animate(mover->LclTranslation, "X", {{0, 0, L}, {1e6, 1e6f, L}});
    ASSERT_TRUE(Export(true, 30.0)) << message;
    const auto times = SamplerValues("Mover/matrix", "INPUT");
    ASSERT_GT(times.size(), 1000u);
    EXPECT_LE(times.size(), static_cast<size_t>(FbxFileWriterCollada::kMaxMatrixSamples));
    EXPECT_EQ(times.front(), 0.0);
    EXPECT_GT(times.back(), 1e6 - 1e6 / 1000.0);
    const auto matrices = SamplerValues("Mover/matrix", "OUTPUT");
    ASSERT_EQ(matrices.size(), 16 * times.size());
    EXPECT_NEAR(matrices[16 * (times.size() - 1) + 3], times.back(), 1.0);
}

// The sampling step: the period itself while the span needs at most kMaxMatrixSamples samples, 1/30 s for a period
// that is no positive time, and a longer step for spans that would need more (infinite ends included).
TEST_F(ColladaWriterAnimationPass, SamplingStepTable)
{
    const int64_t s = kSecond;
    const int64_t thirtieth = s / 30;
    const int64_t cap = FbxFileWriterCollada::kMaxMatrixSamples;
    struct Row {
        const char* name;
        int64_t start, stop, period, step;
        bool widened;
    } rows[] = {
            {"one second at 30", 0, s, thirtieth, thirtieth, false},
            {"zero period", 0, s, 0, thirtieth, false},
            {"negative period", 0, s, -thirtieth, thirtieth, false},
            {"empty span", s, 0, thirtieth, thirtieth, false},
            {"exactly the cap", 0, (cap - 1) * thirtieth, thirtieth, thirtieth, false},
            {"a day at 30", 0, 86400 * s, thirtieth, 0, true},
            {"infinite ends", FbxTickTime::kMinusInfinite, FbxTickTime::kInfinite, thirtieth, 0, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        bool widened = !row.widened;
        const int64_t step = FbxFileWriterCollada::MatrixSamplingStep(row.start, row.stop, row.period, &widened);
        EXPECT_EQ(widened, row.widened);
        if (!row.widened) {
            EXPECT_EQ(step, row.step);
            continue;
        }
        // Samples at start, start + step, ... up to stop: never more than the cap.
        const long double span = static_cast<long double>(row.stop) - static_cast<long double>(row.start);
        EXPECT_GT(step, 0);
        EXPECT_LE(std::floor(span / step) + 1, static_cast<long double>(cap));
    }
}

// Visibility, light colour, intensity and cone angle, camera field of view and blend-shape weights: ids, targets
// and values scaled as the file wants them.
TEST_F(ColladaWriterAnimationPass, PropertyChannels)
{
    const uint32_t L = kFbxKeyInterpolationLinear;
    FbxNode* lamp = AddNode("Lamp");
    FbxLight* light = FbxLight::CreateIn(scene, "");
    lamp->SetNodeAttribute(light);
    Animate(light->Color, "Y", {{0, 0.25f, L}, {1, 0.75f, L}});
    Animate(light->Intensity, nullptr, {{0, 150, L}, {1, 50, L}});
    Animate(lamp->Visibility, nullptr, {{0, 1, kFbxKeyInterpolationConstant}, {1, 0, kFbxKeyInterpolationConstant}});

    FbxNode* eye = AddNode("Eye");
    FbxCamera* camera = FbxCamera::CreateIn(scene, "");
    eye->SetNodeAttribute(camera);
    camera->WriteApertureMode(2);
    Animate(camera->Property(FbxCamera::FieldOfView), nullptr, {{0, 40, L}, {1, 60, L}});
    FbxNode* flat = AddNode("Flat");
    FbxCamera* orthographic = FbxCamera::CreateIn(scene, "");
    flat->SetNodeAttribute(orthographic);
    orthographic->WriteApertureMode(2);
    const int32_t one = 1;
    FbxObjectProperty projection = orthographic->Property(FbxCamera::CameraProjectionType);
    projection.SetValue(&one, kFbxEnumType, true);
    Animate(orthographic->Property(FbxCamera::FieldOfView), nullptr, {{0, 40, L}, {1, 60, L}});

    // Focal length keys become field-of-view keys (aperture mode 3), the camera's own conversion, on "xfov": the
    // angle the camera element of such a camera holds.
    FbxNode* lens = AddNode("Lens");
    FbxCamera* zoom = FbxCamera::CreateIn(scene, "");
    lens->SetNodeAttribute(zoom);
    zoom->WriteApertureMode(3);
    Animate(zoom->Property(FbxCamera::FocalLength), nullptr, {{0, 35, L}, {2, 85, L}});

    FbxNode* body = AddNode("M");
    FbxMesh* mesh = FbxMesh::CreateIn(scene, "");
    body->SetNodeAttribute(mesh);
    mesh->InitControlPoints(3);
    FbxBlendShape* blend = FbxBlendShape::CreateIn(scene, "blend");
    blend->SetGeometry(mesh);
    for (const char* name : {"Smile", "Frown"}) {
        FbxBlendShapeChannel* channel = FbxBlendShapeChannel::CreateIn(scene, name);
        blend->AddBlendShapeChannel(channel);
        FbxShape* shape = FbxShape::CreateIn(scene, name);
        shape->InitControlPoints(3);
        channel->AddTargetShape(shape);
    }
    FillKeys(mesh->GetShapeChannel(0, 1, layer, true), {{0, 0, L}, {1, 100, L}});

    ASSERT_TRUE(Export(false)) << message;
    xmlNodePtr library = Library();
    ASSERT_NE(library, nullptr);
    // The "-anim" elements of the animated nodes hold the property animations; the orthographic camera writes none
    // (and so leaves no element).
    std::vector<std::string> ids;
    for (xmlNodePtr a : Children(library, "animation")) ids.push_back(Attr(a, "id"));
    EXPECT_EQ(ids, (std::vector<std::string>{"Lamp-anim", "Eye-anim", "Lens-anim", "M-anim"}));
    const auto targets = Targets();
    // The light's and cameras' own elements, and the morph's weights source.
    const std::vector<std::string> expected = {"Lamp/visibility", "Lamp-light/color.G", "Lamp-light/intensity",
                                               "Eye-camera/yfov", "Lens-camera/xfov",
                                               "M-lib-morph-weights(Weight_0_1)"};
    EXPECT_EQ(targets, expected);
    // (The node's visibility is written in an FCOLLADA extra without sid: that target is FCOLLADA's convention.)
    for (size_t i = 1; i + 1 < expected.size(); ++i) EXPECT_TRUE(Resolves(expected[i])) << expected[i];
    EXPECT_NE(ById(xml->root, "M-lib-morph-weights"), nullptr);
    EXPECT_NE(ById(xml->root, "Lamp-light-color-animation-inputG"), nullptr);
    EXPECT_NE(ById(xml->root, "Lamp-light-color-animationG"), nullptr);
    EXPECT_EQ(SamplerValues("Lamp-light/color.G", "OUTPUT"), (std::vector<double>{0.25, 0.75}));
    EXPECT_EQ(SamplerValues("Lamp-light/intensity", "OUTPUT"), (std::vector<double>{1.5, 0.5}));
    EXPECT_EQ(SamplerValues("Lamp/visibility", "OUTPUT"), (std::vector<double>{1, 0}));
    EXPECT_EQ(SamplerValues("Eye-camera/yfov", "OUTPUT"), (std::vector<double>{40, 60}));
    EXPECT_EQ(SamplerValues("M-lib-morph-weights(Weight_0_1)", "OUTPUT"), (std::vector<double>{0, 1}));
    const auto fov = SamplerValues("Lens-camera/xfov", "OUTPUT");
    ASSERT_EQ(fov.size(), 2u);
    EXPECT_FLOAT_EQ(fov[0], static_cast<float>(zoom->ComputeFieldOfView(35)));
    EXPECT_FLOAT_EQ(fov[1], static_cast<float>(zoom->ComputeFieldOfView(85)));
    EXPECT_GT(fov[0], fov[1]);
    EXPECT_EQ(SamplerValues("Lens-camera/xfov", "INPUT"), (std::vector<double>{0, 2}));
    // Linear keys: one-value tangents of slope x weight x span.
    const auto out = SamplerValues("Lamp-light/intensity", "OUT_TANGENT");
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[1], 0.0);
}

// What the writer fills, the reading side of the same element reads back into a curve with the same keys.
TEST_F(ColladaWriterAnimationElement, ReadBackGivesTheSameKeys)
{
    const uint32_t C = kFbxKeyInterpolationConstant, L = kFbxKeyInterpolationLinear, B = kFbxKeyInterpolationCubic;
    FbxAnimCurve* original = Curve({{0, 1, C}, {0.25, -2, L}, {1, 5, B, 4}, {2.5, 0.125f, B, -2}, {3, 7, L}});
    XmlDoc xml;
    ColladaAnimationElement writer;
    writer.SetFromCurve(original, 1.0);
    writer.Write(xml.root, "Node", "rotateZ.ANGLE");
    xmlNodePtr animation = Children(xml.root, "animation")[0];

    ColladaAnimationElement reader;
    ASSERT_TRUE(reader.ReadSampler(animation, SourcesOf(animation))) << reader.GetReadError().GetChars();
    ASSERT_EQ(reader.GetKeyCount(), 5);
    FbxAnimCurve* read = FbxAnimCurve::Create(manager, "read");
    EXPECT_TRUE(reader.FillCurve(read, 0, 1.0));
    ASSERT_EQ(read->KeyGetCount(), original->KeyGetCount());
    for (int k = 0; k < original->KeyGetCount(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(read->KeyGetTime(k).Get(), original->KeyGetTime(k).Get());
        EXPECT_FLOAT_EQ(read->KeyGetValue(k), original->KeyGetValue(k));
        EXPECT_EQ(read->KeyGetInterpolation(k), original->KeyGetInterpolation(k));
    }
    // The cubic stretch between keys 2 and 3 evaluates alike.
    for (double t : {1.2, 1.75, 2.3}) {
        const FbxTickTime time(static_cast<int64_t>(t * kSecond));
        EXPECT_NEAR(read->Evaluate(time), original->Evaluate(time), 1e-3) << t;
    }
}
