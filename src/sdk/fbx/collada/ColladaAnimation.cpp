/*
 * Turns the sampled keys of a COLLADA animation element into keys on FBX curves. ReadSampler comes
 * first: it follows channel, sampler and sources, checks each array against the key count and
 * leaves flat arrays with a fixed number of values per key. The output stride then decides the way
 * out: FillTransformCurves takes 16 values per key as a matrix, FillCurve takes one component of
 * any other stride. Both append to whatever keys the curves already hold. Faults in reading end in
 * a refusal with a text, while oddities met by FillCurve are gathered as warnings until
 * TakeWarnings collects them.
 */
#include "sdk/fbx/collada/ColladaAnimation.h"

#include "sdk/fbx/animation/FbxAnimCurve.h"
#include "sdk/fbx/animation/FbxAnimFilter.h"
#include "sdk/fbx/collada/ColladaDom.h"
#include "sdk/fbx/core/FbxAffineMatrix.h"
#include "sdk/fbx/core/FbxAnimKeyRecord.h"
#include "sdk/fbx/core/FbxTime.h"
#include "sdk/fbx/scene/FbxAnimLayer.h"
#include "sdk/fbx/scene/FbxNode.h"

#include <libxml/tree.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>

namespace Tessarine::fbx {

namespace {

// The default tangent weight of a key, as the curves store it.
constexpr float kDefaultWeight = 0.33333334f;
// The weight the one-value tangents are measured against.
constexpr double kTangentThird = 0.3333333432674408;
// Control points closer than this to their key in time give a flat side.
constexpr double kTimeEpsilon = 2.220446049250313e-16;

// Unknown is kept apart from Bezier so that FillCurve can warn before it treats the key as one.
enum class KeyKind { Linear, Step, Bezier, Hermite, Unknown };

// The comparison is exact and case-sensitive: "Linear" or a name with a stray blank is Unknown.
KeyKind KindOf(const FbxText& name)
{
    const char* chars = name.GetChars();
    if (std::strcmp(chars, "LINEAR") == 0) return KeyKind::Linear;
    if (std::strcmp(chars, "STEP") == 0) return KeyKind::Step;
    if (std::strcmp(chars, "BEZIER") == 0) return KeyKind::Bezier;
    if (std::strcmp(chars, "HERMITE") == 0) return KeyKind::Hermite;
    return KeyKind::Unknown;
}

// An empty list passes, so a source without values is not refused here.
bool AllFinite(const std::vector<double>& values)
{
    for (double v : values) {
        if (!std::isfinite(v)) return false;
    }
    return true;
}

// A slope that would not be a finite float is flat.
float SlopeOrFlat(double slope)
{
    const float value = static_cast<float>(slope);
    return std::isfinite(value) ? value : 0.0f;
}

// Both curve writers convert through this function, so equal seconds in the file land on the same
// tick in every curve.
FbxTickTime SecondsToTime(double seconds)
{
    FbxTickTime time;
    time.SetSecondsDouble(seconds);
    return time;
}

} // namespace

// ---------------------------------------------------------------------------------------------------------------
// ColladaElement

ColladaElement::~ColladaElement() = default;

// Setting the same element again keeps the cached id and unit, so a change made to its attributes
// in between is not picked up.
void ColladaElement::SetElement(xmlNodePtr element)
{
    if (element == mElement) return;
    mElement = element;
    mId.reset();
    mUnit.reset();
}

// The returned reference belongs to this object and ends when SetElement switches to another
// element. An empty id is cached like any other.
const FbxText& ColladaElement::GetId()
{
    if (!mId) mId = std::make_unique<FbxText>(ColladaDom::GetAttribute(mElement, "id"));
    return *mId;
}

const FbxUnitScale* ColladaElement::GetUnit()
{
    if (mUnit) return mUnit.get();
    xmlNodePtr asset = ColladaDom::FindChildElement(mElement, "asset", nullptr);
    xmlNodePtr unit = ColladaDom::FindChildElement(asset, "unit", nullptr);
    if (unit == nullptr) return nullptr;
    const FbxFileUnitScale read = ColladaDom::ReadUnit(unit);
    // A unit of no length (or no number) would scale every value to nothing or to infinity.
    if (!std::isfinite(read.centimetres) || read.centimetres <= 0.0) return nullptr;
    mUnit = std::make_unique<FbxUnitScale>(read.centimetres, 1.0);
    return mUnit.get();
}

// ---------------------------------------------------------------------------------------------------------------
// ColladaAnimationElement: reading

ColladaAnimationElement::ColladaAnimationElement() = default;

ColladaAnimationElement::ColladaAnimationElement(xmlNodePtr animation) : ColladaElement(animation) {}

ColladaAnimationElement::~ColladaAnimationElement() = default;

// Leaves the read error and the warnings alone. The zero output stride also makes both curve
// writers return false until a new read succeeds.
void ColladaAnimationElement::ClearArrays()
{
    mKeyCount = 0;
    mTimes.clear();
    mOutputs.clear();
    mOutputStride = 0;
    mInterpolations.clear();
    mInterpolationStride = 0;
    mInTangents.clear();
    mInTangentStride = 0;
    mOutTangents.clear();
    mOutTangentStride = 0;
}

// Returns false so that ReadSampler can record the reason and leave in one statement. Arrays
// stored before the refusal stay filled: a bad INTERPOLATION array still leaves a key count, times
// and outputs. Callers must go by the result, not by GetKeyCount.
bool ColladaAnimationElement::Refuse(const char* what)
{
    mReadError = what;
    return false;
}

void ColladaAnimationElement::AddWarning(const FbxText& text)
{
    mWarnings.push_back(text);
}

// The swap empties the member, so each warning is handed out once.
std::vector<FbxText> ColladaAnimationElement::TakeWarnings()
{
    std::vector<FbxText> taken;
    taken.swap(mWarnings);
    return taken;
}

namespace {

// One source's accessor with the values it addresses (count x stride of them, the offset already skipped).
template <typename T>
struct SourceValues {
    int32_t count = 0;
    int32_t stride = 1;
    std::vector<T> values;
};

// Reads the values the source's accessor addresses. False when the accessor does not fit its array (negative
// count or offset, stride below 1, fewer values than offset + count x stride) or when the array holds more values
// than the accessor reads: the array's length is the file's own check of its counts. Nothing is allocated before
// the array's text is known to hold the values.
template <typename T>
bool ReadSource(xmlNodePtr source, SourceValues<T>& out)
{
    // Any type other than double is read as names, which selects both the reader kind and the
    // parser below.
    constexpr bool kNumbers = std::is_same_v<T, double>;
    ColladaSourceReader reader(source, kNumbers ? ColladaSourceReader::Kind::Float : ColladaSourceReader::Kind::Name);
    // Must precede the casts below, which would turn a negative count or offset into a huge
    // unsigned number.
    if (!reader.IsConsistent()) return false;
    // Multiplied in 64 bits: 100000 entries of stride 100000 are 10000000000 values, which 32 bits
    // cannot hold.
    const uint64_t addressed = uint64_t(reader.GetCount()) * uint64_t(reader.GetStride());
    // The match is exact. Offset 2, count 3 and stride 4 need 14 tokens; 13 or 15 are refused.
    if (uint64_t(reader.GetTokenCount()) != uint64_t(reader.GetOffset()) + addressed) return false;
    if (!reader.SeekToFirstValue()) return false;
    out.count = reader.GetCount();
    out.stride = reader.GetStride();
    out.values.assign(size_t(addressed), T());
    // An empty source is a valid one and returns before the parsers are given the data pointer of
    // an empty vector.
    if (addressed == 0) return true;
    int stored = 0;
    if constexpr (kNumbers) {
        stored = ColladaDom::ParseDoubleList(reader.GetPosition(), out.values.data(), int(addressed), 0, 1, 1, 0, 1, 1,
                                             0.0);
    } else {
        stored = ColladaDom::ParseTextList(reader.GetPosition(), out.values.data(), int(addressed), 0, 1, 1, 0, 1, 1,
                                           "");
    }
    // With fewer values stored than addressed, the rest of the vector would still hold defaults
    // that look like real data.
    return uint64_t(stored) == addressed;
}

} // namespace

bool ColladaAnimationElement::ReadSampler(xmlNodePtr animation, const ColladaIdMap& sources)
{
    if (animation != nullptr) SetElement(animation);
    // Cleared before the first return, so an object used for several animations does not show the
    // keys of the one before.
    ClearArrays();
    mReadError = FbxText();
    if (mElement == nullptr) return true;

    xmlNodePtr channel = ColladaDom::FindChildElement(mElement, "channel", nullptr);
    const FbxText samplerId = channel != nullptr ? ColladaDom::GetSourceFragment(channel) : FbxText();
    xmlNodePtr sampler = ColladaDom::FindChildByAttribute(mElement, "id", samplerId.GetChars(), "");
    if (sampler == nullptr) return true;

    // INPUT is read before the rest because its entry count is the key count that the other arrays
    // are measured against and cut down to.
    xmlNodePtr inputSource = ColladaDom::FindInputSource(sampler, "INPUT", sources);
    xmlNodePtr outputSource = ColladaDom::FindInputSource(sampler, "OUTPUT", sources);
    if (inputSource == nullptr || outputSource == nullptr) return true;

    // Key times: the first value of each INPUT entry.
    SourceValues<double> input;
    if (!ReadSource(inputSource, input)) {
        return Refuse("The INPUT array does not hold the values its accessor announces");
    }
    if (!AllFinite(input.values)) return Refuse("The INPUT array holds a value that is no number");
    const int32_t keyCount = input.count;

    // Values: output stride values per key; at least one entry per key time, or the keys would read past them.
    SourceValues<double> output;
    if (!ReadSource(outputSource, output)) {
        return Refuse("The OUTPUT array does not hold the values its accessor announces");
    }
    if (output.count < keyCount) return Refuse("The OUTPUT array holds fewer keys than the INPUT array");
    if (!AllFinite(output.values)) return Refuse("The OUTPUT array holds a value that is no number");

    mKeyCount = keyCount;
    mTimes.resize(size_t(keyCount));
    // With an input stride of 2, the times are the values at 0, 2, 4 and so on.
    for (size_t i = 0; i < size_t(keyCount); ++i) mTimes[i] = input.values[i * size_t(input.stride)];
    mOutputStride = output.stride;
    // This can only shrink the array, as the count was checked above. Five entries of stride 4 for
    // three keys go from 20 values to 12.
    output.values.resize(size_t(keyCount) * size_t(output.stride));
    mOutputs = std::move(output.values);

    // Interpolation names: the first name of each entry, one per key.
    if (xmlNodePtr source = ColladaDom::FindInputSource(sampler, "INTERPOLATION", sources)) {
        // The array is optional. Without it the list stays empty and FillCurve takes each key as
        // LINEAR.
        SourceValues<FbxText> names;
        if (!ReadSource(source, names)) {
            return Refuse("The INTERPOLATION array does not hold the names its accessor announces");
        }
        if (names.count < keyCount) return Refuse("The INTERPOLATION array holds fewer names than there are keys");
        // This is the stride in the file. The stored list has one name per key, so it is indexed
        // by the key alone.
        mInterpolationStride = names.stride;
        mInterpolations.reserve(size_t(keyCount));
        for (size_t i = 0; i < size_t(keyCount); ++i) {
            mInterpolations.push_back(names.values[i * size_t(names.stride)]);
        }
    }

    // Tangents: kept as the accessor lays them out (stride values per key), one entry per key at least.
    const auto readTangents = [&](const char* semantic, std::vector<double>& out, int32_t& stride) {
        xmlNodePtr source = ColladaDom::FindInputSource(sampler, semantic, sources);
        // A missing tangent source is no failure; the array stays empty, which is how FillCurve
        // knows that there are no tangents on that side.
        if (source == nullptr) return true;
        SourceValues<double> tangents;
        if (!ReadSource(source, tangents) || tangents.count < keyCount || !AllFinite(tangents.values)) {
            return false;
        }
        // The stride is not compared with the output stride here. FillCurve does that, since what
        // fits depends on the interpolation of each key.
        stride = tangents.stride;
        tangents.values.resize(size_t(keyCount) * size_t(tangents.stride));
        out = std::move(tangents.values);
        return true;
    };
    if (!readTangents("IN_TANGENT", mInTangents, mInTangentStride)) {
        return Refuse("The IN_TANGENT array does not hold a tangent for every key");
    }
    if (!readTangents("OUT_TANGENT", mOutTangents, mOutTangentStride)) {
        return Refuse("The OUT_TANGENT array does not hold a tangent for every key");
    }
    return true;
}

// ---------------------------------------------------------------------------------------------------------------
// ColladaAnimationElement: curves

bool ColladaAnimationElement::FillCurve(FbxAnimCurve* curve, int32_t component, double factor)
{
    const int32_t stride = mOutputStride;
    // These tests also guarantee a stride of at least 1, which the divisions for the tangent
    // offsets rely on.
    if (stride == 16 || curve == nullptr || mKeyCount <= 0 || component < 0 || component >= stride) return false;
    const size_t keys = size_t(mKeyCount);
    // The value lookup below has no bounds check of its own, so the arrays must cover every key
    // before the curve is touched.
    if (mTimes.size() < keys || mOutputs.size() < keys * size_t(stride)) return false;

    // With stride 3, component 1 of key 2 is output 2 x 3 + 1 = 7.
    const auto value = [&](size_t i) { return mOutputs[i * size_t(stride) + size_t(component)]; };
    const bool hasIn = !mInTangents.empty();
    const bool hasOut = !mOutTangents.empty();
    const size_t inStride = size_t(mInTangentStride);
    const size_t outStride = size_t(mOutTangentStride);
    // A tangent entry is split evenly among the components. For 3 outputs and 6 tangent values
    // each component has 2, a time and a value, so component 1 starts at 2. A stride of 1 is one
    // tangent shared by all components.
    const size_t inOffset = inStride == 1 ? 0 : (inStride / size_t(stride)) * size_t(component);
    const size_t outOffset = outStride == 1 ? 0 : (outStride / size_t(stride)) * size_t(component);
    // A tangent entry j of key i lies inside that key's own stride values, or it is not there.
    const auto tangentAt = [](const std::vector<double>& tangents, size_t tangentStride, size_t i, size_t j,
                              double& out) {
        if (j >= tangentStride || i * tangentStride + j >= tangents.size()) return false;
        out = tangents[i * tangentStride + j];
        return true;
    };

    bool result = true;
    bool equalTimes = false;
    bool badTangent = false;
    // The loop has no early return, so KeyModifyEnd is reached whatever happens to single keys.
    curve->KeyModifyBegin();
    curve->ResizeKeyBuffer(curve->KeyGetCount() + mKeyCount);
    // KeyAdd carries its search position from key to key in this variable, so it starts at 0 for
    // each curve.
    int32_t last = 0;
    for (size_t i = 0; i < keys; ++i) {
        const FbxTickTime time = SecondsToTime(mTimes[i]);
        const float keyValue = static_cast<float>(value(i) * factor);
        const FbxText name = mInterpolations.size() > i ? mInterpolations[i] : FbxText("LINEAR");
        KeyKind kind = KindOf(name);
        if (kind == KeyKind::Unknown) {
            result = false;
            // Added once for each such key, unlike the two warnings after the loop, which come at
            // most once per call.
            AddWarning(FbxText("This interpolation type is not supported: ") + name +
                       " It will be interpreted as BEZIER.");
            kind = KeyKind::Bezier;
        }
        const int32_t index = curve->KeyAdd(time, &last);
        // A key the curve did not take is left out and the rest are still written; only the result
        // tells.
        if (index < 0) {
            result = false;
            continue;
        }
        // BEZIER and HERMITE keys without any tangent array also end here, as cubic keys with
        // automatic tangents.
        if (kind == KeyKind::Linear || kind == KeyKind::Step || !(hasIn || hasOut)) {
            const uint32_t interpolation = kind == KeyKind::Linear ? kFbxKeyInterpolationLinear
                                           : kind == KeyKind::Step ? kFbxKeyInterpolationConstant
                                                                   : kFbxKeyInterpolationCubic;
            curve->KeySet(index, time, keyValue, interpolation, kFbxKeyTangentAuto, 0.0f, 0.0f, 0, kDefaultWeight,
                          kDefaultWeight);
            if (kind == KeyKind::Step) curve->KeySetConstantMode(index, false);
            continue;
        }

        // Each pass describes the span from key i to key i + 1: the slope leaving this key and the
        // slope arriving at the next one. The in-tangent is therefore read at i + 1, and that of
        // the first key is not used. The last key has no span and keeps flat slopes and default
        // weights.
        float right = 0.0f;
        float nextLeft = 0.0f;
        float rightWeight = kDefaultWeight;
        float nextLeftWeight = kDefaultWeight;
        uint32_t weighted = 0;
        if (i + 1 < keys) {
            const double dt = mTimes[i + 1] - mTimes[i];
            if (!(dt > 0.0)) {
                // Keys at one time (or out of order) have no span to take a slope over: flat sides.
                equalTimes = true;
            } else if (kind == KeyKind::Bezier) {
                // A next key marked LINEAR is reached along the straight line, and its in-tangent
                // is not read. From 2 to 8 in 2 seconds with factor 1 the slope is 3.
                if (mInterpolations.size() > i + 1 && KindOf(mInterpolations[i + 1]) == KeyKind::Linear) {
                    nextLeft = SlopeOrFlat((value(i + 1) - value(i)) * factor / dt);
                } else if (hasIn) {
                    weighted |= 0x2000000u;
                    double t = 0.0;
                    double v = 0.0;
                    if (inStride == 1 || inStride == size_t(stride)) {
                        if (tangentAt(mInTangents, inStride, i + 1, inOffset, v)) {
                            // A lone value is a rise over a third of the span, matching the
                            // default weight that stays in place. A tangent of 1 over 3 seconds
                            // gives a slope of about 1.
                            nextLeft = SlopeOrFlat(v * factor / (dt * kTangentThird));
                        } else {
                            badTangent = true;
                        }
                    } else if (tangentAt(mInTangents, inStride, i + 1, inOffset, t) &&
                               tangentAt(mInTangents, inStride, i + 1, inOffset + 1, v)) {
                        // The control point lies before the next key. With keys at 0 and 3 seconds
                        // and the point at 2, d is 1 and the weight 1/3; a rise from 7 at the
                        // point to 10 at the key gives slope 3.
                        const double d = mTimes[i + 1] - t;
                        if (std::fabs(d) < kTimeEpsilon) {
                            // A control point at the key's own time leaves no distance to divide
                            // by, so the weight is 0 and the slope stays flat.
                            nextLeftWeight = 0.0f;
                        } else {
                            nextLeftWeight = static_cast<float>(d / dt);
                            nextLeft = SlopeOrFlat((value(i + 1) - v) * factor / d);
                        }
                    } else {
                        badTangent = true;
                    }
                }
                if (hasOut) {
                    weighted |= 0x1000000u;
                    double t = 0.0;
                    double v = 0.0;
                    if (outStride == 1 || outStride == size_t(stride)) {
                        if (tangentAt(mOutTangents, outStride, i, outOffset, v)) {
                            right = SlopeOrFlat(v * factor / (dt * kTangentThird));
                        } else {
                            badTangent = true;
                        }
                    } else if (tangentAt(mOutTangents, outStride, i, outOffset, t) &&
                               tangentAt(mOutTangents, outStride, i, outOffset + 1, v)) {
                        // Mirrors the arriving side, measured forward from this key. Keys at 0 and
                        // 4 seconds with the point at 1 give weight 0.25, and a rise of 2 up to
                        // the point gives slope 2.
                        const double d = t - mTimes[i];
                        if (std::fabs(d) < kTimeEpsilon) {
                            rightWeight = 0.0f;
                        } else {
                            rightWeight = static_cast<float>(d / dt);
                            right = SlopeOrFlat((v - value(i)) * factor / d);
                        }
                    } else {
                        badTangent = true;
                    }
                }
            } else {
                // HERMITE: one tangent per component, scaled by the segment's slope (in the curve's units, as
                // its key values are).
                const double slope = (value(i + 1) - value(i)) * factor / dt;
                double v = 0.0;
                if (hasIn) {
                    weighted = 0x2000000u;
                    // Only a tangent stride equal to the output stride is accepted here, so time
                    // and value pairs are flagged and left flat. A tangent of 1 follows the
                    // straight line; 0.5 on a slope of 3 gives 1.5.
                    if (inStride == size_t(stride) && tangentAt(mInTangents, inStride, i + 1, inOffset, v)) {
                        nextLeft = SlopeOrFlat(v * slope);
                    } else {
                        badTangent = true;
                    }
                }
                if (hasOut) {
                    weighted |= 0x1000000u;
                    if (outStride == size_t(stride) && tangentAt(mOutTangents, outStride, i, outOffset, v)) {
                        right = SlopeOrFlat(v * slope);
                    } else {
                        badTangent = true;
                    }
                }
            }
        }
        curve->KeySet(index, time, keyValue, kFbxKeyInterpolationCubic, 0x400u, right, nextLeft, weighted,
                      rightWeight, nextLeftWeight);
    }
    curve->KeyModifyEnd();

    // Equal times do not make the result false, while a tangent that could not be taken does.
    if (equalTimes) AddWarning("Keys at equal times: their tangents are flat");
    if (badTangent) {
        result = false;
        AddWarning("A tangent array does not match the values it belongs to: its tangents are flat");
    }
    return result;
}

// Scales the three axes to unit length and takes the arcsine of each pair's dot product, which is
// the angle missing from or exceeding 90 degrees. Two axes 80 degrees apart have a product of
// about 0.174 and so a skew of 10.
double SkewDegrees(const FbxAffineMatrix& matrix)
{
    FbxVec4d axes[3];
    for (int r = 0; r < 3; ++r) {
        const FbxVec4d row = matrix.RowAt(r);
        axes[r] = FbxVec4d(row[0], row[1], row[2], 0.0);
        const double length = axes[r].Length();
        // Written as a negated comparison so that a length that is not a number also ends here.
        // One such axis makes the answer 0 for the whole matrix.
        if (!(length > 0.0) || !std::isfinite(length)) return 0.0;
        axes[r] = axes[r] / length;
    }
    double largest = 0.0;
    for (int a = 0; a < 3; ++a)
        for (int b = a + 1; b < 3; ++b) {
            // Rounding can push the product of two unit axes slightly past 1, where the arcsine
            // would not be a number.
            const double cosine = std::clamp(axes[a].DotProduct(axes[b]), -1.0, 1.0);
            largest = std::max(largest, std::fabs(std::asin(cosine)) * 180.0 / M_PI);
        }
    return largest;
}

// Splits each key's matrix into translation, rotation and scaling and writes one key into all nine
// curves at that time, even for parts that do not change.
bool ColladaAnimationElement::FillTransformCurves(FbxNode* node, FbxAnimLayer* layer, double factor, double& skew)
{
    // Set before any return, so the caller can read it whatever the result.
    skew = 0.0;
    if (mOutputStride != 16 || node == nullptr || layer == nullptr) return false;
    // Leaves before the curves are looked up, so an animation without keys creates none in the
    // layer.
    if (mKeyCount <= 0) return true;
    const size_t keys = size_t(mKeyCount);
    if (mTimes.size() < keys || mOutputs.size() < keys * 16) return false;

    // Curves are numbered property x 3 + channel, and the value table in the key loop follows the
    // same order: number 4 is rotation Y in both. Change the two together.
    const FbxObjectProperty* properties[3] = {&node->LclTranslation, &node->LclRotation, &node->LclScaling};
    static const char* const kChannels[3] = {"X", "Y", "Z"};
    FbxAnimCurve* curves[9] = {};
    for (int p = 0; p < 3; ++p) {
        for (int c = 0; c < 3; ++c) {
            FbxObject* object = properties[p]->GetCurve(layer, properties[p]->GetNameChars(), kChannels[c], true);
            // The class is checked because the cast below does not check it. A failure here can
            // leave curves created in earlier passes, though no keys have been added to them.
            if (object == nullptr || !object->Is(FbxAnimCurve::StaticClassId())) return false;
            curves[p * 3 + c] = static_cast<FbxAnimCurve*>(object);
        }
    }
    // Editing starts only once all nine curves are known, so the returns above cannot leave a
    // curve between KeyModifyBegin and KeyModifyEnd.
    for (FbxAnimCurve* curve : curves) {
        curve->KeyModifyBegin();
        curve->ResizeKeyBuffer(curve->KeyGetCount() + mKeyCount);
    }
    // One position per curve, since the curves may already hold different keys.
    int32_t last[9] = {};
    double previous[3] = {};
    for (size_t i = 0; i < keys; ++i) {
        FbxAffineMatrix matrix;
        std::memcpy(matrix.GetData(), &mOutputs[i * 16], 16 * sizeof(double));
        // COLLADA writes matrices column-major: the file's rows are our columns.
        matrix = matrix.Transposed();
        const FbxVec4d translation = matrix.GetTranslation();
        FbxVec4d rotation = matrix.GetRotationEuler();
        const FbxVec4d scaling = matrix.GetScaling();
        // The nine curves cannot hold a skew, so the largest one is reported to let the caller
        // judge what was lost.
        skew = std::max(skew, SkewDegrees(matrix));
        // The angles come in the range of one half turn either way; keyed as they come, a turn across its end
        // (179 to -179 degrees) would go the long way round between the keys.
        double angles[3] = {rotation[0], rotation[1], rotation[2]};
        // The first key keeps its angles because there is nothing to compare them with. After 179,
        // an angle of -179 becomes 181, and the next key is matched to 181, so a long turn can run
        // past 360.
        if (i > 0 && std::isfinite(angles[0]) && std::isfinite(angles[1]) && std::isfinite(angles[2]))
            FbxEulerClosestTo(angles, previous, 0);
        for (int a = 0; a < 3; ++a) {
            rotation[a] = angles[a];
            // An angle that is not finite does not become the reference; the next key is compared
            // with the last finite one.
            if (std::isfinite(angles[a])) previous[a] = angles[a];
        }
        const double values[9] = {translation[0] * factor, translation[1] * factor, translation[2] * factor,
                                  rotation[0],          rotation[1],          rotation[2],
                                  scaling[0],           scaling[1],           scaling[2]};
        const FbxTickTime time = SecondsToTime(mTimes[i]);
        for (int k = 0; k < 9; ++k) {
            // A part that is not finite is keyed as 0, scalings included, to keep such values off
            // the curves.
            const float v = std::isfinite(values[k]) ? static_cast<float>(values[k]) : 0.0f;
            const int32_t index = curves[k]->KeyAdd(time, &last[k]);
            // Skips the key on this curve alone; unlike in FillCurve, the result stays true.
            if (index < 0) continue;
            curves[k]->KeySet(index, time, v, kFbxKeyInterpolationLinear, kFbxKeyTangentAuto, 0.0f, 0.0f, 0,
                              kDefaultWeight, kDefaultWeight);
        }
    }
    for (FbxAnimCurve* curve : curves) curve->KeyModifyEnd();
    return true;
}

} // namespace Tessarine::fbx
