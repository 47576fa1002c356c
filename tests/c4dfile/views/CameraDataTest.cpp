// Camera class data: the defaults it writes, the parameters it derives
// (fields of view, presets, the focal-length text) and the stereo values.

#include "sdk/c4dfile/CameraObjectData.h"
#include "sdk/c4dfile/ElementTypes.h"
#include "sdk/c4dfile/GeValue.h"
#include "sdk/c4dfile/SceneElements.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

using namespace Tessarine::c4dfile;

namespace
{

std::unique_ptr<BaseObject> CamNew()
{
    return std::unique_ptr<BaseObject>(AllocObject(5103));
}

GeValue CamGet(BaseObject& camera, int32_t id)
{
    GeValue out;
    EXPECT_TRUE(camera.GetNodeData()->GetParameter(ParameterId(id), out)) << id;
    return out;
}

bool CamSet(BaseObject& camera, int32_t id, const GeValue& value)
{
    return camera.GetNodeData()->SetParameter(ParameterId(id), value);
}

std::string CamText(const GeString& text)
{
    char buffer[64] = {};
    text.GetCString(buffer, sizeof(buffer), EncodingCodePage);
    return buffer;
}

} // namespace

// Containers keep insertion order, and that order is the order of a written
// file: every default in place, with its type.
TEST(C4DCameraData, InitWritesTheDefaultsInOrder)
{
    struct Expected
    {
        int32_t id;
        int32_t type;
        double value;
    };
    const Expected expected[] = {
        {1001, 15, 0},   {500, 19, 36},    {1006, 19, 36},     {1000, 19, 1},       {1010, 19, 2000},
        {1130, 133, 0},  {1009, 15, 0},    {1111, 15, 0},      {1114, 15, 0},       {1112, 19, 0},
        {1113, 19, 1000}, {1115, 19, 0},   {1116, 19, 1000},   {1123, 15, 0},       {1122, 19, 0},
        {1129, 15, 0},   {1128, 19, 10000}, {1007, 15, 1},     {1201, 19, 8},       {1211, 19, 1.0 / 30.0},
        {1212, 19, 3.141592653589793}, {1213, 19, 0}, {1214, 19, 0.7}, {1220, 15, 0}, {1231, 19, 200},
        {1241, 19, 0},   {1300, 15, 0},    {1301, 15, 6},      {1302, 19, 0},       {1303, 19, 0},
        {1306, 19, 0},   {1305, 133, 0},   {1118, 19, 0},      {1119, 19, 0},       {1321, 19, 0},
        {1322, 19, 0},   {1331, 19, 0},    {1333, 19, 0},      {1341, 19, 0},       {4200, 15, 0},
        {4201, 19, 6.5}, {4202, 15, 0},    {4204, 19, 800},    {4205, 19, 1000},    {4206, 19, 1200},
        {4207, 15, 1},   {1311, 19, 6500}, {1312, 19, 0},
    };
    auto camera = CamNew();
    ASSERT_NE(camera, nullptr);
    ASSERT_NE(dynamic_cast<CameraObjectData*>(camera->GetNodeData()), nullptr);
    const GeContainer& data = camera->GetDataContainer();
    ASSERT_EQ(data.GetCount(), int32_t(std::size(expected)));
    for (int32_t i = 0; i < data.GetCount(); ++i) {
        const Expected& want = expected[i];
        ASSERT_EQ(data.GetIdAt(i), want.id) << "position " << i;
        const GeValue& value = data.GetValue(want.id);
        EXPECT_EQ(value.GetType(), want.type) << want.id;
        if (want.type == 15) {
            EXPECT_EQ(value.GetInt32(), int32_t(want.value)) << want.id;
        } else if (want.type == 19) {
            EXPECT_EQ(value.GetFloat(), want.value) << want.id;
        } else {
            EXPECT_EQ(value.GetLinkedElement(), nullptr) << want.id;
        }
    }
    // 4208 is read by the stereo computation but not written.
    EXPECT_EQ(data.GetIndex(4208), -1);
    // Init again overwrites changed values in place.
    camera->GetDataContainer().SetFloat(500, 50.0);
    ASSERT_TRUE(camera->GetNodeData()->Init());
    EXPECT_EQ(data.GetFloat(500), 36.0);
    EXPECT_EQ(data.GetCount(), int32_t(std::size(expected)));
}

TEST(C4DCameraData, DataWithoutAnOwnerRefusesEverything)
{
    CameraObjectData data;
    GeValue out(int32_t(7));
    EXPECT_FALSE(data.Init());
    for (int32_t id : {500, 1008, 1009, 1131, 1133, 4600}) EXPECT_FALSE(data.GetParameter(ParameterId(id), out)) << id;
    for (int32_t id : {1008, 1131, 1310, 4201, 4600}) EXPECT_FALSE(data.SetParameter(ParameterId(id), GeValue(1.0))) << id;
    EXPECT_EQ(out.GetInt32(), 7);
    EXPECT_EQ(data.GetStoredType(), 5154);
    EXPECT_FALSE(data.ReadData(nullptr, 110064, 0));
    EXPECT_FALSE(data.Execute());
}

TEST(C4DCameraData, FieldOfViewFollowsFocalLengthAndAperture)
{
    auto camera = CamNew();
    ASSERT_NE(camera, nullptr);
    // The defaults: 36 mm on a 36 mm film.
    EXPECT_DOUBLE_EQ(CamGet(*camera, 1008).GetFloat(), 0.9272952180016122);
    EXPECT_DOUBLE_EQ(CamGet(*camera, 1008).GetFloat(), 2.0 * std::atan(0.5));
    // Without a document the vertical view has the horizontal one's angle.
    EXPECT_DOUBLE_EQ(CamGet(*camera, 4600).GetFloat(), 2.0 * std::atan(0.5));

    camera->GetDataContainer().SetFloat(500, 18.0);
    EXPECT_DOUBLE_EQ(CamGet(*camera, 1008).GetFloat(), 2.0 * std::atan(1.0));

    // Setting the angle sets the focal length: 90 degrees on 36 mm is 18 mm.
    camera->GetDataContainer().SetFloat(500, 36.0);
    EXPECT_TRUE(CamSet(*camera, 1008, GeValue(M_PI / 2.0)));
    EXPECT_NEAR(camera->GetDataContainer().GetFloat(500), 18.0, 1e-12);
    EXPECT_TRUE(CamSet(*camera, 4600, GeValue(2.0 * std::atan(0.5))));
    EXPECT_NEAR(camera->GetDataContainer().GetFloat(500), 36.0, 1e-12);

    // Zero and negative angles change nothing, and say so with true.
    for (double angle : {0.0, -1.0}) {
        EXPECT_TRUE(CamSet(*camera, 1008, GeValue(angle)));
        EXPECT_TRUE(CamSet(*camera, 4600, GeValue(angle)));
        EXPECT_NEAR(camera->GetDataContainer().GetFloat(500), 36.0, 1e-12);
    }
    // A focal length of 0 or less leaves the answer untouched.
    for (double focal : {0.0, -5.0}) {
        camera->GetDataContainer().SetFloat(500, focal);
        for (int32_t id : {1008, 4600}) {
            GeValue out(int32_t(42));
            EXPECT_TRUE(camera->GetNodeData()->GetParameter(ParameterId(id), out));
            EXPECT_EQ(out.GetType(), ValueInt32);
            EXPECT_EQ(out.GetInt32(), 42);
        }
    }
    // The derived values are never stored.
    EXPECT_EQ(camera->GetDataContainer().GetIndex(1008), -1);
    EXPECT_EQ(camera->GetDataContainer().GetIndex(4600), -1);
}

TEST(C4DCameraData, FocalLengthTextOnA36mmFilm)
{
    struct Case
    {
        double focal;
        double aperture;
        const char* text;
    };
    const Case cases[] = {
        {36.0, 36.0, " 36 mm"},
        {50.0, 36.0, " 50 mm"},
        {25.0, 18.0, " 50 mm"},
        {100.0, 24.0, " 150 mm"},
    };
    auto camera = CamNew();
    ASSERT_NE(camera, nullptr);
    for (const Case& c : cases) {
        camera->GetDataContainer().SetFloat(500, c.focal);
        camera->GetDataContainer().SetFloat(1006, c.aperture);
        const GeValue text = CamGet(*camera, 1133);
        ASSERT_EQ(text.GetType(), ValueString);
        EXPECT_EQ(CamText(text.GetString()), c.text) << c.focal << " on " << c.aperture;
    }
    EXPECT_EQ(camera->GetDataContainer().GetIndex(1133), -1);
}

// Presets: a get answers the first code within the tolerance (0 for none);
// a set stores the code's value under the stored id.
TEST(C4DCameraData, PresetCodesAndValues)
{
    struct GetCase
    {
        int32_t parameter;
        int32_t storedId;
        double stored;
        int32_t code;
    };
    const GetCase gets[] = {
        {1131, 1006, 36.0, 3},       {1131, 1006, 36.0005, 3},     {1131, 1006, 36.002, 0},
        {1131, 1006, 52.5, 5},       {1132, 500, 36.0, 3},         {1132, 500, 300.0, 7},
        {1132, 500, 35.0, 0},        {1200, 1201, 8.0, 19},        {1200, 1201, 22.0, 28},
        {1200, 1201, 5.6, 16},       {1215, 1211, 1.0 / 30.0, 6},  {1215, 1211, 0.01667, 5},
        {1215, 1211, 0.0012, 0},     {1215, 1211, 1.0, 11},        {1215, 1211, 30.0, 16},
        {1232, 1231, 200.0, 3},      {1232, 1231, 6400.0, 8},      {1310, 1311, 6500.0, 5},
        {1310, 1311, 2000.0009, 1},  {1310, 1311, 6000.0, 0},
    };
    auto camera = CamNew();
    ASSERT_NE(camera, nullptr);
    for (const GetCase& c : gets) {
        camera->GetDataContainer().SetFloat(c.storedId, c.stored);
        const GeValue code = CamGet(*camera, c.parameter);
        EXPECT_EQ(code.GetType(), ValueInt32);
        EXPECT_EQ(code.GetInt32(), c.code) << c.parameter << " of " << c.stored;
        EXPECT_EQ(camera->GetDataContainer().GetIndex(c.parameter), -1) << c.parameter;
    }

    struct SetCase
    {
        int32_t parameter;
        int32_t code;
        int32_t storedId;
        bool result;
        double stored; // NaN: the stored value stays
    };
    const double kept = std::nan("");
    const SetCase sets[] = {
        {1131, 2, 1006, true, 9.6},    {1132, 4, 500, true, 50.0},    {1200, 1, 1201, true, 1.0},
        {1215, 5, 1211, true, 1.0 / 60.0}, {1215, 10, 1211, true, kept}, {1215, 0, 1211, true, kept},
        {1232, 8, 1231, true, 6400.0}, {1232, 9, 1231, true, kept},  {1310, 7, 1311, true, 9000.0},
        {1310, 8, 1311, false, kept},  {1310, 0, 1311, false, kept},
    };
    for (const SetCase& c : sets) {
        camera->GetDataContainer().SetFloat(c.storedId, 123.25);
        EXPECT_EQ(CamSet(*camera, c.parameter, GeValue(c.code)), c.result) << c.parameter << " code " << c.code;
        const double want = std::isnan(c.stored) ? 123.25 : c.stored;
        EXPECT_EQ(camera->GetDataContainer().GetFloat(c.storedId), want) << c.parameter << " code " << c.code;
        EXPECT_EQ(camera->GetDataContainer().GetIndex(c.parameter), -1) << c.parameter;
    }
}

// Getting the target flag answers 0 without a linked target, and the
// stored flag stays what it was.
TEST(C4DCameraData, TargetFlagIsDerivedNotRewritten)
{
    auto camera = CamNew();
    ASSERT_NE(camera, nullptr);
    camera->GetDataContainer().SetInt32(1009, 1);
    const GeValue flag = CamGet(*camera, 1009);
    EXPECT_EQ(flag.GetType(), ValueInt32);
    EXPECT_EQ(flag.GetInt32(), 0);
    EXPECT_EQ(camera->GetDataContainer().GetInt32(1009), 1);
    EXPECT_EQ(camera->GetDataContainer().GetIndex(1009), 6);

    // A target tag counts only while its link reaches an element.
    auto* tag = new BaseList2D(kTargetExpressionTag);
    camera->GetTags().InsertLast(tag);
    EXPECT_EQ(CamGet(*camera, 1009).GetInt32(), 0);
    {
        BaseList2D target(5140);
        tag->GetDataContainer().SetLink(1001, &target);
        EXPECT_EQ(CamGet(*camera, 1009).GetInt32(), 1);
        camera->GetDataContainer().SetInt32(1009, 0);
        EXPECT_EQ(CamGet(*camera, 1009).GetInt32(), 0);
        camera->GetDataContainer().SetInt32(1009, 1);
    }
    // The target is gone: the flag reads 0 again, and is still stored as 1.
    EXPECT_EQ(CamGet(*camera, 1009).GetInt32(), 0);
    EXPECT_EQ(camera->GetDataContainer().GetInt32(1009), 1);
}

// The stereo results: recomputed from 500, 1006, 4205 and 4201 after a set
// of 4201, 4205 or 4208, unless 1001 is set or 4208 is 0.
TEST(C4DCameraData, StereoValues)
{
    struct Case
    {
        const char* name;
        int32_t formula;  // 4202
        int32_t stereoOff; // 1001
        int32_t setId;
        double setValue;
        double nearWant;
        double farWant;
    };
    // Defaults: f = 36, w = 36, h = 1000, e = 6.5. With 4208 = 1, k = 30:
    // formula 0: c = 30 x 6.5 = 195. Formula 1: r = 1000, u = 60,
    // c = 1e6 / ((1000 / 60 / 6.5 + 1) x 390) = 1e6 / 1390.
    const double c1 = 1e6 / 1390.0;
    const Case cases[] = {
        {"scale 1, formula 0", 0, 0, 4208, 1.0, 195.0, 195.0},
        {"scale 2 (k = 23), formula 0", 0, 0, 4208, 2.0, 149.5, 149.5},
        {"scale 0 switches it off", 0, 0, 4208, 0.0, 800.0, 1200.0},
        {"1001 switches it off", 0, 1, 4208, 1.0, 800.0, 1200.0},
        {"scale 1, formula 1", 1, 0, 4208, 1.0, 1000.0 - c1, 1000.0 + c1},
        {"eye separation 13, formula 0", 0, 0, 4201, 13.0, 390.0, 390.0},
        {"distance 500, formula 0", 0, 0, 4205, 500.0, 195.0, 195.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto camera = CamNew();
        ASSERT_NE(camera, nullptr);
        GeContainer& data = camera->GetDataContainer();
        data.SetInt32(4202, c.formula);
        data.SetInt32(1001, c.stereoOff);
        if (c.setId != 4208) {
            // 4208 = 0 first (nothing recomputed), then 1 behind the class's back.
            ASSERT_TRUE(CamSet(*camera, 4208, GeValue(0.0)));
            EXPECT_EQ(data.GetFloat(4204), 800.0);
            data.SetFloat(4208, 1.0);
        }
        EXPECT_TRUE(CamSet(*camera, c.setId, GeValue(c.setValue)));
        EXPECT_EQ(data.GetValue(c.setId).GetType(), ValueFloat);
        EXPECT_EQ(data.GetFloat(c.setId), c.setValue);
        EXPECT_NEAR(data.GetFloat(4204), c.nearWant, 1e-9);
        EXPECT_NEAR(data.GetFloat(4206), c.farWant, 1e-9);
    }
}
