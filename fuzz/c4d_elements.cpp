// Reads Cinema 4D element records given as bytes: object and material
// lists through the default host, selections in their three record forms,
// segment stores and parameter ids. What was read is written out again
// and copied, so links joined by a file are copied and resolved too; the
// weights of weight tags are looked up.
//
// The first byte picks the file version and the reader; the rest is the
// file's body after a valid header.
#include "sdk/c4dfile/BaseSelect.h"
#include "sdk/c4dfile/Element.h"
#include "sdk/c4dfile/ElementTypes.h"
#include "sdk/c4dfile/GeFilename.h"
#include "sdk/c4dfile/Host.h"
#include "sdk/c4dfile/HyperFile.h"
#include "sdk/c4dfile/ParameterId.h"
#include "sdk/c4dfile/SceneElements.h"
#include "sdk/c4dfile/SelectionSegmentRecord.h"
#include "sdk/c4dfile/Tags.h"
#include "sdk/c4dfile/WeightTagData.h"

#include <cstddef>
#include <cstdint>
#include <memory>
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

void WriteBack(PrivateChunk& chunk)
{
    MemoryBlock block;
    {
        HyperFile file;
        if (file.OpenMemoryWrite(kHyperFileSceneIdent, block)) {
            file.WriteChunkStart(1000, 0);
            chunk.Write(&file);
            file.WriteChunkEnd();
            file.Close();
        }
    }
    ReleaseMemoryBlock(block);
}

template <typename List>
void ReadList(HyperFile& file, List* list, List* copy)
{
    if (list == nullptr || copy == nullptr) return;
    list->ReadObject(&file, true);
    WriteBack(*list);
    list->CopyWithTranslation(copy, 0, nullptr);
    for (BaseList2D* e = copy->GetFirst(); e != nullptr; e = e->GetNext()) {
        (void)e->GetAuxLinkTarget();
        (void)e->GetUniqueIDCount();
        (void)e->TestNodeBit(-1);
    }
}

// Looks up weights of every weight tag of the list's objects (and their
// children), around and inside the stored ranges.
void ProbeWeights(BaseObject* object, int32_t depth)
{
    for (; object != nullptr && depth < 64; object = object->GetNextObject()) {
        for (BaseList2D* tag = object->GetFirstTag(); tag != nullptr; tag = tag->GetNext()) {
            auto* data = dynamic_cast<WeightTagData*>(static_cast<BaseTag*>(tag)->GetTagData());
            if (data == nullptr) continue;
            for (int32_t joint = 0; joint < data->GetJointCount(); ++joint) {
                (void)data->GetJointObject(joint);
                const WeightMap& map = data->GetJoints()[joint].weights;
                for (int32_t i = 0; i < map.GetRangeCount() && i < 64; ++i) {
                    for (int32_t p = map.GetRanges()[i].first - 1; p <= map.GetRanges()[i].last + 1 &&
                                                                     p < map.GetRanges()[i].first + 64;
                         ++p)
                        (void)data->GetWeight(joint, p);
                }
            }
        }
        ProbeWeights(object->GetDown(), depth + 1);
    }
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
    switch ((data[0] >> 2) % 5) {
    case 0: {
        std::unique_ptr<RootObject> list(GetHost().NewRootObject());
        std::unique_ptr<RootObject> copy(GetHost().NewRootObject());
        ReadList(file, list.get(), copy.get());
        if (list != nullptr) ProbeWeights(list->GetFirstObject(), 0);
        break;
    }
    case 1: {
        std::unique_ptr<RootMaterial> list(GetHost().NewRootMaterial());
        std::unique_ptr<RootMaterial> copy(GetHost().NewRootMaterial());
        ReadList(file, list.get(), copy.get());
        break;
    }
    case 2: {
        BaseSelect select;
        select.ReadRangeList(file);
        select.ReadInt32ArrayForm(file);
        int32_t tag = 0, id = 0, level = 0;
        if (file.ReadValueTag(tag) && tag == HF_TAG_CHUNK_START && file.ReadChunkHeader(id, level))
            select.Read(&file, id, level);
        for (int32_t i = -2; i < 64; ++i) select.Select(i * 3 % 50);
        (void)select.GetCount();
        break;
    }
    case 3: {
        SelectionSegmentRecord record;
        if (record.Read(file)) {
            for (int32_t i = -1; i <= record.m_cachedIndex + 40 && i < 100000; ++i) (void)record.Test(i);
        }
        break;
    }
    default: {
        ParameterId id;
        id.Read(file);
        (void)id.GetLevel(-1);
        (void)id.GetDepth();
        break;
    }
    }
    return 0;
}
