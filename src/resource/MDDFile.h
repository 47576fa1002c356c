#pragma once
// Point caches: the position of every point of a mesh for every frame. MDD
// files (big-endian, as LightWave writes them) are read; the engine's own
// optimised form (".mddopt": fewer frames, half-precision positions) is read
// and written; a cache of a mesh made of rigid pieces turns into a chunk
// animation that keeps three reference points per piece and frame. The
// render pipeline's subclasses upload the data in CreateGPUData.

#include "core/math/Matrix44.h"
#include "core/system/RefCounter.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Tessarine::TessarineResource {

class ObjectLayer;

class MDDChunkAnimation : public Core::RefCounter {
public:
    ~MDDChunkAnimation() override = default;
    virtual bool CreateGPUData() { return true; }

    // False when the file cannot be read whole or its counts or chunk
    // numbers do not fit it.
    bool Load(const std::string& path);
    // True once the file is written whole.
    bool Save(const std::string& path) const;

    std::string m_name;
    int32_t m_numFrames = 0;
    int32_t m_numChunks = 0;
    int32_t m_numPoints = 0;
    std::vector<float> m_localPositions;     // 3 per point, in its chunk's rest frame
    std::vector<int32_t> m_chunkOfPoint;     // per point
    std::vector<float> m_referencePositions; // per frame and chunk: 3 points
    std::vector<float> m_frameTimes;
};

class MDDFile : public Core::RefCounter {
public:
    struct Frame {
        float m_time;
        const float* m_positions;
    };

    ~MDDFile() override = default;
    virtual bool CreateGPUData() { return true; }

    // ".mddopt" (any case) reads the optimised form, anything else an MDD
    // file. False when the file cannot be read, its counts are not positive
    // or the file is shorter than they say.
    bool Load(const std::string& path);
    bool LoadOptimised(const std::string& path);
    // False (with a log record) when the file cannot be made or written
    // whole.
    bool SaveOptimised(const std::string& path) const;
    // Drops frames that linear interpolation of their neighbours restores
    // within the tolerance; true when frames were dropped.
    bool Optimise(float tolerance);
    // The layer's point count must equal the cache's.
    void BuildChunkAnimation(MDDChunkAnimation& animation, const ObjectLayer& layer) const;

    const float* GetPositions(int32_t frame) const { return m_frames[size_t(frame)].m_positions; }

    std::string m_path;
    int32_t m_numFrames = 0;
    int32_t m_numPoints = 0;
    std::vector<Frame> m_frames;
    std::vector<float> m_positions; // frame-major, 3 per point

private:
    bool Read(const std::string& path, bool optimised);
    void SetFrames(const std::vector<float>& times);
};

// The frame of a chunk from its three reference points: rows l, m, n and
// the translation p0 (row-vector convention).
Core::Matrix44 ChunkFrame(const float p0[3], const float p1[3], const float p2[3]);

// Half precision: exact widening, and narrowing by truncation.
float HalfToFloat(uint16_t half);
uint16_t FloatToHalfTruncated(float value);

} // namespace Tessarine::TessarineResource
