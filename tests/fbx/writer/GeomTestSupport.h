#pragma once
// Support of the geometry, layer element and deformer record tests: a manager with a warning counter, records
// written by FbxGeomRecordWriter into an open container (inspected in memory, in either file generation), and
// number lists read back from a record whatever its form (one array value or a run of single values).

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "sdk/fbx/core/FbxClassRecords.h"
#include "sdk/fbx/core/FbxLog.h"
#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/io/FbxFieldFile.h"
#include "sdk/fbx/io/FbxFieldRecord.h"
#include "sdk/fbx/writer/records/FbxGeomRecords.h"

namespace GeomTest {

using namespace Tessarine::fbx;

// Counts the warnings the manager's emitter passes on.
class WarningCounter : public FbxMessageListener {
public:
    void Receive(FbxMessage* message) override
    {
        if (message != nullptr && message->IsOfClass("Warning")) ++count;
    }
    int count = 0;
};

inline std::string TempPath(const char* name)
{
    static const std::filesystem::path folder = [] {
        auto path = std::filesystem::temp_directory_path() / ("tess_geom_" + std::to_string(::getpid()));
        std::filesystem::create_directories(path);
        return path;
    }();
    return (folder / name).string();
}

// Records written by one FbxGeomRecordWriter inside a "Geometry" field of an open binary container.
struct Written {
    FbxErrorState status;
    std::unique_ptr<FbxFieldFile> file;
    const std::vector<FbxFieldRecord>* records = nullptr;
    int warnings = 0;

    const FbxFieldRecord* Find(const char* name, int nth = 0) const { return FindIn(*records, name, nth); }
    int Count(const char* name) const
    {
        int n = 0;
        for (const FbxFieldRecord& r : *records) n += r.name == name ? 1 : 0;
        return n;
    }
    static const FbxFieldRecord* FindIn(const std::vector<FbxFieldRecord>& list, const char* name, int nth = 0)
    {
        for (const FbxFieldRecord& r : list)
            if (r.name == name && nth-- == 0) return &r;
        return nullptr;
    }
};

inline std::unique_ptr<Written> WriteRecords(FbxManager* manager, bool fbx6, int32_t version,
                                             const std::function<void(FbxGeomRecordWriter&)>& body,
                                             const char* versionText = "")
{
    auto out = std::make_unique<Written>();
    out->file = std::make_unique<FbxFieldFile>(fbx6 ? 0 : 1, &out->status);
    FbxFileHeaderRecord header;
    header.fileVersion = fbx6 ? 6100 : 7500;
    const std::string path = TempPath(fbx6 ? "records6.fbx" : "records7.fbx");
    EXPECT_TRUE(out->file->OpenForWriteWithHeader(path.c_str(), nullptr, true, false, &header));
    out->file->FieldWriteBegin("Geometry");
    out->file->FieldWriteBlockBegin();
    FbxGeomRecordWriter writer(*out->file, manager, fbx6, version, versionText);
    body(writer);
    out->warnings = writer.GetWarningCount();
    out->file->FieldWriteBlockEnd();
    out->file->FieldWriteEnd();
    const auto& top = out->file->Sections().front().records;
    for (const FbxFieldRecord& r : top)
        if (r.name == "Geometry") out->records = &r.children;
    return out;
}

// The numbers of a record: the elements of its array values and its numeric single values, in order.
inline std::vector<double> Numbers(const FbxFieldRecord* record)
{
    std::vector<double> out;
    if (record == nullptr) return out;
    for (const FbxFieldValue& v : record->values) {
        if (!v.IsArray()) {
            if (v.type == 'D' || v.type == 'F') out.push_back(v.AsDouble());
            else if (v.IsNumber()) out.push_back(static_cast<double>(v.AsInt64()));
            continue;
        }
        std::vector<uint8_t> bytes;
        if (!FbxFieldArrayBytes(v, bytes, nullptr, "")) continue;
        for (uint32_t k = 0; k < v.count; ++k) {
            const uint8_t* at = bytes.data() + static_cast<size_t>(k) * FbxFieldTypeWidth(v.type);
            switch (v.type) {
            case 'i': {
                int32_t x;
                std::memcpy(&x, at, 4);
                out.push_back(x);
                break;
            }
            case 'l': {
                int64_t x;
                std::memcpy(&x, at, 8);
                out.push_back(static_cast<double>(x));
                break;
            }
            case 'f': {
                float x;
                std::memcpy(&x, at, 4);
                out.push_back(x);
                break;
            }
            case 'd': {
                double x;
                std::memcpy(&x, at, 8);
                out.push_back(x);
                break;
            }
            default:
                out.push_back(*at != 0 ? 1.0 : 0.0);
                break;
            }
        }
    }
    return out;
}

// The texts of a record's values.
inline std::vector<std::string> Texts(const FbxFieldRecord* record)
{
    std::vector<std::string> out;
    if (record == nullptr) return out;
    for (const FbxFieldValue& v : record->values)
        if (v.type == 'S') out.emplace_back(v.Text());
    return out;
}

// The form a number list was written in: one array value (FBX 7) or only single values (FBX 6).
inline bool ArrayForm(const FbxFieldRecord* record)
{
    return record != nullptr && record->values.size() == 1 && record->values[0].IsArray();
}
inline bool RunForm(const FbxFieldRecord* record)
{
    if (record == nullptr) return false;
    for (const FbxFieldValue& v : record->values)
        if (v.IsArray()) return false;
    return true;
}

class GeomEnv : public ::testing::Test {
protected:
    void SetUp() override
    {
        FbxInstallClassAllocators();
        manager = FbxManager::Create();
        ASSERT_NE(manager, nullptr);
        manager->GetMessageEmitter()->AddListener(&warnings);
    }
    void TearDown() override
    {
        manager->GetMessageEmitter()->RemoveListener(&warnings);
        manager->Destroy();
    }

    FbxManager* manager = nullptr;
    WarningCounter warnings;
};

} // namespace GeomTest
