// A material's animatable parameters and the shading state they fill: the
// value rules, mode words, texture slots and inputs, the "Mapping" input,
// copying between materials and taking over a loaded state.

#include "RecordingHandler.h"

#include "core/system/Ref.h"
#include "resource/MaterialParameters.h"
#include "resource/MaterialShadingState.h"
#include "scenegraph/modifiers/InputSelectorModifierNode.h"
#include "scenegraph/rigs/MappingNode.h"

#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using namespace TessTest;
using Tessarine::Scenegraph::InputSelectorModifierNode;
using Tessarine::Scenegraph::MappingNode;
using P = MaterialParameters;
using S = MaterialShadingState;

// The envelope's default and its current value.
void Set(P& p, P::EnvelopeIndex index, float value)
{
    // Setting the default leaves the current value as it was until the envelope is evaluated, and
    // FillShadingState works from current values, so both steps are needed, in this order.
    p.GetEnvelope(index).SetDefault(value);
    p.GetEnvelope(index).Evaluate(0.0f);
}

// Textures that live as long as the test.
struct Pictures {
    // Returns a plain pointer that the list keeps alive. A growing list moves its Refs, not the
    // textures, so pointers handed out earlier stay valid; they end with this object.
    TestTexture* Make(const char* name)
    {
        m_held.emplace_back(new TestTexture(name));
        return m_held.back().Get();
    }
    std::vector<Core::Ref<TestTexture>> m_held;
};

bool IsIdentity(const Core::Matrix44& m)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (m.m[r][c] != (r == c ? 1.0f : 0.0f)) return false;
    return true;
}

TEST(MaterialParametersTest, ValuesReachTheStateWithTheirLimits)
{
    // Each row names the envelope, the value set, the state field it should reach and the number
    // expected there. Roughness has a floor of 0.0002, metallicness is held to 0..1, and
    // anisotropy does not go below 0. Specularity is scaled by 0.1 and stops at 0, so 5 becomes
    // 0.5 and -3 becomes 0. The biases show that a negative value may pass unchanged.
    const struct {
        P::EnvelopeIndex envelope;
        float value;
        float S::* field;
        float expected;
    } cases[] = {
        {P::kRoughness, 0.0f, &S::m_roughness, 0.0002f},
        {P::kRoughness, 0.0001f, &S::m_roughness, 0.0002f},
        {P::kRoughness, 0.7f, &S::m_roughness, 0.7f},
        {P::kSpecularity, -3.0f, &S::m_specularity, 0.0f},
        {P::kSpecularity, 5.0f, &S::m_specularity, 0.5f},
        {P::kMetallicness, 1.5f, &S::m_metallicness, 1.0f},
        {P::kMetallicness, -0.5f, &S::m_metallicness, 0.0f},
        {P::kMetallicness, 0.25f, &S::m_metallicness, 0.25f},
        {P::kSpecularAnisotropy, -2.0f, &S::m_specularAnisotropy, 0.0f},
        {P::kSpecularAnisotropy, 0.3f, &S::m_specularAnisotropy, 0.3f},
        {P::kEmissiveness, 2.5f, &S::m_emissiveness, 2.5f},
        {P::kDensity, 0.125f, &S::m_density, 0.125f},
        {P::kGlowAmount, 3.0f, &S::m_glowAmount, 3.0f},
        {P::kAlphaSortBias, -4.0f, &S::m_alphaSortBias, -4.0f},
        {P::kNormalMapStrength, 0.0f, &S::m_normalMapStrength, 0.0f},
        {P::kNormalSmoothness, 0.0f, &S::m_normalSmoothness, 0.0f},
        {P::kDisplacement, 0.75f, &S::m_displacement, 0.75f},
        {P::kBakedDiffuseIntensity, 0.5f, &S::m_bakedDiffuseIntensity, 0.5f},
        {P::kRimLightingFalloff, 2.0f, &S::m_rimLightingFalloff, 2.0f},
        {P::kRimLightingIntensity, 0.6f, &S::m_rimLightingIntensity, 0.6f},
        {P::kTextureMipBias, -1.5f, &S::m_textureMipBias, -1.5f},
    };
    for (const auto& c : cases) {
        P p;
        Set(p, c.envelope, c.value);
        S state;
        p.FillShadingState(state, nullptr, true);
        EXPECT_FLOAT_EQ(state.*c.field, c.expected) << p.GetEnvelope(c.envelope).GetName() << " = " << c.value;
    }
}

TEST(MaterialParametersTest, ColoursUvsAndDefaultsFillTheState)
{
    // A fresh material: the defaults of its envelopes, and its "Normal
    // Smoothness" and "Density" of 0 (not the state's own 1).
    P fresh;
    // The same state is filled again from a second material below, so the later checks also show
    // that a fill overwrites what the earlier one left.
    S state;
    fresh.FillShadingState(state, nullptr, true);
    for (float c : state.m_colour) EXPECT_FLOAT_EQ(c, 1.0f);
    EXPECT_FLOAT_EQ(state.m_roughness, 0.5f);
    EXPECT_FLOAT_EQ(state.m_specularity, 0.1f);
    EXPECT_FLOAT_EQ(state.m_rimLightingFalloff, 5.0f);
    EXPECT_FLOAT_EQ(state.m_normalSmoothness, 0.0f);
    EXPECT_FLOAT_EQ(state.m_density, 0.0f);
    EXPECT_FLOAT_EQ(state.m_emissiveness, 0.0f);

    P p;
    // Brightness multiplies red, green and blue, and the alpha envelope multiplies the fourth
    // component: 0.5 x 2 = 1, 0.25 x 2 = 0.5, 1 x 2 = 2 (no cut at 1) and 0.5 x 0.5 = 0.25. The
    // specular colour is affected by neither.
    const float colour[4] = {0.5f, 0.25f, 1.0f, 0.5f};
    for (int c = 0; c < 4; ++c) Set(p, P::EnvelopeIndex(P::kColourR + c), colour[c]);
    for (int c = 0; c < 4; ++c) Set(p, P::EnvelopeIndex(P::kSpecularR + c), 0.1f * float(c + 1));
    Set(p, P::kBrightness, 2.0f);
    Set(p, P::kAlpha, 0.5f);
    // Eight different values in enumerator order from kUVScaleX: scale, offset, diffuse scale,
    // diffuse offset, x before y. As no two are equal, a swapped pair shows up.
    const float uvs[8] = {2.0f, 3.0f, 0.25f, 0.5f, 4.0f, 5.0f, 0.125f, 0.75f};
    for (int i = 0; i < 8; ++i) Set(p, P::EnvelopeIndex(P::kUVScaleX + i), uvs[i]);
    p.FillShadingState(state, nullptr, true);
    const float expectedColour[4] = {1.0f, 0.5f, 2.0f, 0.25f};
    for (int c = 0; c < 4; ++c) {
        EXPECT_FLOAT_EQ(state.m_colour[c], expectedColour[c]) << c;
        EXPECT_FLOAT_EQ(state.m_specularColour[c], 0.1f * float(c + 1)) << c;
    }
    const float got[8] = {state.m_uvScale[0],        state.m_uvScale[1],        state.m_uvOffset[0],
                          state.m_uvOffset[1],       state.m_diffuseUvScale[0], state.m_diffuseUvScale[1],
                          state.m_diffuseUvOffset[0], state.m_diffuseUvOffset[1]};
    for (int i = 0; i < 8; ++i) EXPECT_FLOAT_EQ(got[i], uvs[i]) << i;
}

TEST(MaterialParametersTest, ModeWordsReachTheStateAndTheDisplacementWordsBecomeBits)
{
    P p;
    const struct {
        const char* mode;
        int32_t value;
        int32_t S::* field;
    } words[] = {
        {"Casts Shadows", 1, &S::m_castsShadows},       {"Lit", 1, &S::m_lit},
        {"Subsurface Scattering", 1, &S::m_subsurfaceScattering},
        {"Environment Mapping", 1, &S::m_environmentMapping},
        {"Normal Map Mode", 2, &S::m_normalMapMode},     {"Parallax Mapping", 1, &S::m_parallaxMapping},
        {"Alpha Mode", 2, &S::m_alphaMode},              {"Blend Mode", 5, &S::m_blendMode},
        {"Reflections", 1, &S::m_reflections},           {"Refractions", 1, &S::m_refractions},
        {"Normal Map Invert Mask", 5, &S::m_normalMapFlags},
        {"Rim Lighting Enabled", 1, &S::m_rimLightingEnabled},
        {"Texture Filter Mode", 0, &S::m_textureFilterMode},
        {"Backface Cull Mode", 1, &S::m_backfaceCullMode}, {"Flip Polygons", 1, &S::m_flipPolygons},
        {"Wireframe", 1, &S::m_wireframe},               {"UV Remap Filtering", 1, &S::m_uvRemapFiltering},
        {"Use Diffuse Map As Ambient Occlusion", 1, &S::m_useDiffuseMapAsAmbientOcclusion},
    };
    for (const auto& w : words) {
        // FindMode returns a pointer to the material's own word, so the write below changes the
        // material. The null check comes first because that write goes through the pointer.
        ASSERT_NE(p.FindMode(w.mode), nullptr) << w.mode;
        *p.FindMode(w.mode) = w.value;
    }
    *p.FindMode("Texture Wrap Mode U") = 1;
    *p.FindMode("Texture Wrap Mode V") = 2;
    S state;
    // A nonzero start value shows that the fill writes 0 to this word rather than leaving it
    // alone.
    state.m_word2 = 9;
    p.FillShadingState(state, nullptr, true);
    for (const auto& w : words) EXPECT_EQ(state.*w.field, w.value) << w.mode;
    EXPECT_EQ(state.m_textureWrapMode[0], 1);
    EXPECT_EQ(state.m_textureWrapMode[1], 2);
    EXPECT_EQ(state.m_word2, 0u);

    // A nonzero polygon-UV word adds 1 and a nonzero seam word adds 2, whatever the number or
    // sign: 5 counts like 1, so (0, 5) gives 2, and (-1, 1) gives 1 + 2 = 3. The state is reused
    // from row to row, so going from 1 to 2 also shows that the first bit is cleared.
    const struct {
        int32_t polygonUVs, fixSeams, bits;
    } displacement[] = {{0, 0, 0}, {1, 0, 1}, {0, 5, 2}, {-1, 1, 3}};
    for (const auto& d : displacement) {
        *p.FindMode("Displacement - Use Polygon UVs") = d.polygonUVs;
        *p.FindMode("Displacement - Fix Tessellation Seams") = d.fixSeams;
        p.FillShadingState(state, nullptr, true);
        EXPECT_EQ(state.m_displacementBits, d.bits) << d.polygonUVs << ", " << d.fixSeams;
    }
}

TEST(MaterialParametersTest, TextureSlotsAreWrittenWhenAskedHeldOrLinked)
{
    Pictures pictures;
    TestTexture* held = pictures.Make("held.png");
    TestTexture* own = pictures.Make("own.png");
    // A mapping node serves as a link that brings no texture. It is declared outside the loops so
    // that it outlives the materials linked to it.
    MappingNode linkedNode;
    // Input, state slot it fills.
    const struct {
        int32_t input;
        S::TextureSlot slot;
    } slots[] = {
        {P::kColourTextureInput, S::kColourTexture},   {P::kDiffuseTextureInput, S::kDiffuseTexture},
        {P::kNormalMapInput, S::kNormalMap},           {P::kSpecularMapInput, S::kSpecularMap},
        {P::kDisplacementMapInput, S::kDisplacementMap}, {P::kRoughnessMapInput, S::kRoughnessMap},
        {P::kAlphaMapInput, S::kAlphaMap},             {P::kMetallicnessMapInput, S::kMetallicnessMap},
        {P::kEmissivenessMapInput, S::kEmissivenessMap},
    };
    enum SlotSource { kNothing, kOwnTexture, kLink };
    // A slot is written when the flag asks for all textures, when the input holds a texture, or
    // when something is linked to it. A link alone counts as use: the slot then names the input
    // and its texture becomes null, replacing what was there.
    const struct {
        const char* name;
        SlotSource source;
        bool allTextures;
        const Core::BaseTexture* texture; // expected in the slot
        bool input;                       // the slot names the input
    } cases[] = {
        {"nothing, flag off: the slot keeps its texture", kNothing, false, held, false},
        {"nothing, flag on: the slot is emptied", kNothing, true, nullptr, true},
        {"own texture, flag off", kOwnTexture, false, own, true},
        {"own texture, flag on", kOwnTexture, true, own, true},
        {"a link without texture, flag off", kLink, false, nullptr, true},
    };
    for (const auto& c : cases) {
        for (const auto& s : slots) {
            P p;
            if (c.source == kOwnTexture) p.SetTexture(s.input, own);
            if (c.source == kLink) p.m_textureInputs[size_t(s.input)]->AddLink(&linkedNode);
            S state;
            for (auto& entry : state.m_textures) entry.m_texture = held;
            p.FillShadingState(state, nullptr, c.allTextures);
            for (int32_t k = 0; k < S::kNumTextureSlots; ++k) {
                const S::TextureSlotEntry& entry = state.m_textures[k];
                // With the flag on, the slots of other inputs are written as well; they match
                // neither branch and are left to their own turn in the loop over inputs.
                if (k == s.slot) {
                    EXPECT_EQ(entry.m_texture, c.texture) << c.name << ", input " << s.input;
                    EXPECT_EQ(entry.m_input, c.input ? p.m_textureInputs[size_t(s.input)].get() : nullptr)
                        << c.name << ", input " << s.input;
                } else if (k == S::kUnusedSlot || !c.allTextures) {
                    // The tenth slot is never written; without the flag no
                    // other slot is either.
                    EXPECT_EQ(entry.m_texture, held) << c.name << ", input " << s.input << ", slot " << k;
                    EXPECT_EQ(entry.m_input, nullptr) << c.name << ", input " << s.input << ", slot " << k;
                }
            }
        }
    }
}

TEST(MaterialParametersTest, SetTextureFallsBackAndRefusesUnknownInputs)
{
    Pictures pictures;
    TestTexture* fallback = pictures.Make("fallback.png");
    TestTexture* chosen = pictures.Make("chosen.png");
    P p;
    // The fallback is written directly; SetTexture changes the current texture and leaves the
    // fallback as it is. Passing null therefore means a return to the fallback, not an empty
    // input.
    p.m_fallbackTextures[P::kNormalMapInput] = fallback;
    p.SetTexture(P::kNormalMapInput, chosen);
    EXPECT_EQ(p.m_currentTextures[P::kNormalMapInput], chosen);
    p.SetTexture(P::kNormalMapInput, nullptr);
    EXPECT_EQ(p.m_currentTextures[P::kNormalMapInput], fallback);
    EXPECT_EQ(p.m_fallbackTextures[P::kNormalMapInput], fallback);

    LogCapture log(true);
    for (int32_t slot : {-1, P::kNumTextureInputs, 1000}) {
        p.SetTexture(slot, chosen);
        ASSERT_FALSE(log.Records().empty()) << slot;
        EXPECT_EQ(log.Records().back().condition, "slot") << slot;
    }
    // The refused calls must have left each input as it was: the normal map still on its fallback,
    // the others still empty.
    for (int32_t i = 0; i < P::kNumTextureInputs; ++i)
        EXPECT_EQ(p.m_currentTextures[i], i == P::kNormalMapInput ? fallback : nullptr) << i;
}

TEST(MaterialParametersTest, AMappingLinkGivesItsProjectionTransformAndUvs)
{
    // The two nodes differ in type, source channel and translation axis, so the state shows which
    // one filled it.
    MappingNode planar, cubic;
    planar.m_mappingType = MappingNode::kPlanar;
    planar.m_sourceChannel = 1;
    planar.m_worldMatrix.SetTranslation(2.0f, 0.0f, 0.0f);
    planar.m_uvScaleX.SetValue(3.0f);
    planar.m_uvScaleY.SetValue(4.0f);
    planar.m_uvOffsetX.SetValue(0.5f);
    planar.m_uvOffsetY.SetValue(0.25f);
    cubic.m_mappingType = MappingNode::kCubic;
    cubic.m_sourceChannel = 0;
    cubic.m_worldMatrix.SetTranslation(0.0f, -1.0f, 0.0f);
    InputSelectorModifierNode selector;
    selector.m_inputs.AddLink(&cubic);
    selector.m_inputs.AddLink(&planar);

    enum Link { kPlanar, kCubic, kDisabledPlanar, kSelectorFirst, kSelectorSecond, kSelectorPast };
    // The links are gone through in order and the last one that yields a mapping decides. A
    // selector that points past its links leaves the earlier result in place, so cubic followed by
    // such a selector still gives cubic.
    const struct {
        const char* name;
        std::vector<Link> links;
        const MappingNode* expected; // null: no mapping
    } cases[] = {
        {"no link", {}, nullptr},
        {"a mapping node", {kPlanar}, &planar},
        {"a disabled mapping node", {kDisabledPlanar}, nullptr},
        {"a selector's first link", {kSelectorFirst}, &cubic},
        {"a selector's second link (a hair below 1 counts as 1)", {kSelectorSecond}, &planar},
        {"a selector past its links", {kSelectorPast}, nullptr},
        {"the last link wins", {kCubic, kPlanar}, &planar},
        {"a selector past its links does not undo an earlier one", {kCubic, kSelectorPast}, &cubic},
    };
    for (const auto& c : cases) {
        P p;
        Set(p, P::kUVScaleX, 7.0f);
        Set(p, P::kUVOffsetY, 0.5f);
        // The planar node is shared by the cases and one of them disables it, so it is switched on
        // again before the links are made.
        planar.m_enabled = 1;
        for (Link link : c.links) {
            switch (link) {
            case kPlanar: p.m_mapping.AddLink(&planar); break;
            case kCubic: p.m_mapping.AddLink(&cubic); break;
            case kDisabledPlanar: planar.m_enabled = 0; p.m_mapping.AddLink(&planar); break;
            case kSelectorFirst: selector.m_selectedIndex.SetValue(0.0f); p.m_mapping.AddLink(&selector); break;
            // An index of 0.9995 simply cut to a whole number would give 0 and so the cubic node;
            // the selector allows for a value just short of the next index.
            case kSelectorSecond: selector.m_selectedIndex.SetValue(0.9995f); p.m_mapping.AddLink(&selector); break;
            case kSelectorPast: selector.m_selectedIndex.SetValue(2.0f); p.m_mapping.AddLink(&selector); break;
            }
        }
        S state;
        // The mapping fields start with leftovers, so the checks without a mapping show that the
        // fill resets them: projection 0, mode 2, no node and an identity transform.
        state.m_mappingProjection = 9;
        state.m_mappingMode = 9;
        state.m_mappingNodeTransform.SetScale(5.0f, 5.0f, 5.0f);
        p.FillShadingState(state, nullptr, true);
        if (!c.expected) {
            EXPECT_EQ(state.m_mappingProjection, 0u) << c.name;
            EXPECT_EQ(state.m_mappingMode, 2) << c.name;
            EXPECT_EQ(state.m_mappingNode, nullptr) << c.name;
            EXPECT_TRUE(IsIdentity(state.m_mappingNodeTransform)) << c.name;
            // Without a mapping the material's own UV envelopes, 7 and 0.5 from above, reach the
            // state; with one, the node's values take their place, so the planar node gives a
            // scale of 3 in x.
            EXPECT_FLOAT_EQ(state.m_uvScale[0], 7.0f) << c.name;
            EXPECT_FLOAT_EQ(state.m_uvOffset[1], 0.5f) << c.name;
            continue;
        }
        const MappingNode& m = *c.expected;
        EXPECT_EQ(state.m_mappingProjection, uint32_t(m.m_mappingType)) << c.name;
        EXPECT_EQ(state.m_mappingMode, m.m_sourceChannel) << c.name;
        EXPECT_EQ(state.m_mappingNode, &m) << c.name;
        // World to mapping space: the inverse of the node's translation.
        EXPECT_FLOAT_EQ(state.m_mappingNodeTransform.m[3][0], -m.m_worldMatrix.m[3][0]) << c.name;
        // For the planar node the x entry is -2; for the cubic one, moved by -1 in y, the y entry
        // is 1.
        EXPECT_FLOAT_EQ(state.m_mappingNodeTransform.m[3][1], -m.m_worldMatrix.m[3][1]) << c.name;
        const float uvs[4] = {m.m_uvScaleX.GetValue(), m.m_uvScaleY.GetValue(), m.m_uvOffsetX.GetValue(),
                              m.m_uvOffsetY.GetValue()};
        EXPECT_FLOAT_EQ(state.m_uvScale[0], uvs[0]) << c.name;
        EXPECT_FLOAT_EQ(state.m_uvScale[1], uvs[1]) << c.name;
        EXPECT_FLOAT_EQ(state.m_uvOffset[0], uvs[2]) << c.name;
        EXPECT_FLOAT_EQ(state.m_uvOffset[1], uvs[3]) << c.name;
    }
}

TEST(MaterialParametersTest, ALoadedStateBecomesTheDefaultsModesAndTextures)
{
    Pictures pictures;
    TestTexture* colour = pictures.Make("colour.png");
    TestTexture* normal = pictures.Make("normal.png");
    TestTexture* alpha = pictures.Make("alpha.png");
    S loaded;
    const float rgba[4] = {0.2f, 0.4f, 0.6f, 0.8f};
    std::memcpy(loaded.m_colour, rgba, sizeof(rgba));
    loaded.m_specularColour[1] = 0.3f;
    loaded.m_roughness = 0.35f;
    loaded.m_metallicness = 0.9f;
    loaded.m_specularity = 0.6f;
    loaded.m_emissiveness = 0.45f;
    loaded.m_uvScale[1] = 6.0f;
    loaded.m_diffuseUvOffset[0] = 0.125f;
    loaded.m_textureMipBias = -2.0f;
    loaded.m_lit = 0;
    loaded.m_alphaMode = 2;
    loaded.m_backfaceCullMode = 0;
    loaded.m_textureWrapMode[1] = 1;
    // Both bits are set here while the material's own words are 0 and 1; the fill at the end gives
    // 2 and not 3, so the loaded bits have no effect.
    loaded.m_displacementBits = 3;
    loaded.m_textures[S::kColourTexture].m_texture = colour;
    loaded.m_textures[S::kNormalMap].m_texture = normal;
    loaded.m_textures[S::kAlphaMap].m_texture = alpha;
    // No input belongs to this slot, so the texture in it is not taken over; in the state filled
    // at the end the slot is null.
    loaded.m_textures[S::kUnusedSlot].m_texture = alpha;

    P p;
    Set(p, P::kBrightness, 3.0f);
    *p.FindMode("Displacement - Use Polygon UVs") = 0;
    *p.FindMode("Displacement - Fix Tessellation Seams") = 1;
    p.SetFromShadingState(loaded);

    for (int c = 0; c < 4; ++c)
        EXPECT_FLOAT_EQ(p.GetEnvelope(P::EnvelopeIndex(P::kColourR + c)).GetDefaultValue(), rgba[c]) << c;
    // The loaded colour is already the finished product, so brightness and alpha go to 1; leaving
    // brightness at 3 would turn the 0.2 of red into 0.6 on the next fill.
    EXPECT_FLOAT_EQ(p.GetEnvelope(P::kBrightness).GetDefaultValue(), 1.0f);
    EXPECT_FLOAT_EQ(p.GetEnvelope(P::kAlpha).GetDefaultValue(), 1.0f);
    EXPECT_FLOAT_EQ(p.GetEnvelope(P::kSpecularG).GetDefaultValue(), 0.3f);
    EXPECT_FLOAT_EQ(p.GetEnvelope(P::kSpecularity).GetDefaultValue(), 0.6f);
    EXPECT_FLOAT_EQ(p.GetEnvelope(P::kUVScaleY).GetDefaultValue(), 6.0f);
    EXPECT_FLOAT_EQ(p.GetEnvelope(P::kDiffuseUVOffsetX).GetDefaultValue(), 0.125f);
    EXPECT_FLOAT_EQ(p.GetEnvelope(P::kTextureMipBias).GetDefaultValue(), -2.0f);
    EXPECT_EQ(*p.FindMode("Lit"), 0);
    EXPECT_EQ(*p.FindMode("Alpha Mode"), 2);
    EXPECT_EQ(*p.FindMode("Backface Cull Mode"), 0);
    EXPECT_EQ(*p.FindMode("Texture Wrap Mode V"), 1);
    // The displacement words are the material's own.
    EXPECT_EQ(*p.FindMode("Displacement - Use Polygon UVs"), 0);
    EXPECT_EQ(*p.FindMode("Displacement - Fix Tessellation Seams"), 1);
    const struct {
        int32_t input;
        const Core::BaseTexture* texture;
    } textures[] = {{P::kColourTextureInput, colour}, {P::kNormalMapInput, normal}, {P::kAlphaMapInput, alpha},
                    {P::kDiffuseTextureInput, nullptr}, {P::kEmissivenessMapInput, nullptr}};
    for (const auto& t : textures) {
        // The loaded texture becomes the fallback as well, so a later SetTexture with null returns
        // to it. Slots that were empty in the loaded state give null in both places.
        EXPECT_EQ(p.m_currentTextures[t.input], t.texture) << t.input;
        EXPECT_EQ(p.m_fallbackTextures[t.input], t.texture) << t.input;
    }

    // Evaluated and written back, the loaded values return (specularity
    // in the drawing scale).
    for (int32_t i = 0; i < P::kNumEnvelopes; ++i) p.GetEnvelope(P::EnvelopeIndex(i)).Evaluate(0.0f);
    S state;
    // The load sets defaults, so the loop above has to evaluate the envelopes before the fill can
    // see them. The flag is off, yet the normal map arrives because its input holds a texture.
    p.FillShadingState(state, nullptr, false);
    for (int c = 0; c < 4; ++c) EXPECT_FLOAT_EQ(state.m_colour[c], rgba[c]) << c;
    EXPECT_FLOAT_EQ(state.m_roughness, 0.35f);
    // The load takes 0.6 over as it is and the fill multiplies by 0.1, so the number does not come
    // back unchanged the way roughness does.
    EXPECT_FLOAT_EQ(state.m_specularity, 0.06f);
    EXPECT_EQ(state.m_textures[S::kNormalMap].m_texture, normal);
    EXPECT_EQ(state.m_textures[S::kUnusedSlot].m_texture, nullptr);
    EXPECT_EQ(state.m_displacementBits, 2);
}

TEST(MaterialParametersTest, CopyFromTakesDefaultsModesAndTheCurrentTextures)
{
    Pictures pictures;
    TestTexture* current = pictures.Make("current.png");
    TestTexture* fallback = pictures.Make("fallback.png");
    TestTexture* mine = pictures.Make("mine.png");
    P from;
    // Each envelope and mode gets a value made from its index, so one copied to the wrong place
    // shows up.
    for (int32_t i = 0; i < P::kNumEnvelopes; ++i) from.GetEnvelope(P::EnvelopeIndex(i)).SetDefault(0.5f + float(i));
    for (int32_t i = 0; i < P::kNumModes; ++i) from.m_modes[i] = 100 + i;
    // Three inputs, three situations: specular has a current texture that differs from its
    // fallback, roughness has a fallback but no current texture, and the target's colour input has
    // a texture the source lacks.
    from.m_fallbackTextures[P::kSpecularMapInput] = fallback;
    from.SetTexture(P::kSpecularMapInput, current);
    from.m_fallbackTextures[P::kRoughnessMapInput] = fallback;
    static const char kCode[] = "(the other material's shading code)";
    from.m_shadingCode = kCode;

    P to;
    to.m_fallbackTextures[P::kColourTextureInput] = mine;
    to.SetTexture(P::kColourTextureInput, mine);
    to.CopyFrom(from);
    for (int32_t i = 0; i < P::kNumEnvelopes; ++i)
        EXPECT_FLOAT_EQ(to.GetEnvelope(P::EnvelopeIndex(i)).GetDefaultValue(), 0.5f + float(i)) << i;
    for (int32_t i = 0; i < P::kNumModes; ++i) EXPECT_EQ(to.m_modes[i], 100 + i) << i;
    for (int32_t i = 0; i < P::kNumTextureInputs; ++i) {
        // Specular is the one input with a current texture in the source. The others become null
        // in both arrays: the fallback of roughness is not copied, and the colour texture the
        // target had is dropped.
        const Core::BaseTexture* expected = i == P::kSpecularMapInput ? current : nullptr;
        EXPECT_EQ(to.m_currentTextures[i], expected) << i;
        EXPECT_EQ(to.m_fallbackTextures[i], expected) << i;
    }
    // The shading code stays the copy's own: the other's goes with its node.
    EXPECT_EQ(to.m_shadingCode, nullptr);
    // The copy's fallback is the other's current texture.
    to.SetTexture(P::kSpecularMapInput, nullptr);
    EXPECT_EQ(to.m_currentTextures[P::kSpecularMapInput], current);
}

TEST(MaterialParametersTest, ListsAndInputFlags)
{
    // The constructor argument decides the flag given to the inputs: 1 when true, 0 when false.
    const struct {
        bool keepFlags;
        uint32_t flag;
    } cases[] = {{true, 1u}, {false, 0u}};
    for (const auto& c : cases) {
        P p(c.keepFlags);
        Tessarine::Scenegraph::NodeInputList inputs;
        ASSERT_EQ(p.GetNodeInputs(inputs), 10);
        ASSERT_EQ(inputs.GetCount(), 10u);
        for (uint32_t i = 0; i < inputs.GetCount(); ++i) EXPECT_EQ(inputs[i]->GetFlag(), c.flag) << i;
        // Mapping comes last, after nine other inputs; the count is asserted above because index 9
        // is read here.
        EXPECT_STREQ(inputs[9]->GetName(), "Mapping");
        EXPECT_EQ(inputs[9]->GetMaxLinks(), 1);
        Tessarine::Scenegraph::EnvelopeList envelopes;
        EXPECT_EQ(p.GetEnvelopes(envelopes), P::kNumEnvelopes);
        EXPECT_EQ(p.m_shader.m_currentShader, nullptr);
    }
}

} // namespace
