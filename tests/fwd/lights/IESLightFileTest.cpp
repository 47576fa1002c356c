// The look-up of a photometric profile: 1,024 samples of the first plane's
// vertical distribution, texel j at j * 180 / 1024 degrees, normalised to
// the brightest sample; no look-up when the plane cannot be matched to its
// angles.
#include "FwdTestSupport.h"
#include "support/gpu/ReadBack.h"
#include "d3d11/Texture.h"
#include "fwd/lights/IESLightFile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace Tessarine;
using namespace TessTest;

namespace {

struct IESLookupCase {
    const char* m_name;
    std::vector<double> m_angles;
    std::vector<double> m_values;
    std::vector<std::pair<int, float>> m_texels; // index, expected value
};

TEST(IESLookup, SamplesTheFirstPlaneBetweenItsAngles)
{
    const float top = float(10.0 + 10.0 * (1023.0 * 180.0 / 1024.0 - 90.0) / 90.0); // texel 1023, raw
    const IESLookupCase cases[] = {
            {"0 and 90 degrees", {0, 90}, {100, 50}, {{0, 1.0f}, {256, 0.75f}, {512, 0.5f}, {513, 0.5f}, {1023, 0.5f}}},
            {"90 and 180 degrees",
             {90, 180},
             {10, 20},
             {{0, 10.0f / top}, {512, 10.0f / top}, {768, 15.0f / top}, {1023, 1.0f}}},
            {"one angle", {30}, {7}, {{0, 1.0f}, {500, 1.0f}, {1023, 1.0f}}},
            {"all negative stays unscaled", {0, 180}, {-2, -2}, {{0, -2.0f}, {1023, -2.0f}}},
    };
    for (const IESLookupCase& c : cases) {
        SCOPED_TRACE(c.m_name);
        const std::vector<float> lookup = Fwd::IESLightFile::BuildLookup(c.m_angles, {c.m_values, {1, 1, 1}});
        ASSERT_EQ(lookup.size(), 1024u);
        for (const auto& [index, value] : c.m_texels) EXPECT_NEAR(lookup[size_t(index)], value, 1e-5) << index;
    }
    // Only the first plane counts: a brighter second one changes nothing.
    EXPECT_EQ(Fwd::IESLightFile::BuildLookup({0, 90}, {{100, 50}, {1000, 1000}}),
              Fwd::IESLightFile::BuildLookup({0, 90}, {{100, 50}}));
}

TEST(IESLookup, NoLookupWithoutValuesOrWithAPlaneOfAnotherLength)
{
    EXPECT_TRUE(Fwd::IESLightFile::BuildLookup({0, 90}, {}).empty());
    EXPECT_TRUE(Fwd::IESLightFile::BuildLookup({0, 90}, {{}}).empty());
    // One value short of the angles: the last angle would read past the
    // plane.
    EXPECT_TRUE(Fwd::IESLightFile::BuildLookup({0, 45, 90}, {{100, 50}}).empty());
    EXPECT_TRUE(Fwd::IESLightFile::BuildLookup({0}, {{100, 50}}).empty());
}

class IESLightFileGpuTest : public FwdGpuFixture {};

TEST_F(IESLightFileGpuTest, ReadingAProfileBuildsTheLookupTextureAndRereadingReplacesIt)
{
    Core::Ref<Fwd::IESLightFile> profile(new Fwd::IESLightFile());
    ASSERT_TRUE(profile->Read("IESNA:LM-63-2002\nTILT=NONE\n1 -1 1 2 1 1 2 0 0 0\n1 1 100\n0 90\n0\n100 50\n"));
    D3D11::Texture* first = profile->GetLookupTexture();
    ASSERT_NE(first, nullptr);
    std::vector<uint8_t> bytes = ReadTexture(m_device->GetDevice(), Context(), first->GetTexture());
    ASSERT_EQ(bytes.size(), 1024u * 4u);
    std::vector<float> texels(1024);
    std::memcpy(texels.data(), bytes.data(), bytes.size());
    EXPECT_FLOAT_EQ(texels[0], 1.0f);
    EXPECT_FLOAT_EQ(texels[256], 0.75f);
    EXPECT_FLOAT_EQ(texels[1023], 0.5f);

    // A profile read again builds its look-up anew; one without candela
    // values has none.
    ASSERT_TRUE(profile->Read("IESNA:LM-63-2002\nTILT=NONE\n1 -1 1 2 0 1 2 0 0 0\n1 1 100\n0 90\n\n"));
    EXPECT_EQ(profile->GetLookupTexture(), nullptr);
}

} // namespace
