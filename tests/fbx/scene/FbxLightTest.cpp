/*
 * Checks the properties a new light carries and how its shadow texture is found among the objects
 * connected to it as sources. Each test makes its own manager and creates lights from it, so no
 * light passes from one test to the other. The first holds two lights against one list of expected
 * rows, with a write to one of them in between. The second connects objects step by step and reads
 * back on the way, so its results depend on the order of the calls.
 */
#include <gtest/gtest.h>

#include "FbxAttrsRows.h"
#include "sdk/fbx/core/FbxClassRecords.h"
#include "sdk/fbx/core/FbxStringList.h"
#include "sdk/fbx/scene/FbxLight.h"

using namespace Tessarine::fbx;
using namespace AttrsTest;

namespace {

constexpr uint32_t kLightAnim = 2;

TEST(FbxLightAttr, PropertyTableInDeclarationOrder)
{
    AttrsManager manager;
    FbxLight* light = FbxLight::Create(manager.Get(), "light");
    ASSERT_NE(light, nullptr);
    // Enum defaults are positions in the word list: LightType 0 is Point Light and DecayType 0 is
    // None. The barn door rows add a switch and the pair -90 and 90, which the other rows leave
    // out.
    const std::vector<AttrsRow> rows = {
            {"Color", "Color", AttrsKind::Color, {1, 1, 1}, kLightAnim, {}},
            {"LightType",
             "Enum",
             AttrsKind::Enum,
             {0},
             0,
             {"Point Light", "Infinite Light", "Spot Light", "Area Light", "Volume Light"}},
            {"CastLightOnObject", "Bool", AttrsKind::Bool, {1}, 0, {}},
            {"DrawVolumetricLight", "Bool", AttrsKind::Bool, {1}, 0, {}},
            {"DrawGroundProjection", "Bool", AttrsKind::Bool, {1}, 0, {}},
            {"DrawFrontFacingVolumetricLight", "Bool", AttrsKind::Bool, {0}, 0, {}},
            {"Intensity", "Number", AttrsKind::Number, {100}, kLightAnim, {}},
            {"InnerAngle", "Number", AttrsKind::Number, {0}, kLightAnim, {}},
            {"OuterAngle", "Number", AttrsKind::Number, {45}, kLightAnim, {}},
            {"Fog", "Number", AttrsKind::Number, {50}, kLightAnim, {}},
            {"DecayType", "Enum", AttrsKind::Enum, {0}, 0, {"None", "Linear", "Quadratic", "Cubic"}},
            {"DecayStart", "Number", AttrsKind::Number, {0}, kLightAnim, {}},
            {"FileName", "KString", AttrsKind::Text, {0}, 0, {}},
            {"EnableNearAttenuation", "Bool", AttrsKind::Bool, {0}, 0, {}},
            {"NearAttenuationStart", "Number", AttrsKind::Number, {0}, kLightAnim, {}},
            {"NearAttenuationEnd", "Number", AttrsKind::Number, {0}, kLightAnim, {}},
            {"EnableFarAttenuation", "Bool", AttrsKind::Bool, {0}, 0, {}},
            {"FarAttenuationStart", "Number", AttrsKind::Number, {0}, kLightAnim, {}},
            {"FarAttenuationEnd", "Number", AttrsKind::Number, {0}, kLightAnim, {}},
            {"CastShadows", "Bool", AttrsKind::Bool, {0}, 0, {}},
            {"ShadowColor", "Color", AttrsKind::Color, {0, 0, 0}, kLightAnim, {}},
            {"AreaLightShape", "Enum", AttrsKind::Enum, {0}, 0, {"Rectangle", "Sphere"}},
            {"LeftBarnDoor", "Float", AttrsKind::Float, {20}, kLightAnim, {}, true, -90, 90},
            {"RightBarnDoor", "Float", AttrsKind::Float, {20}, kLightAnim, {}, true, -90, 90},
            {"TopBarnDoor", "Float", AttrsKind::Float, {20}, kLightAnim, {}, true, -90, 90},
            {"BottomBarnDoor", "Float", AttrsKind::Float, {20}, kLightAnim, {}, true, -90, 90},
            {"EnableBarnDoor", "Bool", AttrsKind::Bool, {0}, kLightAnim, {}},
    };
    AttrsCheckRows(*light, rows);
    // A second light reads the same table from the class template, and a written value stays its own.
    FbxLight* other = FbxLight::Create(manager.Get(), "other");
    ASSERT_NE(other, nullptr);
    // Written between the two checks: if both lights shared one value, the Intensity row of the
    // second would give 7 instead of 100.
    EXPECT_TRUE(light->Intensity.Set(7.0));
    AttrsCheckRows(*other, rows);

    EXPECT_EQ(light->GetAttributeType(), 10);
    EXPECT_STREQ(light->GetClassId().GetName(), "FbxLight");
    FbxStringList flags;
    light->GetTypeFlags(flags);
    ASSERT_EQ(flags.GetCount(), 1);
    EXPECT_STREQ(flags.GetStringAt(0), "Light");
}

TEST(FbxLightAttr, ShadowTextureIsFirstTextureSource)
{
    AttrsManager manager;
    // Needs a name: a temporary would be gone at the end of this line, before the textures are
    // created.
    const AttrsStandIn<FbxClassRow::Texture> textures;
    FbxLight* light = FbxLight::Create(manager.Get(), "light");
    ASSERT_NE(light, nullptr);
    EXPECT_EQ(light->ReadShadowTexture(), nullptr);
    EXPECT_FALSE(light->WriteShadowTexture(nullptr));
    FbxObject* plain = FbxObject::Create(manager.Get(), "plain");
    FbxObject* first = manager->CreateObject(FbxRegisteredClassId(FbxClassRow::Texture), "first");
    FbxObject* second = manager->CreateObject(FbxRegisteredClassId(FbxClassRow::Texture), "second");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // An object that is no texture is accepted and connected, but the read passes over it, so the
    // result stays null.
    EXPECT_TRUE(light->WriteShadowTexture(plain));
    EXPECT_EQ(light->ReadShadowTexture(), nullptr);
    EXPECT_TRUE(light->WriteShadowTexture(first));
    // Writing adds a connection and does not replace the earlier one. The sources are now plain,
    // first, second, and the read gives the first texture among them.
    EXPECT_TRUE(light->WriteShadowTexture(second));
    EXPECT_EQ(light->ReadShadowTexture(), first);
    // Plain, first and second make 3; the refused null left nothing behind.
    EXPECT_EQ(light->RootProperty().GetSrcObjectCount(), 3);
}

} // namespace
