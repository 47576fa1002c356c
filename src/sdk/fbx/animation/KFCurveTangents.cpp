// Curve kernel: derivatives of every tangent mode, the automatic-slope routines, weights and velocities.
#include "sdk/fbx/animation/KFCurve.h"

#include "sdk/fbx/core/FbxTimeCode.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace Tessarine::fbx {

namespace {

// Every derivative in this file is in value units per second, so tick spans are multiplied by this
// before they divide a value difference.
constexpr double kTangentSecondsPerTick = 1.0 / static_cast<double>(kFbxTicksSecond);
// Weight reported for a side that carries none; it places the control value a third of the way
// along the segment, as the plain cubic case does.
constexpr float kOneThird = 0.33333334f;
// Weights and velocities are read from signed 16-bit halves as value / 9999: a stored 3333 gives
// 1/3, and the largest half, 32767, gives about 3.28.
constexpr float kScale = 9999.0f;
// Interpolation and tangent field: equal to the default flags for a plain time-independent automatic key.
constexpr uint32_t kPlainAutoMask = kKFCurveInterpolationMask | kKFCurveTangentMask;

// Process-wide switch read by KeyGetLeftDerivative for TCB keys. Flipping it changes slopes
// without touching a curve, which is why FillSegment refuses to let such segments be kept.
std::atomic<bool> gTcbLeftEqualsRight{false};

enum class TangentKind { Auto, Tcb, User, Break, Other };

// The order of the tests decides when several bits are set: automatic wins over TCB, and TCB over
// user. The break bit makes a kind of its own only for user keys; an automatic key with the break
// bit is still Auto, so callers that care test that bit themselves.
TangentKind KindOf(uint32_t flags)
{
    if ((flags & kKFCurveTangentAuto) != 0) return TangentKind::Auto;
    if ((flags & kKFCurveTangentTcb) != 0) return TangentKind::Tcb;
    if ((flags & kKFCurveTangentUser) != 0) {
        return (flags & kKFCurveGenericBreak) != 0 ? TangentKind::Break : TangentKind::User;
    }
    return TangentKind::Other;
}

bool IsCubicTangent(uint32_t flags) { return (flags & kKFCurveInterpolationMask) == kKFCurveInterpolationCubic; }
bool IsLinear(uint32_t flags) { return (flags & kKFCurveInterpolationMask) == kKFCurveInterpolationLinear; }
bool IsConstant(uint32_t flags) { return (flags & kKFCurveInterpolationMask) == kKFCurveInterpolationConstant; }
// Both bits must be set; a key with one of them is not clamp progressive.
bool IsClampProgressive(uint32_t flags) { return (flags & 0x6000u) == 0x6000u; }
bool IsTimeIndependent(uint32_t flags) { return (flags & kKFCurveGenericTimeIndependent) != 0; }

// Data words are kept as raw 32 bits, so a float is stored by its bit pattern and not converted to
// an integer. For example 1.0f becomes 0x3F800000.
uint32_t FloatBits(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

// Indices are not checked here, so callers must pass existing keys. Two keys at the same time give
// 0 and not a division by zero. Going from value 2 to value 5 in half a second gives 6.
inline double Slope(const KFCurve& curve, int a, int b)
{
    const double seconds = static_cast<double>(FbxTickSpan(curve.KeyGetTime(a), curve.KeyGetTime(b))) * kTangentSecondsPerTick;
    if (seconds == 0.0) return 0.0;
    return (static_cast<double>(curve.KeyGetValue(b)) - static_cast<double>(curve.KeyGetValue(a))) / seconds;
}

// Bias a for which base + k * a, bent beyond +-500 by sPos * u^2 (u = (a - 500) / 500) and sNeg * u^2
// (u = (a + 500) / 500), equals d.
double SolveBias(double d, double base, double k, double sPos, double sNeg)
{
    // Worked case for a key with slopes 2 before and 6 after, right side: base 4, k 0.02, so the
    // straight part runs from -6 at bias -500 to 14 at +500. A slope of 9 gives (9 - 4) / 0.02 =
    // 250. The callers return early when the two slopes agree, so k is not zero here.
    const double high = base + 500.0 * k;
    const double low = base - 500.0 * k;
    const double lo = std::min(low, high);
    const double hi = std::max(low, high);
    double bias;
    if (d >= lo && d <= hi) {
        bias = (d - base) / k;
    } else if ((d > hi) == (high > low)) {
        // Beyond the slope at +500: sPos u^2 + 500k u + (high - d) = 0, u >= 0.
        const double disc = 250000.0 * k * k - 4.0 * sPos * (high - d);
        // No real root means the bend cannot reach the slope asked for, and the bias stays at the
        // edge of the straight part.
        if (disc < 0.0) return 500.0;
        const double r = std::sqrt(disc);
        // A negative sPos swaps the order of the two roots, hence the max over both. With sPos
        // 1000, k 0.02, high 14 and d 25, the discriminant is 100 + 44000, its root 210, u = 200 /
        // 2000 = 0.1 and the bias 550.
        const double u = std::max((-500.0 * k + r) / (2.0 * sPos), (-500.0 * k - r) / (2.0 * sPos));
        bias = 500.0 + 500.0 * std::max(u, 0.0);
    } else {
        const double disc = 250000.0 * k * k - 4.0 * sNeg * (low - d);
        if (disc < 0.0) return -500.0;
        const double r = std::sqrt(disc);
        // Mirror of the case above: u is negative below -500, so the smaller root is wanted, and
        // the min with 0 keeps the result at -500 or below.
        const double u = std::min((-500.0 * k + r) / (2.0 * sNeg), (-500.0 * k - r) / (2.0 * sNeg));
        bias = -500.0 + 500.0 * std::min(u, 0.0);
    }
    // Rounding noise is snapped to an exact positive zero. The shortcuts for plain keys compare
    // the stored word with 0 bit for bit, so a leftover of 1e-9, or a negative zero, would send
    // the key down the slower path.
    return std::fabs(bias) < 0.00001 ? 0.0 : bias;
}

} // namespace

// ---- Slope routines ----

void KFCurveOneSidedSlopes(const KFCurve& curve, int index, double& left, double& right)
{
    // Both outputs are 0 for a curve with fewer than two keys or an index out of range, so callers
    // can blend them without a check of their own. The first and last key have one neighbour,
    // whose slope is copied to the other side; every blend at an end therefore works with equal
    // slopes.
    const int count = curve.KeyGetCount();
    left = right = 0.0;
    if (count < 2 || index < 0 || index >= count) return;
    if (index > 0) left = Slope(curve, index - 1, index);
    if (index < count - 1) right = Slope(curve, index, index + 1);
    if (index == 0) left = right;
    if (index == count - 1) right = left;
}

// Blends the slopes before and after the key. With slopes 2 and 6, bias 0 gives their mean 4, bias
// 100 gives the slope before (2) and -100 the slope after (6). KFCurveAutoLeftBias inverts this,
// so the two must change together.
double KFCurveAutoLeftSlope(double bias, const KFCurve& curve, int index)
{
    if (curve.KeyGetCount() == 0) return 0.0;
    double l, r;
    KFCurveOneSidedSlopes(curve, index, l, r);
    double slope = ((100.0 + bias) * l + (100.0 - bias) * r) / 200.0;
    if (bias > 500.0) {
        const double u = (bias - 500.0) / 500.0;
        // Past +-500 a square term is added in the direction the straight part is already heading,
        // so the slope keeps moving one way and has one bias to return to. With slopes 2 and 6,
        // bias 1000 gives -16 from the blend and -1000 from the bend, so -1016.
        slope += (l > r ? 1000.0 : -1000.0) * u * u;
    } else if (bias < -500.0) {
        const double u = (bias + 500.0) / 500.0;
        slope += (l > r ? -1000.0 : 1000.0) * u * u;
    }
    return slope;
}

// Direction of the bend on the right side, shared by the slope routine and its inverse so that
// both agree. Equal slopes give +1000 here, while the left routine uses -1000 for them above 500.
static double RightBendSign(double l, double r)
{
    return (r > l || (std::fabs(l - r) < 0.00001 && r >= l)) ? 1000.0 : -1000.0;
}

double KFCurveAutoRightSlope(double bias, const KFCurve& curve, int index)
{
    if (curve.KeyGetCount() == 0) return 0.0;
    double l, r;
    KFCurveOneSidedSlopes(curve, index, l, r);
    // The weights are swapped compared with the left side: bias 100 gives the slope after the key.
    // A right bias b and a left bias -b therefore give the same slope within +-500, which
    // KeyGetLeftDerivative uses to keep an unbroken key smooth.
    double slope = ((100.0 - bias) * l + (100.0 + bias) * r) / 200.0;
    if (bias > 500.0) {
        const double u = (bias - 500.0) / 500.0;
        slope += RightBendSign(l, r) * u * u;
    } else if (bias < -500.0) {
        const double u = (bias + 500.0) / 500.0;
        slope -= RightBendSign(l, r) * u * u;
    }
    return slope;
}

double KFCurveAutoLeftBias(double derivative, const KFCurve& curve, int index)
{
    double l, r;
    KFCurveOneSidedSlopes(curve, index, l, r);
    // With equal slopes on both sides each bias within +-500 gives the same slope, so there is
    // nothing to solve and k would be a divisor near zero. The result is 0 whatever derivative was
    // asked for.
    if (std::fabs(l - r) < 0.00001) return 0.0;
    const double sign = l > r ? 1000.0 : -1000.0;
    // The blend rewritten as a line in the bias: mean of the slopes plus bias * (l - r) / 200. The
    // bend below -500 has the opposite sign, hence -sign.
    return SolveBias(derivative, (l + r) / 2.0, (l - r) / 200.0, sign, -sign);
}

double KFCurveAutoRightBias(double derivative, const KFCurve& curve, int index)
{
    double l, r;
    KFCurveOneSidedSlopes(curve, index, l, r);
    if (std::fabs(l - r) < 0.00001) return 0.0;
    const double sign = RightBendSign(l, r);
    // Same line as on the left with the slope difference turned round, because a positive right
    // bias leans towards the slope after the key.
    return SolveBias(derivative, (l + r) / 2.0, (r - l) / 200.0, sign, -sign);
}

void KFCurveAutoBiasesFromSlopes(double leftDerivative, double rightDerivative, const KFCurve& curve, int index,
                                 double& leftBias, double& rightBias)
{
    leftBias = KFCurveAutoLeftBias(leftDerivative, curve, index);
    rightBias = KFCurveAutoRightBias(rightDerivative, curve, index);
}

double KFCurveClampedProgressiveSlope(const KFCurve& curve, int index)
{
    const int count = curve.KeyGetCount();
    // An end key lacks one neighbour and gets a flat tangent.
    if (index <= 0 || index >= count - 1) return 0.0;
    double l, r;
    KFCurveOneSidedSlopes(curve, index, l, r);
    const double c = 3.0 * l;
    const double d = 3.0 * r;
    const double e = Slope(curve, index - 1, index + 1);
    // Slopes of opposite sign mean the key is a peak or a valley; a flat tangent there keeps the
    // curve from running past the key's value.
    if (c * d < 0.0 || d * e < 0.0) return 0.0;
    // Takes the smallest in size of three times either neighbouring slope and the chord through
    // the neighbours. With evenly spaced keys, slopes 2 and 6 compare 6, 18 and 4 and give the
    // chord, 4; slopes 1 and 9 compare 3, 27 and 5 and give 3. A flat neighbouring segment gives
    // 0.
    double best = c;
    if (std::fabs(d) < std::fabs(best)) best = d;
    if (std::fabs(e) < std::fabs(best)) best = e;
    return best;
}

// Inverse of TcbLeft and TcbRight for a key with two neighbours. Two slopes cannot fix three
// parameters, so the tension passed in is kept and continuity and bias are solved for it.
void KFCurveTcbFromSlopes(float& tension, float& continuity, float& bias, double leftDerivative, double rightDerivative,
                          const KFCurve& curve, int index)
{
    double l, r;
    KFCurveOneSidedSlopes(curve, index, l, r);
    // A tension of 1 makes both derivatives 0 whatever the other two are, and k below would divide
    // by zero, so the tension is put back to 0 first.
    if (std::fabs(1.0 - tension) < 1e-6) tension = 0.0f;
    const double k = 2.0 / (1.0 - static_cast<double>(tension));
    continuity = 0.0f;
    bias = 0.0f;
    // Equal neighbouring slopes leave the bias undetermined, since it only shifts weight between
    // them; continuity and bias then stay 0.
    if (std::fabs(l - r) < 1e-12) return;
    // Sum of the two derivatives fixes x = 1 + B (with 1 - B = 2 - x); their difference fixes C.
    const double x = ((leftDerivative + rightDerivative) * k / 2.0 - 2.0 * r) / (l - r);
    const double y = 2.0 - x;
    const double denominator = 2.0 * (x * l - y * r);
    bias = static_cast<float>(x - 1.0);
    // A zero denominator means continuity has no effect on the difference of the two slopes, so it
    // is left at 0.
    if (std::fabs(denominator) > 1e-12) {
        continuity = static_cast<float>((rightDerivative - leftDerivative) * k / denominator);
    }
}

bool KFCurveGetTcbLeftEqualsRight() { return gTcbLeftEqualsRight.load(std::memory_order_relaxed); }

void KFCurveSetTcbLeftEqualsRight(bool on) { gTcbLeftEqualsRight.store(on, std::memory_order_relaxed); }

// Here 2 selects the key's right weight and 3 the next key's left weight. The words are changed
// only when the setter accepts the weight; otherwise the caller's copy stays as it was.
void KFCurveSetWeightInData(int which, float weight, uint32_t words[4])
{
    if (which != 2 && which != 3) return;
    KFCurveKeyData data;
    KFCurveWordsToData(words, data);
    if (FbxAnimKeyWeightSetter(which, weight, data)) KFCurveDataToWords(data, words);
}

// ---- Derivatives ----

float KFCurve::TcbRight(int i, float tension, float continuity, float bias) const
{
    double l, r;
    KFCurveOneSidedSlopes(*this, i, l, r);
    const double t = tension, c = continuity, b = bias;
    // The first key has no segment before it, so the term for that slope is dropped together with
    // the division by 2. With all three parameters 0 the result is simply the slope to the next
    // key.
    if (i == 0) return static_cast<float>((1.0 - t) * (1.0 - b) * (1.0 - c) * r);
    return static_cast<float>((1.0 - t) / 2.0 * ((1.0 + b) * (1.0 + c) * l + (1.0 - b) * (1.0 - c) * r));
}

float KFCurve::TcbLeft(int i, float tension, float continuity, float bias) const
{
    double l, r;
    KFCurveOneSidedSlopes(*this, i, l, r);
    const double t = tension, c = continuity, b = bias;
    if (i == mKeyCount - 1) return static_cast<float>((1.0 - t) * (1.0 + b) * (1.0 - c) * l);
    // Continuity enters with the opposite sign to TcbRight, so a nonzero value lets the two sides
    // differ and makes a corner. At continuity 0 an inner key has the same derivative on both
    // sides.
    return static_cast<float>((1.0 - t) / 2.0 * ((1.0 + b) * (1.0 - c) * l + (1.0 - b) * (1.0 + c) * r));
}

// Tells which sides of a clamped key are held flat because a neighbour has the same value to
// within 0.0001. The flag test is repeated here because the callers that read automatic biases
// come without having tested it.
void KFCurve::KeyClampTest(int index, bool& leftFlat, bool& rightFlat) const
{
    leftFlat = rightFlat = false;
    if (index < 0 || index >= mKeyCount) return;
    const uint32_t flags = KeyGetFlags(index);
    if ((flags & 0x1100u) != 0x1100u) return;
    const bool isBreak = (flags & kKFCurveGenericBreak) != 0;
    const float value = Key(index).value;
    // The segment before the key is shaped by the previous key's interpolation, so the left side
    // can be flat only when that key is cubic.
    const bool previousCubic = index > 0 && IsCubicTangent(KeyGetFlags(index - 1));
    if (previousCubic && std::fabs(value - Key(index - 1).value) <= 0.0001f) {
        leftFlat = true;
        // Without the break bit both sides share one direction, so flattening the left flattens
        // the right too.
        if (!isBreak) rightFlat = true;
        return;
    }
    if (index + 1 < mKeyCount && std::fabs(value - Key(index + 1).value) <= 0.0001f) {
        rightFlat = true;
        if (!isBreak && previousCubic) leftFlat = true;
    }
}

float KFCurve::AutoDerivativeRight(int i, const KFCurveKeyAttr& attr, bool rightFlat) const
{
    if (rightFlat) return 0.0f;
    const float bias = attr.GetFloat(0);
    if (IsClampProgressive(attr.flags)) return static_cast<float>(KFCurveClampedProgressiveSlope(*this, i));
    // Time-independent keys with a bias near 0 use the chord through both neighbours and not the
    // mean of the two slopes. For keys at 0, 1 and 4 seconds with values 0, 2 and 20 the slopes
    // are 2 and 6: the mean is 4, the chord 20 / 4 = 5. Key 0 has no previous key and uses its own
    // segment.
    if (IsTimeIndependent(attr.flags) && std::fabs(bias) < 0.01f) {
        return static_cast<float>(i == 0 ? Slope(*this, i, i + 1) : Slope(*this, i - 1, i + 1));
    }
    return static_cast<float>(KFCurveAutoRightSlope(bias, *this, i));
}

// Bias and flags come separately because they may belong to different keys: the bias of a left
// side is stored in the previous key, while the mode is the key's own when it is cubic and the
// previous key's otherwise.
float KFCurve::AutoDerivativeLeft(int i, float bias, uint32_t flags, bool leftFlat) const
{
    if (leftFlat) return 0.0f;
    if (IsClampProgressive(flags)) return static_cast<float>(KFCurveClampedProgressiveSlope(*this, i));
    if (IsTimeIndependent(flags) && std::fabs(bias) < 0.01f) {
        return static_cast<float>(i == mKeyCount - 1 ? Slope(*this, i - 1, i) : Slope(*this, i - 1, i + 1));
    }
    return static_cast<float>(KFCurveAutoLeftSlope(bias, *this, i));
}

float KFCurve::KeyGetRightDerivative(int index) const
{
    if (mKeyCount < 2 || index < 0 || index >= mKeyCount) return 0.0f;
    // The last key has no segment after it, so its right side repeats the left one.
    if (index == mKeyCount - 1) return KeyGetLeftDerivative(index);
    const KFCurveKeyAttr* attr = Key(index).attr;
    if (!attr) return 0.0f;
    const uint32_t flags = attr->flags;
    // The most common key (cubic, automatic, time independent, bias 0): the chord through the neighbours.
    if ((flags & kPlainAutoMask) == kKFCurveDefaultFlags && attr->data[0] == 0 && index > 0) {
        return static_cast<float>(Slope(*this, index - 1, index + 1));
    }
    if (IsConstant(flags)) return 0.0f;
    if (IsLinear(flags)) return static_cast<float>(Slope(*this, index, index + 1));
    if (!IsCubicTangent(flags)) return 0.0f;
    switch (KindOf(flags)) {
    case TangentKind::Auto: {
        bool leftFlat = false, rightFlat = false;
        if ((flags & kKFCurveGenericClamp) != 0) KeyClampTest(index, leftFlat, rightFlat);
        return AutoDerivativeRight(index, *attr, rightFlat);
    }
    case TangentKind::Tcb:
        return TcbRight(index, attr->GetFloat(0), attr->GetFloat(1), attr->GetFloat(2));
    case TangentKind::User:
    case TangentKind::Break:
        // User and broken keys store the slope itself in word 0, whereas an automatic key stores a
        // bias there and a TCB key its tension.
        return attr->GetFloat(0);
    case TangentKind::Other:
        break;
    }
    return 0.0f;
}

// A key's left side is governed by the segment before it, so its interpolation and stored value
// come from the previous key: word 1 of key i - 1 holds the left value of key i. The key's own
// tangent mode then decides whether that word is read as a slope or as a bias.
float KFCurve::KeyGetLeftDerivative(int index) const
{
    if (index >= mKeyCount) return 0.0f;
    // The first key has no segment before it and takes its right derivative; a lone key gives 0.
    if (index <= 0) return mKeyCount >= 2 ? KeyGetRightDerivative(0) : 0.0f;
    const KFCurveKeyAttr* previous = Key(index - 1).attr;
    const KFCurveKeyAttr* attr = Key(index).attr;
    if (!previous || !attr) return 0.0f;
    const uint32_t pFlags = previous->flags;
    // Both keys cubic, automatic and time independent, bias 0: the chord through the neighbours.
    if ((attr->flags & kPlainAutoMask) == kKFCurveDefaultFlags && (pFlags & kPlainAutoMask) == kKFCurveDefaultFlags
        && previous->data[1] == 0 && index < mKeyCount - 1) {
        return static_cast<float>(Slope(*this, index - 1, index + 1));
    }
    if (IsConstant(pFlags)) return 0.0f;
    if (IsLinear(pFlags)) return static_cast<float>(Slope(*this, index - 1, index));
    if (!IsCubicTangent(pFlags)) return 0.0f;
    const TangentKind pKind = KindOf(pFlags);
    const bool last = index == mKeyCount - 1;
    const uint32_t flags = attr->flags;
    if (IsCubicTangent(flags)) {
        switch (KindOf(flags)) {
        case TangentKind::Auto: {
            bool leftFlat = false, rightFlat = false;
            if ((flags & kKFCurveGenericClamp) != 0) KeyClampTest(index, leftFlat, rightFlat);
            float bias = previous->GetFloat(1);
            if (pKind == TangentKind::Tcb) {
                // A TCB key keeps its continuity in word 1, so there is no left bias to read and
                // one is made up. A broken key gets 100, the plain slope of the segment before. An
                // unbroken key gets its right bias negated, which makes both sides equal: right
                // bias 40 and left bias -40 both give (60 l + 140 r) / 200.
                bias = (flags & kKFCurveGenericBreak) != 0 ? 100.0f : (last ? 0.0f : -attr->GetFloat(0));
            }
            return AutoDerivativeLeft(index, bias, flags, leftFlat);
        }
        case TangentKind::Tcb:
            if (KFCurveGetTcbLeftEqualsRight()) return KeyGetRightDerivative(index);
            return TcbLeft(index, attr->GetFloat(0), attr->GetFloat(1), attr->GetFloat(2));
        case TangentKind::User:
            if (pKind != TangentKind::Tcb) return previous->GetFloat(1);
            // Again word 1 of a TCB key is not a slope, so the unbroken key's single slope is
            // taken from its own word 0.
            return last ? 0.0f : attr->GetFloat(0);
        case TangentKind::Break:
            if (pKind != TangentKind::Tcb) return previous->GetFloat(1);
            // A broken key has no left slope of its own here; the previous key's three parameters
            // are applied to this key's neighbouring slopes.
            return TcbLeft(index, previous->GetFloat(0), previous->GetFloat(1), previous->GetFloat(2));
        case TangentKind::Other:
            return 0.0f;
        }
        return 0.0f;
    }
    // The key is not cubic and has no tangent mode in use, so the previous key alone decides how
    // word 1 is read.
    switch (pKind) {
    case TangentKind::Auto:
        return AutoDerivativeLeft(index, previous->GetFloat(1), pFlags, false);
    case TangentKind::Tcb:
        // Leaving a TCB key for a linear segment, the curve arrives with the slope of that line.
        // Before a constant segment, or at the last key, it arrives flat.
        return IsLinear(flags) && !last ? KeyGetRightDerivative(index) : 0.0f;
    case TangentKind::User:
    case TangentKind::Break:
        return previous->GetFloat(1);
    case TangentKind::Other:
        break;
    }
    return 0.0f;
}

// Stores the derivative in the form the getter will read: a bias for an automatic key, the slope
// itself for user and broken keys. TCB keys are left alone because their words hold the three
// parameters. The last key is refused, as its right side is read from the left one.
void KFCurve::KeySetRightDerivative(int index, float derivative)
{
    if (index < 0 || index >= mKeyCount - 1) return;
    const uint32_t flags = KeyGetFlags(index);
    if (!IsCubicTangent(flags)) return;
    switch (KindOf(flags)) {
    case TangentKind::Auto:
        WriteWord(index, 0, FloatBits(static_cast<float>(KFCurveAutoRightBias(derivative, *this, index))));
        break;
    case TangentKind::User:
    case TangentKind::Break:
        WriteWord(index, 0, FloatBits(derivative));
        break;
    default:
        break;
    }
}

// Writes into word 1 of the previous key. Whether a bias or a slope goes there must match how
// KeyGetLeftDerivative reads it for the same pair of modes; a change to one needs the same change
// in the other.
void KFCurve::KeySetLeftDerivative(int index, float derivative)
{
    if (index < 1 || index > mKeyCount || index - 1 >= mKeyCount) return;
    const int p = index - 1;
    const uint32_t pFlags = KeyGetFlags(p);
    // An index equal to the key count is accepted and fills the last key's word 1 before a key
    // after it exists. With no key there to give neighbouring slopes, the derivative is stored as
    // it is.
    const bool past = index >= mKeyCount;
    const uint32_t flags = past ? 0 : KeyGetFlags(index);
    const bool cubic = !past && IsCubicTangent(flags);
    const TangentKind kind = KindOf(flags);
    const bool keyAutoOrTcb = cubic && (kind == TangentKind::Auto || kind == TangentKind::Tcb);
    const bool keyUserOrBreak = cubic && (kind == TangentKind::User || kind == TangentKind::Break);
    KeyModifyBegin();
    const TangentKind pKind = KindOf(pFlags);
    float stored = derivative;
    bool write = true;
    if (IsConstant(pFlags) || IsLinear(pFlags)) {
        // A constant or linear segment ignores the word while it keeps that interpolation, so the
        // slope is kept there unconverted.
        stored = derivative;
    } else if (pKind == TangentKind::Auto) {
        if (!(keyUserOrBreak || past)) stored = static_cast<float>(KFCurveAutoLeftBias(derivative, *this, index));
    } else if (pKind == TangentKind::User || pKind == TangentKind::Break) {
        // An automatic key reads the previous key's word 1 as a bias even when that previous key
        // is in user mode, so the conversion follows the key and not the owner of the word.
        if (keyAutoOrTcb) stored = static_cast<float>(KFCurveAutoLeftBias(derivative, *this, index));
    } else {
        // Word 1 of a TCB key is its continuity; writing a slope there would bend the other key's
        // tangent.
        write = false;
    }
    if (write) WriteWord(p, 1, FloatBits(stored));
    // An unbroken user key has one slope for both sides, so its right side follows. This also
    // reaches the key when the previous one is TCB and nothing was written above.
    if (cubic && kind == TangentKind::User) KeySetRightDerivative(index, derivative);
    KeyModifyEnd();
}

// Bias of the right side whatever the key's mode. An automatic key returns the stored word; for
// other modes the result is the bias that would reproduce the present derivative. The same holds
// for the left counterpart below.
float KFCurve::KeyGetRightAuto(int index, bool applyClamp) const
{
    if (index < 0 || index >= mKeyCount) return 0.0f;
    const KFCurveKeyAttr* attr = Key(index).attr;
    if (attr && IsCubicTangent(attr->flags) && KindOf(attr->flags) == TangentKind::Auto) {
        if (applyClamp) {
            bool leftFlat = false, rightFlat = false;
            KeyClampTest(index, leftFlat, rightFlat);
            // The bias that gives slope 0, so that a held side can be shown as a plain automatic
            // one. With slopes 0 and 6 it is (0 - 3) / 0.03 = -100.
            if (rightFlat) return static_cast<float>(KFCurveAutoRightBias(0.0, *this, index));
        }
        return attr->GetFloat(0);
    }
    return static_cast<float>(KFCurveAutoRightBias(KeyGetRightDerivative(index), *this, index));
}

float KFCurve::KeyGetLeftAuto(int index, bool applyClamp) const
{
    if (index < 0 || index >= mKeyCount) return 0.0f;
    const KFCurveKeyAttr* attr = Key(index).attr;
    const uint32_t flags = attr ? attr->flags : 0;
    const bool keyAuto = IsCubicTangent(flags) && KindOf(flags) == TangentKind::Auto;
    if (index == 0) {
        // There is no previous key to hold a left bias for key 0, so the right one stands for both
        // sides.
        if (keyAuto) return attr->GetFloat(0);
        return static_cast<float>(KFCurveAutoLeftBias(KeyGetLeftDerivative(0), *this, 0));
    }
    const KFCurveKeyAttr* previous = Key(index - 1).attr;
    const uint32_t pFlags = previous ? previous->flags : 0;
    if (IsConstant(pFlags)) return 0.0f;
    // Bias 100 on the left is exactly the slope of the segment before, which is the slope of a
    // linear segment.
    if (IsLinear(pFlags)) return 100.0f;
    const TangentKind pKind = KindOf(pFlags);
    // Same substitute values as in KeyGetLeftDerivative, so that bias and derivative describe the
    // same tangent.
    if (keyAuto && pKind == TangentKind::Tcb) {
        if ((flags & kKFCurveGenericBreak) != 0) return 100.0f;
        return index == mKeyCount - 1 ? 0.0f : -attr->GetFloat(0);
    }
    // True when word 1 of the previous key really holds a bias for this side. In the other
    // combinations the word may be a slope, and the bias is worked out from the derivative at the
    // end.
    const bool sideAuto =
            IsCubicTangent(pFlags)
            && ((keyAuto && pKind != TangentKind::Tcb) || (!IsCubicTangent(flags) && pKind == TangentKind::Auto));
    if (sideAuto) {
        if (applyClamp && keyAuto) {
            bool leftFlat = false, rightFlat = false;
            KeyClampTest(index, leftFlat, rightFlat);
            if (leftFlat) return static_cast<float>(KFCurveAutoLeftBias(0.0, *this, index));
        }
        return previous->GetFloat(1);
    }
    return static_cast<float>(KFCurveAutoLeftBias(KeyGetLeftDerivative(index), *this, index));
}

void KFCurve::KeySetRightAuto(int index, float bias)
{
    if (index < 0 || index >= mKeyCount) return;
    const uint32_t flags = KeyGetFlags(index);
    if (!IsCubicTangent(flags)) return;
    const TangentKind kind = KindOf(flags);
    if (kind == TangentKind::Auto) {
        WriteWord(index, 0, FloatBits(bias));
    } else if ((kind == TangentKind::User || kind == TangentKind::Break) && index < mKeyCount - 1) {
        // User keys store slopes, so the bias is turned into the slope it stands for at the
        // current neighbours. That slope then stays put when the neighbours move, unlike a stored
        // bias.
        WriteWord(index, 0, FloatBits(static_cast<float>(KFCurveAutoRightSlope(bias, *this, index))));
    }
}

void KFCurve::KeySetLeftAuto(int index, float bias)
{
    if (index < 1 || index >= mKeyCount) return;
    const uint32_t flags = KeyGetFlags(index);
    const uint32_t pFlags = KeyGetFlags(index - 1);
    if (!IsCubicTangent(pFlags)) return;
    const TangentKind kind = KindOf(flags);
    const TangentKind pKind = KindOf(pFlags);
    const bool keyCubic = IsCubicTangent(flags);
    if ((keyCubic && kind == TangentKind::Auto && pKind != TangentKind::Tcb)
        || (!keyCubic && pKind == TangentKind::Auto)) {
        WriteWord(index - 1, 1, FloatBits(bias));
    } else if ((keyCubic && (kind == TangentKind::User || kind == TangentKind::Break))
               || (!keyCubic && (pKind == TangentKind::User || pKind == TangentKind::Break))) {
        // Goes through the derivative setter so that an unbroken user key gets its right side
        // changed as well.
        KeySetLeftDerivative(index, static_cast<float>(KFCurveAutoLeftSlope(bias, *this, index)));
    }
}

KFCurveTangentInfo KFCurve::KeyGetRightDerivativeInfo(int index) const
{
    KFCurveTangentInfo info;
    if (index < 0 || index >= mKeyCount) return info;
    info.derivative = KeyGetRightDerivative(index);
    info.weighted = KeyIsRightWeighted(index);
    info.hasVelocity = KeyHasRightVelocity(index);
    // Weight and velocity are filled in only when the key has them; otherwise the struct's initial
    // values remain and the flags tell the receiver to ignore them.
    if (info.weighted) info.weight = KeyGetRightWeight(index);
    if (info.hasVelocity) info.velocity = KeyGetRightVelocity(index);
    const uint32_t flags = KeyGetFlags(index);
    if (IsCubicTangent(flags) && KindOf(flags) == TangentKind::Auto) {
        info.autoBias = Key(index).attr->GetFloat(0);
    } else if (index < mKeyCount - 1) {
        info.autoBias = static_cast<float>(KFCurveAutoRightBias(info.derivative, *this, index));
    }
    return info;
}

KFCurveTangentInfo KFCurve::KeyGetLeftDerivativeInfo(int index) const
{
    KFCurveTangentInfo info;
    if (index < 0 || index >= mKeyCount) return info;
    info.derivative = KeyGetLeftDerivative(index);
    info.autoBias = KeyGetLeftAuto(index, false);
    // Key 0 has no previous key, and the left weight and velocity are stored there.
    if (index == 0) return info;
    info.weighted = KeyIsLeftWeighted(index);
    info.hasVelocity = KeyHasLeftVelocity(index);
    if (info.weighted) info.weight = KeyGetLeftWeight(index);
    if (info.hasVelocity) info.velocity = KeyGetLeftVelocity(index);
    return info;
}

void KFCurve::KeySetLeftDerivativeInfo(int index, const KFCurveTangentInfo& info, bool forceDerivative)
{
    if (index < 1 || index >= mKeyCount) return;
    const uint32_t flags = KeyGetFlags(index);
    if (IsCubicTangent(flags) && KindOf(flags) == TangentKind::Tcb) return;
    KeyModifyBegin();
    const uint32_t pFlags = KeyGetFlags(index - 1);
    if (IsCubicTangent(pFlags) && KindOf(pFlags) != TangentKind::Tcb) {
        // Setting a weight also switches the weighted flag on, so the flag is written after it to
        // end as the info asks. The velocity pair below follows the same order.
        if (info.weighted) KeySetLeftWeight(index, info.weight);
        KeySetLeftWeighted(index, info.weighted);
        if (info.hasVelocity) KeySetLeftVelocity(index, info.velocity);
        KeySetLeftVelocityMode(index, info.hasVelocity);
    }
    // Same question as in KeyGetLeftAuto: is this side kept as a bias? If so the bias is copied as
    // it is, and its slope then depends on the neighbours in this curve. Passing forceDerivative
    // makes the slope match the info instead.
    const bool sideAuto = (IsCubicTangent(flags) && KindOf(flags) == TangentKind::Auto)
                          || (!IsCubicTangent(flags) && IsCubicTangent(pFlags) && KindOf(pFlags) == TangentKind::Auto);
    if (!forceDerivative && sideAuto) {
        KeySetLeftAuto(index, info.autoBias);
    } else {
        KeySetLeftDerivative(index, info.derivative);
    }
    KeyModifyEnd();
}

void KFCurve::KeySetRightDerivativeInfo(int index, const KFCurveTangentInfo& info, bool forceDerivative)
{
    if (index < 0 || index >= mKeyCount) return;
    const uint32_t flags = KeyGetFlags(index);
    const bool cubicAuto = IsCubicTangent(flags) && KindOf(flags) == TangentKind::Auto;
    if (IsCubicTangent(flags) && KindOf(flags) == TangentKind::Tcb) return;
    // The last key has no segment after it to weight or shape, so a bias for an automatic key is
    // the one thing worth keeping.
    if (index == mKeyCount - 1) {
        if (cubicAuto && !forceDerivative) KeySetRightAuto(index, info.autoBias);
        return;
    }
    KeyModifyBegin();
    if (IsCubicTangent(flags)) {
        if (info.weighted) KeySetRightWeight(index, info.weight);
        KeySetRightWeighted(index, info.weighted);
        if (info.hasVelocity) KeySetRightVelocity(index, info.velocity);
        KeySetRightVelocityMode(index, info.hasVelocity);
    }
    if (!forceDerivative && cubicAuto) {
        KeySetRightAuto(index, info.autoBias);
    } else {
        KeySetRightDerivative(index, info.derivative);
    }
    KeyModifyEnd();
}

// Value of the Bezier control point a third of the segment before the key. With value 5, slope 6
// and half a second between the keys it is 5 - 6 * 0.5 / 3 = 4. The third is used for weighted
// keys too.
float KFCurve::KeyGetLeftBezierTangent(int index) const
{
    if (index < 0 || index >= mKeyCount) return 0.0f;
    if (index == 0) return Key(0).value;
    const uint32_t pFlags = KeyGetFlags(index - 1);
    // A constant segment has no slope, so the control point sits at the key's own value.
    if (IsConstant(pFlags)) return Key(index).value;
    if (!IsCubicTangent(pFlags) && !IsLinear(pFlags)) return 0.0f;
    const double dt = static_cast<double>(FbxTickSpan(Key(index - 1).time, Key(index).time)) * kTangentSecondsPerTick;
    return static_cast<float>(Key(index).value - KeyGetLeftDerivative(index) * dt / 3.0);
}

float KFCurve::KeyGetRightBezierTangent(int index) const
{
    if (index < 0 || index >= mKeyCount) return 0.0f;
    if (index == mKeyCount - 1) return Key(index).value;
    const uint32_t flags = KeyGetFlags(index);
    if (IsConstant(flags)) return Key(index).value;
    if (!IsCubicTangent(flags) && !IsLinear(flags)) return 0.0f;
    const double dt = static_cast<double>(FbxTickSpan(Key(index).time, Key(index + 1).time)) * kTangentSecondsPerTick;
    return static_cast<float>(Key(index).value + KeyGetRightDerivative(index) * dt / 3.0);
}

void KFCurve::KeySetLeftBezierTangent(int index, float value)
{
    if (index < 1 || index >= mKeyCount) return;
    const double dt = static_cast<double>(FbxTickSpan(Key(index - 1).time, Key(index).time)) * kTangentSecondsPerTick;
    // Keys at the same time leave no span to divide by, so the call changes nothing.
    if (dt <= 0.0) return;
    // Inverse of the getter: value 5 and control value 4 over half a second give 3 * 1 / 0.5 = 6.
    // The derivative setter then decides how this is stored, or whether a TCB neighbour prevents
    // it.
    KeySetLeftDerivative(index, static_cast<float>(3.0 * (Key(index).value - value) / dt));
}

void KFCurve::KeySetRightBezierTangent(int index, float value)
{
    if (index < 0 || index >= mKeyCount - 1) return;
    const double dt = static_cast<double>(FbxTickSpan(Key(index).time, Key(index + 1).time)) * kTangentSecondsPerTick;
    if (dt <= 0.0) return;
    KeySetRightDerivative(index, static_cast<float>(3.0 * (value - Key(index).value) / dt));
}

void KFCurve::KeyMultDerivative(int index, float factor)
{
    if (index < 0 || index >= mKeyCount) return;
    if ((KeyGetFlags(index) & (kKFCurveTangentUser | kKFCurveGenericBreak)) == 0) return;
    KeyModifyBegin();
    // Both sides are read before either is written. Writing the left side of an unbroken user key
    // also sets its right side, so with slope 2 and factor 3 a later read would return 6 and the
    // right side would end at 18.
    const float left = KeyGetLeftDerivative(index);
    const float right = KeyGetRightDerivative(index);
    if (index > 0) KeySetLeftDerivative(index, left * factor);
    KeySetRightDerivative(index, right * factor);
    KeyModifyEnd();
}

// The owner is the key whose words hold the side: the key itself with word 0 for the right, the
// previous key with word 1 for the left. Adding is valid only where the word is a slope, so
// automatic and TCB owners are skipped. Only that one word changes; the opposite side is not
// brought along.
void KFCurve::AddToSideSlope(int owner, int word, float delta)
{
    const uint32_t flags = KeyGetFlags(owner);
    const TangentKind kind = KindOf(flags);
    if (!IsCubicTangent(flags) || (kind != TangentKind::User && kind != TangentKind::Break)) return;
    WriteWord(owner, word, FloatBits(Key(owner).attr->GetFloat(word) + delta));
}

void KFCurve::KeyIncLeftSlope(int index, float delta)
{
    if (index < 1 || index >= mKeyCount) return;
    AddToSideSlope(index - 1, 1, delta);
}

void KFCurve::KeyIncRightSlope(int index, float delta)
{
    if (index < 0 || index >= mKeyCount) return;
    AddToSideSlope(index, 0, delta);
}

// Flat refers to the biases and not to the slope: a key with both biases 0 passes even when the
// curve runs steeply through it.
bool KFCurve::KeyIsFlatAuto(int index) const
{
    if (index < 0 || index >= mKeyCount) return false;
    const uint32_t flags = KeyGetFlags(index);
    if (!IsCubicTangent(flags) || KindOf(flags) != TangentKind::Auto) return false;
    return KeyGetLeftAuto(index) == 0.0f && KeyGetRightAuto(index) == 0.0f;
}

bool KFCurve::HasFlatAutoKey() const
{
    for (int i = 1; i < mKeyCount; ++i) {
        const KFCurveKeyAttr* attr = Key(i).attr;
        if (!attr || !IsCubicTangent(attr->flags) || KindOf(attr->flags) != TangentKind::Auto) continue;
        if (attr->GetFloat(0) == 0.0f && attr->GetFloat(1) == 0.0f) return true;
    }
    return false;
}

// ---- Weights and velocities ----

bool KFCurve::KeyIsRightWeighted(int index) const
{
    // The last key is never weighted on the right, having no segment after it.
    if (index < 0 || index >= mKeyCount - 1) return false;
    const uint32_t flags = KeyGetFlags(index);
    return IsCubicTangent(flags) && (flags & (kKFCurveTangentAuto | kKFCurveTangentUser | kKFCurveGenericBreak)) != 0
           && (flags & kKFCurveWeightedRight) != 0;
}

bool KFCurve::KeyIsLeftWeighted(int index) const
{
    if (index < 1 || index >= mKeyCount) return false;
    return (KeyGetFlags(index - 1) & kKFCurveWeightedNextLeft) != 0;
}

bool KFCurve::KeyHasRightVelocity(int index) const { return (KeyGetFlags(index) & kKFCurveVelocityRight) != 0; }

bool KFCurve::KeyHasLeftVelocity(int index) const
{
    if (index < 1 || index >= mKeyCount) return false;
    return (KeyGetFlags(index - 1) & kKFCurveVelocityNextLeft) != 0;
}

// The four halves of a key are its right weight (0), the next key's left weight (1), its right
// velocity (2) and the next key's left velocity (3). Left-side getters therefore read from key
// index - 1.
float KFCurve::KeyGetRightWeight(int index) const
{
    if (!KeyIsRightWeighted(index)) return kOneThird;
    return static_cast<float>(Key(index).attr->GetHalf(0)) / kScale;
}

float KFCurve::KeyGetLeftWeight(int index) const
{
    if (!KeyIsLeftWeighted(index)) return kOneThird;
    return static_cast<float>(Key(index - 1).attr->GetHalf(1)) / kScale;
}

float KFCurve::KeyGetRightVelocity(int index) const
{
    if (!KeyHasRightVelocity(index)) return 0.0f;
    return static_cast<float>(Key(index).attr->GetHalf(2)) / kScale;
}

float KFCurve::KeyGetLeftVelocity(int index) const
{
    if (!KeyHasLeftVelocity(index)) return 0.0f;
    return static_cast<float>(Key(index - 1).attr->GetHalf(3)) / kScale;
}

// The flags matter on cubic keys only, so other keys keep theirs unchanged. For a left side the
// owner is the previous key.
void KFCurve::SetCubicFlag(int owner, uint32_t flag, bool on)
{
    if (!IsCubicTangent(KeyGetFlags(owner))) return;
    WriteFlags(owner, flag, on ? flag : 0);
}

void KFCurve::KeySetRightWeighted(int index, bool on) { SetCubicFlag(index, kKFCurveWeightedRight, on); }

void KFCurve::KeySetLeftWeighted(int index, bool on)
{
    if (index >= 1) SetCubicFlag(index - 1, kKFCurveWeightedNextLeft, on);
}

void KFCurve::KeySetRightVelocityMode(int index, bool on) { SetCubicFlag(index, kKFCurveVelocityRight, on); }

void KFCurve::KeySetLeftVelocityMode(int index, bool on)
{
    if (index >= 1) SetCubicFlag(index - 1, kKFCurveVelocityNextLeft, on);
}

void KFCurve::SetSideWeight(int owner, int half, float weight, bool fast)
{
    const uint32_t flag = half == 0 ? kKFCurveWeightedRight : kKFCurveWeightedNextLeft;
    // The flag goes on before the weight is looked at, so a NaN weight marks the side as weighted
    // and leaves the stored value alone.
    WriteFlags(owner, flag, flag);
    if (std::isnan(weight)) return;
    if (!fast) {
        int16_t word = 0;
        FbxKeyStoreWeight(word, weight);
        WriteHalf(owner, half, word);
        return;
    }
    // While reading files: the smallest weights move their remainder into the side's slope.
    uint32_t words[4];
    // Works on a copy, because the setter may change the slope word together with the weight. Only
    // this side's slope word and half are then written back; the other side keeps its values.
    std::memcpy(words, Key(owner).attr->data, sizeof(words));
    KFCurveSetWeightInData(half + 2, weight, words);
    WriteWord(owner, half, words[half]);
    // Word 2 packs the right weight in its low 16 bits and the next left weight in the high ones:
    // 0x13880D05 is 3333 on the right and 5000 for the next key's left.
    WriteHalf(owner, half, static_cast<int16_t>(half == 0 ? (words[2] & 0xFFFFu) : (words[2] >> 16)));
}

void KFCurve::KeySetRightWeight(int index, float weight, bool fast)
{
    if (index < 0 || index >= mKeyCount) return;
    const uint32_t flags = KeyGetFlags(index);
    // On a TCB key word 2 holds the bias parameter as a float, and the two weight halves share
    // that word, so storing a weight would overwrite it.
    if (!IsCubicTangent(flags) || KindOf(flags) == TangentKind::Tcb) return;
    KeyModifyBegin();
    SetSideWeight(index, 0, weight, fast);
    KeyModifyEnd();
}

void KFCurve::KeySetLeftWeight(int index, float weight, bool fast)
{
    if (index < 1 || index >= mKeyCount) return;
    const uint32_t pFlags = KeyGetFlags(index - 1);
    if (!IsCubicTangent(pFlags) || KindOf(pFlags) == TangentKind::Tcb) return;
    KeyModifyBegin();
    SetSideWeight(index - 1, 1, weight, fast);
    KeyModifyEnd();
}

void KFCurve::KeySetRightVelocity(int index, float velocity)
{
    if (index < 0 || index >= mKeyCount || !IsCubicTangent(KeyGetFlags(index))) return;
    KeyModifyBegin();
    // As with weights, the flag is raised even when the value is refused; the half then keeps what
    // it held.
    WriteFlags(index, kKFCurveVelocityRight, kKFCurveVelocityRight);
    int16_t word = 0;
    if (FbxKeyStoreVelocity(word, velocity)) WriteHalf(index, 2, word);
    KeyModifyEnd();
}

void KFCurve::KeySetLeftVelocity(int index, float velocity)
{
    if (index < 1 || index >= mKeyCount) return;
    const uint32_t pFlags = KeyGetFlags(index - 1);
    if (!IsCubicTangent(pFlags) || KindOf(pFlags) == TangentKind::Tcb) return;
    KeyModifyBegin();
    WriteFlags(index - 1, kKFCurveVelocityNextLeft, kKFCurveVelocityNextLeft);
    int16_t word = 0;
    if (FbxKeyStoreVelocity(word, velocity)) WriteHalf(index - 1, 3, word);
    KeyModifyEnd();
}

void KFCurve::KeyAttrBuild(KFCurveKeyAttr& attr, uint32_t interpolation, uint32_t tangentMode, float data0, float data1,
                           uint32_t weightFlags, float rightWeight, float nextLeftWeight, float rightVelocity,
                           float nextLeftVelocity)
{
    KFCurveKeyData data;
    // The present flags and words are loaded first, so Fill starts from the attribute as it stands
    // and not from a blank one.
    data.flags = attr.flags;
    KFCurveWordsToData(attr.data, data);
    data.Fill(0, 0.0f, interpolation, tangentMode, data0, data1, weightFlags, rightWeight, nextLeftWeight,
              rightVelocity, nextLeftVelocity);
    attr.flags = data.flags;
    KFCurveDataToWords(data, attr.data);
}

void KFCurve::KeySetDataFloat(int index, int word, float value)
{
    // Words 2 and 3 are packed pairs of 16-bit values and have to be written by halves. The getter
    // below accepts all four, since a TCB key keeps a float in word 2.
    if (word != 0 && word != 1) return;
    WriteWord(index, word, FloatBits(value));
}

float KFCurve::KeyGetDataFloat(int index, int word) const
{
    if (index < 0 || index >= mKeyCount || word < 0 || word > 3 || !Key(index).attr) return 0.0f;
    return Key(index).attr->GetFloat(word);
}

void KFCurve::KeySetDataWord(int index, int column, float value)
{
    if (column == 0 || column == 1) {
        WriteWord(index, column, FloatBits(value));
        return;
    }
    // Columns 2 and 3 are the weights (halves 0 and 1), columns 4 and 5 the velocities (halves 2
    // and 3). The weighted and velocity flags are not touched, so a stored value has no effect
    // until they are set.
    if (column < 2 || column > 5) return;
    int16_t word = 0;
    const bool stored = column <= 3 ? FbxKeyStoreWeight(word, value) : FbxKeyStoreVelocity(word, value);
    if (stored) WriteHalf(index, column - 2, word);
}

void KFCurve::KeySetInterpolation(int index, uint32_t interpolation)
{
    if (index < 0 || index >= mKeyCount) return;
    interpolation &= kKFCurveInterpolationMask;
    const uint32_t flags = KeyGetFlags(index);
    if ((flags & kKFCurveInterpolationMask) == interpolation) return;
    KeyModifyBegin();
    // A key that was not cubic may carry old weights and velocities that had no effect so far.
    // They are reset before the switch so that they do not suddenly shape the segment. The slope
    // words 0 and 1 are kept.
    if (!IsCubicTangent(flags) && interpolation == kKFCurveInterpolationCubic) {
        WriteFlags(index, kKFCurveWeightedMask | kKFCurveVelocityMask, 0);
        WriteWord(index, 2, kKFCurveDefaultWeights);
        WriteWord(index, 3, 0);
    }
    WriteFlags(index, kKFCurveInterpolationMask, interpolation);
    KeyModifyEnd();
}

void KFCurve::KeySetConstantMode(int index, bool next)
{
    WriteFlags(index, kKFCurveConstantNext, next ? kKFCurveConstantNext : 0);
}

// Changes the mode bits and leaves the data words as they are, so the same number takes on a new
// meaning: a user slope of 50 becomes a bias of 50 on an automatic key. RewriteKeyMode is the way
// to keep the shape.
void KFCurve::KeySetTangentMode(int index, uint32_t mode, bool keepTimeIndependence)
{
    const uint32_t flags = KeyGetFlags(index);
    uint32_t field = mode & kKFCurveTangentMask;
    if (IsCubicTangent(flags) && (field & kKFCurveTangentAuto) != 0 && !keepTimeIndependence) {
        // Automatic cubic keys use the chord through their neighbours unless the caller asks to
        // keep the bit as given.
        field |= kKFCurveGenericTimeIndependent;
    }
    WriteFlags(index, kKFCurveTangentMask, field);
}

void KFCurve::KeySetWeightedFlags(int index, uint32_t flags) { WriteFlags(index, kKFCurveWeightedMask, flags); }

void KFCurve::KeySetVelocityFlags(int index, uint32_t flags) { WriteFlags(index, kKFCurveVelocityMask, flags); }

void KFCurve::KeySetTangentVisibility(int index, uint32_t flags)
{
    WriteFlags(index, kKFCurveShowMask, flags, kKFCurveChangeDisplay);
}

void KFCurve::RewriteKeyMode(int index, uint32_t mask, uint32_t field, bool resetWeights)
{
    const bool last = index == mKeyCount - 1;
    // The derivatives are taken under the old mode, before the words they come from are cleared.
    // The next key's left side is among them because it is stored in this key's word 1.
    const float right = KeyGetRightDerivative(index);
    const float nextLeft = last ? 0.0f : KeyGetLeftDerivative(index + 1);
    // The key's own left side changes meaning with its mode: it is written back too, so that the next step
    // reads it as it was.
    const float left = KeyGetLeftDerivative(index);
    // Keys can share one attribute block; without a copy of its own the direct writes below would
    // change the other keys too. The reference is taken after this call because the block may be a
    // new one.
    KeyAttrMakeUnique(index);
    KFCurveKeyAttr& attr = *Key(index).attr;
    attr.data[0] = attr.data[1] = 0;
    if (resetWeights) {
        attr.data[2] = kKFCurveDefaultWeights;
        attr.data[3] = 0;
        attr.flags &= ~(kKFCurveWeightedMask | kKFCurveVelocityMask);
    }
    attr.flags = (attr.flags & ~(mask | kKFCurveShowMask)) | field;
    // The attribute was written directly and not through WriteWord or WriteFlags, so the change is
    // announced by hand.
    Notify(kKFCurveChangeKeyAttr, index);
    if (!last) {
        WriteFlags(index + 1, kKFCurveShowMask, 0, kKFCurveChangeDisplay);
        // The setters convert each slope to what the new mode stores, for example to a bias when
        // the key has become automatic. If the new mode is TCB they write nothing into this key.
        KeySetRightDerivative(index, right);
        KeySetLeftDerivative(index + 1, nextLeft);
    }
    // Written last, so on a key that becomes unbroken user the left slope ends up on both sides
    // when the two differed.
    if (index > 0) KeySetLeftDerivative(index, left);
}

void KFCurve::KeySetInterpolationAll(bool selectedOnly, uint32_t interpolation)
{
    interpolation &= kKFCurveInterpolationMask;
    KeyModifyBegin();
    // Runs from the last key to the first. Each step writes the key's left slope into the previous
    // key's word 1, and the next step reads it from there before clearing that word.
    for (int i = mKeyCount - 1; i >= 0; --i) {
        const uint32_t flags = KeyGetFlags(i);
        if (selectedOnly && (flags & kKFCurveSelected) == 0) continue;
        // Keys already in the wanted mode are skipped, which spares them a conversion from slope
        // to bias and back.
        if ((flags & kKFCurveInterpolationMask) == interpolation) continue;
        RewriteKeyMode(i, kKFCurveInterpolationMask, interpolation, interpolation == kKFCurveInterpolationCubic);
    }
    KeyModifyEnd();
}

void KFCurve::KeySetTangentModeAll(bool selectedOnly, uint32_t mode)
{
    const uint32_t field = mode & kKFCurveTangentMask;
    KeyModifyBegin();
    for (int i = mKeyCount - 1; i >= 0; --i) {
        const uint32_t flags = KeyGetFlags(i);
        if (selectedOnly && (flags & kKFCurveSelected) == 0) continue;
        uint32_t newField = field;
        // The bit is part of the compared field, so an automatic cubic key without time
        // independence counts as different and is rewritten.
        if (IsCubicTangent(flags) && (field & kKFCurveTangentAuto) != 0) newField |= kKFCurveGenericTimeIndependent;
        if ((flags & kKFCurveTangentMask) == newField) continue;
        RewriteKeyMode(i, kKFCurveTangentMask, newField, false);
    }
    KeyModifyEnd();
}

// ---- Segments ----

// Control values of segment i .. i + 1 (kept here, beside the derivative rules it calls).
bool KFCurve::FillSegment(int i, SegmentCache& segment) const
{
    const int j = i + 1;
    const KFCurveKey& a = Key(i);
    const KFCurveKey& b = Key(j);
    const uint32_t flags = a.attr ? a.attr->flags : 0;
    // The segment before, when it was plain, already holds key i's chord.
    const bool follows = segment.plain && segment.index == i - 1;
    const float previousLeft = segment.plainLeft;
    segment.plain = false;
    segment.wR = segment.wL = 0.0f;
    segment.p[1] = segment.p[2] = 0.0;
    segment.t0 = a.time;
    segment.t1 = b.time;
    segment.p[0] = a.value;
    segment.p[3] = b.value;
    segment.v0 = a.value;
    segment.v1 = b.value;
    switch (flags & kKFCurveInterpolationMask) {
    case kKFCurveInterpolationConstant:
        segment.kind = kSegmentConstant;
        // A constant segment holds one value throughout: its start key's, or the next key's when
        // the flag asks for it.
        segment.p[0] = (flags & kKFCurveConstantNext) != 0 ? b.value : a.value;
        break;
    case kKFCurveInterpolationLinear:
        segment.kind = kSegmentLinear;
        break;
    case kKFCurveInterpolationCubic: {
        const double dt = static_cast<double>(FbxTickSpan(a.time, b.time)) * kTangentSecondsPerTick;
        double rd, ld;
        const uint32_t nextFlags = b.attr ? b.attr->flags : 0;
        // The range tests are needed because the two chords read keys i - 1 and i + 2. Both biases
        // must be zero bits: word 0 for this key's right side, word 1 for the next key's left.
        if ((flags & kPlainAutoMask) == kKFCurveDefaultFlags && (nextFlags & kPlainAutoMask) == kKFCurveDefaultFlags
            && a.attr->data[0] == 0 && a.attr->data[1] == 0 && i > 0 && j < mKeyCount - 1) {
            // Two plain automatic keys inside the curve (the derivative rules' first case, taken directly); the
            // right chord of key i was the left chord of the previous plain segment.
            rd = follows ? previousLeft : static_cast<float>(Slope(*this, i - 1, j));
            const float left = static_cast<float>(Slope(*this, i, j + 1));
            // Rounded to float like the value the derivative getter returns, so the shortcut and
            // the general path give the same number. Kept in plainLeft, it saves one chord per
            // segment when segments are filled in order.
            ld = left;
            segment.plain = true;
            segment.plainLeft = left;
        } else {
            rd = KeyGetRightDerivative(i);
            ld = KeyGetLeftDerivative(j);
        }
        // One weighted side is enough to take the other branch; the unweighted side then gets 1/3
        // from its getter, the same place as here.
        if ((flags & kKFCurveWeightedMask) == 0) {
            segment.kind = kSegmentCubic;
            const double third = dt * (1.0 / 3.0);
            segment.p[1] = a.value + rd * third;
            segment.p[2] = b.value - ld * third;
        } else {
            segment.kind = kSegmentWeighted;
            segment.wR = KeyGetRightWeight(i);
            segment.wL = KeyGetLeftWeight(j);
            // With value 1, slope 6 and half a second, a weight of 0.5 puts the control value at 1
            // + 0.5 * 0.5 * 6 = 2.5, where the plain third gives 2.
            segment.p[1] = a.value + segment.wR * dt * rd;
            segment.p[2] = b.value - segment.wL * dt * ld;
        }
        break;
    }
    default:
        // An interpolation field that is none of the three kinds leaves the inner control values
        // at 0, in line with the 0 returned by the Bezier tangent getters.
        segment.kind = kSegmentZero;
        break;
    }
    // A TCB left side may follow a process-wide switch: such segments are not kept.
    const uint32_t nextFlags = b.attr ? b.attr->flags : 0;
    const bool keep = !((nextFlags & kKFCurveInterpolationMask) == kKFCurveInterpolationCubic
                        && (nextFlags & kKFCurveTangentAuto) == 0 && (nextFlags & kKFCurveTangentTcb) != 0);
    // Recorded for every kind of segment; the plain flag decides whether the next call may reuse
    // the chord.
    segment.index = i;
    return keep;
}

} // namespace Tessarine::fbx
