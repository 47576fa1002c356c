#pragma once

// Gradients as a custom data value: a container of knots, optionally with a
// separate alpha gradient. The library stores, copies and compares them and
// lets defaults insert knots; turning knots into colours is the consumer's.

#include "sdk/c4dfile/GeContainer.h"
#include "sdk/c4dfile/GeVector.h"

#include <cstdint>

namespace Tessarine::c4dfile
{

class HyperFile;
struct CustomDataType;

constexpr int32_t kGradientDataId = 1000481;

// Ids inside a gradient's data.
enum : int32_t {
    kGradientMode = 1000,
    kGradientKnots = 1001,
    // The alpha arrangement (SetParameter only): 0 plain, 1 alpha gradient,
    // 2 with a separate alpha gradient.
    kGradientAlphaMode = 1002,
};

// Ids inside one knot's container.
enum : int32_t {
    kKnotColor = 1000,
    kKnotBrightness = 1001,
    kKnotPosition = 1002,
    kKnotBias = 1003,
    kKnotIndex = 1004,
};

struct GradientKnot
{
    GeVector color;
    double brightness = 1.0;
    double position = 0.0;
    double bias = 0.5;
};

class GradientData
{
public:
    GradientData();
    ~GradientData();
    GradientData(const GradientData&) = delete;
    GradientData& operator=(const GradientData&) = delete;

    int32_t KnotCount() const;
    void ClearKnots();
    // 1 + the largest knot index in the list, at least 1.
    static int32_t NextKnotIndex(const GeContainer* knots);
    // Appends a knot; the new knot count - 1, or -1 without a knot list.
    int32_t InsertKnot(const GradientKnot& knot);
    // Gives knots without an index (0) fresh ones; with `convert` an alpha
    // gradient's knots turn grey colours into brightness.
    void AssignIndices(bool convert);
    bool SetParameter(int32_t id, const GeValue& value);
    bool IsDifferent(const GradientData* other) const;
    // The knot container at a position of the list (null outside).
    GeContainer* GetKnot(int32_t index) const;

    GeContainer data;
    void* cache = nullptr;
    GradientData* alpha = nullptr;
    int32_t alphaOnly = 0;
    int32_t legacy = 0;
};

GradientData* NewGradientData();
void FreeGradientData(GradientData* gradient);
bool CopyGradientData(const GradientData* source, GradientData* destination);
bool ReadGradientData(GradientData* gradient, HyperFile& file, int32_t level);
bool WriteGradientData(const GradientData* gradient, HyperFile& file);

// The custom data operations (installed by the registry).
CustomDataType GradientDataType();

} // namespace Tessarine::c4dfile
