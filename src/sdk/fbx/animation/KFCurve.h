#pragma once
// KFCurve: the animation-curve kernel. One function of time held as keys sorted by time.
//
// Keys live in blocks of 64 (key i in block i / 64, slot i % 64) reached through a block table that grows in
// chunks of 64 block pointers. Every key points to a key attribute (interpolation, tangent mode, tangent data,
// weights and velocities); attributes with equal contents are shared, within a curve and across curves, and
// reference counted. Blocks and attributes come from process-wide pools that are locked, so curves of two imports
// may be built on two threads at once (one curve itself is used from one thread at a time).
//
// Changes are announced to registered callbacks: at once, or gathered into one change record per outermost
// modification bracket (KeyModifyBegin ... KeyModifyEnd).
//
// Attribute flags (KFCurveKeyAttr::flags): interpolation in 0xE (2 constant, 4 linear, 8 cubic); tangent field in
// 0x7F00 (0x100 automatic or, on constant keys, "hold the next value", 0x200 TCB, 0x400 user, 0x800 break, 0x1000
// clamp, 0x2000 time independent, 0x6000 clamp progressive); 0x10000 selected, 0x20000 / 0x40000 left / right
// handle selected, 0x80000 marked, 0x300000 handles shown, 0x3000000 weighted (right, next left), 0x30000000
// velocity (right, next left).
//
// Data words of a cubic key (the attribute of key i holds the right side of key i and the left side of key i + 1):
// word 0 right bias (automatic), tension (TCB) or right slope (user, break); word 1 next-left bias, continuity or
// next-left slope; word 2 the two weights (low half right, high half next left, each w x 9999) or the TCB bias
// (float); word 3 the two velocities (v x 9999). Slopes are value units per second.

#include "sdk/fbx/core/FbxAnimKeyRecord.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace Tessarine::fbx {

class FbxFieldFile;
class KFCurve;

// ---- Flags and codes ----

inline constexpr uint32_t kKFCurveInterpolationConstant = 0x2u;
inline constexpr uint32_t kKFCurveInterpolationLinear = 0x4u;
inline constexpr uint32_t kKFCurveInterpolationCubic = 0x8u;
inline constexpr uint32_t kKFCurveInterpolationMask = 0xEu;

inline constexpr uint32_t kKFCurveConstantNext = 0x100u;
inline constexpr uint32_t kKFCurveTangentAuto = 0x100u;
inline constexpr uint32_t kKFCurveTangentTcb = 0x200u;
inline constexpr uint32_t kKFCurveTangentUser = 0x400u;
inline constexpr uint32_t kKFCurveGenericBreak = 0x800u;
inline constexpr uint32_t kKFCurveTangentBreak = 0xC00u;
inline constexpr uint32_t kKFCurveTangentAutoBreak = 0x900u;
inline constexpr uint32_t kKFCurveGenericClamp = 0x1000u;
inline constexpr uint32_t kKFCurveGenericTimeIndependent = 0x2000u;
inline constexpr uint32_t kKFCurveGenericClampProgressive = 0x6000u;
inline constexpr uint32_t kKFCurveTangentMask = 0x7F00u;

inline constexpr uint32_t kKFCurveSelected = 0x10000u;
inline constexpr uint32_t kKFCurveSelectLeft = 0x20000u;
inline constexpr uint32_t kKFCurveSelectRight = 0x40000u;
inline constexpr uint32_t kKFCurveMarked = 0x80000u;
inline constexpr uint32_t kKFCurveShowLeft = 0x100000u;
inline constexpr uint32_t kKFCurveShowRight = 0x200000u;
inline constexpr uint32_t kKFCurveShowMask = 0x300000u;
inline constexpr uint32_t kKFCurveWeightedRight = 0x1000000u;
inline constexpr uint32_t kKFCurveWeightedNextLeft = 0x2000000u;
inline constexpr uint32_t kKFCurveWeightedMask = 0x3000000u;
inline constexpr uint32_t kKFCurveVelocityRight = 0x10000000u;
inline constexpr uint32_t kKFCurveVelocityNextLeft = 0x20000000u;
inline constexpr uint32_t kKFCurveVelocityMask = 0x30000000u;

// Flags and data of the default attribute: cubic, automatic, time independent, weights one third.
inline constexpr uint32_t kKFCurveDefaultFlags = 0x2108u;
inline constexpr uint32_t kKFCurveDefaultWeights = 0x0D050D05u;

// Change codes OR-ed into the change record.
inline constexpr uint32_t kKFCurveChangeDefault = 0x0001u;
inline constexpr uint32_t kKFCurveChangeDisplay = 0x0100u;
inline constexpr uint32_t kKFCurveChangeDestroyed = 0x0200u;
inline constexpr uint32_t kKFCurveChangeKeyAdded = 0x0810u;
inline constexpr uint32_t kKFCurveChangeKeyRemoved = 0x1010u;
inline constexpr uint32_t kKFCurveChangeKeyValue = 0x2010u;
inline constexpr uint32_t kKFCurveChangeKeyTime = 0x4010u;
inline constexpr uint32_t kKFCurveChangeKeyAttr = 0x8010u;
inline constexpr uint32_t kKFCurveChangeKeyReplaced = 0xE010u;

// Extrapolation modes.
inline constexpr int32_t kKFCurveExtrapolationConstant = 1;
inline constexpr int32_t kKFCurveExtrapolationRepetition = 2;
inline constexpr int32_t kKFCurveExtrapolationMirror = 3;
inline constexpr int32_t kKFCurveExtrapolationKeepSlope = 4;
inline constexpr int32_t kKFCurveExtrapolationRelative = 5;

inline constexpr int32_t kKFCurveBlockKeys = 64;
// Block table chunk: 64 block pointers, 4096 keys.
inline constexpr int32_t kKFCurveTableChunkKeys = 4096;

// Two keys closer than this are treated as colliding by the key-moving operations: 0.00001 s (461,861 ticks).
// A constant of the library, the same for every curve.
inline constexpr int64_t kKFCurveTimeTolerance = 461861;
inline constexpr int64_t KFCurveGetTimeTolerance() { return kKFCurveTimeTolerance; }

// No cached value.
inline constexpr int64_t kKFCurveNoCachedTime = INT64_MAX;

// ---- Records ----

// A shared key attribute. Data words 0 and 1 hold float bits; word 2 the weights (or the TCB bias as float bits),
// word 3 the velocities.
struct KFCurveKeyAttr {
    uint32_t flags = 0;
    uint32_t data[4] = {0, 0, 0, 0};
    int32_t refCount = 0;

    float GetFloat(int word) const
    {
        float value;
        std::memcpy(&value, &data[word], sizeof(value));
        return value;
    }
    void SetFloat(int word, float value) { std::memcpy(&data[word], &value, sizeof(value)); }
    // Half word: 0 right weight, 1 next-left weight, 2 right velocity, 3 next-left velocity.
    int16_t GetHalf(int half) const
    {
        const uint32_t word = data[2 + half / 2];
        return static_cast<int16_t>((half & 1) != 0 ? (word >> 16) : (word & 0xFFFFu));
    }
    void SetHalf(int half, int16_t value)
    {
        uint32_t& word = data[2 + half / 2];
        const uint32_t bits = static_cast<uint16_t>(value);
        word = (half & 1) != 0 ? ((word & 0xFFFFu) | (bits << 16)) : ((word & 0xFFFF0000u) | bits);
    }
    // Same flags and data words (the reference count is not compared).
    bool SameValues(const KFCurveKeyAttr& other) const
    {
        return flags == other.flags && data[0] == other.data[0] && data[1] == other.data[1] && data[2] == other.data[2]
               && data[3] == other.data[3];
    }
};

// A stored key: 20 bytes, 4-aligned (no tail padding), since long takes hold millions of them.
struct __attribute__((packed, aligned(4))) KFCurveKey {
    int64_t time;
    KFCurveKeyAttr* attr;
    float value;
};
static_assert(sizeof(KFCurveKey) == 20);

// The full key record: time, value, flags and the four data words (the animation-key record of the core).
using KFCurveKeyData = FbxAnimKeyData;

// Converts between a key record's tangent data and attribute data words.
void KFCurveDataToWords(const KFCurveKeyData& data, uint32_t words[4]);
void KFCurveWordsToData(const uint32_t words[4], KFCurveKeyData& data);

// Changes gathered since the last delivery.
struct KFCurveChangeRecord {
    uint32_t flags = 0;
    uint8_t unused = 0;
    int32_t firstIndex = -1;
    int32_t lastIndex = -1;
    int32_t count = 0;
};

using KFCurveCallback = void (*)(KFCurve* curve, KFCurveChangeRecord* record, void* userData);

// One side of a key's tangent.
struct KFCurveTangentInfo {
    float derivative = 0.0f;
    float weight = 0.33333334f;
    float velocity = 0.0f;
    float autoBias = 0.0f;
    bool weighted = false;
    bool hasVelocity = false;
};

// ---- Pools ----

// Fixed-size record allocator for key attributes (contents of a taken record are undefined).
class KFCurveAttrAllocator {
public:
    explicit KFCurveAttrAllocator(size_t recordSize);
    ~KFCurveAttrAllocator();
    KFCurveAttrAllocator(const KFCurveAttrAllocator&) = delete;
    KFCurveAttrAllocator& operator=(const KFCurveAttrAllocator&) = delete;

    void* Take();
    void Give(void* record);

private:
    void* mPool;
};

// The pools are created on first use and live as long as the process (curves may outlive any shut-down order);
// KFCurveInitPools creates them now, KFCurveReleasePools frees the cached free key blocks. Attribute records go
// back to their pool when the last key holding them lets go.
void KFCurveInitPools();
void KFCurveReleasePools();
// Bytes held by key blocks and block tables of every curve.
int64_t KFCurveGetTotalMemory();
// Size of one 64-key block.
size_t KFCurveGetBlockPoolSize();
// Number of free blocks kept for reuse (1 by default): raising it allocates, lowering it frees.
void KFCurveSetBlockPoolTarget(int32_t target);
int32_t KFCurveGetBlockPoolTarget();
int32_t KFCurveGetBlockPoolFreeCount();
void KFCurvePurgeBlockPool();
// Attribute records alive (the default attribute included).
int64_t KFCurveGetAttrCount();
// The default attribute (flags 0x2108, data 0, 0, 0x0D050D05, 0).
KFCurveKeyAttr* KFCurveGetDefaultAttr();

KFCurve* KFCurveCreate();
void KFCurveDestroy(KFCurve* curve);

void KFCurveSetFlagBits(uint32_t& flags, uint32_t mask, bool on);
bool KFCurveFlagsAreSet(uint32_t flags, uint32_t mask);

// ---- Slope routines ----

// One-sided slopes of key i in value units per second (left L, right R); at the first key L = R, at the last R = L.
void KFCurveOneSidedSlopes(const KFCurve& curve, int index, double& left, double& right);
// Automatic slopes for a bias (0 the average of L and R, 100 L on the left side, -100 R; beyond +-500 a bending
// term is added).
double KFCurveAutoLeftSlope(double bias, const KFCurve& curve, int index);
double KFCurveAutoRightSlope(double bias, const KFCurve& curve, int index);
// The bias that makes the automatic slope equal a derivative (the inverse of the two rules above).
double KFCurveAutoLeftBias(double derivative, const KFCurve& curve, int index);
double KFCurveAutoRightBias(double derivative, const KFCurve& curve, int index);
void KFCurveAutoBiasesFromSlopes(double leftDerivative, double rightDerivative, const KFCurve& curve, int index,
                                 double& leftBias, double& rightBias);
// The clamped slope that never overshoots the neighbours' values (0 at the ends).
double KFCurveClampedProgressiveSlope(const KFCurve& curve, int index);
// Tension, continuity and bias of a TCB key whose derivatives equal the two given ones.
void KFCurveTcbFromSlopes(float& tension, float& continuity, float& bias, double leftDerivative, double rightDerivative,
                          const KFCurve& curve, int index);
// While on, the left derivative of a TCB key equals its right derivative (off by default; process-wide).
bool KFCurveGetTcbLeftEqualsRight();
void KFCurveSetTcbLeftEqualsRight(bool on);
// The fast weight rule on bare data words: which 2 (right) or 3 (next left); other values do nothing.
void KFCurveSetWeightInData(int which, float weight, uint32_t words[4]);

// Weighted segments: T(1 - s) - t for the time Bezier with control values 0, wR, 1 - wL, 1; and the secant root
// finder over it (float, at most 15 steps).
using KFCurveBezierFunction = float (*)(float s, float t, float wR, float wL);
float KFCurveBezierTime(float s, float t, float wR, float wL);
float KFCurveSecantSolve(KFCurveBezierFunction function, float s0, float s1, float t, float wR, float wL);

// ---- The curve ----

class KFCurve {
public:
    KFCurve();
    virtual ~KFCurve();
    KFCurve(const KFCurve&) = delete;
    KFCurve& operator=(const KFCurve&) = delete;

    // -- Brackets and notification --
    void KeyModifyBegin();
    void KeyModifyEnd();
    void Notify(uint32_t code, int index);
    void SetNotifyImmediately(bool on);
    void ClearPendingChanges();
    const KFCurveChangeRecord& GetPendingChanges() const { return mPending; }
    void CallbackRegister(KFCurveCallback callback, void* userData);
    void CallbackUnregister(KFCurveCallback callback, void* userData);

    // -- Storage --
    void KeyPrepare(int count, bool clearKeys = false);
    bool KeyReserve(int count, bool clearKeys = false);
    void KeyShrink();
    void KeyClear();
    int KeyGetCount() const { return mKeyCount; }
    int64_t KeyGetTime(int index) const { return Key(index).time; }
    float KeyGetValue(int index) const { return Key(index).value; }
    void KeySetTime(int index, int64_t time);
    void KeySetValue(int index, float value);
    KFCurveKeyData KeyGet(int index) const;
    bool KeySet(int index, const KFCurveKeyData& data);
    void KeySetParts(int index, int64_t time, float value, uint32_t interpolation, uint32_t tangentMode, float data0,
                     float data1, uint32_t weightFlags, float rightWeight, float nextLeftWeight, float rightVelocity,
                     float nextLeftVelocity);
    void KeySetTCB(int index, int64_t time, float value, float tension, float continuity, float bias);
    bool KeySetFromCurve(int index, const KFCurve& other, int otherIndex);
    int KeyAdd(int64_t time, const KFCurveKeyData& data, int* hint = nullptr);
    int KeyAddFromCurve(int64_t time, const KFCurve& other, int otherIndex, int* hint = nullptr);
    int KeyAddAtCurrentValue(int64_t time, int* hint = nullptr);
    // The key KeyAddAtCurrentValue then KeySetParts make (the attribute built from the default one), without
    // evaluating the curve first: a key added at the time, or the key already there rewritten.
    int KeyAddParts(int64_t time, float value, uint32_t interpolation, uint32_t tangentMode, float data0, float data1,
                    uint32_t weightFlags, float rightWeight, float nextLeftWeight, float rightVelocity,
                    float nextLeftVelocity, int* hint = nullptr);
    int KeyAppendFast(int64_t time, float value);
    // The key KeyAddParts makes with the attribute values KeyAttrBuild gave, when the time comes after every
    // key: appended at once (the attribute shared with the key before it when they are the same), with the same
    // notifications; -1, and nothing changed, when a key lies at or after the time.
    int KeyAppendParts(int64_t time, float value, const KFCurveKeyAttr& values);
    // The same for count keys at time, time + step, ... (step > 0 for more than one) with the values: appended
    // together, as many keys, attribute records and notifications as one by one. The index of the last key, or
    // -1 with nothing changed.
    int KeyAppendRun(int64_t time, int64_t step, const float* values, int count, const KFCurveKeyAttr& attr);
    // What KeyAppendFast then, for a key whose attribute values are not the default's, KeyAttrSet make of each
    // of count keys in turn (a key at or before the last key's time left out): the same keys, shared records,
    // reference counts, modification count and pending changes, with the records' counts changed once per run
    // of keys rather than once a key. With callbacks registered the keys go one by one, each notified as it is.
    void KeyAppendKeys(const int64_t* times, const float* values, const KFCurveKeyAttr* attrs, int count);
    int KeyAppendFromCurve(int64_t time, const KFCurve& other, int otherIndex);
    bool KeyRemove(int index);
    // Replaces every key by count keys copied from caller-owned 64-key blocks.
    void KeySetAll(const KFCurveKey* const* blocks, int count);

    // -- Storage in FBX field files (KFCurveStorage.h: the free functions these forward to) --
    bool FbxStore(FbxFieldFile& file, bool onlyDefault, bool writeColor, int keyVersion) const;
    void FbxStoreArrays(FbxFieldFile& file, int keyVersion) const;
    bool FbxRetrieve(FbxFieldFile& file, bool onlyDefault, bool readColor);
    bool FbxRetrieveBody(FbxFieldFile& file, bool onlyDefault, bool readColor);
    void FbxRetrieveArrays(FbxFieldFile& file, int keyVersion);
    void FbxRetrieveExtrapolation(FbxFieldFile& file);

    // -- Key editing beyond single keys (KFCurveEdit.h: the free functions these forward to) --
    int KeyInsert(int64_t time, int* hint = nullptr);
    bool KeyInsertShaped(int* outIndex, uint32_t interpolation, uint32_t tangentMode, uint32_t option,
                         bool replaceExisting, int64_t time = kKFCurveNoCachedTime, double indexTolerance = 0.0);
    int KeyMove(int index, int64_t time);
    bool KeyOffset(bool selectedOnly, int64_t timeOffset, float valueOffset);
    void KeySetValueAll(bool selectedOnly, float value);
    void KeyScaleValue(bool selectedOnly, float factor);
    void KeyScaleTangent(bool selectedOnly, float factor);
    void KeyScaleValueAndTangent(bool selectedOnly, float factor);
    void KeyScaleSlopes(int index, float factor);
    bool KeyRemoveRange(int first, int last);
    bool KeyRemoveTimeRange(int64_t start, int64_t stop, bool inclusive);
    void KeyFindInValueRange(std::vector<int>& out, int first, int last, float lowest, float highest) const;
    void Replace(const KFCurve& source, int64_t start, int64_t stop, bool keepGivenSpan, bool insertBoundaryKeys,
                 int64_t timeOffset);
    void ReplaceScaled(const KFCurve& source, int64_t start, int64_t stop, bool keepGivenSpan,
                       bool insertBoundaryKeys, int64_t timeOffset, float factor0, float factor1);
    void ReplaceOffset(const KFCurve& source, int64_t start, int64_t stop, bool keepGivenSpan,
                       bool insertBoundaryKeys, int64_t timeOffset, float offset0, bool negate0, float offset1,
                       bool negate1);
    void CurveInsert(const KFCurve& source, int64_t time, const KFCurveTangentInfo& seamLeft);

    // -- Attributes --
    void KeyAttrSet(int index, const KFCurveKeyAttr& values);
    void KeyAttrMakeUnique(int index);
    void KeyAttrShare(int first, int last);
    const KFCurveKeyAttr* KeyGetAttr(int index) const { return Key(index).attr; }
    uint32_t KeyGetFlags(int index) const;
    uint32_t KeyGetInterpolation(int index) const { return KeyGetFlags(index) & kKFCurveInterpolationMask; }
    uint32_t KeyGetTangentMode(int index, bool withFlags = true) const;
    // Direct access to a stored key. Writes through it announce nothing: follow them with ClearCache (or a
    // notification), which also drops the control values kept for playback.
    KFCurveKey* KeyGetPtr(int index) { return &Key(index); }
    const KFCurveKey* KeyGetPtr(int index) const { return &Key(index); }

    // -- Selection --
    void KeySelectAll();
    void KeyUnselectAll();
    int KeyGetSelectionCount() const;
    void KeyHideAllTangents();

    // -- Curve members --
    void GetColor(float rgb[3]) const;
    void SetColor(const float rgb[3]);
    float GetDefaultValue() const { return mDefaultValue; }
    void SetDefaultValue(float value);
    void CopyFrom(const KFCurve& other, bool withKeys = true);
    KFCurve* Copy(int64_t start, int64_t stop) const;
    void SetUserData(uintptr_t data) { mUserData = data; }
    uintptr_t GetUserData() const { return mUserData; }
    void SetLockA(bool on);
    bool GetLockA() const { return (mState & 4u) != 0; }
    void SetLockB(bool on);
    bool GetLockB() const { return (mState & 8u) != 0; }
    bool IsLocked() const { return (mState & 12u) != 0; }
    void SetAttrSharing(bool on);
    void SetSharingThreshold(int threshold) { mSharingThreshold = threshold < 3 ? 2 : threshold; }
    int GetSharingThreshold() const { return mSharingThreshold; }
    int GetModificationCount() const { return mModificationCount; }
    void AddModificationCount(int amount) { mModificationCount += amount; }
    bool IsValid() const;

    int32_t GetPreExtrapolation() const { return mPreExtrapolation; }
    void SetPreExtrapolation(int32_t mode);
    int32_t GetPreExtrapolationCount() const { return mPreCount; }
    void SetPreExtrapolationCount(int32_t count);
    int32_t GetPostExtrapolation() const { return mPostExtrapolation; }
    void SetPostExtrapolation(int32_t mode);
    int32_t GetPostExtrapolationCount() const { return mPostCount; }
    void SetPostExtrapolationCount(int32_t count);

    // -- Evaluation --
    // Fractional index of a time: an integer on a key, between two indices between keys, -0.5 before the first
    // key, count - 0.5 after the last, -1 without keys. A null hint uses the curve's own.
    double KeyFind(int64_t time, int* hint = nullptr) const;
    double KeyFindExtrapolated(int64_t time, int* hint = nullptr) const;
    float EvaluateIndex(double index) const;
    float Evaluate(int64_t time, int* hint = nullptr) const;
    float EvaluateCached(int64_t time, int* hint = nullptr);
    void SetCache(int64_t time, float value);
    void ClearCache();
    bool IsCacheValid() const { return mCachedTime != kKFCurveNoCachedTime; }
    float GetCachedValue() const { return mCachedValue; }
    int64_t GetCachedTime() const { return mCachedTime; }
    float EvaluateLeftDerivative(int64_t time, int* hint = nullptr) const;
    float EvaluateRightDerivative(int64_t time, int* hint = nullptr) const;
    int FindSegmentExtrema(int index, int64_t times[2]) const;
    int FindSegmentExtremaValues(int index, float values[2]) const;
    int FindSegmentExtremaTimesValues(int index, int64_t times[2], float values[2]) const;
    int64_t KeyGetIntervals(int64_t& smallest, int64_t& largest) const;
    int KeyGetCountAll() const;
    // Region: 0 before, 1 pre-repetition, 2 keys, 3 post-repetition, 4 after.
    int KeyMapIndexAll(int virtualIndex, int& region) const;
    // 0 mixed or non-automatic cubic keys, 1 uneven spacing, 2 evenly sampled.
    int IsSampled(int64_t& firstTime, int64_t& interval) const;

    // -- Tangents --
    float KeyGetLeftDerivative(int index) const;
    float KeyGetRightDerivative(int index) const;
    void KeyClampTest(int index, bool& leftFlat, bool& rightFlat) const;
    void KeySetLeftDerivative(int index, float derivative);
    void KeySetRightDerivative(int index, float derivative);
    float KeyGetLeftAuto(int index, bool applyClamp = false) const;
    float KeyGetRightAuto(int index, bool applyClamp = false) const;
    void KeySetLeftAuto(int index, float bias);
    void KeySetRightAuto(int index, float bias);
    KFCurveTangentInfo KeyGetLeftDerivativeInfo(int index) const;
    KFCurveTangentInfo KeyGetRightDerivativeInfo(int index) const;
    void KeySetLeftDerivativeInfo(int index, const KFCurveTangentInfo& info, bool forceDerivative = false);
    void KeySetRightDerivativeInfo(int index, const KFCurveTangentInfo& info, bool forceDerivative = false);
    float KeyGetLeftBezierTangent(int index) const;
    float KeyGetRightBezierTangent(int index) const;
    void KeySetLeftBezierTangent(int index, float value);
    void KeySetRightBezierTangent(int index, float value);
    void KeyMultDerivative(int index, float factor);
    void KeyIncLeftSlope(int index, float delta);
    void KeyIncRightSlope(int index, float delta);
    bool KeyIsFlatAuto(int index) const;
    bool HasFlatAutoKey() const;

    // -- Weights and velocities --
    bool KeyIsLeftWeighted(int index) const;
    bool KeyIsRightWeighted(int index) const;
    bool KeyHasLeftVelocity(int index) const;
    bool KeyHasRightVelocity(int index) const;
    float KeyGetLeftWeight(int index) const;
    float KeyGetRightWeight(int index) const;
    float KeyGetLeftVelocity(int index) const;
    float KeyGetRightVelocity(int index) const;
    void KeySetLeftWeighted(int index, bool on);
    void KeySetRightWeighted(int index, bool on);
    void KeySetLeftVelocityMode(int index, bool on);
    void KeySetRightVelocityMode(int index, bool on);
    void KeySetLeftWeight(int index, float weight, bool fast = false);
    void KeySetRightWeight(int index, float weight, bool fast = false);
    void KeySetLeftVelocity(int index, float velocity);
    void KeySetRightVelocity(int index, float velocity);
    static void KeyAttrBuild(KFCurveKeyAttr& attr, uint32_t interpolation, uint32_t tangentMode, float data0,
                             float data1, uint32_t weightFlags, float rightWeight, float nextLeftWeight,
                             float rightVelocity, float nextLeftVelocity);
    void KeySetDataFloat(int index, int word, float value);
    float KeyGetDataFloat(int index, int word) const;
    // Columns 0 and 1 the float words, 2 to 5 the half words (right / next-left weight, right / next-left
    // velocity) as value x 9999.
    void KeySetDataWord(int index, int column, float value);
    void KeySetInterpolation(int index, uint32_t interpolation);
    void KeySetConstantMode(int index, bool next);
    void KeySetTangentMode(int index, uint32_t mode, bool keepTimeIndependence = false);
    void KeySetWeightedFlags(int index, uint32_t flags);
    void KeySetVelocityFlags(int index, uint32_t flags);
    void KeySetTangentVisibility(int index, uint32_t flags);
    uint32_t KeyGetWeightedFlags(int index) const { return KeyGetFlags(index) & kKFCurveWeightedMask; }
    void KeySetInterpolationAll(bool selectedOnly, uint32_t interpolation);
    void KeySetTangentModeAll(bool selectedOnly, uint32_t mode);

private:
    KFCurveKey& Key(int index) { return mBlocks[index >> 6][index & 63]; }
    const KFCurveKey& Key(int index) const { return mBlocks[index >> 6][index & 63]; }
    // The control values of the last segment evaluated, so that playback pays for the tangents of a segment
    // once; dropped with the cached value by every edit.
    enum SegmentKind : uint32_t {
        kSegmentConstant = 0,
        kSegmentLinear = 1,
        kSegmentCubic = 2,
        kSegmentWeighted = 3,
        kSegmentZero = 4
    };
    struct SegmentCache {
        int32_t index = -1;
        uint32_t kind = 0;
        int64_t t0 = 0;
        int64_t t1 = 0;
        double p[4] = {0, 0, 0, 0};
        float wR = 0.0f;
        float wL = 0.0f;
        float v0 = 0.0f;
        float v1 = 0.0f;
        // Two plain automatic keys: the left derivative of the end key, which is also its right derivative.
        bool plain = false;
        float plainLeft = 0.0f;
    };
    void ResetCache()
    {
        mCachedTime = kKFCurveNoCachedTime;
        mSegment.index = -1;
    }
    // Fills the control values of segment i .. i + 1; false when they may not be kept.
    bool FillSegment(int i, SegmentCache& segment) const;
    static float SegmentCacheValue(const SegmentCache& segment, double fraction);
    // Value at a time inside a filled segment, rounded as the key search rounds.
    static float SegmentHit(const SegmentCache& segment, int64_t time);
    float EvaluateMiss(int64_t time, int* hint) const;
    void DeliverPending();
    bool ReserveFor(int count);
    void MoveKeysUp(int from);
    void MoveKeysDown(int from);
    int InsertSlot(int64_t time, int* hint, bool& replaced);
    void ExtendTo(int index);
    // Writes flags / data on key i through copy-on-write; true (and 0x8010 or code notified) when they changed.
    bool WriteFlags(int index, uint32_t mask, uint32_t bits, uint32_t code = kKFCurveChangeKeyAttr);
    bool WriteWord(int index, int word, uint32_t value);
    bool WriteHalf(int index, int half, int16_t value);
    void SetSideWeight(int owner, int half, float weight, bool fast);
    // Adds to the slope word of a side owned by a key whose tangent is cubic User or Break.
    void AddToSideSlope(int owner, int word, float delta);
    // Sets or clears a side flag of a cubic key.
    void SetCubicFlag(int owner, uint32_t flag, bool on);
    // Replaces key i's mode field under the mask (display flags cleared; with `resetWeights`, default weights and no
    // weight or velocity flags) while its slopes and the next key's left slope keep their values.
    void RewriteKeyMode(int index, uint32_t mask, uint32_t field, bool resetWeights);
    float SegmentValue(int i, int j, double fraction) const;
    float SegmentDerivative(int i, int j, double fraction) const;
    float AutoDerivativeRight(int i, const KFCurveKeyAttr& attr, bool rightFlat) const;
    float AutoDerivativeLeft(int i, float bias, uint32_t flags, bool leftFlat) const;
    float TcbRight(int i, float tension, float continuity, float bias) const;
    float TcbLeft(int i, float tension, float continuity, float bias) const;

    float mColor[3] = {1.0f, 1.0f, 1.0f};
    float mDefaultValue = 0.0f;
    int32_t mModificationCount = 0;
    uint32_t mState = 3;
    int32_t mSharingThreshold = 16;
    int32_t mBracketDepth = 0;
    KFCurveKey** mBlocks = nullptr;
    int32_t mKeyCount = 0;
    int32_t mCapacity = 0;
    int32_t mLastBlock = -1;
    int32_t mPreExtrapolation = kKFCurveExtrapolationConstant;
    int32_t mPreCount = 0;
    int32_t mPostExtrapolation = kKFCurveExtrapolationConstant;
    int32_t mPostCount = 0;
    uintptr_t mUserData = 0;
    mutable int32_t mKeyHint = 0;
    int64_t mCachedTime = kKFCurveNoCachedTime;
    float mCachedValue = 0.0f;
    mutable SegmentCache mSegment;
    KFCurveChangeRecord mPending;
    int32_t mCallbackCount = 0;
    int32_t mCallbackCapacity = 0;
    KFCurveCallback* mCallbacks = nullptr;
    void** mCallbackData = nullptr;
};

} // namespace Tessarine::fbx
