// Reads bytes as an Alembic archive in the Ogawa layout, from memory: the
// container and its object and property headers (loops and nesting
// refused), every stored sample of every property, and the reader core's
// listing and channel reads. Counts from the file drive no loop here beyond
// the stored slots, and the sample bytes read per input are capped, since a
// small file may reference one large block from many slots.
#include "sdk/fbx/alembic/AlembicArchive.h"
#include "sdk/fbx/alembic/FbxAlembicReaderCore.h"
#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/scene/FbxScene.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using namespace Tessarine::fbx;

constexpr uint64_t kReadBudget = 64ull << 20;

void ReadProperties(const AlembicProperty& compound, uint64_t& budget)
{
    for (size_t i = 0; i < compound.GetPropertyCount() && budget > 0; ++i) {
        const AlembicProperty& p = *compound.GetProperty(i);
        if (p.IsCompound()) {
            ReadProperties(p, budget);
            continue;
        }
        for (uint64_t slot = 0; slot < p.GetSlotCount() && budget > 0; ++slot) {
            uint64_t index = slot == 0 ? 0 : p.GetFirstChanged() + slot - 1;
            AlembicSample sample;
            if (!p.ReadSample(uint32_t(index), sample)) continue;
            uint64_t size = sample.GetBytes().size() + 16;
            budget = size < budget ? budget - size : 0;
            std::vector<double> values;
            std::vector<std::string> strings;
            sample.GetDoubles(values);
            sample.GetStrings(strings);
        }
        p.GetNearestIndex(1.0);
    }
}

void ReadObjects(const AlembicObject& object, uint64_t& budget)
{
    ReadProperties(object.GetProperties(), budget);
    for (size_t i = 0; i < object.GetChildCount() && budget > 0; ++i) ReadObjects(*object.GetChild(i), budget);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    uint64_t budget = kReadBudget;
    {
        AlembicArchive archive;
        if (archive.OpenMemory(data, size)) {
            double start, end;
            archive.GetTimeRange(start, end);
            ReadObjects(archive.GetTop(), budget);
        }
    }
    FbxAlembicReaderCore core;
    if (!core.OpenMemory(data, size, "fuzz.abc")) return 0;
    std::vector<float> buffer;
    for (int o = 0; o < core.GetObjectCount() && budget > 0; ++o) {
        const AlembicObject& object = *core.GetObject(o);
        FbxAlembicReaderCore::ObjectIsAnimated(object);
        const std::vector<FbxAlembicChannelInfo>& channels = *core.GetChannels(o);
        for (const FbxAlembicChannelInfo& info : channels) {
            int channel = -1;
            if (!core.FindChannel((object.GetFullName() + "[" + info.name + "]").c_str(), channel)) continue;
            FbxTickTime start, end;
            core.GetChannelTimeRange(channel, start, end);
            int points = core.GetChannelPointCount(channel);
            int samples = core.GetChannelSampleCount(channel);
            buffer.assign(size_t(points) * 3, 0.0f);
            // A few times across the range: every read costs a whole sample.
            for (int s = 0; s < samples && s < 8 && budget > 0; ++s) {
                double span = double(end.Get()) - double(start.Get());
                FbxTickTime at(start.Get() + int64_t(span / 8.0 * s));
                core.ReadChannelSample(channel, buffer.data(), points, at);
                uint64_t cost = uint64_t(points) * 12 + 16;
                budget = cost < budget ? budget - cost : 0;
            }
        }
    }
    // The scene import walk over whatever the archive lists, into a scene of its own manager.
    FbxManager* manager = FbxManager::Create();
    core.ReadScene(FbxScene::Create(manager, "fuzz"));
    manager->Destroy();
    return 0;
}
