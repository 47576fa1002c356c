/*
 * Reads, thins and writes point caches, and reduces a cache of rigid pieces to a chunk animation.
 * A file is taken into memory whole and its counts are checked against its size before the arrays
 * are sized and decoded; a successful decode ends in CreateGPUData, whose result the load returns.
 * A cache keeps all positions in one frame-major array that the frame entries point into, so they
 * hold only while that array keeps its storage and stride. BuildChunkAnimation needs a loaded
 * cache and a layer with the same points, and ChunkFrame defines the space of its local positions.
 */
#include "resource/MDDFile.h"

#include "core/system/FileStream.h"
#include "core/system/LogMessage.h"
#include "core/system/StringUtils.h"
#include "resource/ObjectLayer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <array>
#include <deque>
#include <memory>

namespace Tessarine::TessarineResource {

namespace {
const char* const kMDDFileSource = "MDDFile";

// A short read fails just like a file that will not open, so the loaders do not decode a partly
// filled buffer.
bool ReadWhole(const std::string& path, std::vector<uint8_t>& bytes)
{
    Core::FileStream file;
    if (!file.Open(path, true, false)) return false;
    const uint64_t size = file.GetSize();
    bytes.resize(size_t(size));
    const bool whole = file.Read(bytes.data(), size) == size;
    file.Close();
    return whole;
}

bool WriteWhole(const std::string& path, const std::vector<uint8_t>& bytes)
{
    Core::FileStream file;
    if (!file.Create(path, true, false)) {
        TESS_LOG(2, kMDDFileSource, "") << "Error: unable to create " << path;
        return false;
    }
    const bool whole = file.Write(bytes.data(), bytes.size()) == bytes.size();
    file.Close();
    if (!whole) TESS_LOG(2, kMDDFileSource, "") << "Error: unable to write " << path;
    return whole;
}

// Both readers assemble the word by shifts, so the result depends neither on the host's byte order
// nor on the alignment of p.
uint32_t Big32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }
uint32_t Little32(const uint8_t* p) { return uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0]; }

// The copy reinterprets the bits without breaking the aliasing rules that a pointer cast would.
float AsFloat(uint32_t bits)
{
    float value;
    std::memcpy(&value, &bits, 4);
    return value;
}

uint32_t Bits(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    return bits;
}

// Low byte first, which is what Little32 reads back: 1.0f has the bits 0x3F800000 and is written
// as 00 00 80 3F.
void Put32(std::vector<uint8_t>& out, uint32_t value)
{
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(value >> (8 * i)));
}

// Counts that a file of the size cannot hold are refused before anything
// is allocated.
bool Fits(const std::string& path, uint64_t needed, uint64_t size)
{
    if (needed <= size) return true;
    TESS_LOG(2, kMDDFileSource, "") << "Error: point cache " << path << " is shorter than its counts say";
    return false;
}

// A zero vector is left as it is, which avoids a division by zero.
void Normalise(float v[3])
{
    const float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (length != 0.0f)
        for (int k = 0; k < 3; ++k) v[k] /= length;
}

// out must not be a or b, since its first element is written before the inputs are read for the
// others.
void Cross(const float a[3], const float b[3], float out[3])
{
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

float Distance(const float* a, const float* b)
{
    const float d[3] = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
    return std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
}
} // namespace

float HalfToFloat(uint16_t half)
{
    const uint32_t sign = uint32_t(half & 0x8000) << 16;
    const uint32_t exponent = (half >> 10) & 0x1F;
    uint32_t mantissa = half & 0x3FF;
    if (exponent == 0x1F) return AsFloat(sign | 0x7F800000u | mantissa << 13);
    // 112 is the difference of the exponent biases, 127 - 15. For example 0x3C00 has exponent 15,
    // which becomes 127, and so gives 1.0.
    if (exponent != 0) return AsFloat(sign | (exponent + 112) << 23 | mantissa << 13);
    if (mantissa == 0) return AsFloat(sign);
    // Subnormal: normalise the mantissa.
    int32_t e = 113;
    // Each shift halves the exponent's weight until the implicit bit appears. Mantissa 0x200 needs
    // one shift and ends at e = 112, which is 2^-15; mantissa 1 needs ten and ends at 103, which
    // is 2^-24.
    while (!(mantissa & 0x400)) {
        mantissa <<= 1;
        --e;
    }
    return AsFloat(sign | uint32_t(e) << 23 | (mantissa & 0x3FF) << 13);
}

uint16_t FloatToHalfTruncated(float value)
{
    const uint32_t bits = Bits(value);
    const uint16_t sign = uint16_t((bits >> 16) & 0x8000);
    const uint32_t e = (bits >> 23) & 0xFF;
    const uint32_t mantissa = bits & 0x7FFFFF;
    // Magnitudes under 2^-24, the smallest half, become a zero that keeps its sign.
    if (e < 103) return sign;
    if (e == 103) return uint16_t(sign | 1);
    // Subnormal result: the implicit bit is made explicit and shifted into the mantissa. For
    // 2^-15, e is 112 and 0x800000 >> 14 gives 0x200, which HalfToFloat widens to the same value.
    if (e <= 112) return uint16_t(sign | ((mantissa | 0x800000) >> (126 - e)));
    if (e <= 142) return uint16_t(sign | (e - 112) << 10 | mantissa >> 13);
    // From 65536 upwards there is no finite half, so the value turns into infinity, as infinity
    // itself does. Only a NaN gets past this line, and it keeps its sign but not its payload.
    if (e <= 254 || mantissa == 0) return uint16_t(sign | 0x7C00);
    return uint16_t(sign | 0x7C01);
}

Core::Matrix44 ChunkFrame(const float p0[3], const float p1[3], const float p2[3])
{
    Core::Matrix44 frame;
    frame.SetIdentity();
    float a[3] = {p1[0] - p0[0], p1[1] - p0[1], p1[2] - p0[2]};
    float b[3] = {p2[0] - p0[0], p2[1] - p0[1], p2[2] - p0[2]};
    // When p1 coincides with p0 there is no direction to build on, so the rotation stays the
    // identity and only the translation is set.
    if (std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]) >= 1e-9f) {
        Normalise(a);
        Normalise(b);
        float n[3], m[3], l[3];
        Cross(a, b, n);
        Normalise(n);
        // n is perpendicular to both edges, and crossing back makes l the direction of p2. With p0
        // at the origin, p1 = (1,0,0) and p2 = (0,1,0), the rows are l = (0,1,0), m = (1,0,0), n =
        // (0,0,1).
        Cross(b, n, m);
        Normalise(m);
        Cross(n, m, l);
        Normalise(l);
        for (int k = 0; k < 3; ++k) {
            frame.m[0][k] = l[k];
            frame.m[1][k] = m[k];
            frame.m[2][k] = n[k];
        }
    }
    for (int k = 0; k < 3; ++k) frame.m[3][k] = p0[k];
    return frame;
}

// Needs m_positions at its final size and m_numPoints already set, because each entry stores an
// address computed from both.
void MDDFile::SetFrames(const std::vector<float>& times)
{
    m_frames.resize(times.size());
    for (size_t i = 0; i < times.size(); ++i)
        m_frames[i] = {times[i], m_positions.data() + i * size_t(m_numPoints) * 3};
}

bool MDDFile::Load(const std::string& path)
{
    const size_t n = std::strlen(".mddopt");
    // The length test comes first, as a path shorter than the suffix would make the substr start
    // wrap around.
    if (path.size() >= n && Core::CompareNoCase(path.substr(path.size() - n), ".mddopt") == 0)
        return LoadOptimised(path);
    return Read(path, false);
}

bool MDDFile::LoadOptimised(const std::string& path) { return Read(path, true); }

// MDD files are big-endian with float positions, the optimised form
// little-endian with half-precision ones.
bool MDDFile::Read(const std::string& path, bool optimised)
{
    std::vector<uint8_t> bytes;
    if (!ReadWhole(path, bytes) || bytes.size() < 8) return false;
    auto word = [&](const uint8_t* p) { return optimised ? Little32(p) : Big32(p); };
    const int32_t frames = int32_t(word(&bytes[0]));
    const int32_t points = int32_t(word(&bytes[4]));
    if (frames <= 0 || points <= 0) return false;
    const uint64_t values = uint64_t(frames) * uint64_t(points) * 3;
    // Two frames of 100 points hold 600 values, so an MDD file needs 8 + 8 + 2400 = 2416 bytes and
    // the optimised form 8 + 8 + 1200 = 1216. A refusal here leaves the previous contents
    // untouched.
    if (!Fits(path, 8 + 4 * uint64_t(frames) + (optimised ? 2 : 4) * values, bytes.size())) return false;

    std::vector<float> times(static_cast<size_t>(frames));
    for (int32_t i = 0; i < frames; ++i) times[size_t(i)] = AsFloat(word(&bytes[8 + 4 * size_t(i)]));
    const uint8_t* data = &bytes[8 + 4 * size_t(frames)];
    m_positions.resize(size_t(values));
    for (size_t i = 0; i < m_positions.size(); ++i)
        m_positions[i] =
                optimised ? HalfToFloat(uint16_t(data[2 * i] | data[2 * i + 1] << 8)) : AsFloat(Big32(data + 4 * i));
    m_numFrames = frames;
    m_numPoints = points;
    SetFrames(times);
    m_path = path;
    return CreateGPUData();
}

// Times keep full precision and only the positions are narrowed. The counts bound what is written,
// so positions that Optimise left behind the last frame stay out of the file.
bool MDDFile::SaveOptimised(const std::string& path) const
{
    std::vector<uint8_t> out;
    const size_t values = size_t(m_numFrames) * size_t(m_numPoints) * 3;
    out.reserve(8 + 4 * size_t(m_numFrames) + 2 * values);
    Put32(out, uint32_t(m_numFrames));
    Put32(out, uint32_t(m_numPoints));
    for (int32_t i = 0; i < m_numFrames; ++i) Put32(out, Bits(m_frames[size_t(i)].m_time));
    for (int32_t i = 0; i < m_numFrames; ++i) {
        const float* positions = GetPositions(i);
        for (size_t v = 0; v < size_t(m_numPoints) * 3; ++v) {
            const uint16_t half = FloatToHalfTruncated(positions[v]);
            out.push_back(uint8_t(half));
            out.push_back(uint8_t(half >> 8));
        }
    }
    return WriteWhole(path, out);
}

// The first and last frames are always kept. After each removal the scan starts again at frame 1,
// because the neighbours of the remaining frames have changed.
bool MDDFile::Optimise(float tolerance)
{
    const int32_t before = m_numFrames;
    const size_t stride = size_t(m_numPoints) * 3;
    bool removed = true;
    while (removed && m_numFrames >= 3) {
        removed = false;
        for (int32_t i = 1; i + 1 < m_numFrames && !removed; ++i) {
            const float t0 = m_frames[size_t(i) - 1].m_time, t1 = m_frames[size_t(i)].m_time,
                        t2 = m_frames[size_t(i) + 1].m_time;
            // If both neighbours share one time there is no span to interpolate over, and g = 0
            // compares the frame with the previous one alone.
            const float g = t2 != t0 ? (t1 - t0) / (t2 - t0) : 0.0f;
            const float* previous = m_positions.data() + (size_t(i) - 1) * stride;
            const float* current = previous + stride;
            const float* next = current + stride;
            bool needed = false;
            // One value beyond the tolerance keeps the frame. With times 0, 1, 2, g is 0.5, so a
            // value going 0, 1, 2 is restored exactly and one going 0, 3, 2 misses by 2.
            for (size_t v = 0; v < stride && !needed; ++v)
                needed = std::fabs((1.0f - g) * previous[v] + g * next[v] - current[v]) > tolerance;
            if (needed) continue;
            std::copy(m_positions.begin() + ptrdiff_t((size_t(i) + 1) * stride),
                      m_positions.begin() + ptrdiff_t(size_t(m_numFrames) * stride),
                      m_positions.begin() + ptrdiff_t(size_t(i) * stride));
            // Only the times move down. Entry f still points at slot f of m_positions, which now
            // holds the following frame's data, and that vector is not shrunk, so the pointers
            // stay good.
            for (int32_t f = i; f + 1 < m_numFrames; ++f) m_frames[size_t(f)].m_time = m_frames[size_t(f) + 1].m_time;
            --m_numFrames;
            m_frames.resize(size_t(m_numFrames));
            removed = true;
        }
    }
    return m_numFrames != before;
}

// Splits the mesh into connected pieces, picks three reference points in each from the rest pose,
// stores every point relative to them and then records those three per frame. A mismatch of counts
// leaves the animation unchanged. Unlike Load, this does not call CreateGPUData.
void MDDFile::BuildChunkAnimation(MDDChunkAnimation& animation, const ObjectLayer& layer) const
{
    const size_t n = layer.m_pointSkin.size();
    if (n != size_t(m_numPoints) || int32_t(n) != layer.m_numPoints) {
        TESS_LOG(2, kMDDFileSource, "") << "Error: the layer's point count differs from the point cache's";
        return;
    }
    std::vector<std::vector<int32_t>> neighbours(n);
    auto link = [&](int32_t a, int32_t b) {
        if (a == b || a < 0 || b < 0 || size_t(a) >= n || size_t(b) >= n) return;
        auto& list = neighbours[size_t(a)];
        if (std::find(list.begin(), list.end(), b) == list.end()) list.push_back(b);
    };
    if (const LayerPolygonData* data = layer.m_polygonData.get())
        for (const LayerPolygonData::Polygon& polygon : data->m_polygons)
            for (int32_t c = 0; c < polygon.m_numCorners; ++c) {
                const size_t first = polygon.m_firstCorner;
                // A polygon whose corners run past the index list is left out whole.
                if (first + size_t(polygon.m_numCorners) > data->m_pointIndices.size()) break;
                const int32_t a = data->m_pointIndices[first + size_t(c)];
                const int32_t b = data->m_pointIndices[first + size_t((c + 1) % polygon.m_numCorners)];
                // Linked both ways, so the flood fill below reaches a whole piece from whichever
                // of its points comes first.
                link(a, b);
                link(b, a);
            }

    std::vector<int32_t> chunkOf(n, -1);
    std::vector<int32_t> order;
    std::vector<std::pair<size_t, size_t>> chunks; // first order position, count
    order.reserve(n);
    // Each point without a chunk starts a new one, so chunks are numbered by their lowest point,
    // and a point that no polygon uses forms a chunk of its own. The points of a chunk lie side by
    // side in order.
    for (size_t p = 0; p < n; ++p) {
        if (chunkOf[p] >= 0) continue;
        const int32_t chunk = int32_t(chunks.size());
        const size_t start = order.size();
        std::deque<int32_t> queue{int32_t(p)};
        chunkOf[p] = chunk;
        order.push_back(int32_t(p));
        while (!queue.empty()) {
            const int32_t point = queue.front();
            queue.pop_front();
            for (int32_t neighbour : neighbours[size_t(point)]) {
                if (chunkOf[size_t(neighbour)] == chunk) continue;
                if (chunkOf[size_t(neighbour)] >= 0) {
                    TESS_LOG(1, kMDDFileSource, "") << "Warning: chunks overlap!";
                    continue;
                }
                // Marked when queued rather than when taken out, so that a point reached from two
                // neighbours enters order once.
                chunkOf[size_t(neighbour)] = chunk;
                order.push_back(neighbour);
                queue.push_back(neighbour);
            }
        }
        chunks.push_back({start, order.size() - start});
    }

    auto rest = [&](int32_t point) { return layer.m_pointSkin[size_t(point)].m_position; };
    animation.m_localPositions.resize(n * 3);
    for (size_t p = 0; p < n; ++p) std::memcpy(&animation.m_localPositions[p * 3], rest(int32_t(p)), 12);
    std::vector<std::array<int32_t, 3>> references(chunks.size());
    for (size_t c = 0; c < chunks.size(); ++c) {
        const auto [k, count] = chunks[c];
        const int32_t first = order[k];
        const float* p0 = rest(first);
        if (count < 3) {
            TESS_LOG(1, kMDDFileSource, "") << "Warning: chunk too small!";
            // The negative index marks a chunk with too few points for a frame. Its local
            // positions remain the rest positions copied above.
            references[c] = {first, -1, -1};
            continue;
        }
        int32_t second = first;
        float farthest = 0.0f;
        // The second reference is the point farthest from the first, which gives the longest base
        // for the frame's direction.
        for (size_t i = k + 1; i < k + count; ++i) {
            const float r = Distance(rest(order[i]), p0);
            if (r > farthest) {
                farthest = r;
                second = order[i];
            }
        }
        float d[3] = {rest(second)[0] - p0[0], rest(second)[1] - p0[1], rest(second)[2] - p0[2]};
        Normalise(d);
        int32_t third = order[k + 2];
        float threshold = 0.1f * farthest, best = 1.0f;
        for (size_t i = k + 1; i < k + count; ++i) {
            const int32_t q = order[i];
            if (q == second) continue;
            const float r = Distance(rest(q), p0);
            // A candidate must lie farther out than the last accepted one and also more across the
            // base line, so the outcome depends on the order. With farthest = 10 the threshold
            // starts at 1; a point at distance 2 with cosine 0.5 is taken, and a later one at 1.5
            // with cosine 0 is not.
            if (!(r > threshold)) continue;
            const float* pq = rest(q);
            const float cosine =
                    std::fabs(((pq[0] - p0[0]) * d[0] + (pq[1] - p0[1]) * d[1] + (pq[2] - p0[2]) * d[2]) / r);
            if (!(cosine < best)) continue;
            third = q;
            threshold = r;
            best = cosine;
        }
        references[c] = {first, second, third};
        // Taking the rest positions through the inverse frame makes them independent of where the
        // piece lies. For a piece that moves rigidly, ChunkFrame of the same three points in
        // another frame carries them to their places there.
        const Core::Matrix44 inverse = Core::MatrixInverse(nullptr, ChunkFrame(p0, rest(second), rest(third)));
        for (size_t i = k; i < k + count; ++i) {
            const float* p = rest(order[i]);
            float* local = &animation.m_localPositions[size_t(order[i]) * 3];
            for (int j = 0; j < 3; ++j)
                local[j] = p[0] * inverse.m[0][j] + p[1] * inverse.m[1][j] + p[2] * inverse.m[2][j] + inverse.m[3][j];
        }
    }

    animation.m_referencePositions.resize(size_t(m_numFrames) * chunks.size() * 9);
    for (int32_t f = 0; f < m_numFrames; ++f)
        for (size_t c = 0; c < chunks.size(); ++c) {
            // Nine floats per chunk, frame after frame: with 5 chunks, chunk 3 of frame 2 starts
            // at (2 * 5 + 3) * 9 = 117.
            float* out = &animation.m_referencePositions[(size_t(f) * chunks.size() + c) * 9];
            const auto& ref = references[c];
            for (int r = 0; r < 3; ++r) {
                // A chunk without a frame repeats its first point three times, which keeps the
                // stride the same for all chunks.
                const int32_t point = ref[1] < 0 ? ref[0] : ref[size_t(r)];
                std::memcpy(out + r * 3, GetPositions(f) + size_t(point) * 3, 12);
            }
        }
    animation.m_numFrames = m_numFrames;
    animation.m_numChunks = int32_t(chunks.size());
    animation.m_numPoints = int32_t(n);
    animation.m_chunkOfPoint = chunkOf;
    animation.m_frameTimes.resize(size_t(m_numFrames));
    for (int32_t f = 0; f < m_numFrames; ++f) animation.m_frameTimes[size_t(f)] = m_frames[size_t(f)].m_time;
}

bool MDDChunkAnimation::Load(const std::string& path)
{
    std::vector<uint8_t> bytes;
    if (!ReadWhole(path, bytes) || bytes.size() < 16) return false;
    const int32_t frames = int32_t(Little32(&bytes[0]));
    const int32_t chunks = int32_t(Little32(&bytes[4]));
    const int32_t points = int32_t(Little32(&bytes[8]));
    // Zero counts are accepted here, unlike in MDDFile::Read.
    if (frames < 0 || chunks < 0 || points < 0) return false;
    const uint64_t references = uint64_t(frames) * uint64_t(chunks) * 9;
    // Two frames, one chunk and four points need 16 + 48 + 72 + 16 + 8 = 160 bytes.
    const uint64_t needed = 16 + 12 * uint64_t(points) + 4 * references + 4 * uint64_t(points) + 4 * uint64_t(frames);
    if (!Fits(path, needed, bytes.size())) return false;

    size_t at = 16;
    auto floats = [&](std::vector<float>& out, uint64_t count) {
        out.resize(size_t(count));
        for (float& value : out) {
            value = AsFloat(Little32(&bytes[at]));
            at += 4;
        }
    };
    // Decoded into locals and moved into the members only after the chunk numbers have passed, so
    // a refused file leaves the animation as it was. The arrays must be read in the order in which
    // Save writes them.
    std::vector<float> local, reference, times;
    std::vector<int32_t> chunkOf(static_cast<size_t>(points));
    floats(local, uint64_t(points) * 3);
    floats(reference, references);
    for (int32_t& chunk : chunkOf) {
        chunk = int32_t(Little32(&bytes[at]));
        at += 4;
        if (chunk < 0 || chunk >= chunks) {
            TESS_LOG(2, kMDDFileSource, "") << "Error: chunk animation " << path << " names a chunk it does not have";
            return false;
        }
    }
    floats(times, uint64_t(frames));
    m_numFrames = frames;
    m_numChunks = chunks;
    m_numPoints = points;
    m_localPositions = std::move(local);
    m_referencePositions = std::move(reference);
    m_chunkOfPoint = std::move(chunkOf);
    m_frameTimes = std::move(times);
    return CreateGPUData();
}

bool MDDChunkAnimation::Save(const std::string& path) const
{
    std::vector<uint8_t> out;
    Put32(out, uint32_t(m_numFrames));
    Put32(out, uint32_t(m_numChunks));
    Put32(out, uint32_t(m_numPoints));
    // The fourth header word; Load starts reading at byte 16 and does not look at it.
    Put32(out, 1);
    for (float value : m_localPositions) Put32(out, Bits(value));
    for (float value : m_referencePositions) Put32(out, Bits(value));
    for (int32_t chunk : m_chunkOfPoint) Put32(out, uint32_t(chunk));
    for (float value : m_frameTimes) Put32(out, Bits(value));
    return WriteWhole(path, out);
}

} // namespace Tessarine::TessarineResource
