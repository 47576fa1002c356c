/*
 * Turns the text of an effect into the effect model and into plain HLSL for the shader compiler.
 * The text is lexed once into tokens that remember their byte ranges; the parser then walks them
 * one top-level construct at a time, records what it finds in the model and copies, drops or
 * rewrites the matching source text from front to back. Constant-buffer members get explicit
 * offsets, and integers and structures travel as floats, so function bodies reading them are
 * rewritten too. That works by source order: a variable must be registered before code naming it
 * is copied. The buffer gathered from loose globals is put in last, and the first error ends the
 * parse.
 */
#include "platform/gpu/effects/EffectParser.h"

#include "platform/gpu/effects/EffectLayout.h"
#include "platform/gpu/effects/EffectStateFields.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <strings.h>

namespace Tessarine::Platform::Gpu {

namespace {

// The error text in ParseDeclarator spells this number out, so the two have to change together.
constexpr uint32_t kMaxArrayElements = 4096;
// AddBufferMember checks the end of each member against it, and a packoffset register must be
// below 65536 / 16 = 4096.
constexpr uint32_t kMaxBufferSize = 65536; // bytes of one constant buffer (4096 registers)
// Bounds the depth counters of initializers, annotations, state values and template arguments.
// SkipBalanced has its own, larger limit.
constexpr int kMaxNesting = 64;

// ---------------------------------------------------------------- tokens

enum class TokKind { Ident, Number, String, Punct, Directive, End };

// The byte range refers to the lexed text, with `end` one past the last byte, so whatever lies
// between the end of one token and the beginning of the next is whitespace and comments. Token
// indices and byte offsets are both size_t in the parser and must not be mixed up.
struct Tok {
    TokKind kind;
    // As written in the source: strings keep their quotes and directives their '#'. Whoever wants
    // the contents of a string cuts the quotes off.
    std::string text;
    size_t begin, end; // bytes of the source
    int line;
};

// The cast matters: std::isalpha is undefined for negative values, and a plain char can be
// negative for bytes above 127.
bool IsIdentStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool IsIdentChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Whitespace and comments give no tokens, but their bytes can still be copied through the gaps
// between token ranges. The list closes with an End token even for empty text, which Peek and Next
// rely on when they use back() and size() - 1.
std::vector<Tok> Lex(const std::string& s)
{
    std::vector<Tok> out;
    size_t i = 0, n = s.size();
    int line = 1;
    // A '#' begins a directive only while this is set. Blanks and comments in front of it leave
    // the flag alone; the first real token of a line clears it.
    bool lineStart = true;
    while (i < n) {
        char c = s[i];
        if (c == '\n') {
            ++line;
            ++i;
            lineStart = true;
            continue;
        }
        if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
            continue;
        }
        if (c == '/' && i + 1 < n && s[i + 1] == '/') {
            while (i < n && s[i] != '\n') ++i;
            continue;
        }
        if (c == '/' && i + 1 < n && s[i + 1] == '*') {
            i += 2;
            while (i < n && !(s[i] == '*' && i + 1 < n && s[i + 1] == '/')) line += s[i++] == '\n';
            i = i < n ? i + 2 : n;
            continue;
        }
        size_t start = i;
        int startLine = line;
        // Stops in front of the line break, so the main loop still sees it, counts the line and
        // sets lineStart again.
        if (c == '#' && lineStart) {
            while (i < n && s[i] != '\n') ++i;
            out.push_back({TokKind::Directive, s.substr(start, i - start), start, i, startLine});
            continue;
        }
        lineStart = false;
        if (IsIdentStart(c)) {
            while (i < n && IsIdentChar(s[i])) ++i;
            out.push_back({TokKind::Ident, s.substr(start, i - start), start, i, startLine});
        } else if (std::isdigit(static_cast<unsigned char>(c)) ||
                   (c == '.' && i + 1 < n && std::isdigit(static_cast<unsigned char>(s[i + 1])))) {
            ++i;
            // Letters are taken along, so 1.5f, 10u and 0x1F are one token each. A sign belongs to
            // the number only after an exponent letter, as in 1e-3, and not in a hexadecimal
            // literal: 0xE+1 gives the three tokens 0xE, + and 1.
            while (i < n && (IsIdentChar(s[i]) || s[i] == '.' ||
                             ((s[i] == '+' || s[i] == '-') && (s[i - 1] == 'e' || s[i - 1] == 'E') &&
                              !(s[start] == '0' && start + 1 < n && (s[start + 1] == 'x' || s[start + 1] == 'X')))))
                ++i;
            out.push_back({TokKind::Number, s.substr(start, i - start), start, i, startLine});
        } else if (c == '"' || c == '\'') {
            ++i;
            while (i < n && s[i] != c && s[i] != '\n') i += s[i] == '\\' && i + 1 < n ? 2 : 1;
            // A string with no closing quote ends at the line break, so it cannot swallow the
            // lines after it.
            i = i < n && s[i] == c ? i + 1 : i;
            out.push_back({TokKind::String, s.substr(start, i - start), start, i, startLine});
        } else {
            // Single characters only: '>>' stays two tokens so that template
            // arguments and annotations close cleanly.
            ++i;
            // These two pairs are joined because their halves mean something else to the parser: a
            // lone ':' starts a semantic or register, a lone '=' an initializer. CopyCode also
            // looks for "::" as one token.
            if ((c == ':' && i < n && s[i] == ':') || (c == '=' && i < n && s[i] == '=')) ++i;
            out.push_back({TokKind::Punct, s.substr(start, i - start), start, i, startLine});
        }
    }
    out.push_back({TokKind::End, "", n, n, line});
    return out;
}

// Words the HLSL compiler reads as modifiers only where a type follows
// ("point V input[1]", "centroid float2 uv") and as names everywhere else,
// which the translating front end refuses as names: there they are renamed.
std::string RenameContextualKeywords(const std::string& hlsl)
{
    static const std::set<std::string>& kWords = *new std::set<std::string>{
        "point", "line", "triangle", "lineadj", "triangleadj", "centroid", "linear", "noperspective",
        "nointerpolation"};
    std::vector<Tok> toks = Lex(hlsl);
    std::string out;
    size_t copied = 0;
    // Ends one short of the End token, so toks[i + 1] exists in every round.
    for (size_t i = 0; i + 1 < toks.size(); ++i) {
        const Tok& t = toks[i];
        // The next token decides: in "line V input[2]" a name follows and the word stays, in "line
        // + 1" it is renamed. With "centroid linear float2 uv" both words are followed by a name
        // and both stay. Comparing tokens keeps words inside comments, strings and directives
        // untouched.
        if (t.kind != TokKind::Ident || !kWords.count(t.text) || toks[i + 1].kind == TokKind::Ident) continue;
        // A name qualified with "::" keeps its spelling. One selected with '.' is renamed, so that
        // a structure member's declaration and its uses still agree.
        if (i > 0 && toks[i - 1].kind == TokKind::Punct && toks[i - 1].text == "::") continue;
        out.append(hlsl, copied, t.begin - copied);
        out += EffectParser::kRenamedPrefix + t.text;
        copied = t.end;
    }
    out.append(hlsl, copied, std::string::npos);
    return out;
}

// ---------------------------------------------------------------- types

struct NumericName {
    ShaderVariableType type;
    uint32_t rows, columns;
    // float1x4 and float4 both have one row and four columns; this flag is what tells the matrix
    // from the vector.
    bool matrix;
};

// Splits a name into a base type and a shape, and writes `out` only on success. "float3x4" matches
// the base "float", the rest "3x4" gives 3 rows and 4 columns. The half and min-precision names
// map to the 32-bit type of their family.
bool ParseNumericName(const std::string& name, NumericName& out)
{
    static const struct {
        const char* base;
        ShaderVariableType type;
    } kBases[] = {{"float", SVT_FLOAT}, {"half", SVT_FLOAT}, {"min16float", SVT_FLOAT}, {"min10float", SVT_FLOAT},
                  {"int", SVT_INT}, {"min16int", SVT_INT}, {"min12int", SVT_INT}, {"uint", SVT_UINT},
                  {"min16uint", SVT_UINT}, {"dword", SVT_UINT}, {"bool", SVT_BOOL}};
    if (name == "matrix") {
        out = {SVT_FLOAT, 4, 4, true};
        return true;
    }
    if (name == "vector") {
        out = {SVT_FLOAT, 1, 4, false};
        return true;
    }
    for (const auto& b : kBases) {
        size_t l = std::strlen(b.base);
        // A matching prefix is not enough: "interval" begins with "int", but the rest "erval" fits
        // no shape, so the loop goes on and the name ends up as no numeric type.
        if (name.compare(0, l, b.base) != 0) continue;
        std::string rest = name.substr(l);
        if (rest.empty()) {
            out = {b.type, 1, 1, false};
            return true;
        }
        if (rest.size() == 1 && rest[0] >= '1' && rest[0] <= '4') {
            out = {b.type, 1, uint32_t(rest[0] - '0'), false};
            return true;
        }
        if (rest.size() == 3 && rest[0] >= '1' && rest[0] <= '4' && rest[1] == 'x' && rest[2] >= '1' && rest[2] <= '4') {
            out = {b.type, uint32_t(rest[0] - '0'), uint32_t(rest[2] - '0'), true};
            return true;
        }
    }
    return false;
}

// Ties a type keyword to the kind of effect variable it declares and to the type reported for it.
struct ObjectName {
    const char* name;
    EffectVariableKind kind;
    ShaderVariableType type;
};

// FindObject refers to the rows of Texture2D and SamplerState by position (2 and 22). A row
// inserted before either of them shifts these numbers, so new rows belong at the end.
const ObjectName kObjects[] = {
    {"Texture1D", EffectVariableKind::ShaderResource, SVT_TEXTURE1D},
    {"Texture1DArray", EffectVariableKind::ShaderResource, SVT_TEXTURE1DARRAY},
    {"Texture2D", EffectVariableKind::ShaderResource, SVT_TEXTURE2D},
    {"Texture2DArray", EffectVariableKind::ShaderResource, SVT_TEXTURE2DARRAY},
    {"Texture2DMS", EffectVariableKind::ShaderResource, SVT_TEXTURE2DMS},
    {"Texture2DMSArray", EffectVariableKind::ShaderResource, SVT_TEXTURE2DMSARRAY},
    {"Texture3D", EffectVariableKind::ShaderResource, SVT_TEXTURE3D},
    {"TextureCube", EffectVariableKind::ShaderResource, SVT_TEXTURECUBE},
    {"TextureCubeArray", EffectVariableKind::ShaderResource, SVT_TEXTURECUBEARRAY},
    {"Buffer", EffectVariableKind::ShaderResource, SVT_BUFFER},
    {"ByteAddressBuffer", EffectVariableKind::ShaderResource, SVT_BYTEADDRESS_BUFFER},
    {"StructuredBuffer", EffectVariableKind::ShaderResource, SVT_STRUCTURED_BUFFER},
    {"RWTexture1D", EffectVariableKind::UnorderedAccess, SVT_RWTEXTURE1D},
    {"RWTexture1DArray", EffectVariableKind::UnorderedAccess, SVT_RWTEXTURE1DARRAY},
    {"RWTexture2D", EffectVariableKind::UnorderedAccess, SVT_RWTEXTURE2D},
    {"RWTexture2DArray", EffectVariableKind::UnorderedAccess, SVT_RWTEXTURE2DARRAY},
    {"RWTexture3D", EffectVariableKind::UnorderedAccess, SVT_RWTEXTURE3D},
    {"RWBuffer", EffectVariableKind::UnorderedAccess, SVT_RWBUFFER},
    {"RWByteAddressBuffer", EffectVariableKind::UnorderedAccess, SVT_RWBYTEADDRESS_BUFFER},
    {"RWStructuredBuffer", EffectVariableKind::UnorderedAccess, SVT_RWSTRUCTURED_BUFFER},
    {"AppendStructuredBuffer", EffectVariableKind::UnorderedAccess, SVT_APPEND_STRUCTURED_BUFFER},
    {"ConsumeStructuredBuffer", EffectVariableKind::UnorderedAccess, SVT_CONSUME_STRUCTURED_BUFFER},
    {"SamplerState", EffectVariableKind::Sampler, SVT_SAMPLER},
    {"SamplerComparisonState", EffectVariableKind::Sampler, SVT_SAMPLER},
    {"BlendState", EffectVariableKind::Blend, SVT_BLEND},
    {"DepthStencilState", EffectVariableKind::DepthStencil, SVT_DEPTHSTENCIL},
    {"RasterizerState", EffectVariableKind::Rasterizer, SVT_RASTERIZER},
    {"RenderTargetView", EffectVariableKind::RenderTargetView, SVT_RENDERTARGETVIEW},
    {"DepthStencilView", EffectVariableKind::DepthStencilView, SVT_DEPTHSTENCILVIEW},
    {"VertexShader", EffectVariableKind::Shader, SVT_VERTEXSHADER},
    {"PixelShader", EffectVariableKind::Shader, SVT_PIXELSHADER},
    {"GeometryShader", EffectVariableKind::Shader, SVT_GEOMETRYSHADER},
    {"HullShader", EffectVariableKind::Shader, SVT_HULLSHADER},
    {"DomainShader", EffectVariableKind::Shader, SVT_DOMAINSHADER},
    {"ComputeShader", EffectVariableKind::Shader, SVT_COMPUTESHADER},
    {"string", EffectVariableKind::String, SVT_STRING},
};

// Null tells Declaration that the name is no object type, and the variable is then taken for a
// loose global.
const ObjectName* FindObject(const std::string& name)
{
    for (const ObjectName& o : kObjects)
        if (name == o.name) return &o;
    // The older keywords borrow the rows of Texture2D and SamplerState for kind and type;
    // Declaration still records the type name as it was written.
    if (name == "texture") return &kObjects[2];
    if (name == "sampler") return &kObjects[22];
    return nullptr;
}

// The parser's tables are never destroyed: a compile may still run while
// the process exits.
const std::set<std::string>& Modifiers()
{
    // The declaration parsers skip these words in front of a type. A modifier missing from the
    // list would itself be read as the type name.
    static const std::set<std::string>& kModifiers = *new std::set<std::string>{
        "static", "const", "uniform", "extern", "shared", "groupshared", "volatile", "precise", "row_major",
        "column_major", "snorm", "unorm", "inline", "nointerpolation", "linear", "centroid", "noperspective",
        "sample", "globallycoherent"};
    return kModifiers;
}

// Shader stage of a profile ("vs_5_0") or of a Set...Shader call.
bool StageOfProfile(const std::string& profile, ShaderStage& stage)
{
    static const struct {
        const char* prefix;
        ShaderStage stage;
    } kProfiles[] = {{"vs_", STAGE_VERTEX}, {"hs_", STAGE_HULL}, {"ds_", STAGE_DOMAIN},
                     {"gs_", STAGE_GEOMETRY}, {"ps_", STAGE_PIXEL}, {"cs_", STAGE_COMPUTE}};
    // Three characters decide the stage; the shader model behind them is not looked at. A shorter
    // string compares unequal and gives false.
    for (const auto& p : kProfiles)
        if (profile.compare(0, 3, p.prefix) == 0) {
            stage = p.stage;
            return true;
        }
    return false;
}

// ---------------------------------------------------------------- parser

struct Declarator {
    std::string name;
    int line = 0;
    // 0 stands for "not an array". A written size of 0 is refused, so the two cannot be confused.
    uint32_t elements = 0;
    std::string semantic;
    std::string registerName; // "t3"
    int packOffset = -1;      // bytes, explicit packoffset
    std::vector<EffectAnnotationInfo> annotations;
    // Both stay equal when there is no initializer, which is why callers test initEnd > initBegin
    // before they read it.
    size_t initBegin = 0, initEnd = 0; // token range of "= ..." (without the '=')
    // 0 can stand for none because the name comes before the brace, so a block is never at the
    // first token.
    size_t blockBegin = 0;             // token index of a state block's '{', or 0
    size_t nameEnd = 0;                // token index after the name and array sizes
};

// How code gets an integer back from the float that carries its bits. "asint" and "asuint" are
// written as calls around the name; "bool" only marks the case that CopyCode writes as a
// comparison with zero.
struct IntMember {
    const char* read; // "asint", "asuint" or "bool"
};

// Works on one text with two cursors: m_pos counts tokens, m_copied counts source bytes already
// dealt with. They move independently, so a construct can be parsed completely before its text is
// copied, dropped or replaced. Source, output and error string are held by reference and must
// outlive the parser.
class Parser {
public:
    Parser(const std::string& text, const char* fileName, uint32_t flags, EffectSource& out, std::string& errors)
        : m_src(text), m_file(fileName && *fileName ? fileName : "memory"), m_out(out), m_errors(errors)
    {
        m_rowMajorDefault = (flags & SHADER_COMPILE_PACK_MATRIX_ROW_MAJOR) != 0;
    }

    bool Run();

private:
    // ---- token access
    const Tok& Peek(size_t ahead = 0) const
    {
        // Looking beyond the last token gives End, so callers can look ahead without checking
        // bounds.
        size_t i = m_pos + ahead;
        return i < m_toks.size() ? m_toks[i] : m_toks.back();
    }
    // Does not move past the End token, so a loop that consumes tokens must test for End itself or
    // it will not finish. The reference stays valid while parsing goes on, because m_toks is not
    // changed after lexing.
    const Tok& Next()
    {
        const Tok& t = Peek();
        if (m_pos < m_toks.size() - 1) ++m_pos;
        return t;
    }
    // Numbers, strings and directives do not match, whatever their text.
    bool Is(const char* text, size_t ahead = 0) const
    {
        const Tok& t = Peek(ahead);
        return (t.kind == TokKind::Punct || t.kind == TokKind::Ident) && t.text == text;
    }
    bool Accept(const char* text)
    {
        if (!Is(text)) return false;
        Next();
        return true;
    }
    bool Expect(const char* text)
    {
        if (Accept(text)) return true;
        return Fail(Peek(), std::string("expected '") + text + "' before '" + Peek().text + "'");
    }
    bool ExpectIdent(std::string& out)
    {
        if (Peek().kind != TokKind::Ident) return Fail(Peek(), "expected a name before '" + Peek().text + "'");
        out = Next().text;
        return true;
    }
    // Returns false so that a caller can report and leave in one statement. Only the first message
    // is written; later ones would mostly be its consequences. m_failed stays set and stops the
    // loops that test it.
    bool Fail(const Tok& at, const std::string& message)
    {
        if (!m_failed) m_errors += m_file + "(" + std::to_string(at.line) + "): error: " + message + "\n";
        m_failed = true;
        return false;
    }
    // Moves past the bracket that closes the one at the current token.
    bool SkipBalanced();

    // ---- output
    void CopyTo(size_t sourceOffset)
    {
        if (sourceOffset > m_copied) m_hlsl.append(m_src, m_copied, sourceOffset - m_copied);
        // Does not go back, so an offset that has already been passed copies nothing and no source
        // text is written twice.
        m_copied = std::max(m_copied, sourceOffset);
    }
    // Drops source text, keeping its line breaks so that lines still match.
    void DropTo(size_t sourceOffset)
    {
        for (size_t i = m_copied; i < sourceOffset && i < m_src.size(); ++i)
            if (m_src[i] == '\n') m_hlsl += '\n';
        // Text skipped here is gone for good: a later CopyTo starts behind it.
        m_copied = std::max(m_copied, sourceOffset);
    }
    // Copies tokens [from, to) reading integer constant-buffer members through
    // asint/asuint, and shadowed structures through their load functions.
    void CopyCode(size_t from, size_t to);
    // At a shadowed structure variable's name: copies the expression that
    // reads it (indices, member selections) with the conversion it needs and
    // returns the token after it.
    size_t CopyShadowedRead(size_t at, const EffectTypeInfo& type);
    // The same read as the registers or fields that hold what it selects,
    // without building the whole structure; 0 when that cannot be done.
    size_t CopyDirectRead(size_t at, const EffectTypeInfo& type);
    // The token of the ']' closing the '[' at `open`; 0 when none does.
    size_t ClosingBracket(size_t open) const
    {
        // Counts square brackets alone. A closing bracket comes after its opening one, so index 0
        // is free to mean that none was found.
        int depth = 0;
        for (size_t k = open; k < m_toks.size() && m_toks[k].kind != TokKind::End; ++k) {
            if (m_toks[k].kind != TokKind::Punct) continue;
            if (m_toks[k].text == "[") ++depth;
            if (m_toks[k].text == "]" && --depth == 0) return k;
        }
        return 0;
    }
    // Copies the code of an index into a string of its own.
    bool CaptureIndex(size_t from, size_t to, std::string& text);
    void WriteShadow(const EffectTypeInfo& type);

    // ---- constructs
    bool TopLevel();
    bool Technique();
    bool Pass(EffectTechniqueInfo& technique);
    bool PassStatement(EffectPassInfo& pass);
    bool ShaderExpression(ShaderStage stage, int32_t& index);
    bool StateReference(EffectVariableKind kind, int32_t& index);
    bool Struct();
    bool ConstantBuffer();
    bool Declaration();
    bool ParseDeclarator(Declarator& d, bool stateBlockAllowed);
    bool Annotations(std::vector<EffectAnnotationInfo>& out);
    bool StateBlock(EffectVariableInfo& variable);
    // `at`: where to report an unknown type; null reports nothing.
    bool MakeType(const std::string& typeName, bool rowMajor, bool columnMajor, uint32_t elements,
                  EffectTypeInfo& type, const Tok* at);
    bool SkipTemplate();
    std::vector<double> NumbersIn(size_t from, size_t to) const;
    void WriteInitial(const EffectTypeInfo& type, const std::vector<double>& values, uint8_t* dest, size_t space);
    bool AddBufferMember(size_t bufferIndex, EffectVariableInfo& variable, int packOffset, const Tok& at);
    std::string MemberDeclaration(const EffectVariableInfo& v, const std::string& typeText);
    // Passes store the index returned here. It stays valid because variables are only ever
    // appended to the model.
    int32_t FindVariable(const std::string& name) const
    {
        for (size_t i = 0; i < m_out.model.variables.size(); ++i)
            if (m_out.model.variables[i].name == name) return int32_t(i);
        return -1;
    }

    const std::string& m_src;
    std::string m_file;
    EffectSource& m_out;
    std::string& m_errors;
    std::vector<Tok> m_toks;
    size_t m_pos = 0;
    bool m_failed = false;
    bool m_rowMajorDefault = false;

    std::string m_hlsl;
    // Source bytes before this offset have been copied, dropped or replaced.
    size_t m_copied = 0;

    // Holds just the structures whose members all have a buffer layout. MakeType does not find any
    // others, so no buffer can contain them.
    std::map<std::string, EffectTypeInfo> m_structs;
    // Structures with integer members somewhere: a copy with those members
    // carried as floats ("tess_cb_" name) is what constant buffers hold, and
    // a "tess_load_" function turns it back into the structure. `problem`
    // names a member no constant buffer can carry.
    struct Shadow {
        // Empty when the structure can be carried. It is reported when a variable of the type
        // enters a buffer, not at the declaration, because shader code may use the structure for
        // other things.
        std::string problem;
    };
    std::map<std::string, Shadow> m_shadows;
    // Structures with a function building them from their registers
    // ("tess_regs_" name, one float4 argument per register).
    std::set<std::string> m_registerLoads;
    // This map and the two lists below it hold offsets into m_hlsl. They stay right because, until
    // the end of Run, text is only added at its end; CaptureIndex appends for a moment and cuts
    // back to the same length.
    std::map<std::string, size_t> m_structEnd; // where each structure ends in m_hlsl
    std::vector<std::pair<size_t, size_t>> m_structSpans; // each structure's text in m_hlsl, in order
    std::vector<size_t> m_topLevelStarts;                 // where each top-level declaration begins in m_hlsl
    std::map<std::string, IntMember> m_intMembers;
    // Constant-buffer variables of a shadowed structure type.
    std::map<std::string, EffectTypeInfo> m_shadowedVariables;
    // The loose globals: what the gathered buffer must follow, and the first
    // place code reads one of them.
    std::set<std::string> m_looseGlobals;
    // Just behind the last structure that a loose global is made of, as an offset into m_hlsl.
    size_t m_globalsAfter = 0;
    // The initial npos means that no code has read a loose global yet and lets std::min take the
    // first position found.
    size_t m_firstGlobalUse = std::string::npos;
    std::map<std::string, int32_t> m_shaderVariables; // shader variable -> request (or kNull)
    // Constant buffers as declared; the loose globals' buffer is index 0
    // while parsing and dropped at the end when it stayed empty.
    std::vector<uint32_t> m_bufferEnd;
    // Body of the gathered buffer, built without line breaks so that inserting it moves no line.
    std::string m_globalsText;
    // Stays npos until the first loose global is declared, then keeps the place of that one.
    size_t m_globalsInsertAt = std::string::npos;
};

// Has to be called at an opening bracket; at any token that is no bracket it would simply step
// over that one.
bool Parser::SkipBalanced()
{
    // The closing brackets still awaited, innermost last. Keeping the characters and not a mere
    // count lets "(]" be refused.
    std::vector<char> stack;
    // The test is at the bottom because the stack is empty until the first round has pushed the
    // opening bracket.
    do {
        const Tok& t = Next();
        if (t.kind == TokKind::End) return Fail(t, "unbalanced brackets");
        if (t.kind != TokKind::Punct) continue;
        char c = t.text[0];
        if (c == '(' || c == '[' || c == '{') {
            stack.push_back(c == '(' ? ')' : c == '[' ? ']' : '}');
            if (stack.size() > 4096) return Fail(t, "brackets nested too deeply");
        } else if (c == ')' || c == ']' || c == '}') {
            if (stack.empty() || stack.back() != c) return Fail(t, std::string("unexpected '") + c + "'");
            stack.pop_back();
        }
    } while (!stack.empty());
    return true;
}

// The range is in token indices. Nothing is written for tokens that need no change: their text
// comes along with the next CopyTo. Text between m_copied and the first token is therefore copied
// too, which the callers make use of.
void Parser::CopyCode(size_t from, size_t to)
{
    // A name straight behind another name is normally being declared, as in "int count". After
    // these words it is read: "return count" has to be converted.
    static const std::set<std::string>& kExpressionKeywords =
        *new std::set<std::string>{"return", "case", "else", "do"};
    for (size_t i = from; i < to && i < m_toks.size(); ++i) {
        const Tok& t = m_toks[i];
        if (t.kind != TokKind::Ident) continue;
        auto found = m_intMembers.find(t.text);
        auto shadowed = m_shadowedVariables.find(t.text);
        bool global = m_looseGlobals.count(t.text) != 0;
        if (found == m_intMembers.end() && shadowed == m_shadowedVariables.end() && !global) continue;
        if (i > 0) {
            const Tok& prev = m_toks[i - 1];
            // A member selection or a qualified name merely shares the spelling with the buffer
            // variable.
            if (prev.kind == TokKind::Punct && (prev.text == "." || prev.text == "::")) continue;
            // A declaration of something of the same name.
            if (prev.kind == TokKind::Ident && !kExpressionKeywords.count(prev.text)) continue;
        }
        if (global) {
            // Brings the output up to the name first, so that m_hlsl.size() is exactly where the
            // read will stand. Run compares this position with the place of the gathered buffer.
            CopyTo(t.begin);
            m_firstGlobalUse = std::min(m_firstGlobalUse, m_hlsl.size());
        }
        if (shadowed != m_shadowedVariables.end()) {
            size_t next = CopyShadowedRead(i, shadowed->second);
            // The loop's own increment then lands on the token behind the read. Names inside its
            // indices have been converted on the way.
            i = next - 1;
            continue;
        }
        if (found == m_intMembers.end()) continue;
        CopyTo(t.begin);
        // With "uint mask" and "bool on" in a buffer, "mask & 1" becomes "asuint(mask) & 1" and
        // "if (on)" becomes "if ((asuint(on) != 0))".
        if (std::strcmp(found->second.read, "bool") == 0)
            m_hlsl += "(asuint(" + t.text + ") != 0)";
        else
            m_hlsl += std::string(found->second.read) + "(" + t.text + ")";
        m_copied = t.end;
    }
    // Also takes the whitespace and comments in front of the token that ends the range.
    if (to < m_toks.size()) CopyTo(m_toks[to].begin);
}

size_t Parser::CopyShadowedRead(size_t at, const EffectTypeInfo& type)
{
    // When the direct form gives up, it has written at most the text in front of the name, so the
    // longer form can carry on from the same place.
    if (size_t next = CopyDirectRead(at, type)) return next;
    // Otherwise the variable, and its element when it is an array: read
    // whole through the load function; member selections apply to what it
    // returns.
    size_t j = at + 1;
    std::pair<size_t, size_t> index{0, 0};
    if (type.elements && j < m_toks.size() && m_toks[j].kind == TokKind::Punct && m_toks[j].text == "[") {
        size_t k = ClosingBracket(j);
        if (k != 0) {
            index = {j + 1, k};
            j = k + 1;
        }
    }
    // A load function takes a single structure. An array named without an index is therefore
    // copied as it stands, while "lights[i].color" becomes "tess_load_Light(lights[i]).color" for
    // elements of type Light.
    bool whole = !type.elements || index.second != 0;
    CopyTo(m_toks[at].begin);
    if (whole) m_hlsl += "tess_load_" + type.name + "(";
    // Copies the name and the opening bracket along with the index, since m_copied still stands at
    // the name. Buffer members used in the index get their own conversion: "lights[count]" turns
    // into "lights[asint(count)]" for an int.
    if (index.second) CopyCode(index.first, index.second);
    CopyTo(m_toks[j - 1].end);
    if (whole) m_hlsl += ")";
    return j;
}

// Picks components inside one register: offset 20 with 2 components starts at (20 % 16) / 4 = 1
// and gives ".yz". The value must not cross a register boundary, which Direct3D packing rules out
// for scalars and vectors.
std::string Swizzle(uint32_t offset, uint32_t components)
{
    return "." + std::string("xyzw").substr((offset % 16) / 4, components);
}

// A scalar, vector or matrix of a constant buffer as a value of its own type,
// its fields or registers read by `read(offset, components)`; empty for
// integer matrices.
std::string LeafLoad(const EffectTypeInfo& t, uint32_t base,
                     const std::function<std::string(uint32_t, uint32_t)>& read)
{
    if (IsMatrix(t)) {
        if (t.type != SVT_FLOAT) return {};
        // A register per row (row_major) or column (column_major).
        bool rows = t.cls == SVC_MATRIX_ROWS;
        // A column_major float3x4 takes 4 registers of 3 components. Reading them gives four
        // float3, which make a float4x3 with the columns as rows, and the transpose below turns it
        // into the float3x4 that was declared.
        uint32_t registers = rows ? t.rows : t.columns, components = rows ? t.columns : t.rows;
        std::string args;
        for (uint32_t i = 0; i < registers; ++i) args += (i ? ", " : "") + read(base + 16 * i, components);
        std::string made = "float" + std::to_string(rows ? t.rows : t.columns) + "x" +
                           std::to_string(rows ? t.columns : t.rows) + "(" + args + ")";
        return rows ? made : "transpose(" + made + ")";
    }
    std::string from = read(base, t.columns);
    // The float carries the bits of another type, so the bits have to be reinterpreted. A cast
    // would convert the value instead: the bits of integer 1 are a tiny float, which would become
    // 0.
    if (t.type == SVT_BOOL) return "(asuint(" + from + ") != 0)";
    if (t.type == SVT_INT) return "asint(" + from + ")";
    if (t.type == SVT_UINT) return "asuint(" + from + ")";
    return from;
}

// An index expression that may be written more than once.
bool RepeatableIndex(const std::string& text)
{
    // A matrix or structure read writes the index once per register, so it must have no side
    // effects. A line break would be repeated as well and move all later lines.
    if (text.find('\n') != std::string::npos || text.find("++") != std::string::npos ||
        text.find("--") != std::string::npos)
        return false;
    // Looks for assignments: "i == 2" and "i <= 2" pass, "i = 2" and "i += 1" do not. Going on at
    // i + 2 jumps over the second sign of "==".
    for (size_t i = text.find('='); i != std::string::npos; i = text.find('=', i + 2)) {
        char before = i ? text[i - 1] : ' ', after = i + 1 < text.size() ? text[i + 1] : ' ';
        if (after != '=' && before != '=' && before != '!' && before != '<' && before != '>') return false;
    }
    return true;
}

// 16 registers are 256 bytes. A larger structure gets no tess_regs_ function, and reads of it go
// through the load function of the variable that contains it.
constexpr uint32_t kMaxRegisterLoad = 16; // registers of a structure read whole by a run-time index

// Uses the end of m_hlsl as scratch space: the converted index is appended, taken out and cut off
// again, and m_copied goes back. The caller can still give up afterwards without leaving a trace
// in the output text.
bool Parser::CaptureIndex(size_t from, size_t to, std::string& text)
{
    size_t mark = m_hlsl.size(), copied = m_copied, firstGlobal = m_firstGlobalUse;
    // Starts at the index itself, so that the name and the bracket in front of it do not get into
    // the captured text.
    m_copied = m_toks[from].begin;
    CopyCode(from, to);
    text = m_hlsl.substr(mark);
    m_hlsl.resize(mark);
    m_copied = copied;
    // A loose global read in the index was noted at its place in the scratch text. The expression
    // will be written from `mark` on, so the note is moved back to there.
    if (m_firstGlobalUse != firstGlobal) m_firstGlobalUse = std::min(firstGlobal, mark);
    return RepeatableIndex(text);
}

size_t Parser::CopyDirectRead(size_t at, const EffectTypeInfo& type)
{
    // The float4 alias and the named fields exist for a single structure variable; an array of
    // structures goes through the load function.
    if (type.elements || type.cls != SVC_STRUCT) return 0;
    CopyTo(m_toks[at].begin);
    const std::string& name = m_toks[at].text;
    // A copy, because the walk narrows it down step by step to the part that is selected.
    EffectTypeInfo t = type;
    uint32_t offset = 0;
    // Elements of arrays chosen at run time are read from the float4 array
    // that aliases the variable's registers; `index` counts its registers.
    bool indexed = false;
    std::string index;
    size_t j = at + 1;
    auto punct = [&](size_t i, const char* text) {
        return i < m_toks.size() && m_toks[i].kind == TokKind::Punct && m_toks[i].text == text;
    };
    // Follows ".member" and "[index]" as long as they lead into structures and arrays. The first
    // thing that does not, such as the swizzle in "light.color.xy" or the row index of a matrix,
    // ends the walk and stays in the source text behind the new expression.
    for (;;) {
        if (t.cls == SVC_STRUCT && !t.elements && punct(j, ".") && j + 1 < m_toks.size() &&
            m_toks[j + 1].kind == TokKind::Ident) {
            const EffectMemberInfo* member = nullptr;
            for (const EffectMemberInfo& m : t.members)
                if (m.name == m_toks[j + 1].text) member = &m;
            if (!member || member->type.empty()) return 0;
            offset += member->offset;
            EffectTypeInfo selected = member->type[0]; // `member` lives in `t`
            t = std::move(selected);
            j += 2;
            continue;
        }
        if (t.elements && punct(j, "[")) {
            size_t k = ClosingBracket(j);
            if (k == 0 || k == j + 1) return 0;
            indexed = true;
            std::string element;
            if (!CaptureIndex(j + 1, k, element)) return 0;
            // Array elements start at a register in Direct3D packing, so the stride is a whole
            // number of registers. With a stride of 48 the index i adds "(i) * 3"; an array of
            // stride 16 inside it, indexed by j, makes that "(i) * 3 + (j)".
            uint32_t step = t.stride / 16;
            index += (index.empty() ? "(" : " + (") + element + ")" + (step != 1 ? " * " + std::to_string(step) : "");
            // Leaves the size of one element. The last element of an array has no padding behind
            // it, so a float3[4] takes 3 * 16 + 12 = 60 bytes and 60 - 48 gives 12.
            t.size -= t.stride * (t.elements - 1);
            t.elements = 0;
            j = k + 1;
            continue;
        }
        break;
    }
    // A read spread over several lines would become a single one here and shift the lines below.
    // CopyShadowedRead copies the source text with its breaks, so such a read is left to it.
    for (size_t i = m_toks[at].begin; i < m_toks[j - 1].end; ++i)
        if (m_src[i] == '\n') return 0;
    std::string expression;
    if (!indexed) {
        // A scalar, vector or matrix outside arrays: the fields named after its offsets.
        if (t.elements || t.cls == SVC_STRUCT || j == at + 1) return 0;
        // WriteShadow names a field after its byte offset, and the same rule finds it again here:
        // a float member at byte 20 of "light" is read as "(light.f20)". A matrix asks for one
        // field per register.
        expression = LeafLoad(t, offset, [&](uint32_t o, uint32_t) { return name + ".f" + std::to_string(o); });
    } else {
        // The run-time part and the fixed offset are added up in registers. With the index "(i) *
        // 3", byte 20 is in "tess_regs_light[(i) * 3 + 1]", and the swizzle then picks ".y".
        auto reg = [&](uint32_t o) {
            return "tess_regs_" + name + "[" + index + " + " + std::to_string(o / 16) + "]";
        };
        if (t.elements) return 0;
        if (t.cls == SVC_STRUCT) {
            // Structures that are too large, or that have a member no buffer can carry, have no
            // such function.
            if (!m_registerLoads.count(t.name)) return 0;
            expression = "tess_regs_" + t.name + "(";
            // One argument for each register begun: a structure of 40 bytes is passed as 3.
            for (uint32_t r = 0; r < AlignRegister(t.size) / 16; ++r)
                expression += (r ? ", " : "") + reg(offset + 16 * r);
            expression += ")";
        } else {
            expression = LeafLoad(t, offset, [&](uint32_t o, uint32_t c) { return reg(o) + Swizzle(o, c); });
        }
    }
    // Empty for an integer matrix, which has no conversion.
    if (expression.empty()) return 0;
    // The parentheses make a swizzle or an operator that follows in the source apply to the whole
    // expression.
    m_hlsl += "(" + expression + ")";
    m_copied = m_toks[j - 1].end;
    return j;
}

// Constant buffers hold a structure as its flat list of scalars, vectors and
// matrix rows or columns, each at its Direct3D offset with float padding in
// between: the shader compiler's own placement inside structures (behind a
// rounded array, structure or matrix) then no longer matters. Integer
// members travel as floats of the same bits. The load function builds the
// structure from that list.
void Parser::WriteShadow(const EffectTypeInfo& type)
{
    // Without an entry in m_shadows, an empty structure keeps its own type name wherever it is
    // declared.
    if (type.members.empty()) return;
    Shadow shadow;
    std::string fields;
    uint32_t end = 0, pads = 0;
    // Declares a field and returns the text that reads it. Fields have to be asked for in rising
    // offset order, since gaps are filled with floats on the way: after a float3 at 0 the end is
    // 12, so a float4 at 16 first adds tess_pad0 and then f16.
    auto field = [&](uint32_t offset, uint32_t components) {
        for (; end < offset; end += 4) fields += "float tess_pad" + std::to_string(pads++) + "; ";
        std::string name = "f" + std::to_string(offset);
        fields += (components > 1 ? "float" + std::to_string(components) : std::string("float")) + " " + name + "; ";
        end = offset + 4 * components;
        return "v." + name;
    };
    // Every leaf of `t` (at byte `base`) assigned to "r<path>" from what
    // `read` gives.
    using Read = std::function<std::string(uint32_t, uint32_t)>;
    // Held in a std::function because the lambda calls itself for array elements and structure
    // members.
    std::function<void(const EffectTypeInfo&, uint32_t, const std::string&, const Read&, std::string&)> place =
        [&](const EffectTypeInfo& t, uint32_t base, const std::string& path, const Read& read, std::string& load) {
            if (t.elements) {
                // The copy keeps the stride but is no array any more, which ends the recursion on
                // this level.
                EffectTypeInfo element = t;
                element.elements = 0;
                for (uint32_t i = 0; i < t.elements; ++i)
                    place(element, base + i * t.stride, path + "[" + std::to_string(i) + "]", read, load);
                return;
            }
            if (t.cls == SVC_STRUCT) {
                for (const EffectMemberInfo& m : t.members)
                    place(m.type[0], base + m.offset, path + "." + m.name, read, load);
                return;
            }
            std::string value = LeafLoad(t, base, read);
            if (value.empty()) {
                // Keeps the first problem only. The walk goes on, so the remaining members are
                // still placed.
                if (shadow.problem.empty())
                    shadow.problem = "integer matrices in constant buffers are not supported: " + type.name + path;
                return;
            }
            load += "r" + path + " = " + value + "; ";
        };
    std::string load;
    // With `field` as the reader, this walk declares the fields and collects the assignments at
    // once: an int "count" at byte 12 adds "float f12;" to the one and "r.count = asint(v.f12);"
    // to the other.
    place(type, 0, "", field, load);
    // On the structure's own line, so that line numbers still match.
    m_hlsl += " struct tess_cb_" + type.name + " { " + fields + "}; " + type.name + " tess_load_" + type.name +
              "(tess_cb_" + type.name + " v) { " + type.name + " r; " + load + "return r; }";
    // Small structures are also built from their registers, for elements of
    // arrays chosen at run time.
    uint32_t registers = AlignRegister(type.size) / 16;
    if (shadow.problem.empty() && registers <= kMaxRegisterLoad) {
        std::string args, regsLoad;
        for (uint32_t i = 0; i < registers; ++i) args += (i ? ", float4 tess_r" : "float4 tess_r") + std::to_string(i);
        // The same walk with registers as the source: byte 20 is read from tess_r1 with ".y".
        place(type, 0, "", [](uint32_t o, uint32_t c) { return "tess_r" + std::to_string(o / 16) + Swizzle(o, c); },
              regsLoad);
        m_hlsl += " " + type.name + " tess_regs_" + type.name + "(" + args + ") { " + type.name + " r; " + regsLoad +
                  "return r; }";
        m_registerLoads.insert(type.name);
    }
    m_shadows[type.name] = std::move(shadow);
}

// Parses everything, then settles what depends on the whole text: the buffer sizes, the place of
// the loose globals' buffer and the final buffer indices. The offsets into m_hlsl are used up
// here, in that order, before the text is changed around them.
bool Parser::Run()
{
    m_toks = Lex(m_src);
    // Index 0: the loose globals.
    m_out.model.buffers.push_back({EffectParser::kGlobalsName, 0, -1, {}});
    // Runs parallel to model.buffers: whoever adds a buffer to one has to add its end to the
    // other.
    m_bufferEnd.push_back(0);
    while (!m_failed && Peek().kind != TokKind::End)
        if (!TopLevel()) break;
    if (m_failed) return false;
    // Takes along what stands behind the last construct, such as closing comments.
    CopyTo(m_src.size());

    EffectModel& model = m_out.model;
    for (size_t i = 0; i < model.buffers.size(); ++i) {
        EffectBufferInfo& b = model.buffers[i];
        // Sizes are final only now, as members may still have been added until the end.
        // Initializers have grown `initial` no further than they needed, and the resize fills the
        // rest with zeros.
        b.size = AlignRegister(m_bufferEnd[i]);
        b.initial.resize(b.size);
    }
    bool globals = m_bufferEnd[0] > 0;
    if (globals) {
        // After the first loose global and every structure the globals are
        // made of, before any code that reads them.
        size_t at = std::max(m_globalsInsertAt, m_globalsAfter);
        std::string block = std::string("cbuffer ") + EffectParser::kGlobalsHlslName + " { " + m_globalsText + "}; ";
        // True when some function read a loose global at a place in front of the one where the
        // buffer would go.
        if (m_firstGlobalUse < at) {
            // A structure of a loose global declared after code reading the
            // loose globals (generated shading code, say): the structures
            // declared in between move up with the buffer, ahead of that
            // code, each on one line so that every other line keeps its number.
            at = 0;
            // Finds the last top-level construct that starts at or before that read, in other
            // words the one containing it, so that the buffer lands in front of it.
            for (size_t start : m_topLevelStarts)
                if (start <= m_firstGlobalUse) at = std::max(at, start);
            std::string moved;
            // Goes backwards because taking out a structure shifts only the text behind it, and
            // the spans still to come lie in front. Inserting each one at the start of `moved`
            // brings them back into their order of declaration.
            for (size_t i = m_structSpans.size(); i-- > 0;) {
                const auto [first, last] = m_structSpans[i];
                if (first < at) break;
                // Rebuilt from tokens to lose the comments along with the line breaks: on a single
                // line, a "//" would swallow everything after it. The span includes the tess_cb_
                // structure and the load functions, so those move as well.
                std::string text;
                for (const Tok& t : Lex(m_hlsl.substr(first, last - first)))
                    if (t.kind != TokKind::Directive) text += t.text + " ";
                moved.insert(0, text);
                std::string lines;
                for (size_t c = first; c < last; ++c)
                    if (m_hlsl[c] == '\n') lines += '\n';
                // Leaves the line breaks where the structure was.
                m_hlsl.replace(first, last - first, lines);
            }
            block = moved + block;
        }
        m_hlsl.insert(at, block);
    }
    // Index 0 was reserved for the loose globals. Without any, it goes away and the other buffers
    // move down by one; variables outside buffers keep their -1.
    if (!globals) {
        model.buffers.erase(model.buffers.begin());
        for (EffectVariableInfo& v : model.variables)
            if (v.buffer > 0) --v.buffer;
    }
    // Comes last because renaming changes the length of the text, and with it all recorded offsets
    // into m_hlsl.
    m_out.hlsl = RenameContextualKeywords(m_hlsl);
    return true;
}

bool Parser::TopLevel()
{
    const Tok& t = Peek();
    // The text up to here has to be in the output before the start is recorded, otherwise the
    // position would be that of the construct before.
    CopyTo(t.begin);
    m_topLevelStarts.push_back(m_hlsl.size());
    if (t.kind == TokKind::Directive) {
        // #pragma pack_matrix changes the default of what follows.
        if (t.text.find("pack_matrix") != std::string::npos) {
            if (t.text.find("row_major") != std::string::npos) m_rowMajorDefault = true;
            if (t.text.find("column_major") != std::string::npos) m_rowMajorDefault = false;
        }
        // The directive is only stepped over, not removed: its text goes out with the next copy.
        Next();
        return true;
    }
    if (t.kind == TokKind::Punct && t.text == ";") {
        Next();
        return true;
    }
    if (t.kind == TokKind::Punct && t.text == "[") {
        // An attribute of the function that follows.
        return SkipBalanced();
    }
    if (t.kind != TokKind::Ident) return Fail(t, "unexpected '" + t.text + "'");
    if (t.text == "technique" || t.text == "technique10" || t.text == "technique11") return Technique();
    if (t.text == "fxgroup") return Fail(t, "effect groups are not supported");
    if (t.text == "struct") return Struct();
    if (t.text == "cbuffer" || t.text == "tbuffer") return ConstantBuffer();
    if (t.text == "typedef" || t.text == "interface" || t.text == "class" || t.text == "namespace") {
        // Copied as they stand up to their end.
        while (Peek().kind != TokKind::End && !Is(";") && !Is("{")) Next();
        if (Is("{") && !SkipBalanced()) return false;
        Accept(";");
        return true;
    }
    return Declaration();
}

// The structure's own text is copied unchanged. It is parsed for its buffer layout and for the
// float form that WriteShadow adds behind it.
bool Parser::Struct()
{
    CopyTo(Peek().begin);
    const size_t begin = m_hlsl.size();
    Next(); // struct
    std::string name;
    if (!ExpectIdent(name)) return false;
    if (Accept(";")) return true; // forward declaration
    if (!Is("{")) return Fail(Peek(), "expected '{' after struct " + name);
    Next();
    EffectTypeInfo type;
    type.name = name;
    type.cls = SVC_STRUCT;
    type.type = SVT_VOID;
    uint32_t offset = 0;
    // Cleared by a member without a buffer layout, a texture for example. The structure then stays
    // usable in shader code, but is not entered in m_structs.
    bool layoutKnown = true;
    while (!m_failed && !Is("}")) {
        if (Peek().kind == TokKind::End) return Fail(Peek(), "struct " + name + " is not closed");
        bool rowMajor = false, columnMajor = false;
        while (Peek().kind == TokKind::Ident && Modifiers().count(Peek().text)) {
            rowMajor |= Peek().text == "row_major";
            columnMajor |= Peek().text == "column_major";
            Next();
        }
        std::string typeName;
        if (!ExpectIdent(typeName)) return false;
        if (Is("<") && !SkipTemplate()) return false;
        for (;;) {
            Declarator d;
            if (!ParseDeclarator(d, false)) return false;
            EffectMemberInfo member;
            member.name = d.name;
            member.semantic = d.semantic;
            EffectTypeInfo memberType;
            if (layoutKnown && MakeType(typeName, rowMajor, columnMajor, d.elements, memberType, nullptr)) {
                // Follows Direct3D packing: after a float3, which ends at 12, a float goes to 12
                // but a float2 to 16, as it may not cross a register.
                member.offset = PlaceMember(offset, memberType);
                offset = member.offset + memberType.size;
            } else {
                layoutKnown = false; // a member without a buffer layout: the struct has none
            }
            member.type.push_back(memberType);
            type.members.push_back(std::move(member));
            // The next name shares the type and modifiers, as in "float a, b;".
            if (Accept(",")) continue;
            if (!Expect(";")) return false;
            break;
        }
    }
    Next(); // }
    // Variables declared with the struct are not supported at global scope.
    if (!Is(";")) return Fail(Peek(), "expected ';' after struct " + name);
    // The closing ';' has to be in the output before WriteShadow appends its text behind the
    // structure.
    CopyTo(Next().end);
    if (layoutKnown) {
        // The size has no padding at the end while the stride is rounded up to a register: members
        // ending at 20 give a size of 20 and a stride of 32.
        type.size = offset;
        type.stride = AlignRegister(offset);
        // Has to come before the move below, which empties `type`.
        WriteShadow(type);
        m_structs[name] = std::move(type);
    }
    // Measured behind the added functions, so a buffer inserted here can already use the tess_cb_
    // structure.
    m_structEnd[name] = m_hlsl.size();
    m_structSpans.push_back({begin, m_hlsl.size()});
    return true;
}

// Builds the full type of one declarator, with layout and array size, from a numeric name or a
// structure parsed earlier. Struct passes null for `at` because an unknown member type is no error
// there.
bool Parser::MakeType(const std::string& typeName, bool rowMajor, bool columnMajor, uint32_t elements,
                      EffectTypeInfo& type, const Tok* at)
{
    NumericName numeric;
    type = EffectTypeInfo();
    type.name = typeName;
    type.elements = elements;
    if (ParseNumericName(typeName, numeric)) {
        type.type = numeric.type;
        type.rows = numeric.rows;
        type.columns = numeric.columns;
        if (numeric.matrix) {
            bool row = rowMajor || (!columnMajor && m_rowMajorDefault);
            type.cls = row ? SVC_MATRIX_ROWS : SVC_MATRIX_COLUMNS;
        } else {
            // "float" and "float1" both have one column; the digit in the name makes the second a
            // vector.
            type.cls = numeric.columns == 1 && typeName.find_first_of("1234") == std::string::npos ? SVC_SCALAR
                                                                                                   : SVC_VECTOR;
        }
        SetArrayLayout(type, NumericElementSize(type));
        return true;
    }
    auto found = m_structs.find(typeName);
    if (found != m_structs.end()) {
        // Copies the stored structure, then lays it out again for this declarator's array size.
        // The stored entry itself stays that of a single structure.
        type = found->second;
        type.elements = elements;
        SetArrayLayout(type, found->second.size);
        return true;
    }
    return at ? Fail(*at, "unknown type '" + typeName + "'") : false;
}

// Reads what follows the type: name, array size, semantic, register or packoffset, annotations,
// and an initializer or state block, in this order. It stops in front of the ',' or ';', which the
// caller takes.
bool Parser::ParseDeclarator(Declarator& d, bool stateBlockAllowed)
{
    const Tok& nameTok = Peek();
    if (!ExpectIdent(d.name)) return false;
    d.line = nameTok.line;
    while (Accept("[")) {
        const Tok& n = Next();
        char* end = nullptr;
        // Base 0 accepts decimal and 0x numbers, and a 'u' may follow. The size must be a literal:
        // named constants are not evaluated here, so they are refused.
        unsigned long count = n.kind == TokKind::Number ? std::strtoul(n.text.c_str(), &end, 0) : 0;
        if (n.kind != TokKind::Number || !end || (*end && *end != 'u' && *end != 'U') || count == 0 ||
            count > kMaxArrayElements)
            return Fail(n, "array size of " + d.name + " must be a number from 1 to 4096");
        // The loop comes round for a second pair of brackets just to give this message.
        if (d.elements) return Fail(n, "arrays of arrays are not supported: " + d.name);
        d.elements = uint32_t(count);
        if (!Expect("]")) return false;
    }
    d.nameEnd = m_pos;
    // Several may follow each other, as in "name : SEMANTIC : register(t3)".
    while (Accept(":")) {
        const Tok& what = Peek();
        std::string word;
        if (!ExpectIdent(word)) return false;
        if (word == "register") {
            if (!Expect("(")) return false;
            const Tok& r = Next();
            // The first token is the register; anything else up to the ')' is passed over.
            d.registerName = r.text;
            while (!Is(")") && Peek().kind != TokKind::End) Next();
            if (!Expect(")")) return false;
        } else if (word == "packoffset") {
            if (!Expect("(")) return false;
            const Tok& c = Next();
            int component = 0;
            if (Accept(".")) {
                const Tok& sw = Next();
                static const char kComponents[] = "xyzw";
                const char* p = sw.text.size() == 1 ? std::strchr(kComponents, sw.text[0]) : nullptr;
                // strchr also finds the zero that ends the string, hence the test of *p.
                if (!p || !*p) return Fail(sw, "bad packoffset component '" + sw.text + "'");
                component = int(p - kComponents);
            }
            char* end = nullptr;
            long reg = c.text.size() > 1 && c.text[0] == 'c' ? std::strtol(c.text.c_str() + 1, &end, 10) : -1;
            if (reg < 0 || reg >= long(kMaxBufferSize / 16) || !end || *end) return Fail(c, "bad packoffset '" + c.text + "'");
            // In bytes: "c2.y" gives 2 * 16 + 1 * 4 = 36.
            d.packOffset = int(reg * 16 + component * 4);
            if (!Expect(")")) return false;
        } else {
            d.semantic = word;
            (void)what;
        }
    }
    if (Is("<") && !Annotations(d.annotations)) return false;
    if (Accept("=")) {
        if (Is("sampler_state") && Peek(1).text == "{") {
            Next();
            // Only notes where the block begins and skips it. Declaration comes back to it once
            // there is a variable to hold the state.
            d.blockBegin = m_pos;
            return SkipBalanced();
        }
        d.initBegin = m_pos;
        int depth = 0;
        // A comma ends the initializer only outside brackets, so "{1, 2}" and "float2(1, 2)" stay
        // whole while "float a = 1, b = 2;" is split.
        while (Peek().kind != TokKind::End) {
            const Tok& t = Peek();
            if (t.kind == TokKind::Punct) {
                if (t.text == "(" || t.text == "{" || t.text == "[") ++depth;
                else if (t.text == ")" || t.text == "}" || t.text == "]") --depth;
                else if (depth == 0 && (t.text == "," || t.text == ";")) break;
                if (depth < 0) return Fail(t, "unexpected '" + t.text + "'");
                if (depth > kMaxNesting) return Fail(t, "initializer nested too deeply");
            }
            Next();
        }
        d.initEnd = m_pos;
    } else if (stateBlockAllowed && Is("{")) {
        d.blockBegin = m_pos;
        return SkipBalanced();
    }
    return true;
}

// Called at the '<'. Each entry is a type, a name, '=' and a value closed by ';', the last one
// included.
bool Parser::Annotations(std::vector<EffectAnnotationInfo>& out)
{
    Next(); // <
    while (!Accept(">")) {
        if (Peek().kind == TokKind::End || m_failed) return Fail(Peek(), "annotations are not closed");
        EffectAnnotationInfo a;
        std::string typeName;
        if (!ExpectIdent(typeName) || !ExpectIdent(a.name)) return false;
        if (!Expect("=")) return false;
        size_t begin = m_pos;
        int depth = 0;
        while (Peek().kind != TokKind::End && !(depth == 0 && Is(";"))) {
            if (Is("(") || Is("{")) ++depth;
            if (Is(")") || Is("}")) --depth;
            if (depth < 0 || depth > kMaxNesting) return Fail(Peek(), "bad annotation value");
            Next();
        }
        size_t end = m_pos;
        if (!Expect(";")) return false;
        if (typeName == "string") {
            a.type.name = "string";
            a.type.cls = SVC_OBJECT;
            a.type.type = SVT_STRING;
            // Neighbouring literals are joined without their quotes. Escapes stay as written.
            for (size_t i = begin; i < end; ++i)
                if (m_toks[i].kind == TokKind::String && m_toks[i].text.size() >= 2)
                    a.text += m_toks[i].text.substr(1, m_toks[i].text.size() - 2);
        } else {
            if (!MakeType(typeName, false, false, 0, a.type, &m_toks[begin])) return false;
            if (a.type.cls == SVC_STRUCT) return Fail(m_toks[begin], "structure annotations are not supported");
            // Annotation values are tightly packed, row by row.
            std::vector<double> values = NumbersIn(begin, end);
            uint32_t count = a.type.rows * a.type.columns;
            a.value.assign(size_t(count) * 4, 0);
            // Seen as one long vector of all components, the value gets no register gaps: a
            // float2x2 fills 2 * 2 * 4 = 16 bytes.
            EffectTypeInfo packed = a.type;
            packed.cls = SVC_VECTOR;
            packed.rows = 1;
            packed.columns = count;
            WriteInitial(packed, values, a.value.data(), a.value.size());
        }
        out.push_back(std::move(a));
    }
    return true;
}

// Picks numbers and true or false out of a range of tokens and passes over brackets, commas and
// names. "float4(1, -2, 0.5, 1)" gives 1, -2, 0.5 and 1, because the 4 belongs to the name.
std::vector<double> Parser::NumbersIn(size_t from, size_t to) const
{
    std::vector<double> values;
    bool negate = false;
    for (size_t i = from; i < to && i < m_toks.size(); ++i) {
        const Tok& t = m_toks[i];
        if (t.kind == TokKind::Punct && t.text == "-") {
            negate = !negate;
            continue;
        }
        if (t.kind == TokKind::Number) {
            const std::string& s = t.text;
            bool hex = s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X');
            // strtod stops at a suffix, so 0.5f gives 0.5. Hexadecimal digits are read as an
            // integer instead, where a final F is a digit.
            double v = hex ? double(std::strtoull(s.c_str(), nullptr, 16)) : std::strtod(s.c_str(), nullptr);
            values.push_back(negate ? -v : v);
        } else if (t.kind == TokKind::Ident && (t.text == "true" || t.text == "TRUE")) {
            values.push_back(1);
        } else if (t.kind == TokKind::Ident && (t.text == "false" || t.text == "FALSE")) {
            values.push_back(0);
        }
        negate = false;
    }
    return values;
}

// Values that are missing leave `dest` as it was, which is zero for all callers, and surplus ones
// are ignored.
void Parser::WriteInitial(const EffectTypeInfo& type, const std::vector<double>& values, uint8_t* dest, size_t space)
{
    if (type.cls == SVC_STRUCT) return;
    size_t next = 0;
    uint32_t elements = type.elements ? type.elements : 1;
    // Values are given row by row, whatever the storage of a matrix; ComponentOffset finds the
    // place that each one has in the buffer.
    for (uint32_t e = 0; e < elements; ++e)
        for (uint32_t r = 0; r < type.rows; ++r)
            for (uint32_t c = 0; c < type.columns; ++c) {
                if (next >= values.size()) return;
                double v = values[next++];
                size_t at = size_t(e) * type.stride + ComponentOffset(type, r, c);
                // Keeps a write inside the space the caller has set aside.
                if (at + 4 > space) return;
                uint32_t bits;
                if (type.type == SVT_FLOAT) {
                    float f = float(v);
                    std::memcpy(&bits, &f, 4);
                } else if (type.type == SVT_BOOL) {
                    // Any value other than zero becomes 1. The generated code tests the bits
                    // against 0 and so agrees.
                    bits = v != 0 ? 1u : 0u;
                } else {
                    // Converting a double that does not fit is undefined, so it is limited first.
                    // The range covers int and uint together; -1 goes through int64_t and ends as
                    // the bits 0xFFFFFFFF, which is right for both.
                    double clamped = std::isnan(v) ? 0 : v < -2147483648.0 ? -2147483648.0 : v > 4294967295.0 ? 4294967295.0 : v;
                    bits = uint32_t(int64_t(clamped));
                }
                std::memcpy(dest + at, &bits, 4);
            }
}

// Writes a member with the offset recorded in the model, so that shader and effect agree: a float3
// "dir" at byte 20 becomes "float3 dir : packoffset(c1.y);".
std::string Parser::MemberDeclaration(const EffectVariableInfo& v, const std::string& typeText)
{
    std::string text;
    const EffectTypeInfo& t = v.type;
    std::string type = typeText;
    // The buffer holds the flat float form; the original type would bring back the compiler's own
    // placement inside the structure.
    if (t.cls == SVC_STRUCT && m_shadows.count(t.name)) type = "tess_cb_" + t.name;
    if (t.cls != SVC_STRUCT && t.type != SVT_FLOAT) {
        // Carried as floats of the same bits: one basic type per buffer.
        type = "float";
        // A uint2 is declared as float2. CopyCode turns the reads of it back.
        if (t.cls == SVC_VECTOR) type += std::to_string(t.columns);
    }
    // Written out each time, so that the default in force at this place in the shader does not
    // matter.
    if (t.cls == SVC_MATRIX_ROWS) text += "row_major ";
    if (t.cls == SVC_MATRIX_COLUMNS) text += "column_major ";
    text += type + " " + v.name;
    if (t.elements) text += "[" + std::to_string(t.elements) + "]";
    uint32_t reg = v.offset / 16, component = (v.offset % 16) / 4;
    text += " : packoffset(c" + std::to_string(reg);
    if (component) text += std::string(".") + "xyzw"[component];
    text += ");";
    // The same registers as an array, for elements of the structure's arrays
    // chosen at run time.
    if (t.cls == SVC_STRUCT && !t.elements && m_shadows.count(t.name))
        text += " float4 tess_regs_" + v.name + "[" + std::to_string(AlignRegister(t.size) / 16) + "] : packoffset(c" +
                std::to_string(reg) + ");";
    return text;
}

// Gives the variable its buffer and offset and registers how code has to read it. This must be
// done before a function using the name is copied, because CopyCode looks the name up in the maps
// filled here.
bool Parser::AddBufferMember(size_t bufferIndex, EffectVariableInfo& v, int packOffset, const Tok& at)
{
    if (v.type.cls != SVC_STRUCT && v.type.type != SVT_FLOAT) {
        if (IsMatrix(v.type)) return Fail(at, "integer matrices in constant buffers are not supported: " + v.name);
        // A read is converted by wrapping the bare name, as in asint(count), which has no form for
        // the elements of an array.
        if (v.type.elements) return Fail(at, "integer arrays in constant buffers are not supported: " + v.name);
        m_intMembers[v.name] = {v.type.type == SVT_BOOL ? "bool" : v.type.type == SVT_INT ? "asint" : "asuint"};
    } else {
        // The maps go by name alone, so a variable that needs no conversion clears what an earlier
        // one of the same name left behind.
        m_intMembers.erase(v.name);
    }
    auto shadow = v.type.cls == SVC_STRUCT ? m_shadows.find(v.type.name) : m_shadows.end();
    if (shadow != m_shadows.end()) {
        if (!shadow->second.problem.empty()) return Fail(at, shadow->second.problem);
        m_shadowedVariables[v.name] = v.type;
    } else {
        m_shadowedVariables.erase(v.name);
    }
    if (bufferIndex == 0) {
        m_looseGlobals.insert(v.name);
        auto end = v.type.cls == SVC_STRUCT ? m_structEnd.find(v.type.name) : m_structEnd.end();
        // The gathered buffer has to follow the structures it uses, so the furthest of their ends
        // is kept.
        if (end != m_structEnd.end() && end->second > m_globalsAfter) {
            m_globalsAfter = end->second;
        }
    } else {
        m_looseGlobals.erase(v.name);
    }
    uint32_t end = m_bufferEnd[bufferIndex];
    uint32_t offset = packOffset >= 0 ? uint32_t(packOffset) : PlaceMember(end, v.type);
    // Matrices, arrays and structures start at a register in Direct3D packing; scalars and plain
    // vectors may start at a component.
    if (packOffset >= 0 && (IsMatrix(v.type) || v.type.elements || v.type.cls == SVC_STRUCT) && offset % 16)
        return Fail(at, "packoffset of " + v.name + " must start a register");
    // Added in 64 bits, so that a huge size cannot wrap around and pass the test.
    if (offset + uint64_t(v.type.size) > kMaxBufferSize) return Fail(at, "constant buffer is larger than 64 KiB");
    v.buffer = int32_t(bufferIndex);
    v.offset = offset;
    // An explicit packoffset may lie in front of members already placed, and the end must not move
    // back because of it.
    m_bufferEnd[bufferIndex] = std::max(end, offset + v.type.size);
    return true;
}

// Parses the block and writes it anew in place. Its members become effect variables of their own,
// linked to the buffer by index.
bool Parser::ConstantBuffer()
{
    // A tbuffer is read like a cbuffer here.
    const Tok& keyword = Next();
    CopyTo(keyword.begin);
    m_hlsl += "cbuffer";
    m_copied = keyword.end;
    EffectBufferInfo buffer;
    if (!ExpectIdent(buffer.name)) return false;
    size_t headerEnd = m_pos;
    if (Accept(":")) {
        std::string word, reg;
        if (!ExpectIdent(word) || word != "register" || !Expect("(")) return Fail(Peek(), "expected register(b#)");
        reg = Next().text;
        while (!Is(")") && Peek().kind != TokKind::End) Next();
        if (!Expect(")")) return false;
        // Only a 'b' register sets the bind point; with any other it stays -1.
        if (reg.size() > 1 && reg[0] == 'b') buffer.bindPoint = std::atoi(reg.c_str() + 1);
        headerEnd = m_pos;
    }
    if (!Is("{")) return Fail(Peek(), "expected '{' after cbuffer " + buffer.name);
    const Tok& open = Next();
    // Members refer to their buffer by index, so the buffer enters the model before they are
    // parsed.
    size_t index = m_out.model.buffers.size();
    m_out.model.buffers.push_back(buffer);
    m_bufferEnd.push_back(0);
    // The block is written again: same lines, each member with its packoffset.
    CopyTo(m_toks[headerEnd - 1].end);
    // Removes what stands between header and brace, except line breaks.
    DropTo(open.begin);
    m_hlsl += "{";
    m_copied = open.end;
    while (!Is("}")) {
        if (Peek().kind == TokKind::End || m_failed) return Fail(Peek(), "cbuffer " + buffer.name + " is not closed");
        bool rowMajor = false, columnMajor = false;
        while (Peek().kind == TokKind::Ident && Modifiers().count(Peek().text)) {
            rowMajor |= Peek().text == "row_major";
            columnMajor |= Peek().text == "column_major";
            Next();
        }
        const Tok& typeTok = Peek();
        std::string typeName;
        if (!ExpectIdent(typeName)) return false;
        for (;;) {
            Declarator d;
            if (!ParseDeclarator(d, false)) return false;
            EffectVariableInfo v;
            v.name = d.name;
            v.semantic = d.semantic;
            v.annotations = std::move(d.annotations);
            if (!MakeType(typeName, rowMajor, columnMajor, d.elements, v.type, &typeTok)) return false;
            v.kind = v.type.cls == SVC_STRUCT ? EffectVariableKind::Struct : EffectVariableKind::Numeric;
            if (!AddBufferMember(index, v, d.packOffset, typeTok)) return false;
            // Writes the skipped line breaks first, so the new declaration stands on the line
            // where the old one ended.
            DropTo(Peek().begin);
            m_hlsl += MemberDeclaration(v, typeName);
            if (d.initEnd > d.initBegin) {
                std::vector<double> values = NumbersIn(d.initBegin, d.initEnd);
                std::vector<uint8_t>& initial = m_out.model.buffers[index].initial;
                if (initial.size() < v.offset + v.type.size) initial.resize(v.offset + v.type.size);
                // The offset was set by AddBufferMember just above, so the values go where the
                // shader will read this member.
                WriteInitial(v.type, values, initial.data() + v.offset, initial.size() - v.offset);
            }
            m_out.model.variables.push_back(std::move(v));
            if (Accept(",")) continue;
            if (!Expect(";")) return false;
            DropTo(m_toks[m_pos - 1].end);
            break;
        }
    }
    const Tok& close = Next();
    DropTo(close.begin);
    m_hlsl += "}";
    m_copied = close.end;
    // The source may leave the ';' out. The output gets one either way.
    Accept(";");
    DropTo(m_toks[m_pos - 1].end);
    m_hlsl += ";";
    return true;
}

bool Parser::StateBlock(EffectVariableInfo& v)
{
    // At '{': Field[index] = value; ...
    Next();
    while (!Accept("}")) {
        if (Peek().kind == TokKind::End || m_failed) return Fail(Peek(), "state block of " + v.name + " is not closed");
        const Tok& fieldTok = Peek();
        std::string field;
        if (!ExpectIdent(field)) return false;
        // -1 tells ApplyStateField that the field was written without an index, unlike
        // "BlendEnable[0]".
        int index = -1;
        if (Accept("[")) {
            const Tok& n = Next();
            if (n.kind != TokKind::Number) return Fail(n, "bad index of " + field);
            index = std::atoi(n.text.c_str());
            if (!Expect("]")) return false;
        }
        if (!Expect("=")) return false;
        std::vector<std::string> values;
        bool negate = false;
        int depth = 0;
        while (Peek().kind != TokKind::End && !(depth == 0 && Is(";"))) {
            const Tok& t = Next();
            if (t.kind == TokKind::Punct) {
                if (t.text == "(" || t.text == "{") ++depth;
                if (t.text == ")" || t.text == "}") --depth;
                if (depth < 0 || depth > kMaxNesting) return Fail(t, "bad value of " + field);
                // A minus counts for the value right behind it, and a second one cancels the
                // first. Any other punctuation clears it.
                negate = t.text == "-" ? !negate : false;
                continue;
            }
            NumericName constructor;
            // "BorderColor = float4(0, 0, 0, 1);" hands over four values: the constructor's name
            // is none itself, and its arguments arrive as separate tokens.
            if (t.kind == TokKind::Ident && ParseNumericName(t.text, constructor)) continue;
            if (t.kind == TokKind::String) continue;
            // Kept as text because a value can be a number or a name, and it takes the field to
            // tell what it means.
            values.push_back(negate ? "-" + t.text : t.text);
            negate = false;
        }
        if (!Expect(";")) return false;
        std::string error;
        if (!ApplyStateField(v, field, index, values, error)) return Fail(fieldTok, error + " in " + v.name);
    }
    Accept(";");
    v.hasState = true;
    return true;
}

// Handles what has no keyword of its own: functions, static data, object variables and loose
// globals. They begin alike, with modifiers and a type, so the kind shows only after those have
// been read.
bool Parser::Declaration()
{
    const Tok& first = Peek();
    bool isStatic = false, isGroupShared = false, rowMajor = false, columnMajor = false;
    while (Peek().kind == TokKind::Ident && Modifiers().count(Peek().text)) {
        const std::string& m = Peek().text;
        isStatic |= m == "static";
        isGroupShared |= m == "groupshared";
        rowMajor |= m == "row_major";
        columnMajor |= m == "column_major";
        Next();
    }
    const Tok& typeTok = Peek();
    std::string typeName;
    if (!ExpectIdent(typeName)) return false;
    size_t typeEndToken = m_pos;
    if (Is("<")) {
        // Template arguments: Texture2D<float4>, StructuredBuffer<Item>.
        if (!SkipTemplate()) return false;
        typeEndToken = m_pos;
    }
    // Cut from the source, so that template arguments return to the shader exactly as written.
    std::string typeText = m_src.substr(typeTok.begin, m_toks[typeEndToken - 1].end - typeTok.begin);
    // A function: kept as written.
    if (Peek().kind == TokKind::Ident && Is("(", 1)) {
        Next();
        if (!SkipBalanced()) return false;
        // Passes over a return semantic such as ": SV_Target".
        while (!Is("{") && !Is(";")) {
            if (Peek().kind == TokKind::End) return Fail(Peek(), "function is not closed");
            Next();
        }
        size_t bodyBegin = m_pos;
        // A prototype needs no change; its text goes out with the next copy.
        if (Accept(";")) return true;
        if (!SkipBalanced()) return false;
        CopyTo(first.begin);
        // Return type, name and parameters are copied along without being searched. Just the body
        // can read buffer members.
        CopyCode(bodyBegin, m_pos);
        return true;
    }
    // Such data belongs to the shader alone, so it becomes no effect variable and enters no
    // buffer.
    if (isStatic || isGroupShared) {
        // Stays in the shader as it is.
        while (!Is(";")) {
            if (Peek().kind == TokKind::End) return Fail(Peek(), "declaration is not closed");
            if (Is("{") || Is("(")) {
                if (!SkipBalanced()) return false;
            } else {
                Next();
            }
        }
        Next();
        return true;
    }
    const ObjectName* object = FindObject(typeName);
    // Everything in front of the declaration is now in the output, so the declaration itself can
    // be dropped and written anew.
    CopyTo(first.begin);
    for (;;) {
        if (m_failed) return false;
        Declarator d;
        bool stateBlock = object && (object->kind == EffectVariableKind::Sampler || object->kind == EffectVariableKind::Blend ||
                                     object->kind == EffectVariableKind::DepthStencil ||
                                     object->kind == EffectVariableKind::Rasterizer);
        if (!ParseDeclarator(d, stateBlock)) return false;
        // Names are how passes find their states, so an object or loose global may not repeat the
        // name of any variable before it, buffer members included.
        if (FindVariable(d.name) >= 0) return Fail(typeTok, "redefinition of " + d.name);
        EffectVariableInfo v;
        v.name = d.name;
        v.semantic = d.semantic;
        v.annotations = std::move(d.annotations);
        if (d.registerName.size() > 1 && std::isdigit(static_cast<unsigned char>(d.registerName[1])))
            v.bindPoint = std::atoi(d.registerName.c_str() + 1);
        if (object) {
            v.kind = object->kind;
            v.type.name = typeName;
            v.type.cls = SVC_OBJECT;
            v.type.type = object->type;
            v.type.elements = d.elements;
            if (d.blockBegin) {
                // ParseDeclarator has already skipped the block. The position is set back to read
                // it and afterwards returns to the token behind the declarator.
                size_t resume = m_pos;
                m_pos = d.blockBegin;
                if (!StateBlock(v)) return false;
                m_pos = resume;
            }
            if (v.kind == EffectVariableKind::Shader) {
                ShaderStage stage = ShaderStage(v.type.type == SVT_VERTEXSHADER ? STAGE_VERTEX
                                                : v.type.type == SVT_PIXELSHADER ? STAGE_PIXEL
                                                : v.type.type == SVT_GEOMETRYSHADER ? STAGE_GEOMETRY
                                                : v.type.type == SVT_HULLSHADER ? STAGE_HULL
                                                : v.type.type == SVT_DOMAINSHADER ? STAGE_DOMAIN
                                                                                  : STAGE_COMPUTE);
                // A shader variable without an initializer counts as a null shader.
                int32_t index = EffectPassInfo::kNull;
                if (d.initEnd > d.initBegin) {
                    size_t resume = m_pos;
                    m_pos = d.initBegin;
                    if (!ShaderExpression(stage, index)) return false;
                    m_pos = resume;
                }
                // Passes and later shader variables can name this one from here on.
                m_shaderVariables[v.name] = index;
            }
            if (v.kind == EffectVariableKind::String)
                for (size_t i = d.initBegin; i < d.initEnd; ++i)
                    if (m_toks[i].kind == TokKind::String && m_toks[i].text.size() >= 2)
                        v.text += m_toks[i].text.substr(1, m_toks[i].text.size() - 2);
            // States, strings, views and shader variables live in the model only; nothing of them
            // is written to the shader.
            bool keepInShader = v.kind == EffectVariableKind::ShaderResource ||
                                v.kind == EffectVariableKind::UnorderedAccess || v.kind == EffectVariableKind::Sampler;
            DropTo(Peek().begin);
            if (keepInShader) {
                // Modifiers and type are repeated for each name, so "Texture2D a, b;" becomes two
                // declarations. Semantic, register, annotations and state block are left out.
                std::string decl = m_src.substr(first.begin, typeTok.begin - first.begin) + typeText + " " + d.name;
                if (d.elements) decl += "[" + std::to_string(d.elements) + "]";
                m_hlsl += decl + ";";
            }
        } else {
            // A loose global: a member of $Globals.
            if (!MakeType(typeName, rowMajor, columnMajor, d.elements, v.type, &typeTok)) return false;
            v.kind = v.type.cls == SVC_STRUCT ? EffectVariableKind::Struct : EffectVariableKind::Numeric;
            if (!AddBufferMember(0, v, d.packOffset, typeTok)) return false;
            // The buffer cannot go in front of its first member's place, and structures may push
            // it further down (see m_globalsAfter).
            if (m_globalsInsertAt == std::string::npos) m_globalsInsertAt = m_hlsl.size();
            m_globalsText += MemberDeclaration(v, typeName) + " ";
            if (d.initEnd > d.initBegin) {
                std::vector<double> values = NumbersIn(d.initBegin, d.initEnd);
                std::vector<uint8_t>& initial = m_out.model.buffers[0].initial;
                if (initial.size() < v.offset + v.type.size) initial.resize(v.offset + v.type.size);
                WriteInitial(v.type, values, initial.data() + v.offset, initial.size() - v.offset);
            }
            DropTo(Peek().begin);
        }
        m_out.model.variables.push_back(std::move(v));
        if (Accept(",")) {
            DropTo(Peek().begin);
            continue;
        }
        if (!Expect(";")) return false;
        DropTo(m_toks[m_pos - 1].end);
        return true;
    }
}

// ---------------------------------------------------------------- techniques

bool Parser::SkipTemplate()
{
    // Starts at the '<'. Each '>' is a token of its own, so nested arguments close one level at a
    // time.
    int depth = 0;
    do {
        const Tok& t = Next();
        if (t.kind == TokKind::End) return Fail(t, "template arguments are not closed");
        if (t.text == "<") ++depth;
        if (t.text == ">") --depth;
        if (depth > kMaxNesting) return Fail(t, "template arguments nested too deeply");
    } while (depth > 0);
    return true;
}

bool Parser::Technique()
{
    // The output stops in front of the keyword. The whole technique is dropped once it has been
    // parsed, leaving its line breaks.
    CopyTo(Next().begin);
    EffectTechniqueInfo technique;
    if (Peek().kind == TokKind::Ident) technique.name = Next().text;
    if (Is("<") && !Annotations(technique.annotations)) return false;
    if (!Expect("{")) return false;
    while (!Accept("}")) {
        if (m_failed) return false;
        if (!Is("pass")) return Fail(Peek(), "expected 'pass' in technique " + technique.name);
        if (!Pass(technique)) return false;
    }
    Accept(";");
    DropTo(m_toks[m_pos - 1].end);
    m_out.model.techniques.push_back(std::move(technique));
    return true;
}

bool Parser::Pass(EffectTechniqueInfo& technique)
{
    Next(); // pass
    // Whatever no statement sets keeps kUnset, which is different from a state set to NULL
    // (kNull).
    EffectPassInfo pass;
    if (Peek().kind == TokKind::Ident) pass.name = Next().text;
    if (Is("<") && !Annotations(pass.annotations)) return false;
    if (!Expect("{")) return false;
    while (!Accept("}")) {
        if (m_failed || Peek().kind == TokKind::End) return Fail(Peek(), "pass " + pass.name + " is not closed");
        if (Accept(";")) continue;
        if (!PassStatement(pass)) return false;
    }
    Accept(";");
    technique.passes.push_back(std::move(pass));
    return true;
}

// Accepts NULL or 0, a CompileShader call, or the name of a shader variable declared earlier. The
// index refers to m_out.shaders, or is kNull.
bool Parser::ShaderExpression(ShaderStage stage, int32_t& index)
{
    const Tok& t = Peek();
    if (Is("NULL") || (t.kind == TokKind::Number && std::strtod(t.text.c_str(), nullptr) == 0)) {
        Next();
        index = EffectPassInfo::kNull;
        return true;
    }
    if (Is("CompileShader")) {
        Next();
        EffectShaderRequest request;
        request.line = t.line;
        if (!Expect("(") || !ExpectIdent(request.profile) || !Expect(",") || !ExpectIdent(request.entry)) return false;
        ShaderStage profileStage;
        // A vertex shader profile in SetPixelShader, for instance, is refused here and not left to
        // the shader compiler.
        if (!StageOfProfile(request.profile, profileStage) || profileStage != stage)
            return Fail(t, "profile " + request.profile + " does not fit the shader stage");
        request.stage = stage;
        if (!Expect("(")) return false;
        if (!Is(")")) return Fail(Peek(), "arguments to the entry point " + request.entry + " are not supported");
        if (!Expect(")") || !Expect(")")) return false;
        // The same entry point for the same stage shares one request, so a shader used in several
        // passes is asked for once.
        for (size_t i = 0; i < m_out.shaders.size(); ++i)
            if (m_out.shaders[i].stage == stage && m_out.shaders[i].entry == request.entry) {
                index = int32_t(i);
                return true;
            }
        index = int32_t(m_out.shaders.size());
        m_out.shaders.push_back(std::move(request));
        return true;
    }
    if (Is("ConstructGSWithSO")) return Fail(t, "stream output is not supported");
    if (t.kind == TokKind::Ident) {
        auto found = m_shaderVariables.find(t.text);
        if (found == m_shaderVariables.end()) return Fail(t, "unknown shader " + t.text);
        int32_t requested = found->second;
        // A null shader has a negative index and fits every stage; the first test keeps it from
        // being used as a subscript.
        if (requested >= 0 && m_out.shaders[size_t(requested)].stage != stage)
            return Fail(t, "shader " + t.text + " is of another stage");
        Next();
        index = requested;
        return true;
    }
    return Fail(t, "expected a shader before '" + t.text + "'");
}

// The index refers to model.variables, unlike the one from ShaderExpression.
bool Parser::StateReference(EffectVariableKind kind, int32_t& index)
{
    const Tok& t = Peek();
    if (Is("NULL") || (t.kind == TokKind::Number && std::strtod(t.text.c_str(), nullptr) == 0)) {
        Next();
        index = EffectPassInfo::kNull;
        return true;
    }
    std::string name;
    if (!ExpectIdent(name)) return false;
    int32_t found = FindVariable(name);
    // A name of the wrong kind is refused too, such as a rasterizer state given to SetBlendState.
    if (found < 0 || m_out.model.variables[size_t(found)].kind != kind)
        return Fail(t, "unknown state " + name);
    index = found;
    return true;
}

// Parses one call and stores its arguments in the pass. The conditions below consume tokens, so
// their order from left to right is the order of the arguments in the source.
bool Parser::PassStatement(EffectPassInfo& pass)
{
    const Tok& call = Peek();
    std::string name;
    if (!ExpectIdent(name) || !Expect("(")) return false;
    static const struct {
        const char* call;
        ShaderStage stage;
    } kShaderCalls[] = {{"SetVertexShader", STAGE_VERTEX}, {"SetHullShader", STAGE_HULL},
                        {"SetDomainShader", STAGE_DOMAIN}, {"SetGeometryShader", STAGE_GEOMETRY},
                        {"SetPixelShader", STAGE_PIXEL}, {"SetComputeShader", STAGE_COMPUTE}};
    bool known = false;
    for (const auto& s : kShaderCalls)
        if (name == s.call) {
            known = true;
            if (!ShaderExpression(s.stage, pass.shaders[s.stage])) return false;
        }
    // Reads one argument and insists on the exact count of numbers. The commas in "float4(0, 0, 0,
    // 0)" are inside brackets and do not end it.
    auto numbers = [&](size_t count, std::vector<double>& out) {
        // Up to the next top-level ',' or ')'.
        size_t begin = m_pos;
        int depth = 0;
        while (Peek().kind != TokKind::End && !(depth == 0 && (Is(",") || Is(")")))) {
            if (Is("(") || Is("{")) ++depth;
            if (Is(")") || Is("}")) --depth;
            Next();
        }
        out = NumbersIn(begin, m_pos);
        if (out.size() != count) return Fail(call, "expected " + std::to_string(count) + " numbers in " + name);
        return true;
    };
    if (name == "SetBlendState") {
        known = true;
        std::vector<double> factor, mask;
        if (!StateReference(EffectVariableKind::Blend, pass.blend) || !Expect(",") || !numbers(4, factor) ||
            !Expect(",") || !numbers(1, mask))
            return false;
        for (int i = 0; i < 4; ++i) pass.blendFactor[i] = float(factor[size_t(i)]);
        // Limited to the range of 32 bits before the conversion. 0xffffffff is 4294967295, which a
        // double holds exactly, so all bits stay set.
        pass.sampleMask = uint32_t(int64_t(std::max(0.0, std::min(mask[0], 4294967295.0))));
    } else if (name == "SetDepthStencilState") {
        known = true;
        std::vector<double> ref;
        if (!StateReference(EffectVariableKind::DepthStencil, pass.depthStencil) || !Expect(",") || !numbers(1, ref))
            return false;
        pass.stencilRef = uint32_t(int64_t(std::max(0.0, std::min(ref[0], 4294967295.0))));
    } else if (name == "SetRasterizerState") {
        known = true;
        if (!StateReference(EffectVariableKind::Rasterizer, pass.rasterizer)) return false;
    }
    if (!known) return Fail(call, "unknown pass statement " + name);
    // Closes every kind of statement, which is why the branches above stop in front of the ')'.
    return Expect(")") && Expect(";");
}

} // namespace

bool EffectParser::Parse(const std::string& text, const char* fileName, uint32_t flags, EffectSource& out,
                         std::string& errors)
{
    // The parser adds to what it is given, so it has to start from an empty result. After a
    // failure the half-built one is cleared again, and the caller gets either everything or
    // nothing, with the message appended to `errors`.
    out = EffectSource();
    Parser parser(text, fileName, flags, out, errors);
    if (!parser.Run()) {
        out = EffectSource();
        return false;
    }
    return true;
}

} // namespace Tessarine::Platform::Gpu
