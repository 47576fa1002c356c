/*
 * Writes an animation curve into the fields of a file and rebuilds it from them. The key version
 * picks the form: from kKFCurveKeyVersionArrays on, separate arrays with run-length coded
 * attributes, below that one flat "Key" list in which letters tell what follows. Reading resets
 * the curve, gathers the keys in vectors, drops the unusable ones and installs the rest together;
 * keys older than version 4000 then get their tangents converted. Damage in the keys is noted in
 * the file's status while reading goes on, so the boolean results do not tell of it.
 */
#include "sdk/fbx/animation/KFCurveStorage.h"

#include "sdk/fbx/animation/KFCurve.h"
#include "sdk/fbx/core/FbxTimeCode.h"
#include "sdk/fbx/io/FbxFieldFile.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace Tessarine::fbx {

namespace {

constexpr uint32_t kStorageDefaultWeights = kKFCurveDefaultWeights;
// Stored weights count in steps of 1/9999, so 3333 stands for one third.
constexpr int16_t kStorageDefaultWeight = 3333;
// A comment line of the text form is flushed once it grows past this many characters.
constexpr size_t kStorageCommentLimit = 2048;

void ReportCurveCorrupted(FbxFieldFile& file)
{
    // Only notes the damage: the callers go on with what they can still use. A file without a
    // status object gets no note.
    if (FbxErrorState* status = file.Status()) status->SetError(1, "%s", kKFCurveCorruptedMessage);
}

bool IsCubic(uint32_t flags) { return (flags & kKFCurveInterpolationMask) == kKFCurveInterpolationCubic; }
// Tangent bits count only on cubic keys, so this test and the two below check the interpolation
// first. On a constant or linear key they answer false whatever the other bits hold.
bool IsAuto(uint32_t flags) { return IsCubic(flags) && (flags & kKFCurveTangentAuto) != 0; }
bool IsTcb(uint32_t flags) { return IsCubic(flags) && (flags & kKFCurveTangentTcb) != 0; }
bool IsUserOrBreak(uint32_t flags) { return IsCubic(flags) && (flags & kKFCurveTangentUser) != 0; }

// A weight as stored in a half word: clamped, then w x 9999 truncated. A weight that was written as word / 9999 reads
// back as that word: a product within rounding distance of an integer is taken as that integer.
int16_t StorageWeightWord(double weight)
{
    // Only NaN differs from itself. It has to be caught here, since std::clamp would let it
    // through to the integer cast.
    if (!(weight == weight)) return kStorageDefaultWeight;
    // The bounds give words from 1 to 9899: 0.00010001 x 9999 is 0.99999999, near enough to count
    // as 1, and 0.99 x 9999 is 9899.01. A weight of 0.5 gives 4999.5 and is cut to 4999.
    weight = std::clamp(weight, 0.00010001, 0.99);
    const double scaled = weight * 9999.0;
    const double nearest = std::nearbyint(scaled);
    const double word = std::fabs(scaled - nearest) < 1e-6 ? nearest : std::floor(scaled);
    return static_cast<int16_t>(word);
}

char ExtrapolationLetter(int32_t mode, int keyVersion)
{
    switch (mode) {
    case kKFCurveExtrapolationConstant:
        return 'C';
    case kKFCurveExtrapolationRepetition:
        return 'R';
    case kKFCurveExtrapolationMirror:
        return 'M';
    case kKFCurveExtrapolationKeepSlope:
        return 'K';
    case kKFCurveExtrapolationRelative:
        // The letter for the relative mode is written from version 4009 on. For older versions it
        // becomes 'C', so the curve reads back with constant extrapolation.
        return keyVersion >= 4009 ? 'A' : 'C';
    default:
        return '0';
    }
}

int32_t ExtrapolationMode(char letter)
{
    switch (letter) {
    case 'A':
        return kKFCurveExtrapolationRelative;
    case 'C':
        return kKFCurveExtrapolationConstant;
    case 'K':
        return kKFCurveExtrapolationKeepSlope;
    case 'M':
        return kKFCurveExtrapolationMirror;
    case 'R':
        return kKFCurveExtrapolationRepetition;
    default:
        return 0;
    }
}

void StoreExtrapolationBlock(FbxFieldFile& file, const char* name, int32_t mode, int32_t count, int keyVersion)
{
    // KFCurveFbxRetrieveBody sets exactly this state before it reads, so leaving the block out
    // loses nothing.
    if (mode == kKFCurveExtrapolationConstant && count == 0) return;
    file.FieldWriteBegin(name);
    file.FieldWriteBlockBegin();
    file.FieldWriteCharField("Type", ExtrapolationLetter(mode, keyVersion));
    file.FieldWriteIntField("Repetition", count);
    file.FieldWriteBlockEnd();
    file.FieldWriteEnd();
}

// ---- Per-key list (key versions below 4007) ----

void StoreWeights(FbxFieldFile& file, const KFCurveKeyAttr& attr)
{
    // The letter tells the reader how many weights follow: 'a' both, 'r' the right one, 'l' the
    // next-left one, 'n' none. ReadWeights takes them in this order, right before left, so the two
    // methods must change together.
    const bool right = (attr.flags & kKFCurveWeightedRight) != 0;
    const bool left = (attr.flags & kKFCurveWeightedNextLeft) != 0;
    file.FieldWriteChar(right && left ? 'a' : right ? 'r' : left ? 'l' : 'n');
    if (right) file.FieldWriteDouble(attr.GetHalf(0) / 9999.0);
    if (left) file.FieldWriteDouble(attr.GetHalf(1) / 9999.0);
}

void StoreClampLetter(FbxFieldFile& file, uint32_t flags, int keyVersion)
{
    const bool clamp = (flags & kKFCurveGenericClamp) != 0;
    // Version 4005 has a letter for the clamp only. ReadClamp therefore leaves the
    // time-independent bit as the tangent letter set it, while later versions state both bits in
    // one letter.
    if (keyVersion == 4005) {
        file.FieldWriteChar(clamp ? 'c' : 'n');
        return;
    }
    const bool independent = (flags & kKFCurveGenericTimeIndependent) != 0;
    file.FieldWriteChar(clamp && independent ? 'b' : clamp ? 'c' : independent ? 'i' : 'n');
}

// Writes an automatic key in the richest form the version has: a bare 'a' below 4004, slopes at
// 4004, and the bias pair with weights and clamp letter above that. The key's left bias lies in
// the previous key's attribute, which is why the neighbours are looked at.
void StoreAutoKey(const KFCurve& curve, FbxFieldFile& file, int i, const KFCurveKeyAttr& attr, int keyVersion)
{
    const int count = curve.KeyGetCount();
    const KFCurveKeyAttr* previous = i > 0 ? curve.KeyGetAttr(i - 1) : nullptr;
    const bool autoBreak = (attr.flags & kKFCurveGenericBreak) != 0;
    if (keyVersion == 4004) {
        // The previous key's next-left word holds this key's left bias unless that key is TCB.
        const float previousLeftBias = previous && !IsTcb(previous->flags) ? previous->GetFloat(1) : 0.0f;
        if (previousLeftBias == 0.0f && attr.GetFloat(0) == 0.0f) {
            // With no bias on either side the right slope needs no storing. The next-left word is
            // still worth keeping when a user or break key follows, and 'd' carries just that word
            // and the weights.
            const bool nextUser = i + 1 < count && IsUserOrBreak(curve.KeyGetFlags(i + 1));
            if (nextUser) {
                file.FieldWriteChar('d');
                file.FieldWriteDouble(attr.GetFloat(1));
                StoreWeights(file, attr);
            } else {
                file.FieldWriteChar('a');
            }
            return;
        }
        // Version 4004 has no letter for a biased automatic key. It goes out as a user or break
        // key with the slopes it has at this moment, and reads back as such a key, no longer
        // automatic.
        file.FieldWriteChar(autoBreak ? 'b' : 's');
        file.FieldWriteDouble(curve.KeyGetRightDerivative(i));
        // The last key has no following key to arrive at, so a 0 fills the place the reader
        // expects.
        file.FieldWriteDouble(i + 1 < count ? curve.KeyGetLeftDerivative(i + 1) : 0.0);
        StoreWeights(file, attr);
        return;
    }
    if (keyVersion < 4004) {
        // Older list versions carry no bias on automatic keys.
        file.FieldWriteChar('a');
        return;
    }
    // "a" drops the key's weights and the previous key's next-left weight when read back: it is written only when
    // there is nothing of that kind to keep.
    const bool plain = attr.GetFloat(0) == 0.0f && attr.GetFloat(1) == 0.0f && !autoBreak
                       && (attr.flags & kKFCurveWeightedMask) == 0 && attr.data[2] == kStorageDefaultWeights
                       && (!previous || IsTcb(previous->flags)
                           || ((previous->flags & kKFCurveWeightedNextLeft) == 0
                               && previous->GetHalf(1) == kStorageDefaultWeight));
    if (plain) {
        file.FieldWriteChar('a');
    } else {
        // 'q' states the break outright. On 'p' the reader works it out again from the two biases
        // that meet at the key.
        file.FieldWriteChar(autoBreak ? 'q' : 'p');
        file.FieldWriteDouble(attr.GetFloat(0));
        file.FieldWriteDouble(attr.GetFloat(1));
        StoreWeights(file, attr);
    }
    StoreClampLetter(file, attr.flags, keyVersion);
}

// Writes each key as time, value and interpolation letter, followed by whatever that letter calls
// for. No length is stored per key, so ReadKey must consume exactly the values written here. The
// shortest key, a linear one, takes three values: time, value and 'L'.
void StoreKeyList(const KFCurve& curve, FbxFieldFile& file, int keyVersion)
{
    const int count = curve.KeyGetCount();
    file.FieldWriteIntField("KeyCount", count);
    file.FieldWriteBegin("Key");
    for (int i = 0; i < count; ++i) {
        const KFCurveKeyAttr& attr = *curve.KeyGetAttr(i);
        file.FieldWriteTime(FbxTickTime(curve.KeyGetTime(i)));
        file.FieldWriteDouble(curve.KeyGetValue(i));
        const uint32_t interpolation = attr.flags & kKFCurveInterpolationMask;
        if (interpolation == kKFCurveInterpolationConstant) {
            file.FieldWriteChar('C');
            // The second letter tells whether the key holds its own value or takes the next one.
            // Versions below 4004 lack it, and the reader asks for it under the same condition.
            if (keyVersion >= 4004) file.FieldWriteChar((attr.flags & kKFCurveConstantNext) != 0 ? 'n' : 's');
            continue;
        }
        if (interpolation == kKFCurveInterpolationLinear) {
            file.FieldWriteChar('L');
            continue;
        }
        file.FieldWriteChar('U');
        if ((attr.flags & kKFCurveTangentTcb) != 0) {
            file.FieldWriteChar('t');
            file.FieldWriteDouble(attr.GetFloat(0));
            file.FieldWriteDouble(attr.GetFloat(1));
            file.FieldWriteDouble(attr.GetFloat(2));
        } else if ((attr.flags & kKFCurveTangentUser) != 0) {
            file.FieldWriteChar((attr.flags & kKFCurveGenericBreak) != 0 ? 'b' : 's');
            file.FieldWriteDouble(attr.GetFloat(0));
            file.FieldWriteDouble(attr.GetFloat(1));
            StoreWeights(file, attr);
        } else {
            StoreAutoKey(curve, file, i, attr, keyVersion);
        }
    }
    file.FieldWriteEnd();
}

// A key being read from the list: its own attribute until the keys are installed.
struct ListKey {
    int64_t time = 0;
    float value = 0.0f;
    KFCurveKeyAttr attr;
    // A corrupted key stays in the vector until all are read, since the following key still looks
    // at it as its neighbour; RetrieveKeyList then leaves it out.
    bool corrupted = false;
    // While set, the first two data words may still hold Bezier handle values instead of slopes.
    // They can be converted only when the next key is known, which ReadLegacyCubic does.
    bool bezierForm = false;
};

// The binary type codes under which a letter is accepted.
bool IsCharacterType(char type) { return type == 'Z' || type == 'C' || type == 'S'; }

// Takes the values of the list one after the other and builds a key from each group. An attribute
// holds the right side of its own key and the left side of the next one, so reading a key often
// changes the key before it. That is why the previous key is handed down to most of the methods.
class ListReader {
public:
    ListReader(FbxFieldFile& file, int keyVersion) : mFile(file), mVersion(keyVersion), mBinary(file.IsBinary()) {}

    // Reads up to count keys from the current "Key" field; stops when its values run out.
    void Read(int count, std::vector<ListKey>& keys)
    {
        // The type of the first value is taken as the type of every time in the list. ReadKey uses
        // it in binary files to find the start of the next key after damaged values.
        mTimeType = mFile.FieldReadPeekType();
        int64_t lastTime = INT64_MIN;
        bool haveLast = false;
        for (int n = 0; n < count; ++n) {
            if (mFile.FieldReadValueCount() == 0) {
                // Fewer keys than announced.
                ReportCurveCorrupted(mFile);
                break;
            }
            ListKey& key = keys.emplace_back();
            key.attr.flags = 0;
            key.attr.data[2] = kStorageDefaultWeights;
            // Must be taken after emplace_back, which may move the keys to new memory and would
            // leave an older pointer dangling.
            ListKey* previous = keys.size() > 1 ? &keys[keys.size() - 2] : nullptr;
            ReadKey(key, previous);
            // Compared with the last usable key, not simply the one before. Of the times 10, 5, 7,
            // 12 both 5 and 7 are marked, because neither passes 10, and 12 is kept.
            if (!key.corrupted && haveLast && key.time <= lastTime) key.corrupted = true;
            if (key.corrupted) {
                ReportCurveCorrupted(mFile);
            } else {
                lastTime = key.time;
                haveLast = true;
            }
        }
    }

private:
    // In a binary file the type shows whether a letter comes next, so a left-out letter can be
    // noticed without consuming the value in its place. In a text file the letter is assumed to be
    // there.
    bool NextIsCharacter() const { return !mBinary || IsCharacterType(mFile.FieldReadPeekType()); }

    double ReadDouble() { return mFile.FieldReadDouble(); }

    void ReadWeights(ListKey& key)
    {
        // Without a letter the key keeps the default weights that Read gave it, and no weighted
        // bit is set.
        if (!NextIsCharacter()) return;
        const char letter = mFile.FieldReadCharacter();
        const bool right = letter == 'a' || letter == 'r';
        const bool left = letter == 'a' || letter == 'l';
        if (right) {
            key.attr.SetHalf(0, StorageWeightWord(ReadDouble()));
            key.attr.flags |= kKFCurveWeightedRight;
        }
        if (left) {
            key.attr.SetHalf(1, StorageWeightWord(ReadDouble()));
            key.attr.flags |= kKFCurveWeightedNextLeft;
        }
    }

    void ReadClamp(ListKey& key)
    {
        // A binary file without the letter yields 0 here, which fits none of the cases and marks
        // the key as corrupted.
        const char letter = NextIsCharacter() ? mFile.FieldReadCharacter() : 0;
        // Starting from the present bits matters for version 4005, whose letter says nothing about
        // time independence. The later letters replace both bits.
        uint32_t bits = key.attr.flags & (kKFCurveGenericClamp | kKFCurveGenericTimeIndependent);
        if (mVersion == 4005) {
            if (letter == 'c') bits |= kKFCurveGenericClamp;
            else if (letter != 'n') key.corrupted = true;
        } else {
            switch (letter) {
            case 'b':
                bits = kKFCurveGenericClamp | kKFCurveGenericTimeIndependent;
                break;
            case 'c':
                bits = kKFCurveGenericClamp;
                break;
            case 'i':
                bits = kKFCurveGenericTimeIndependent;
                break;
            case 'n':
                bits = 0;
                break;
            default:
                key.corrupted = true;
            }
        }
        key.attr.flags = (key.attr.flags & ~(kKFCurveGenericClamp | kKFCurveGenericTimeIndependent)) | bits;
    }

    static void SetCubic(ListKey& key, uint32_t tangent)
    {
        // Replaces interpolation and tangent and keeps the other bits, so it may be called again
        // when a later letter settles the tangent.
        key.attr.flags = (key.attr.flags & ~(kKFCurveInterpolationMask | kKFCurveTangentMask))
                         | kKFCurveInterpolationCubic | tangent;
    }

    // The previous key's next-left side faces an automatic key: its weight is dropped.
    void ClearPreviousLeftWeight(ListKey* previous) const
    {
        // A TCB key keeps its bias in the weight word.
        if (mVersion < 4002 || !previous || IsTcb(previous->attr.flags)) return;
        previous->attr.flags &= ~kKFCurveWeightedNextLeft;
        previous->attr.SetHalf(1, kStorageDefaultWeight);
    }

    void ReadCubic(ListKey& key, ListKey* previous)
    {
        // A missing letter in a binary file counts as an automatic tangent. What follows the
        // letter depends on the version, and each value must be consumed even where it seems
        // unimportant, or the next key would start in the wrong place.
        const char letter = NextIsCharacter() ? mFile.FieldReadCharacter() : 'a';
        const uint32_t autoBits = kKFCurveTangentAuto | kKFCurveGenericTimeIndependent;
        switch (letter) {
        case 'a':
        case 'A':
            SetCubic(key, autoBits);
            ClearPreviousLeftWeight(previous);
            if (mVersion < 4004) {
                const bool previousLinear =
                        previous && (previous->attr.flags & kKFCurveInterpolationMask) == kKFCurveInterpolationLinear;
                // Below version 4004 the right bias is derived from the neighbour: -100 after a
                // linear key, otherwise 0. MarkAfterAuto does the counterpart on the other side,
                // with 100 for the automatic key that a constant or linear key follows.
                key.attr.SetFloat(0, previousLinear ? -100.0f : 0.0f);
                if (previous && IsUserOrBreak(previous->attr.flags) && (previous->attr.flags & 0x800u) == 0)
                    previous->attr.SetFloat(1, 0.0f);
            }
            if (mVersion == 4000) key.attr.SetFloat(1, static_cast<float>(ReadDouble()));
            if (mVersion > 4004) ReadClamp(key);
            break;
        case 's':
        case 'S':
        case 'b':
        case 'B':
            SetCubic(key, letter == 's' || letter == 'S' ? kKFCurveTangentUser : kKFCurveTangentBreak);
            key.attr.SetFloat(0, static_cast<float>(ReadDouble()));
            key.attr.SetFloat(1, static_cast<float>(ReadDouble()));
            // In these versions the slope arriving at this key is taken to equal the slope leaving
            // it. The word is copied as it is, from this key's right side to the left side kept by
            // the previous key.
            if (mVersion < 4000 && previous && IsAuto(previous->attr.flags)) previous->attr.data[1] = key.attr.data[0];
            if (mVersion >= 4002) ReadWeights(key);
            break;
        case 'd':
        case 'D':
            SetCubic(key, autoBits);
            // 'd' is written only when no bias meets at the key, so the right side is 0 and just
            // the next-left value is in the file.
            key.attr.SetFloat(0, 0.0f);
            key.attr.SetFloat(1, static_cast<float>(ReadDouble()));
            ClearPreviousLeftWeight(previous);
            if (mVersion >= 4002) ReadWeights(key);
            if (mVersion > 4004) ReadClamp(key);
            break;
        case 'p':
        case 'P':
        case 'q':
        case 'Q': {
            key.attr.SetFloat(0, static_cast<float>(ReadDouble()));
            key.attr.SetFloat(1, static_cast<float>(ReadDouble()));
            bool autoBreak = letter == 'q' || letter == 'Q';
            if (!autoBreak) {
                const double previousBias = previous && !IsTcb(previous->attr.flags) ? previous->attr.GetFloat(1) : 0.0;
                // Two biases that cancel out leave the tangent in one piece. With 2 from the
                // previous key and -2 here the sum is 0 and the key stays smooth; with 2 and -1.5
                // the sum is 0.5, above the tolerance, and the key becomes a break.
                autoBreak = std::fabs(previousBias + key.attr.GetFloat(0)) > 0.001;
            }
            // Set before the weights and the clamp letter are read, because both of those change
            // bits in the flags built here.
            SetCubic(key, autoBits | (autoBreak ? kKFCurveGenericBreak : 0u));
            ReadWeights(key);
            if (mVersion > 4004) ReadClamp(key);
            break;
        }
        case 't':
        case 'T':
            SetCubic(key, kKFCurveTangentTcb);
            key.attr.SetFloat(0, static_cast<float>(ReadDouble()));
            key.attr.SetFloat(1, static_cast<float>(ReadDouble()));
            key.attr.SetFloat(2, static_cast<float>(ReadDouble()));
            break;
        default:
            key.corrupted = true;
        }
    }

    // The cubic forms of the oldest files: Bezier handles ("B") or slopes, with a second letter for the tangent.
    void ReadLegacyCubic(ListKey& key, ListKey* previous, char letter)
    {
        SetCubic(key, autoBitsOf());
        key.bezierForm = letter == 'B';
        if (letter == 'T') {
            SetCubic(key, kKFCurveTangentTcb);
            key.attr.SetFloat(0, static_cast<float>(ReadDouble()));
            key.attr.SetFloat(1, static_cast<float>(ReadDouble()));
            key.attr.SetFloat(2, static_cast<float>(ReadDouble()));
        } else {
            const char second = NextIsCharacter() ? mFile.FieldReadCharacter() : 'a';
            // The slope arriving at this key belongs into the previous key's second word. A TCB
            // key has a parameter in that word, so with such a neighbour, or with none, the slope
            // is read and dropped.
            ListKey* slopeOwner = previous && !IsTcb(previous->attr.flags) ? previous : nullptr;
            if (second == 'A' || second == 'a') {
                SetCubic(key, autoBitsOf());
            } else if (second == 'B' || second == 'b') {
                SetCubic(key, kKFCurveTangentBreak);
                // The order in the file is left slope, then right slope. The branch below has a
                // single slope that serves both sides.
                const float left = static_cast<float>(ReadDouble());
                if (slopeOwner) slopeOwner->attr.SetFloat(1, left);
                key.attr.SetFloat(0, static_cast<float>(ReadDouble()));
            } else {
                SetCubic(key, kKFCurveTangentUser);
                const float slope = static_cast<float>(ReadDouble());
                if (slopeOwner) slopeOwner->attr.SetFloat(1, slope);
                key.attr.SetFloat(0, slope);
            }
        }
        // Converts the previous key only now, since both ends of the segment and this key's left
        // handle must be known first. This key's own right handle waits for the next call.
        if (previous && previous->bezierForm && !key.corrupted && !previous->corrupted) {
            const double dt = static_cast<double>(FbxTickSpan(previous->time, key.time)) / 46186158000.0;
            if (dt > 0.0) {
                // A Bezier handle lies a third of the segment away from its key, so the slope is 3
                // x (handle - value) / dt. With value 2, handle 3 and dt 0.5 that gives 6. At the
                // far end the handle lies before the key, hence the minus sign: value 5 and handle
                // 4 give -3 x (4 - 5) / 0.5, again 6.
                previous->attr.SetFloat(0,
                                        static_cast<float>(3.0 * (previous->attr.GetFloat(0) - previous->value) / dt));
                previous->attr.SetFloat(
                        1, key.bezierForm ? static_cast<float>(-3.0 * (previous->attr.GetFloat(1) - key.value) / dt)
                                          : 0.0f);
            }
        }
    }

    static uint32_t autoBitsOf() { return kKFCurveTangentAuto | kKFCurveGenericTimeIndependent; }

    // Reads time, value and letter, then whatever the letter calls for. In a binary file an early
    // return may leave values of the damaged key behind; the next call skips them up to the next
    // value of the time type. A text file has no such way to find its place again.
    void ReadKey(ListKey& key, ListKey* previous)
    {
        // The time.
        if (mBinary) {
            while (mFile.FieldReadValueCount() > 0 && mFile.FieldReadPeekType() != mTimeType) mFile.FieldReadInt64();
            if (mFile.FieldReadValueCount() == 0) {
                // The values ran out during the search for a time. The key is marked, so this time
                // never reaches the curve and does not count as the last good one either.
                key.time = INT64_MAX;
                key.corrupted = true;
                return;
            }
        }
        key.time = mFile.FieldReadTime().Get();
        if (key.time == INT64_MIN) key.corrupted = true;
        // The value.
        if (mBinary) {
            const char type = mFile.FieldReadPeekType();
            if (type != 'D' && type != 'F') {
                key.corrupted = true;
                return;
            }
        }
        key.value = static_cast<float>(ReadDouble());
        // The interpolation.
        if (mBinary && !IsCharacterType(mFile.FieldReadPeekType())) {
            key.corrupted = true;
            return;
        }
        const char letter = mFile.FieldReadCharacter();
        switch (letter) {
        case 'C':
        case 'A':
        case 'Z':
            key.attr.flags = kKFCurveInterpolationConstant;
            if (mVersion >= 4004) {
                // A missing letter in a binary file means the standard mode, in which the key
                // holds its own value.
                const char mode = NextIsCharacter() ? mFile.FieldReadCharacter() : 's';
                if (mode == 'n') key.attr.flags |= kKFCurveConstantNext;
            }
            MarkAfterAuto(previous);
            break;
        case 'L':
            key.attr.flags = kKFCurveInterpolationLinear;
            MarkAfterAuto(previous);
            break;
        case 'U':
            ReadCubic(key, previous);
            break;
        case 'B':
        case 'H':
        case 'I':
        case 'O':
        case 'R':
        case 'T':
            ReadLegacyCubic(key, previous, letter);
            break;
        default:
            key.corrupted = true;
        }
    }

    // Up to version 4003 a constant or linear key after an automatic key gives that key's next-left bias 100.
    void MarkAfterAuto(ListKey* previous) const
    {
        if (mVersion <= 4003 && previous && IsAuto(previous->attr.flags)) previous->attr.SetFloat(1, 100.0f);
    }

    FbxFieldFile& mFile;
    int mVersion;
    bool mBinary;
    char mTimeType = 'L';
};

// Keys read from the file, installed into the curve in one go.
struct ReadKeys {
    // The three vectors run in parallel with one entry per key. InstallKeys takes the length of
    // times for all of them, so they must be shortened or extended together.
    std::vector<int64_t> times;
    std::vector<float> values;
    std::vector<KFCurveKeyAttr> attrs;
};

void InstallKeys(KFCurve& curve, const ReadKeys& keys)
{
    const int count = static_cast<int>(keys.times.size());
    if (count == 0) return;
    // Asking for room first means that on failure no key is added at all, instead of a part of
    // them.
    if (!curve.KeyReserve(count)) return;
    curve.KeyAppendKeys(keys.times.data(), keys.values.data(), keys.attrs.data(), count);
    curve.KeyAttrShare(0, curve.KeyGetCount() - 1);
}

void RetrieveKeyList(KFCurve& curve, FbxFieldFile& file, int keyVersion)
{
    const int announced = file.FieldReadIntField("KeyCount", 0);
    // A negative count is damage, while 0 or a missing field simply means a curve without keys and
    // is not reported.
    if (announced < 0) ReportCurveCorrupted(file);
    if (announced <= 0) return;
    if (!file.FieldReadBegin("Key")) {
        ReportCurveCorrupted(file);
        return;
    }
    // Every key takes at least three values: the keys reserved are bounded by the values present.
    const int present = file.FieldReadValueCount() / 3;
    std::vector<ListKey> keys;
    // A file that announces 1000000 keys but holds 30 values reserves room for 10. Read then
    // stops, with a report, when the values run out.
    keys.reserve(static_cast<size_t>(std::min(announced, present)));
    ListReader reader(file, keyVersion);
    reader.Read(announced, keys);
    file.FieldReadEnd();

    ReadKeys kept;
    for (const ListKey& key : keys) {
        if (key.corrupted) continue;
        kept.times.push_back(key.time);
        kept.values.push_back(key.value);
        KFCurveKeyAttr attr = key.attr;
        // The copy is not yet held by any curve, so its count starts from 0.
        attr.refCount = 0;
        kept.attrs.push_back(attr);
    }
    InstallKeys(curve, kept);
}

// Slopes written straight into the data words: the right one on the key, the left one on the previous key (unless
// that key is TCB, whose words hold its parameters).
void SetLegacySlopes(KFCurve& curve, int i, float left, float right)
{
    curve.KeySetDataFloat(i, 0, right);
    if (i > 0 && !IsTcb(curve.KeyGetFlags(i - 1))) curve.KeySetDataFloat(i - 1, 1, left);
}

void MakeLegacyKey(KFCurve& curve, int i, uint32_t mode, float left, float right)
{
    // The slopes come last so that they stand, whatever the two mode changes do to the data words.
    curve.KeySetInterpolation(i, kKFCurveInterpolationCubic);
    curve.KeySetTangentMode(i, mode);
    SetLegacySlopes(curve, i, left, right);
}

// Keys of files before key version 4000 have tangents the evaluation no longer reads: they become the nearest modes
// of today's set, keeping the slopes the old tangents gave.
void ConvertLegacyTangents(KFCurve& curve)
{
    // Works in three passes. The first goes through neighbouring pairs and settles the mixed
    // cases, the second fixes automatic keys that still face another kind, the third turns TCB
    // keys before user or break keys into break keys. Slopes come from the curve itself, so each
    // one has to be read before the key it depends on is changed.
    const int count = curve.KeyGetCount();
    if (count == 0) return;
    const uint32_t autoMode = kKFCurveTangentAuto | kKFCurveGenericTimeIndependent;
    const auto interpolationOf = [&curve](int i) { return curve.KeyGetFlags(i) & kKFCurveInterpolationMask; };
    // No segment leaves the last key, so it can become a plain automatic key whatever it was.
    curve.KeySetInterpolation(count - 1, kKFCurveInterpolationCubic);
    curve.KeySetTangentMode(count - 1, autoMode);
    // Going backwards means that the next key already has its final form for this pass when a key
    // is compared with it.
    for (int i = count - 2; i >= 0; --i) {
        const uint32_t flags = curve.KeyGetFlags(i);
        const uint32_t next = curve.KeyGetFlags(i + 1);
        if (IsTcb(flags)) {
            if (IsUserOrBreak(next) && (next & kKFCurveGenericBreak) == 0) {
                // The TCB key determines how the curve arrives, while the user key's own slope
                // determines how it leaves. A break key can hold two such different slopes, a
                // smooth one cannot.
                curve.KeySetTangentMode(i + 1, kKFCurveTangentBreak);
            } else if (interpolationOf(i + 1) == kKFCurveInterpolationLinear) {
                const float slope = curve.KeyGetRightDerivative(i);
                MakeLegacyKey(curve, i + 1, kKFCurveTangentBreak, slope, slope);
            }
        } else if (IsAuto(flags)) {
            // Both slopes are taken before MakeLegacyKey, which overwrites the words they are
            // computed from.
            const float left = curve.KeyGetLeftDerivative(i);
            const float right = curve.KeyGetRightDerivative(i);
            if (IsUserOrBreak(next)) {
                MakeLegacyKey(curve, i, kKFCurveTangentUser, left, curve.KeyGetLeftDerivative(i + 1));
            } else if (IsTcb(next)) {
                // Left alone when the TCB key is the last one; the second pass can still pick up
                // such a key.
                if (i + 2 < count) MakeLegacyKey(curve, i, kKFCurveTangentUser, left, left);
            } else if (interpolationOf(i + 1) == kKFCurveInterpolationConstant) {
                MakeLegacyKey(curve, i, kKFCurveTangentUser, 0.0f, right);
            }
        }
    }
    // Automatic keys facing a key of another kind keep the slopes they have now.
    for (int i = 0; i + 1 < count; ++i) {
        if (!IsAuto(curve.KeyGetFlags(i)) || IsAuto(curve.KeyGetFlags(i + 1))) continue;
        MakeLegacyKey(curve, i, kKFCurveTangentUser, curve.KeyGetLeftDerivative(i), curve.KeyGetRightDerivative(i));
    }
    // TCB keys facing a user or break key become break keys with the slopes of their parameters.
    for (int i = 0; i + 1 < count; ++i) {
        // Has to follow the pass above, which creates further user keys that this test must see.
        if (!IsTcb(curve.KeyGetFlags(i)) || !IsUserOrBreak(curve.KeyGetFlags(i + 1))) continue;
        const float left = curve.KeyGetLeftDerivative(i);
        const float right = curve.KeyGetRightDerivative(i);
        // Read while the key is still TCB. Afterwards its second word is no longer a parameter but
        // the slope arriving at the next key, and the write below fills it with the slope saved
        // here.
        const float nextLeft = curve.KeyGetLeftDerivative(i + 1);
        MakeLegacyKey(curve, i, kKFCurveTangentBreak, left, right);
        curve.KeySetDataFloat(i, 1, nextLeft);
    }
}

// ---- Arrays (key versions 4007 and later) ----

struct AttrRun {
    // One attribute, flags and four data words, shared by count neighbouring keys.
    uint32_t flags;
    uint32_t data[4];
    int32_t count;
};

std::vector<AttrRun> CollectRuns(const KFCurve& curve)
{
    std::vector<AttrRun> runs;
    const KFCurveKeyAttr* last = nullptr;
    for (int i = 0; i < curve.KeyGetCount(); ++i) {
        const KFCurveKeyAttr* attr = curve.KeyGetAttr(i);
        // The pointer test spares the comparison for keys that share one record. Only neighbours
        // are merged: attributes A, A, B, A give three runs with the counts 2, 1 and 1.
        if (last && (attr == last || attr->SameValues(*last))) {
            ++runs.back().count;
            continue;
        }
        runs.push_back(AttrRun{attr->flags, {attr->data[0], attr->data[1], attr->data[2], attr->data[3]}, 1});
        last = attr;
    }
    return runs;
}

// A comment of the text form made of pieces, flushed as a line whenever it grows past the limit.
class CommentLine {
public:
    CommentLine(FbxFieldFile& file, const char* head) : mFile(file) { mText = head; }
    void Add(const std::string& piece)
    {
        mText += piece;
        // Pieces are not split, so a line may pass the limit by up to one piece. The head stands
        // only on the first line.
        if (mText.size() > kStorageCommentLimit) Flush();
    }
    void Flush()
    {
        // Callers must flush once after the last piece, as nothing else writes the rest. With no
        // text left, no comment line is written.
        if (!mText.empty()) mFile.WriteComment(mText.c_str());
        mText.clear();
    }

private:
    FbxFieldFile& mFile;
    std::string mText;
};

// The words serve people who read the text form; the numbers in the field after the comment carry
// the data. KFCurveFbxRetrieveArrays does not look at the words.
std::string FlagWords(uint32_t flags)
{
    std::string words;
    const uint32_t interpolation = flags & kKFCurveInterpolationMask;
    if (interpolation == kKFCurveInterpolationConstant) words += "Constant|";
    if (interpolation == kKFCurveInterpolationLinear) words += "Linear|";
    if (interpolation == kKFCurveInterpolationCubic) words += "Cubic|";
    if (interpolation == kKFCurveInterpolationConstant)
        words += (flags & kKFCurveConstantNext) != 0 ? "ConstantNext|" : "ConstantStandard|";
    if (interpolation == kKFCurveInterpolationCubic) {
        if ((flags & kKFCurveTangentAuto) != 0) words += "TangeantAuto|";
        if ((flags & kKFCurveTangentTcb) != 0) words += "TangeantTCB|";
        if ((flags & kKFCurveTangentUser) != 0) words += "TangeantUser|";
        if ((flags & kKFCurveGenericBreak) != 0) words += "GenericBreak|";
        if ((flags & kKFCurveGenericClamp) != 0) words += "GenericClamp|";
        if ((flags & kKFCurveGenericTimeIndependent) != 0) words += "GenericTimeIndependent|";
        if ((flags & kKFCurveGenericClampProgressive) == kKFCurveGenericClampProgressive)
            words += "GenericClampProgressive|";
        if ((flags & kKFCurveShowLeft) != 0) words += "TangeantShowLeft|";
        if ((flags & kKFCurveShowRight) != 0) words += "TangeantShowRight|";
    }
    if ((flags & kKFCurveWeightedRight) != 0) words += "WeightedRight|";
    if ((flags & kKFCurveWeightedNextLeft) != 0) words += "WeightedNextLeft|";
    if ((flags & kKFCurveVelocityRight) != 0) words += "VelocityRight|";
    if ((flags & kKFCurveVelocityNextLeft) != 0) words += "VelocityNextLeft|";
    if ((flags & kKFCurveSelectLeft) != 0) words += "SelectLeft|";
    if ((flags & kKFCurveSelectRight) != 0) words += "SelectRight|";
    if ((flags & kKFCurveMarked) != 0) words += "Marked4Manipulation|";
    // Every word ends in a separator, so the last one is cut off.
    if (!words.empty()) words.pop_back();
    return words;
}

std::string DataWords(const AttrRun& run)
{
    KFCurveKeyAttr attr;
    attr.flags = run.flags;
    // The same four words mean different things by tangent: three parameters for TCB, two biases
    // for automatic keys, otherwise two slopes and four half words. Copying them into an attribute
    // gives access through its own float and half-word readers.
    std::memcpy(attr.data, run.data, sizeof(attr.data));
    char buffer[256];
    if (IsTcb(run.flags)) {
        std::snprintf(buffer, sizeof(buffer), "TCBTension:%g, TCBContinuity:%g, TCBBias:%g", attr.GetFloat(0),
                      attr.GetFloat(1), attr.GetFloat(2));
    } else if (IsAuto(run.flags)) {
        std::snprintf(buffer, sizeof(buffer), "RightAuto:%g, NextLeftAuto:%g", attr.GetFloat(0), attr.GetFloat(1));
    } else {
        std::snprintf(buffer, sizeof(buffer),
                      "RightSlope:%g, NextLeftSlope:%g, RightWeight:%g, NextLeftWeight:%g, RightVelocity:%g, "
                      "NextLeftVelocity:%g",
                      attr.GetFloat(0), attr.GetFloat(1), attr.GetHalf(0) / 9999.0, attr.GetHalf(1) / 9999.0,
                      attr.GetHalf(2) / 9999.0, attr.GetHalf(3) / 9999.0);
    }
    return buffer;
}

} // namespace

// Times and values get one entry per key, the attribute arrays one per run, or four in the case of
// the data words. Five keys of which the first three and the last two are alike give 5 times, 5
// values, 2 flags, 8 data words and the run lengths 3 and 2. The run lengths add up to the key
// count, which the reader checks.
void KFCurveFbxStoreArrays(const KFCurve& curve, FbxFieldFile& file, int keyVersion)
{
    const int count = curve.KeyGetCount();
    if (count <= 0) return;
    const bool text = !file.IsBinary();
    std::vector<int64_t> times(static_cast<size_t>(count));
    std::vector<float> values(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        times[static_cast<size_t>(i)] = curve.KeyGetTime(i);
        values[static_cast<size_t>(i)] = curve.KeyGetValue(i);
    }
    const std::vector<AttrRun> runs = CollectRuns(curve);
    const int runCount = static_cast<int>(runs.size());
    std::vector<int32_t> flags(runs.size());
    std::vector<uint32_t> data(runs.size() * 4);
    std::vector<int32_t> refCounts(runs.size());
    for (size_t r = 0; r < runs.size(); ++r) {
        flags[r] = static_cast<int32_t>(runs[r].flags);
        std::memcpy(&data[r * 4], runs[r].data, sizeof(runs[r].data));
        refCounts[r] = runs[r].count;
    }

    file.FieldWriteBegin("KeyTime");
    file.FieldWriteInt64Array(count, times.data());
    file.FieldWriteEnd();
    file.FieldWriteBegin("KeyValueFloat");
    file.FieldWriteFloatArray(count, values.data());
    file.FieldWriteEnd();

    if (text) {
        CommentLine comment(file, "KeyAttrFlags: ");
        for (size_t r = 0; r < runs.size(); ++r) comment.Add((r ? ", " : "") + FlagWords(runs[r].flags));
        comment.Flush();
    }
    file.FieldWriteBegin("KeyAttrFlags");
    file.FieldWriteIntArray(runCount, flags.data());
    file.FieldWriteEnd();

    // Data words mix floats with packed half words, and printing such bits as a float could change
    // them. As integers they survive the text form exactly. The first array version writes floats
    // even in text, and KFCurveFbxRetrieveArrays must make the same choice.
    const bool wordsAsInts = text && keyVersion != kKFCurveKeyVersionArrays;
    if (wordsAsInts) {
        CommentLine comment(file, "KeyAttrDataFloat: ");
        for (size_t r = 0; r < runs.size(); ++r) comment.Add((r ? "; " : "") + DataWords(runs[r]));
        comment.Flush();
    }
    file.FieldWriteBegin("KeyAttrDataFloat");
    if (wordsAsInts) {
        std::vector<int32_t> ints(data.size());
        // Copies bits and does not convert numbers: the word of the float 1.0 goes out as the
        // integer 1065353216.
        std::memcpy(ints.data(), data.data(), data.size() * sizeof(uint32_t));
        file.FieldWriteIntArray(runCount * 4, ints.data());
    } else {
        std::vector<float> floats(data.size());
        std::memcpy(floats.data(), data.data(), data.size() * sizeof(uint32_t));
        file.FieldWriteFloatArray(runCount * 4, floats.data());
    }
    file.FieldWriteEnd();
    file.FieldWriteBegin("KeyAttrRefCount");
    file.FieldWriteIntArray(runCount, refCounts.data());
    file.FieldWriteEnd();
}

bool KFCurveFbxStore(const KFCurve& curve, FbxFieldFile& file, bool onlyDefault, bool writeColor, int keyVersion)
{
    // Written even for an empty curve, because KFCurveFbxRetrieve and KFCurveRetrieveInto take
    // this field as the sign that a curve is there at all.
    file.FieldWriteDoubleField("Default", curve.GetDefaultValue());
    // A curve without keys gets no key version. The reader then sees version 0, looks for a key
    // list and finds a count of 0.
    if (!onlyDefault && curve.KeyGetCount() > 0) {
        file.FieldWriteIntField("KeyVer", keyVersion);
        if (keyVersion >= kKFCurveKeyVersionArrays) KFCurveFbxStoreArrays(curve, file, keyVersion);
        else StoreKeyList(curve, file, keyVersion);
        StoreExtrapolationBlock(file, "Pre-Extrapolation", curve.GetPreExtrapolation(),
                                curve.GetPreExtrapolationCount(), keyVersion);
        StoreExtrapolationBlock(file, "Post-Extrapolation", curve.GetPostExtrapolation(),
                                curve.GetPostExtrapolationCount(), keyVersion);
    }
    if (writeColor) {
        float rgb[3];
        curve.GetColor(rgb);
        const double color[3] = {rgb[0], rgb[1], rgb[2]};
        file.FieldWriteDoublesField("Color", color, 3);
    }
    return true;
}

void KFCurveFbxRetrieveExtrapolation(KFCurve& curve, FbxFieldFile& file)
{
    // True only when a block was read. Both calls below share mode and count, so after a false
    // they may still hold the values of the first block and must not be used. The field is closed
    // even when its block could not be entered.
    const auto readBlock = [&file](const char* name, int32_t& mode, int32_t& count) {
        if (!file.FieldReadBegin(name)) return false;
        bool found = false;
        if (file.FieldReadBlockBegin()) {
            mode = ExtrapolationMode(file.FieldReadCharField("Type", '0'));
            count = file.FieldReadIntField("Repetition", 0);
            file.FieldReadBlockEnd();
            found = true;
        }
        file.FieldReadEnd();
        return found;
    };
    int32_t mode = 0;
    int32_t count = 0;
    if (readBlock("Pre-Extrapolation", mode, count)) {
        curve.SetPreExtrapolation(mode);
        curve.SetPreExtrapolationCount(count);
    }
    if (readBlock("Post-Extrapolation", mode, count)) {
        curve.SetPostExtrapolation(mode);
        curve.SetPostExtrapolationCount(count);
    }
}

// The time array decides how many keys there are, and the other arrays are fitted to it: missing
// values become 0, missing attributes the default. Each mismatch is reported, but the keys that
// can be formed are still installed.
void KFCurveFbxRetrieveArrays(KFCurve& curve, FbxFieldFile& file, int keyVersion)
{
    ReadKeys keys;
    int count = 0;
    if (file.FieldReadBegin("KeyTime")) {
        const int64_t* times = file.FieldReadInt64Array(count);
        // Each array is copied while its field is open; nothing here uses the pointer after
        // FieldReadEnd.
        keys.times.assign(times, times + count);
        file.FieldReadEnd();
    }
    // Without times there is nothing to attach the other arrays to, so they are not looked at.
    if (count <= 0) return;
    const size_t keyCount = static_cast<size_t>(count);

    // Values.
    keys.values.assign(keyCount, 0.0f);
    int valueCount = 0;
    if (file.FieldReadBegin("KeyValueFloat")) {
        const float* values = file.FieldReadFloatArray(valueCount);
        // Surplus values are ignored. With 5 times and 3 values the last two keys stay at 0, and
        // the difference is reported below.
        std::copy_n(values, std::min(valueCount, count), keys.values.begin());
        file.FieldReadEnd();
    } else if (file.FieldReadBegin("KeyValueDouble")) {
        const double* values = file.FieldReadDoubleArray(valueCount);
        for (int n = 0; n < std::min(valueCount, count); ++n)
            keys.values[static_cast<size_t>(n)] = static_cast<float>(values[n]);
        file.FieldReadEnd();
    }
    if (valueCount != count) ReportCurveCorrupted(file);

    // Attribute records: flags, their data words and the run lengths.
    std::vector<int32_t> flags;
    if (file.FieldReadBegin("KeyAttrFlags")) {
        int flagCount = 0;
        const int32_t* read = file.FieldReadIntArray(flagCount);
        flags.assign(read, read + flagCount);
        file.FieldReadEnd();
    }
    const size_t runCount = flags.size();
    // Reading goes on without runs; all keys then end up with the default attribute.
    if (runCount < 1) ReportCurveCorrupted(file);

    std::vector<uint32_t> words(runCount * 4, 0);
    bool wordsRead = false;
    if (runCount > 0 && file.FieldReadBegin("KeyAttrDataFloat")) {
        int wordCount = 0;
        const void* read = nullptr;
        // The same condition as wordsAsInts in KFCurveFbxStoreArrays. If the two differed, float
        // text would be taken for bit patterns or the other way round.
        if (!file.IsBinary() && keyVersion != kKFCurveKeyVersionArrays) {
            read = file.FieldReadIntArray(wordCount);
        } else {
            read = file.FieldReadFloatArray(wordCount);
        }
        // Two runs need 8 words. With 10 the first 8 are used, with 6 none are, since a cut-off
        // record could give keys half of their data. Both cases are reported.
        if (static_cast<size_t>(wordCount) >= words.size()) {
            std::memcpy(words.data(), read, words.size() * sizeof(uint32_t));
            wordsRead = true;
        }
        if (static_cast<size_t>(wordCount) != words.size()) ReportCurveCorrupted(file);
        file.FieldReadEnd();
    } else if (runCount > 0) {
        ReportCurveCorrupted(file);
    }
    // Short data words are refused: the records keep the flags with neutral data.
    if (!wordsRead) {
        // The third word holds the two weights, which must not be left at 0; the slopes and the
        // remaining half words may.
        for (size_t r = 0; r < runCount; ++r) words[r * 4 + 2] = kStorageDefaultWeights;
    }

    std::vector<int32_t> refCounts;
    if (file.FieldReadBegin("KeyAttrRefCount")) {
        int refCount = 0;
        const int32_t* read = file.FieldReadIntArray(refCount);
        refCounts.assign(read, read + refCount);
        file.FieldReadEnd();
    }
    if (refCounts.size() != runCount) {
        if (runCount > 0) ReportCurveCorrupted(file);
        // With unusable run lengths each run is given one key, and the keys after the last run
        // keep the default attribute.
        refCounts.assign(runCount, 1);
    }

    // Hand every run's record to its keys; counts past the keys are clamped, keys left over take the default
    // attribute.
    const KFCurveKeyAttr& defaultAttr = *KFCurveGetDefaultAttr();
    keys.attrs.assign(keyCount, defaultAttr);
    size_t next = 0;
    bool countsMatch = true;
    for (size_t r = 0; r < runCount; ++r) {
        KFCurveKeyAttr attr;
        attr.flags = static_cast<uint32_t>(flags[r]);
        std::memcpy(attr.data, &words[r * 4], sizeof(attr.data));
        attr.refCount = 0;
        int32_t runKeys = refCounts[r];
        // The negative case is tested first because the cast would turn it into a huge number. The
        // subtraction cannot wrap, as next never passes keyCount. With 5 keys, runs of 3 and 4 are
        // cut to 3 and 2; runs of 3 and 1 leave the last key with the default. Both are reported.
        if (runKeys < 0 || static_cast<size_t>(runKeys) > keyCount - next) {
            countsMatch = false;
            runKeys = std::clamp<int32_t>(runKeys, 0, static_cast<int32_t>(keyCount - next));
        }
        for (int32_t k = 0; k < runKeys; ++k) keys.attrs[next++] = attr;
    }
    if (runCount > 0 && (!countsMatch || next != keyCount)) ReportCurveCorrupted(file);
    // Keys left with the default attribute carry a copy of its count, which must not be taken
    // over.
    for (KFCurveKeyAttr& attr : keys.attrs) attr.refCount = 0;

    // Times must increase strictly: keys that do not are dropped.
    size_t kept = 0;
    for (size_t k = 0; k < keyCount; ++k) {
        // Compared with the last key kept, so 10, 20, 15, 30 becomes 10, 20, 30. The keys move
        // down within the same vectors, which works because kept never passes k.
        if (kept > 0 && keys.times[k] <= keys.times[kept - 1]) continue;
        keys.times[kept] = keys.times[k];
        keys.values[kept] = keys.values[k];
        keys.attrs[kept] = keys.attrs[k];
        ++kept;
    }
    if (kept != keyCount) {
        ReportCurveCorrupted(file);
        keys.times.resize(kept);
        keys.values.resize(kept);
        keys.attrs.resize(kept);
    }
    InstallKeys(curve, keys);
    KFCurveFbxRetrieveExtrapolation(curve, file);
}

bool KFCurveFbxRetrieveBody(KFCurve& curve, FbxFieldFile& file, bool onlyDefault, bool readColor)
{
    // Everything the file may leave out is reset first, so that keys and extrapolation of an
    // earlier content cannot remain. StoreExtrapolationBlock relies on this when it skips a block.
    curve.KeyClear();
    curve.SetPreExtrapolation(kKFCurveExtrapolationConstant);
    curve.SetPreExtrapolationCount(0);
    curve.SetPostExtrapolation(kKFCurveExtrapolationConstant);
    curve.SetPostExtrapolationCount(0);
    curve.SetDefaultValue(static_cast<float>(file.FieldReadDoubleField("Default", 0.0)));

    curve.KeyModifyBegin();
    int keyVersion = 0;
    if (!onlyDefault) {
        keyVersion = file.FieldReadIntField("KeyVer", 0);
        if (keyVersion >= kKFCurveKeyVersionArrays) {
            KFCurveFbxRetrieveArrays(curve, file, keyVersion);
        } else {
            RetrieveKeyList(curve, file, keyVersion);
            KFCurveFbxRetrieveExtrapolation(curve, file);
        }
    }
    if (readColor && file.FieldReadBegin("Color")) {
        double rgb[3] = {0.0, 0.0, 0.0};
        file.FieldReadDoubles(rgb, 3);
        const float color[3] = {static_cast<float>(rgb[0]), static_cast<float>(rgb[1]), static_cast<float>(rgb[2])};
        curve.SetColor(color);
        file.FieldReadEnd();
    }
    // Needs the complete set of keys, because it looks at neighbours and at slopes computed from
    // them. A missing version field reads as 0 and so counts as old; with no keys the conversion
    // returns at once.
    if (!onlyDefault && keyVersion < 4000) ConvertLegacyTangents(curve);
    // The changes noted during loading are dropped while the modification is still open, before
    // KeyModifyEnd can act on them.
    curve.ClearPendingChanges();
    curve.KeyModifyEnd();
    return true;
}

bool KFCurveFbxRetrieve(KFCurve& curve, FbxFieldFile& file, bool onlyDefault, bool readColor)
{
    // Checked before anything is reset, so a file without a curve leaves the given one untouched.
    if (file.FieldInstanceCount("Default") <= 0) return false;
    return KFCurveFbxRetrieveBody(curve, file, onlyDefault, readColor);
}

KFCurve* KFCurveCreateFromFile(FbxFieldFile& file, bool onlyDefault, bool readColor)
{
    return KFCurveRetrieveInto(file, nullptr, onlyDefault, readColor);
}

KFCurve* KFCurveRetrieveInto(FbxFieldFile& file, KFCurve* curve, bool onlyDefault, bool readColor)
{
    // Comes before the creation, so that no curve is made when the file holds none. A null result
    // means either that or a failed creation; otherwise the result is the given curve or, without
    // one, the new curve.
    if (file.FieldInstanceCount("Default") <= 0) return nullptr;
    KFCurve* target = curve ? curve : KFCurveCreate();
    if (!target) return nullptr;
    KFCurveFbxRetrieveBody(*target, file, onlyDefault, readColor);
    return target;
}

// ---- The curve's own storage members ----

bool KFCurve::FbxStore(FbxFieldFile& file, bool onlyDefault, bool writeColor, int keyVersion) const
{
    // This member and those below only pass on to the free functions, so both ways of calling give
    // the same result.
    return KFCurveFbxStore(*this, file, onlyDefault, writeColor, keyVersion);
}
void KFCurve::FbxStoreArrays(FbxFieldFile& file, int keyVersion) const { KFCurveFbxStoreArrays(*this, file, keyVersion); }
bool KFCurve::FbxRetrieve(FbxFieldFile& file, bool onlyDefault, bool readColor)
{
    return KFCurveFbxRetrieve(*this, file, onlyDefault, readColor);
}
bool KFCurve::FbxRetrieveBody(FbxFieldFile& file, bool onlyDefault, bool readColor)
{
    return KFCurveFbxRetrieveBody(*this, file, onlyDefault, readColor);
}
void KFCurve::FbxRetrieveArrays(FbxFieldFile& file, int keyVersion) { KFCurveFbxRetrieveArrays(*this, file, keyVersion); }
void KFCurve::FbxRetrieveExtrapolation(FbxFieldFile& file) { KFCurveFbxRetrieveExtrapolation(*this, file); }

} // namespace Tessarine::fbx
