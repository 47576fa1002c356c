#pragma once

// Animation tracks hung below an element. A track names the animated
// parameter by its parameter id and owns a main curve and up to nine
// further curves (kinds 2 to 10); a curve owns its keys in a key list and
// keeps an index of them in time order. The library evaluates nothing: the
// engine reads the keys of a track's main curve and builds its own
// keyframe tracks from them.

#include "sdk/c4dfile/AliasLink.h"
#include "sdk/c4dfile/BaseTime.h"
#include "sdk/c4dfile/DynArray.h"
#include "sdk/c4dfile/Element.h"
#include "sdk/c4dfile/GeValue.h"
#include "sdk/c4dfile/ParameterId.h"

#include <cstdint>

namespace Tessarine::c4dfile
{

enum : int32_t {
    kTrackType = 5350,
    kPluginTrackType = 5353,
    kKeyType = 5352,
    // The plug-in type of a point-level animation track (named "PLA"); its
    // keys hold point key data under data entry 10003.
    kPointLevelTrackType = 100004812,
    kChunkTrackPlugin = 110064,
    kChunkTrackRecord = 110414,
    kChunkCurveEntry = 110415,
    kChunkKeyRecord = 110416,
    kChunkTrackCurves = 110418,
    kChunkCurveKeys = 110419,
};

// A track's category once its parameter id is set.
enum TrackCategory : int32_t {
    kTrackCategoryNone = 0,
    kTrackCategoryValue = 1,
    kTrackCategoryData = 2,
    kTrackCategoryPlugin = 3,
};

// Curve kinds: 1 (or any kind outside 2..10) is the main curve.
constexpr int32_t kCurveMain = 1;
constexpr int32_t kCurveFirstFurther = 2;
constexpr int32_t kCurveLastFurther = 10;

// Keys outside this range (seconds, bounds included) stay in a curve's key
// list but are left out of its index.
constexpr double kKeyIndexRangeSeconds = 10000.0;

// The sign of a - b (-1, 0 or 1), exact for reduced times.
int32_t CompareTimes(const BaseTime& a, const BaseTime& b);

class CKey : public BaseList2D
{
public:
    CKey();
    ~CKey() override;

    bool Read(HyperFile* file, int32_t chunkId, int32_t level) override;
    void Write(HyperFile* file) override;
    bool CopyTo(PrivateChunk* destination, int32_t flags, TransArray* table) override;
    bool GetParameter(const ParameterId& id, GeValue& out) override;
    bool SetParameter(const ParameterId& id, const GeValue& value) override;
    BaseList2D* Clone(int32_t flags, TransArray* table) override;

    const BaseTime& GetTime() const { return m_time; }
    // Only before the key joins a curve (the curve's index is in time order).
    void SetTime(const BaseTime& time) { m_time = time; }
    double GetValue() const { return m_value; }
    void SetValue(double value) { m_value = value; }
    double GetLeftTangentValue() const { return m_leftValue; }
    double GetRightTangentValue() const { return m_rightValue; }
    const BaseTime& GetLeftTangentTime() const { return m_leftTime; }
    const BaseTime& GetRightTangentTime() const { return m_rightTime; }
    void SetTangents(const BaseTime& leftTime, double leftValue, const BaseTime& rightTime, double rightValue);
    int32_t GetInterpolation() const { return m_interpolation; }
    void SetInterpolation(int32_t interpolation) { m_interpolation = interpolation; }
    // The key's data on data and plug-in tracks; when it holds a container,
    // parameters 10001..10003 are entries of it.
    const GeValue& GetData() const { return m_data; }
    GeValue& GetData() { return m_data; }

private:
    BaseTime m_time;
    double m_value = 0.0;
    double m_leftValue = 0.0;
    double m_rightValue = 0.0;
    BaseTime m_leftTime;
    BaseTime m_rightTime;
    int32_t m_interpolation = 1;
    GeValue m_data;
};

class CCurve : public BaseList2D
{
public:
    CCurve();
    ~CCurve() override;

    bool Read(HyperFile* file, int32_t chunkId, int32_t level) override;
    void Write(HyperFile* file) override;
    bool CopyTo(PrivateChunk* destination, int32_t flags, TransArray* table) override;

    // The index: keys in time order (keys far outside the time range are
    // only in the list).
    int32_t GetKeyCount() const { return m_index.GetCount(); }
    CKey* GetKey(int32_t index) const { return m_index.Get(index); }
    RootCKey& GetKeyList() { return m_keys; }
    const GeTempDynArray<CKey>& GetKeyIndex() const { return m_index; }

    // Makes a key at the time and inserts it after the keys of equal or
    // earlier time; null when memory runs out.
    CKey* AddKey(const BaseTime& time);
    // The index position of the last key whose time is at or before the
    // time; -1 before the first key (or when there are none). Of several
    // keys at one time the last is found.
    int32_t FindKeyIndex(const BaseTime& time) const;
    // The key FindKeyIndex finds, or null.
    CKey* FindKey(const BaseTime& time) const { return GetKey(FindKeyIndex(time)); }
    // Deletes every key.
    void FlushKeys();
    // Rebuilds the index from the key list; false when it cannot grow.
    bool RebuildIndex();

private:
    RootCKey m_keys;
    GeTempDynArray<CKey> m_index{16, 0};
};

class CTrack : public BaseList2D
{
public:
    // Type 5350 (or 5353 for a plug-in track).
    explicit CTrack(int32_t type = kTrackType);
    ~CTrack() override;

    bool IsInstanceOf(int32_t type) const override;
    bool Read(HyperFile* file, int32_t chunkId, int32_t level) override;
    // The plug-in type of a plug-in track, else the list type.
    int32_t GetType() const override;
    void Write(HyperFile* file) override;
    bool CopyTo(PrivateChunk* destination, int32_t flags, TransArray* table) override;
    bool GetParameter(const ParameterId& id, GeValue& out) override;
    bool SetParameter(const ParameterId& id, const GeValue& value) override;
    // The list type (5350 or 5353) tracks are written under.
    int32_t GetStoredType() const override { return m_type; }
    BaseList2D* Clone(int32_t flags, TransArray* table) override;

    // Kinds 2..10: a further curve (made when absent and create is set,
    // else null); any other kind: the main curve.
    CCurve* GetCurve(int32_t kind = kCurveMain, bool create = false);
    // The linked time track, when it is a track whose parameter id starts
    // with -1; otherwise null.
    CTrack* GetTimeTrack() const;
    void SetTimeTrack(CTrack* track) { m_timeTrack.SetLink(track); }

    // Stores the id and classifies the track (see TrackCategory); the id
    // (-1) makes a "Time Track".
    void SetParameterId(const ParameterId& id);
    const ParameterId& GetParameterId() const { return m_parameterId; }
    int32_t GetCategory() const { return m_category; }
    int32_t GetPluginType() const { return m_pluginType; }
    // Also makes the track a plug-in track (list type 5353).
    void SetPluginType(int32_t pluginType);
    int32_t GetBeforeMode() const { return m_beforeMode; }
    int32_t GetAfterMode() const { return m_afterMode; }
    int32_t GetCachedIndex() const { return m_cachedIndex; }
    // The four uninterpreted values stored with the track.
    int32_t GetStoredValue(int32_t index) const { return index >= 0 && index < 4 ? m_stored[index] : 0; }
    void SetStoredValue(int32_t index, int32_t value)
    {
        if (index >= 0 && index < 4) m_stored[index] = value;
    }

private:
    bool ReadCurves(HyperFile* file, int32_t level);
    bool ReadTrackRecord(HyperFile* file, int32_t level);
    bool ReadPluginRecord(HyperFile* file);

    CCurve m_curve;
    CCurve* m_further[9] = {};
    ParameterId m_parameterId;
    GeAliasLink m_timeTrack;
    int32_t m_beforeMode = 1;
    int32_t m_afterMode = 1;
    int32_t m_stored[4] = {-1, -1, -1, -1};
    int32_t m_cachedIndex = -1;
    int32_t m_category = kTrackCategoryNone;
    int32_t m_pluginType = 0;
};

} // namespace Tessarine::c4dfile
