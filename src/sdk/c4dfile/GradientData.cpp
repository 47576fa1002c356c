/*
 * Stores a gradient as a container of knots plus a few settings, and offers it to the value system
 * as a custom data type. The knot list is a container nested in data, and each knot is a container
 * of its own, numbered one above the largest index in use. A second gradient can hang off alpha
 * and belongs to the gradient that points to it. Reading fills data first, then numbers the knots,
 * then does the same for alpha. The callbacks at the end cast untyped pointers and pass them on to
 * the public functions.
 */
#include "sdk/c4dfile/GradientData.h"

#include "sdk/c4dfile/CustomDataType.h"
#include "sdk/c4dfile/Host.h"
#include "sdk/c4dfile/HyperFile.h"
#include "sdk/c4dfile/ValueSupport.h"

namespace Tessarine::c4dfile
{

namespace
{

constexpr const char* kGradientSource = "source\\int_customgui_gradient";

// 0 stands for no index; a null entry and one that holds no container give it too.
int32_t KnotIndexOf(const GeValue* entry)
{
    const GeContainer* knot = entry ? entry->GetContainer() : nullptr;
    return knot ? knot->GetInt32(kKnotIndex) : 0;
}

} // namespace

// The empty knot list has to exist from the start, because InsertKnot returns -1 without one.
GradientData::GradientData()
{
    data.SetContainer(kGradientKnots, GeContainer());
    data.SetInt32(kGradientMode, 2);
}

// cache has to be a block from the host's memory hooks, since HostFree hands it to the host's
// MemFree. alpha is owned and goes with its parent.
GradientData::~GradientData()
{
    HostFree(cache);
    FreeGradientData(alpha);
    alpha = nullptr;
}

int32_t GradientData::KnotCount() const
{
    const GeContainer* knots = data.GetContainerInstance(kGradientKnots);
    return knots ? knots->GetCount() : 0;
}

void GradientData::ClearKnots() { data.SetContainer(kGradientKnots, GeContainer()); }

// Walks the list from the front, so index is a position in the list, not a container id or a
// kKnotIndex number.
GeContainer* GradientData::GetKnot(int32_t index) const
{
    const GeContainer* knots = data.GetContainerInstance(kGradientKnots);
    if (!knots || index < 0) return nullptr;
    GeContainerIterator it(knots);
    int32_t id = 0;
    GeValue* value = nullptr;
    for (int32_t i = 0; it.GetNext(&id, &value); ++i)
        if (i == index) return value ? value->GetContainer() : nullptr;
    return nullptr;
}

// Indices 3, 0 and 7 give 8, and an empty list gives 1. At 2147483647 the result stays there, as
// adding 1 would overflow.
int32_t GradientData::NextKnotIndex(const GeContainer* knots)
{
    int32_t largest = 0;
    GeContainerIterator it(knots);
    int32_t id = 0;
    GeValue* value = nullptr;
    while (it.GetNext(&id, &value)) {
        const int32_t index = KnotIndexOf(value);
        if (index > largest) largest = index;
    }
    return largest < 2147483647 ? largest + 1 : largest;
}

int32_t GradientData::InsertKnot(const GradientKnot& knot)
{
    GeContainer* knots = data.GetContainerInstance(kGradientKnots);
    if (!knots) return -1;
    GeContainer entry;
    // An alpha gradient uses a single channel: the color (0.2, 0.5, 0.9) is stored as (0.2, 0.2,
    // 0.2).
    entry.SetVector(kKnotColor, alphaOnly ? GeVector(knot.color.x, knot.color.x, knot.color.x) : knot.color);
    entry.SetFloat(kKnotBrightness, knot.brightness);
    entry.SetFloat(kKnotPosition, knot.position);
    entry.SetFloat(kKnotBias, knot.bias);
    entry.SetInt32(kKnotIndex, NextKnotIndex(knots));
    knots->InsertValue(knots->GetCount(), GeValue(entry));
    return KnotCount() - 1;
}

void GradientData::AssignIndices(bool convert)
{
    GeContainer* knots = data.GetContainerInstance(kGradientKnots);
    if (!knots) return;
    GeContainerIterator it(knots);
    int32_t id = 0;
    GeValue* value = nullptr;
    while (it.GetNext(&id, &value)) {
        GeContainer* knot = value ? value->GetContainer() : nullptr;
        if (!knot) continue;
        // The list is scanned again for each missing index, so numbers given out earlier in this
        // loop count as well: 0, 5, 0 becomes 6, 5, 7.
        if (knot->GetInt32(kKnotIndex) == 0) knot->SetInt32(kKnotIndex, NextKnotIndex(knots));
        // Takes x as the grey value. With x 0.5 and brightness 0.8 the knot becomes white with
        // brightness 0.4, so the product stays the same. A second conversion changes nothing,
        // because x is 1 by then.
        if (convert && alphaOnly) {
            const GeVector color = knot->GetVector(kKnotColor);
            knot->SetFloat(kKnotBrightness, color.x * knot->GetFloat(kKnotBrightness));
            knot->SetVector(kKnotColor, GeVector(1.0, 1.0, 1.0));
        }
    }
}

// kGradientAlphaMode is not stored in data but turned into alphaOnly and the alpha pointer. Other
// ids go straight into data.
bool GradientData::SetParameter(int32_t id, const GeValue& value)
{
    if (id != kGradientAlphaMode) {
        data.SetValue(id, value);
        return true;
    }
    const int32_t r = value.GetInt32();
    // A mode outside 0 to 2 is ignored and still counts as handled.
    if (r < 0 || r > 2) return true;
    // Modes 0 and 1 have no separate alpha gradient, and their number is at the same time the
    // alphaOnly flag.
    if (r <= 1) {
        FreeGradientData(alpha);
        alpha = nullptr;
        alphaOnly = r;
        return true;
    }
    alphaOnly = 0;
    // An alpha gradient that is already there keeps its knots, so setting mode 2 again does not
    // empty it.
    if (!alpha) {
        alpha = NewGradientData();
        if (!alpha) return false;
    }
    alpha->alphaOnly = 1;
    return true;
}

// legacy and cache take no part in the comparison. Of the alpha gradients only data is compared,
// once it is clear that both sides have one.
bool GradientData::IsDifferent(const GradientData* other) const
{
    if (!other) return false;
    if (!data.IsEqual(other->data) || alphaOnly != other->alphaOnly) return true;
    if ((alpha == nullptr) != (other->alpha == nullptr)) return true;
    return alpha && !alpha->data.IsEqual(other->alpha->data);
}

GradientData* NewGradientData() { return detail::NewValueObject<GradientData>(); }

void FreeGradientData(GradientData* gradient) { detail::DeleteValueObject(gradient); }

// The destination gets an alpha gradient of its own, so the two never share one. Copying onto
// itself has to return early, because the destination's alpha is freed before the source's is
// read. If the new alpha cannot be allocated, the destination already holds the new data but no
// alpha.
bool CopyGradientData(const GradientData* source, GradientData* destination)
{
    if (!source || !destination) return false;
    if (source == destination) return true;
    // A destination with a precomputed table would keep a stale one.
    if (destination->cache) C4D_REPORT_FAILURE(kGradientSource);
    destination->data = source->data;
    destination->alphaOnly = source->alphaOnly;
    destination->legacy = source->legacy;
    FreeGradientData(destination->alpha);
    destination->alpha = nullptr;
    if (source->alpha) {
        destination->alpha = NewGradientData();
        if (!destination->alpha) return false;
        destination->alpha->data = source->alpha->data;
        destination->alpha->alphaOnly = source->alpha->alphaOnly;
    }
    return true;
}

// level comes from the chunk header. At 0 or below nothing is read and the gradient stays as it
// was; ReadCustomRecord then skips the chunk's content.
bool ReadGradientData(GradientData* gradient, HyperFile& file, int32_t level)
{
    if (!gradient) return false;
    if (level <= 0) return true;
    if (!file.ReadContainer(gradient->data, true)) return false;
    int32_t hasAlpha = 0;
    if (!file.ReadBool(hasAlpha)) return false;
    gradient->AssignIndices(false);
    const int32_t version = file.GetFileVersion();
    if (hasAlpha) {
        FreeGradientData(gradient->alpha);
        gradient->alpha = NewGradientData();
        if (!gradient->alpha) return false;
        if (!file.ReadContainer(gradient->alpha->data, true)) return false;
        gradient->alpha->alphaOnly = 1;
        // Alpha knots from files before version 11005 are converted from grey colors to
        // brightness. The legacy mark below uses the same border, with 11004 as the last version
        // it covers.
        gradient->alpha->AssignIndices(version < 11005);
    }
    if (version <= 11004) gradient->legacy = 1;
    return true;
}

// The order is data, alpha flag, alpha data, exactly as ReadGradientData takes them. alphaOnly and
// legacy are not written.
bool WriteGradientData(const GradientData* gradient, HyperFile& file)
{
    if (!gradient) return false;
    file.WriteContainer(gradient->data);
    file.WriteBool(gradient->alpha != nullptr);
    if (gradient->alpha) file.WriteContainer(gradient->alpha->data);
    return true;
}

namespace
{

void* CreateGradient() { return NewGradientData(); }
void ReleaseGradient(void* object) { FreeGradientData(static_cast<GradientData*>(object)); }
int32_t CopyGradient(const void* source, void* destination, TransArray*)
{
    return CopyGradientData(static_cast<const GradientData*>(source), static_cast<GradientData*>(destination));
}
// Answers 1 for equal gradients, the reverse of IsDifferent.
int32_t CompareGradient(const void* first, const void* second)
{
    const auto* a = static_cast<const GradientData*>(first);
    const auto* b = static_cast<const GradientData*>(second);
    return !a || !a->IsDifferent(b);
}
int32_t ReadGradient(void* object, HyperFile& file, int32_t level)
{
    return ReadGradientData(static_cast<GradientData*>(object), file, level);
}
int32_t WriteGradient(const void* object, HyperFile& file)
{
    return WriteGradientData(static_cast<const GradientData*>(object), file);
}

} // namespace

// The entries are matched by position, so their order has to follow the members of CustomDataType.
CustomDataType GradientDataType()
{
    return CustomDataType{kGradientDataId, CreateGradient, ReleaseGradient, CopyGradient,
                          CompareGradient, ReadGradient,   WriteGradient};
}

} // namespace Tessarine::c4dfile
