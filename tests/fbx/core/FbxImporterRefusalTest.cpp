// One damaged file per format the importer reads, most taken from the fuzz
// corpora: each is refused with its reader's code (the specific one where
// its format leaves the code open: an invalid file, a malformed scene) and
// message, and with one place record: the file, the record path of the FBX
// container, the element path of COLLADA, the chunk of 3DS, the line of the
// text formats and the byte of the binary ones. The message is written from
// those parts, and a record that names the file itself shows it without.
#include "sdk/fbx/core/FbxErrorState.h"
#include "sdk/fbx/core/FbxFormatRegistry.h"
#include "sdk/fbx/io/FbxImporter.h"
#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/io/FbxIOSettings.h"
#include "sdk/fbx/scene/FbxScene.h"
#include "support/FbxMemoryStream.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

namespace {

using namespace Tessarine::fbx;

std::string RefusalBytes(const std::string& path)
{
    std::ifstream in(TessTest::SourceDir() + "/" + path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

TEST(FbxImporterRefusal, EachFormatNamesWhereItsFileIsDamaged)
{
    struct Row {
        const char* format;
        const char* path; // below the source tree, or "text:" and the file's bytes
        int32_t code;
        const char* record; // the place record's parts
        uint64_t line;
        int64_t byte;
        const char* message; // the whole status message
    };
    const Row rows[] = {
            {"fbx", "fuzz/corpus/fbx_reader7/scene-binary-truncated.fbx", 7, "record \"Objects\"", 0, 983,
             "File is corrupted models\\scene-binary-truncated.fbx: record \"Objects\" at byte 983: its end offset "
             "3,514 lies past the end of the file (1,500 bytes)"},
            {"fbx", "fuzz/corpus/fbx_container_ascii/array-count-disagrees.fbx", 7, "record \"A\"", 1, 3,
             "File is corrupted models\\array-count-disagrees.fbx: record \"A\" at line 1 (byte 3): an array of 5 "
             "values holds 2"},
            {"dae", "fuzz/corpus/collada_reader/huge-count.dae", 1,
             "/COLLADA/library_geometries/geometry \"g\"/mesh/source \"pos\"", 5, -1,
             "Corrupted data structure models\\huge-count.dae: /COLLADA/library_geometries/geometry \"g\"/mesh/source "
             "\"pos\" at line 5: the positions do not hold 3 numbers each"},
            {"3ds", "fuzz/corpus/3ds_reader/broken_past_parent.3ds", 1, "chunk 0x4110 (POINT_ARRAY, 4,000 bytes)", 0,
             38,
             "3DS-ERR_CREATING_DATABASE: Error occurred while creating database models\\broken_past_parent.3ds: chunk "
             "0x4110 (POINT_ARRAY, 4,000 bytes) at byte 38: it runs past its parent's end (byte 159)"},
            {"obj", "text:v 0 0 0\nv 1 0 0\nv 0 1\nf 1 2 3\n", 7, "", 3, -1,
             "Invalid file models\\inline.obj: line 3: a \"v\" line with too few numbers"},
            {"dxf", "fuzz/corpus/dxf_reader/insert-cycle.dxf", 8, "", 37, -1,
             "Corrupted data structure models\\insert-cycle.dxf: line 37: Block \"A\" inserts itself; the insertion is "
             "skipped."},
            {"dxf", "text:0\nSECTION\n2\nENTITIES\n0\n3DFACE\n8\nL\n10\n", 7, "", 9, -1,
             "Corrupted data structure models\\inline.dxf: line 9"},
            {"bvh", "fuzz/corpus/bvh_reader/channels-seven.bvh", 1, "", 6, -1,
             "File is corrupted (or invalid) models\\channels-seven.bvh: line 6: the hierarchy cannot be read"},
            {"htr", "fuzz/corpus/htr_reader/self-parent.htr", 1, "", 19, -1,
             "File is corrupted (or invalid) models\\self-parent.htr: line 19: the skeleton cannot be built"},
            {"trc", "fuzz/corpus/trc_reader/huge-markers.trc", 1, "", 11, -1,
             "File is corrupted (or invalid) models\\huge-markers.trc: line 11: the marker names cannot be read"},
            {"aoa", "fuzz/corpus/aoa_reader/joined.aoa", 1, "", 4, -1,
             "File is corrupted (or invalid) models\\joined.aoa: line 4: the header cannot be read"},
            {"asf", "fuzz/corpus/asf_amc_reader/cycle.asf", 7, "", 73, -1,
             "File is corrupted (or invalid) models\\cycle.asf: line 73: the skeleton cannot be read"},
            {"c3d", "fuzz/corpus/c3d_reader/cut.c3d", 1, "", 0, 302,
             "File is corrupted (or invalid) models\\cut.c3d: byte 302: the header cannot be read"},
            {"abc", "fuzz/corpus/alembic_archive/group_count_huge.abc", 7, "", 0, 1901,
             "Invalid Alembic archive group_count_huge.abc: byte 1,901: bad object group"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.path);
        const bool inline_ = std::strncmp(row.path, "text:", 5) == 0;
        const std::string bytes = inline_ ? std::string(row.path + 5) : RefusalBytes(row.path);
        ASSERT_FALSE(bytes.empty());
        FbxManager* manager = FbxManager::Create();
        if (FbxIOSettings* settings = FbxIOSettings::Create(manager, "IOSRoot")) manager->SetIOSettings(settings);
        FbxScene* scene = FbxScene::Create(manager, "Refused");
        FbxImporter* importer = FbxImporter::Create(manager, "");
        const std::string name = std::string("models\\")
                                 + (inline_ ? std::string("inline.") + row.format : std::strrchr(row.path, '/') + 1);
        TessTest::FbxNamedMemoryStream stream(bytes, name);
        const int reader = manager->GetFormatRegistry()->FindReaderByExtension(row.format);
        const bool read = importer->OpenStream(&stream, nullptr, reader, nullptr) && importer->ImportInto(scene);
        EXPECT_FALSE(read);
        const FbxErrorState& status = importer->GetStatus();
        EXPECT_EQ(status.GetCode(), row.code);
        EXPECT_EQ(std::string(status.GetMessage()), row.message);
        const FbxPlace& place = status.GetPlace();
        EXPECT_EQ(place.record, row.record);
        EXPECT_EQ(place.line, row.line);
        EXPECT_EQ(place.byte, row.byte);
        // The file the place names, once: beside a record that names it, the message leaves it out.
        ASSERT_FALSE(place.file.empty());
        EXPECT_EQ(std::string(row.message).find(place.file), std::string(row.message).rfind(place.file));
        const std::string beside = status.GetMessageBeside(name);
        EXPECT_EQ(beside.find(place.file), std::string::npos) << beside;
        EXPECT_EQ(beside.size() + place.file.size() + 1, std::string(row.message).size()) << beside;
        importer->Destroy();
        manager->Destroy();
    }
}

} // namespace
