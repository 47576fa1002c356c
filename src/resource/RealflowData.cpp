/*
 * Collects particle positions frame by frame into raw keys, reduces them to the keys that are
 * evaluated, and stores those in a cache. Init sets the frame count and adds the first frame,
 * AddFrame fills in further ones, then Compact or Optimise builds the key block that SaveCache
 * writes. LoadCache fills that block directly and drops the raw keys, which Compact and Optimise
 * read. Tracks hold bare pointers into the two blocks, so whatever resizes a block must set them
 * again. FindKey and Evaluate are static and work on a key array sorted by time.
 */
#include "resource/RealflowData.h"

#include "core/math/SplineOptimiser.h"
#include "core/system/FileStream.h"
#include "core/system/LogMessage.h"
#include "resource/RealflowFrame.h"
#include "resource/RecordIo.h"

#include <algorithm>
#include <cstring>

namespace Tessarine::TessarineResource {

namespace {

const char* const kRealflowDataSource = "RealflowData";

bool ValidId(int32_t id) { return id >= 0 && id <= RealflowData::kMaxParticleId; }

} // namespace

// Track i starts at key i * m_numFrames: with 10 frames, track 3 starts at key 30. This must run
// after a resize of the raw block, which may move its storage.
void RealflowData::PointTracks()
{
    for (size_t i = 0; i < m_tracks.size(); ++i) {
        m_tracks[i].m_rawKeys =
                m_rawKeyBlock.empty() ? nullptr : m_rawKeyBlock.data() + i * size_t(std::max(m_numFrames, 0));
    }
}

void RealflowData::Init(const RealflowFrame& first, int32_t numFrames)
{
    // At least one frame, so that index 0 is in range for the call below.
    m_numFrames = std::max(numFrames, 1);
    AddFrame(first, 0);
}

void RealflowData::AddFrame(const RealflowFrame& frame, int32_t f)
{
    if (f < 0 || f >= m_numFrames) {
        TESS_LOG(2, kRealflowDataSource, "frame < m_numFrames") << "frame " << f << " of " << m_numFrames;
        // The frame is not dropped but takes the place of frame 0.
        f = 0;
    }
    if (m_numFrames <= 0) return;

    int32_t largest = -1, skipped = 0;
    for (int32_t i = 0; i < frame.m_numParticles; ++i) {
        const int32_t id = frame.m_particles[size_t(i)].m_id;
        if (ValidId(id)) largest = std::max(largest, id);
        else ++skipped;
    }
    if (skipped)
        TESS_LOG(1, kRealflowDataSource, "") << skipped << " particles with ids outside 0.." << kMaxParticleId << " skipped";
    // The table only grows here and new slots hold -1, so track indices given earlier stay valid.
    if (largest + 1 > int32_t(m_idToIndexLookupTable.size())) m_idToIndexLookupTable.resize(size_t(largest) + 1, -1);
    m_lookupTableSize = int32_t(m_idToIndexLookupTable.size());

    const int32_t oldCount = GetNumTracks();
    for (int32_t i = 0; i < frame.m_numParticles; ++i) {
        const int32_t id = frame.m_particles[size_t(i)].m_id;
        // Indices follow the order in which ids first appear: ids 7, 3, 7 on an empty table give
        // tracks 0 and 1, the second 7 finding track 0 already there.
        if (ValidId(id) && m_idToIndexLookupTable[size_t(id)] == -1)
            m_idToIndexLookupTable[size_t(id)] = m_nextTrackIndex++;
    }
    if (m_nextTrackIndex != oldCount) {
        // New tracks: absent for the frames before this one.
        m_tracks.resize(size_t(m_nextTrackIndex));
        // The number of frames per track is fixed, so the old tracks' keys keep their offsets and
        // the new tracks are appended.
        m_rawKeyBlock.resize(size_t(m_nextTrackIndex) * size_t(m_numFrames));
        for (int32_t t = oldCount; t < m_nextTrackIndex; ++t)
            for (int32_t k = 0; k < m_numFrames; ++k) {
                RealflowKey& key = m_rawKeyBlock[size_t(t) * size_t(m_numFrames) + size_t(k)];
                key = RealflowKey{{0.0f, 0.0f, 0.0f}, float(k) * kFrameTime, 0};
            }
        PointTracks();
    }
    // Every track starts this frame as absent, and the loop below marks those that have a
    // particle. Adding the same frame again therefore leaves no stale key valid.
    for (RealflowTrack& track : m_tracks) {
        track.m_rawKeys[f].m_valid = 0;
        track.m_rawKeys[f].m_time = float(f) * kFrameTime;
    }
    for (int32_t i = 0; i < frame.m_numParticles; ++i) {
        const RealflowParticle& p = frame.m_particles[size_t(i)];
        if (!ValidId(p.m_id)) continue;
        RealflowKey& key = m_tracks[size_t(m_idToIndexLookupTable[size_t(p.m_id)])].m_rawKeys[f];
        // When an id occurs twice in one frame, the later particle's position stays.
        std::memcpy(key.m_position, p.m_position, 12);
        key.m_valid = 1;
    }
}

// Each track keeps a stretch of m_numFrames keys with its valid ones packed to the front: frames 0
// and 2 of 3 give two keys, at 0 and 0.08 s. The block gets its full size before pointers into it
// are taken, so they hold.
void RealflowData::Compact()
{
    m_keyBlock.assign(m_tracks.size() * size_t(m_numFrames), RealflowKey{});
    m_latestKeyTime = 0.0f;
    for (size_t t = 0; t < m_tracks.size(); ++t) {
        RealflowTrack& track = m_tracks[t];
        track.m_keys = m_keyBlock.data() + t * size_t(m_numFrames);
        track.m_numKeys = 0;
        for (int32_t f = 0; f < m_numFrames; ++f) {
            const RealflowKey& raw = track.m_rawKeys[f];
            if (!raw.m_valid) continue;
            track.m_keys[track.m_numKeys++] = raw;
            m_latestKeyTime = std::max(m_latestKeyTime, raw.m_time);
        }
    }
}

void RealflowData::Optimise()
{
    m_keyBlock.assign(m_tracks.size() * size_t(m_numFrames), RealflowKey{});
    m_latestKeyTime = 0.0f;
    size_t next = 0;
    for (RealflowTrack& track : m_tracks) {
        Core::SplineOptimiser optimiser;
        for (int32_t f = 0; f < m_numFrames; ++f) {
            const RealflowKey& raw = track.m_rawKeys[f];
            if (!raw.m_valid) continue;
            Core::SplineOptimiser::Key key;
            key.m_position = Core::Vector3(raw.m_position[0], raw.m_position[1], raw.m_position[2]);
            key.m_time = float(f) * kFrameTime;
            optimiser.m_keys.PushBack(key);
        }
        optimiser.Optimise(1000, 0.2f);
        // Tracks lie end to end here, unlike in Compact, so a track starts at the running count of
        // kept keys and not at a multiple of m_numFrames.
        track.m_keys = m_keyBlock.data() + next;
        track.m_numKeys = optimiser.m_keys.GetCount();
        for (const Core::SplineOptimiser::Key& kept : optimiser.m_keys) {
            m_keyBlock[next++] = RealflowKey{{kept.m_position.x, kept.m_position.y, kept.m_position.z}, kept.m_time, 1};
            m_latestKeyTime = std::max(m_latestKeyTime, kept.m_time);
        }
    }
}

// The layout is magic, version, track count and frame count, then for each track its key count and
// its keys. Raw keys are not written, so Compact or Optimise has to run after the last AddFrame.
bool RealflowData::SaveCache(const std::string& path) const
{
    Core::FileStream file;
    if (!file.Create(path, true, false)) {
        TESS_LOG(1, kRealflowDataSource, "") << "unable to create RealFlow cache: " << path;
        return false;
    }
    RecordWriter writer(file);
    writer.WriteInt(kCacheMagic);
    writer.WriteInt(kCacheVersion);
    writer.WriteInt(GetNumTracks());
    writer.WriteInt(m_numFrames);
    for (const RealflowTrack& track : m_tracks) {
        writer.WriteInt(track.m_numKeys);
        writer.Write(track.m_keys, uint64_t(track.m_numKeys) * sizeof(RealflowKey));
    }
    file.Close();
    if (!writer.IsGood()) {
        TESS_LOG(1, kRealflowDataSource, "") << "unable to write RealFlow cache: " << path;
        return false;
    }
    return true;
}

// Works in two passes: the first checks the key counts and adds them up, the second fills one
// block of that size. Local vectors take the data until the last read is done. The stream must be
// able to seek.
bool RealflowData::LoadCache(Core::Stream& stream)
{
    RecordReader reader(stream);
    int32_t header[4];
    if (!reader.Read(header, sizeof(header)) || header[0] != kCacheMagic || header[1] != kCacheVersion) return false;
    const int32_t numTracks = header[2], numFrames = header[3];
    // Every track holds at least its key count.
    if (numTracks < 0 || numFrames < 0 || !reader.CanHold(uint64_t(numTracks), 4)) {
        TESS_LOG(1, kRealflowDataSource, "") << "RealFlow cache with " << numTracks << " tracks of " << numFrames
                                 << " frames refused";
        return false;
    }
    const uint64_t start = stream.Tell();
    uint64_t total = 0;
    for (int32_t t = 0; t < numTracks; ++t) {
        int32_t count;
        // Checked before seeking past the keys, so that the total, and with it the allocation
        // below, stays within what the stream holds.
        if (!reader.ReadInt(count) || count < 0 || !reader.CanHold(uint64_t(count), sizeof(RealflowKey))) {
            TESS_LOG(1, kRealflowDataSource, "") << "RealFlow cache track " << t << " holds fewer keys than it claims";
            return false;
        }
        stream.Seek(int64_t(count) * int64_t(sizeof(RealflowKey)), Core::Stream::SeekCurrent);
        total += uint64_t(count);
    }
    stream.Seek(int64_t(start), Core::Stream::SeekSet);

    std::vector<RealflowTrack> tracks(static_cast<size_t>(numTracks));
    std::vector<RealflowKey> keys(static_cast<size_t>(total));
    float latest = 0.0f;
    size_t next = 0;
    for (RealflowTrack& track : tracks) {
        int32_t count = 0;
        reader.ReadInt(count);
        track.m_keys = keys.data() + next;
        track.m_numKeys = count;
        if (!reader.Read(track.m_keys, uint64_t(count) * sizeof(RealflowKey))) return false;
        for (int32_t k = 0; k < count; ++k) latest = std::max(latest, track.m_keys[k].m_time);
        next += size_t(count);
    }
    // Moving a vector hands over its storage, so the m_keys pointers set above now point into
    // m_keyBlock.
    m_tracks = std::move(tracks);
    m_keyBlock = std::move(keys);
    m_rawKeyBlock.clear();
    // The cache holds no particle ids, so there is nothing to rebuild this table from.
    m_idToIndexLookupTable.clear();
    m_lookupTableSize = -1;
    m_numFrames = numFrames;
    m_nextTrackIndex = numTracks;
    m_latestKeyTime = latest;
    return true;
}

// Bisects until at most three segments are left, then scans them. With keys 0.04 s apart, h = 10
// and time 0.3, lo goes 0, 5, 7 and the scan returns 7, the segment from 0.28 to 0.32. A time
// before the first key gives 0, one at or after the last gives h.
int32_t RealflowData::FindKey(const RealflowKey* keys, float time, int32_t h)
{
    if (h <= 0 || time < keys[0].m_time) return 0;
    int32_t lo = 0;
    while (h - lo > 3) {
        const int32_t mid = (lo + h) / 2;
        if (time == keys[mid].m_time) return mid;
        if (time > keys[mid].m_time) lo = mid;
        else h = mid;
    }
    if (lo == h) return h;
    if (time < keys[lo].m_time) TESS_LOG(2, kRealflowDataSource, "time >= keys[k0].m_time");
    if (time > keys[h].m_time) TESS_LOG(2, kRealflowDataSource, "time <= keys[k1].m_time");
    for (int32_t i = lo; i < h; ++i)
        if (keys[i].m_time <= time && keys[i + 1].m_time > time) return i;
    return h;
}

Core::Vector3 RealflowData::Evaluate(const RealflowKey* keys, int32_t n, float time)
{
    auto at = [&](int32_t i) {
        return Core::Vector3(keys[i].m_position[0], keys[i].m_position[1], keys[i].m_position[2]);
    };
    if (n <= 0) return Core::Vector3();
    // Outside the keys the end positions hold; nothing is extrapolated.
    if (time <= keys[0].m_time) return at(0);
    if (time >= keys[n - 1].m_time) return at(n - 1);
    const int32_t c = FindKey(keys, time, n - 1);
    if (c >= n - 1) return at(n - 1);
    const float u = (time - keys[c].m_time) / (keys[c + 1].m_time - keys[c].m_time);
    // The cubic below reads keys c - 1 and c + 2, one of which is lacking in an end segment.
    if (c == 0 || c + 1 >= n - 1) return at(c) * (1.0f - u) + at(c + 1) * u;
    // The four weights sum to 1; at u = 0.5 they are -0.0625, 0.5625, 0.5625 and -0.0625. They
    // depend on u alone, so uneven key spacing does not enter them.
    const float u2 = u * u, u3 = u2 * u;
    return at(c - 1) * (u2 - 0.5f * u3 - 0.5f * u) + at(c) * (1.5f * u3 - 2.5f * u2 + 1.0f)
           + at(c + 1) * (2.0f * u2 - 1.5f * u3 + 0.5f * u) + at(c + 2) * (0.5f * u3 - 0.5f * u2);
}

} // namespace Tessarine::TessarineResource
