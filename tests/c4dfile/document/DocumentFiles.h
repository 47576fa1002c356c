#pragma once
// Test helper: documents to and from bytes, a fixed writer clock and raw
// document files of any record level.

#include "sdk/c4dfile/BaseDocument.h"
#include "sdk/c4dfile/BufferedFile.h"
#include "sdk/c4dfile/GeFilename.h"
#include "sdk/c4dfile/HyperFile.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace C4DDocumentTest
{

using namespace Tessarine::c4dfile;
using Bytes = std::vector<uint8_t>;

inline Bytes Collect(MemoryBlock& block)
{
    Bytes bytes = GetMemoryBlockBytes(block);
    ReleaseMemoryBlock(block);
    return bytes;
}

// A scene file written by a function (empty when the file has an error).
inline Bytes WriteScene(const std::function<void(HyperFile&)>& body)
{
    MemoryBlock block;
    bool ok = false;
    {
        HyperFile file;
        if (file.OpenMemoryWrite(kHyperFileSceneIdent, block)) {
            body(file);
            ok = file.GetError() == 0;
            file.Close();
        }
    }
    Bytes bytes = Collect(block);
    return ok ? bytes : Bytes();
}

inline Bytes SaveDocument(BaseDocument& document)
{
    MemoryBlock block;
    const bool ok = WriteDocumentToMemory(document, block);
    Bytes bytes = Collect(block);
    return ok ? bytes : Bytes();
}

inline bool LoadDocument(BaseDocument& document, const Bytes& bytes, int32_t* error = nullptr)
{
    return ReadDocumentFromMemory(document, bytes.data(), int64_t(bytes.size()), error);
}

// 2026-03-01 10:30:00 UTC for every stamp while it lives.
struct FixedClockScope
{
    static bool Now(DateTimeValue& utc)
    {
        utc = DateTimeValue{2026, 3, 1, 10, 30, 0};
        return true;
    }
    FixedClockScope() { SetDocumentClock(&Now); }
    ~FixedClockScope() { SetDocumentClock(nullptr); }
};

// One GUID for every element made while it lives, so that the scratch
// element of the document record writes the same bytes every time.
struct FixedGuidScope
{
    static void Same(uint8_t guid[16])
    {
        for (int i = 0; i < 16; ++i) guid[i] = uint8_t(0x5A + i);
    }
    FixedGuidScope() { SetGuidGenerator(&Same); }
    ~FixedGuidScope() { SetGuidGenerator(nullptr); }
};

// Values of a document record written by hand at any level.
struct RecordValues
{
    int32_t mode = 11;
    int32_t tool = 200000088;
    int32_t laterTool = 200000088; // level 8
    int32_t storedValue = 7;       // level 9
    int32_t lastFlag = 1;          // level 12
};

// A whole document chunk: header (version, level 0) and the record.
inline Bytes DocumentWithRecord(int32_t level, const RecordValues& values, int32_t version = 14034)
{
    return WriteScene([&](HyperFile& file) {
        file.WriteChunkStart(110059, 0);
        file.WriteChunkStart(110024, 0);
        file.WriteInt32(version);
        file.WriteChunkEnd();
        file.WriteChunkStart(110059, level);
        file.WriteTime(BaseTime(5.0, 1.0));
        file.WriteInt32(values.mode);
        file.WriteInt32(values.tool);
        for (int i = 0; i < 16; ++i) file.WriteBool(i % 4 == 3 ? 1 : 0); // tool axes, inverted defaults
        for (int i = 0; i < 16; ++i) file.WriteBool(1);
        file.WriteFilename(GeFilename());
        file.WriteBool(1);
        file.WriteInt32(99);
        file.WriteFilename(GeFilename());
        file.WriteInt32(99);
        GeContainer settings;
        for (int i = 0; i < 6; ++i) {
            settings.SetInt32(777, 100 + i);
            file.WriteContainer(settings);
        }
        if (level >= 1) file.WriteContainer(GeContainer());
        if (level >= 2)
            for (int i = 0; i < 3; ++i) file.WriteVector(GeVector(1, 2, 3));
        if (level >= 3) {
            BaseList2D scratch;
            file.WriteElementChunk(&scratch, 0);
        }
        if (level >= 4) {
            file.WriteBool(1);
            file.WriteInt32(3);
            file.WriteInt32(4);
            file.WriteReal(0.25);
            file.WriteReal(0.75);
            file.WriteBool(1);
            file.WriteBool(1);
        }
        if (level >= 5) file.WriteInt32(5);
        if (level >= 6) file.WriteBool(1);
        if (level >= 7) {
            settings.SetInt32(777, 106);
            file.WriteContainer(settings);
        }
        if (level >= 8) file.WriteInt32(values.laterTool);
        if (level >= 9) {
            file.WriteInt32(values.storedValue);
            for (int i = 0; i < 11; ++i) file.WriteBool(1);
        }
        if (level == 10) file.WriteInt32(12345);
        if (level >= 12) file.WriteBool(values.lastFlag);
        file.WriteChunkEnd();
        file.WriteChunkEnd();
    });
}

// A base element record (chunk 110050) of level 2, the form every file
// version reads alike.
inline void WriteOldBaseRecord(HyperFile& file, int32_t bits, const GeContainer& data)
{
    file.WriteChunkStart(110050, 2);
    file.WriteInt32(bits);
    file.WriteInt32(0);
    file.WriteContainer(data);
    file.WriteUInt8(0);
    file.WriteString(GeString());
    file.WriteInt32(0);
    file.WriteInt32(0);
    file.WriteChunkEnd();
}

// The body of render settings holding `data` and one video post (plug-in
// id 7) whose element bits are 0x10, with level-2 base records.
inline void WriteOldRenderSettings(HyperFile& file, const GeContainer& data)
{
    WriteOldBaseRecord(file, 0, data);
    file.WriteChunkStart(110130, 0);
    file.WriteChunkStart(110100, 0);
    file.WriteChunkStart(110066, 0);
    WriteOldBaseRecord(file, 0x10, GeContainer());
    file.WriteChunkStart(110064, 0);
    file.WriteInt32(7);
    file.WriteInt32(0);
    file.WriteString(GeString());
    file.WriteChunkEnd();
    file.WriteChunkEnd();
    file.WriteChunkEnd();
    file.WriteChunkEnd();
}

} // namespace C4DDocumentTest
