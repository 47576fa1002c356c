#include "core/math/Keyframe.h"

#include "core/math/BezierSegment.h"
#include "core/math/QuaternionFunctions.h"
#include "core/math/Truncate.h"
#include "core/math/Vector3.h"
#include "core/system/LogMessage.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace Tessarine::Core {

namespace {

constexpr const char* kSource = "Math\\Keyframe";
constexpr float kPi = 3.14159265358979f;
constexpr float kTwoPi = 6.28318530717959f;
constexpr float kHalfPi = 1.57079632679490f;

// Where the search of evenly spaced keys starts: a key before the time,
// one step back for safety. Never decreases as the time grows.
inline uint32_t EvenlySpacedStart(float time, float first, float step, uint32_t n)
{
    int64_t i = int64_t(TruncateToInt((time - first) / step)) - 1;
    i = std::min<int64_t>(i, n - 1);
    i = std::max<int64_t>(i, 0);
    return uint32_t(i);
}

// num / den for a time ratio; coincident key times (den 0) give 0.
inline float TimeRatio(float num, float den) { return den != 0.0f ? num / den : 0.0f; }

inline float EaseSegment(float s, float a, float b)
{
    if (a + b == 0.0f || s == 0.0f || s == 1.0f)
        return s;
    if (a + b > 1.0f) {
        const float sum = a + b;
        a /= sum;
        b /= sum;
    }
    const float g = 1.0f / (2.0f - a - b);
    // The curved ends exist only where their ease is non-zero (a parameter
    // outside [0, 1] would otherwise divide by a zero ease).
    if (a > 0.0f && s < a)
        return s * s * g / a;
    if (b <= 0.0f || s < 1.0f - b)
        return g * (2.0f * s - a);
    return 1.0f - (1.0f - s) * (1.0f - s) * g / b;
}

// Tangent leaving A on the segment A -> B, by A's own kind; P is the key
// before A (may be null).
float OutgoingTangent(const KeyframeKey* P, const KeyframeKey* A, const KeyframeKey* B, uint32_t c)
{
    const float tA = A->GetFTime();
    const float tB = B->GetFTime();
    const float vA = A->m_values[c];
    const float vB = B->m_values[c];
    switch (A->m_interpolation) {
    case kKeyframeTCB: {
        const float t0 = (1.0f - A->m_tension) * (1.0f - A->m_continuity) * (1.0f - A->m_bias) * (vB - vA);
        if (!P)
            return t0;
        const float t1 = (1.0f - A->m_tension) * (1.0f + A->m_continuity) * (1.0f + A->m_bias)
                       * (vA - P->m_values[c]);
        return TimeRatio((t1 + t0) * (tB - tA), tB - P->GetFTime());
    }
    case kKeyframeHermite:
    case kKeyframeHermite2:
        if (!P)
            return A->m_outTangent[0];
        return TimeRatio(A->m_outTangent[0] * (tB - tA), tB - P->GetFTime());
    case kKeyframeLinear:
    case kKeyframeSmooth:
        if (!P)
            return vB - vA;
        return TimeRatio((vA - P->m_values[c] + vB - vA) * (tB - tA), tB - P->GetFTime());
    case kKeyframeBezier:
        if (std::fabs(A->m_outHandleTime) > 0.00001f)
            return (tB - tA) * A->m_outHandleValue / A->m_outHandleTime;
        return (tB - tA) * A->m_outHandleValue * 100000.0f;
    default:
        return 0.0f;
    }
}

// Tangent arriving at B on the segment A -> B, by B's own kind; N is the
// key after B (may be null).
float IncomingTangent(const KeyframeKey* A, const KeyframeKey* B, const KeyframeKey* N, uint32_t c)
{
    const float tA = A->GetFTime();
    const float tB = B->GetFTime();
    const float vA = A->m_values[c];
    const float vB = B->m_values[c];
    switch (B->m_interpolation) {
    case kKeyframeTCB: {
        const float t1 = (1.0f - B->m_tension) * (1.0f - B->m_continuity) * (1.0f + B->m_bias) * (vB - vA);
        if (!N)
            return t1;
        const float t0 = (1.0f - B->m_tension) * (1.0f + B->m_continuity) * (1.0f - B->m_bias)
                       * (N->m_values[c] - vB);
        return TimeRatio((t0 + t1) * (tB - tA), N->GetFTime() - tA);
    }
    case kKeyframeHermite:
    case kKeyframeHermite2:
        if (!N)
            return B->m_inTangent[0];
        return TimeRatio(B->m_inTangent[0] * (tB - tA), N->GetFTime() - tA);
    case kKeyframeLinear:
    case kKeyframeSmooth:
        if (!N)
            return vB - vA;
        return TimeRatio((N->m_values[c] - vB + vB - vA) * (tB - tA), N->GetFTime() - tA);
    case kKeyframeBezier:
        if (std::fabs(B->m_inHandleTime) > 0.00001f)
            return (tB - tA) * B->m_inHandleValue / B->m_inHandleTime;
        return (tB - tA) * B->m_inHandleValue * 100000.0f;
    default:
        return 0.0f;
    }
}

float EvaluateBezierSegment(const KeyframeKey* A, const KeyframeKey* B, float time, uint32_t c)
{
    const float tA = A->GetFTime();
    const float tB = B->GetFTime();
    const float vA = A->m_values[c];
    const float vB = B->m_values[c];
    const bool bezierStart = A->m_interpolation == kKeyframeBezier;
    const float x1 = bezierStart ? tA + A->m_outHandleTime : tA + (tB - tA) / 3.0f;
    const float x2 = tB + B->m_inHandleTime;
    const float s = BezierFindParameter(tA, x1, x2, tB, time);
    const float y1 = bezierStart ? vA + A->m_outHandleValue : vA + A->m_inHandleValue / 3.0f;
    return BezierCubic(vA, y1, vB + B->m_inHandleValue, vB)(s);
}

// Unit vector of (x, y); a zero vector stays zero.
inline void Unit2(float& x, float& y)
{
    const float length = std::sqrt(x * x + y * y);
    if (length > 0.0f) {
        x /= length;
        y /= length;
    }
}

// Smooth kind: a cubic whose handle lengths follow how well the
// neighbouring segments line up with this one.
float EvaluateSmooth(const KeyframeKey* P, const KeyframeKey* A, const KeyframeKey* B, const KeyframeKey* N, float e,
                     uint32_t c)
{
    const float tA = A->GetFTime();
    const float tB = B->GetFTime();
    const float vA = A->m_values[c];
    const float vB = B->m_values[c];
    const float dV = vB - vA;
    float dx = 0.03f * (tB - tA);
    float dy = dV;
    Unit2(dx, dy);
    float h0 = 0.33f;
    if (P) {
        float px = 0.03f * (tA - P->GetFTime());
        float py = vA - P->m_values[c];
        Unit2(px, py);
        h0 = 0.33f * std::max(0.0f, dx * px + dy * py);
    }
    float h1 = 0.66f;
    if (N) {
        float nx = 0.03f * (N->GetFTime() - tB);
        float ny = N->m_values[c] - vB;
        Unit2(nx, ny);
        h1 = 0.66f + 0.33f * (1.0f - std::max(0.0f, dx * nx + dy * ny));
    }
    const float m = 1.0f - e;
    return vA + dV * (3.0f * e * m * m * h0 + 3.0f * e * e * m * h1 + e * e * e);
}

float LateEaseWeight(float e)
{
    if (e <= 0.8f)
        return 0.0f;
    if (e < 0.9f) {
        const float a = (e - 0.8f) / 0.1f;
        return a * a * a * a / 2.0f;
    }
    const float a = 1.0f - (e - 0.9f) / 0.1f;
    return 0.5f + (1.0f - a * a * a * a) / 2.0f;
}

inline Vector3 KeyAxis(const KeyframeKey* key)
{
    return Vector3(key->m_values[0], key->m_values[1], key->m_values[2]);
}

inline Quaternion ToQuaternion(const float* q) { return Quaternion(q[0], q[1], q[2], q[3]); }

inline void StoreQuaternion(float* out, const Quaternion& q)
{
    out[0] = q.x;
    out[1] = q.y;
    out[2] = q.z;
    out[3] = q.w;
}

// Half the key's rotation, folded into [-pi/2, pi/2); a key with whole
// turns counts as a half turn.
float HalfAngle(const KeyframeKey* key)
{
    if (key->m_numTurns != 0)
        return kHalfPi;
    float h = key->m_values[3] * 0.5f;
    if (h >= kHalfPi)
        h -= kPi;
    return h;
}

void ComputeRotationTangents(const KeyframeKey* P, KeyframeKey* K, const KeyframeKey* N)
{
    Vector3 gIn;
    Vector3 gOut;
    if (P)
        gIn = KeyAxis(K) * HalfAngle(K);
    if (N)
        gOut = KeyAxis(N) * HalfAngle(N);
    if (!P)
        gIn = gOut;
    if (!N)
        gOut = gIn;

    float g = 1.0f;
    float f = 1.0f;
    if (P && N) {
        const float tP = P->GetFTime();
        const float tK = K->GetFTime();
        const float tN = N->GetFTime();
        if (tN != tP) {
            const float c = std::fabs(K->m_continuity);
            const float k = 2.0f / (tN - tP);
            g = c + k * (tN - tK) - c * k * (tN - tK);
            f = c + k * (tK - tP) - c * k * (tK - tP);
        }
    }

    const float T = K->m_tension;
    const float C = K->m_continuity;
    const float b = K->m_bias;
    const float a = (1.0f - T) * (1.0f - C) / 2.0f;
    const float d = (1.0f - T) * (1.0f + C) / 2.0f;
    const Vector3 out = (gIn * (g * d * (1.0f + b)) + gOut * (g * (1.0f - b) * a - 1.0f)) * 0.5f;
    const Vector3 in = (gIn * (1.0f - f * (1.0f + b) * a) - gOut * (f * (1.0f - b) * d)) * 0.5f;

    StoreQuaternion(K->m_outTangent, K->m_orientation * QuaternionExp(out.x, out.y, out.z));
    StoreQuaternion(K->m_inTangent, K->m_orientation * QuaternionExp(in.x, in.y, in.z));
}

} // namespace

// Worked in double, where the span and the distance of any finite float time
// from the first key are finite (key times that are not give NaN). Within 2^29 spans the whole count times the
// span is exact and the remainder is found with a truncation; farther out fmod
// gives it exactly.
float WrapKeyframeTime(float time, float low, float high, int32_t& cycles)
{
    cycles = 0;
    const double range = double(high) - double(low);
    if (range == 0.0)
        return low;
    const double offset = double(time) - double(low);
    if (!std::isfinite(offset) || !std::isfinite(range))
        return std::numeric_limits<float>::quiet_NaN(); // a time or key time that is no number or infinite
    const double quotient = offset / range;
    double whole = 0.0;
    double within = 0.0;
    if (std::fabs(quotient) < 536870912.0) {
        whole = double(int64_t(quotient));
        if (whole > quotient)
            whole -= 1.0;
        within = offset - whole * range;
        // The quotient's rounding may leave the remainder a span outside.
        if (range > 0.0 ? within < 0.0 : within > 0.0) {
            within += range;
            whole -= 1.0;
        } else if (range > 0.0 ? within >= range : within <= range) {
            within -= range;
            whole += 1.0;
        }
    } else {
        within = std::fmod(offset, range); // with the sign of offset
        if (within != 0.0 && (within < 0.0) != (range < 0.0))
            within += range;
        whole = std::nearbyint((offset - within) / range);
    }
    cycles = TruncateToInt(whole);
    const float result = float(double(low) + within);
    // Rounding to float may reach the span's other end.
    return result == high ? std::nextafter(high, low) : result;
}

Keyframe::Keyframe() = default;

Keyframe::~Keyframe()
{
    RemoveAllKeys();
    FreeKeyIndex();
    KeyframeKey::ReleaseBlock(m_keyBlock);
}

bool Keyframe::SetNumChannels(uint32_t numChannels, bool rotationMode)
{
    bool ok = true;
    if (numChannels == 0) {
        TESS_LOG(2, kSource, "numChannels > 0") << "can't create keyframe with 0 channels";
        ok = false;
    } else if (numChannels > kMaxNumKeyframeChannels) {
        TESS_LOG(2, kSource, "numChannels <= kMaxNumKeyframeChannels")
            << "cannot create keyframe with more than max channels";
        numChannels = kMaxNumKeyframeChannels;
        ok = false;
    }
    m_numChannels = numChannels;
    m_rotationMode = rotationMode;
    for (uint32_t c = 0; c < numChannels; ++c) {
        m_values[c] = 0.0f;
    }
    return ok;
}

KeyframeKey* Keyframe::CreateKey() const { return KeyframeKey::CreateInBlock(m_numChannels, m_keyBlock); }

KeyframeKey* Keyframe::GetLastKey() const
{
    KeyframeKey* key = m_lastKey ? m_lastKey : m_firstKey;
    if (!key)
        return nullptr;
    while (key->GetNext())
        key = key->GetNext();
    return key;
}

void Keyframe::AddKey(KeyframeKey* key, bool updateIndex)
{
    if (!key)
        return;
    if (m_numKeys != 0 && !m_firstKey) {
        TESS_LOG(2, kSource, "false") << "invalid keyframe";
        m_numKeys = 0; // the count follows the list from here on
    }
    key->SetNext(nullptr);
    if (KeyframeKey* last = GetLastKey())
        last->SetNext(key);
    else
        m_firstKey = key;
    m_lastKey = key;
    key->m_owner = this;
    ++m_numKeys;
    // The index no longer holds every key.
    m_keysInOrder = false;
    KeysChanged();
    if (updateIndex)
        UpdateKeyIndex();
}

void Keyframe::RemoveKey(KeyframeKey* key)
{
    if (!key)
        return;
    KeyframeKey* k = m_firstKey;
    while (k && k != key)
        k = k->GetNext();
    if (!k)
        return;

    KeyframeKey* prev = key->GetPrev();
    KeyframeKey* next = key->GetNext();
    key->SetNext(nullptr);
    key->SetPrev(nullptr);
    if (prev)
        prev->SetNext(next);
    else {
        m_firstKey = next;
        if (next)
            next->SetPrev(nullptr);
    }
    if (m_lastKey == key)
        m_lastKey = prev;
    delete key;
    if (m_numKeys > 0)
        --m_numKeys;
    UpdateKeyIndex();
}

void Keyframe::RemoveKeyAt(uint32_t position)
{
    KeyframeKey* key = m_firstKey;
    for (uint32_t i = 0; key && i < position; ++i)
        key = key->GetNext();
    RemoveKey(key);
}

void Keyframe::RemoveAllKeys()
{
    KeyframeKey* key = m_firstKey;
    while (key) {
        KeyframeKey* next = key->GetNext();
        delete key;
        key = next;
    }
    m_firstKey = nullptr;
    m_lastKey = nullptr;
    m_numKeys = 0;
    UpdateKeyIndex();
}

KeyframeKey* Keyframe::FindKeyAtTime(int32_t time) const
{
    for (KeyframeKey* key = m_firstKey; key; key = key->GetNext())
        if (key->GetTime() == time)
            return key;
    return nullptr;
}

void Keyframe::SortKeys()
{
    std::vector<KeyframeKey*> keys;
    for (KeyframeKey* key = m_firstKey; key; key = key->GetNext())
        keys.push_back(key);
    if (keys.size() > 1) {
        std::stable_sort(keys.begin(), keys.end(),
                         [](const KeyframeKey* a, const KeyframeKey* b) { return a->GetTime() < b->GetTime(); });
        for (KeyframeKey* key : keys) {
            key->SetNext(nullptr);
            key->SetPrev(nullptr);
        }
        for (size_t i = 0; i + 1 < keys.size(); ++i)
            keys[i]->SetNext(keys[i + 1]);
    }
    m_firstKey = keys.empty() ? nullptr : keys.front();
    m_lastKey = keys.empty() ? nullptr : keys.back();
    m_numKeys = uint32_t(keys.size());
    UpdateKeyIndex();
}

void Keyframe::FreeKeyIndex()
{
    ::operator delete(static_cast<void*>(m_keyIndex));
    m_keyIndex = nullptr;
    m_keyTimes = nullptr;
    m_numIndexedKeys = 0;
}

void Keyframe::UpdateKeyIndex()
{
    FreeKeyIndex();
    if (m_numKeys > 0) {
        void* bytes = ::operator new(size_t(m_numKeys) * (sizeof(KeyframeKey*) + sizeof(float)));
        m_keyIndex = static_cast<KeyframeKey**>(bytes);
        m_keyTimes = reinterpret_cast<float*>(m_keyIndex + m_numKeys);
        for (KeyframeKey* key = m_firstKey; key && m_numIndexedKeys < m_numKeys; key = key->GetNext())
            m_keyIndex[m_numIndexedKeys++] = key;
    }
    m_keySpacing = ClassifyKeySpacing();
    RefreshKeys();
}

void Keyframe::RefreshKeys()
{
    m_keysChanged = false;
    m_lastSegment = nullptr;

    const uint32_t n = m_numIndexedKeys;
    bool indexIsList = true;
    uint32_t count = 0;
    KeyframeKey* tail = nullptr;
    for (KeyframeKey* key = m_firstKey; key; key = key->GetNext()) {
        key->m_owner = this;
        indexIsList = indexIsList && count < n && m_keyIndex[count] == key;
        tail = key;
        ++count;
    }
    indexIsList = indexIsList && count == n;
    m_lastKey = tail;
    m_twoKeysOrMore = m_firstKey && m_firstKey->GetNext();
    m_firstTime = m_twoKeysOrMore ? m_firstKey->GetFTime() : 0.0f;
    m_lastTime = m_twoKeysOrMore ? tail->GetFTime() : 0.0f;
    // Keys indexed but no longer in the list do not report their changes:
    // their times are kept only while the index is the list.
    m_indexIsList = indexIsList;
    if (indexIsList)
        for (uint32_t i = 0; i < n; ++i)
            m_keyTimes[i] = m_keyIndex[i]->GetFTime();

    // The remembered segment stands in for the search only where the search
    // can give nothing else: every key indexed, in time order, at times
    // whose evenly spaced position is exact in float.
    bool inOrder = indexIsList && n == m_numKeys && n > 0;
    for (uint32_t i = 1; inOrder && i < n; ++i)
        inOrder = m_keyTimes[i - 1] <= m_keyTimes[i];
    // Evenly spaced keys start the search at a computed key; it must not lie
    // past any segment the time can be inside. The start never decreases
    // with the time, so the latest time inside each segment decides.
    if (inOrder && m_keySpacing == 2 && n > 3) {
        const float first = m_keyTimes[0];
        const float step = (m_keyTimes[n - 1] - first) / float(n - 1);
        for (uint32_t i = 0; inOrder && step > 0.0f && i + 1 < n; ++i) {
            const float end = m_keyTimes[i + 1];
            if (m_keyTimes[i] < end)
                inOrder = EvenlySpacedStart(std::nextafter(end, -INFINITY), first, step, n) <= i;
        }
    }
    m_keysInOrder = inOrder;
}

int32_t Keyframe::ClassifyKeySpacing() const
{
    const uint32_t n = m_numIndexedKeys;
    if (n < 8)
        return 1;
    const float firstStep = m_keyIndex[1]->GetFTime() - m_keyIndex[0]->GetFTime();
    for (uint32_t i = 1; i + 1 < n; ++i) {
        const float step = m_keyIndex[i + 1]->GetFTime() - m_keyIndex[i]->GetFTime();
        if (std::fabs(step - firstStep) > 0.001f)
            return 0;
    }
    return 2;
}

KeyframeKey* Keyframe::FindSegment(float time)
{
    RefreshIfChanged();
    // Inside the remembered segment or the one after it (strictly between
    // two distinct key times), the walk below could end nowhere else: the
    // keys are in order, so every earlier key's successor lies before the
    // time and the search never starts past the segment.
    if (KeyframeKey* last = m_lastSegment) {
        KeyframeKey* next = m_lastSegmentEnd;
        const float end = next->GetFTime();
        if (time < end) {
            if (last->GetFTime() < time)
                return last;
        } else {
            KeyframeKey* after = m_lastSegmentNext;
            if (after && end < time && time < after->GetFTime()) {
                m_lastSegment = next;
                m_lastSegmentEnd = after;
                m_lastSegmentPrev = last;
                m_lastSegmentNext = after->GetNext();
                return next;
            }
        }
    }

    // (A remembered segment means keys, and a search since the spacing was
    // last decided.)
    if (!m_firstKey)
        return nullptr;
    if (m_numKeys <= 3)
        m_keySpacing = 1;

    // The index may miss keys appended without rebuilding it; it never
    // holds more than m_numIndexedKeys valid entries. While it is the list,
    // the search reads the kept times and walks the index.
    const uint32_t n = m_numIndexedKeys;
    const bool kept = m_indexIsList;
    const auto timeAt = [this, kept](uint32_t i) { return kept ? m_keyTimes[i] : m_keyIndex[i]->GetFTime(); };
    uint32_t position = 0; // of the key the walk starts from
    KeyframeKey* keyA = m_firstKey;
    switch (m_keySpacing) {
    case 0:
        if (n > 0) {
            uint32_t low = 0;
            uint32_t high = n - 1;
            do {
                position = low;
                const uint32_t middle = (low + high) / 2;
                if (time < timeAt(middle))
                    high = middle;
                else
                    low = middle;
            } while (high - low >= 3);
            keyA = m_keyIndex[position];
        }
        break;
    case 1:
        break;
    case 2:
        if (n > 1) {
            const float first = timeAt(0);
            const float step = (timeAt(n - 1) - first) / float(n - 1);
            if (step > 0.0f) {
                position = EvenlySpacedStart(time, first, step, n);
                keyA = m_keyIndex[position];
                if (!(timeAt(position) <= time))
                    TESS_LOG(2, kSource, "keyA->GetFTime() <= time");
            }
        }
        break;
    default:
        TESS_LOG(2, kSource, "0");
        return nullptr;
    }

    if (kept) {
        while (position + 2 < n && time > m_keyTimes[position + 1])
            ++position;
        keyA = m_keyIndex[position];
    } else {
        while (keyA->GetNext() && keyA->GetNext()->GetNext() && time > keyA->GetNext()->GetFTime())
            keyA = keyA->GetNext();
    }
    if (m_keysInOrder && position + 1 < n) {
        m_lastSegment = keyA;
        m_lastSegmentEnd = m_keyIndex[position + 1];
        m_lastSegmentPrev = keyA->GetPrev();
        m_lastSegmentNext = m_lastSegmentEnd->GetNext();
    }
    return keyA;
}

void Keyframe::SetChannelsFromKey(const KeyframeKey* key, const float* cycleOffsets)
{
    const uint32_t n = std::min<uint32_t>(m_numChannels, KeyframeKey::kMaxValues);
    for (uint32_t c = 0; c < n; ++c)
        m_values[c] = key->m_values[c] + (cycleOffsets ? cycleOffsets[c] : 0.0f);
    // Channels past what a key holds have no keyed value.
    for (uint32_t c = n; c < m_numChannels; ++c)
        m_values[c] = 0.0f;
}

float* Keyframe::Evaluate(float time)
{
    if (m_rotationMode)
        EvaluateRotation(time);
    else
        EvaluateScalar(time);
    return m_values;
}

// The segment's first key for a time outside the remembered segment, with
// the time wrapped and the cycle offsets set by the behaviours; null when
// the values are set already (no keys, one key, or a behaviour that
// decides them).
const KeyframeKey* Keyframe::FindSegmentOutside(float& time, float* cycleOffsets)
{
    RefreshIfChanged();
    const uint32_t numChannels = m_numChannels;
    const uint32_t keyed = std::min(numChannels, KeyframeKey::kMaxValues);
    if (!m_twoKeysOrMore) {
        if (m_firstKey)
            SetChannelsFromKey(m_firstKey, nullptr);
        else
            for (uint32_t c = 0; c < numChannels; ++c)
                m_values[c] = 0.0f;
        return nullptr;
    }

    // Wrapping needs only the kept times; the keys are read where their
    // values are.
    const float tF = m_firstTime;
    const float tL = m_lastTime;
    if (time < tF || time > tL) {
        const bool before = time < tF;
        int32_t cycles = 0;
        switch (before ? m_preKind : m_postKind) {
        case kKeyframeReset:
            for (uint32_t c = 0; c < numChannels; ++c)
                m_values[c] = 0.0f;
            return nullptr;
        case kKeyframeConstant:
            SetChannelsFromKey(before ? m_firstKey : m_lastKey, nullptr);
            return nullptr;
        case kKeyframeRepeat:
            time = WrapKeyframeTime(time, tF, tL, cycles);
            break;
        case kKeyframeOscillate:
            time = WrapKeyframeTime(time, tF, tL, cycles);
            // Odd cycles run backwards: mirror about the middle of the span.
            if (cycles % 2 != 0)
                time = tF + tL - time;
            break;
        case kKeyframeOffsetRepeat:
            time = WrapKeyframeTime(time, tF, tL, cycles);
            for (uint32_t c = 0; c < keyed; ++c)
                cycleOffsets[c] = float(cycles) * (m_lastKey->m_values[c] - m_firstKey->m_values[c]);
            break;
        case kKeyframeExtrapolate:
            if (before) {
                const KeyframeKey* first = m_firstKey;
                const KeyframeKey* next = first->GetNext();
                const float span = next->GetFTime() - tF;
                for (uint32_t c = 0; c < keyed; ++c)
                    m_values[c] = first->m_values[c]
                                + TimeRatio((time - tF) * OutgoingTangent(first->GetPrev(), first, next, c), span);
            } else {
                const KeyframeKey* last = m_lastKey;
                const KeyframeKey* prev = last->GetPrev();
                const float span = tL - prev->GetFTime();
                for (uint32_t c = 0; c < keyed; ++c)
                    m_values[c] = last->m_values[c]
                                + TimeRatio((time - tL) * IncomingTangent(prev, last, last->GetNext(), c), span);
            }
            for (uint32_t c = keyed; c < numChannels; ++c)
                m_values[c] = 0.0f;
            return nullptr;
        default:
            break;
        }
    }

    return FindSegment(time);
}

void Keyframe::EvaluateScalar(float time)
{
    float cycleOffsets[KeyframeKey::kMaxValues] = {};

    const uint32_t numChannels = m_numChannels;
    const uint32_t keyed = std::min(numChannels, KeyframeKey::kMaxValues);
    // Strictly inside the remembered segment the time lies between the
    // first and last keys (they are in order), so the segment is all that
    // needs reading.
    const KeyframeKey* keyA = m_lastSegment;
    const KeyframeKey* keyB = m_lastSegmentEnd;
    // Within the keys (they are in order) or wrapped into them by a repeat,
    // as FindSegmentOutside does with the kept times: the remembered
    // segment, else a search.
    bool within = keyA && !(time < m_firstTime || time > m_lastTime);
    if (keyA && !within && (time > m_lastTime ? m_postKind : m_preKind) == kKeyframeRepeat) {
        int32_t cycles = 0;
        time = WrapKeyframeTime(time, m_firstTime, m_lastTime, cycles);
        within = true;
    }
    if (within) {
        if (!(keyA->GetFTime() < time && time < keyB->GetFTime()))
            keyA = FindSegment(time);
    } else {
        keyA = FindSegmentOutside(time, cycleOffsets);
    }
    if (!keyA)
        return;
    if (keyA == m_lastSegment) {
        keyB = m_lastSegmentEnd;
    } else {
        keyB = keyA->GetNext();
        if (!keyB)
            return;
    }
    // The neighbours the tangents read: remembered with the segment, else
    // through the links (on the keys' second lines).
    const bool remembered = keyA == m_lastSegment;
    const auto neighbours = [&](const KeyframeKey*& keyP, const KeyframeKey*& keyN) {
        keyP = remembered ? m_lastSegmentPrev : keyA->GetPrev();
        keyN = remembered ? m_lastSegmentNext : keyB->GetNext();
    };

    const float tA = keyA->GetFTime();
    const float tB = keyB->GetFTime();

    if (time == tA) {
        SetChannelsFromKey(keyA, cycleOffsets);
        return;
    }
    if (time == tB || !(tB > tA)) {
        SetChannelsFromKey(keyB, cycleOffsets);
        return;
    }

    const float s = (time - tA) / (tB - tA);
    const float e = EaseSegment(s, keyA->m_easeOut, keyB->m_easeIn);
    switch (keyB->m_interpolation) {
    case kKeyframeTCB:
    case kKeyframeHermite:
    case kKeyframeHermite2: {
        const KeyframeKey* keyP;
        const KeyframeKey* keyN;
        neighbours(keyP, keyN);
        const float e2 = e * e;
        const float e3 = e2 * e;
        const float h2 = 3.0f * e2 - 2.0f * e3;
        const float h1 = 1.0f - h2;
        const float h3 = e3 - 2.0f * e2 + e;
        const float h4 = e3 - e2;
        for (uint32_t c = 0; c < keyed; ++c)
            m_values[c] = h1 * keyA->m_values[c] + h2 * keyB->m_values[c] + h3 * OutgoingTangent(keyP, keyA, keyB, c)
                        + h4 * IncomingTangent(keyA, keyB, keyN, c) + cycleOffsets[c];
        break;
    }
    case kKeyframeLinear:
        for (uint32_t c = 0; c < keyed; ++c)
            m_values[c] = keyA->m_values[c] + e * (keyB->m_values[c] - keyA->m_values[c]) + cycleOffsets[c];
        break;
    case kKeyframeStepped:
        for (uint32_t c = 0; c < keyed; ++c)
            m_values[c] = keyA->m_values[c] + cycleOffsets[c];
        break;
    case kKeyframeBezier:
        for (uint32_t c = 0; c < keyed; ++c)
            m_values[c] = EvaluateBezierSegment(keyA, keyB, time, c) + cycleOffsets[c];
        break;
    case kKeyframeLateEase: {
        const float w = LateEaseWeight(e);
        for (uint32_t c = 0; c < keyed; ++c)
            m_values[c] = keyA->m_values[c] + w * (keyB->m_values[c] - keyA->m_values[c]) + cycleOffsets[c];
        break;
    }
    case kKeyframeSmooth: {
        const KeyframeKey* keyP;
        const KeyframeKey* keyN;
        neighbours(keyP, keyN);
        for (uint32_t c = 0; c < keyed; ++c)
            m_values[c] = EvaluateSmooth(keyP, keyA, keyB, keyN, e, c) + cycleOffsets[c];
        break;
    }
    default:
        for (uint32_t c = 0; c < keyed; ++c)
            m_values[c] = cycleOffsets[c];
        break;
    }
    for (uint32_t c = keyed; c < numChannels; ++c)
        m_values[c] = 0.0f;
}

void Keyframe::EvaluateRotation(float time)
{
    RefreshIfChanged();
    const KeyframeKey* first = m_firstKey;
    if (!first)
        return;
    if (!first->GetNext()) {
        StoreQuaternion(m_values, first->m_orientation);
        return;
    }
    const KeyframeKey* last = GetLastKey();
    const int32_t tFirst = first->GetTime();
    const int32_t tLast = last->GetTime();

    int32_t t = TruncateToInt(time);
    if (t < tFirst) {
        const int64_t span = int64_t(tLast) - tFirst;
        if (m_preBehaviour != kKeyframeRepeat || span <= 0) {
            StoreQuaternion(m_values, first->m_orientation);
            return;
        }
        time = std::fmod(time - float(tFirst), float(span)) + float(tLast);
    } else if (t >= tLast) {
        if (m_postBehaviour != kKeyframeRepeat) {
            StoreQuaternion(m_values, last->m_orientation);
            return;
        }
        int32_t cycles = 0;
        time = WrapKeyframeTime(time, first->GetFTime(), last->GetFTime(), cycles);
    }
    t = TruncateToInt(time);
    if (t <= tFirst) {
        StoreQuaternion(m_values, first->m_orientation);
        return;
    }
    if (t >= tLast) {
        StoreQuaternion(m_values, last->m_orientation);
        return;
    }

    // The first indexed key after the time (past the first key).
    uint32_t i = 1;
    if (m_keysInOrder && m_numIndexedKeys > 1) {
        i = uint32_t(std::upper_bound(m_keyIndex + 1, m_keyIndex + m_numIndexedKeys, t,
                                      [](int32_t at, const KeyframeKey* key) { return at < key->GetTime(); })
                     - m_keyIndex);
    } else {
        while (i < m_numIndexedKeys && m_keyIndex[i]->GetTime() <= t)
            ++i;
    }
    if (i >= m_numIndexedKeys)
        return;
    const KeyframeKey* keyA = m_keyIndex[i - 1];
    const KeyframeKey* keyB = m_keyIndex[i];
    const float tA = keyA->GetFTime();
    const float tB = keyB->GetFTime();
    const float s = tB != tA ? (time - tA) / (tB - tA) : 1.0f;
    const float u = EaseSegment(s, keyA->m_easeOut, keyB->m_easeIn);

    const Quaternion& qA = keyA->m_orientation;
    const Quaternion& qB = keyB->m_orientation;
    if (first->m_interpolation == kKeyframeLinear) {
        StoreQuaternion(m_values, QuaternionSlerp(qA, qB, u));
        return;
    }

    const Vector3 axis = KeyAxis(keyB);
    const float theta = kTwoPi * float(keyB->m_numTurns) + keyB->m_values[3];
    const Quaternion outA = ToQuaternion(keyA->m_outTangent);
    const Quaternion inB = ToQuaternion(keyB->m_inTangent);
    const float blend = 2.0f * u * (1.0f - u);
    Quaternion result;
    if (keyB->m_numTurns == 0 || theta == 0.0f) {
        const Quaternion q = qA * QuaternionFromAxisAngle(u * theta, axis);
        const Quaternion sq = QuaternionSlerp(outA, inB, u);
        result = QuaternionSlerp(q, sq, blend);
    } else {
        // Whole turns: ease into the spin over the first part of the
        // segment, spin at constant speed, ease out into B.
        const float h = kPi / theta;
        if (u < h) {
            const Quaternion p = qA * QuaternionFromAxisAngle(theta * h, axis);
            const Quaternion q = QuaternionSlerp(qA, p, u / h);
            const Quaternion sq = QuaternionSlerp(outA, p, u / h);
            result = QuaternionSlerp(q, sq, blend);
        } else if (u <= 1.0f - h) {
            // From the half turn that ends the first part to the half turn
            // before the end: pi + p (theta - 2 pi) about B's axis.
            const float middle = 1.0f - 2.0f * h;
            const float p = middle > 0.0f ? (u - h) / middle : 0.0f;
            result = qA * QuaternionFromAxisAngle(kPi + p * (theta - kTwoPi), axis);
        } else {
            Quaternion p = qA * QuaternionFromAxisAngle(theta * (1.0f - h), axis);
            if (keyB->m_numTurns % 2 != 0)
                p = QuaternionScale(p, -1.0f);
            const float f = (u - (1.0f - h)) / h;
            const Quaternion q = QuaternionSlerp(p, qB, f);
            const Quaternion sq = QuaternionSlerp(p, inB, f);
            result = QuaternionSlerp(q, sq, blend);
        }
    }
    StoreQuaternion(m_values, result);
}

float* Keyframe::GetHoldValues()
{
    for (uint32_t c = 0; c < m_numChannels; ++c)
        m_values[c] = m_holdValues[c];
    return m_values;
}

int32_t Keyframe::GetFirstKeyTime() const { return m_firstKey ? m_firstKey->GetTime() : 0; }

int32_t Keyframe::GetLastKeyTime() const
{
    const KeyframeKey* last = GetLastKey();
    return last ? last->GetTime() : 0;
}

Keyframe* Keyframe::Clone() const
{
    Keyframe* track = new Keyframe;
    track->m_numChannels = m_numChannels;
    track->m_rotationMode = m_rotationMode;
    track->SetPreBehaviour(m_preBehaviour);
    track->SetPostBehaviour(m_postBehaviour);
    const uint32_t keyed = std::min<uint32_t>(m_numChannels, KeyframeKey::kMaxValues);
    for (const KeyframeKey* key = m_firstKey; key; key = key->GetNext()) {
        KeyframeKey* copy = KeyframeKey::CreateInBlock(keyed, track->m_keyBlock);
        for (uint32_t c = 0; c < keyed; ++c)
            copy->m_values[c] = key->m_values[c];
        copy->SetTime(key->GetTime());
        copy->m_tension = key->m_tension;
        copy->m_continuity = key->m_continuity;
        copy->m_bias = key->m_bias;
        copy->m_interpolation = key->m_interpolation;
        for (int i = 0; i < 4; ++i) {
            copy->m_inTangent[i] = key->m_inTangent[i];
            copy->m_outTangent[i] = key->m_outTangent[i];
        }
        copy->m_inHandleValue = key->m_inHandleValue;
        copy->m_outHandleValue = key->m_outHandleValue;
        copy->m_inHandleTime = key->m_inHandleTime;
        copy->m_outHandleTime = key->m_outHandleTime;
        copy->m_numTurns = key->m_numTurns;
        copy->m_orientation = key->m_orientation;
        copy->m_easeIn = key->m_easeIn;
        copy->m_easeOut = key->m_easeOut;
        track->AddKey(copy, false);
    }
    track->UpdateKeyIndex();
    return track;
}

void Keyframe::PrepareRotationKeys()
{
    SortKeys();
    if (!m_rotationMode || !m_firstKey)
        return;

    for (KeyframeKey* key = m_firstKey; key; key = key->GetNext())
        if (key->m_values[3] < 0.0f)
            for (float& v : key->m_values)
                v = -v;

    m_firstKey->m_orientation = QuaternionFromAxisAngle(m_firstKey->m_values[3], KeyAxis(m_firstKey));
    for (KeyframeKey* key = m_firstKey->GetNext(); key; key = key->GetNext()) {
        const float turns = std::floor(key->m_values[3] / kTwoPi);
        key->m_numTurns = TruncateToInt(turns);
        key->m_values[3] -= kTwoPi * turns;
        key->m_orientation = key->GetPrev()->m_orientation * QuaternionFromAxisAngle(key->m_values[3], KeyAxis(key));
    }

    const uint32_t n = m_numIndexedKeys;
    for (uint32_t i = 0; i < n; ++i) {
        const KeyframeKey* prev = nullptr;
        const KeyframeKey* next = nullptr;
        if (i > 0)
            prev = m_keyIndex[i - 1];
        else if (m_preBehaviour == kKeyframeRepeat && n > 2)
            prev = m_keyIndex[n - 1];
        if (i + 1 < n)
            next = m_keyIndex[i + 1];
        else if (m_postBehaviour == kKeyframeRepeat && n > 2)
            next = m_keyIndex[0];
        ComputeRotationTangents(prev, m_keyIndex[i], next);
    }
}

} // namespace Tessarine::Core
