// The profile record and the sphere integral against the independent
// Python writer, reader and integrator of tests/tools/c4d_ies.py.

#include "sdk/c4dfile/HyperFile.h"
#include "sdk/c4dfile/IESLight.h"
#include "support/TempFolder.h"
#include "support/TestPaths.h"

#include "values/ValueTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

using namespace Tessarine::c4dfile;
using namespace Tessarine::c4dfile::valuetest;

namespace
{

// Goes in front of each script below: it makes the tools folder importable and sets the short
// names hf and ci that the scripts use.
const std::string kIesPeerPrelude = "import sys\nsys.path.insert(0, '" + TessTest::SourceDir()
                                    + "/tests/tools')\nimport c4d_hyperfile as hf, c4d_ies as ci\n";

// The process id keeps test runs at the same time apart, and what keeps the tests within one run
// apart.
std::string IesPeerPath(const char* what)
{
    return "/tmp/tess_c4d_ies_peer_" + std::to_string(::getpid()) + "_" + what + ".bin";
}

// Fills a 19 x 7 profile by hand, without a text file. It leaves total and maxValue alone, so
// UpdateTotals has to follow before the record is written. It must return void because ASSERT_TRUE
// leaves with a plain return.
void IesPeerFill(IESLight& p)
{
    ASSERT_TRUE(p.AllocateArrays(19, 7));
    for (int32_t v = 0; v < 19; ++v) p.verticalAngles[v] = v * 10.0;
    for (int32_t h = 0; h < 7; ++h) p.horizontalAngles[h] = h * 30.0;
    // Values lie with the vertical angle running fastest. The cosine takes half the vertical
    // angle: v = 0, h = 0 gives 800, v = 18, h = 6 gives about 90, and the peak is 890 at v = 0, h
    // = 6. The v % 3 term adds a small ripple, so the curve is not smooth from knot to knot.
    for (int32_t h = 0; h < 7; ++h)
        for (int32_t v = 0; v < 19; ++v)
            p.values[v + 19 * h] = 800.0 * std::pow(std::cos(v * 10.0 * M_PI / 360.0), 3.0) + 15.0 * h + (v % 3);
    p.format = 3;
    p.tilt = 1;
    p.manufacturer = GeString("Peer", EncodingUtf8);
    p.shape = 1;
    p.dimensions = GeVector(0.5, 0.25, 0);
}

} // namespace

// The library's record read by Python, with Python's own integral of the
// profile matching the library's.
TEST(C4DIesRecordPeerTest, LibraryRecordReadByPython)
{
    IESLight p;
    IesPeerFill(p);
    p.UpdateTotals();
    const std::string path = IesPeerPath("library");
    ASSERT_TRUE(TessTest::WriteBytes(path, WriteToMemory([&](HyperFile& f) { p.Write(&f); })));
    // The stored total is set aside before update_totals replaces it, so both can be printed. The
    // assert on i makes the parser use up every item of the record. Printing with repr keeps all
    // digits of a double, which the exact comparisons below depend on.
    const std::string out = RunPython(kIesPeerPrelude + "r, items = hf.read(open('" + path +
                                      "', 'rb').read())\n"
                                      "q, i = ci.parse_profile(items)\n"
                                      "assert i == len(items)\n"
                                      "stored = q['total']\n"
                                      "ci.update_totals(q)\n"
                                      "print(q['format'], q['tilt'], len(q['vertical']), len(q['horizontal']), "
                                      "q['texts'][0], q['shape'], repr(q['max']), repr(stored), repr(q['total']))\n");
    // Removed before the first assertion on the output, so a failed parse leaves no file behind.
    std::remove(path.c_str());
    std::istringstream in(out);
    int format = 0, tilt = 0, nv = 0, nh = 0, shape = 0;
    std::string manufacturer;
    double max = 0, stored = 0, total = 0;
    // Fields are split at white space, so the manufacturer has to stay a single word; a blank in
    // it would shift every field after it.
    ASSERT_TRUE(in >> format >> tilt >> nv >> nh >> manufacturer >> shape >> max >> stored >> total) << out;
    EXPECT_EQ(format, 3);
    EXPECT_EQ(tilt, 1);
    EXPECT_EQ(nv, 19);
    EXPECT_EQ(nh, 7);
    EXPECT_EQ(manufacturer, "Peer");
    EXPECT_EQ(shape, 1);
    EXPECT_EQ(max, p.maxValue);
    // The stored total must survive bit for bit, while the one Python integrates itself may differ
    // by rounding.
    EXPECT_EQ(stored, p.total);
    EXPECT_NEAR(total, p.total, 1e-12);
    EXPECT_GT(p.total, 1.0);
    // Values count relative to the peak, so only a profile at its peak in every direction would
    // reach 4 pi.
    EXPECT_LT(p.total, 4 * M_PI);
}

// Records of older versions, written by Python, read by the library.
TEST(C4DIesRecordPeerTest, OlderRecordsFromPython)
{
    const std::string path = IesPeerPath("python");
    // What a record of each version carries. Where texts is false, the shape and dimensions are
    // absent too, and the checks below expect the reader's defaults.
    struct Case {
        int version;
        bool texts;
        bool storedTotal;
    };
    const Case cases[] = {{1, false, false}, {2, true, false}, {3, true, true}, {4, true, true}};
    for (const Case& c : cases) {
        // The total of 1.25 is set by hand, not integrated, so a reader that recomputes it where
        // it should keep it is noticed. The integer 4242 after the record shows whether the reader
        // stops exactly at its end.
        const std::string out = RunPython(
                kIesPeerPrelude +
                "p = ci.new_profile()\n"
                "p.update(format=2, tilt=1, vertical=[0.0, 45.0, 90.0], horizontal=[0.0, 90.0],\n"
                "         values=[9.0, 6.0, 1.0, 8.0, 5.0, 2.0], texts=['M', 'LC', 'L', 'PC', 'P'], shape=4,\n"
                "         dimensions=(0.1, 0.2, 0.3), total=1.25, max=9.0)\n"
                "open('" + path + "', 'wb').write(hf.write(ci.profile_items(p, " + std::to_string(c.version) +
                ") + [('int32', 4242)]))\n"
                "q = dict(p); ci.update_totals(q); print(repr(q['total']))\n");
        double pythonTotal = 0.0;
        ASSERT_TRUE(std::istringstream(out) >> pythonTotal) << out;
        const std::vector<uint8_t> bytes = TessTest::ReadBytes(path);
        HyperFile file;
        ASSERT_TRUE(OpenForReading(file, bytes)) << c.version;
        IESLight p;
        ASSERT_TRUE(p.Read(&file)) << c.version;
        int32_t after = 0;
        EXPECT_TRUE(file.ReadInt32(after) && after == 4242) << c.version;
        EXPECT_EQ(p.format, 2);
        ASSERT_EQ(p.verticalCount, 3);
        ASSERT_EQ(p.horizontalCount, 2);
        // Index 1 + 3 x 1 = 4 in the list written by Python, which holds 5.0.
        EXPECT_EQ(p.GetValue(1, 1), 5.0) << c.version;
        EXPECT_EQ(p.horizontalAngles[1], 90.0) << c.version;
        EXPECT_EQ(p.manufacturer.HasContent(), c.texts) << c.version;
        // Without the texts the shape comes back as 2 and the dimensions as zero.
        EXPECT_EQ(p.shape, c.texts ? 4 : 2) << c.version;
        EXPECT_EQ(p.dimensions.z, c.texts ? 0.3 : 0.0) << c.version;
        if (c.storedTotal) {
            EXPECT_EQ(p.total, 1.25) << c.version;
        } else {
            // Version 1 and 2 records hold no total, so Read has to compute it from the angles and
            // values.
            EXPECT_NEAR(p.total, pythonTotal, 1e-12) << c.version;
        }
    }
    std::remove(path.c_str());
}

// The integral over profiles whose angles are unevenly spaced, repeat or
// crowd together at either end agrees with Python's, which finds every angle by a scan.
TEST(C4DIesRecordPeerTest, UnevenAnglesIntegrateAsPythonDoes)
{
    struct Layout {
        std::vector<double> vertical, horizontal;
    };
    // In turn: angles crowded near 0, repeated angles that make intervals of zero width, crowding
    // near 0 with a last horizontal angle of 170, and crowding near 180 and 360. The horizontal
    // spans differ as well: 360, 90, 170 and 360.
    const Layout layouts[] = {
            {{0, 1, 2, 5, 10, 30, 60, 90, 120, 180}, {0, 10, 45, 90, 180, 270, 360}},
            {{0, 10, 10, 20, 90, 90, 180}, {0, 30, 30, 90}},
            {{0, 0.5, 1, 1.5, 2, 90, 180}, {0, 5, 170}},
            {{0, 60, 150, 170, 175, 178, 180}, {0, 200, 340, 350, 360}},
    };
    // Must stay the same formula as in the script below. The step of 20 above 45 degrees breaks
    // the smooth slope: v = 60, h = 10 gives 100 + 6 + 10 + 20 = 136.
    const auto value = [](double v, double h) { return 100.0 + 0.1 * v + h + (v > 45 ? 20.0 : 0.0); };
    // Python accepts the trailing comma. std::to_string writes six decimals, which is exact for
    // these angles; a finer one would reach Python rounded.
    const auto list = [](const std::vector<double>& a) {
        std::string text = "[";
        for (double x : a) text += std::to_string(x) + ", ";
        return text + "]";
    };
    // One script covers all layouts and prints one total for each, in the order in which the
    // second loop reads them.
    std::string script = kIesPeerPrelude;
    // With h as the outer loop, Python's list has the same order as the index v + nv * h used
    // below.
    for (const Layout& layout : layouts)
        script += "p = ci.new_profile()\nV, H = " + list(layout.vertical) + ", " + list(layout.horizontal) +
                  "\np.update(vertical=V, horizontal=H, values=[100.0 + 0.1 * v + h + (20.0 if v > 45 else 0.0)"
                  " for h in H for v in V])\nci.update_totals(p)\nprint(repr(p['total']))\n";
    std::istringstream out(RunPython(script));
    for (const Layout& layout : layouts) {
        IESLight p;
        ASSERT_TRUE(p.AllocateArrays(int32_t(layout.vertical.size()), int32_t(layout.horizontal.size())));
        const size_t nv = layout.vertical.size();
        for (size_t i = 0; i < nv; ++i) p.verticalAngles[i] = layout.vertical[i];
        for (size_t i = 0; i < layout.horizontal.size(); ++i) p.horizontalAngles[i] = layout.horizontal[i];
        for (size_t h = 0; h < layout.horizontal.size(); ++h)
            for (size_t v = 0; v < nv; ++v) p.values[v + nv * h] = value(layout.vertical[v], layout.horizontal[h]);
        p.UpdateTotals();
        double pythonTotal = 0.0;
        // Stops at the first total that cannot be read, since the later layouts would have nothing
        // to compare with.
        ASSERT_TRUE(out >> pythonTotal) << list(layout.vertical);
        EXPECT_NEAR(p.total, pythonTotal, 1e-12) << list(layout.vertical);
        // Keeps two integrators that both return 0 from passing as agreement.
        EXPECT_GT(p.total, 1.0);
    }
}
