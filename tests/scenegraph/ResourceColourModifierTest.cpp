/*
 * Checks the resource and colour modifiers, a wheel controller and a keyboard modifier by calling
 * the nodes directly, without a scene. The resource tests pass texture and shader slots to the
 * nodes, and a derived blender records each blend request instead of drawing. The colour tests
 * compare channels and matrices with numbers worked out by hand. The wheel and keyboard tests
 * depend on call order, because each step continues from the state the previous one left. Inputs
 * are set in two ways: SetValue puts a current value in place, while SetDefault is followed by an
 * evaluation that brings it into effect.
 */
#include "ModifierTestSupport.h"
#include "core/math/MatrixFunctions.h"
#include "core/math/Vector4.h"
#include "scenegraph/modifiers/ColourCorrectModifierNode.h"
#include "scenegraph/shading/ColourNode.h"
#include "scenegraph/shading/ExposedShader.h"
#include "scenegraph/shading/ExposedTexture.h"
#include "scenegraph/modifiers/KeyboardModifierNode.h"
#include "scenegraph/Node.h"
#include "scenegraph/modifiers/ShaderResourceModifierNode.h"
#include "scenegraph/shading/TextureBlenderNode.h"
#include "scenegraph/modifiers/TextureResourceModifierNode.h"
#include "scenegraph/devices/WheelControllerNode.h"

#include <cmath>

using namespace SgTest;
using Tessarine::TessarineResource::TextureBlenderNode;

namespace {

// Stand as opaque texture handles: the tests compare their addresses and never read the integers.
int g_textures[4];
int g_shaders[2];

// A blender whose drawing records what it was asked to blend.
class RecordingBlender : public TextureBlenderNode {
public:
    // Keeps the arguments and counts the call, but produces no output texture. The test therefore
    // sets m_outputTexture by hand before it checks where the output goes.
    void BlendTextures(RenderContext*, void* first, void* second, float blend, float firstBrightness,
                       float secondBrightness) override
    {
        m_last = Selection{first, second, blend, firstBrightness, secondBrightness};
        ++m_calls;
    }
    Selection m_last;
    int m_calls = 0;
};

// Records the subtree texture its parent gives it.
class TextureProbe : public BaseNode {
public:
    // Reads the context while the parent is rendering its children, the one moment when the
    // parent's choice is visible; afterwards the context has its old value again.
    void Render(RenderContext* context, BaseRenderManager*) override { m_seen = context->m_subtreeTexture; }
    void* m_seen = &g_textures[3];
};

// Wraps the output-parameter form so that a transformed colour can be used inside an expression.
Core::Vector4 Transform(const Core::Vector4& colour, const Core::Matrix44& m)
{
    Core::Vector4 out;
    return Core::Vector4Transform(out, colour, m);
}

} // namespace

TEST(ResourceModifierTest, TexturesAndShadersReplaceSlots)
{
    RenderContext context;
    TextureResourceModifierNode texture;
    EXPECT_TRUE(texture.IsKindOf(709));
    EXPECT_TRUE(texture.IsKindOf(1487));
    ExposedTexture slot("Diffuse");
    slot.m_currentTexture = &g_textures[0];

    texture.ApplyToResource(&slot, &context); // not loaded: unchanged
    EXPECT_EQ(slot.m_currentTexture, &g_textures[0]);
    // Only the pending texture is set. ApplyToResource first makes it the modifier's current
    // texture and then hands it to the slot, so both are checked.
    texture.m_texture.m_pendingTexture = &g_textures[1];
    texture.ApplyToResource(&slot, &context);
    EXPECT_EQ(texture.m_texture.m_currentTexture, &g_textures[1]);
    EXPECT_EQ(slot.m_currentTexture, &g_textures[1]);

    ExposedShader shaderSlot("Shader");
    texture.ApplyToResource(&shaderSlot, &context); // kinds differ
    texture.ApplyToResource(nullptr, &context);
    EXPECT_EQ(shaderSlot.m_currentShader, nullptr);

    ShaderResourceModifierNode shader;
    shader.ApplyToResource(&shaderSlot, &context); // null shader: nothing
    EXPECT_EQ(shaderSlot.m_currentShader, nullptr);
    shader.m_shader = &g_shaders[0];
    shader.ApplyToResource(&slot, &context); // a texture slot: nothing
    EXPECT_EQ(slot.m_currentTexture, &g_textures[1]);
    shader.ApplyToResource(&shaderSlot, &context);
    EXPECT_EQ(shaderSlot.m_currentShader, &g_shaders[0]);

    // Slots update from their pending resource; a null shader never clears.
    shaderSlot.m_pendingShader = nullptr;
    shaderSlot.Update(0.0f);
    EXPECT_EQ(shaderSlot.m_currentShader, &g_shaders[0]);
    // Unlike the shader slot above, a texture slot does take over a null pending resource and ends
    // up empty.
    slot.m_pendingTexture = nullptr;
    slot.Update(0.0f);
    EXPECT_EQ(slot.m_currentTexture, nullptr);
}

TEST(ResourceModifierTest, BlenderTakesTheTwoLatestVisibleLayers)
{
    TextureResourceModifierNode a, b, c, hidden;
    TextureResourceModifierNode* layers[] = {&a, &b, &c, &hidden};
    // Gives the layers distinct numbers so that each result can be traced to its layer: blends
    // 0.5, 0.6, 0.7, 0.8 and brightnesses 1, 2, 3, 4.
    for (int i = 0; i < 4; ++i) {
        Always(*layers[i]);
        layers[i]->m_texture.m_pendingTexture = &g_textures[i];
        layers[i]->m_blend.SetValue(0.5f + 0.1f * float(i));
        layers[i]->m_brightness.SetValue(1.0f + float(i));
    }
    // Has to follow the loop, which gave this layer a blend of 0.8.
    hidden.m_blend.SetValue(0.0f); // "Blend" 0: skipped though visible

    RecordingBlender blender;
    EXPECT_TRUE(blender.IsKindOf(1471));
    EXPECT_FALSE(blender.IsKindOf(709));
    Always(blender);
    RenderContext context;
    context.m_absoluteTime = 1.0f;

    blender.Render(&context, nullptr); // nothing linked
    EXPECT_EQ(blender.m_last.first, nullptr);
    EXPECT_EQ(blender.m_last.second, nullptr);
    EXPECT_FLOAT_EQ(blender.m_last.blend, 1.0f);

    // A single layer has nothing beneath it to mix with, so the recorded blend is 1 rather than
    // the layer's own 0.6. Its brightness of 2 is still passed on.
    blender.m_textures.AddLink(&b);
    blender.Render(&context, nullptr); // one layer passes alone
    EXPECT_EQ(blender.m_last.first, &g_textures[1]);
    EXPECT_EQ(blender.m_last.second, nullptr);
    EXPECT_FLOAT_EQ(blender.m_last.blend, 1.0f);
    EXPECT_FLOAT_EQ(blender.m_last.firstBrightness, 2.0f);

    blender.m_textures.ClearLinks();
    for (TextureResourceModifierNode* layer : {&a, &b, &c, &hidden})
        blender.m_textures.AddLink(layer);
    // The layers are linked in the order A, B, C, hidden. With the last one skipped, B and C
    // remain as the latest two, and the blend is that of the upper layer, C: 0.5 + 0.1 x 2 = 0.7.
    blender.Render(&context, nullptr);
    EXPECT_EQ(blender.m_last.first, &g_textures[1]); // B under C; A ignored
    EXPECT_EQ(blender.m_last.second, &g_textures[2]);
    EXPECT_FLOAT_EQ(blender.m_last.blend, 0.7f);
    EXPECT_FLOAT_EQ(blender.m_last.firstBrightness, 2.0f);
    EXPECT_FLOAT_EQ(blender.m_last.secondBrightness, 3.0f);

    // Time bars count hundredths of a second, so 50 ends the bar at 0.5 s while the context stands
    // at 1 s. The choice moves down one layer, to A and B.
    c.m_endTime = 50; // out of its time bar at 1 s
    blender.Render(&context, nullptr);
    EXPECT_EQ(blender.m_last.first, &g_textures[0]);
    EXPECT_EQ(blender.m_last.second, &g_textures[1]);

    // An inactive blender must not blend at all. The call count shows this, since m_last would
    // look the same after a repeated call.
    blender.m_active = 0;
    const int calls = blender.m_calls;
    blender.Render(&context, nullptr);
    EXPECT_EQ(blender.m_calls, calls);
    blender.m_active = 1;

    // Its output goes to texture slots and, by mode, to its children.
    ExposedTexture slot("Diffuse");
    blender.ApplyToResource(&slot, &context);
    EXPECT_EQ(slot.m_currentTexture, nullptr);
    // Stands in for the result of a blend, which the recording override does not create.
    blender.m_outputTexture = &g_textures[3];
    blender.ApplyToResource(&slot, &context);
    EXPECT_EQ(slot.m_currentTexture, &g_textures[3]);

    TextureProbe child;
    Always(child);
    blender.AddChild(&child);
    Prepare(blender);
    // The three expected pointers differ, so no mode can pass for another: the blender's output,
    // null, and the texture inherited from the context.
    const struct {
        int32_t mode;
        void* expected;
    } modes[] = {{TextureBlenderNode::kChildrenOutput, &g_textures[3]},
                 {TextureBlenderNode::kChildrenNone, nullptr},
                 {TextureBlenderNode::kChildrenUnchanged, &g_textures[0]}};
    for (const auto& m : modes) {
        blender.m_childrenTextureMode = m.mode;
        // Sets the inherited texture anew for each mode; the last check of the round then shows
        // that RenderChildren put it back after the child was drawn.
        context.m_subtreeTexture = &g_textures[0];
        context.m_time = context.m_absoluteTime = 1.0f;
        blender.RenderChildren(nullptr, &context, nullptr);
        EXPECT_EQ(child.m_seen, m.expected) << "mode " << m.mode;
        EXPECT_EQ(context.m_subtreeTexture, &g_textures[0]); // restored
    }
}

TEST(ColourModifierTest, ColourNodeScalesRgbNotAlpha)
{
    ColourNode colour;
    EXPECT_TRUE(colour.IsKindOf(619));
    colour.m_red.SetDefault(0.5f);
    colour.m_green.SetDefault(0.25f);
    colour.m_blue.SetDefault(0.1f);
    colour.m_alpha.SetDefault(0.5f);
    colour.m_brightness.SetDefault(2.0f);
    // Brings the defaults into effect before GetColour reads them. Brightness 2 turns red 0.5 into
    // 1, green 0.25 into 0.5 and blue 0.1 into 0.2, while alpha stays at 0.5.
    colour.EvaluateEnvelopes(nullptr, 0.0f, false);
    float out[4];
    colour.GetColour(out);
    EXPECT_FLOAT_EQ(out[0], 1.0f);
    EXPECT_FLOAT_EQ(out[1], 0.5f);
    EXPECT_FLOAT_EQ(out[2], 0.2f);
    EXPECT_FLOAT_EQ(out[3], 0.5f);

    // A colour source linked into "Colour" overwrites the channels after
    // their own evaluation, so colour sources chain.
    ColourNode source;
    Always(source);
    // Only red differs from the source's defaults. A red of 0 stays 0 under any brightness, so the
    // result must come from the source and not from the 0.5 set above.
    source.m_red.SetDefault(0.0f);
    source.EvaluateEnvelopes(nullptr, 0.0f, false);
    colour.m_colour.Input().AddLink(&source);
    colour.EvaluateEnvelopes(nullptr, 0.0f, false);
    colour.GetColour(out);
    EXPECT_FLOAT_EQ(out[0], 0.0f);
    // The result is not clamped to 1.
    EXPECT_FLOAT_EQ(out[1], 2.0f); // the source's 1 x its brightness 1, then x 2 here
}

TEST(ColourModifierTest, ColourCorrectMatrix)
{
    ColourCorrectModifierNode correct;
    EXPECT_TRUE(correct.IsKindOf(1531));
    const Core::Vector4 colour(0.8f, 0.4f, 0.2f, 1.0f);

    // "Amount" 0: identity whatever the controls say.
    correct.m_amount.SetValue(0.0f);
    // Brightness 3, saturation 0 and hue 1 would each change the matrix on their own, so an
    // identity proves that the amount cancels them all.
    correct.m_brightness.SetValue(3.0f);
    correct.m_saturation.SetValue(0.0f);
    correct.m_hue.SetValue(1.0f);
    correct.ComputeMatrix();
    ExpectMatrixNear(correct.m_colourMatrix, Core::Matrix44());

    // Contrast 0 maps everything to mid-grey.
    correct.m_amount.SetValue(1.0f);
    correct.m_brightness.SetValue(1.0f);
    correct.m_contrast.SetValue(0.0f);
    correct.m_saturation.SetValue(1.0f);
    correct.m_hue.SetValue(0.0f);
    correct.ComputeMatrix();
    // The colour's w of 1 is what lets a matrix add a constant: with contrast 0 the channels
    // contribute nothing and the result is the constant 0.5.
    const Core::Vector4 grey = Transform(colour, correct.m_colourMatrix);
    EXPECT_NEAR(grey.x, 0.5f, 1e-5f);
    EXPECT_NEAR(grey.y, 0.5f, 1e-5f);
    EXPECT_NEAR(grey.z, 0.5f, 1e-5f);

    // Saturation 0 at "Amount" 0.5 uses 0.5: half-way to the luminance.
    correct.m_amount.SetValue(0.5f);
    // Contrast goes back to neutral first, otherwise its own half-strength effect would mix into
    // the saturation result.
    correct.m_contrast.SetValue(1.0f);
    correct.m_saturation.SetValue(0.0f);
    correct.ComputeMatrix();
    // The weights add up to 1, so greys keep their level. Here the sum is 0.24688 + 0.24376 +
    // 0.0164 = 0.50704, which makes the expected red 0.4 + 0.25352 = 0.65352 and the expected blue
    // 0.1 + 0.25352 = 0.35352.
    const float luminance = 0.3086f * 0.8f + 0.6094f * 0.4f + 0.082f * 0.2f;
    const Core::Vector4 half = Transform(colour, correct.m_colourMatrix);
    EXPECT_NEAR(half.x, 0.5f * 0.8f + 0.5f * luminance, 1e-5f);
    EXPECT_NEAR(half.z, 0.5f * 0.2f + 0.5f * luminance, 1e-5f);

    // Brightness scales; a hue turn of a third cycles the channels and keeps
    // greys grey.
    correct.m_amount.SetValue(1.0f);
    correct.m_saturation.SetValue(1.0f);
    correct.m_brightness.SetValue(0.5f);
    correct.ComputeMatrix();
    EXPECT_NEAR(Transform(colour, correct.m_colourMatrix).x, 0.4f, 1e-5f);
    correct.m_brightness.SetValue(1.0f);
    // This is two thirds of pi in radians, a third of a full turn.
    correct.m_hue.SetValue(2.0943951f);
    correct.ComputeMatrix();
    const Core::Vector4 turned = Transform(Core::Vector4(1, 0, 0, 1), correct.m_colourMatrix);
    EXPECT_NEAR(turned.x + turned.y + turned.z, 1.0f, 1e-4f);
    // Pure red must land entirely on one of the other two channels. Taking the larger accepts
    // either direction of rotation.
    EXPECT_NEAR(std::max(turned.y, turned.z), 1.0f, 1e-4f);
    // Equal channels lie on the axis of the hue rotation and so do not move.
    const Core::Vector4 g2 = Transform(Core::Vector4(0.3f, 0.3f, 0.3f, 1), correct.m_colourMatrix);
    EXPECT_NEAR(g2.x, 0.3f, 1e-5f);
    EXPECT_NEAR(g2.y, 0.3f, 1e-5f);

    // Evaluate rebuilds it.
    Always(correct);
    // Evaluate takes its inputs from the envelopes' defaults, so the zero goes in through
    // SetDefault rather than SetValue.
    correct.m_amount.SetDefault(0.0f);
    RenderContext context;
    correct.Evaluate(nullptr, &context);
    ExpectMatrixNear(correct.m_colourMatrix, Core::Matrix44());
}

TEST(WheelControllerTest, SpinsAndSteersTheWheels)
{
    WheelControllerNode controller;
    Node wheels[4];
    BaseNode notAWheel;
    for (int i = 0; i < 4; ++i)
        controller.m_wheels[i].AddLink(&wheels[i]);
    controller.m_spinRate.SetValue(2.0f);
    NodeInputList inputs;
    controller.GetNodeInputs(inputs);
    EXPECT_STREQ(inputs[0]->GetName(), "Front Left");
    EXPECT_STREQ(inputs[3]->GetName(), "Back Right");

    // Render works from the movement since its previous call, here 3 units from the origin. The
    // spin grows by distance times rate, 3 x 2 = 6, on all four wheels.
    controller.m_worldMatrix.SetTranslation(0.0f, 0.0f, 3.0f); // straight along +Z
    controller.Render(nullptr, nullptr);
    for (int i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(wheels[i].GetTransformEnvelope(Node::kRotationPitch)->GetValue(), 6.0f) << i;
    // The first two wheels are steered to atan2(x, z) + pi of the movement, which is pi for a move
    // along +Z. The third wheel spins but keeps heading 0.
    EXPECT_NEAR(wheels[0].GetTransformEnvelope(Node::kRotationHeading)->GetValue(), 3.14159265f, 1e-5f);
    EXPECT_NEAR(wheels[1].GetTransformEnvelope(Node::kRotationHeading)->GetValue(), 3.14159265f, 1e-5f);
    EXPECT_FLOAT_EQ(wheels[2].GetTransformEnvelope(Node::kRotationHeading)->GetValue(), 0.0f);

    // The position has not changed, so the pitch keeps its accumulated 6 instead of starting
    // again.
    controller.Render(nullptr, nullptr); // standing: no spin, heading 0
    EXPECT_FLOAT_EQ(wheels[0].GetTransformEnvelope(Node::kRotationPitch)->GetValue(), 6.0f);
    EXPECT_FLOAT_EQ(wheels[0].GetTransformEnvelope(Node::kRotationHeading)->GetValue(), 0.0f);

    // The movement is (0, 2, 0) and has no horizontal direction to steer by; the heading only has
    // to stay a finite number.
    controller.m_worldMatrix.SetTranslation(0.0f, 2.0f, 3.0f); // straight up
    controller.Render(nullptr, nullptr);
    EXPECT_TRUE(std::isfinite(wheels[0].GetTransformEnvelope(Node::kRotationHeading)->GetValue()));

    controller.m_wheels[3].ClearLinks();
    // A plain BaseNode has no transform envelopes to write to, so the controller has to check the
    // kind of a linked node before using it.
    controller.m_wheels[3].AddLink(&notAWheel); // skipped
    // From (0, 2, 3) this is a move of 1 along +X, so the heading is pi/2 + pi, about 4.712.
    controller.m_worldMatrix.SetTranslation(1.0f, 2.0f, 3.0f);
    controller.Render(nullptr, nullptr);
    EXPECT_NEAR(wheels[0].GetTransformEnvelope(Node::kRotationHeading)->GetValue(),
                std::atan2(1.0f, 0.0f) + 3.14159265f, 1e-5f);
}

TEST(KeyboardModifierTest, HoldAndToggle)
{
    KeyboardModifierNode keyboard;
    Always(keyboard);
    keyboard.m_attack.SetDefault(0.1f);
    keyboard.m_decay.SetDefault(0.25f);
    ModifierDriver driver;
    driver.EvaluateAt(keyboard, 0.0f);
    const float frame = 1.0f / 60.0f;

    // Counting both events would flip the toggle twice, back to 0; the checks expect one flip and
    // one attack step of 0.1.
    keyboard.OnKeyPress();
    keyboard.OnKeyPress(); // two events in one frame count once
    driver.Frame(keyboard, frame);
    EXPECT_NEAR(keyboard.m_level, 0.1f, 1e-5f);
    EXPECT_EQ(keyboard.m_toggle, 1);
    // The decay of 0.25 is larger than the level of 0.1, so the level stops at 0 instead of going
    // negative.
    driver.Frame(keyboard, frame); // no event: falls at once in hold mode
    EXPECT_NEAR(keyboard.m_level, 0.0f, 1e-5f);

    // The press above had already set the toggle while in hold mode, so the level rises without a
    // new key event: five frames of 0.1 give 0.5.
    keyboard.m_mode = KeyboardModifierNode::kToggle;
    for (int i = 0; i < 5; ++i)
        driver.Frame(keyboard, frame); // the toggle is on: keeps rising
    EXPECT_NEAR(keyboard.m_level, 0.5f, 1e-5f);
    keyboard.m_scale.SetDefault(2.0f);
    // Evaluating picks up the new scale without moving the level: 0.5 x 2 = 1 is the output, and
    // the next frame decays from 0.5 to 0.25.
    driver.EvaluateAt(keyboard, 1.0f);
    EXPECT_NEAR(driver.Apply(keyboard), 1.0f, 1e-5f);
    keyboard.OnKeyPress(); // toggles off
    driver.Frame(keyboard, frame);
    EXPECT_NEAR(keyboard.m_level, 0.25f, 1e-5f);
    // One more frame reaches 0 and the others must hold it there, hence the exact comparison.
    for (int i = 0; i < 10; ++i)
        driver.Frame(keyboard, frame);
    EXPECT_EQ(keyboard.m_level, 0.0f);
}
