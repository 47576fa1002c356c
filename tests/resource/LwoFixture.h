/*
 * Builds LWO2 files in memory and loads them through LoadLwo2 without a file on disk. MakeFile
 * wraps whatever chunks a callback writes in one FORM, and the chunk helpers each add one complete
 * chunk to the writer they are given. Read stores the bytes in a shared buffer and installs
 * ServeFile, which hands the reader a pointer into it. Surface tags go after the polygon list they
 * refer to.
 */
#pragma once
// Test support: small LightWave object files made with the engine's own LWO
// writer, served to the reader from memory.

#include "resource/lightwave/LwoBuilder.h"
#include "resource/lightwave/LwoObject.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace TessTest {

using namespace Tessarine::TessarineResource;

// The array type admits only literals of four characters plus the ending zero, so short ids carry
// a space, as in "RGB ".
constexpr uint32_t Id(const char (&text)[5]) { return MakeLwoId(text[0], text[1], text[2], text[3]); }

inline std::vector<uint8_t> g_lwoFile;

inline bool ServeFile(const char*, int32_t mode, uint8_t** data, uint64_t* size)
{
    // Other modes leave both outputs untouched and still succeed; the vector keeps ownership of
    // the bytes.
    if (mode == kLwoLoadFile) {
        *data = g_lwoFile.data();
        *size = g_lwoFile.size();
    }
    return true;
}

// A FORM/LWO2 file whose chunks the writer function adds.
inline std::vector<uint8_t> MakeFile(const std::function<void(LwoChunkWriter&)>& body)
{
    LwoChunkWriter w;
    w.BeginChunk(Id("FORM"));
    w.WriteU4(Id("LWO2"));
    // The callback must close every chunk it opens, or the EndChunk below closes that one instead
    // of FORM.
    body(w);
    w.EndChunk();
    return w.GetData();
}

inline std::unique_ptr<LwoObject> Read(std::vector<uint8_t> file, const std::string& path = "ship.lwo")
{
    g_lwoFile = std::move(file);
    SetLwoFileAccess(ServeFile);
    std::unique_ptr<LwoObject> object;
    // A failed load is recorded but does not stop the test, so callers check the pointer before
    // using it.
    EXPECT_TRUE(LoadLwo2(path, object));
    return object;
}

inline void Points(LwoChunkWriter& w, std::initializer_list<float> xyz)
{
    w.BeginChunk(Id("PNTS"));
    for (float v : xyz) w.WriteF4(v);
    w.EndChunk();
}

inline void Polygons(LwoChunkWriter& w, const char (&type)[5], std::initializer_list<std::vector<uint32_t>> polygons)
{
    w.BeginChunk(Id("POLS"));
    w.WriteU4(Id(type));
    for (const auto& polygon : polygons) {
        w.WriteU2(uint32_t(polygon.size()));
        for (uint32_t index : polygon) w.WriteVX(index);
    }
    w.EndChunk();
}

inline void Tags(LwoChunkWriter& w, std::initializer_list<const char*> tags)
{
    w.BeginChunk(Id("TAGS"));
    for (const char* tag : tags) w.WriteS0(tag);
    w.EndChunk();
}

// Each pair is a polygon's index within its own list, starting at 0 again for each list, and an
// index into the TAGS order.
inline void SurfaceTags(LwoChunkWriter& w, std::initializer_list<std::pair<uint32_t, uint32_t>> pairs)
{
    w.BeginChunk(Id("PTAG"));
    w.WriteU4(Id("SURF"));
    for (auto [polygon, tag] : pairs) {
        w.WriteVX(polygon);
        w.WriteU2(tag);
    }
    w.EndChunk();
}

inline void Layer(LwoChunkWriter& w, uint32_t number, const char* name)
{
    w.BeginChunk(Id("LAYR"));
    w.WriteU2(number);
    w.WriteU2(0);
    for (int k = 0; k < 3; ++k) w.WriteF4(0.5f);
    w.WriteS0(name);
    w.EndChunk();
}

// Square of four points, quad 0-1-2-3 in the z = 0 plane.
inline void Square(LwoChunkWriter& w) { Points(w, {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0}); }

inline void SubChunk(LwoChunkWriter& w, const char (&id)[5], const std::function<void(LwoChunkWriter&)>& data)
{
    // A subchunk header has a two-byte size, so the data is built in its own writer first and must
    // stay below 65536 bytes.
    LwoChunkWriter body;
    data(body);
    w.WriteU4(Id(id));
    w.WriteU2(uint32_t(body.GetData().size()));
    w.AppendBytes(body);
}

} // namespace TessTest
