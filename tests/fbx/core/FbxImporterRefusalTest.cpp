// One damaged file per format the importer reads, taken from the fuzz
// corpora: each is refused with its reader's code and message, and the
// message goes on to say where - the record path and byte of the FBX
// container, the element path and line of COLLADA, the chunk of 3DS, the
// line of the text formats, the byte of C3D and Alembic.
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
        const char* path; // below the source tree
        int32_t code;
        const char* message; // the whole status message
    };
    const Row rows[] = {
            {"fbx", "fuzz/corpus/fbx_reader7/scene-binary-truncated.fbx", 7,
             "File is corrupted models\\scene-binary-truncated.fbx: record \"Objects\" at byte 983: its end offset "
             "3,514 lies past the end of the file (1,500 bytes)"},
            {"fbx", "fuzz/corpus/fbx_container_ascii/array-count-disagrees.fbx", 7,
             "File is corrupted models\\array-count-disagrees.fbx: record \"A\" at line 1 (byte 3): an array of 5 "
             "values holds 2"},
            {"dae", "fuzz/corpus/collada_reader/huge-count.dae", 1,
             "Corrupted data structure models\\huge-count.dae: /COLLADA/library_geometries/geometry \"g\"/mesh/source "
             "\"pos\" at line 5: the positions do not hold 3 numbers each"},
            {"3ds", "fuzz/corpus/3ds_reader/broken_past_parent.3ds", 1,
             "3DS-ERR_CREATING_DATABASE: Error occurred while creating database models\\broken_past_parent.3ds: chunk "
             "0x4110 (POINT_ARRAY, 4,000 bytes) at byte 38: it runs past its parent's end (byte 159)"},
            {"obj", "text:v 0 0 0\nv 1 0 0\nv 0 1\nf 1 2 3\n", 7,
             "Invalid file models\\inline.obj: line 3: a \"v\" line with too few numbers"},
            {"dxf", "fuzz/corpus/dxf_reader/insert-cycle.dxf", 8,
             "Corrupted data structure models\\insert-cycle.dxf: line 37: Block \"A\" inserts itself; the insertion is "
             "skipped."},
            {"bvh", "fuzz/corpus/bvh_reader/channels-seven.bvh", 1,
             "File is corrupted (or invalid) models\\channels-seven.bvh: line 6: the hierarchy cannot be read"},
            {"htr", "fuzz/corpus/htr_reader/self-parent.htr", 1,
             "File is corrupted (or invalid) models\\self-parent.htr: line 19: the skeleton cannot be built"},
            {"trc", "fuzz/corpus/trc_reader/huge-markers.trc", 1,
             "File is corrupted (or invalid) models\\huge-markers.trc: line 11: the marker names cannot be read"},
            {"aoa", "fuzz/corpus/aoa_reader/joined.aoa", 1,
             "File is corrupted (or invalid) models\\joined.aoa: line 4: the header cannot be read"},
            {"asf", "fuzz/corpus/asf_amc_reader/cycle.asf", 7,
             "File is corrupted (or invalid) models\\cycle.asf: line 73: the skeleton cannot be read"},
            {"c3d", "fuzz/corpus/c3d_reader/cut.c3d", 1,
             "File is corrupted (or invalid) models\\cut.c3d: byte 302: the header cannot be read"},
            {"abc", "fuzz/corpus/alembic_archive/group_count_huge.abc", 7,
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
        EXPECT_EQ(importer->GetStatus().GetCode(), row.code);
        EXPECT_EQ(std::string(importer->GetStatus().GetMessage()), row.message);
        importer->Destroy();
        manager->Destroy();
    }
}

} // namespace
