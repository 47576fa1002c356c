/*
 * Turns SVG text into a flat list of shapes whose outlines are cubic curves in the drawing's own
 * units. Parse checks the nesting depth, builds the XML tree and hands its root to the Parser.
 * That gathers the gradients, reads the viewport, walks the elements with inherited attributes,
 * and finally maps the finished shapes from the viewBox to the drawing size. Transforms are
 * applied to the points as each shape is added, so a shape keeps no matrix. Colour words hold red
 * in the low byte and alpha in the top byte.
 */
#include "resource/SvgDrawing.h"

#include "core/system/LogMessage.h"
#include "core/system/XmlAttribute.h"
#include "core/system/XmlDocument.h"


#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>

namespace Tessarine::TessarineResource {

namespace {

// User units per inch, from which Length derives the other absolute units: 72pt, 6pc, 2.54cm and
// 1in all give 96.
constexpr float kDpi = 96.0f;
constexpr float kKappa = 0.5522847493f; // a quarter circle as one cubic
constexpr int kMaxDepth = 256;          // nesting of groups and gradient links

// The deepest element nesting of the text, counted without parsing it: the
// XML parser's work grows with the square of the depth, so a deep document
// must not reach it.
int ElementDepth(const std::string& text)
{
    int depth = 0, deepest = 0;
    // Each opening tag raises the depth and each closing tag lowers it, so "<a><b/></a>" gives 1:
    // the empty element b is left out.
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '<' || i + 1 >= text.size()) continue;
        const char next = text[i + 1];
        if (next == '/') {
            --depth;
            continue;
        }
        if (next == '!' || next == '?') continue;
        // A '>' inside a quoted attribute value does not end the tag, so the scan remembers which
        // quote character is open.
        char quote = 0;
        size_t j = i + 1;
        for (; j < text.size(); ++j) {
            const char c = text[j];
            if (quote) {
                if (c == quote) quote = 0;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '>') {
                break;
            }
        }
        if (j < text.size() && text[j - 1] == '/') continue; // empty element
        deepest = std::max(deepest, ++depth);
        // Goes on after the tag, so a '<' inside an attribute value is not counted. For an
        // unterminated tag j is the text size, which ends the loop.
        i = j;
    }
    return deepest;
}

const char* Attr(const Core::XmlNode* element, const char* name)
{
    // Null means that the attribute is absent, which callers tell apart from an empty value. The
    // pointer leads into the attribute's own string and must not outlive it.
    const Core::XmlAttribute* attribute = element->FindAttribute(name);
    return attribute ? attribute->GetValue().c_str() : nullptr;
}

// An affine map in the order of SVG's matrix(): x' = a x + c y + e and y' = b x + d y + f. The
// default is the identity.
struct Transform {
    float a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;

    Transform operator*(const Transform& t) const // this applied after t
    {
        // The order matters: translate(10,0) * scale(2) takes x = 3 to 6 and then to 16, while the
        // reverse product gives 26.
        Transform r;
        r.a = a * t.a + c * t.b;
        r.b = b * t.a + d * t.b;
        r.c = a * t.c + c * t.d;
        r.d = b * t.c + d * t.d;
        r.e = a * t.e + c * t.f + e;
        r.f = b * t.e + d * t.f + f;
        return r;
    }
    void Apply(float& x, float& y) const
    {
        // The new x waits in a local because the next line still needs the old one.
        const float nx = a * x + c * y + e;
        y = b * x + d * y + f;
        x = nx;
    }
    // The square root of the area factor, used to scale stroke widths: scale(4,1) gives 2. The
    // absolute value keeps a mirroring transform from producing the root of a negative number.
    float AverageScale() const { return std::sqrt(std::fabs(a * d - b * c)); }
};

// A paint as written in an attribute, before its gradient is looked up. A non-empty m_gradient
// takes precedence over m_rgb in ResolvePaint.
struct PaintValue {
    SvgPaint::Kind m_kind = SvgPaint::kNone;
    uint32_t m_rgb = 0;
    std::string m_gradient; // id of a url() paint
};

// The state passed down the tree by copy: each element starts from its parent's values and changes
// its own copy. The initial values are a black fill, no stroke and a stroke width of 1.
struct Attributes {
    Transform m_transform;
    PaintValue m_fill{SvgPaint::kColour, 0, {}};
    PaintValue m_stroke;
    float m_fillOpacity = 1.0f;
    float m_strokeOpacity = 1.0f;
    float m_opacity = 1.0f;
    float m_strokeWidth = 1.0f;
    float m_fontSize = 12.0f;
    bool m_visible = true;
    bool m_evenOdd = false;
};

// What is kept of a gradient: its kind, the id it links to, and its first stop, which stands for
// the whole ramp as a single colour.
struct Gradient {
    SvgPaint::Kind m_kind = SvgPaint::kLinearGradient;
    std::string m_href;
    bool m_hasStop = false;
    uint32_t m_firstStop = 0; // rgb | alpha << 24
};

struct NamedColour {
    const char* m_name;
    uint32_t m_rgb; // 0xRRGGBB
};

// The colour keywords of SVG.
const NamedColour kNamedColours[] = {
    {"aliceblue", 0xf0f8ff}, {"antiquewhite", 0xfaebd7}, {"aqua", 0x00ffff}, {"aquamarine", 0x7fffd4},
    {"azure", 0xf0ffff}, {"beige", 0xf5f5dc}, {"bisque", 0xffe4c4}, {"black", 0x000000},
    {"blanchedalmond", 0xffebcd}, {"blue", 0x0000ff}, {"blueviolet", 0x8a2be2}, {"brown", 0xa52a2a},
    {"burlywood", 0xdeb887}, {"cadetblue", 0x5f9ea0}, {"chartreuse", 0x7fff00}, {"chocolate", 0xd2691e},
    {"coral", 0xff7f50}, {"cornflowerblue", 0x6495ed}, {"cornsilk", 0xfff8dc}, {"crimson", 0xdc143c},
    {"cyan", 0x00ffff}, {"darkblue", 0x00008b}, {"darkcyan", 0x008b8b}, {"darkgoldenrod", 0xb8860b},
    {"darkgray", 0xa9a9a9}, {"darkgreen", 0x006400}, {"darkgrey", 0xa9a9a9}, {"darkkhaki", 0xbdb76b},
    {"darkmagenta", 0x8b008b}, {"darkolivegreen", 0x556b2f}, {"darkorange", 0xff8c00}, {"darkorchid", 0x9932cc},
    {"darkred", 0x8b0000}, {"darksalmon", 0xe9967a}, {"darkseagreen", 0x8fbc8f}, {"darkslateblue", 0x483d8b},
    {"darkslategray", 0x2f4f4f}, {"darkslategrey", 0x2f4f4f}, {"darkturquoise", 0x00ced1}, {"darkviolet", 0x9400d3},
    {"deeppink", 0xff1493}, {"deepskyblue", 0x00bfff}, {"dimgray", 0x696969}, {"dimgrey", 0x696969},
    {"dodgerblue", 0x1e90ff}, {"firebrick", 0xb22222}, {"floralwhite", 0xfffaf0}, {"forestgreen", 0x228b22},
    {"fuchsia", 0xff00ff}, {"gainsboro", 0xdcdcdc}, {"ghostwhite", 0xf8f8ff}, {"gold", 0xffd700},
    {"goldenrod", 0xdaa520}, {"gray", 0x808080}, {"grey", 0x808080}, {"green", 0x008000},
    {"greenyellow", 0xadff2f}, {"honeydew", 0xf0fff0}, {"hotpink", 0xff69b4}, {"indianred", 0xcd5c5c},
    {"indigo", 0x4b0082}, {"ivory", 0xfffff0}, {"khaki", 0xf0e68c}, {"lavender", 0xe6e6fa},
    {"lavenderblush", 0xfff0f5}, {"lawngreen", 0x7cfc00}, {"lemonchiffon", 0xfffacd}, {"lightblue", 0xadd8e6},
    {"lightcoral", 0xf08080}, {"lightcyan", 0xe0ffff}, {"lightgoldenrodyellow", 0xfafad2}, {"lightgray", 0xd3d3d3},
    {"lightgreen", 0x90ee90}, {"lightgrey", 0xd3d3d3}, {"lightpink", 0xffb6c1}, {"lightsalmon", 0xffa07a},
    {"lightseagreen", 0x20b2aa}, {"lightskyblue", 0x87cefa}, {"lightslategray", 0x778899},
    {"lightslategrey", 0x778899}, {"lightsteelblue", 0xb0c4de}, {"lightyellow", 0xffffe0}, {"lime", 0x00ff00},
    {"limegreen", 0x32cd32}, {"linen", 0xfaf0e6}, {"magenta", 0xff00ff}, {"maroon", 0x800000},
    {"mediumaquamarine", 0x66cdaa}, {"mediumblue", 0x0000cd}, {"mediumorchid", 0xba55d3},
    {"mediumpurple", 0x9370db}, {"mediumseagreen", 0x3cb371}, {"mediumslateblue", 0x7b68ee},
    {"mediumspringgreen", 0x00fa9a}, {"mediumturquoise", 0x48d1cc}, {"mediumvioletred", 0xc71585},
    {"midnightblue", 0x191970}, {"mintcream", 0xf5fffa}, {"mistyrose", 0xffe4e1}, {"moccasin", 0xffe4b5},
    {"navajowhite", 0xffdead}, {"navy", 0x000080}, {"oldlace", 0xfdf5e6}, {"olive", 0x808000},
    {"olivedrab", 0x6b8e23}, {"orange", 0xffa500}, {"orangered", 0xff4500}, {"orchid", 0xda70d6},
    {"palegoldenrod", 0xeee8aa}, {"palegreen", 0x98fb98}, {"paleturquoise", 0xafeeee},
    {"palevioletred", 0xdb7093}, {"papayawhip", 0xffefd5}, {"peachpuff", 0xffdab9}, {"peru", 0xcd853f},
    {"pink", 0xffc0cb}, {"plum", 0xdda0dd}, {"powderblue", 0xb0e0e6}, {"purple", 0x800080},
    {"red", 0xff0000}, {"rosybrown", 0xbc8f8f}, {"royalblue", 0x4169e1}, {"saddlebrown", 0x8b4513},
    {"salmon", 0xfa8072}, {"sandybrown", 0xf4a460}, {"seagreen", 0x2e8b57}, {"seashell", 0xfff5ee},
    {"sienna", 0xa0522d}, {"silver", 0xc0c0c0}, {"skyblue", 0x87ceeb}, {"slateblue", 0x6a5acd},
    {"slategray", 0x708090}, {"slategrey", 0x708090}, {"snow", 0xfffafa}, {"springgreen", 0x00ff7f},
    {"steelblue", 0x4682b4}, {"tan", 0xd2b48c}, {"teal", 0x008080}, {"thistle", 0xd8bfd8},
    {"tomato", 0xff6347}, {"turquoise", 0x40e0d0}, {"violet", 0xee82ee}, {"wheat", 0xf5deb3},
    {"white", 0xffffff}, {"whitesmoke", 0xf5f5f5}, {"yellow", 0xffff00}, {"yellowgreen", 0x9acd32},
};

std::string Trim(const std::string& text)
{
    // The cast to uint8_t matters here and in the other character tests: passing a negative char
    // to the ctype functions is undefined, and bytes of UTF-8 text can be negative.
    size_t begin = 0, end = text.size();
    while (begin < end && std::isspace(uint8_t(text[begin]))) ++begin;
    while (end > begin && std::isspace(uint8_t(text[end - 1]))) --end;
    return text.substr(begin, end - begin);
}

std::string Lower(std::string text)
{
    for (char& c : text) c = char(std::tolower(uint8_t(c)));
    return text;
}

// Reads a number at p (SVG number syntax); false when there is none.
bool ReadNumber(const char*& p, const char* end, float& value)
{
    while (p < end && (std::isspace(uint8_t(*p)) || *p == ',')) ++p;
    // Separators before the number stay skipped even when the read fails; beyond that, p moves
    // only on success, so callers can look at the character that stopped them.
    const char* start = p;
    const char* q = p;
    if (q < end && (*q == '+' || *q == '-')) ++q;
    // At least one digit is needed before or after the point: "5." and ".5" are numbers, "." and
    // "-" are not.
    bool digits = false;
    while (q < end && std::isdigit(uint8_t(*q))) ++q, digits = true;
    if (q < end && *q == '.') {
        ++q;
        while (q < end && std::isdigit(uint8_t(*q))) ++q, digits = true;
    }
    if (!digits) return false;
    if (q < end && (*q == 'e' || *q == 'E')) {
        // The exponent is taken only when digits follow it. In "2em" the 'e' is followed by 'm',
        // so the value is 2 and "em" is left for the unit.
        const char* r = q + 1;
        if (r < end && (*r == '+' || *r == '-')) ++r;
        if (r < end && std::isdigit(uint8_t(*r))) {
            while (r < end && std::isdigit(uint8_t(*r))) ++r;
            q = r;
        }
    }
    // strtof gets just the characters accepted above; given the whole text it would also take
    // forms such as hexadecimal.
    const std::string token(start, q);
    value = std::strtof(token.c_str(), nullptr);
    // A number too large for a float, such as 1e99, becomes 0 so that no infinity reaches the
    // geometry.
    if (!std::isfinite(value)) value = 0.0f;
    p = q;
    return true;
}

// An arc's flags are single digits that need no separator ("a1 1 0 00 1 1").
bool ReadFlag(const char*& p, const char* end, float& value)
{
    while (p < end && (std::isspace(uint8_t(*p)) || *p == ',')) ++p;
    // ReadNumber would take "00" as one number; reading a single character leaves the second flag
    // in place.
    if (p < end && (*p == '0' || *p == '1')) {
        value = float(*p - '0');
        ++p;
        return true;
    }
    return false;
}

// Holds what one document needs while its shapes are made. Run is the single entry, and an
// instance serves one call, as the gradients and the viewport are gathered into its members.
class Parser {
public:
    explicit Parser(SvgDrawing& drawing) : m_drawing(drawing) {}

    bool Run(const Core::XmlNode* root)
    {
        if (!root || Lower(root->GetName()) != "svg") return false;
        // The order of these steps counts. A shape may use a gradient that is defined after it, so
        // gradients come first; percentages need the viewport before any shape is built; the
        // viewBox scaling needs the complete list of shapes.
        CollectGradients(root, 0);
        ReadViewport(root);
        Attributes base;
        ParseElement(root, base, 0);
        ScaleToViewBox();
        return true;
    }

private:
    // --- lengths and colours ---

    float Length(const std::string& text, float reference, float fontSize) const
    {
        // Converts a length to user units. Text without a number gives 0, and an unknown unit is
        // treated as user units. "10mm" is 10 * 96 / 25.4, about 37.8.
        const char* p = text.c_str();
        const char* end = p + text.size();
        float value = 0.0f;
        if (!ReadNumber(p, end, value)) return 0.0f;
        const std::string unit = Lower(Trim(std::string(p, end)));
        if (unit.empty() || unit == "px") return value;
        if (unit == "pt") return value * kDpi / 72.0f;
        if (unit == "pc") return value * kDpi / 6.0f;
        if (unit == "mm") return value * kDpi / 25.4f;
        if (unit == "cm") return value * kDpi / 2.54f;
        if (unit == "in") return value * kDpi;
        // "em" and "ex" depend on the font size passed in, and "%" on the reference: "50%" of a
        // reference of 200 is 100.
        if (unit == "em") return value * fontSize;
        if (unit == "ex") return value * fontSize * 0.52f;
        if (unit == "%") return value * reference / 100.0f;
        return value;
    }

    // With a viewBox, shape coordinates are in its units, so percentages refer to its size and not
    // to the drawing's.
    float ViewportWidth() const { return m_hasViewBox ? m_viewBox[2] : m_width; }
    float ViewportHeight() const { return m_hasViewBox ? m_viewBox[3] : m_height; }
    float ViewportDiagonal() const
    {
        const float w = ViewportWidth(), h = ViewportHeight();
        // The reference for lengths that belong to neither axis, such as a circle's radius. The
        // division by the root of 2 makes a 100 by 100 viewport give 100.
        return std::sqrt(w * w + h * h) / std::sqrt(2.0f);
    }

    static bool ParseColour(const std::string& raw, uint32_t& rgb)
    {
        // Accepts "#rgb", "#rrggbb", "rgb(...)" and the keywords, without regard to case. On
        // failure rgb keeps the value the caller gave it, which CollectGradients uses for its
        // black default.
        const std::string text = Lower(Trim(raw));
        if (text.empty()) return false;
        if (text[0] == '#') {
            const std::string hex = text.substr(1);
            for (char c : hex)
                if (!std::isxdigit(uint8_t(c))) return false;
            const uint32_t v = uint32_t(std::strtoul(hex.c_str(), nullptr, 16));
            if (hex.size() == 3) {
                const uint32_t r = (v >> 8) & 0xf, g = (v >> 4) & 0xf, b = v & 0xf;
                // Multiplying a hex digit by 17 doubles it: in "#f80" f becomes 255 and 8 becomes
                // 136, so the word is 0x0088ff with red lowest.
                rgb = (r * 17) | ((g * 17) << 8) | ((b * 17) << 16);
                return true;
            }
            if (hex.size() == 6) {
                // Swaps the outer bytes, since the text has red highest and the colour word has it
                // lowest: "#ff8000" becomes 0x0080ff.
                rgb = ((v >> 16) & 0xff) | (v & 0xff00) | ((v & 0xff) << 16);
                return true;
            }
            return false;
        }
        if (text.compare(0, 4, "rgb(") == 0) {
            const char* p = text.c_str() + 4;
            const char* end = text.c_str() + text.size();
            uint32_t channels[3] = {0, 0, 0};
            for (uint32_t& channel : channels) {
                float value = 0.0f;
                if (!ReadNumber(p, end, value)) return false;
                while (p < end && std::isspace(uint8_t(*p))) ++p;
                if (p < end && *p == '%') {
                    // Percentages are scaled to 255, so "50%" is 127.5 and rounds to 128 below.
                    value *= 255.0f / 100.0f;
                    ++p;
                }
                // Clamping comes before the conversion because turning a negative float into an
                // unsigned integer is undefined.
                channel = uint32_t(std::clamp(value, 0.0f, 255.0f) + 0.5f);
            }
            rgb = channels[0] | (channels[1] << 8) | (channels[2] << 16);
            return true;
        }
        for (const NamedColour& named : kNamedColours)
            if (text == named.m_name) {
                // The table is written as 0xRRGGBB, so it takes the same byte swap as the
                // six-digit form.
                rgb = ((named.m_rgb >> 16) & 0xff) | (named.m_rgb & 0xff00) | ((named.m_rgb & 0xff) << 16);
                return true;
            }
        return false;
    }

    static void ParsePaint(const std::string& raw, PaintValue& paint)
    {
        // Text that is not understood leaves the paint as it was, so the element keeps the
        // inherited one.
        const std::string text = Trim(raw);
        if (text == "none") {
            paint = PaintValue{};
            return;
        }
        if (text.compare(0, 4, "url(") == 0) {
            const size_t hash = text.find('#');
            const size_t close = text.find(')');
            if (hash != std::string::npos && close != std::string::npos && close > hash) {
                paint.m_kind = SvgPaint::kLinearGradient; // resolved when the shape is made
                // "url(#sky)" stores "sky". The kind set above just marks the paint as present;
                // ResolvePaint takes the real one from the gradient found.
                paint.m_gradient = Trim(text.substr(hash + 1, close - hash - 1));
            }
            return;
        }
        uint32_t rgb = 0;
        if (ParseColour(text, rgb)) {
            paint.m_kind = SvgPaint::kColour;
            paint.m_rgb = rgb;
            // Needed when the inherited paint was a gradient: its id would otherwise still win
            // over the new colour.
            paint.m_gradient.clear();
        }
    }

    static float Opacity(const std::string& text)
    {
        // Maps text to the range 0 to 1, "50%" to 0.5. Text without a number counts as fully
        // opaque.
        const char* p = text.c_str();
        float value = 1.0f;
        if (!ReadNumber(p, p + text.size(), value)) return 1.0f;
        // Reading *p is valid even when the number ends the text, as it then meets the string's
        // terminating null.
        if (*p == '%') value /= 100.0f;
        return std::clamp(value, 0.0f, 1.0f);
    }

    static Transform ParseTransform(const std::string& text)
    {
        // Multiplies the listed transforms from left to right, which means that the rightmost one
        // acts on the points first, as SVG requires.
        Transform result;
        const char* p = text.c_str();
        const char* end = p + text.size();
        while (p < end) {
            while (p < end && (std::isspace(uint8_t(*p)) || *p == ',')) ++p;
            const char* nameStart = p;
            while (p < end && std::isalpha(uint8_t(*p))) ++p;
            const std::string name(nameStart, p);
            while (p < end && std::isspace(uint8_t(*p))) ++p;
            // Text that is not a name followed by a parenthesis ends the list; the transforms read
            // so far are kept.
            if (name.empty() || p >= end || *p != '(') break;
            ++p;
            float args[6] = {0, 0, 0, 0, 0, 0};
            int count = 0;
            while (count < 6 && ReadNumber(p, end, args[count])) ++count;
            while (p < end && *p != ')') ++p;
            if (p < end) ++p;
            Transform t;
            if (name == "matrix" && count == 6) {
                t = Transform{args[0], args[1], args[2], args[3], args[4], args[5]};
            } else if (name == "translate" && count >= 1) {
                t.e = args[0];
                t.f = count > 1 ? args[1] : 0.0f;
            } else if (name == "scale" && count >= 1) {
                t.a = args[0];
                // A single factor scales both axes.
                t.d = count > 1 ? args[1] : args[0];
            } else if (name == "rotate" && count >= 1) {
                const float r = args[0] * float(M_PI) / 180.0f;
                Transform rotation{std::cos(r), std::sin(r), -std::sin(r), std::cos(r), 0, 0};
                if (count >= 3) {
                    const Transform to{1, 0, 0, 1, args[1], args[2]};
                    const Transform back{1, 0, 0, 1, -args[1], -args[2]};
                    // Turns about a given centre: move it to the origin, rotate, move it back.
                    // With rotate(90 10 0) the point (10,0) goes to (0,0), stays there and returns
                    // to (10,0).
                    rotation = to * rotation * back;
                }
                t = rotation;
            } else if (name == "skewX" && count >= 1) {
                t.c = std::tan(args[0] * float(M_PI) / 180.0f);
            } else if (name == "skewY" && count >= 1) {
                t.b = std::tan(args[0] * float(M_PI) / 180.0f);
            } else {
                // An unknown name or too few arguments drops this one transform. The position is
                // already past its parenthesis, so the loop still advances.
                continue;
            }
            result = result * t;
        }
        return result;
    }

    // --- attributes ---

    void ApplyProperty(const std::string& rawName, const std::string& value, Attributes& attributes) const
    {
        // Serves both plain attributes and the declarations of a style attribute, so the two
        // accept the same properties. Names not listed here are ignored.
        const std::string name = Trim(rawName);
        if (name == "fill") {
            ParsePaint(value, attributes.m_fill);
        } else if (name == "stroke") {
            ParsePaint(value, attributes.m_stroke);
        } else if (name == "fill-opacity") {
            attributes.m_fillOpacity = Opacity(value);
        } else if (name == "stroke-opacity") {
            attributes.m_strokeOpacity = Opacity(value);
        } else if (name == "opacity") {
            // Multiplied, not replaced, because the copy starts with the parent's opacity: a shape
            // of 0.5 in a group of 0.5 ends at 0.25.
            attributes.m_opacity *= Opacity(value);
        } else if (name == "stroke-width") {
            attributes.m_strokeWidth = Length(value, ViewportDiagonal(), attributes.m_fontSize);
        } else if (name == "font-size") {
            // The old font size goes in as the reference for "em", so "2em" doubles the inherited
            // size.
            attributes.m_fontSize = Length(value, ViewportHeight(), attributes.m_fontSize);
        } else if (name == "display") {
            // There is no branch that sets it back to true, so a shape inside a hidden group stays
            // hidden whatever its own value says.
            if (Trim(value) == "none") attributes.m_visible = false;
        } else if (name == "fill-rule") {
            attributes.m_evenOdd = Trim(value) == "evenodd";
        }
    }

    void ReadAttributes(const Core::XmlNode* element, Attributes& attributes) const
    {
        for (int32_t i = 0; i < element->GetNumAttributes(); ++i) {
            const Core::XmlAttribute* a = element->GetAttribute(i);
            const std::string& name = a->GetName();
            if (name == "style") {
                const std::string& style = a->GetValue();
                size_t start = 0;
                while (start < style.size()) {
                    size_t semicolon = style.find(';', start);
                    // The last declaration needs no semicolon; it then runs to the end of the
                    // text.
                    if (semicolon == std::string::npos) semicolon = style.size();
                    const std::string declaration = style.substr(start, semicolon - start);
                    const size_t colon = declaration.find(':');
                    if (colon != std::string::npos)
                        ApplyProperty(declaration.substr(0, colon), declaration.substr(colon + 1), attributes);
                    start = semicolon + 1;
                }
            } else if (name == "transform") {
                // The parent's transform stands on the left, so points pass through the element's
                // own transform first and its ancestors' after that.
                attributes.m_transform = attributes.m_transform * ParseTransform(a->GetValue());
            } else {
                ApplyProperty(name, a->GetValue(), attributes);
            }
        }
    }

    float Attribute(const Core::XmlNode* element, const char* name, float reference, float fontSize,
                    float fallback = 0.0f) const
    {
        const char* value = Attr(element, name);
        // The fallback covers an absent attribute; one that is present but unreadable gives 0
        // through Length.
        return value ? Length(value, reference, fontSize) : fallback;
    }

    // --- gradients ---

    void CollectGradients(const Core::XmlNode* element, int depth)
    {
        // Searches the whole tree, not just "defs", and records each gradient that has an id,
        // since that is the key by which paints find it.
        if (depth > kMaxDepth) return;
        for (int32_t c = 0; c < element->GetNumChildren(); ++c) {
            const Core::XmlNode* child = element->GetChild(c);
            const std::string name = child->GetName();
            if (name == "linearGradient" || name == "radialGradient") {
                Gradient gradient;
                gradient.m_kind = name == "linearGradient" ? SvgPaint::kLinearGradient : SvgPaint::kRadialGradient;
                const char* href = Attr(child, "xlink:href");
                if (!href) href = Attr(child, "href");
                // Only links within the document are followed, and they are stored without the
                // '#', to match the ids that key the map.
                if (href && href[0] == '#') gradient.m_href = href + 1;
                for (int32_t k = 0; k < child->GetNumChildren(); ++k) {
                    const Core::XmlNode* stop = child->GetChild(k);
                    if (stop->GetName() != "stop") continue;
                    uint32_t rgb = 0;
                    float opacity = 1.0f;
                    std::string colour = Attr(stop, "stop-color") ? Attr(stop, "stop-color") : "black";
                    if (const char* o = Attr(stop, "stop-opacity")) opacity = Opacity(o);
                    // Read after the plain attributes, so a stop colour or opacity given in the
                    // style replaces theirs.
                    if (const char* style = Attr(stop, "style")) {
                        const std::string text = style;
                        size_t start = 0;
                        while (start < text.size()) {
                            size_t semicolon = text.find(';', start);
                            if (semicolon == std::string::npos) semicolon = text.size();
                            const std::string declaration = text.substr(start, semicolon - start);
                            const size_t colon = declaration.find(':');
                            if (colon != std::string::npos) {
                                const std::string key = Trim(declaration.substr(0, colon));
                                if (key == "stop-color") colour = declaration.substr(colon + 1);
                                if (key == "stop-opacity") opacity = Opacity(declaration.substr(colon + 1));
                            }
                            start = semicolon + 1;
                        }
                    }
                    // The result is not tested: a colour that cannot be read leaves rgb at 0,
                    // which is black.
                    ParseColour(colour, rgb);
                    gradient.m_hasStop = true;
                    // The conversion truncates, so an opacity of 0.5 gives an alpha of 127.
                    gradient.m_firstStop = rgb | (uint32_t(opacity * 255.0f) << 24);
                    // Ends the search at the first stop, because the later ones are not used.
                    break;
                }
                // If two gradients share an id, the one met later replaces the earlier.
                if (const char* id = Attr(child, "id")) m_gradients[id] = gradient;
            }
            CollectGradients(child, depth + 1);
        }
    }

    // The paint of a shape: colour word with the opacity in the top byte.
    SvgPaint ResolvePaint(const PaintValue& given, float opacity) const
    {
        // Starts as the default paint, which is what a paint of kind none and an unknown gradient
        // id return.
        SvgPaint paint;
        if (given.m_kind == SvgPaint::kNone) return paint;
        const uint32_t alpha = uint32_t(std::clamp(opacity, 0.0f, 1.0f) * 255.0f);
        if (given.m_gradient.empty()) {
            paint.m_kind = SvgPaint::kColour;
            paint.m_colour = (given.m_rgb & 0xffffff) | (alpha << 24);
            return paint;
        }
        auto it = m_gradients.find(given.m_gradient);
        if (it == m_gradients.end()) return paint; // a paint naming nothing paints nothing
        // The kind comes from the gradient that was named, even when its colour is found further
        // along the links.
        paint.m_kind = it->second.m_kind;
        // Stops may come from the gradients this one links to.
        const Gradient* g = &it->second;
        // The limit on the links ends the walk when gradients link to each other in a circle.
        for (int link = 0; link < kMaxDepth && !g->m_hasStop && !g->m_href.empty(); ++link) {
            auto next = m_gradients.find(g->m_href);
            if (next == m_gradients.end()) break;
            g = &next->second;
        }
        // Without a stop anywhere along the links the paint is opaque black.
        const uint32_t stop = g->m_hasStop ? g->m_firstStop : 0xff000000u;
        const uint32_t stopAlpha = stop >> 24;
        // The shape's and the stop's alpha are multiplied as fractions of 255: 127 and 127 give
        // 16129 / 255, or 63.
        paint.m_colour = (stop & 0xffffff) | ((alpha * stopAlpha / 255u) << 24);
        return paint;
    }

    // --- geometry ---

    struct PathBuilder {
        // Sub-paths that are finished. m_current is the one being drawn and gets here through
        // Flush, so a builder has to end with Close or Flush. Points are flat x, y pairs: a start
        // point, then three points for each cubic.
        std::vector<SvgPath> m_paths;
        SvgPath m_current;
        float m_x = 0, m_y = 0; // current point

        void MoveTo(float x, float y)
        {
            // Saves the sub-path drawn so far before the assignment below overwrites it.
            Flush();
            m_current.m_points = {x, y};
            m_x = x;
            m_y = y;
        }
        void CubicTo(float x1, float y1, float x2, float y2, float x, float y)
        {
            // After a Close there is no open sub-path, so drawing without a new MoveTo starts one
            // at the current point.
            if (m_current.m_points.empty()) m_current.m_points = {m_x, m_y};
            m_current.m_points.insert(m_current.m_points.end(), {x1, y1, x2, y2, x, y});
            m_x = x;
            m_y = y;
        }
        void LineTo(float x, float y)
        {
            const float dx = x - m_x, dy = y - m_y;
            // A line is stored as a cubic with its control points at the thirds, so all outlines
            // have one form: from (0,0) to (9,0) they are (3,0) and (6,0).
            CubicTo(m_x + dx / 3.0f, m_y + dy / 3.0f, x - dx / 3.0f, y - dy / 3.0f, x, y);
        }
        void Close()
        {
            if (m_current.m_points.empty()) return;
            // The start is copied first, because LineTo may reallocate the points and Flush
            // empties them.
            const float sx = m_current.m_points[0], sy = m_current.m_points[1];
            // The closing line is added only if the path has not already returned to its start,
            // which avoids a segment of no length.
            if (m_x != sx || m_y != sy) LineTo(sx, sy);
            // Has to be set before Flush, which copies the sub-path into m_paths.
            m_current.m_closed = true;
            Flush();
            // Drawing goes on from the start of the closed path.
            m_x = sx;
            m_y = sy;
        }
        void Flush()
        {
            // Four points are a start and one cubic; less than that, such as a lone MoveTo, draws
            // nothing and is dropped.
            if (m_current.GetNumPoints() >= 4) m_paths.push_back(m_current);
            m_current = SvgPath{};
        }
    };

    static void ArcTo(PathBuilder& path, float rx, float ry, float angleDegrees, bool largeArc, bool sweep, float x2,
                      float y2)
    {
        // Converts SVG's endpoint form of an arc to a centre with two angles, then draws it as
        // cubics of at most a quarter turn each.
        const float x1 = path.m_x, y1 = path.m_y;
        rx = std::fabs(rx);
        ry = std::fabs(ry);
        // Radii near zero are divided by below, so such arcs become straight lines.
        if (rx < 1e-6f || ry < 1e-6f || (x1 == x2 && y1 == y2)) {
            path.LineTo(x2, y2);
            return;
        }
        const double phi = double(angleDegrees) * M_PI / 180.0;
        const double cosPhi = std::cos(phi), sinPhi = std::sin(phi);
        const double dx = (double(x1) - x2) / 2.0, dy = (double(y1) - y2) / 2.0;
        // Half the vector between the endpoints, turned into the ellipse's own axes, so that the
        // following steps can treat the ellipse as unrotated.
        const double x1p = cosPhi * dx + sinPhi * dy;
        const double y1p = -sinPhi * dx + cosPhi * dy;
        double rxd = rx, ryd = ry;
        const double lambda = (x1p * x1p) / (rxd * rxd) + (y1p * y1p) / (ryd * ryd);
        // Above 1 the ellipse is too small to reach both endpoints and is enlarged until it just
        // does. With radii 1 and endpoints 4 apart, lambda is 4 and the radii become 2.
        if (lambda > 1.0) {
            rxd *= std::sqrt(lambda);
            ryd *= std::sqrt(lambda);
        }
        const double num = rxd * rxd * ryd * ryd - rxd * rxd * y1p * y1p - ryd * ryd * x1p * x1p;
        const double den = rxd * rxd * y1p * y1p + ryd * ryd * x1p * x1p;
        // After such an enlargement the numerator should be 0 but may round to just below it, so
        // it is held at 0 before the root.
        double coef = den > 0.0 ? std::sqrt(std::max(0.0, num / den)) : 0.0;
        // Two ellipses of this size pass through both endpoints; the sign chooses the centre that
        // matches the two flags.
        if (largeArc == sweep) coef = -coef;
        const double cxp = coef * rxd * y1p / ryd;
        const double cyp = -coef * ryd * x1p / rxd;
        const double cx = cosPhi * cxp - sinPhi * cyp + (double(x1) + x2) / 2.0;
        const double cy = sinPhi * cxp + cosPhi * cyp + (double(y1) + y2) / 2.0;
        auto angle = [](double ux, double uy, double vx, double vy) {
            // The signed angle from the first vector to the second, between -pi and pi.
            return std::atan2(ux * vy - uy * vx, ux * vx + uy * vy);
        };
        const double theta1 = angle(1.0, 0.0, (x1p - cxp) / rxd, (y1p - cyp) / ryd);
        double delta = angle((x1p - cxp) / rxd, (y1p - cyp) / ryd, (-x1p - cxp) / rxd, (-y1p - cyp) / ryd);
        // The angle above may run the wrong way round, so a full turn is added or removed until
        // its sign agrees with the sweep flag.
        if (!sweep && delta > 0.0) delta -= 2.0 * M_PI;
        if (sweep && delta < 0.0) delta += 2.0 * M_PI;
        // The small tolerance keeps rounding from adding a segment: a half turn gives 2 and not 3.
        const int segments = std::max(1, int(std::ceil(std::fabs(delta) / (M_PI / 2.0) - 1e-6)));
        const double step = delta / segments;
        // The length of the control arms relative to the derivative. For a quarter turn it is 4/3
        // * tan(22.5 degrees), about 0.5523, the value of kKappa.
        const double k = 4.0 / 3.0 * std::tan(step / 4.0);
        // Gives the point at angle t and the derivative there, both turned back into the path's
        // coordinates.
        auto point = [&](double t, double& px, double& py, double& tx, double& ty) {
            const double ex = rxd * std::cos(t), ey = ryd * std::sin(t);
            px = cx + cosPhi * ex - sinPhi * ey;
            py = cy + sinPhi * ex + cosPhi * ey;
            const double dxe = -rxd * std::sin(t), dye = ryd * std::cos(t);
            tx = cosPhi * dxe - sinPhi * dye;
            ty = sinPhi * dxe + cosPhi * dye;
        };
        double t = theta1;
        double px, py, tx, ty;
        point(t, px, py, tx, ty);
        for (int s = 0; s < segments; ++s) {
            const double t2 = t + step;
            double qx, qy, ux, uy;
            point(t2, qx, qy, ux, uy);
            const bool last = s == segments - 1;
            // The last segment ends on the given endpoint itself, so rounding does not shift the
            // start of the next command.
            path.CubicTo(float(px + k * tx), float(py + k * ty), float(qx - k * ux), float(qy - k * uy),
                         last ? x2 : float(qx), last ? y2 : float(qy));
            px = qx;
            py = qy;
            tx = ux;
            ty = uy;
            t = t2;
        }
    }

    static void ParsePathData(const std::string& data, PathBuilder& path)
    {
        const char* p = data.c_str();
        const char* end = p + data.size();
        char command = 0;
        // The control point of the latest curve in absolute coordinates. It is used only when
        // "previous" shows that the last command was of the matching kind.
        float lastControlX = 0, lastControlY = 0; // for S and T
        char previous = 0;
        while (p < end) {
            while (p < end && (std::isspace(uint8_t(*p)) || *p == ',')) ++p;
            if (p >= end) break;
            if (std::isalpha(uint8_t(*p))) {
                // The letter stays in force, so further groups of numbers without a letter repeat
                // the same command.
                command = *p++;
                if (command == 'z' || command == 'Z') {
                    path.Close();
                    previous = command;
                    // Closing takes no numbers. If some follow it without a new letter, they reach
                    // the default case below, which ends the path.
                    continue;
                }
            } else if (!command) {
                return; // numbers before any command
            }
            const bool relative = std::islower(uint8_t(command));
            // A lower-case command counts from the current point, taken here once for the whole
            // group, so all points of a relative curve share the same origin.
            const float ox = relative ? path.m_x : 0.0f, oy = relative ? path.m_y : 0.0f;
            float v[7];
            auto read = [&](int n) {
                for (int i = 0; i < n; ++i)
                    if (!ReadNumber(p, end, v[i])) return false;
                return true;
            };
            const char upper = char(std::toupper(uint8_t(command)));
            bool ok = true;
            switch (upper) {
            case 'M':
                if ((ok = read(2))) {
                    path.MoveTo(ox + v[0], oy + v[1]);
                    // "m 10 10 5 0" moves to (10,10) and then draws a line to (15,10).
                    command = relative ? 'l' : 'L'; // further pairs are lines
                }
                break;
            case 'L':
                if ((ok = read(2))) path.LineTo(ox + v[0], oy + v[1]);
                break;
            case 'H':
                // The other coordinate comes from the current point: "h 5" at (10,20) ends at
                // (15,20).
                if ((ok = read(1))) path.LineTo(ox + v[0], path.m_y);
                break;
            case 'V':
                if ((ok = read(1))) path.LineTo(path.m_x, oy + v[0]);
                break;
            case 'C':
                if ((ok = read(6))) {
                    path.CubicTo(ox + v[0], oy + v[1], ox + v[2], oy + v[3], ox + v[4], oy + v[5]);
                    lastControlX = ox + v[2];
                    lastControlY = oy + v[3];
                }
                break;
            case 'S':
                if ((ok = read(4))) {
                    float c1x = path.m_x, c1y = path.m_y;
                    if (previous == 'C' || previous == 'S') {
                        // Mirrors the last control point about the current point for a smooth
                        // join: at (10,0) with the control point (8,3) it becomes (12,-3). After
                        // any other command the current point itself serves.
                        c1x = 2 * path.m_x - lastControlX;
                        c1y = 2 * path.m_y - lastControlY;
                    }
                    path.CubicTo(c1x, c1y, ox + v[0], oy + v[1], ox + v[2], oy + v[3]);
                    lastControlX = ox + v[0];
                    lastControlY = oy + v[1];
                }
                break;
            case 'Q':
            case 'T':
                // T is a Q whose control point is implied, so it reads one pair instead of two.
                if ((ok = read(upper == 'Q' ? 4 : 2))) {
                    float qx, qy, x, y;
                    if (upper == 'Q') {
                        qx = ox + v[0];
                        qy = oy + v[1];
                        x = ox + v[2];
                        y = oy + v[3];
                    } else {
                        qx = path.m_x;
                        qy = path.m_y;
                        if (previous == 'Q' || previous == 'T') {
                            qx = 2 * path.m_x - lastControlX;
                            qy = 2 * path.m_y - lastControlY;
                        }
                        x = ox + v[0];
                        y = oy + v[1];
                    }
                    const float sx = path.m_x, sy = path.m_y;
                    // Raises the quadratic curve to the same curve as a cubic: each control point
                    // lies two thirds of the way from an endpoint to the quadratic one. From 0
                    // over 3 to 6 they are at 2 and 4.
                    path.CubicTo(sx + 2.0f / 3.0f * (qx - sx), sy + 2.0f / 3.0f * (qy - sy),
                                 x + 2.0f / 3.0f * (qx - x), y + 2.0f / 3.0f * (qy - y), x, y);
                    // Keeps the quadratic control point, not the cubic ones, because that is the
                    // one a following T mirrors.
                    lastControlX = qx;
                    lastControlY = qy;
                }
                break;
            case 'A':
                // Read one by one and not through read(7), because the two flags may stand without
                // separators.
                ok = ReadNumber(p, end, v[0]) && ReadNumber(p, end, v[1]) && ReadNumber(p, end, v[2]) &&
                     ReadFlag(p, end, v[3]) && ReadFlag(p, end, v[4]) && ReadNumber(p, end, v[5]) &&
                     ReadNumber(p, end, v[6]);
                if (ok) ArcTo(path, v[0], v[1], v[2], v[3] != 0, v[4] != 0, ox + v[5], oy + v[6]);
                break;
            default:
                ok = false;
                break;
            }
            if (!ok) break; // stop at the first error, keeping what was drawn
            // Stored in upper case, so the tests for S and T hold for relative commands as well.
            previous = upper;
        }
    }

    static void Ellipse(PathBuilder& path, float cx, float cy, float rx, float ry)
    {
        // Four quarter curves from the rightmost point through (cx, cy + ry) and round. The last
        // one ends on the same expression as the start, so Close adds no line.
        path.MoveTo(cx + rx, cy);
        path.CubicTo(cx + rx, cy + ry * kKappa, cx + rx * kKappa, cy + ry, cx, cy + ry);
        path.CubicTo(cx - rx * kKappa, cy + ry, cx - rx, cy + ry * kKappa, cx - rx, cy);
        path.CubicTo(cx - rx, cy - ry * kKappa, cx - rx * kKappa, cy - ry, cx, cy - ry);
        path.CubicTo(cx + rx * kKappa, cy - ry, cx + rx, cy - ry * kKappa, cx + rx, cy);
        path.Close();
    }

    static void ParsePoints(const char* text, PathBuilder& path, bool close)
    {
        if (!text) return;
        const char* p = text;
        const char* end = text + std::strlen(text);
        float x, y;
        bool first = true;
        // Ends at the first number that is missing or unreadable, so an odd coordinate at the end
        // is dropped.
        while (ReadNumber(p, end, x) && ReadNumber(p, end, y)) {
            if (first)
                path.MoveTo(x, y);
            else
                path.LineTo(x, y);
            first = false;
        }
        if (close && !first) path.Close();
        // Stores an open polyline; after a Close there is nothing left for it to do.
        path.Flush();
    }

    bool BuildGeometry(const Core::XmlNode* element, const std::string& name, const Attributes& attributes,
                       PathBuilder& path) const
    {
        // Percentages of horizontal values refer to the width, vertical ones to the height and a
        // circle's radius to the diagonal.
        const float w = ViewportWidth(), h = ViewportHeight(), diagonal = ViewportDiagonal();
        const float fs = attributes.m_fontSize;
        if (name == "path") {
            if (const char* d = Attr(element, "d")) ParsePathData(d, path);
            path.Flush();
        } else if (name == "rect") {
            const float x = Attribute(element, "x", w, fs), y = Attribute(element, "y", h, fs);
            const float width = Attribute(element, "width", w, fs), height = Attribute(element, "height", h, fs);
            // Written as a negated test so that a size that is not a number is refused too.
            if (!(width > 0.0f) || !(height > 0.0f)) return false;
            const char* rxText = Attr(element, "rx");
            const char* ryText = Attr(element, "ry");
            // A value of -1 marks a radius that was not given, and it then takes the other's
            // value. With just rx = 5 on a rectangle 40 by 6, both become 5 and ry is then limited
            // to 3.
            float rx = rxText ? Length(rxText, w, fs) : -1.0f;
            float ry = ryText ? Length(ryText, h, fs) : -1.0f;
            if (rx < 0.0f) rx = std::max(ry, 0.0f);
            if (ry < 0.0f) ry = std::max(rx, 0.0f);
            rx = std::min(rx, width / 2.0f);
            ry = std::min(ry, height / 2.0f);
            if (rx < 1e-5f || ry < 1e-5f) {
                path.MoveTo(x, y);
                path.LineTo(x + width, y);
                path.LineTo(x + width, y + height);
                path.LineTo(x, y + height);
            } else {
                // The distance from the rectangle's corner to a control point. For a radius of 10
                // it is about 4.48, which leaves arms of 5.52 from the points where the curve
                // begins and ends.
                const float kx = rx * (1.0f - kKappa), ky = ry * (1.0f - kKappa);
                path.MoveTo(x + rx, y);
                path.LineTo(x + width - rx, y);
                path.CubicTo(x + width - kx, y, x + width, y + ky, x + width, y + ry);
                path.LineTo(x + width, y + height - ry);
                path.CubicTo(x + width, y + height - ky, x + width - kx, y + height, x + width - rx, y + height);
                path.LineTo(x + rx, y + height);
                path.CubicTo(x + kx, y + height, x, y + height - ky, x, y + height - ry);
                path.LineTo(x, y + ry);
                path.CubicTo(x, y + ky, x + kx, y, x + rx, y);
            }
            // Supplies the fourth side of the plain rectangle, whose outline above stops at the
            // last corner.
            path.Close();
        } else if (name == "circle") {
            const float r = Attribute(element, "r", diagonal, fs);
            if (!(r > 0.0f)) return false;
            Ellipse(path, Attribute(element, "cx", w, fs), Attribute(element, "cy", h, fs), r, r);
        } else if (name == "ellipse") {
            const float rx = Attribute(element, "rx", w, fs), ry = Attribute(element, "ry", h, fs);
            if (!(rx > 0.0f) || !(ry > 0.0f)) return false;
            Ellipse(path, Attribute(element, "cx", w, fs), Attribute(element, "cy", h, fs), rx, ry);
        } else if (name == "line") {
            path.MoveTo(Attribute(element, "x1", w, fs), Attribute(element, "y1", h, fs));
            path.LineTo(Attribute(element, "x2", w, fs), Attribute(element, "y2", h, fs));
            // A line is never closed, so it has to be flushed to reach m_paths.
            path.Flush();
        } else if (name == "polyline" || name == "polygon") {
            ParsePoints(Attr(element, "points"), path, name == "polygon");
        } else {
            return false;
        }
        // An element whose data yields no finished sub-path makes no shape.
        return !path.m_paths.empty();
    }

    // Moves the paths out of the builder and transforms their points in place, so the builder is
    // spent afterwards.
    void AddShape(const Core::XmlNode* element, const Attributes& attributes, PathBuilder& path)
    {
        SvgShape shape;
        if (const char* id = Attr(element, "id")) shape.m_id = id;
        shape.m_fill = ResolvePaint(attributes.m_fill, attributes.m_fillOpacity);
        shape.m_stroke = ResolvePaint(attributes.m_stroke, attributes.m_strokeOpacity);
        shape.m_opacity = attributes.m_opacity;
        // A stroke has one width, so a transform that scales the axes differently contributes its
        // average scale.
        shape.m_strokeWidth = attributes.m_strokeWidth * attributes.m_transform.AverageScale();
        shape.m_visible = attributes.m_visible;
        shape.m_evenOddFill = attributes.m_evenOdd;
        shape.m_paths = std::move(path.m_paths);
        for (SvgPath& p : shape.m_paths)
            for (size_t i = 0; i + 1 < p.m_points.size(); i += 2)
                attributes.m_transform.Apply(p.m_points[i], p.m_points[i + 1]);
        m_drawing.m_shapes.push_back(std::move(shape));
    }

    // Visits the children of an element, not the element itself, which the caller has dealt with.
    // Shapes are appended in document order.
    void ParseElement(const Core::XmlNode* element, const Attributes& inherited, int depth)
    {
        if (depth > kMaxDepth) return;
        for (int32_t c = 0; c < element->GetNumChildren(); ++c) {
            const Core::XmlNode* child = element->GetChild(c);
            const std::string name = child->GetName();
            // Definitions and elements that draw only when referenced.
            if (name == "defs" || name == "symbol" || name == "clipPath" || name == "mask" || name == "pattern" ||
                name == "marker" || name == "linearGradient" || name == "radialGradient" || name == "style" ||
                name == "title" || name == "desc" || name == "metadata")
                continue;
            // A fresh copy for each child keeps one sibling's attributes from reaching the next.
            Attributes attributes = inherited;
            ReadAttributes(child, attributes);
            if (name == "g" || name == "a" || name == "switch" || name == "svg") {
                if (name == "svg") { // a nested viewport: its position only
                    const Transform offset{1, 0, 0, 1, Attribute(child, "x", ViewportWidth(), attributes.m_fontSize),
                                           Attribute(child, "y", ViewportHeight(), attributes.m_fontSize)};
                    // The offset is multiplied on the right, so it moves the children before the
                    // element's own transform acts on them.
                    attributes.m_transform = attributes.m_transform * offset;
                }
                ParseElement(child, attributes, depth + 1);
                continue;
            }
            PathBuilder path;
            // Elements with other names get no geometry and are skipped along with their children.
            if (BuildGeometry(child, name, attributes, path)) AddShape(child, attributes, path);
        }
    }

    // --- the root viewport ---

    void ReadViewport(const Core::XmlNode* root)
    {
        if (const char* viewBox = Attr(root, "viewBox")) {
            const char* p = viewBox;
            const char* end = p + std::strlen(p);
            // All four numbers must be readable and both sizes positive; otherwise the document
            // counts as having no viewBox, which also keeps zero out of the divisions in
            // ScaleToViewBox.
            m_hasViewBox = ReadNumber(p, end, m_viewBox[0]) && ReadNumber(p, end, m_viewBox[1]) &&
                           ReadNumber(p, end, m_viewBox[2]) && ReadNumber(p, end, m_viewBox[3]) &&
                           m_viewBox[2] > 0.0f && m_viewBox[3] > 0.0f;
        }
        const char* width = Attr(root, "width");
        const char* height = Attr(root, "height");
        // A percentage refers to the viewBox, so "100%" gives its width; without a viewBox it
        // gives 0. The 12 is the initial font size in Attributes.
        m_width = width ? Length(width, m_hasViewBox ? m_viewBox[2] : 0.0f, 12.0f) : 0.0f;
        m_height = height ? Length(height, m_hasViewBox ? m_viewBox[3] : 0.0f, 12.0f) : 0.0f;
        if (m_hasViewBox) {
            // A missing or zero size is taken from the viewBox, which makes that axis' scale 1.
            if (!(m_width > 0.0f)) m_width = m_viewBox[2];
            if (!(m_height > 0.0f)) m_height = m_viewBox[3];
        }
        if (const char* aspect = Attr(root, "preserveAspectRatio")) m_aspect = Trim(aspect);
    }

    void ScaleToViewBox()
    {
        m_drawing.m_width = m_width;
        m_drawing.m_height = m_height;
        // Without a viewBox the points are already in the drawing's units.
        if (!m_hasViewBox) return;
        float sx = m_width / m_viewBox[2];
        float sy = m_height / m_viewBox[3];
        float tx = 0.0f, ty = 0.0f;
        if (m_aspect.compare(0, 4, "none") != 0) {
            const bool slice = m_aspect.find("slice") != std::string::npos;
            // One scale for both axes: the smaller one fits the whole viewBox in, the larger one
            // fills the drawing. For a drawing of 200 by 100 and a viewBox of 100 by 100 that is
            // 1, or 2 with "slice".
            const float s = slice ? std::max(sx, sy) : std::min(sx, sy);
            float alignX = 0.5f, alignY = 0.5f;
            if (m_aspect.find("xMin") != std::string::npos) alignX = 0.0f;
            if (m_aspect.find("xMax") != std::string::npos) alignX = 1.0f;
            if (m_aspect.find("YMin") != std::string::npos) alignY = 0.0f;
            if (m_aspect.find("YMax") != std::string::npos) alignY = 1.0f;
            sx = sy = s;
            // Shares out the space left over, centred unless the attribute says otherwise. In the
            // example above 100 units are left, so tx is 50; with "slice" ty is (100 - 200) * 0.5
            // = -50.
            tx = (m_width - m_viewBox[2] * s) * alignX;
            ty = (m_height - m_viewBox[3] * s) * alignY;
        }
        // With "none" the two axes may differ, so strokes take the mean of both scales.
        const float strokeScale = (sx + sy) * 0.5f;
        for (SvgShape& shape : m_drawing.m_shapes) {
            shape.m_strokeWidth *= strokeScale;
            for (SvgPath& path : shape.m_paths)
                for (size_t i = 0; i + 1 < path.m_points.size(); i += 2) {
                    // The viewBox origin is subtracted before scaling, because the offsets tx and
                    // ty are in drawing units.
                    path.m_points[i] = (path.m_points[i] - m_viewBox[0]) * sx + tx;
                    path.m_points[i + 1] = (path.m_points[i + 1] - m_viewBox[1]) * sy + ty;
                }
        }
    }

    SvgDrawing& m_drawing;
    // Keyed by id and complete before the first shape looks up a paint.
    std::map<std::string, Gradient> m_gradients;
    bool m_hasViewBox = false;
    float m_viewBox[4] = {0, 0, 0, 0};
    float m_width = 0.0f, m_height = 0.0f;
    std::string m_aspect;
};

} // namespace

bool SvgDrawing::Parse(const char* text, size_t size)
{
    // Emptied before anything can fail, so a document that is refused leaves no shapes from an
    // earlier one.
    m_shapes.clear();
    m_width = m_height = 0.0f;
    if (!text) return false;
    // The size is an upper limit: the text ends at an earlier null if there is one, and needs none
    // within the limit. The copy gives the XML parser a terminated string.
    const std::string copy(text, strnlen(text, size));
    if (ElementDepth(copy) > kMaxDepth) {
        TESS_LOG(2, "SVGLoader", "depth <= 256") << "Error: SVG elements nested more than " << kMaxDepth
                                                 << " deep; the drawing is not read.";
        return false;
    }
    Core::XmlDocument document;
    if (!document.Parse(copy.c_str(), 1 /* UTF-8 */)) return false;
    Parser parser(*this);
    return parser.Run(document.GetRoot());
}

} // namespace Tessarine::TessarineResource
