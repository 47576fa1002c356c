/*
 * Two separate checks share this header. The first compares a table of text rows with an object's
 * properties, stepping through both at the same pace, so the order of the rows is itself part of
 * what is tested. The second turns the lens and eye tables into text lines, sends them to the
 * Python script in a single batch and pairs its output lines with the questions by position. A
 * test later gets its numbers by rebuilding the same line, which serves as the key. Question and
 * lookup must therefore go through the same line builders with the same values.
 */
#pragma once
// Shared by the camera and stereo-camera tests: the expected property rows, a checker that walks an object's
// properties against them, and the Python oracle (tests/tools/fbx_camera.py), run once per test program for
// every lens and eye case of both tests.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "sdk/fbx/core/FbxObject.h"
#include "sdk/fbx/core/FbxValueConvert.h"
#include "sdk/fbx/core/FbxValueType.h"
#include "support/Shell.h"
#include "support/TestPaths.h"

// Values are kept as text so that one row type fits numbers, vectors, enums and links.
// CameraCheckRows decides how to read them from the type name, the count of numbers and the
// property's basic type.
struct CameraPropRow {
    const char* name;
    // Compared with the property's type name, and also used to choose the check: "object" with "*"
    // looks at the links and "KString" compares the text.
    const char* dataType;
    // Exactly three numbers are read as a vector; with another count only the first number is
    // compared.
    const char* value; // comma-separated numbers; "*" checked elsewhere
    bool animatable;
    // The place of a word is its enum value, counted from 0. An empty text demands that the
    // property has no enum entries.
    const char* enumWords; // '|'-separated
    // An empty text demands that both bounds are absent. A bound on one side only cannot be
    // written here, because the checker reads two numbers from a text that is not empty.
    const char* bounds;    // "lower|upper" or empty
};

// Rows stand in the order in which GetNextProperty yields the properties; one row too many or too
// few shifts every comparison after it. The digits matter too, because doubles are compared to
// within 4 units in the last place: 1.3333333333333333 reads as the double nearest 4/3, while the
// 1.33333333333333 of SafeAreaAspectRatio is about 15 units below it. FieldOfView's
// 25.114999771118164 is 25.115 rounded to single precision.
inline const CameraPropRow kCameraRows[] = {
        {"Position", "Vector", "0,0,0", true, "", ""},
        {"UpVector", "Vector", "0,1,0", true, "", ""},
        {"InterestPosition", "Vector", "0,0,0", true, "", ""},
        {"Roll", "Roll", "0", true, "", ""},
        {"OpticalCenterX", "OpticalCenterX", "0", true, "", ""},
        {"OpticalCenterY", "OpticalCenterY", "0", true, "", ""},
        {"BackgroundColor", "Color", "0.63,0.63,0.63", true, "", ""},
        {"TurnTable", "Number", "0", true, "", ""},
        {"DisplayTurnTableIcon", "Bool", "0", false, "", ""},
        {"UseMotionBlur", "Bool", "0", false, "", ""},
        {"UseRealTimeMotionBlur", "Bool", "1", false, "", ""},
        {"Motion Blur Intensity", "Number", "1", true, "", ""},
        {"AspectRatioMode", "Enum", "0", false, "Window Size|Fixed Ratio|Fixed Resolution|Fixed Width|Fixed Height",
         ""},
        {"AspectWidth", "Number", "320", false, "", ""},
        {"AspectHeight", "Number", "200", false, "", ""},
        {"PixelAspectRatio", "Number", "1", false, "", "0.05|20"},
        {"FilmOffsetX", "Number", "0", true, "", ""},
        {"FilmOffsetY", "Number", "0", true, "", ""},
        {"FilmWidth", "Number", "0.816", false, "", ""},
        {"FilmHeight", "Number", "0.612", false, "", ""},
        {"FilmAspectRatio", "Number", "1.3333333333333333", false, "", ""},
        {"FilmSqueezeRatio", "Number", "1", false, "", ""},
        {"FilmFormatIndex", "Enum", "0", false,
         "Aperture Format|16mm Theatrical|Super 16mm|35mm Academy|35mm TV Projection|35mm Full Aperture|35mm 185 "
         "Projection|35mm Anamorphic|70mm Projection|VistaVision|DynaVision|IMax",
         ""},
        {"PreScale", "Number", "1", true, "", ""},
        {"FilmTranslateX", "Number", "0", true, "", ""},
        {"FilmTranslateY", "Number", "0", true, "", ""},
        {"FilmRollPivotX", "Number", "0", true, "", ""},
        {"FilmRollPivotY", "Number", "0", true, "", ""},
        {"FilmRollValue", "Number", "0", true, "", ""},
        {"FilmRollOrder", "Enum", "0", false, "Rotate-Translate|Translate-Rotate", ""},
        {"ApertureMode", "Enum", "2", false, "Horizontal And Vertical|Horizontal|Vertical|Focal Length", ""},
        {"GateFit", "Enum", "0", false, "No Fit|Vertical Fit|Horizontal Fit|Fill Fit|Overscan Fit|Stretch Fit", ""},
        {"FieldOfView", "FieldOfView", "25.114999771118164", true, "", "1|179"},
        {"FieldOfViewX", "FieldOfViewX", "40", true, "", "1|179"},
        {"FieldOfViewY", "FieldOfViewY", "40", true, "", "1|179"},
        {"FocalLength", "Number", "*", true, "", ""},
        {"CameraFormat", "Enum", "0", false,
         "Custom Format|D1 NTSC|NTSC|PAL|D1 PAL|HD|640 x 480|320 x 200|320 x 240|128 x 128|Full Screen", ""},
        {"UseFrameColor", "Bool", "0", false, "", ""},
        {"FrameColor", "Color", "0.3,0.3,0.3", false, "", ""},
        {"ShowName", "Bool", "1", false, "", ""},
        {"ShowInfoOnMoving", "Bool", "1", false, "", ""},
        {"ShowGrid", "Bool", "1", false, "", ""},
        {"ShowOpticalCenter", "Bool", "0", false, "", ""},
        {"ShowAzimut", "Bool", "1", false, "", ""},
        {"ShowTimeCode", "Bool", "0", false, "", ""},
        {"ShowAudio", "Bool", "0", false, "", ""},
        {"AudioColor", "Vector", "0,1,0", false, "", ""},
        {"NearPlane", "Number", "10", false, "", "0.001|600000"},
        {"FarPlane", "Number", "4000", false, "", "0.001|600000"},
        {"AutoComputeClipPanes", "Bool", "0", false, "", ""},
        {"ViewCameraToLookAt", "Bool", "1", false, "", ""},
        {"ViewFrustumNearFarPlane", "Bool", "0", false, "", ""},
        {"ViewFrustumBackPlaneMode", "Enum", "2", false, "Disabled|Always|When Media", ""},
        {"BackPlaneDistance", "Number", "4000", true, "", ""},
        {"BackPlaneDistanceMode", "Enum", "1", false, "Relative To Interest|Absolute From Camera", ""},
        {"ViewFrustumFrontPlaneMode", "Enum", "2", false, "Disabled|Always|When Media", ""},
        {"FrontPlaneDistance", "Number", "10", true, "", ""},
        {"FrontPlaneDistanceMode", "Enum", "1", false, "Relative To Interest|Absolute From Camera", ""},
        {"LockMode", "Bool", "0", false, "", ""},
        {"LockInterestNavigation", "Bool", "0", false, "", ""},
        {"BackPlateFitImage", "Bool", "0", false, "", ""},
        {"BackPlateCrop", "Bool", "0", false, "", ""},
        {"BackPlateCenter", "Bool", "1", false, "", ""},
        {"BackPlateKeepRatio", "Bool", "1", false, "", ""},
        {"BackgroundAlphaTreshold", "Number", "0.5", false, "", ""},
        {"ShowBackplate", "Bool", "1", false, "", ""},
        {"BackPlaneOffsetX", "Number", "0", true, "", ""},
        {"BackPlaneOffsetY", "Number", "0", true, "", ""},
        {"BackPlaneRotation", "Number", "0", true, "", ""},
        {"BackPlaneScaleX", "Number", "1", true, "", ""},
        {"BackPlaneScaleY", "Number", "1", true, "", ""},
        {"Background Texture", "object", "*", false, "", ""},
        {"FrontPlateFitImage", "Bool", "1", false, "", ""},
        {"FrontPlateCrop", "Bool", "0", false, "", ""},
        {"FrontPlateCenter", "Bool", "1", false, "", ""},
        {"FrontPlateKeepRatio", "Bool", "1", false, "", ""},
        {"Foreground Opacity", "Number", "1", false, "", ""},
        {"ShowFrontplate", "Bool", "1", false, "", ""},
        {"FrontPlaneOffsetX", "Number", "0", true, "", ""},
        {"FrontPlaneOffsetY", "Number", "0", true, "", ""},
        {"FrontPlaneRotation", "Number", "0", true, "", ""},
        {"FrontPlaneScaleX", "Number", "1", true, "", ""},
        {"FrontPlaneScaleY", "Number", "1", true, "", ""},
        {"Foreground Texture", "object", "*", false, "", ""},
        {"DisplaySafeArea", "Bool", "0", false, "", ""},
        {"DisplaySafeAreaOnRender", "Bool", "0", false, "", ""},
        {"SafeAreaDisplayStyle", "Enum", "1", false, "Round|Square", ""},
        {"SafeAreaAspectRatio", "Number", "1.33333333333333", false, "", ""},
        {"Use2DMagnifierZoom", "Bool", "0", false, "", ""},
        {"2D Magnifier Zoom", "Number", "100", true, "", ""},
        {"2D Magnifier X", "Number", "50", true, "", ""},
        {"2D Magnifier Y", "Number", "50", true, "", ""},
        {"CameraProjectionType", "Enum", "0", false, "Perspective|Orthogonal", ""},
        {"OrthoZoom", "Number", "1", false, "", ""},
        {"UseRealTimeDOFAndAA", "Bool", "0", false, "", ""},
        {"UseDepthOfField", "Bool", "0", false, "", ""},
        {"FocusSource", "Enum", "0", false, "Camera Interest|Specific Distance", ""},
        {"FocusAngle", "Number", "3.5", false, "", ""},
        {"FocusDistance", "Number", "200", false, "", ""},
        {"UseAntialiasing", "Bool", "0", false, "", ""},
        {"AntialiasingIntensity", "Number", "0.77777", false, "", ""},
        {"AntialiasingMethod", "Enum", "0", false, "Camera Interest|Specific Distance", ""},
        {"UseAccumulationBuffer", "Bool", "0", false, "", ""},
        {"FrameSamplingCount", "Integer", "7", false, "", ""},
        {"FrameSamplingType", "Enum", "1", false, "Uniform|Stochastic", ""},
};

// Empty text gives no parts rather than one empty part, which is how an empty column comes to mean
// "none". Empty parts in the middle are kept, but a separator at the end adds nothing: "a||b"
// gives three parts and "a|" gives one.
inline std::vector<std::string> CameraSplit(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    if (text.empty()) return parts;
    std::string part;
    std::istringstream in(text);
    while (std::getline(in, part, separator)) parts.push_back(part);
    return parts;
}

// Checks rows against the properties from `property` on, leaving `property` on the one after the last row.
inline void CameraCheckRows(const CameraPropRow* rows, size_t count, const Tessarine::fbx::FbxObject* object,
                            Tessarine::fbx::FbxObjectProperty& property)
{
    using namespace Tessarine::fbx;
    // A failed ASSERT returns from this function only. The caller carries on, with `property`
    // still on the row that failed.
    for (size_t i = 0; i < count; ++i) {
        const CameraPropRow& row = rows[i];
        SCOPED_TRACE(row.name);
        // Catches a property chain that ends before the rows do, before the calls below use the
        // property.
        ASSERT_TRUE(property.IsValid());
        EXPECT_STREQ(property.GetNameChars(), row.name);
        FbxValueType type;
        property.GetDataType(type);
        EXPECT_STREQ(type.GetName(), row.dataType);
        // Flag 2 has to match the row's animatable column, while flag 1 has to be set whatever the
        // row says.
        EXPECT_EQ(property.GetFlag(2), row.animatable);
        EXPECT_TRUE(property.GetFlag(1));
        const std::vector<std::string> words = CameraSplit(row.enumWords, '|');
        // Has to be fatal, since the loop below asks for one enum entry per expected word. For
        // AspectRatioMode that is entries 0 to 4.
        ASSERT_EQ(property.GetEnumCount(), static_cast<int32_t>(words.size()));
        for (size_t w = 0; w < words.size(); ++w) {
            EXPECT_STREQ(property.GetEnumValue(static_cast<int32_t>(w)), words[w].c_str());
        }
        const std::vector<std::string> bounds = CameraSplit(row.bounds, '|');
        // Both bounds must exist or neither: "0.05|20" expects a lower bound of 0.05 and an upper
        // one of 20.
        EXPECT_EQ(property.HasLowerBound(), !bounds.empty());
        EXPECT_EQ(property.HasUpperBound(), !bounds.empty());
        if (!bounds.empty()) {
            EXPECT_DOUBLE_EQ(property.GetLowerBound(), std::atof(bounds[0].c_str()));
            EXPECT_DOUBLE_EQ(property.GetUpperBound(), std::atof(bounds[1].c_str()));
        }
        // The copy into a std::string makes the comparisons below compare characters instead of
        // pointers.
        const std::string value = row.value;
        if (value == "*") {
            // object links start without a source
            if (std::string(row.dataType) == "object") {
                // Only links are checked under "*". FocalLength carries "*" as well, and its value
                // passes through here without a comparison.
                EXPECT_EQ(property.GetSrcObjectCount(), 0);
            }
        } else if (std::string(row.dataType) == "KString") {
            // Handled before the split at commas, so a text value may contain them.
            EXPECT_STREQ(property.GetText().GetChars(), row.value);
        } else {
            const std::vector<std::string> numbers = CameraSplit(value, ',');
            // The count of numbers is tested before the basic type, so colours and vectors share
            // this branch.
            if (numbers.size() == 3) {
                // Starts at -1 so that a read that writes nothing cannot pass for an expected
                // "0,0,0".
                double got[3] = {-1, -1, -1};
                property.GetDouble3(got);
                for (int k = 0; k < 3; ++k) EXPECT_DOUBLE_EQ(got[k], std::atof(numbers[k].c_str()));
            } else if (property.GetBasicType() == kFbxBoolType) {
                // Only "1" stands for true; other text expects false.
                EXPECT_EQ(property.GetBool(), numbers[0] == "1");
            } else if (property.GetBasicType() == kFbxEnumType || property.GetBasicType() == kFbxInt32Type) {
                // Enum rows hold the index of the word, not the word: ApertureMode's "2" is
                // "Vertical".
                EXPECT_EQ(property.GetInt(), std::atoi(numbers[0].c_str()));
            } else {
                // Takes the remaining single values, including types with names of their own such
                // as Roll and FieldOfView.
                EXPECT_DOUBLE_EQ(property.GetDouble(), std::atof(numbers[0].c_str()));
            }
        }
        // Moving on comes last, so after the final row `property` is already on the next one and a
        // further table can be checked from there.
        property = object->GetNextProperty(property);
    }
}

// ---- The Python oracle ---------------------------------------------------------------------------------------

struct CameraLensFilm {
    int mode;
    double width, height, squeeze;
};
// Each film is combined with 7 focal values and 7 angles, which makes 5 * 14 = 70 questions. A
// film added here is asked about without further changes.
inline const CameraLensFilm kCameraLensFilms[] = {
        {2, 0.816, 0.612, 1}, {1, 0.816, 0.612, 1}, {1, 0.864, 0.732, 2}, {0, 2.772, 2.072, 1}, {3, 0.404, 0.295, 1.5},
};
// Zero and a negative value are included on purpose of comparison: the script has to answer for
// them with a line like the others.
inline const double kCameraFocals[] = {0, 1, 12.5, 35, 50, 300, -20};
inline const double kCameraAngles[] = {0, 1, 25.115, 40, 90, 179, -30};

struct CameraEyeRig {
    int mode;
    double separation, parallax, toeIn;
};
// Each rig is asked about twice, for side -1 and side 1, so these 7 rigs add 14 questions.
inline const CameraEyeRig kCameraEyeRigs[] = {
        {0, 6.5, 100, 2},   {1, 6.5, 100, 0},   {1, 6.5, 100, 1.5}, {1, -3, 40, -2},
        {2, 6.5, 100, 1.5}, {3, 6.5, 100, 1.5}, {7, 12, 30, 4},
};

// Seventeen significant digits bring a double back unchanged when it is parsed, so Python computes
// with the same value as the C++ side. 12.5 stays "12.5" and 0.1 becomes "0.10000000000000001".
// The longest result has 24 characters, well within the buffer.
inline std::string CameraNumber(double v)
{
    char buffer[64];
    std::snprintf(buffer, sizeof(buffer), "%.17g", v);
    return buffer;
}

// Fields are separated by single spaces in the order kind, mode, width, height, squeeze, value.
// The text is both the script's input and the key in the map, so a change of format has to suit
// the script as well.
inline std::string CameraLensLine(const char* kind, const CameraLensFilm& f, double v)
{
    return std::string(kind) + ' ' + std::to_string(f.mode) + ' ' + CameraNumber(f.width) + ' ' + CameraNumber(f.height)
           + ' ' + CameraNumber(f.squeeze) + ' ' + CameraNumber(v);
}

// Side -1 with the first rig gives "eye -1 0 6.5 100 2".
inline std::string CameraEyeLine(int side, const CameraEyeRig& r)
{
    return "eye " + std::to_string(side) + ' ' + std::to_string(r.mode) + ' ' + CameraNumber(r.separation) + ' '
           + CameraNumber(r.parallax) + ' ' + CameraNumber(r.toeIn);
}

// Every input line with Python's answer; empty when Python could not run.
inline const std::map<std::string, std::string>& CameraOracle()
{
    // A local static is filled on the first call only, so the script's cost is paid once and later
    // calls return the same map.
    static const std::map<std::string, std::string> answers = [] {
        // The questions stay in a vector because the answers are matched by order, which the
        // sorted map would lose.
        std::vector<std::string> lines;
        for (const CameraLensFilm& f : kCameraLensFilms) {
            // The kinds are crossed with the tables: "fov" lines carry the focal values and
            // "focal" lines carry the angles. A test that pairs them the other way finds no key.
            for (double v : kCameraFocals) lines.push_back(CameraLensLine("fov", f, v));
            for (double v : kCameraAngles) lines.push_back(CameraLensLine("focal", f, v));
        }
        for (const CameraEyeRig& r : kCameraEyeRigs) {
            lines.push_back(CameraEyeLine(-1, r));
            lines.push_back(CameraEyeLine(1, r));
        }
        // mkstemp writes the chosen name over the X characters, so this has to be a writable array
        // and not a pointer to a literal.
        char path[] = "/tmp/fbx_camera_oracle_XXXXXX";
        std::map<std::string, std::string> result;
        const int fd = ::mkstemp(path);
        // The empty map is kept for the rest of the program, so each later CameraAsk fails its
        // test instead of trying again.
        if (fd < 0) return result;
        std::string input;
        for (const std::string& line : lines) input += line + '\n';
        // A short write counts as a failure. The script is then not run, as answers to a cut-off
        // input could not be trusted to match.
        const bool written = ::write(fd, input.data(), input.size()) == static_cast<ssize_t>(input.size());
        ::close(fd);
        if (written) {
            const std::string output = TessTest::ShellOutput("/usr/bin/python3 " + TessTest::SourceDir()
                                                             + "/tests/tools/fbx_camera.py < " + path);
            std::istringstream out(output);
            std::string answer;
            for (const std::string& line : lines) {
                // Line n of the output belongs to question n, so the script must print exactly one
                // line per question. If it stops early, the remaining questions stay out of the
                // map and CameraAsk reports them.
                if (!std::getline(out, answer)) break;
                // An empty answer line is stored too; CameraAsk then returns no numbers without
                // failing.
                result[line] = answer;
            }
        }
        ::unlink(path);
        return result;
    }();
    return answers;
}

// The numbers Python answered for a line; fails the test when there is no answer.
inline std::vector<double> CameraAsk(const std::string& line)
{
    std::vector<double> numbers;
    const auto& oracle = CameraOracle();
    const auto found = oracle.find(line);
    // ASSERT needs a function that returns void, so this is an EXPECT followed by an explicit
    // return. The caller may get an empty vector and has to check the size before indexing.
    EXPECT_NE(found, oracle.end()) << "no oracle answer for " << line;
    if (found == oracle.end()) return numbers;
    // Reading stops at the first word that is not a number, so the result can be shorter than the
    // answer.
    std::istringstream in(found->second);
    double v = 0;
    while (in >> v) numbers.push_back(v);
    return numbers;
}
