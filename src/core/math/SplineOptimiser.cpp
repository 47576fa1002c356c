/*
 * Thins a keyed path while checking it against a copy of the starting keys. Each iteration of
 * Optimise splits the keys into kept ones and candidates, evaluates both paths at the candidates'
 * times and puts back those that are missed by too much. Evaluate relies on FindKey for the
 * segment, and FindKey relies on keys in time order, so every insertion has to preserve that
 * order.
 */
#include "core/math/SplineOptimiser.h"

#include "core/system/LogMessage.h"

namespace Tessarine::Core {

namespace {
constexpr const char* kSource = "Math\\SplineOptimiser";

void CopyKeys(SplineOptimiser::KeyArray& to, const SplineOptimiser::KeyArray& from)
{
    // The destination is emptied first, so the two arrays must be distinct.
    to.SetCount(0);
    for (const SplineOptimiser::Key& key : from)
        to.PushBack(key);
}
} // namespace

void SplineOptimiser::InsertKey(KeyArray& keys, const Key& key, int32_t index)
{
    const int32_t count = keys.GetCount();
    if (index < 0)
        index = 0;
    if (index > count)
        index = count;
    // The push only makes room; its value is overwritten unless the key belongs at the end.
    // Inserting X at 1 into A B C goes through A B C X, A B C C and A B B C to A X B C. Shifting
    // runs from the back so that no element is lost.
    keys.PushBack(key);
    for (int32_t i = count; i > index; --i)
        keys[i] = keys[i - 1];
    keys[index] = key;
}

void SplineOptimiser::RemoveKeyAt(KeyArray& keys, int32_t index)
{
    const int32_t count = keys.GetCount();
    if (index < 0 || index >= count)
        return;
    for (int32_t i = index; i + 1 < count; ++i)
        keys[i] = keys[i + 1];
    keys.SetCount(count - 1);
}

int32_t SplineOptimiser::FindKey(const KeyArray& keys, float time)
{
    const int32_t n = keys.GetCount();
    if (n <= 0)
        return 0;
    if (time > keys[n - 1].m_time)
        return n - 1;
    if (time < keys[0].m_time)
        return 0;

    int32_t low = 0;
    int32_t high = n - 1;
    // Halves the range until at most four keys remain, then scans them. For times 0 to 9 and time
    // 6.5, low goes 0, 4, 6 and the scan returns 6. A time equal to a key's belongs to the segment
    // that key starts.
    while (high - low > 3) {
        const int32_t middle = (low + high) / 2;
        if (time == keys[middle].m_time)
            return middle;
        if (time < keys[middle].m_time)
            high = middle;
        else
            low = middle;
    }
    if (low == high)
        return high;

    if (time < keys[low].m_time)
        TESS_LOG(2, kSource, "time >= keys[k0].m_time");
    if (time > keys[high].m_time)
        TESS_LOG(2, kSource, "time <= keys[k1].m_time");
    for (int32_t m = low; m < high; ++m)
        if (keys[m].m_time <= time && time < keys[m + 1].m_time)
            return m;
    return high;
}

Vector3 SplineOptimiser::Evaluate(const KeyArray& keys, float time)
{
    const int32_t n = keys.GetCount();
    if (n <= 0)
        return Vector3();
    if (time <= keys[0].m_time)
        return keys[0].m_position;
    if (time >= keys[n - 1].m_time)
        return keys[n - 1].m_position;

    const int32_t i = FindKey(keys, time);
    if (i >= n - 1)
        return keys[n - 1].m_position;
    const float span = keys[i + 1].m_time - keys[i].m_time;
    if (!(span > 0.0f))
        return keys[i].m_position; // keys out of time order

    const float s = (time - keys[i].m_time) / span;
    // The cubic needs a neighbour on both sides of the segment, keys i - 1 to i + 2, so the end
    // segments fall through to the linear blend. The weights sum to 1; at s = 0.5 they are
    // -0.0625, 0.5625, 0.5625 and -0.0625.
    if (i > 0 && i + 1 < n - 1) {
        const float s2 = s * s;
        const float s3 = s2 * s;
        return keys[i - 1].m_position * (-0.5f * s3 + s2 - 0.5f * s)
             + keys[i].m_position * (1.5f * s3 - 2.5f * s2 + 1.0f)
             + keys[i + 1].m_position * (-1.5f * s3 + 2.0f * s2 + 0.5f * s)
             + keys[i + 2].m_position * (0.5f * s3 - 0.5f * s2);
    }
    return keys[i + 1].m_position * s + keys[i].m_position * (1.0f - s);
}

void SplineOptimiser::Optimise(int32_t iterations, float tolerance)
{
    // A repeated call starts a new reference path.
    CopyKeys(m_referenceKeys, m_keys);
    const float tolerance2 = tolerance * tolerance;

    KeyArray kept;
    KeyArray candidates;
    for (int32_t iteration = 0; iteration < iterations && m_keys.GetCount() > 4; ++iteration) {
        const int32_t n = m_keys.GetCount();
        kept.SetCount(0);
        candidates.SetCount(0);
        for (int32_t i = 0; i < n; ++i) {
            // The first and last keys are never candidates, which preserves the path's ends. Six
            // keys offer 1 and 3; seven offer 1, 3 and 5.
            if ((i & 1) && i != n - 1)
                candidates.PushBack(m_keys[i]);
            else
                kept.PushBack(m_keys[i]);
        }

        // Give back the first candidate that the thinned path misses, then
        // scan again, until a whole scan gives back nothing.
        bool inserted = true;
        while (inserted) {
            inserted = false;
            for (int32_t c = 0; c < candidates.GetCount(); ++c) {
                const float t = candidates[c].m_time;
                // Measured against the starting path rather than the previous iteration's, so
                // deviations do not build up unnoticed from one iteration to the next.
                const Vector3 d = Evaluate(kept, t) - Evaluate(m_referenceKeys, t);
                if (d.LengthSquared() > tolerance2) {
                    // Placing the key right after the start of its segment keeps the times
                    // ordered. It must be copied in before its removal from candidates. The scan
                    // restarts because the insertion changes the curve around it; it ends because
                    // each insertion shrinks candidates.
                    InsertKey(kept, candidates[c], FindKey(kept, t) + 1);
                    RemoveKeyAt(candidates, c);
                    inserted = true;
                    break;
                }
            }
        }

        // Every candidate came back, so a further iteration would make the same split and change
        // nothing.
        if (kept.GetCount() == n)
            break;
        m_keys.SetCount(0);
        for (int32_t k = 0; k < kept.GetCount(); ++k) {
            if (k > 0 && !(kept[k].m_time > kept[k - 1].m_time))
                TESS_LOG(2, kSource, "newKeys[k].m_time > newKeys[k-1].m_time");
            m_keys.PushBack(kept[k]);
        }
    }
}

} // namespace Tessarine::Core
