/*
 * Reads typed values out of library elements and converts them to the bridge's own plain types.
 * The parameter readers share one path: ReadValue fetches the parameter into a local GeValue, its
 * type is compared exactly, and only then is the value taken out. A string goes on through
 * ToStdString and a vector through ToFloat3, while StoreMatrix works on its own.
 */
#include "c4d/BridgeSupport.h"

#include "sdk/c4dfile/Element.h"
#include "sdk/c4dfile/GeValue.h"

#include <vector>

namespace Tessarine::TessarineC4D
{

using namespace c4dfile;

std::string ToStdString(const GeString& text)
{
    const int32_t length = text.GetCStringLength(EncodingUtf8);
    if (length <= 0) return std::string();
    std::vector<char> buffer(size_t(length) + 1, '\0');
    text.GetCString(buffer.data(), length + 1, EncodingUtf8);
    // Built from a C string, so the text ends at its first NUL byte.
    return std::string(buffer.data());
}

namespace
{

bool ReadValue(BaseList2D* element, int32_t id, GeValue& value)
{
    return element != nullptr && element->GetParameterById(id, value);
}

} // namespace

// On false, out is left untouched, so a default set by the caller survives. An integer parameter
// is refused, not converted.
bool ReadFloatParameter(BaseList2D* element, int32_t id, float& out)
{
    GeValue value;
    if (!ReadValue(element, id, value) || value.GetType() != ValueFloat) return false;
    out = float(value.GetFloat());
    return true;
}

bool ReadIntParameter(BaseList2D* element, int32_t id, int32_t& out)
{
    GeValue value;
    if (!ReadValue(element, id, value) || value.GetType() != ValueInt32) return false;
    out = value.GetInt32();
    return true;
}

bool ReadVectorParameter(BaseList2D* element, int32_t id, Float3& out)
{
    GeValue value;
    if (!ReadValue(element, id, value) || value.GetType() != ValueVector) return false;
    out = ToFloat3(value.GetVector());
    return true;
}

bool ReadStringParameter(BaseList2D* element, int32_t id, std::string& out)
{
    GeValue value;
    if (!ReadValue(element, id, value) || value.GetType() != ValueString) return false;
    out = ToStdString(value.GetString());
    return true;
}

BaseList2D* ReadLinkParameter(BaseList2D* element, int32_t id)
{
    GeValue value;
    if (!ReadValue(element, id, value) || value.GetType() != ValueLink) return nullptr;
    return value.GetLinkedElement();
}

void StoreMatrix(const GeMatrix& m, float out[16])
{
    // The offset comes last, so the translation lands in out[12] to out[14].
    const GeVector* rows[4] = {&m.axis1, &m.axis2, &m.axis3, &m.off};
    for (int r = 0; r < 4; ++r) {
        out[r * 4 + 0] = float(rows[r]->x);
        out[r * 4 + 1] = float(rows[r]->y);
        out[r * 4 + 2] = float(rows[r]->z);
        out[r * 4 + 3] = r == 3 ? 1.0f : 0.0f;
    }
}

} // namespace Tessarine::TessarineC4D
