#pragma once
// COLLADA animation data shared by the reader and the writer.
//
//  - ColladaElement: a COLLADA element (a libxml2 element node, not owned) with its "id" and its own
//    <asset><unit>, each read once on demand.
//  - ColladaAnimationElement: one <animation> read into flat arrays (key times, values, interpolation names,
//    tangents) through the sampler its first <channel> names, and written out as keys of FBX curves: one curve
//    per output component (FillCurve) or the nine translation, rotation and scaling curves of a node for 4x4
//    matrix values (FillTransformCurves). The writer fills the same arrays from curves and builds the element.
//
// Every count and index read from the file is checked against the values the arrays actually hold: a sampler
// whose arrays are short, or whose values are not finite numbers, is refused (ReadSampler answers false and
// GetReadError says why); the reader then reports "Corrupted data structure".

#include "sdk/fbx/collada/ColladaDom.h"
#include "sdk/fbx/core/FbxText.h"
#include "sdk/fbx/core/FbxValueConvert.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Tessarine::fbx {

class FbxAffineMatrix;
class FbxAnimCurve;
class FbxAnimLayer;
class FbxNode;
class FbxObject;

// How far the axes of the matrix's 3x3 part stand off square, in degrees: 0 for any product of a translation, a
// rotation and a scaling (the most a node's transform can carry), more for a skew that only a full matrix holds
// (a turned child below a parent scaled unevenly, where the file keeps the child's matrix relative to it). Axes of
// zero length count as square.
double SkewDegrees(const FbxAffineMatrix& matrix);

class ColladaElement {
public:
    explicit ColladaElement(xmlNodePtr element = nullptr) : mElement(element) {}
    virtual ~ColladaElement();
    ColladaElement(const ColladaElement&) = delete;
    ColladaElement& operator=(const ColladaElement&) = delete;

    xmlNodePtr GetElement() const { return mElement; }
    // Replaces the element; the id and unit read from the previous one are dropped.
    void SetElement(xmlNodePtr element);

    // The element's "id" (empty when missing), read on the first call and kept.
    const FbxText& GetId();
    // The unit of the element's own <asset><unit> (centimetres per unit = "meter" x 100, multiplier 1), kept once
    // found; null without one (looked up again on the next call) or when its "meter" is not a positive finite
    // number.
    const FbxUnitScale* GetUnit();

protected:
    xmlNodePtr mElement = nullptr;

private:
    std::unique_ptr<FbxText> mId;
    std::unique_ptr<FbxUnitScale> mUnit;
};

class ColladaAnimationElement : public ColladaElement {
public:
    ColladaAnimationElement();
    explicit ColladaAnimationElement(xmlNodePtr animation);
    ~ColladaAnimationElement() override;

    // Reads the sampler the first <channel> of the animation names (the given element replaces the stored one;
    // null keeps it). No element, channel, sampler, INPUT or OUTPUT is no failure: there are no keys then. False
    // when an array holds fewer values than its accessor announces (OUTPUT, INTERPOLATION and tangents are also
    // checked against the INPUT key count), holds more than it should, or holds a value that is no finite number;
    // GetReadError then describes the fault.
    bool ReadSampler(xmlNodePtr animation, const ColladaIdMap& sources);
    const FbxText& GetReadError() const { return mReadError; }

    int32_t GetKeyCount() const { return mKeyCount; }
    int32_t GetOutputStride() const { return mOutputStride; }
    const std::vector<double>& GetTimes() const { return mTimes; }
    const std::vector<double>& GetOutputs() const { return mOutputs; }
    const std::vector<FbxText>& GetInterpolations() const { return mInterpolations; }
    int32_t GetInterpolationStride() const { return mInterpolationStride; }
    const std::vector<double>& GetInTangents() const { return mInTangents; }
    int32_t GetInTangentStride() const { return mInTangentStride; }
    const std::vector<double>& GetOutTangents() const { return mOutTangents; }
    int32_t GetOutTangentStride() const { return mOutTangentStride; }

    // Writes one key per time into the curve from output component `component`, values times `factor`.
    // False, curve untouched, for matrix outputs (stride 16), a null curve, no keys or a component outside the
    // stride. False after all keys are written when a key's interpolation is unknown (written as BEZIER) or a
    // tangent array has a stride the values cannot be taken from (those tangents are flat). Keys at one time get
    // flat tangents (no slope over no time). Each of these is added to the warnings (see TakeWarnings).
    bool FillCurve(FbxAnimCurve* curve, int32_t component, double factor);
    // Writes the node's "Lcl Translation", "Lcl Rotation" and "Lcl Scaling" X, Y and Z curves in the layer
    // (created when missing) from 4x4 matrix outputs, one linear key per time. Translations are lengths and are
    // multiplied by `factor`; rotations (degrees) and scalings are not. Each key's angles are the equivalent ones
    // closest to the previous key's, so that the turn between two keys is the short one the matrices show and not
    // a wrap of the angles' range. `skew` becomes the largest skew of the keys' matrices (SkewDegrees). False when
    // the output stride is not 16 or the node or layer is null; true without change when there are no keys.
    bool FillTransformCurves(FbxNode* node, FbxAnimLayer* layer, double factor, double& skew);

    // The warnings FillCurve gathered since the last call ("Warning: " is added by the reader).
    std::vector<FbxText> TakeWarnings();

    // --- wanim: writing side ---
    // Fills the arrays from the curve's keys: times in seconds, values divided by the factor (a zero or non-finite
    // factor counts as 1), one interpolation name a key ("STEP", "LINEAR", "BEZIER"; a key of no known kind is
    // written "LINEAR") and, when a key is cubic, the in- and out-tangent control points (time, value) of every
    // key, a tangent weight of the way to the neighbour key; the first in-tangent and the last out-tangent are
    // (0, 0). A null curve gives no keys. True.
    bool SetFromCurve(FbxAnimCurve* curve, double factor);
    // Appends an <animation> to the parent: sources "T-P-input", "-output", "-interpolation" and, with tangents,
    // "-intan" and "-outtan" (B = targetId + "-" + targetPath), a sampler B naming them and a channel from "#" + B
    // to targetId + "/" + targetPath. A non-empty baseId replaces B (a writer that keeps its ids unique passes the
    // one it reserved). False only for a null parent.
    bool Write(_xmlNode* parent, const char* targetId, const char* targetPath, const char* baseId = nullptr);
    // --- end wanim ---

protected:
    void ClearArrays();
    void AddWarning(const FbxText& text);

    int32_t mKeyCount = 0;
    std::vector<double> mTimes;
    std::vector<double> mOutputs;
    int32_t mOutputStride = 0;
    std::vector<FbxText> mInterpolations;
    int32_t mInterpolationStride = 0;
    std::vector<double> mInTangents;
    int32_t mInTangentStride = 0;
    std::vector<double> mOutTangents;
    int32_t mOutTangentStride = 0;

private:
    bool Refuse(const char* what);

    FbxText mReadError;
    std::vector<FbxText> mWarnings;
};

} // namespace Tessarine::fbx
