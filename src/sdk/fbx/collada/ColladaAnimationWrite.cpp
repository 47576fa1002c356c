// The writing side of ColladaAnimationElement: one FBX curve becomes one COLLADA <animation> (times, values,
// interpolations and, for curves with cubic keys, in- and out-tangent control points; a sampler; a channel), and
// the two <source> shapes the animation writer uses.

#include "sdk/fbx/collada/ColladaAnimation.h"

#include "sdk/fbx/animation/FbxAnimCurve.h"
#include "sdk/fbx/collada/ColladaDom.h"
#include "sdk/fbx/collada/ColladaText.h"

#include <libxml/tree.h>

#include <cmath>
#include <string>

namespace Tessarine::fbx {

namespace {

// Null is the signal for an unknown interpolation kind; SetFromCurve tests for it and writes
// "LINEAR" instead.
const char* InterpolationName(uint32_t interpolation)
{
    switch (interpolation) {
    case kFbxKeyInterpolationConstant: return "STEP";
    case kFbxKeyInterpolationLinear: return "LINEAR";
    case kFbxKeyInterpolationCubic: return "BEZIER";
    default: return nullptr;
    }
}

xmlNodePtr NewChild(xmlNodePtr parent, const char* name)
{
    // A null namespace makes libxml2 give the child its parent's namespace, so elements added here
    // stay in the namespace of the node they hang under.
    return xmlNewChild(parent, nullptr, BAD_CAST name, nullptr);
}

void SetProp(xmlNodePtr element, const char* name, const char* value)
{
    xmlNewProp(element, BAD_CAST name, BAD_CAST value);
}

void SetProp(xmlNodePtr element, const char* name, int value)
{
    // libxml2 copies the attribute value, so the temporary string needs to live no longer than
    // this call.
    SetProp(element, name, std::to_string(value).c_str());
}

// "technique_common" > "accessor" (source, count, stride) > `stride` params of the type, without names.
void AddStridedAccessor(xmlNodePtr source, const FbxText& arrayId, int count, int stride, const char* type)
{
    xmlNodePtr accessor = NewChild(NewChild(source, "technique_common"), "accessor");
    SetProp(accessor, "source", ColladaDom::MakeUrl(arrayId.GetChars()).GetChars());
    SetProp(accessor, "count", count);
    SetProp(accessor, "stride", stride);
    for (int i = 0; i < stride; ++i) SetProp(NewChild(accessor, "param"), "type", type);
}

} // namespace

// Here `count` is the number of entries and `stride` the values in each: 3 keys with stride 2 give
// a float_array of count 6 and an accessor of count 3, stride 2. Arguments are checked before the
// first node is made, so a null return leaves the tree as it was. A count of 0 is accepted and
// gives an empty array, but `values` must still be non-null.
xmlNodePtr ColladaDom::AddAnimationFloatSource(xmlNodePtr parent, const char* id, const double* values, int count,
                                              int stride)
{
    if (parent == nullptr || values == nullptr || id == nullptr || count < 0 || stride < 1) return nullptr;
    xmlNodePtr source = NewChild(parent, "source");
    SetProp(source, "id", id);
    std::string text;
    const long total = static_cast<long>(count) * stride;
    // Ten characters per number is an estimate that saves regrowth; longer numbers still fit, as
    // the string grows on demand.
    text.reserve(static_cast<size_t>(total) * 10);
    for (long i = 0; i < total; ++i) {
        if (i > 0) text += ' ';
        AppendDoubleText(text, values[i]);
    }
    const FbxText arrayId = FbxText(id) + "-array";
    AddArrayElement(source, "float", text.c_str(), arrayId.GetChars(), static_cast<int>(total));
    AddStridedAccessor(source, arrayId, count, stride, "float");
    return source;
}

// The names are joined by single blanks, so each must be one non-empty token without white space;
// otherwise the array would hold a different number of tokens than its count states.
xmlNodePtr ColladaDom::AddAnimationNameSource(xmlNodePtr parent, const char* id, const FbxText* names, int count,
                                             int stride)
{
    if (parent == nullptr || names == nullptr || id == nullptr || count < 0 || stride < 1) return nullptr;
    xmlNodePtr source = NewChild(parent, "source");
    SetProp(source, "id", id);
    std::string text;
    const long total = static_cast<long>(count) * stride;
    for (long i = 0; i < total; ++i) {
        if (i > 0) text += ' ';
        text += names[i].GetChars();
    }
    const FbxText arrayId = FbxText(id) + "-array";
    AddArrayElement(source, "name", text.c_str(), arrayId.GetChars(), static_cast<int>(total));
    AddStridedAccessor(source, arrayId, count, stride, "name");
    return source;
}

// Each path returns true: a null curve or one without keys leaves a valid empty animation with key
// count 0. Values and slopes are divided by `factor`, so a key value of 50 with factor 2 is stored
// as 25.
bool ColladaAnimationElement::SetFromCurve(FbxAnimCurve* curve, double factor)
{
    // Clearing first drops the tangents of an earlier curve; without it, a linear curve set after
    // a cubic one would still be written with the old tangent sources.
    ClearArrays();
    mOutputStride = 1;
    mInterpolationStride = 1;
    if (curve == nullptr) return true;
    // The factor divides values and slopes: a zero or non-finite one would write infinities or NaN.
    if (!(factor != 0.0) || !std::isfinite(factor)) factor = 1.0;

    const int32_t n = curve->KeyGetCount();
    if (n <= 0) return true;
    mKeyCount = n;
    mTimes.resize(static_cast<size_t>(n));
    mOutputs.resize(static_cast<size_t>(n));
    mInterpolations.resize(static_cast<size_t>(n));
    // One cubic key is enough to give the whole curve tangents, because the tangent sources must
    // have an entry for each key, whatever its own interpolation.
    bool cubic = false;
    for (int32_t i = 0; i < n; ++i) {
        mTimes[i] = curve->KeyGetTime(i).GetSecondsDouble();
        mOutputs[i] = static_cast<double>(curve->KeyGetValue(i)) / factor;
        const uint32_t interpolation = curve->KeyGetInterpolation(i);
        const char* name = InterpolationName(interpolation);
        // An interpolation of no known kind would leave an empty token, which shortens the Name_array below its
        // count; such a key is written as the linear key it is closest to.
        mInterpolations[i] = name != nullptr ? name : "LINEAR";
        if (interpolation == kFbxKeyInterpolationCubic) cubic = true;
    }
    if (!cubic) return true;

    // Control points (time, value) one third-ish (the key's tangent weight) of the way to the neighbour key; the
    // first key has no in-tangent and the last no out-tangent: (0, 0) there.
    mInTangentStride = 2;
    // A stride of 2 means a time and a value per key: key j has its time at index 2 * j and its
    // value at 2 * j + 1. Write tests for this stride before it writes the tangents.
    mOutTangentStride = 2;
    mInTangents.assign(static_cast<size_t>(2 * n), 0.0);
    mOutTangents.assign(static_cast<size_t>(2 * n), 0.0);
    // Slopes are per second, so slope * dt * weight is the change in value along the tangent. With
    // keys (0 s, 0) and (3 s, 6), slope 2, weight 1/3 and factor 1, the first key's out-tangent is
    // (1, 2) and the second key's in-tangent is (2, 4). The slope is divided by the factor because
    // mOutputs already is.
    for (int32_t j = 0; j < n; ++j) {
        if (j > 0) {
            const double dt = mTimes[j] - mTimes[j - 1];
            const double w = curve->KeyGetLeftTangentWeight(j);
            const double d = curve->KeyGetLeftDerivative(j);
            mInTangents[2 * j] = mTimes[j] - w * dt;
            mInTangents[2 * j + 1] = mOutputs[j] - (d / factor) * dt * w;
        }
        if (j < n - 1) {
            const double dt = mTimes[j + 1] - mTimes[j];
            const double w = curve->KeyGetRightTangentWeight(j);
            const double d = curve->KeyGetRightDerivative(j);
            mOutTangents[2 * j] = mTimes[j] + w * dt;
            mOutTangents[2 * j + 1] = mOutputs[j] + (d / factor) * dt * w;
        }
    }
    return true;
}

// Appends one <animation> built from the arrays that SetFromCurve filled, so that must run first.
// The sources come before the sampler and the sampler before the channel, as the COLLADA schema
// orders them. Only a null parent gives false.
bool ColladaAnimationElement::Write(_xmlNode* parent, const char* targetId, const char* targetPath,
                                    const char* baseId)
{
    if (parent == nullptr) return false;
    // The channel target is "id/path": id "box" and path "translate.X" give "box/translate.X".
    const FbxText target = FbxText(targetId ? targetId : "") + "/" + (targetPath ? targetPath : "");
    // The sampler and source ids all grow from this base, so it has to be unique in the document
    // for the "#..." references to find the right element. Without a base id it is "id-path", such
    // as "box-translate.X".
    const FbxText base = (baseId != nullptr && baseId[0] != '\0')
                                 ? FbxText(baseId)
                                 : FbxText(targetId ? targetId : "") + "-" + (targetPath ? targetPath : "");
    const FbxText input = base + "-input";
    const FbxText output = base + "-output";
    const FbxText interpolation = base + "-interpolation";
    const FbxText inTangent = base + "-intan";
    const FbxText outTangent = base + "-outtan";
    const bool hasIn = !mInTangents.empty() && mInTangentStride == 2;
    const bool hasOut = !mOutTangents.empty() && mOutTangentStride == 2;

    xmlNodePtr animation = NewChild(parent, "animation");
    // The source writers refuse a null pointer, and an empty vector may return one from data().
    // These placeholders keep the sources present for an empty curve; with a key count of 0
    // nothing is read from them.
    static const double kNone = 0.0;
    const double* times = mTimes.empty() ? &kNone : mTimes.data();
    const double* outputs = mOutputs.empty() ? &kNone : mOutputs.data();
    ColladaDom::AddAnimationFloatSource(animation, input.GetChars(), times, mKeyCount, 1);
    ColladaDom::AddAnimationFloatSource(animation, output.GetChars(), outputs, mKeyCount, 1);
    static const FbxText kNoName;
    ColladaDom::AddAnimationNameSource(animation, interpolation.GetChars(),
                                       mInterpolations.empty() ? &kNoName : mInterpolations.data(), mKeyCount, 1);
    if (hasIn) ColladaDom::AddAnimationFloatSource(animation, inTangent.GetChars(), mInTangents.data(), mKeyCount, 2);
    if (hasOut) {
        ColladaDom::AddAnimationFloatSource(animation, outTangent.GetChars(), mOutTangents.data(), mKeyCount, 2);
    }

    xmlNodePtr sampler = NewChild(animation, "sampler");
    SetProp(sampler, "id", base.GetChars());
    // Each input refers to its source by "#id", so the ids passed here must be the same ones the
    // sources were written with above.
    auto addInput = [sampler](const char* semantic, const FbxText& id) {
        xmlNodePtr element = NewChild(sampler, "input");
        SetProp(element, "semantic", semantic);
        SetProp(element, "source", ColladaDom::MakeUrl(id.GetChars()).GetChars());
    };
    addInput("INPUT", input);
    addInput("OUTPUT", output);
    addInput("INTERPOLATION", interpolation);
    if (hasIn) addInput("IN_TANGENT", inTangent);
    if (hasOut) addInput("OUT_TANGENT", outTangent);

    xmlNodePtr channel = NewChild(animation, "channel");
    // The sampler carries the bare base as its id, and this reference ties the channel to it.
    SetProp(channel, "source", ColladaDom::MakeUrl(base.GetChars()).GetChars());
    SetProp(channel, "target", target.GetChars());
    return true;
}

} // namespace Tessarine::fbx
