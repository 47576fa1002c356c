// Photometric profiles: the LM-63 text reader, the profile record inside a
// light's record, evaluation per direction and the seeded sphere total.

#include "sdk/c4dfile/BufferedFile.h"
#include "sdk/c4dfile/GeFilename.h"
#include "sdk/c4dfile/HyperFile.h"
#include "sdk/c4dfile/IESLight.h"

#include "values/ValueTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace Tessarine::c4dfile;
using namespace Tessarine::c4dfile::valuetest;

namespace
{

constexpr double kIesPi = 3.14159265358979323846;

// Loads text as an IES file through a memory file name.
int32_t IesLoadText(IESLight& profile, const std::string& text)
{
    std::vector<char> bytes(text.begin(), text.end());
    GeFilename name;
    name.SetMemoryBlock(bytes.data(), int32_t(bytes.size()));
    return profile.LoadFile(name);
}

// An LM-63 file: header lines, the tilt line, then the numbers.
std::string IesFile(const std::string& header, const std::string& tilt, const std::string& numbers)
{
    return header + "\r\n" + tilt + "\r\n" + numbers + "\r\n";
}

// Numbers of a C-type profile: lamps, lumens, multiplier, counts, type,
// units, sizes, factors, watts, then angles and values.
std::string IesNumbers(double multiplier, const std::vector<double>& vertical, const std::vector<double>& horizontal,
                       const std::vector<double>& values, int units = 2, const std::string& sizes = "0 0 0",
                       double ballast = 1.0, double factor = 1.0)
{
    std::string s = "1 1000 " + std::to_string(multiplier) + " " + std::to_string(vertical.size()) + " " +
                    std::to_string(horizontal.size()) + " 1 " + std::to_string(units) + " " + sizes + "\n" +
                    std::to_string(ballast) + " " + std::to_string(factor) + " 100\n";
    for (double v : vertical) s += std::to_string(v) + " ";
    s += "\n";
    for (double h : horizontal) s += std::to_string(h) + " ";
    s += "\n";
    for (double v : values) s += std::to_string(v) + " ";
    return s;
}

std::vector<double> IesRange(double first, double step, int count)
{
    std::vector<double> out;
    for (int i = 0; i < count; ++i) out.push_back(first + step * i);
    return out;
}

std::string IesText(const GeString& s)
{
    std::string out;
    for (char16_t c : Chars(s)) out += char(c);
    return out;
}

// A profile filled directly: angles and one function of (v, h).
template <class F>
void IesFill(IESLight& p, const std::vector<double>& vertical, const std::vector<double>& horizontal, F value)
{
    ASSERT_TRUE(p.AllocateArrays(int32_t(vertical.size()), int32_t(horizontal.size())));
    for (size_t i = 0; i < vertical.size(); ++i) p.verticalAngles[i] = vertical[i];
    for (size_t i = 0; i < horizontal.size(); ++i) p.horizontalAngles[i] = horizontal[i];
    for (size_t h = 0; h < horizontal.size(); ++h)
        for (size_t v = 0; v < vertical.size(); ++v)
            p.values[v + vertical.size() * h] = value(vertical[v], horizontal[h]);
}

// A unit direction from vertical angle theta (from -z) and horizontal angle
// phi (from +y towards +x), in degrees.
void IesDirection(double theta, double phi, double& x, double& y, double& z)
{
    const double t = theta * kIesPi / 180.0, f = phi * kIesPi / 180.0;
    x = std::sin(t) * std::sin(f);
    y = std::sin(t) * std::cos(f);
    z = -std::cos(t);
}

} // namespace

// Numbers run across lines and are split by blanks, tabs, commas; a
// delimiter right after another gives a 0.
TEST(C4DIesReaderTest, NumbersAndSeparators)
{
    struct Case {
        const char* text;
        std::vector<double> expected; // read in order
        bool failsAfter;              // the next read fails
    };
    const Case cases[] = {
            {"1.5e3 -2 +7 .5", {1500.0, -2.0, 7.0, 0.5}, false},
            {"1 ,2", {1.0, 0.0, 2.0}, false},
            {"1,,2", {1.0, 0.0, 2.0}, false},
            {"1, 2\t3\r\n\r\n\n  4", {1.0, 2.0, 3.0, 4.0}, false},
            {"2.5E-1 1e+2", {0.25, 100.0}, false},
            {"1-2", {}, true},
            {"1..2", {}, true},
            {"1e2e3", {}, true},
            {"12x", {}, true},
            {"", {}, true},
    };
    for (const Case& c : cases) {
        BufferedFile file;
        const size_t length = std::strlen(c.text);
        ASSERT_TRUE(file.OpenMemory(c.text, int64_t(length), 1));
        IesReader reader(file, int64_t(length));
        for (double expected : c.expected) {
            double value = -99.0;
            ASSERT_TRUE(reader.ReadNumber(value)) << c.text;
            EXPECT_DOUBLE_EQ(value, expected) << c.text;
        }
        double value = 0.0;
        if (c.failsAfter) {
            EXPECT_FALSE(reader.ReadNumber(value)) << c.text;
        }
    }
}

// A line longer than 512 characters goes on as the next line; tokens keep
// their first 256 characters.
TEST(C4DIesReaderTest, LongLinesAndTokens)
{
    const std::string text = std::string(510, ' ') + "12345" + "\n" + std::string(300, 'A') + " B";
    BufferedFile file;
    ASSERT_TRUE(file.OpenMemory(text.data(), int64_t(text.size()), 1));
    IesReader reader(file, int64_t(text.size()));
    double value = 0.0;
    ASSERT_TRUE(reader.ReadNumber(value));
    EXPECT_EQ(value, 12.0);
    ASSERT_TRUE(reader.ReadNumber(value));
    EXPECT_EQ(value, 345.0);
    ASSERT_TRUE(reader.ReadLine());
    ASSERT_TRUE(reader.NextToken());
    EXPECT_EQ(reader.GetTokenLength(), 256);
    ASSERT_TRUE(reader.NextToken());
    EXPECT_EQ(std::string(reader.GetToken()), "B");
    EXPECT_FALSE(reader.NextToken());
}

// What LoadFile answers and keeps for whole files.
TEST(C4DIesReaderTest, LoadResults)
{
    const std::string numbers = IesNumbers(1.0, {0, 90}, {0}, {100, 50});
    struct Case {
        const char* name;
        std::string text;
        int32_t result;
        int32_t format;
        int32_t tilt;
        int32_t verticalCount;
    };
    const Case cases[] = {
            {"edition 2002", IesFile("IESNA:LM-63-2002", "TILT=NONE", numbers), 1, 3, 1, 2},
            {"edition 1995", IesFile("IESNA:LM-63-1995", "TILT=NONE", numbers), 1, 2, 1, 2},
            {"edition 1991", IesFile("IESNA91", "TILT=NONE", numbers), 1, 1, 1, 2},
            {"no edition", IesFile("[TEST] x", "TILT=NONE", numbers), 1, 0, 1, 2},
            {"tilt, blank", IesFile("IESNA91", "TILT NONE", numbers), 1, 1, 1, 2},
            {"tilt, comma", IesFile("IESNA91", "TILT,NONE", numbers), 1, 1, 1, 2},
            {"tilt table", IesFile("IESNA91", "TILT=INCLUDE", "1 3\n0 45 90\n1 0.9 0.8\n" + numbers), 1, 1, 2, 2},
            {"tilt file", IesFile("IESNA91", "TILT=lamp.tlt", numbers), -5, 1, 0, 0},
            {"lower-case tilt only", IesFile("[MORE] text", "tilt=none", numbers), 1, 0, 0, 0},
            {"too short", "IESNA91", -2, 0, 0, 0},
            {"eight bytes", "TILTNONE", -2, 0, 0, 0},
            {"no mark", "just some text of a file\n1 2 3 4 5\n", -2, 0, 0, 0},
            {"1025 angles", IesFile("IESNA91", "TILT=NONE", "1 1000 1 1025 1 1 2 0 0 0 1 1 100\n"), -5, 1, 1, 0},
            {"no angles", IesFile("IESNA91", "TILT=NONE", "1 1000 1 0 0 1 2 0 0 0 1 1 100\n"), 1, 1, 1, 0},
            {"values missing", IesFile("IESNA91", "TILT=NONE", "1 1000 1 3 1 1 2 0 0 0 1 1 100\n0 45 90 0\n1 2"),
             -5, 1, 1, 3},
            {"bad number", IesFile("IESNA91", "TILT=NONE", "1 1000 x"), -5, 1, 1, 0},
    };
    for (const Case& c : cases) {
        IESLight profile;
        EXPECT_EQ(IesLoadText(profile, c.text), c.result) << c.name;
        EXPECT_EQ(profile.format, c.format) << c.name;
        EXPECT_EQ(profile.tilt, c.tilt) << c.name;
        EXPECT_EQ(profile.verticalCount, c.verticalCount) << c.name;
    }
    GeFilename missing;
    missing.SetName(GeString("/nonexistent/profile.ies", EncodingUtf8));
    IESLight profile;
    EXPECT_EQ(profile.LoadFile(missing), -1);
}

// Texts, scaled values and what a profile without angles evaluates to.
TEST(C4DIesReaderTest, HeaderTextsAndScaling)
{
    const std::string header = "IESNA:LM-63-2002\n[MANUFAC]   Acme Lighting\n[LUMCAT] C-12\n[LUMINAIRE] Downlight, "
                               "round\n[LAMPCAT] L1\n[LAMP] \tHalogen 50W\n[TEST] ignored";
    IESLight profile;
    ASSERT_EQ(IesLoadText(profile, IesFile(header, "TILT=NONE",
                                           IesNumbers(2.0, {0, 45, 90}, {0, 90}, {10, 8, 2, 12, 6, 1}, 2, "0 0 0",
                                                      0.5, 3.0))),
              1);
    EXPECT_EQ(IesText(profile.manufacturer), "Acme Lighting");
    EXPECT_EQ(IesText(profile.luminaireCatalog), "C-12");
    EXPECT_EQ(IesText(profile.luminaire), "Downlight, round");
    EXPECT_EQ(IesText(profile.lampCatalog), "L1");
    EXPECT_EQ(IesText(profile.lamp), "Halogen 50W");
    ASSERT_EQ(profile.verticalCount, 3);
    ASSERT_EQ(profile.horizontalCount, 2);
    EXPECT_EQ(profile.horizontalAngles[1], 90.0);
    // (ballast x multiplier) x factor = 3.
    EXPECT_DOUBLE_EQ(profile.GetValue(0, 0), 30.0);
    EXPECT_DOUBLE_EQ(profile.GetValue(2, 1), 3.0);
    EXPECT_DOUBLE_EQ(profile.maxValue, 36.0);

    IESLight empty;
    ASSERT_EQ(IesLoadText(empty, IesFile("IESNA91", "TILT=NONE", "1 1000 1 0 0 1 2 0 0 0 1 1 100\n")), 1);
    EXPECT_EQ(empty.Evaluate(0, 0, -1), 0.0);
    EXPECT_EQ(empty.maxValue, 0.0);
    EXPECT_EQ(empty.total, 0.0);
}

// The emitter shape of the luminous opening, every row of the table; feet
// are turned into metres.
TEST(C4DIesReaderTest, ShapeOfOpening)
{
    struct Case {
        double w, l, h;
        int32_t shape;
        GeVector size;
    };
    const Case cases[] = {
            {0, 0, 0, -1, {0, 0, 0}},   {2, 3, 0, 1, {2, 3, 0}},    {2, 0, 4, 1, {2, 4, 0}},
            {0, 3, 4, 1, {4, 3, 0}},    {2, 3, 4, 4, {2, 3, 4}},    {-2, 0, 0, 0, {2, 2, 2}},
            {-2, 0, -4, 2, {2, 2, 2}},  {-2, 0, 4, 3, {2, 2, 4}},   {0, 3, -4, 8, {3, 4, 4}},
            {2, 0, -4, 8, {2, 4, 4}},   {-2, 3, 4, 0, {2, 3, 0}},   {2, -3, 4, 0, {2, 3, 0}},
            {-2, 3, -4, 2, {2, 3, 4}},  {2, -3, -4, 2, {2, 3, 4}},  {-2, -3, -4, -1, {0, 0, 0}},
            {0, -3, 0, -1, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        int32_t shape = 99;
        GeVector size(9, 9, 9);
        IesShapeOf(c.w, c.l, c.h, shape, size);
        EXPECT_EQ(shape, c.shape) << c.w << " " << c.l << " " << c.h;
        EXPECT_TRUE(IsEqual(size, c.size)) << c.w << " " << c.l << " " << c.h;
    }
    IESLight feet;
    ASSERT_EQ(IesLoadText(feet, IesFile("IESNA91", "TILT=NONE", IesNumbers(1.0, {0, 90}, {0}, {1, 1}, 1, "-1 0 0"))), 1);
    EXPECT_EQ(feet.shape, 0);
    EXPECT_DOUBLE_EQ(feet.dimensions.x, 0.3048);
    EXPECT_DOUBLE_EQ(feet.dimensions.z, 0.3048);
}

TEST(C4DIesEvaluateTest, PolarAngle)
{
    struct Case {
        double a, b, expected;
    };
    const Case cases[] = {
            {0, 0, kIesPi / 2},    {0, -1, kIesPi},          {-1, 0, -kIesPi / 2}, {1, 1, kIesPi / 4},
            {1, -1, 3 * kIesPi / 4}, {-1, -1, -3 * kIesPi / 4}, {0, 1, 0.0},          {NAN, 1, kIesPi / 2},
    };
    for (const Case& c : cases) EXPECT_NEAR(PolarAngle(c.a, c.b), c.expected, 1e-15) << c.a << " " << c.b;
}

// The horizontal symmetry spans, the vertical cubic, straight down and the
// single-angle profiles.
TEST(C4DIesEvaluateTest, Directions)
{
    const auto byPhi = [](double v, double h) { return 100.0 + v * 0.1 + h; };
    struct Case {
        const char* name;
        std::vector<double> vertical, horizontal;
        double theta, phi;            // the direction evaluated
        std::optional<double> theta2, phi2; // a direction that gives the same value
        std::optional<double> expected;    // relative value, when fixed
    };
    const std::vector<double> v0to180 = IesRange(0, 10, 19);
    const Case cases[] = {
            {"one horizontal angle", v0to180, {0}, 40, 10, 40, 250, std::nullopt},
            {"span under 45", v0to180, {0, 30}, 40, 10, 40, 300, std::nullopt},
            {"quadrant 100 as 80", v0to180, IesRange(0, 15, 7), 50, 100, 50, 80, std::nullopt},
            {"quadrant 200 as 20", v0to180, IesRange(0, 15, 7), 50, 200, 50, 20, std::nullopt},
            {"quadrant 300 as 60", v0to180, IesRange(0, 15, 7), 50, 300, 50, 60, std::nullopt},
            {"bilateral 270 as 90", v0to180, IesRange(0, 30, 7), 50, 270, 50, 90, std::nullopt},
            {"full circle at a knot", v0to180, IesRange(0, 30, 13), 50, 120, std::nullopt, std::nullopt,
             (100.0 + 5.0 + 120.0) / (100.0 + 18.0 + 360.0)},
            {"straight down", v0to180, IesRange(0, 30, 13), 0, 0, std::nullopt, std::nullopt, std::nullopt},
            {"above the last angle", IesRange(0, 10, 10), {0}, 120, 0, std::nullopt, std::nullopt, 0.0},
    };
    for (const Case& c : cases) {
        IESLight p;
        IesFill(p, c.vertical, c.horizontal, byPhi);
        p.UpdateTotals();
        double x, y, z;
        IesDirection(c.theta, c.phi, x, y, z);
        const double value = p.Evaluate(x, y, z);
        if (!c.expected) {
            EXPECT_GT(value, 0.0) << c.name;
        }
        if (c.theta2) {
            double x2, y2, z2;
            IesDirection(*c.theta2, *c.phi2, x2, y2, z2);
            EXPECT_NEAR(value, p.Evaluate(x2, y2, z2), 1e-9) << c.name;
        }
        // The vertical angle of a unit direction is off by about 5e-5 degrees.
        if (c.expected) {
            EXPECT_NEAR(value, *c.expected, 1e-6) << c.name;
        }
    }

    // Straight down is theta acos(0.999999), about 0.081 degrees: covered
    // by a first angle of 0, not by a first angle of 0.1.
    IESLight down;
    IesFill(down, {0, 0.1, 90}, {0}, [](double v, double) { return v < 0.05 ? 10.0 : 20.0; });
    down.UpdateTotals();
    const double theta = std::acos(0.999999) * 180.0 / kIesPi;
    EXPECT_NEAR(theta, 0.081, 0.001);
    const double h = theta / 0.1;
    // The cubic from 10 to 20 over [0, 0.1] with tangents 10 x 0.1/0.1 and 0.
    const double m0 = 10.0, m1 = (20.0 - 10.0) / 90.0 * 0.1, d = 10.0;
    const double a = m0 + m1 - 2 * d, b = d - m0 - a;
    EXPECT_NEAR(down.Evaluate(0, 0, -1), (b * h * h + a * h * h * h + m0 * h + 10.0) / 20.0, 1e-12);
    IESLight from01;
    IesFill(from01, {0.1, 90}, {0}, [](double, double) { return 5.0; });
    from01.UpdateTotals();
    EXPECT_EQ(from01.Evaluate(0, 0, -1), 0.0);

    // One vertical angle: only that angle lights.
    IESLight single;
    IesFill(single, {90}, {0}, [](double, double) { return 7.0; });
    single.maxValue = 0.0;
    EXPECT_DOUBLE_EQ(single.Evaluate(1, 0, 0), 7.0);
    EXPECT_EQ(single.Evaluate(0, 0, -1), 0.0);
    EXPECT_EQ(single.Evaluate(0.6, 0, 0.8), 0.0);
}

// A constant profile over the whole sphere integrates to about 4 pi, the
// same bits every time; an empty one to 0.
TEST(C4DIesEvaluateTest, SphereTotals)
{
    IESLight constant;
    IesFill(constant, IesRange(0, 5, 37), IesRange(0, 10, 37), [](double, double) { return 250.0; });
    constant.UpdateTotals();
    const double first = constant.total;
    constant.UpdateTotals();
    EXPECT_EQ(std::memcmp(&first, &constant.total, sizeof first), 0);
    EXPECT_NEAR(first, 4 * kIesPi, 1e-6);
    EXPECT_EQ(constant.maxValue, 250.0);

    // Only the lower half lights: half of the sphere and part of the 5
    // degree band above it, where the values fall from 1 to 0 (2 pi x
    // (cos 90 - cos 95) of solid angle).
    IESLight lower;
    IesFill(lower, IesRange(0, 5, 37), {0}, [](double v, double) { return v <= 90 ? 1.0 : 0.0; });
    lower.UpdateTotals();
    EXPECT_GT(lower.total, 2 * kIesPi + 0.1);
    EXPECT_LT(lower.total, 2 * kIesPi + 2 * kIesPi * (0.0 - std::cos(95 * kIesPi / 180)) + 0.05);

    IESLight empty;
    empty.UpdateTotals();
    EXPECT_EQ(empty.maxValue, 0.0);
    EXPECT_EQ(empty.total, 0.0);
}

// The profile record: written and read back whole; older versions; counts
// that cannot be right are refused and leave the file readable where they
// can.
TEST(C4DIesRecordTest, RoundTripAndOlderVersions)
{
    IESLight p;
    IesFill(p, {0, 30, 60, 90}, {0, 90, 180}, [](double v, double h) { return 50 + v + h * 0.5; });
    p.format = 3;
    p.tilt = 1;
    p.manufacturer = GeString("Acme", EncodingUtf8);
    p.lamp = GeString("LED", EncodingUtf8);
    p.shape = 4;
    p.dimensions = GeVector(0.1, 0.2, 0.3);
    p.UpdateTotals();
    const std::vector<uint8_t> bytes = WriteToMemory([&](HyperFile& f) {
        EXPECT_TRUE(p.Write(&f));
        f.WriteInt32(12345);
    });
    HyperFile file;
    ASSERT_TRUE(OpenForReading(file, bytes));
    IESLight back;
    ASSERT_TRUE(back.Read(&file));
    int32_t after = 0;
    EXPECT_TRUE(file.ReadInt32(after));
    EXPECT_EQ(after, 12345);
    EXPECT_EQ(back.format, 3);
    EXPECT_EQ(back.tilt, 1);
    EXPECT_EQ(IesText(back.manufacturer), "Acme");
    EXPECT_EQ(IesText(back.lamp), "LED");
    EXPECT_EQ(back.shape, 4);
    EXPECT_TRUE(IsEqual(back.dimensions, p.dimensions));
    EXPECT_EQ(back.total, p.total);
    EXPECT_EQ(back.maxValue, p.maxValue);
    ASSERT_EQ(back.verticalCount, 4);
    ASSERT_EQ(back.horizontalCount, 3);
    for (int32_t i = 0; i < 12; ++i) EXPECT_EQ(back.values[i], p.values[i]);
    EXPECT_EQ(back.horizontalAngles[2], 180.0);

    std::unique_ptr<IESLight> copy(back.Clone());
    ASSERT_TRUE(copy);
    const std::vector<uint8_t> again = WriteToMemory([&](HyperFile& f) {
        copy->Write(&f);
        f.WriteInt32(12345);
    });
    EXPECT_EQ(again, bytes);

    // Version 1: doubles, no texts, no total (computed on reading).
    const std::vector<uint8_t> old = WriteToMemory([&](HyperFile& f) {
        // Tag 20 and eight big-endian bytes.
        auto putDouble = [&](double v) {
            uint64_t u = 0;
            std::memcpy(&u, &v, 8);
            uint8_t be[9] = {20};
            for (int i = 0; i < 8; ++i) be[1 + i] = uint8_t(u >> (56 - 8 * i));
            f.WriteChunkData(be, 9);
        };
        f.WriteInt32(1);
        f.WriteInt32(2);
        f.WriteInt32(1);
        putDouble(1.0);
        f.WriteInt32(2);
        f.WriteInt32(1);
        for (double v : {0.0, 180.0, 0.0, 3.0, 3.0}) putDouble(v);
    });
    HyperFile oldFile;
    ASSERT_TRUE(OpenForReading(oldFile, old));
    IESLight fromOld;
    ASSERT_TRUE(fromOld.Read(&oldFile));
    EXPECT_EQ(oldFile.GetError(), 0);
    EXPECT_EQ(fromOld.format, 2);
    EXPECT_EQ(fromOld.shape, 2);
    EXPECT_FALSE(fromOld.manufacturer.HasContent());
    EXPECT_EQ(fromOld.maxValue, 3.0);
    EXPECT_NEAR(fromOld.total, 4 * kIesPi, 1e-6);
}

// Counts a profile cannot have are refused before anything is allocated;
// the file itself stays sound.
TEST(C4DIesRecordTest, CountsThatCannotBeRight)
{
    struct Case {
        const char* name;
        int32_t vertical, horizontal;
        int32_t valuesWritten; // reals that follow the counts
    };
    const Case cases[] = {
            {"negative", -1, 4, 0},
            {"product overflows", 65536, 65536, 4},
            {"beyond the bytes left", 1000, 1000, 10},
            {"1025 with every value", 1025, 1, 1025 + 1 + 1025},
    };
    for (const Case& c : cases) {
        const std::vector<uint8_t> bytes = WriteToMemory([&](HyperFile& f) {
            f.WriteInt32(4);
            f.WriteInt32(3);
            f.WriteInt32(1);
            f.WriteReal(1.0);
            f.WriteInt32(c.vertical);
            f.WriteInt32(c.horizontal);
            for (int32_t i = 0; i < c.valuesWritten; ++i) f.WriteReal(1.0);
        });
        HyperFile file;
        ASSERT_TRUE(OpenForReading(file, bytes));
        ReportRecorder reports;
        IESLight p;
        EXPECT_FALSE(p.Read(&file)) << c.name;
        EXPECT_EQ(p.verticalCount, 0) << c.name;
        EXPECT_EQ(p.values, nullptr) << c.name;
        EXPECT_EQ(file.GetError(), 0) << c.name;
        EXPECT_EQ(reports.reports.size(), 1u) << c.name;
    }
}
