// Photometric profiles: the seeded sphere integral (65,536 directions) of a
// 181 x 73 profile, and reading a document of 100 profile lights whose
// profile records come from files that did not store the integral, so that
// every light integrates its profile while the document is read.

#include "sdk/c4dfile/BaseDocument.h"
#include "sdk/c4dfile/BaseObject.h"
#include "sdk/c4dfile/BufferedFile.h"
#include "sdk/c4dfile/ElementTypes.h"
#include "sdk/c4dfile/HyperFile.h"
#include "sdk/c4dfile/IESLight.h"
#include "sdk/c4dfile/LightObjectData.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

using namespace Tessarine::c4dfile;

namespace
{

// Times the integration of a light profile alone and as part of reading a document. MakeProfile
// computes the same synthetic profile for both benchmarks. OldLightsFile writes it into a document
// through WriteVersion2, which it installs as the profile writer for that time only, and then puts
// the former services back so that the reading runs with them. The installed services are shared
// state, so the order of install, write and restore matters.
constexpr int32_t kLights = 100;

// 181 vertical angles (every degree of 0..180) by 73 horizontal ones (every
// 5 degrees of 0..360): a wide, slightly asymmetric beam.
IESLight* MakeProfile()
{
    // The caller owns the profile and deletes it. AllocateArrays comes first because the loops
    // below write straight into the arrays.
    auto* profile = new IESLight;
    profile->AllocateArrays(181, 73);
    for (int32_t v = 0; v < 181; ++v) profile->verticalAngles[v] = v;
    for (int32_t h = 0; h < 73; ++h) profile->horizontalAngles[h] = h * 5.0;
    for (int32_t h = 0; h < 73; ++h)
        for (int32_t v = 0; v < 181; ++v) {
            // Dividing by 360 rather than 180 takes the cosine of half the angle: 1 at 0 degrees,
            // 0 at 180, and its square is 0.5 at 90.
            const double beam = std::cos(v * M_PI / 360.0);
            // Each horizontal angle has a run of 181 consecutive values: v = 90, h = 2 is entry
            // 452. The last factor goes from 1.2 at 0 degrees to 0.8 at 180, so entry 0 is 1200.
            profile->values[v + 181 * h] = 1000.0 * beam * beam * (1.0 + 0.2 * std::cos(h * 5.0 * M_PI / 180.0));
        }
    return profile;
}

// The profile record of files before the integral was stored: version 2,
// numbers as tag-20 doubles.
bool WriteVersion2(const IESLight& profile, HyperFile& file)
{
    // Writes the tag byte and then the eight bytes of the double, most significant first, whatever
    // the byte order of the machine. 1.0 has the bits 0x3FF0000000000000 and gives 20, 0x3F, 0xF0
    // and six zeros.
    auto putDouble = [&](double value) {
        uint64_t bits = 0;
        std::memcpy(&bits, &value, 8);
        uint8_t bytes[9] = {20};
        for (int i = 0; i < 8; ++i) bytes[1 + i] = uint8_t(bits >> (56 - 8 * i));
        file.WriteChunkData(bytes, 9);
    };
    file.WriteInt32(2);
    file.WriteInt32(profile.format);
    file.WriteInt32(profile.tilt);
    putDouble(profile.maxValue);
    // The counts precede the arrays they size, so that a reader can know how many numbers follow.
    // For 181 x 73 that is 254 angles and 13,213 values; with maxValue, 13,468 doubles of 9 bytes,
    // or 121,212 bytes.
    file.WriteInt32(profile.verticalCount);
    file.WriteInt32(profile.horizontalCount);
    for (int32_t i = 0; i < profile.verticalCount; ++i) putDouble(profile.verticalAngles[i]);
    for (int32_t i = 0; i < profile.horizontalCount; ++i) putDouble(profile.horizontalAngles[i]);
    for (int32_t i = 0; i < profile.verticalCount * profile.horizontalCount; ++i) putDouble(profile.values[i]);
    file.WriteString(profile.manufacturer);
    file.WriteString(profile.luminaireCatalog);
    file.WriteString(profile.luminaire);
    file.WriteString(profile.lampCatalog);
    file.WriteString(profile.lamp);
    file.WriteInt32(profile.shape);
    // The record ends without the profile's total, which leaves the integral to whoever reads it.
    return file.WriteVector(profile.dimensions);
}

const std::vector<uint8_t>& OldLightsFile()
{
    static const std::vector<uint8_t> bytes = [] {
        // Comes before GetLightServices, so that the set saved in current, and put back at the
        // end, is the one with the profile services in it.
        InstallLightProfileServices();
        const LightServices current = GetLightServices();
        LightServices old;
        // Only the writer is set; the other members keep what LightServices starts with while the
        // document is made and written.
        old.writeProfile = WriteVersion2;
        InstallLightServices(old);
        IESLight* profile = MakeProfile();
        std::vector<uint8_t> result;
        {
            // This scope ends the document's life before the profile is deleted and the services
            // are switched back.
            BaseDocument document;
            for (int32_t i = 0; i < kLights; ++i) {
                BaseObject* light = AllocObject(5102);
                document.GetObjects()->InsertLast(light);
                ApplyIesProfile(light, profile, nullptr);
            }
            MemoryBlock block;
            block.flags = MemoryBlockWrite;
            if (WriteDocumentToMemory(document, block)) {
                result = GetMemoryBlockBytes(block);
            }
            ReleaseMemoryBlock(block);
        }
        delete profile;
        InstallLightServices(current);
        return result;
    }();
    return bytes;
}

void IesUpdateTotals(benchmark::State& state)
{
    IESLight* profile = MakeProfile();
    for (auto _ : state) {
        profile->UpdateTotals();
        benchmark::DoNotOptimize(profile->total);
    }
    // Puts the integral's value beside its time, where a change in the result shows.
    state.counters["total"] = profile->total;
    delete profile;
}
BENCHMARK(IesUpdateTotals)->Unit(benchmark::kMillisecond);

void IesOldLightsDocumentRead(benchmark::State& state)
{
    const std::vector<uint8_t>& file = OldLightsFile();
    for (auto _ : state) {
        // Each pass reads into a new document, whose destruction at the end of the pass is timed
        // too.
        BaseDocument document;
        int32_t error = 0;
        if (!ReadDocumentFromMemory(document, file.data(), int64_t(file.size()), &error)) {
            state.SkipWithError(("read failed: " + std::to_string(error)).c_str());
            break;
        }
        int32_t withProfile = 0;
        for (BaseList2D* object = document.GetFirstObject(); object; object = object->GetNext()) {
            // The static casts check nothing at run time. They rest on OldLightsFile inserting
            // only objects of type 5102, all at top level, which is also why walking the siblings
            // is enough.
            auto* light = static_cast<LightObjectData*>(static_cast<BaseObject*>(object)->GetNodeData());
            // The record holds no total, so a positive one shows that the integral was computed
            // during the read.
            if (light && light->GetIesProfile() && light->GetIesProfile()->total > 0.0) ++withProfile;
        }
        if (withProfile != kLights) {
            state.SkipWithError(("lights with a profile: " + std::to_string(withProfile)).c_str());
            break;
        }
    }
    state.counters["lights"] = kLights;
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(file.size()));
}
BENCHMARK(IesOldLightsDocumentRead)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
