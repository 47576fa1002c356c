// An FBX file's unit on both roads: each build says once what the file's
// "UnitScaleFactor" is and which "Scene Scale" shows it at its author's size
// (one unit a metre), a warning when the scale in use differs; the object
// road names the scaling and the rotation of the top-level nodes it leaves
// out (Blender's -90 degrees about X for its axes). Blender's
// files: the skinned box (centimetres, its top-level nodes scaled by 100),
// the axes scene with its default options (centimetres, two top-level nodes
// of scalings of their own) and with "FBX_SCALE_UNITS" (metres); from the
// corpus (the setting TESS_CORPUS_DIR; its rows are skipped with a message
// without it), a Maya cube (centimetres) and a 3ds Max scene in
// inches. Files of other formats name no unit and get no record.

#include "RecordingHandler.h"

#include "core/system/FileStream.h"
#include "core/system/LogMessage.h"
#include "resource/FBXFile.h"
#include "resource/Object.h"
#include "support/LogCapture.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace TessTest;

struct UnitsRow {
    const char* file;
    bool sceneRoad;
    float scale;
    std::vector<std::string> texts; // in the record; none: no record
    bool warning;
};

TEST(FBXUnits, EachRoadNamesTheFilesUnitAndTheScaleThatShowsItsAuthorsSize)
{
    const UnitsRow rows[] = {
        {"fbx/skinned_box_74.fbx", true, 1.0f,
         {"the file's unit is the centimeter (UnitScaleFactor 1) and its top-level nodes scale it by 100; \"Scene "
          "Scale\" 0.01 shows it at the size its author made it (one unit a metre), at 1 it is drawn 100 times that "
          "size"},
         true},
        {"fbx/skinned_box_74.fbx", true, 0.01f, {"\"Scene Scale\" 0.01 shows it at the size its author made it"},
         false},
        {"fbx/skinned_box_74.fbx", false, 1.0f,
         {"its top-level nodes scale it by 100 and rotate it by (-90, 0, 0) degrees, which this road leaves out; "
          "\"Scene Scale\" 1 shows it at the size"},
         false},
        {"fbx/skinned_box_74.fbx", false, 0.01f, {"\"Scene Scale\" 1 shows it", "at 0.01 it is drawn 0.01 times"},
         true},
        {"fbx/blender_axes_units_74.fbx", true, 1.0f,
         {"the file's unit is the meter (UnitScaleFactor 100); \"Scene Scale\" 1 shows it at the size"}, false},
        {"fbx/blender_axes_negz_y_74.fbx", false, 1.0f,
         {"its top-level nodes have scalings and rotations of their own, which this road leaves out; \"Scene Scale\" "
          "0.01 shows its "
          "meshes at the size its author made them"},
         false},
        {"collada/assimp_box.dae", true, 1.0f, {}, false},
        {"corpus:fbx-ufbx/maya_cube_7500_binary.fbx", true, 0.01f,
         {"the file's unit is the centimeter (UnitScaleFactor 1); \"Scene Scale\" 0.01 shows it at the size"}, false},
        {"corpus:fbx-ufbx/maya_cube_7500_binary.fbx", false, 0.01f, {"\"Scene Scale\" 0.01 shows it"}, false},
        {"corpus:fbx-ufbx/max_colon_name_7500_binary.fbx", true, 1.0f,
         {"the file's unit is the inch (UnitScaleFactor 2.54); \"Scene Scale\" 0.0254 shows it",
          "at 1 it is drawn 39.3701 times that size"},
         true},
    };
    bool corpusMissing = false;
    for (const UnitsRow& row : rows) {
        SCOPED_TRACE(std::string(row.file) + (row.sceneRoad ? ", scene road at " : ", object road at ")
                     + std::to_string(row.scale));
        const std::string name = row.file;
        const bool inCorpus = name.rfind("corpus:", 0) == 0;
        const std::string path = inCorpus ? CorpusDir() + "/" + name.substr(7) : TestDataDir() + "/" + name;
        if (inCorpus && !std::filesystem::exists(path)) {
            corpusMissing = true;
            continue;
        }
        auto* handler = new RecordingHandler();
        handler->m_properties.m_sceneScale = row.scale;
        Tessarine::TessarineResource::FBXFile file;
        Tessarine::Core::FileStream stream;
        ASSERT_TRUE(stream.Open(path, true, false));
        ASSERT_TRUE(file.Open(path, stream, true));
        stream.Close();
        LogCapture log;
        Tessarine::TessarineResource::Object* object = nullptr;
        if (row.sceneRoad) {
            EXPECT_TRUE(file.ImportScene(handler));
        } else {
            object = new Tessarine::TessarineResource::Object();
            EXPECT_TRUE(file.BuildObject(*object, handler));
        }
        std::vector<LogRecord> units;
        for (const LogRecord& record : log.Records())
            if (record.message.find("the file's unit is") != std::string::npos) units.push_back(record);
        if (row.texts.empty()) {
            EXPECT_TRUE(units.empty()) << units.front().message;
        } else {
            ASSERT_EQ(units.size(), 1u);
            for (const std::string& text : row.texts)
                EXPECT_NE(units[0].message.find(text), std::string::npos) << units[0].message;
            EXPECT_EQ(units[0].level == int(Tessarine::Core::LogLevel::Warning), row.warning) << units[0].message;
            EXPECT_EQ(units[0].message.find("times that size") != std::string::npos, row.warning) << units[0].message;
        }
        if (object) object->Release();
        handler->Release();
    }
    if (corpusMissing)
        GTEST_SKIP() << "no corpus at " << CorpusDir() << " (the setting TESS_CORPUS_DIR): its rows were skipped";
}

} // namespace
