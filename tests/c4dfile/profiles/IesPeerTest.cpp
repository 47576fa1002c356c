// The library's LM-63 reader against the engine's own profile reader: the
// same files give the same angles and (scaled) candela values.

#include "sdk/c4dfile/GeFilename.h"
#include "sdk/c4dfile/IESLight.h"
#include "support/TestPaths.h"

#include "resource/IESLightFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace Tessarine::c4dfile;

namespace
{

// One text given to both readers. When bothRead is false, a refusal by either reader is no
// failure, but the values are still compared if both happen to accept the text.
struct IesPeerFile {
    std::string name;
    std::string text;
    bool bothRead; // both readers must take it
};

// Binary mode keeps CR LF pairs as they are in the file. A file that cannot be opened gives an
// empty string, not an error.
std::string IesPeerRead(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Five texts built here, then the files found in the two corpus folders.
std::vector<IesPeerFile> IesPeerFiles()
{
    // Multiplier 1.5, 5 vertical and 4 horizontal angles, ballast factor 0.9: the counts must
    // match the two angle lines and the 4 x 5 loop below.
    const std::string block = "TILT=NONE\n1 1200 1.5 5 4 1 2 0.5 0.3 0\n0.9 1.0 40\n"
                              "0 22.5 45 67.5 90\n0 90 180 270\n";
    std::string values;
    for (int h = 0; h < 4; ++h) {
        // All 20 values differ, so swapped indices show up: h = 1, v = 2 gives 1000 - 360 + 7,
        // written as 647.25.
        for (int v = 0; v < 5; ++v) values += std::to_string(1000 - v * 180 + h * 7) + ".25 ";
        values += "\n";
    }
    // The tilt table case cuts the TILT=NONE line off block, so that the lamp numbers follow
    // directly after the table.
    std::vector<IesPeerFile> files = {
            {"1991", "IESNA91\n[TEST] peer\n[MANUFAC] Peer Co\n" + block + values, true},
            {"1995", "IESNA:LM-63-1995\n[LUMCAT] X-1\n[LAMP] bulb\n" + block + values, true},
            {"2002", "IESNA:LM-63-2002\r\n[LUMINAIRE] flood\r\n[MORE] second line\r\n" + block + values, true},
            {"tilt table", "IESNA:LM-63-2002\nTILT=INCLUDE\n1\n3\n0 45 90\n1 0.95 0.9\n" +
                                   block.substr(block.find('\n') + 1) + values,
             false},
            {"half plane", "IESNA:LM-63-2002\nTILT=NONE\n1 800 1 3 3 1 1 -0.5 0 0\n1 1 20\n0 45 90\n0 45 90\n"
                           "500 400 100 450 350 90 400 300 80\n",
             true},
    };
    const std::filesystem::path corpus = std::filesystem::path(TessTest::SourceDir()) / "fuzz/corpus";
    for (const char* folder : {"ies_profile", "c4d_ies"}) {
        // With an error code, a missing corpus folder gives an empty range instead of an
        // exception, and the built-in texts still run.
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(corpus / folder, error))
            if (entry.is_regular_file())
                files.push_back({std::string(folder) + "/" + entry.path().filename().string(), IesPeerRead(entry.path()),
                                 false});
    }
    return files;
}

} // namespace

TEST(C4DIesPeerTest, SameAnglesAndValuesAsTheEngineReader)
{
    int compared = 0;
    for (const IesPeerFile& f : IesPeerFiles()) {
        std::vector<char> bytes(f.text.begin(), f.text.end());
        GeFilename name;
        name.SetMemoryBlock(bytes.data(), int32_t(bytes.size()));
        IESLight mine;
        const int32_t result = mine.LoadFile(name);

        Tessarine::TessarineResource::IESLightFile* engine = new Tessarine::TessarineResource::IESLightFile();
        const bool engineRead = engine->Read(f.text);
        // Read can succeed without leaving a candela table, and then there is nothing to compare.
        const bool engineHasTable = engineRead && !engine->m_candela.empty();
        if (f.bothRead) {
            EXPECT_EQ(result, 1) << f.name;
            EXPECT_TRUE(engineHasTable) << f.name;
        }
        // The engine's reader splits numbers at white space only: files that
        // separate them by commas are read by the library alone.
        const size_t tilt = f.text.find("TILT");
        // The search starts at TILT, so a comma in a header text does not exclude the file.
        const bool commas = tilt != std::string::npos && f.text.find(',', tilt) != std::string::npos;
        // The counts and the engine's array sizes are checked first because the loops below index
        // both sides with the library's counts.
        if (result == 1 && engineHasTable && !commas && uint32_t(mine.verticalCount) == engine->m_numVerticalAngles &&
            uint32_t(mine.horizontalCount) == engine->m_numHorizontalAngles &&
            engine->m_verticalAngles.size() == engine->m_numVerticalAngles &&
            engine->m_horizontalAngles.size() == engine->m_numHorizontalAngles) {
            ++compared;
            double factor = engine->m_ballastLampPhotometricFactor;
            // A factor near zero counts as 1, otherwise every expected value would be scaled to
            // almost nothing.
            if (factor < 0.0001) factor = 1.0;
            // The library stores scaled values and the engine raw ones. For the 1991 text the
            // scale is 0.9 x 1.5 x 1 = 1.35, so 1000.25 becomes 1350.3375.
            const double scale = engine->m_ballastFactor * engine->m_candelaMultiplier * factor;
            for (int32_t v = 0; v < mine.verticalCount; ++v)
                EXPECT_DOUBLE_EQ(mine.verticalAngles[v], engine->m_verticalAngles[size_t(v)]) << f.name;
            for (int32_t h = 0; h < mine.horizontalCount; ++h) {
                EXPECT_DOUBLE_EQ(mine.horizontalAngles[h], engine->m_horizontalAngles[size_t(h)]) << f.name;
                // Each engine row is a vector of its own, so its length is checked before it is
                // indexed.
                ASSERT_EQ(engine->m_candela[size_t(h)].size(), size_t(mine.verticalCount)) << f.name;
                for (int32_t v = 0; v < mine.verticalCount; ++v)
                    EXPECT_NEAR(mine.GetValue(v, h), engine->m_candela[size_t(h)][size_t(v)] * scale,
                                1e-9 * (1.0 + std::abs(mine.GetValue(v, h))))
                            << f.name << " v" << v << " h" << h;
            }
        } else if (f.bothRead) {
            ADD_FAILURE() << f.name << ": the readers disagree on the counts";
        }
        engine->Release();
    }
    // Four texts have bothRead set, so reaching 5 takes the tilt table or a corpus file as well.
    EXPECT_GE(compared, 5);
}
