// The COLLADA reader's animation binding: channels found by target path, clips turned into stacks (an animation
// listed twice lands in its first clip), translate / rotate ANGLE / scale channels bound to node properties, a
// matrix channel split into transform curves, animation units (lengths only) and corrupted samplers refused.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>

#include "sdk/fbx/animation/FbxAnimCurve.h"
#include "sdk/fbx/animation/FbxAnimStack.h"
#include "sdk/fbx/collada/ColladaAnimation.h"
#include "sdk/fbx/collada/FbxFileReaderCollada.h"
#include "sdk/fbx/core/FbxErrorState.h"
#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/core/FbxTakeRecord.h"
#include "sdk/fbx/scene/FbxAnimLayer.h"
#include "sdk/fbx/scene/FbxNode.h"
#include "sdk/fbx/scene/FbxScene.h"
#include "support/TestPaths.h"

using namespace Tessarine::fbx;

namespace {

// One scalar or vector animation: id, channel target, times, values, stride, and an optional <asset> block.
std::string Animation(const std::string& id, const std::string& target, const std::string& times, int keys,
                      const std::string& values, int stride, const std::string& asset = "")
{
    // Counts the places where a value starts, so doubled or trailing spaces add nothing: "1 1 1 2
    // 3 4" gives 6. The blank is the one separator known here; a line break between two numbers
    // would merge them.
    int valueCount = 0;
    bool inToken = false;
    for (char c : values) {
        const bool space = c == ' ';
        if (!space && !inToken) ++valueCount;
        inToken = !space;
    }
    // The OUTPUT accessor's count follows from the values and not from `keys`, so a test can make
    // the two sources disagree: "1 2" with stride 1 gives 2 against 3 times, and "1 0 0 0" with
    // stride 16 gives 4 / 16 = 0.
    int outputCount = stride > 0 ? valueCount / stride : 0;
    // The ids of the sources, arrays and sampler are built from `id`, so two animations in one
    // document need different ids. No INTERPOLATION input is written.
    return "<animation id=\"" + id + "\">" + asset + "<source id=\"" + id + "-in\"><float_array id=\"" + id +
           "-in-array\" count=\"" + std::to_string(keys) + "\">" + times +
           "</float_array><technique_common><accessor source=\"#" + id + "-in-array\" count=\"" +
           std::to_string(keys) + "\"><param name=\"TIME\" type=\"float\"/></accessor></technique_common></source>"
           "<source id=\"" + id + "-out\"><float_array id=\"" + id + "-out-array\" count=\"" +
           std::to_string(valueCount) + "\">" + values + "</float_array><technique_common><accessor source=\"#" +
           id + "-out-array\" count=\"" + std::to_string(outputCount) + "\" stride=\"" + std::to_string(stride) +
           "\"><param type=\"float\"/></accessor></technique_common></source><sampler id=\"" + id +
           "-sampler\"><input semantic=\"INPUT\" source=\"#" + id + "-in\"/><input semantic=\"OUTPUT\" source=\"#" +
           id + "-out\"/></sampler><channel source=\"#" + id + "-sampler\" target=\"" + target + "\"/></animation>";
}

std::string Document(const std::string& animations, const std::string& clips, const char* meter = "0.01")
{
    return std::string("<?xml version=\"1.0\" encoding=\"utf-8\"?>"
                       "<COLLADA xmlns=\"http://www.collada.org/2005/11/COLLADASchema\" version=\"1.4.1\">"
                       "<asset><unit meter=\"") +
           meter + "\"/><up_axis>Y_UP</up_axis></asset><library_animations>" + animations +
           "</library_animations>" + (clips.empty() ? "" : "<library_animation_clips>" + clips +
                                                                "</library_animation_clips>") +
           "</COLLADA>";
}

// The reader with its scene and default layer set as a read sets them, so the binding can be driven directly.
class BindingReader : public FbxFileReaderCollada {
public:
    BindingReader(FbxManager& manager, FbxErrorState* status) : FbxFileReaderCollada(manager, 0, status) {}
    // Has to run after the document is opened, as the index is built from its root element, and
    // before the first Bind call, which finds its channels by target path.
    void Prepare(FbxScene* scene)
    {
        mScene = scene;
        FbxAnimStack* stack = FbxAnimStack::CreateIn(scene, "Take 001");
        mDefaultLayer = FbxAnimLayer::CreateIn(scene, "Layer0");
        stack->AddMember(mDefaultLayer);
        IndexAnimationTargets(GetRoot());
    }
};

// A test calls Open or OpenFixture first, which readies the reader and its default layer, then the
// reader's Bind methods, and then looks at the outcome through Curve and Stack. The scene and the
// status start fresh for each test, because googletest builds a new fixture object for it.
class ColladaAnimationBindingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        manager = FbxManager::Create();
        scene = FbxScene::Create(manager, "scene");
        node = FbxNode::CreateIn(scene, "node1");
        scene->GetRootNode()->AddChild(node);
    }
    void TearDown() override
    {
        // The reader goes first because it was built on the manager and holds pointers to the
        // scene and its layer.
        reader.reset();
        manager->Destroy();
    }

    // A fixture made by a peer program, read into a new scene; null while it is not in the checkout.
    BindingReader* OpenFixture(const char* name)
    {
        // A scene with a stack was already prepared for an earlier fixture. It is replaced so that
        // Stack and the curve lookups don't find leftovers of the previous file. `node` belonged
        // to the old scene, so callers create their nodes in the new one after this call.
        if (scene->GetAnimStackCount() > 0) {
            scene->Destroy();
            scene = FbxScene::Create(manager, "scene");
        }
        const std::string path = TessTest::TestDataDir() + "/collada/" + name;
        if (!std::filesystem::exists(path)) return nullptr;
        reader = std::make_unique<BindingReader>(*manager, &status);
        EXPECT_TRUE(reader->OpenFile(path.c_str())) << status.GetMessage();
        reader->Prepare(scene);
        return reader.get();
    }

    BindingReader& Open(const std::string& xml)
    {
        // Replaces the reader of an earlier call, so a reference returned before is no longer
        // valid.
        reader = std::make_unique<BindingReader>(*manager, &status);
        EXPECT_TRUE(reader->OpenMemory(xml.data(), xml.size())) << status.GetMessage();
        reader->Prepare(scene);
        return *reader;
    }

    // Gives the first stack whose name matches exactly. Null is an outcome the tests use as well:
    // it shows that a clip got no stack.
    FbxAnimStack* Stack(const char* name) const
    {
        for (int32_t i = 0; i < scene->GetAnimStackCount(); ++i) {
            FbxObject* stack = scene->GetAnimStack(i);
            if (std::strcmp(stack->GetName(), name) == 0) return static_cast<FbxAnimStack*>(stack);
        }
        return nullptr;
    }

    // Looks a curve up without creating one, which the last argument `false` asks for; the tests
    // rely on that when they expect null for an unbound channel. `channel` is null for a property
    // with a single value, such as Visibility.
    static FbxAnimCurve* Curve(const FbxObjectProperty& property, FbxAnimLayer* layer, const char* channel)
    {
        if (layer == nullptr) return nullptr;
        return static_cast<FbxAnimCurve*>(property.GetCurve(layer, property.GetNameChars(), channel, false));
    }

    FbxManager* manager = nullptr;
    FbxScene* scene = nullptr;
    FbxNode* node = nullptr;
    FbxErrorState status;
    // Declared after `status`, whose address the reader was given: members are destroyed in
    // reverse order, so the reader goes first.
    std::unique_ptr<BindingReader> reader;
};

// The target paths the node builders use, each bound to its property and component.
TEST_F(ColladaAnimationBindingTest, ChannelsOnTransformComponents)
{
    // Five forms of a channel: one component, an angle, three values per key, a target with a
    // leading '#', and a stride of 2. The '#' is not part of the path asked for:
    // "#node1/visibility" is found as "node1/visibility".
    const std::string animations =
            Animation("tx", "node1/translate.X", "0 1", 2, "1 2", 1) +
            Animation("rz", "node1/rotateZ.ANGLE", "0 1", 2, "0 90", 1) +
            Animation("s", "node1/scale", "0 1", 2, "1 1 1 2 3 4", 3) +
            Animation("vis", "#node1/visibility", "0 1", 2, "1 0", 1) +
            Animation("two", "node1/pair", "0 1", 2, "1 2 3 4", 2);
    BindingReader& r = Open(Document(animations, ""));
    FbxAnimLayer* layer = r.GetDefaultLayer();

    // With a channel letter the values go into that one curve. Null stands for the whole property:
    // scale fills X, Y and Z from its three values per key, visibility its single curve.
    EXPECT_TRUE(r.BindPropertyAnimation(node->LclTranslation, "node1/translate.X", "X"));
    EXPECT_TRUE(r.BindPropertyAnimation(node->LclRotation, "node1/rotateZ.ANGLE", "Z"));
    EXPECT_TRUE(r.BindPropertyAnimation(node->LclScaling, "node1/scale", nullptr));
    EXPECT_TRUE(r.BindPropertyAnimation(node->Visibility, "node1/visibility", nullptr));
    // An output stride of 2 binds nothing; a path nothing targets or one written differently binds nothing.
    EXPECT_FALSE(r.BindPropertyAnimation(node->LclTranslation, "node1/pair", nullptr));
    EXPECT_FALSE(r.BindPropertyAnimation(node->LclTranslation, "node1/translate(0)", nullptr));
    double skew = 0.0;
    // No animation targets this path, and the matrix binding calls that success, unlike
    // BindPropertyAnimation, which returns false when it bound nothing.
    EXPECT_TRUE(r.BindMatrixAnimation(node, "node1/transform", skew));

    FbxAnimCurve* tx = Curve(node->LclTranslation, layer, "X");
    ASSERT_NE(tx, nullptr);
    ASSERT_EQ(tx->KeyGetCount(), 2);
    EXPECT_FLOAT_EQ(tx->KeyGetValue(1), 2.0f);
    EXPECT_EQ(Curve(node->LclTranslation, layer, "Y"), nullptr);
    FbxAnimCurve* rz = Curve(node->LclRotation, layer, "Z");
    ASSERT_NE(rz, nullptr);
    EXPECT_FLOAT_EQ(rz->KeyGetValue(1), 90.0f);
    // The second key of "1 1 1 2 3 4": with stride 3 its values start at index 3.
    const float scales[3] = {2, 3, 4};
    const char* const channels[3] = {"X", "Y", "Z"};
    for (int c = 0; c < 3; ++c) {
        FbxAnimCurve* s = Curve(node->LclScaling, layer, channels[c]);
        ASSERT_NE(s, nullptr);
        EXPECT_FLOAT_EQ(s->KeyGetValue(1), scales[c]);
    }
    FbxAnimCurve* visibility = Curve(node->Visibility, layer, nullptr);
    ASSERT_NE(visibility, nullptr);
    EXPECT_FLOAT_EQ(visibility->KeyGetValue(1), 0.0f);
    // The refused stride and the unknown path above gave false without setting an error, so the
    // status tells nothing to bind from corrupted data.
    EXPECT_EQ(status.GetCode(), 0);
}

// An animation in metres inside a centimetre document: lengths x 100, angles and scalings as they are; the same
// for a matrix animation's translation.
TEST_F(ColladaAnimationBindingTest, AnimationUnitsScaleLengthsOnly)
{
    const std::string metres = "<asset><unit meter=\"1\" name=\"meter\"/></asset>";
    // Two keys of 16 values, written row after row: the identity, then (2 0 0 0.5), (0 2 0 0), (0
    // 0 2 0), (0 0 0 1). The translation stands at the end of the rows, so X is 0.5 and becomes
    // 50, while the scaling on the diagonal stays 2.
    const std::string matrix = "1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1 2 0 0 0.5 0 2 0 0 0 0 2 0 0 0 0 1";
    const std::string animations = Animation("t", "node1/translate", "0 1", 2, "0 0 0 1 2 3", 3, metres) +
                                   Animation("r", "node1/rotateX.ANGLE", "0 1", 2, "0 45", 1, metres) +
                                   Animation("m", "node2/matrix", "0 1", 2, matrix, 16, metres);
    BindingReader& r = Open(Document(animations, ""));
    FbxAnimLayer* layer = r.GetDefaultLayer();
    EXPECT_TRUE(r.BindPropertyAnimation(node->LclTranslation, "node1/translate", nullptr));
    EXPECT_TRUE(r.BindPropertyAnimation(node->LclRotation, "node1/rotateX.ANGLE", "X"));
    FbxNode* node2 = FbxNode::CreateIn(scene, "node2");
    double skew = 0.0;
    EXPECT_TRUE(r.BindMatrixAnimation(node2, "node2/matrix", skew));

    ASSERT_NE(Curve(node->LclTranslation, layer, "Z"), nullptr);
    // One metre against the document's 0.01 gives the factor 100, so 3 becomes 300; the angle of
    // 45 below would turn into 4500 if the factor reached it.
    EXPECT_FLOAT_EQ(Curve(node->LclTranslation, layer, "Z")->KeyGetValue(1), 300.0f);
    ASSERT_NE(Curve(node->LclRotation, layer, "X"), nullptr);
    EXPECT_FLOAT_EQ(Curve(node->LclRotation, layer, "X")->KeyGetValue(1), 45.0f);
    ASSERT_NE(Curve(node2->LclTranslation, layer, "X"), nullptr);
    EXPECT_FLOAT_EQ(Curve(node2->LclTranslation, layer, "X")->KeyGetValue(1), 50.0f);
    EXPECT_FLOAT_EQ(Curve(node2->LclScaling, layer, "Y")->KeyGetValue(1), 2.0f);
}

TEST_F(ColladaAnimationBindingTest, ClipsBecomeStacks)
{
    // `inner` sits in an outer animation without a channel of its own, to show that nested
    // animations are found and can be listed by their own ids.
    const std::string animations =
            Animation("a", "node1/translate.X", "0 1", 2, "1 2", 1) +
            Animation("b", "node1/translate.Y", "0 1", 2, "3 4", 1) +
            Animation("c", "node1/translate.Z", "0 1", 2, "5 6", 1) +
            "<animation id=\"outer\">" + Animation("inner", "node1/rotateX.ANGLE", "0 1", 2, "0 10", 1) +
            "</animation>";
    // The cases in one list: b is named by walk and by run, inner is nested, idle lists nothing,
    // and bend has a name but no id.
    const std::string clips = "<animation_clip id=\"walk\"><instance_animation url=\"#a\"/>"
                              "<instance_animation url=\"#b\"/><instance_animation url=\"#inner\"/></animation_clip>"
                              "<animation_clip id=\"run\"><instance_animation url=\"#b\"/></animation_clip>"
                              "<animation_clip id=\"idle\"/>"
                              "<animation_clip name=\"bend\" start=\"0\" end=\"1\"><instance_animation url=\"#c\"/>"
                              "</animation_clip>";
    BindingReader& r = Open(Document(animations, clips));
    ASSERT_EQ(r.GetClips().size(), 4u);
    // The takes are there before anything is bound, in document order, and include the clips that
    // will get no stack.
    FbxDynArray<FbxTakeRecord*>* takes = r.HeaderTakeList();
    ASSERT_NE(takes, nullptr);
    ASSERT_EQ(takes->GetCount(), 4);
    EXPECT_STREQ((*takes)[2]->name.GetChars(), "idle");
    // A clip without an id (as Blender writes them) is known by its name.
    EXPECT_STREQ((*takes)[3]->name.GetChars(), "bend");

    EXPECT_TRUE(r.BindPropertyAnimation(node->LclTranslation, "node1/translate.X", "X"));
    EXPECT_TRUE(r.BindPropertyAnimation(node->LclTranslation, "node1/translate.Y", "Y"));
    EXPECT_TRUE(r.BindPropertyAnimation(node->LclTranslation, "node1/translate.Z", "Z"));
    EXPECT_TRUE(r.BindPropertyAnimation(node->LclRotation, "node1/rotateX.ANGLE", "X"));

    FbxAnimStack* walk = Stack("walk");
    ASSERT_NE(walk, nullptr);
    ASSERT_EQ(walk->GetLayerCount(), 1);
    FbxAnimLayer* walkLayer = walk->GetLayer(0);
    // Same name as the default layer, but a layer of its own, so layers have to be told apart by
    // their stack.
    EXPECT_STREQ(walkLayer->GetName(), "Layer0");
    EXPECT_NE(Curve(node->LclTranslation, walkLayer, "X"), nullptr);
    EXPECT_NE(Curve(node->LclTranslation, walkLayer, "Y"), nullptr); // listed by two clips: the first one
    EXPECT_NE(Curve(node->LclRotation, walkLayer, "X"), nullptr);    // a nested animation by its own id
    EXPECT_EQ(Curve(node->LclTranslation, walkLayer, "Z"), nullptr);
    // A clip gets a stack when an animation lands in it. run lists just b, which walk already
    // took, and idle lists none.
    EXPECT_EQ(Stack("run"), nullptr);
    EXPECT_EQ(Stack("idle"), nullptr);
    FbxAnimStack* bend = Stack("bend");
    ASSERT_NE(bend, nullptr);
    EXPECT_NE(Curve(node->LclTranslation, bend->GetLayer(0), "Z"), nullptr);
    // An animation that went into a clip is not written to the default layer as well; otherwise
    // "Take 001" would hold it a second time.
    EXPECT_EQ(Curve(node->LclTranslation, r.GetDefaultLayer(), "Z"), nullptr);
    EXPECT_EQ(Curve(node->LclTranslation, r.GetDefaultLayer(), "X"), nullptr);
}

// Corrupted samplers: reported with status 1 "Corrupted data structure", nothing read past an array.
TEST_F(ColladaAnimationBindingTest, CorruptedSamplersAreRefused)
{
    const std::string shortOutput = Animation("short", "node1/translate.X", "0 1 2", 3, "1 2", 1);
    const std::string shortMatrix = Animation("m", "node1/transform", "0 1", 2, "1 0 0 0", 16);
    // Shares its target path with the short animation, so one lookup meets a bad animation and
    // then a good one.
    const std::string good = Animation("good", "node1/translate.X", "0 1", 2, "7 8", 1);
    BindingReader& r = Open(Document(shortOutput + good + shortMatrix, ""));
    // One refused animation makes the result false even though the other was bound, so false does
    // not mean that the curve is missing.
    EXPECT_FALSE(r.BindPropertyAnimation(node->LclTranslation, "node1/translate.X", "X"));
    EXPECT_EQ(status.GetCode(), 1);
    // The message joins the text for status 1, the element's path, its id, its line and the
    // sampler's own fault; here 3 times stand against 2 values.
    EXPECT_STREQ(status.GetMessage(),
                 "Corrupted data structure: /COLLADA/library_animations/animation \"short\" at line 1: "
                 "The OUTPUT array holds fewer keys than the INPUT array");
    // The valid animation of the same path is still bound.
    FbxAnimCurve* x = Curve(node->LclTranslation, r.GetDefaultLayer(), "X");
    ASSERT_NE(x, nullptr);
    ASSERT_EQ(x->KeyGetCount(), 2);
    EXPECT_FLOAT_EQ(x->KeyGetValue(0), 7.0f);
    double skew = 0.0;
    // The path exists, but two keys need 32 values and there are 4, so the result is false, in
    // contrast to a path that has no animation.
    EXPECT_FALSE(r.BindMatrixAnimation(node, "node1/transform", skew));
}

// Animations as Blender 3.4 and pycollada write them: sampled matrices, decomposed channels, LINEAR, BEZIER
// with (time, value) tangents, STEP keys and clips.
TEST_F(ColladaAnimationBindingTest, PeerFiles)
{
    const float tick = 1.0f / 24.0f;
    {
        SCOPED_TRACE("blender_sampled.dae");
        BindingReader* r = OpenFixture("blender_sampled.dae");
        // GTEST_SKIP leaves the whole test, so the blocks below don't run either. They treat a
        // null reader as a failure: once the first fixture is present, the others are expected
        // too.
        if (r == nullptr) GTEST_SKIP() << "fixture not in the checkout";
        FbxNode* mover = FbxNode::CreateIn(scene, "Mover");
        double skew = 0.0;
        ASSERT_TRUE(r->BindMatrixAnimation(mover, "Mover/transform", skew));
        FbxAnimLayer* layer = r->GetDefaultLayer();
        FbxAnimCurve* tx = Curve(mover->LclTranslation, layer, "X");
        ASSERT_NE(tx, nullptr);
        const int last = tx->KeyGetCount() - 1;
        ASSERT_EQ(last, 9);
        EXPECT_NEAR(tx->KeyGetTime(0).GetSecondsDouble(), tick, 1e-5);
        EXPECT_NEAR(tx->KeyGetValue(last), 4.0f, 1e-4);
        EXPECT_NEAR(Curve(mover->LclTranslation, layer, "Y")->KeyGetValue(last), 1.0f, 1e-4);
        EXPECT_NEAR(Curve(mover->LclTranslation, layer, "Z")->KeyGetValue(last), 0.5f, 1e-4);
        // The file turns by 1.5 radians and the curve holds degrees: 1.5 x 180 / pi = 85.94367,
        // the figure the decomposed file below reaches too.
        EXPECT_NEAR(Curve(mover->LclRotation, layer, "Z")->KeyGetValue(last), 1.5 * 180.0 / M_PI, 1e-3);
        EXPECT_NEAR(Curve(mover->LclScaling, layer, "Y")->KeyGetValue(last), 2.0f, 1e-4);
        EXPECT_EQ(status.GetCode(), 0);
    }
    {
        SCOPED_TRACE("blender_keys.dae");
        BindingReader* r = OpenFixture("blender_keys.dae");
        ASSERT_NE(r, nullptr);
        FbxNode* mover = FbxNode::CreateIn(scene, "Mover");
        FbxAnimLayer* layer = r->GetDefaultLayer();
        EXPECT_TRUE(r->BindPropertyAnimation(mover->LclTranslation, "Mover/location.X", "X"));
        EXPECT_TRUE(r->BindPropertyAnimation(mover->LclRotation, "Mover/rotationZ.ANGLE", "Z"));
        EXPECT_TRUE(r->BindPropertyAnimation(mover->LclScaling, "Mover/scale.X", "X"));
        const struct {
            const FbxObjectProperty* property;
            const char* channel;
            float last;
        } expected[] = {{&mover->LclTranslation, "X", 4.0f},
                        {&mover->LclRotation, "Z", 85.94367f},
                        {&mover->LclScaling, "X", 2.0f}};
        for (const auto& e : expected) {
            FbxAnimCurve* curve = Curve(*e.property, layer, e.channel);
            ASSERT_NE(curve, nullptr);
            ASSERT_EQ(curve->KeyGetCount(), 2);
            EXPECT_NEAR(curve->KeyGetTime(1).GetSecondsDouble(), 10 * tick, 1e-5);
            EXPECT_NEAR(curve->KeyGetValue(1), e.last, 1e-4);
        }
    }
    {
        SCOPED_TRACE("pycollada_skin_anim.dae");
        BindingReader* r = OpenFixture("pycollada_skin_anim.dae");
        ASSERT_NE(r, nullptr);
        FbxNode* root = FbxNode::CreateIn(scene, "Root");
        FbxNode* tip = FbxNode::CreateIn(scene, "Tip");
        EXPECT_TRUE(r->BindPropertyAnimation(root->LclTranslation, "Root/translate.X", "X"));
        EXPECT_TRUE(r->BindPropertyAnimation(tip->LclRotation, "Tip/rotateZ.ANGLE", "Z"));
        EXPECT_TRUE(r->BindPropertyAnimation(tip->LclScaling, "Tip/scale.Y", "Y"));
        FbxAnimStack* walk = Stack("Walk");
        FbxAnimStack* hop = Stack("Hop");
        ASSERT_TRUE(walk != nullptr && hop != nullptr);
        FbxAnimCurve* x = Curve(root->LclTranslation, walk->GetLayer(0), "X");
        ASSERT_NE(x, nullptr);
        ASSERT_EQ(x->KeyGetCount(), 3);
        EXPECT_FLOAT_EQ(x->KeyGetValue(1), 2.0f);
        EXPECT_EQ(x->KeyGetInterpolation(1), kFbxKeyInterpolationLinear);
        FbxAnimCurve* z = Curve(tip->LclRotation, walk->GetLayer(0), "Z");
        ASSERT_NE(z, nullptr);
        ASSERT_EQ(z->KeyGetCount(), 2);
        // The handle stays in a local variable while its data is read. Key 0 describes the segment
        // up to key 1, so both weight bits belong to it: one for its own right side, one for the
        // left side of key 1.
        FbxAnimCurveKey key = z->KeyGet(0);
        ASSERT_NE(key.GetData(), nullptr);
        // Control points level with their keys, a third of the span out: flat, weighted sides.
        EXPECT_EQ(key.GetData()->flags & kFbxKeyWeightedMask, 0x3000000u);
        EXPECT_FLOAT_EQ(key.GetData()->data[0], 0.0f);
        // The weight is the control point's distance in time as a share of the span between the
        // keys.
        EXPECT_NEAR(z->KeyGetRightTangentWeight(0), 0.333f, 1e-3);
        EXPECT_FLOAT_EQ(z->KeyGetValue(1), 90.0f);
        FbxAnimCurve* y = Curve(tip->LclScaling, hop->GetLayer(0), "Y");
        ASSERT_NE(y, nullptr);
        ASSERT_EQ(y->KeyGetCount(), 3);
        EXPECT_EQ(y->KeyGetInterpolation(0), kFbxKeyInterpolationConstant);
        EXPECT_EQ(status.GetCode(), 0);
    }
}

} // namespace
