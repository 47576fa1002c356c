// What a multi-material node writes before a drawing node draws: the
// selection (select texture, threshold, hardness, falloff transform, power
// and mode) and its two materials, into a render context or into an
// object's sub-material.
#include "core/system/Ref.h"
#include "d3d11/Texture.h"
#include "fwd/images/ImagePlaneNode.h"
#include "fwd/shading/MaterialNode.h"
#include "fwd/shading/MultiMaterialSelectNode.h"
#include "fwd/geometry/Primitive3DNode.h"
#include "fwd/render/RenderContext.h"
#include "resource/SubMaterial.h"
#include "scenegraph/Node.h"

#include <gtest/gtest.h>

namespace {

namespace Fwd = Tessarine::Fwd;
using Parameters = Tessarine::TessarineResource::MaterialParameters;

// The textures are bare objects that are never created on a device: the tests only compare their
// addresses, which lets the whole fixture run without a GPU.
class MultiMaterialSelectNodeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // An end of 1000 is 10 s, so the context's time of 1 s lies inside the range and the 20 s
        // used later lies outside it.
        for (Fwd::MaterialNode* m : {&m_first, &m_second}) m->SetEndTime(1000);
        // Red alone identifies the materials: 0.75 for the first and 0.25 for the second, both
        // different from the 1.0 of a plain white one.
        m_first.m_parameters.GetEnvelope(Parameters::kColourR).SetValue(0.75f);
        m_second.m_parameters.GetEnvelope(Parameters::kColourR).SetValue(0.25f);
        m_select.SetEndTime(1000);
        m_context.m_time = 1.0f;
        // A different distance on each axis, so a swapped or missing component of the inverse
        // would be noticed.
        m_falloff.m_worldMatrix.SetTranslation(1.0f, 2.0f, 3.0f);
    }

    Fwd::MaterialNode m_first, m_second;
    Fwd::MultiMaterialSelectNode m_select;
    Fwd::RenderContext m_context;
    Tessarine::Scenegraph::Node m_falloff;
    Tessarine::Core::Ref<Tessarine::D3D11::Texture> m_image{new Tessarine::D3D11::Texture()};
    Tessarine::Core::Ref<Tessarine::D3D11::Texture> m_linked{new Tessarine::D3D11::Texture()};
};

TEST_F(MultiMaterialSelectNodeTest, ItsInputsAndEnvelopesInOrderWithTheirDefaults)
{
    Tessarine::Scenegraph::NodeInputList inputs;
    m_select.GetNodeInputs(inputs);
    // Guards the indexing below. At least three and not exactly three, so further inputs may
    // follow, but these must come first and in this order.
    ASSERT_GE(inputs.GetCount(), 3u);
    EXPECT_STREQ(inputs[0]->GetName(), "Materials");
    EXPECT_STREQ(inputs[1]->GetName(), "Select Texture");
    EXPECT_STREQ(inputs[2]->GetName(), "Falloff Node");
    EXPECT_TRUE(m_select.m_materials.AcceptsType(Fwd::MaterialNode::kTypeId));

    Tessarine::Scenegraph::EnvelopeList envelopes;
    m_select.GetEnvelopes(envelopes);
    ASSERT_GE(envelopes.GetCount(), 3u);
    const struct {
        const char* name;
        float value;
    } kEnvelopes[] = {{"Select Threshold", 0.5f}, {"Blend Sharpness", 10.0f}, {"Falloff Power", 1.0f}};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_STREQ(envelopes[uint32_t(i)]->GetName(), kEnvelopes[i].name);
        EXPECT_FLOAT_EQ(envelopes[uint32_t(i)]->GetValue(), kEnvelopes[i].value) << kEnvelopes[i].name;
    }
    EXPECT_EQ(m_select.GetTypeId(), 1871u);
}

TEST_F(MultiMaterialSelectNodeTest, TwoMaterialsFillBothStatesAndTheSelectionGoesIntoTheContext)
{
    m_select.m_materials.AddLink(&m_first);
    m_select.m_materials.AddLink(&m_second);
    m_select.SetSelectImage(m_image.Get());
    m_select.m_selectThreshold.SetValue(0.25f);
    m_select.m_blendSharpness.SetValue(4.0f);
    // Set while no falloff node is linked, to show that the power is then ignored: the context
    // gets 1 until the link is added, and 2 after it.
    m_select.m_falloffPower.SetValue(2.0f);

    EXPECT_TRUE(m_select.ApplyToRenderContext(&m_context));
    // A reference into the context, not a copy, so the checks after each later
    // ApplyToRenderContext see the newly written values.
    const auto& d = m_context.m_drawSettings;
    EXPECT_EQ(d.m_materialSelectTexture, m_image.Get());
    EXPECT_FLOAT_EQ(d.m_materialSelectThreshold, 0.25f);
    EXPECT_FLOAT_EQ(d.m_materialSelectHardness, 4.0f);
    // Without a falloff node: identity, power 1, mode 0.
    EXPECT_FLOAT_EQ(d.m_materialSelectFalloff.m[3][0], 0.0f);
    EXPECT_FLOAT_EQ(d.m_materialSelectFalloffPower, 1.0f);
    EXPECT_EQ(d.m_materialSelectFalloffMode, 0);
    EXPECT_FLOAT_EQ(m_context.m_materialState.m_colour[0], 0.75f);
    EXPECT_FLOAT_EQ(m_context.m_materialState2.m_colour[0], 0.25f);
    EXPECT_EQ(m_select.GetFirstMaterial(), &m_first.m_parameters);

    // A falloff node: the inverse of its world matrix, its power, mode 1.
    m_select.m_falloffNode.AddLink(&m_falloff);
    EXPECT_TRUE(m_select.ApplyToRenderContext(&m_context));
    EXPECT_FLOAT_EQ(d.m_materialSelectFalloff.m[3][0], -1.0f);
    EXPECT_FLOAT_EQ(d.m_materialSelectFalloff.m[3][1], -2.0f);
    EXPECT_FLOAT_EQ(d.m_materialSelectFalloff.m[3][2], -3.0f);
    EXPECT_FLOAT_EQ(d.m_materialSelectFalloffPower, 2.0f);
    EXPECT_EQ(d.m_materialSelectFalloffMode, 1);
    // A power the shader cannot raise 0 to is kept just above 0.
    for (const float power : {0.0f, -2.0f}) {
        // Both 0 and a negative power must end at the same lower limit. The falloff node is still
        // linked, without which the power would be written as 1.
        m_select.m_falloffPower.SetValue(power);
        m_select.ApplyToRenderContext(&m_context);
        EXPECT_FLOAT_EQ(d.m_materialSelectFalloffPower, Fwd::MultiMaterialSelectNode::kMinFalloffPower) << power;
    }
}

TEST_F(MultiMaterialSelectNodeTest, OneMaterialAnswersFalseButTheSelectionIsWrittenAndALinkedImageWins)
{
    m_select.m_materials.AddLink(&m_first);
    m_select.SetSelectImage(m_image.Get());
    // Stands for what an earlier node left in the second state. With one material linked it must
    // be overwritten, not kept.
    m_context.m_materialState2.m_colour[0] = 0.5f;
    EXPECT_FALSE(m_select.ApplyToRenderContext(&m_context));
    EXPECT_EQ(m_context.m_drawSettings.m_materialSelectTexture, m_image.Get());
    EXPECT_FLOAT_EQ(m_context.m_drawSettings.m_materialSelectThreshold, 0.5f);
    // The second state is a plain white material, not what another node
    // left there.
    EXPECT_FLOAT_EQ(m_context.m_materialState2.m_colour[0], 1.0f);
    EXPECT_EQ(m_select.GetFirstMaterial(), &m_first.m_parameters);

    // An image plane linked to "Select Texture" wins over the image; out of
    // its time range it yields nothing and the image is used again.
    Fwd::ImagePlaneNode plane;
    plane.SetEndTime(1000);
    plane.SetOwnTexture(m_linked.Get());
    m_select.m_selectTexture.AddLink(&plane);
    m_select.ApplyToRenderContext(&m_context);
    EXPECT_EQ(m_context.m_drawSettings.m_materialSelectTexture, m_linked.Get());
    // Passes the 10 s end of the plane and of the selecting node alike. The node still writes its
    // selection when called directly, otherwise the linked texture from the call before would
    // remain in the context.
    m_context.m_time = 20.0f;
    m_select.ApplyToRenderContext(&m_context);
    EXPECT_EQ(m_context.m_drawSettings.m_materialSelectTexture, m_image.Get());
    plane.SetOwnTexture(nullptr);

    // A link that is not a material is no material: a drawing node goes on
    // to its next link, which draws without the selection.
    Fwd::MultiMaterialSelectNode other;
    m_select.m_materials.ClearLinks();
    m_select.m_materials.AddLink(&other);
    EXPECT_EQ(m_select.GetFirstMaterial(), nullptr);
    Fwd::Primitive3DNode primitive;
    primitive.m_materialInput.AddLink(&m_select);
    primitive.m_materialInput.AddLink(&m_second);
    // The time is passed in separately, so the search runs at 1 s, where the second material is in
    // range, although the context still stands at 20 s.
    EXPECT_EQ(Fwd::Primitive3DNode::FindLinkedMaterial(primitive.m_materialInput, 1.0f, &m_context),
              &m_second.m_parameters);
    // The calls above left the node's own image in the context, so null here means the search
    // cleared the selection when it moved on to the plain material.
    EXPECT_EQ(m_context.m_drawSettings.m_materialSelectTexture, nullptr);
}

TEST_F(MultiMaterialSelectNodeTest, ASubMaterialTakesTheSelectionTheFirstAsCurrentAndTheSecondAsThirdState)
{
    Tessarine::Core::Ref<Tessarine::TessarineResource::SubMaterial> subMaterial(
        new Tessarine::TessarineResource::SubMaterial());
    m_select.m_materials.AddLink(&m_first);
    m_select.SetSelectImage(m_image.Get());
    m_select.m_falloffNode.AddLink(&m_falloff);
    // As with the context, a single material answers false, yet the texture, the flag and the
    // inverse falloff mapping are already written.
    EXPECT_FALSE(m_select.ApplyToSubMaterial(subMaterial.Get(), &m_context));
    EXPECT_EQ(subMaterial->m_selectionTexture, m_image.Get());
    EXPECT_EQ(subMaterial->m_selectionFlag, 1u);
    EXPECT_FLOAT_EQ(subMaterial->m_selectionMapping.m[3][1], -2.0f);

    m_select.m_materials.AddLink(&m_second);
    m_select.m_blendSharpness.SetValue(3.0f);
    // The first material stays linked, so this adds the missing second one. The sharpness of 3 is
    // taken over as hardness, while the threshold, not touched here, arrives as its default of
    // 0.5.
    EXPECT_TRUE(m_select.ApplyToSubMaterial(subMaterial.Get(), &m_context));
    EXPECT_FLOAT_EQ(subMaterial->m_selectionHardness, 3.0f);
    EXPECT_FLOAT_EQ(subMaterial->m_selectionThreshold, 0.5f);
    EXPECT_FLOAT_EQ(subMaterial->m_currentState.m_colour[0], 0.75f);
    // The second material lands in the third state, not in one directly after the current state,
    // so code that reads the pair back has to look there.
    EXPECT_FLOAT_EQ(subMaterial->m_thirdState.m_colour[0], 0.25f);
}

} // namespace
