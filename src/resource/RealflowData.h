#pragma once
// A RealFlow frame sequence turned into one track of timed positions per
// particle id, evaluated at any time with a smooth curve, and its cache file
// (".rfa").

#include "core/math/Vector3.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Tessarine::Core {
class Stream;
}

namespace Tessarine::TessarineResource {

class RealflowFrame;

struct RealflowKey {
    float m_position[3];
    float m_time;    // seconds
    int32_t m_valid; // 1 when the particle existed at that time
};
static_assert(sizeof(RealflowKey) == 20, "keys are stored as they are in the cache file");

struct RealflowTrack {
    RealflowKey* m_rawKeys = nullptr; // one per frame, in the raw key block
    RealflowKey* m_keys = nullptr;    // in the key block
    int32_t m_numKeys = 0;
};

class RealflowData {
public:
    static constexpr int32_t kCacheMagic = 987933;
    static constexpr int32_t kCacheVersion = 1;
    static constexpr float kFrameTime = 0.04f; // 25 frames per second
    // Ids outside 0..kMaxParticleId are skipped: the id table is indexed by
    // id and must not grow without bound.
    static constexpr int32_t kMaxParticleId = (1 << 24) - 1;

    void Init(const RealflowFrame& first, int32_t numFrames);
    void AddFrame(const RealflowFrame& frame, int32_t frameIndex);
    // The key block from the valid raw keys, track by track.
    void Compact();
    // The key block from the keys the spline optimiser keeps.
    void Optimise();
    // False (logged) when the file cannot be created or written whole.
    bool SaveCache(const std::string& path) const;
    // False for a wrong magic or version, and (logged) for counts the
    // stream cannot hold; a failed load leaves the data as it was.
    bool LoadCache(Core::Stream& stream);

    // The index of the key whose segment holds the time.
    static int32_t FindKey(const RealflowKey* keys, float time, int32_t lastIndex);
    // Linear in the first and last segments, Catmull-Rom between.
    static Core::Vector3 Evaluate(const RealflowKey* keys, int32_t numKeys, float time);

    int32_t GetNumTracks() const { return int32_t(m_tracks.size()); }

    int32_t m_nextTrackIndex = 0;
    int32_t m_numFrames = 0;
    std::vector<RealflowTrack> m_tracks;
    std::vector<RealflowKey> m_rawKeyBlock; // tracks x frames
    std::vector<RealflowKey> m_keyBlock;
    std::vector<int32_t> m_idToIndexLookupTable; // -1 for ids not seen
    int32_t m_lookupTableSize = -1;
    float m_latestKeyTime = 0.0f;

private:
    void PointTracks();
};

} // namespace Tessarine::TessarineResource
