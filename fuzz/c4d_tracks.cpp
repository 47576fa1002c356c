// Reads Cinema 4D animation tracks and custom data values given as bytes:
// a track list with its curves, keys and the keys' data (point-level
// frames among them), or a container of custom values (sky object lists,
// link lists, value lists, float64 arrays). What was read is written out
// again, copied and compared; keys are looked up by time.
//
// The first byte picks the file version and the reader; the rest is the
// file's body after a valid header.
#include "sdk/c4dfile/Element.h"
#include "sdk/c4dfile/GeContainer.h"
#include "sdk/c4dfile/HyperFile.h"
#include "sdk/c4dfile/Tracks.h"

#include <cstddef>
#include <cstdint>
#include <vector>

using namespace Tessarine::c4dfile;

namespace
{

std::vector<uint8_t> Header()
{
    MemoryBlock block;
    std::vector<uint8_t> bytes;
    {
        HyperFile file;
        if (file.OpenMemoryWrite(kHyperFileSceneIdent, block)) file.Close();
    }
    bytes = GetMemoryBlockBytes(block);
    ReleaseMemoryBlock(block);
    return bytes;
}

template <typename Write> void WriteBack(Write write)
{
    MemoryBlock block;
    {
        HyperFile file;
        if (file.OpenMemoryWrite(kHyperFileSceneIdent, block)) {
            write(file);
            file.Close();
        }
    }
    ReleaseMemoryBlock(block);
}

void VisitCurve(CCurve* curve)
{
    if (curve == nullptr) return;
    for (int32_t i = 0; i < curve->GetKeyCount(); ++i) {
        CKey* key = curve->GetKey(i);
        GeValue data;
        (void)key->GetParameter(ParameterId(10003), data);
        (void)curve->FindKeyIndex(key->GetTime());
    }
    (void)curve->FindKeyIndex(BaseTime(-1, 1));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    static const std::vector<uint8_t> header = Header();
    static const int32_t versions[] = {7400, 11000, 11600, 13000};
    std::vector<uint8_t> bytes = header;
    bytes.insert(bytes.end(), data + 1, data + size);

    HyperFile file;
    if (!file.OpenMemory(kHyperFileSceneIdent, bytes.data(), int64_t(bytes.size()))) return 0;
    file.SetFileVersion(versions[data[0] & 3]);
    if ((data[0] & 4) == 0) {
        RootCTrack list;
        list.ReadObject(&file, true);
        WriteBack([&](HyperFile& out) {
            out.WriteChunkStart(1000, 0);
            list.Write(&out);
            out.WriteChunkEnd();
        });
        RootCTrack copy;
        list.CopyWithTranslation(&copy, 0, nullptr);
        for (BaseList2D* e = copy.GetFirst(); e != nullptr; e = e->GetNext()) {
            auto* track = dynamic_cast<CTrack*>(e);
            if (track == nullptr) continue;
            (void)track->GetTimeTrack();
            for (int32_t kind = 1; kind <= 10; ++kind) VisitCurve(track->GetCurve(kind, false));
        }
    } else {
        GeContainer values;
        file.ReadContainer(values, true);
        WriteBack([&](HyperFile& out) { out.WriteContainer(values); });
        GeContainer copy(values);
        (void)copy.IsEqual(values);
    }
    return 0;
}
