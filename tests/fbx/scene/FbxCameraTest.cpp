// Camera attribute: the property table in declaration order, the camera and film formats, aspect modes, pixel
// ratio, planes and the field-of-view arithmetic beside Python's math, in both aperture branches.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/core/FbxValueConvert.h"
#include "sdk/fbx/core/FbxValueType.h"
#include "sdk/fbx/scene/FbxCamera.h"
#include "CameraTestRows.h"

using namespace Tessarine::fbx;

namespace {

class CameraTest : public ::testing::Test {
protected:
    void SetUp() override { manager = FbxManager::Create(); }
    void TearDown() override { manager->Destroy(); }
    FbxCamera* NewCamera() { return FbxCamera::Create(manager, "cam"); }
    // Reads the stored property value rather than asking one of the camera's Read methods. The -1
    // stays if GetValue writes nothing, and no expectation here is -1, so a failed read shows.
    static double Num(const FbxCamera* camera, int32_t row)
    {
        double value = -1.0;
        camera->Property(row).GetValue(&value, kFbxDoubleType);
        return value;
    }
    static int32_t Enum(const FbxCamera* camera, int32_t row) { return FbxCamera::ReadEnum(camera->Property(row)); }
    FbxManager* manager = nullptr;
};

TEST_F(CameraTest, PropertyTableInDeclarationOrder)
{
    FbxCamera* camera = NewCamera();
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->GetAttributeType(), 7);
    FbxStringList flags;
    camera->GetTypeFlags(flags);
    ASSERT_EQ(flags.GetCount(), 1);
    EXPECT_STREQ(flags.GetStringAt(0), "Camera");
    // The attribute's "Color" comes first, then every camera row in table order, then nothing.
    FbxObjectProperty property = camera->GetFirstProperty();
    ASSERT_TRUE(property.IsValid());
    EXPECT_STREQ(property.GetNameChars(), "Color");
    property = camera->GetNextProperty(property);
    CameraCheckRows(kCameraRows, sizeof(kCameraRows) / sizeof(kCameraRows[0]), camera, property);
    EXPECT_FALSE(property.IsValid());
    // The focal length of the 25.115-degree default view through the default film (vertical aperture).
    EXPECT_NEAR(Num(camera, FbxCamera::FocalLength), 34.9, 0.05);
    // The stored default equals what ComputeFocalLength gives for the default angle. That angle is
    // 25.115 rounded to single precision, hence the long literal.
    EXPECT_DOUBLE_EQ(Num(camera, FbxCamera::FocalLength), camera->ComputeFocalLength(25.114999771118164));
    // A wider angle needs a shorter lens on the same film: 34.9 * tan(12.56) / tan(20), in
    // degrees, is about 21.4.
    EXPECT_NEAR(camera->ComputeFocalLength(40), 21.4, 0.05);
    // A second camera reads the same values from the class template.
    FbxCamera* second = FbxCamera::CreateIn(camera, "second");
    ASSERT_NE(second, nullptr);
    FbxObjectProperty secondProperty = second->GetNextProperty(second->GetFirstProperty());
    CameraCheckRows(kCameraRows, sizeof(kCameraRows) / sizeof(kCameraRows[0]), second, secondProperty);
    EXPECT_FALSE(secondProperty.IsValid());
    // Written only after the rows were compared, since it changes one of them; 100 is cut to the
    // upper limit of 20.
    second->WritePixelRatio(100);
    EXPECT_EQ(second->ReadPixelRatio(), 20);
    EXPECT_DOUBLE_EQ(Num(second, FbxCamera::FieldOfView), 25.114999771118164);
    EXPECT_EQ(Enum(second, FbxCamera::ApertureMode), 2);
    EXPECT_EQ(FbxCamera::CreateIn(nullptr, "x"), nullptr);
}

TEST_F(CameraTest, CameraFormatsAndAspectModes)
{
    struct CameraFormatCase {
        int32_t rememberedMode;
        int32_t format;
        double width, height, ratio;
        int32_t mode, storedFormat;
    };
    // Sizes follow the mode set beforehand. Format 5 is 1920 by 1080: mode 0 becomes 2 and takes
    // both, mode 3 keeps the width and stores 1080 / 1920 = 0.5625 as height. Mode 4 keeps the
    // height and stores 570 / 486 as width. Mode 1 stores height 1 and as width 720 / 486 times
    // the pixel ratio, about 1.3333. Formats 0, 11 and -1 leave sizes, ratio and mode alone and
    // are stored as 0.
    const CameraFormatCase cases[] = {
            {0, 5, 1920, 1080, 0.99999999995625, 2, 5},
            {3, 5, 1920, 0.5625, 0.99999999995625, 3, 5},
            {4, 3, 570.0 / 486.0, 486, 1.1368421052347366, 4, 3},
            {1, 1, 720.0 / 486.0 * 0.8999999999775, 1, 0.8999999999775, 1, 1},
            {0, 0, 320, 200, 1, 0, 0},
            {0, 11, 320, 200, 1, 0, 0},
            {2, -1, 320, 200, 1, 2, 0},
    };
    for (const CameraFormatCase& c : cases) {
        FbxCamera* camera = NewCamera();
        // Set on the property itself, because WriteAspect would also write sizes and turn the
        // format to 0. The sizes WriteFormat stores depend on this mode, so it has to be in place
        // first.
        FbxObjectProperty(camera->Property(FbxCamera::AspectRatioMode)).SetInt(c.rememberedMode);
        camera->WriteFormat(c.format);
        SCOPED_TRACE(c.format);
        EXPECT_DOUBLE_EQ(Num(camera, FbxCamera::AspectWidth), c.width);
        EXPECT_DOUBLE_EQ(Num(camera, FbxCamera::AspectHeight), c.height);
        EXPECT_EQ(camera->ReadPixelRatio(), c.ratio);
        EXPECT_EQ(camera->ReadAspectRatioMode(), c.mode);
        EXPECT_EQ(camera->ReadFormat(), c.storedFormat);
        camera->Destroy();
    }

    struct CameraAspectCase {
        int32_t mode;
        double width, height, storedWidth, storedHeight;
    };
    // Lower limits depend on the mode. Mode 0 stores the sizes as given, even -5. Mode 1 holds the
    // width to at least 0.001 and stores height 1 for the 300 passed. Mode 2 lifts both to 1. Mode
    // 3 wants at least 1 for the width and 0.001 for the height, mode 4 the reverse, so 0.5
    // becomes 1 and 0.0001 becomes 0.001.
    const CameraAspectCase aspects[] = {
            {0, -5, 0, -5, 0},          {1, 0.0001, 300, 0.001, 1}, {2, 0.5, 0.5, 1, 1},
            {3, 0.5, 0.0001, 1, 0.001}, {4, 0.0001, 0.5, 0.001, 1}, {7, 640, 480, 320, 200},
    };
    for (const CameraAspectCase& c : aspects) {
        FbxCamera* camera = NewCamera();
        // Starts from format 5 so that both effects can be seen: the 1920 that an unknown mode
        // leaves, and the format that WriteAspect turns to 0.
        camera->WriteFormat(5);
        camera->WriteAspect(c.mode, c.width, c.height);
        if (c.mode == 7) {
            // An unknown mode writes no size (the HD sizes stay) but is stored as the mode.
            EXPECT_DOUBLE_EQ(Num(camera, FbxCamera::AspectWidth), 1920);
        } else {
            EXPECT_DOUBLE_EQ(Num(camera, FbxCamera::AspectWidth), c.storedWidth) << c.mode;
            EXPECT_DOUBLE_EQ(Num(camera, FbxCamera::AspectHeight), c.storedHeight) << c.mode;
        }
        EXPECT_EQ(camera->ReadAspectRatioMode(), c.mode);
        EXPECT_EQ(camera->ReadFormat(), 0);
        camera->Destroy();
    }
}

TEST_F(CameraTest, PixelRatioClampsAndMarksTheFormatCustom)
{
    FbxCamera* camera = NewCamera();
    camera->WriteFormat(5);
    // Has to come before the other writes: they turn the format to 0, after which an unwanted
    // change of format would no longer show.
    camera->WritePixelRatio(camera->ReadPixelRatio());
    EXPECT_EQ(camera->ReadFormat(), 5); // the same value changes nothing
    camera->WritePixelRatio(25);
    EXPECT_EQ(camera->ReadPixelRatio(), 20);
    EXPECT_EQ(camera->ReadFormat(), 0);
    // The limits are 0.05 and 20; 0 is lifted to the lower one, while 1.5 below lies between them
    // and is kept exactly.
    camera->WritePixelRatio(0.0);
    EXPECT_EQ(camera->ReadPixelRatio(), 0.05);
    camera->WritePixelRatio(1.5);
    EXPECT_EQ(camera->ReadPixelRatio(), 1.5);
}

TEST_F(CameraTest, FilmFormatsAndFilmSizes)
{
    FbxCamera* camera = NewCamera();
    camera->WriteApertureFormat(7);
    EXPECT_EQ(camera->ReadApertureFormat(), 7);
    EXPECT_DOUBLE_EQ(camera->ReadFilmWidth(), 0.864);
    EXPECT_DOUBLE_EQ(camera->ReadFilmHeight(), 0.732);
    EXPECT_DOUBLE_EQ(camera->ReadFilmSqueezeRatio(), 2);
    // Width over height, about 1.18; the squeeze of 2 does not enter this ratio.
    EXPECT_DOUBLE_EQ(Num(camera, FbxCamera::FilmAspectRatio), 0.864 / 0.732);
    camera->WriteApertureFormat(12); // outside the table: "Aperture Format", film size kept
    EXPECT_EQ(camera->ReadApertureFormat(), 0);
    EXPECT_DOUBLE_EQ(camera->ReadFilmWidth(), 0.864);

    camera->WriteApertureFormat(11);
    // Writing a film width does three things: it lifts the value to at least 0.0001, turns the
    // format to 0 and stores the aspect ratio anew, here 0.0001 over the 2.072 that format 11 set
    // as height.
    camera->WriteFilmWidth(0);
    EXPECT_DOUBLE_EQ(camera->ReadFilmWidth(), 0.0001);
    EXPECT_EQ(camera->ReadApertureFormat(), 0);
    EXPECT_DOUBLE_EQ(Num(camera, FbxCamera::FilmAspectRatio), 0.0001 / 2.072);
    camera->WriteFilmHeight(-3);
    EXPECT_DOUBLE_EQ(camera->ReadFilmHeight(), 0.0001);
    camera->WriteFilmSqueezeRatio(0);
    EXPECT_DOUBLE_EQ(camera->ReadFilmSqueezeRatio(), 0.0001);

    // A height written directly as 0 gives no ratio instead of a division by zero.
    FbxObjectProperty(camera->Property(FbxCamera::FilmHeight)).SetDouble(0.0);
    EXPECT_EQ(camera->ReadFilmAspectRatio(), 0.0);
    // Format 0 keeps the film size, so the height is still 0 when the ratio is stored again. The
    // check above asked the reading method; the next one looks at what ends up in the property.
    camera->WriteApertureFormat(0);
    EXPECT_EQ(Num(camera, FbxCamera::FilmAspectRatio), 0.0);
    EXPECT_TRUE(std::isfinite(Num(camera, FbxCamera::FilmAspectRatio)));
}

TEST_F(CameraTest, PlanesClampAndStayOrdered)
{
    struct CameraPlaneCase {
        bool nearPlane;
        double value, expectNear, expectFar;
    };
    // A new camera has its planes at 10 and 4000. The plane being written wins and drags the other
    // along: near 5000 raises far to 5000, far 1 lowers near to 1. The limits, 0.001 below and
    // 600000 for the far plane, hold as well, so far 0 becomes 0.001 and takes near with it.
    const CameraPlaneCase cases[] = {
            {true, 5000, 5000, 5000}, {false, 1, 1, 1},        {true, 0, 0.001, 4000},
            {false, 1e9, 10, 600000}, {true, -4, 0.001, 4000}, {false, 0, 0.001, 0.001},
    };
    for (const CameraPlaneCase& c : cases) {
        FbxCamera* camera = NewCamera();
        if (c.nearPlane) {
            camera->WriteNearPlane(c.value);
        } else {
            camera->WriteFarPlane(c.value);
        }
        EXPECT_DOUBLE_EQ(camera->ReadNearPlane(), c.expectNear) << c.value;
        EXPECT_DOUBLE_EQ(camera->ReadFarPlane(), c.expectFar) << c.value;
        camera->Destroy();
    }
}

TEST_F(CameraTest, TextsCopyAndReset)
{
    FbxCamera* camera = NewCamera();
    EXPECT_EQ(camera->ReadBackgroundMediaName(), nullptr);
    camera->WriteBackgroundMediaName("clip");
    camera->WriteBackgroundFileName("bg.png");
    camera->WriteForegroundMediaName("front");
    camera->WriteForegroundFileName("fg.png");
    camera->WriteBackPlateCrop(true);
    camera->WriteFrontPlaneDistanceMode(0);
    FbxCamera* other = NewCamera();
    other->Copy(*camera);
    EXPECT_STREQ(other->ReadBackgroundMediaName(), "clip");
    EXPECT_STREQ(other->ReadBackgroundFileName(), "bg.png");
    EXPECT_EQ(other->ReadForegroundMediaName(), nullptr); // the foreground texts are not copied
    EXPECT_TRUE(other->ReadBackPlateCrop());
    EXPECT_EQ(other->ReadFrontPlaneDistanceMode(), 0);

    EXPECT_EQ(camera->GetRememberedUpDirection().w, 0.0);
    camera->WriteFilmWidth(2);
    // Reset brings back the property values and gives the up direction a y and w of 1. The
    // background texts are not part of it and stay.
    camera->Reset();
    EXPECT_DOUBLE_EQ(camera->ReadFilmWidth(), 0.816);
    EXPECT_FALSE(camera->ReadBackPlateCrop());
    EXPECT_EQ(camera->GetRememberedUpDirection().y, 1.0);
    EXPECT_EQ(camera->GetRememberedUpDirection().w, 1.0);
    EXPECT_STREQ(camera->ReadBackgroundMediaName(), "clip");
    // Only textures are answered as the foreground texture.
    EXPECT_TRUE(camera->WriteForegroundTexture(other));
    // The link itself is accepted for another kind of object, as the source on the next line
    // shows; the type is checked when reading, so null here does not mean unconnected.
    EXPECT_EQ(camera->ReadForegroundTexture(), nullptr);
    EXPECT_EQ(camera->Property(FbxCamera::ForegroundTexture).GetSrcObject(0), other);
}

// A reset hands every value back to the class: a changed value, one written locally with the class's own value and
// an untouched one all read the class's value, inherited.
TEST_F(CameraTest, ResetInheritsEveryValueFromTheClass)
{
    FbxCamera* camera = NewCamera();
    FbxCamera* reference = NewCamera();
    FbxObjectProperty changed(camera->Property(FbxCamera::FocalLength));
    FbxObjectProperty rewritten(camera->Property(FbxCamera::FilmHeight));
    FbxObjectProperty untouched(camera->Property(FbxCamera::FilmWidth));
    const double height = Num(reference, FbxCamera::FilmHeight);
    ASSERT_TRUE(changed.SetDouble(Num(reference, FbxCamera::FocalLength) + 7.0));
    // Storing the class's own value still makes it a local one, so equal values say nothing about
    // inheritance; IsValueInherited has to be asked as well.
    ASSERT_TRUE(rewritten.SetValue(&height, kFbxDoubleType, false));
    // Without these preconditions the checks after Reset could pass without Reset having done
    // anything.
    ASSERT_FALSE(changed.IsValueInherited());
    ASSERT_FALSE(rewritten.IsValueInherited());
    ASSERT_TRUE(untouched.IsValueInherited());
    camera->Reset();
    const struct {
        const char* name;
        int32_t row;
    } cases[] = {{"changed", FbxCamera::FocalLength}, {"rewritten", FbxCamera::FilmHeight},
                 {"untouched", FbxCamera::FilmWidth}};
    for (const auto& c : cases) {
        EXPECT_EQ(Num(camera, c.row), Num(reference, c.row)) << c.name;
        EXPECT_TRUE(FbxObjectProperty(camera->Property(c.row)).IsValueInherited()) << c.name;
    }
    // A second reset of a camera that already shows its class's values keeps them so.
    camera->Reset();
    for (const auto& c : cases) {
        EXPECT_EQ(Num(camera, c.row), Num(reference, c.row)) << c.name;
        EXPECT_TRUE(FbxObjectProperty(camera->Property(c.row)).IsValueInherited()) << c.name;
    }
}

TEST_F(CameraTest, FieldOfViewAndFocalLengthBesidePython)
{
    for (const CameraLensFilm& f : kCameraLensFilms) {
        FbxCamera* camera = NewCamera();
        camera->WriteApertureMode(f.mode);
        // Written past WriteFilmWidth and its relatives, which would lift small values to 0.0001
        // and so compute with other numbers than Python was given.
        FbxObjectProperty(camera->Property(FbxCamera::FilmWidth)).SetDouble(f.width);
        FbxObjectProperty(camera->Property(FbxCamera::FilmHeight)).SetDouble(f.height);
        FbxObjectProperty(camera->Property(FbxCamera::FilmSqueezeRatio)).SetDouble(f.squeeze);
        for (double v : kCameraFocals) {
            const std::vector<double> want = CameraAsk(CameraLensLine("fov", f, v));
            ASSERT_EQ(want.size(), 1u);
            // The tolerance grows with the value: 1e-9 near zero, about 4.1e-8 for 40.
            EXPECT_NEAR(camera->ComputeFieldOfView(v), want[0], 1e-9 * (1 + std::fabs(want[0]))) << f.mode << ' ' << v;
        }
        for (double v : kCameraAngles) {
            const std::vector<double> want = CameraAsk(CameraLensLine("focal", f, v));
            ASSERT_EQ(want.size(), 1u);
            EXPECT_NEAR(camera->ComputeFocalLength(v), want[0], 1e-9 * (1 + std::fabs(want[0]))) << f.mode << ' ' << v;
            // The way back through the focal length is checked for positive angles; others are
            // compared with Python alone.
            if (v > 0) {
                EXPECT_NEAR(camera->ComputeFieldOfView(camera->ComputeFocalLength(v)), v, 1e-9);
            }
        }
        camera->Destroy();
    }
    // The horizontal branch with squeeze 2 doubles the width term.
    FbxCamera* camera = NewCamera();
    camera->WriteApertureMode(1);
    const double single = camera->ComputeFieldOfView(35);
    FbxObjectProperty(camera->Property(FbxCamera::FilmSqueezeRatio)).SetDouble(2.0);
    // Doubling holds for the tangent of the half angle, not for the angle itself. Multiplying
    // degrees by pi / 360 halves them and turns them to radians in one step.
    EXPECT_NEAR(std::tan(camera->ComputeFieldOfView(35) * M_PI / 360.0), 2 * std::tan(single * M_PI / 360.0), 1e-12);
}

} // namespace
