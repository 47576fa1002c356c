/*
 * Turns the text of an inline state block's fields into values in the blend, depth-stencil,
 * rasterizer or sampler description of an effect variable. ApplyStateField picks the description
 * by the variable's kind, compares the field name without regard to case, and hands the target
 * member to a FieldSetter, which parses the right-hand side. Names of enum values go through the
 * tables below, while numbers and booleans are parsed directly. Every failure returns false with a
 * message in the caller's error string; a successful call leaves that string alone.
 */
#include "platform/gpu/effects/EffectStateFields.h"

#include <cstdlib>
#include <strings.h>

namespace Tessarine::Platform::Gpu {

namespace {

// One row of a name table. A row with a null name ends each table, and Enum stops only there, so
// new rows must go before it.
struct Named {
    const char* name;
    uint32_t value;
};

// The same word can stand for different values in different tables: "ZERO" is here, in kStencilOps
// and in kWriteMasks. The caller therefore has to choose the table that belongs to the field.
const Named kBlends[] = {
    {"ZERO", BLEND_ZERO}, {"ONE", BLEND_ONE}, {"SRC_COLOR", BLEND_SRC_COLOR}, {"INV_SRC_COLOR", BLEND_INV_SRC_COLOR},
    {"SRC_ALPHA", BLEND_SRC_ALPHA}, {"INV_SRC_ALPHA", BLEND_INV_SRC_ALPHA}, {"DEST_ALPHA", BLEND_DEST_ALPHA},
    {"INV_DEST_ALPHA", BLEND_INV_DEST_ALPHA}, {"DEST_COLOR", BLEND_DEST_COLOR}, {"INV_DEST_COLOR", BLEND_INV_DEST_COLOR},
    {"SRC_ALPHA_SAT", BLEND_SRC_ALPHA_SAT}, {"BLEND_FACTOR", BLEND_BLEND_FACTOR},
    {"INV_BLEND_FACTOR", BLEND_INV_BLEND_FACTOR}, {"SRC1_COLOR", BLEND_SRC1_COLOR},
    {"INV_SRC1_COLOR", BLEND_INV_SRC1_COLOR}, {"SRC1_ALPHA", BLEND_SRC1_ALPHA}, {"INV_SRC1_ALPHA", BLEND_INV_SRC1_ALPHA},
    {nullptr, 0}};
const Named kBlendOps[] = {{"ADD", BLEND_OP_ADD}, {"SUBTRACT", BLEND_OP_SUBTRACT}, {"REV_SUBTRACT", BLEND_OP_REV_SUBTRACT},
                           {"MIN", BLEND_OP_MIN}, {"MAX", BLEND_OP_MAX}, {nullptr, 0}};
const Named kComparisons[] = {{"NEVER", COMPARISON_NEVER}, {"LESS", COMPARISON_LESS}, {"EQUAL", COMPARISON_EQUAL},
                              {"LESS_EQUAL", COMPARISON_LESS_EQUAL}, {"GREATER", COMPARISON_GREATER},
                              {"NOT_EQUAL", COMPARISON_NOT_EQUAL}, {"GREATER_EQUAL", COMPARISON_GREATER_EQUAL},
                              {"ALWAYS", COMPARISON_ALWAYS}, {nullptr, 0}};
const Named kStencilOps[] = {{"KEEP", STENCIL_OP_KEEP}, {"ZERO", STENCIL_OP_ZERO}, {"REPLACE", STENCIL_OP_REPLACE},
                             {"INCR_SAT", STENCIL_OP_INCR_SAT}, {"DECR_SAT", STENCIL_OP_DECR_SAT},
                             {"INVERT", STENCIL_OP_INVERT}, {"INCR", STENCIL_OP_INCR}, {"DECR", STENCIL_OP_DECR},
                             {nullptr, 0}};
const Named kWriteMasks[] = {{"ZERO", DEPTH_WRITE_MASK_ZERO}, {"ALL", DEPTH_WRITE_MASK_ALL}, {nullptr, 0}};
const Named kFills[] = {{"WIREFRAME", FILL_WIREFRAME}, {"SOLID", FILL_SOLID}, {nullptr, 0}};
const Named kCulls[] = {{"NONE", CULL_NONE}, {"FRONT", CULL_FRONT}, {"BACK", CULL_BACK}, {nullptr, 0}};
const Named kAddresses[] = {{"WRAP", TEXTURE_ADDRESS_WRAP}, {"MIRROR", TEXTURE_ADDRESS_MIRROR},
                            {"CLAMP", TEXTURE_ADDRESS_CLAMP}, {"BORDER", TEXTURE_ADDRESS_BORDER},
                            {"MIRROR_ONCE", TEXTURE_ADDRESS_MIRROR_ONCE}, {nullptr, 0}};
// These rows hold plain numbers instead of named constants; Enum casts them to the type of the
// sampler's Filter member. Names are matched whole, so "MIN_MAG_MIP" alone is refused.
const Named kFilters[] = {
    {"MIN_MAG_MIP_POINT", 0x0}, {"MIN_MAG_POINT_MIP_LINEAR", 0x1}, {"MIN_POINT_MAG_LINEAR_MIP_POINT", 0x4},
    {"MIN_POINT_MAG_MIP_LINEAR", 0x5}, {"MIN_LINEAR_MAG_MIP_POINT", 0x10}, {"MIN_LINEAR_MAG_POINT_MIP_LINEAR", 0x11},
    {"MIN_MAG_LINEAR_MIP_POINT", 0x14}, {"MIN_MAG_MIP_LINEAR", 0x15}, {"ANISOTROPIC", 0x55},
    {"COMPARISON_MIN_MAG_MIP_POINT", 0x80}, {"COMPARISON_MIN_MAG_POINT_MIP_LINEAR", 0x81},
    {"COMPARISON_MIN_POINT_MAG_LINEAR_MIP_POINT", 0x84}, {"COMPARISON_MIN_POINT_MAG_MIP_LINEAR", 0x85},
    {"COMPARISON_MIN_LINEAR_MAG_MIP_POINT", 0x90}, {"COMPARISON_MIN_LINEAR_MAG_POINT_MIP_LINEAR", 0x91},
    {"COMPARISON_MIN_MAG_LINEAR_MIP_POINT", 0x94}, {"COMPARISON_MIN_MAG_MIP_LINEAR", 0x95},
    {"COMPARISON_ANISOTROPIC", 0xD5}, {nullptr, 0}};

// Ignores case, so "src_alpha" and "SRC_ALPHA" are one name. Neither side may be null.
bool Equal(const std::string& a, const char* b)
{
    return strcasecmp(a.c_str(), b) == 0;
}

// Parses one right-hand side into a typed member. Each setter writes its target only after its
// value has parsed as a whole, apart from Number, which works on a scratch double, and Floats,
// which stores element by element. On false the message is already set.
class FieldSetter {
public:
    FieldSetter(const std::vector<std::string>& values, std::string& error) : m_values(values), m_error(error) {}

    bool One() const { return m_values.size() == 1; }

    // Searches the table from the top and casts the matching row's value to the member's own enum
    // type. Two words on the right-hand side fail before the search starts.
    template <class E>
    bool Enum(E& out, const Named* table)
    {
        if (!One()) return Bad();
        for (const Named* n = table; n->name; ++n)
            if (Equal(m_values[0], n->name)) {
                out = E(n->value);
                return true;
            }
        return Bad();
    }
    // Takes TRUE and FALSE in any case, or exactly "1" and "0". Other numbers, such as "2", are
    // refused.
    bool Bool(bool& out)
    {
        if (!One()) return Bad();
        const std::string& v = m_values[0];
        if (Equal(v, "TRUE") || v == "1") out = true;
        else if (Equal(v, "FALSE") || v == "0") out = false;
        else return Bad();
        return true;
    }
    bool Number(double& out)
    {
        if (!One()) return Bad();
        const std::string& v = m_values[0];
        char* end = nullptr;
        // Hexadecimal is recognised by its prefix and needs at least one character after it. Its
        // letters are consumed as digits first: in "0x1F" the F belongs to the number and gives
        // 31, whereas in "1.5f" the f is left over as a suffix.
        bool hex = v.size() > 2 && v[0] == '0' && (v[1] == 'x' || v[1] == 'X');
        out = hex ? double(std::strtoull(v.c_str(), &end, 16)) : std::strtod(v.c_str(), &end);
        while (end && (*end == 'f' || *end == 'F' || *end == 'u' || *end == 'U' || *end == 'h' || *end == 'l')) ++end;
        // Anything left after the suffix letters makes the value bad, so "2.5f" passes and "2.5x"
        // does not.
        if (!end || *end) return Bad();
        return true;
    }
    // Both bounds are inclusive and are checked on the double, before the cast, because casting a
    // value that T can't hold is undefined. A fraction within range is truncated: 3.7 becomes 3.
    template <class T>
    bool Integer(T& out, double low, double high)
    {
        double d = 0;
        // Written as a negated "in range" test so that NaN, which compares false with everything,
        // is refused too.
        if (!Number(d) || !(d >= low && d <= high)) return Bad();
        out = T(d);
        return true;
    }
    bool Float(float& out)
    {
        double d = 0;
        // Number has already written the message.
        if (!Number(d)) return false;
        out = float(d);
        return true;
    }
    // Needs exactly `count` values. Elements before a bad one are already stored when it fails.
    bool Floats(float* out, size_t count)
    {
        if (m_values.size() != count) return Bad();
        for (size_t i = 0; i < count; ++i) {
            // A setter for this single element reuses the parsing of Float, and a failure then
            // quotes only the bad element, not the whole list.
            FieldSetter one({m_values[i]}, m_error);
            if (!one.Float(out[i])) return false;
        }
        return true;
    }
    // Joins the values with single spaces for the message, for example "bad value 'SRC_ALPHA
    // ONE'". It returns false so that setters can end with `return Bad()`.
    bool Bad()
    {
        std::string v;
        for (const std::string& s : m_values) v += (v.empty() ? "" : " ") + s;
        m_error = "bad value '" + v + "'";
        return false;
    }

private:
    // A copy, not a reference: Floats builds setters from a temporary vector that is gone by the
    // time the element is parsed.
    std::vector<std::string> m_values;
    // The caller's string, which must outlive the setter.
    std::string& m_error;
};

// Sets one stencil field of a face; `rest` is the field name without its face prefix. `known`
// separates the two kinds of failure: when it is true, the name was right and `set` has reported
// the bad value; when it is false, the caller must report the name.
bool StencilField(DepthStencilOpDesc& face, const std::string& rest, FieldSetter& set, bool& known)
{
    known = true;
    if (Equal(rest, "StencilFail")) return set.Enum(face.StencilFailOp, kStencilOps);
    if (Equal(rest, "StencilDepthFail")) return set.Enum(face.StencilDepthFailOp, kStencilOps);
    if (Equal(rest, "StencilPass")) return set.Enum(face.StencilPassOp, kStencilOps);
    if (Equal(rest, "StencilFunc")) return set.Enum(face.StencilFunc, kComparisons);
    known = false;
    return false;
}

} // namespace

bool ApplyStateField(EffectVariableInfo& v, const std::string& field, int index, const std::vector<std::string>& values,
                     std::string& error)
{
    FieldSetter set(values, error);
    // Set before the kind and the field are checked, so it stays set when the call fails.
    v.hasState = true;
    switch (v.kind) {
    case EffectVariableKind::Blend: {
        BlendDesc& d = v.blend;
        // These two flags belong to the whole description, not to one target, so they are handled
        // before the index is looked at.
        if (Equal(field, "AlphaToCoverageEnable")) return set.Bool(d.AlphaToCoverageEnable);
        if (Equal(field, "IndependentBlendEnable")) return set.Bool(d.IndependentBlendEnable);
        if (index >= 8) {
            error = "render target index out of range";
            return false;
        }
        // Without an index a field sets every render target.
        int first = index < 0 ? 0 : index, last = index < 0 ? 7 : index;
        // The same text is parsed again for each target, so a bad value or unknown field already
        // fails on the first one, before any target has changed. Index 2 gives one round, for
        // target 2; index -1 gives rounds 0 to 7.
        for (int i = first; i <= last; ++i) {
            RenderTargetBlendDesc& t = d.RenderTarget[i];
            bool ok;
            if (Equal(field, "BlendEnable")) ok = set.Bool(t.BlendEnable);
            else if (Equal(field, "SrcBlend")) ok = set.Enum(t.SrcBlend, kBlends);
            else if (Equal(field, "DestBlend")) ok = set.Enum(t.DestBlend, kBlends);
            else if (Equal(field, "BlendOp")) ok = set.Enum(t.BlendOp, kBlendOps);
            else if (Equal(field, "SrcBlendAlpha")) ok = set.Enum(t.SrcBlendAlpha, kBlends);
            else if (Equal(field, "DestBlendAlpha")) ok = set.Enum(t.DestBlendAlpha, kBlends);
            else if (Equal(field, "BlendOpAlpha")) ok = set.Enum(t.BlendOpAlpha, kBlendOps);
            else if (Equal(field, "RenderTargetWriteMask")) ok = set.Integer(t.RenderTargetWriteMask, 0, 15);
            else {
                error = "unknown blend state field " + field;
                return false;
            }
            if (!ok) return false;
        }
        return true;
    }
    case EffectVariableKind::DepthStencil: {
        DepthStencilDesc& d = v.depthStencil;
        if (Equal(field, "DepthEnable")) return set.Bool(d.DepthEnable);
        if (Equal(field, "DepthWriteMask")) return set.Enum(d.DepthWriteMask, kWriteMasks);
        if (Equal(field, "DepthFunc")) return set.Enum(d.DepthFunc, kComparisons);
        if (Equal(field, "StencilEnable")) return set.Bool(d.StencilEnable);
        if (Equal(field, "StencilReadMask")) return set.Integer(d.StencilReadMask, 0, 255);
        if (Equal(field, "StencilWriteMask")) return set.Integer(d.StencilWriteMask, 0, 255);
        bool known = false, ok = false;
        // The length test demands at least one character after the prefix. "FrontFaceStencilPass"
        // is cut after 9 characters and passes on "StencilPass".
        if (field.size() > 9 && strncasecmp(field.c_str(), "FrontFace", 9) == 0)
            ok = StencilField(d.FrontFace, field.substr(9), set, known);
        else if (field.size() > 8 && strncasecmp(field.c_str(), "BackFace", 8) == 0)
            ok = StencilField(d.BackFace, field.substr(8), set, known);
        // Written only for an unknown name; otherwise it would replace the setter's message about
        // the value.
        if (!known) error = "unknown depth-stencil state field " + field;
        return ok;
    }
    case EffectVariableKind::Rasterizer: {
        RasterizerDesc& d = v.rasterizer;
        if (Equal(field, "FillMode")) return set.Enum(d.FillMode, kFills);
        if (Equal(field, "CullMode")) return set.Enum(d.CullMode, kCulls);
        if (Equal(field, "FrontCounterClockwise")) return set.Bool(d.FrontCounterClockwise);
        // A double holds every 32-bit integer exactly, so the bounds are precise: 2147483647
        // passes, while 0x80000000 is one too large.
        if (Equal(field, "DepthBias")) return set.Integer(d.DepthBias, -2147483648.0, 2147483647.0);
        if (Equal(field, "DepthBiasClamp")) return set.Float(d.DepthBiasClamp);
        if (Equal(field, "SlopeScaledDepthBias")) return set.Float(d.SlopeScaledDepthBias);
        if (Equal(field, "DepthClipEnable")) return set.Bool(d.DepthClipEnable);
        if (Equal(field, "ScissorEnable")) return set.Bool(d.ScissorEnable);
        if (Equal(field, "MultisampleEnable")) return set.Bool(d.MultisampleEnable);
        if (Equal(field, "AntialiasedLineEnable")) return set.Bool(d.AntialiasedLineEnable);
        error = "unknown rasterizer state field " + field;
        return false;
    }
    case EffectVariableKind::Sampler: {
        SamplerDesc& d = v.sampler;
        if (Equal(field, "Filter")) return set.Enum(d.Filter, kFilters);
        if (Equal(field, "AddressU")) return set.Enum(d.AddressU, kAddresses);
        if (Equal(field, "AddressV")) return set.Enum(d.AddressV, kAddresses);
        if (Equal(field, "AddressW")) return set.Enum(d.AddressW, kAddresses);
        if (Equal(field, "MipLODBias")) return set.Float(d.MipLODBias);
        if (Equal(field, "MaxAnisotropy")) return set.Integer(d.MaxAnisotropy, 1, 16);
        if (Equal(field, "ComparisonFunc")) return set.Enum(d.ComparisonFunc, kComparisons);
        // All four components must be written out; a single number is not spread over them.
        if (Equal(field, "BorderColor")) return set.Floats(d.BorderColor, 4);
        if (Equal(field, "MinLOD")) return set.Float(d.MinLOD);
        if (Equal(field, "MaxLOD")) return set.Float(d.MaxLOD);
        if (Equal(field, "Texture")) return true; // a binding hint of older effects; resources are bound by variable
        error = "unknown sampler state field " + field;
        return false;
    }
    default:
        error = "not a state block";
        return false;
    }
}

} // namespace Tessarine::Platform::Gpu
