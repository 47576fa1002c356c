#pragma once

// Two custom data values: the editable 2D curve of falloffs and mappings
// (knots with tangents inside a value range, and a formula kept as text)
// and the document's unit scale.

#include "sdk/c4dfile/GeString.h"
#include "sdk/c4dfile/GeVector.h"

#include <cstdint>

namespace Tessarine::c4dfile
{

class HyperFile;
struct CustomDataType;

constexpr int32_t kSplineCurveDataId = 1009060;
constexpr int32_t kUnitScaleDataId = 200000275;

struct SplineKnot
{
    GeVector point;
    // The knot's id in the upper 16 bits.
    int32_t idWord = 0;
    int32_t flag = 0;
    GeVector leftTangent;
    GeVector rightTangent;
    int32_t mode = 0;
};

class SplineCurveData
{
public:
    SplineCurveData();
    ~SplineCurveData();
    SplineCurveData(const SplineCurveData&) = delete;
    SplineCurveData& operator=(const SplineCurveData&) = delete;

    // 1 is raised to 2; n <= 0 changes nothing and answers whether knots
    // exist; otherwise n zeroed knots with ids 1, 2, ... in the upper bits.
    bool AllocateKnots(int32_t n);
    bool MakeDefaultCurve(int32_t n);
    void FlipVertically();
    void SetRanges(double xMin, double xMax, double xStep, double yMin, double yMax, double yStep);
    // Copies everything; without memory for the knots the copy has none.
    void Assign(const SplineCurveData& source);
    static bool IsDifferent(const SplineCurveData* a, const SplineCurveData* b);

    SplineKnot* knots = nullptr;
    int32_t knotCount = 0;
    double headValue = 1.0;
    double xMin = 0.0, yMin = 0.0, xMax = 1.0, yMax = 1.0;
    double xStep = 0.1, yStep = 0.1;
    double xMin2 = 0.0, yMin2 = 0.0, xMax2 = 1.0, yMax2 = 1.0;
    int32_t flagA = 0, flagB = 0, flagC = 0;
    int32_t rangesSet = 0;
    GeString formula;
    int32_t converted = 0;
    int32_t flagD = 0;
};

SplineCurveData* NewSplineCurveData();
void FreeSplineCurveData(SplineCurveData* curve);
bool CopySplineCurveData(const SplineCurveData* source, SplineCurveData* destination);
bool ReadSplineCurveData(SplineCurveData* curve, HyperFile& file, int32_t level);
bool WriteSplineCurveData(const SplineCurveData* curve, HyperFile& file);

struct UnitScaleValue
{
    double scale = 1.0;
    int32_t unit = 3;

    bool Get(double& outScale, int32_t& outUnit) const
    {
        outScale = scale;
        outUnit = unit;
        return true;
    }
    bool Set(double newScale, int32_t newUnit)
    {
        scale = newScale;
        unit = newUnit;
        return true;
    }
    // By content: different unless both exist with equal scale and unit.
    static bool IsDifferent(const UnitScaleValue* a, const UnitScaleValue* b);
};

UnitScaleValue* NewUnitScaleValue();
void FreeUnitScaleValue(UnitScaleValue* value);
bool CopyUnitScaleValue(const UnitScaleValue* source, UnitScaleValue* destination);
bool ReadUnitScaleValue(UnitScaleValue* value, HyperFile& file);
bool WriteUnitScaleValue(const UnitScaleValue* value, HyperFile& file);

// The custom data operations of the two values (installed by the
// custom data registry).
CustomDataType SplineCurveDataType();
CustomDataType UnitScaleDataType();

} // namespace Tessarine::c4dfile
