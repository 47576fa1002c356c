/*
 * Turns effect source text into macro-expanded text with its includes merged in and its
 * conditionals resolved. Run loads the caller's macros and starts RunFile, which cuts the text
 * into logical lines, sends lines starting with # to Directive, and passes the rest through
 * Tokenize, Expand and Join into the output. An #include calls RunFile again on the same
 * Preprocessor, so macros, the once list, the output and the step count are shared by the whole
 * run, while the stack of open conditionals belongs to one file. Errors set a sticky flag,
 * m_failed. Expand also returns true after an error, so its callers have to look at that flag and
 * not at the result alone.
 */
#include "platform/gpu/effects/EffectPreprocessor.h"

#include <cctype>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <vector>

namespace Tessarine::Platform::Gpu {

namespace {

// The starting file has depth 0 and each include adds 1, so a file at depth 32 is still processed
// but may not include another.
constexpr int kMaxIncludeDepth = 32;
constexpr size_t kMaxOutput = 64u << 20;      // bytes of preprocessed text
// Expand counts every token it visits, copied or replaced, and the count runs on over all lines
// and files of one run.
constexpr size_t kMaxExpansionSteps = 1u << 22; // macro replacements per run

// String covers both quote characters. Space is kept as a token because #define needs it to tell a
// parameter list from a body, and because the output and stringified arguments need their words
// kept apart.
enum class Kind { Identifier, Number, String, Punct, Space };

using HideSet = std::shared_ptr<const std::set<std::string>>;

// hide holds the macro names this token must no longer be expanded as, and null means none. Tokens
// share these sets, so adding a name means building a new set and not changing the old one.
struct Token {
    Kind kind;
    std::string text;
    HideSet hide;
};

using Tokens = std::vector<Token>;

bool EffectPreprocessorIsIdentStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool EffectPreprocessorIsIdentChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Splits one line (comments already gone) into tokens.
Tokens Tokenize(const std::string& line)
{
    Tokens out;
    size_t i = 0, n = line.size();
    while (i < n) {
        char c = line[i];
        size_t start = i;
        if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v') {
            while (i < n && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r' || line[i] == '\f' || line[i] == '\v'))
                ++i;
            // A run of blanks becomes a single space, so the width of the original spacing is lost
            // outside string tokens.
            out.push_back({Kind::Space, " ", nullptr});
            continue;
        }
        if (EffectPreprocessorIsIdentStart(c)) {
            while (i < n && EffectPreprocessorIsIdentChar(line[i])) ++i;
            out.push_back({Kind::Identifier, line.substr(start, i - start), nullptr});
            continue;
        }
        // A number may start with a dot, as in .5, and then takes in letters, digits and dots, so
        // suffixes such as the f of 1.0f stay in the token.
        if (std::isdigit(static_cast<unsigned char>(c)) ||
            (c == '.' && i + 1 < n && std::isdigit(static_cast<unsigned char>(line[i + 1])))) {
            ++i;
            while (i < n) {
                char d = line[i];
                // A sign belongs to the number only after an exponent letter of a non-hex number.
                // 1.5e-3 is one token, but 0xE+1 is split into 0xE, + and 1, because there the E
                // is a digit.
                if ((d == '+' || d == '-') && (line[i - 1] == 'e' || line[i - 1] == 'E') &&
                    !(line[start] == '0' && start + 1 < n && (line[start + 1] == 'x' || line[start + 1] == 'X'))) {
                    ++i;
                    continue;
                }
                if (!EffectPreprocessorIsIdentChar(d) && d != '.') break;
                ++i;
            }
            out.push_back({Kind::Number, line.substr(start, i - start), nullptr});
            continue;
        }
        if (c == '"' || c == '\'') {
            ++i;
            while (i < n && line[i] != c) i += line[i] == '\\' ? 2 : 1;
            // An escape as the last character moves i past the end, so i is brought back to n. A
            // string with no closing quote runs to the end of the line.
            i = i < n ? i + 1 : n;
            out.push_back({Kind::String, line.substr(start, i - start), nullptr});
            continue;
        }
        // The first match wins, so longer operators must stand before their own prefixes: with <<
        // ahead of <<=, the text <<= would split into << and =.
        static const char* const kLong[] = {"##", "<<=", ">>=", "...", "<<", ">>", "<=", ">=", "==", "!=", "&&",
                                            "||", "++", "--", "+=", "-=", "*=", "/=", "%=", "&=", "|=", "^=", "::", "->"};
        size_t length = 1;
        for (const char* p : kLong) {
            size_t l = std::strlen(p);
            if (line.compare(i, l, p) == 0) {
                length = l;
                break;
            }
        }
        // A character that fits no other class becomes a token of length one, so no input is
        // dropped.
        out.push_back({Kind::Punct, line.substr(i, length), nullptr});
        i += length;
    }
    return out;
}

std::string Join(const Tokens& tokens)
{
    std::string s;
    for (const Token& t : tokens) s += t.text;
    return s;
}

void TrimSpaces(Tokens& tokens)
{
    while (!tokens.empty() && tokens.back().kind == Kind::Space) tokens.pop_back();
    size_t first = 0;
    while (first < tokens.size() && tokens[first].kind == Kind::Space) ++first;
    tokens.erase(tokens.begin(), tokens.begin() + long(first));
}

// function is kept apart from params because a macro defined with empty parentheses has no
// parameters and still needs a call. In a variadic macro the ... is stored as a parameter named
// __VA_ARGS__.
struct Macro {
    bool function = false;
    bool variadic = false;
    std::vector<std::string> params;
    Tokens body;
};

// One open source file: its logical lines.
struct Source {
    std::string name;
    std::vector<std::pair<int, std::string>> lines; // (first physical line, text)
    size_t next = 0;
};

// Joins continued lines and replaces comments by a space, keeping the
// physical line number of each logical line.
void SplitLines(const char* text, size_t size, Source& source)
{
    std::string current;
    int line = 1, startLine = 1;
    bool inBlock = false;
    size_t i = 0;
    // Stores the logical line under the physical line where it began. The caller must have
    // advanced line already, since the next logical line starts there.
    auto finish = [&]() {
        source.lines.emplace_back(startLine, current);
        current.clear();
        startLine = line;
    };
    while (i < size) {
        char c = text[i];
        // A NUL character ends the text even when size reaches further.
        if (c == '\0') break;
        if (inBlock) {
            if (c == '*' && i + 1 < size && text[i + 1] == '/') {
                inBlock = false;
                i += 2;
                current += ' ';
            } else {
                // A newline inside a block comment is counted but does not end the logical line,
                // so a directive can go on after a comment that spans lines.
                if (c == '\n') ++line;
                ++i;
            }
            continue;
        }
        if (c == '\\' && (i + 1 < size && (text[i + 1] == '\n' || (text[i + 1] == '\r' && i + 2 < size && text[i + 2] == '\n')))) {
            i += text[i + 1] == '\n' ? 2 : 3;
            ++line;
            continue;
        }
        if (c == '\n') {
            ++line;
            ++i;
            finish();
            continue;
        }
        if (c == '/' && i + 1 < size && text[i + 1] == '/') {
            while (i < size && text[i] != '\n' && text[i] != '\0') {
                if (text[i] == '\\' && i + 1 < size && text[i + 1] == '\n') { ++line; ++i; }
                ++i;
            }
            continue;
        }
        if (c == '/' && i + 1 < size && text[i + 1] == '*') {
            inBlock = true;
            i += 2;
            continue;
        }
        if (c == '"' || c == '\'') {
            size_t start = i++;
            while (i < size && text[i] != c && text[i] != '\n' && text[i] != '\0') i += text[i] == '\\' && i + 1 < size ? 2 : 1;
            if (i < size && text[i] == c) ++i;
            current.append(text + start, i - start);
            continue;
        }
        current += c;
        ++i;
    }
    // The last line may lack a newline. Empty input still yields one empty line.
    if (!current.empty() || source.lines.empty()) finish();
}

// One open #if. parentActive is fixed when it is opened, and taken stays true once a branch has
// been chosen, which keeps later #elif and #else branches off.
struct Conditional {
    bool parentActive;
    bool active;
    bool taken;  // some branch was taken
    bool sawElse;
};

class Preprocessor {
public:
    Preprocessor(EffectInclude* include, std::string& output, std::string& errors)
        : m_include(include), m_output(output), m_errors(errors)
    {
    }

    // Macros from the caller take no parameters, and a null definition gives an empty body.
    void Define(const char* name, const char* definition)
    {
        Macro m;
        m.body = Tokenize(definition ? definition : "");
        TrimSpaces(m.body);
        m_macros[name] = std::move(m);
    }

    bool RunFile(const char* text, size_t size, const std::string& name, int depth);

private:
    void Error(const Source& source, int line, const std::string& message)
    {
        m_errors += source.name + "(" + std::to_string(line) + "): error: " + message + "\n";
        m_failed = true;
    }

    bool Directive(Source& source, int line, const std::string& text, std::vector<Conditional>& stack, int depth);
    bool DefineDirective(Source& source, int line, Tokens tokens);
    void Include(Source& source, int line, const Tokens& tokens, int depth);
    bool Evaluate(Source& source, int line, Tokens tokens, long long& value);

    // Expands `input`; false when a function-like macro's arguments run past
    // the end of the input (the caller adds the next line and tries again).
    bool Expand(Tokens input, Tokens& output, bool atEnd);
    // On success pos moves past the closing parenthesis. On failure it is left unchanged.
    bool CollectArguments(Tokens& input, size_t& pos, std::vector<Tokens>& args, HideSet& closeHide);
    Tokens Substitute(const Macro& macro, const std::string& name, const std::vector<Tokens>& args, const HideSet& hide);

    // The top entry is enough, because a conditional opened in an inactive region is itself pushed
    // as inactive.
    bool IsActive(const std::vector<Conditional>& stack) const { return stack.empty() || stack.back().active; }

    EffectInclude* m_include;
    std::string& m_output;
    std::string& m_errors;
    std::map<std::string, Macro> m_macros;
    std::set<std::string> m_once;
    // Once set it is not cleared, and it ends the line loop of each file on the include chain.
    bool m_failed = false;
    size_t m_steps = 0;
};

bool Preprocessor::RunFile(const char* text, size_t size, const std::string& name, int depth)
{
    Source source;
    source.name = name;
    SplitLines(text, size, source);
    // The stack is local, so each #if must be closed in the file that opened it, and an included
    // file cannot close one of its includer.
    std::vector<Conditional> stack;
    std::string pending;
    int pendingLine = 0;
    for (size_t i = 0; i < source.lines.size() && !m_failed; ++i) {
        const std::string& lineText = source.lines[i].second;
        int line = source.lines[i].first;
        size_t first = lineText.find_first_not_of(" \t\r\f\v");
        if (first != std::string::npos && lineText[first] == '#' && pending.empty()) {
            if (!Directive(source, line, lineText.substr(first + 1), stack, depth)) return false;
            m_output += '\n';
            continue;
        }
        if (!IsActive(stack)) {
            m_output += '\n';
            continue;
        }
        if (pending.empty()) pendingLine = line;
        // An open macro call gathers lines here, and the whole text is tokenized and expanded
        // again from its start. F(1, followed by 2) becomes F(1, 2) on the second try. Each try
        // fills a new token list, so the output of a failed try is dropped.
        pending += pending.empty() ? lineText : " " + lineText;
        // On the last line Expand may no longer ask for more text, so a macro call cannot run from
        // an included file into its includer.
        bool last = i + 1 == source.lines.size();
        Tokens expanded;
        if (!Expand(Tokenize(pending), expanded, last)) {
            // The arguments of a macro call go on in the next line.
            if (m_failed) break;
            continue;
        }
        if (m_failed) break;
        m_output += Join(expanded);
        m_output += '\n';
        pending.clear();
        // Included files write to the same output, so the limit covers the whole run and not one
        // file.
        if (m_output.size() > kMaxOutput) {
            Error(source, line, "preprocessed text is too large");
            break;
        }
    }
    if (!m_failed && !pending.empty()) Error(source, pendingLine, "unterminated macro call");
    if (!m_failed && !stack.empty()) Error(source, int(source.lines.size()), "#if without #endif");
    return !m_failed;
}

bool Preprocessor::Directive(Source& source, int line, const std::string& text, std::vector<Conditional>& stack,
                             int depth)
{
    Tokens tokens = Tokenize(text);
    TrimSpaces(tokens);
    if (tokens.empty()) return true; // null directive
    std::string name = tokens[0].text;
    tokens.erase(tokens.begin());
    TrimSpaces(tokens);
    bool active = IsActive(stack);

    if (name == "if" || name == "ifdef" || name == "ifndef") {
        bool value = false;
        // In an inactive region the condition is not looked at, so a malformed one there raises no
        // error. The entry is still pushed, since the matching #endif has to find it.
        if (active) {
            if (name == "if") {
                long long v = 0;
                if (!Evaluate(source, line, tokens, v)) return false;
                value = v != 0;
            } else {
                if (tokens.empty() || tokens[0].kind != Kind::Identifier) {
                    Error(source, line, "#" + name + " without a macro name");
                    return false;
                }
                value = m_macros.count(tokens[0].text) != 0;
                if (name == "ifndef") value = !value;
            }
        }
        stack.push_back({active, active && value, active && value, false});
        return true;
    }
    if (name == "elif" || name == "else" || name == "endif") {
        if (stack.empty()) {
            Error(source, line, "#" + name + " without #if");
            return false;
        }
        Conditional& c = stack.back();
        if (name == "endif") {
            stack.pop_back();
            return true;
        }
        if (c.sawElse) {
            Error(source, line, "#" + name + " after #else");
            return false;
        }
        if (name == "else") {
            c.sawElse = true;
            c.active = c.parentActive && !c.taken;
            c.taken = c.taken || c.active;
            return true;
        }
        bool value = false;
        // The expression is evaluated only while no branch has been taken. After #if 1, an #elif
        // is skipped unread, value stays false and the branch is inactive.
        if (c.parentActive && !c.taken) {
            long long v = 0;
            if (!Evaluate(source, line, tokens, v)) return false;
            value = v != 0;
        }
        c.active = value;
        c.taken = c.taken || value;
        return true;
    }
    // Conditionals are handled above this test because nesting must be followed in skipped text
    // too. Everything below, unknown directives included, is ignored there.
    if (!active) return true;
    if (name == "define") return DefineDirective(source, line, tokens);
    if (name == "undef") {
        if (tokens.empty() || tokens[0].kind != Kind::Identifier) {
            Error(source, line, "#undef without a macro name");
            return false;
        }
        m_macros.erase(tokens[0].text);
        return true;
    }
    if (name == "include") {
        Include(source, line, tokens, depth);
        // Include has no result of its own, so a failure, also one deep inside the included file,
        // arrives through m_failed.
        return !m_failed;
    }
    if (name == "error") {
        Error(source, line, "#error " + Join(tokens));
        return false;
    }
    if (name == "pragma") {
        if (!tokens.empty() && tokens[0].text == "once") {
            // Include looks the name up as it is written in the #include, before it opens the
            // file.
            m_once.insert(source.name);
            return true;
        }
        m_output += "#pragma " + Join(tokens);
        return true;
    }
    // #line is accepted without effect, so messages go on using the file's own name and physical
    // lines.
    if (name == "line") return true;
    if (name == "warning") return true;
    Error(source, line, "unknown preprocessor directive #" + name);
    return false;
}

bool Preprocessor::DefineDirective(Source& source, int line, Tokens tokens)
{
    if (tokens.empty() || tokens[0].kind != Kind::Identifier) {
        Error(source, line, "#define without a macro name");
        return false;
    }
    std::string name = tokens[0].text;
    Macro macro;
    size_t pos = 1;
    // The parenthesis must touch the name. #define A(x) x takes a parameter, while #define A (1)
    // has a space token here and becomes a plain macro with the body (1).
    if (pos < tokens.size() && tokens[pos].text == "(") {
        macro.function = true;
        ++pos;
        bool expectName = true;
        for (;; ++pos) {
            if (pos >= tokens.size()) {
                Error(source, line, "unterminated parameter list of macro " + name);
                return false;
            }
            const Token& t = tokens[pos];
            if (t.kind == Kind::Space) continue;
            // Closes the list after a parameter or when it is empty, so () is valid. In (a,) a
            // name is still expected and one is already stored, so the parenthesis ends in the
            // error below.
            if (t.text == ")" && (!expectName || macro.params.empty())) break;
            if (expectName && t.kind == Kind::Identifier) {
                macro.params.push_back(t.text);
                expectName = false;
            } else if (expectName && t.text == "...") {
                // Stored under the name used in macro bodies, so Substitute finds it like any
                // other parameter.
                macro.params.push_back("__VA_ARGS__");
                macro.variadic = true;
                expectName = false;
            } else if (!expectName && t.text == ",") {
                expectName = true;
            } else if (!expectName && t.text == ")") {
                break;
            } else {
                Error(source, line, "bad parameter list of macro " + name);
                return false;
            }
        }
        ++pos;
    }
    macro.body.assign(tokens.begin() + long(pos), tokens.end());
    TrimSpaces(macro.body);
    // A second definition of the same name replaces the first without a message.
    m_macros[name] = std::move(macro);
    return true;
}

void Preprocessor::Include(Source& source, int line, const Tokens& tokens, int depth)
{
    std::string spec = Join(tokens);
    // Anything that does not start with a quote or < is expanded first, so a macro can supply the
    // file name: with HDR defined as "a.fxh", #include HDR opens a.fxh.
    if (!spec.empty() && spec[0] != '"' && spec[0] != '<') {
        Tokens expanded;
        Expand(tokens, expanded, true);
        spec = Join(expanded);
        size_t first = spec.find_first_not_of(' ');
        spec = first == std::string::npos ? std::string() : spec.substr(first);
    }
    std::string fileName;
    IncludeType type = INCLUDE_LOCAL;
    if (spec.size() >= 2 && spec[0] == '"' && spec.find('"', 1) != std::string::npos) {
        fileName = spec.substr(1, spec.find('"', 1) - 1);
    } else if (spec.size() >= 2 && spec[0] == '<' && spec.find('>') != std::string::npos) {
        fileName = spec.substr(1, spec.find('>') - 1);
        type = INCLUDE_SYSTEM;
    } else {
        Error(source, line, "#include expects \"file\" or <file>");
        return;
    }
    if (m_once.count(fileName)) return;
    if (depth >= kMaxIncludeDepth) {
        Error(source, line, "#include nested too deeply: " + fileName);
        return;
    }
    const void* data = nullptr;
    uint32_t bytes = 0;
    // Open reports success with 0. Null data is accepted when the byte count is 0, which stands
    // for an empty file.
    if (!m_include || m_include->Open(type, fileName.c_str(), nullptr, &data, &bytes) != 0 || (!data && bytes)) {
        Error(source, line, "cannot open include file: " + fileName);
        return;
    }
    // The result can be ignored because each failure in RunFile also sets m_failed. Close follows
    // in both cases, so a buffer that was opened is given back after an error too.
    RunFile(static_cast<const char*>(data), bytes, fileName, depth + 1);
    m_include->Close(data);
}

// ---------------------------------------------------------------- expansion

HideSet With(const HideSet& hide, const std::string& name)
{
    auto set = hide ? std::make_shared<std::set<std::string>>(*hide) : std::make_shared<std::set<std::string>>();
    set->insert(name);
    return set;
}

bool Hidden(const Token& t)
{
    return t.hide && t.hide->count(t.text);
}

// Splits at commas of the outermost parentheses only, so F(a, g(b, c)) gives a and g(b, c).
// Brackets and braces do not protect a comma. F() yields one empty argument, not zero, which
// Expand corrects for macros without parameters.
bool Preprocessor::CollectArguments(Tokens& input, size_t& pos, std::vector<Tokens>& args, HideSet& closeHide)
{
    // input[pos] is "("
    int depthParens = 0;
    args.assign(1, Tokens());
    for (size_t i = pos; i < input.size(); ++i) {
        const Token& t = input[i];
        if (t.kind == Kind::Punct && t.text == "(") {
            if (depthParens++ == 0) continue;
        } else if (t.kind == Kind::Punct && t.text == ")") {
            if (--depthParens == 0) {
                closeHide = t.hide;
                pos = i + 1;
                for (Tokens& a : args) TrimSpaces(a);
                return true;
            }
        } else if (t.kind == Kind::Punct && t.text == "," && depthParens == 1) {
            args.emplace_back();
            continue;
        }
        args.back().push_back(t);
    }
    return false;
}

// Quotes and backslashes are escaped only inside string tokens, so an argument holding the string
// "a\n" keeps its quotes and its backslash as visible characters in the result.
std::string Stringify(const Tokens& tokens)
{
    std::string s = "\"";
    for (const Token& t : tokens) {
        if (t.kind == Kind::String) {
            for (char c : t.text) {
                if (c == '"' || c == '\\') s += '\\';
                s += c;
            }
        } else {
            s += t.text;
        }
    }
    return s + "\"";
}

// Builds the replacement for one call: parameters are filled in, # and ## are carried out, and the
// identifiers of the result are marked with hidden names. The result is not scanned for further
// macros here; Expand does that after splicing it in.
Tokens Preprocessor::Substitute(const Macro& macro, const std::string& name, const std::vector<Tokens>& args,
                                const HideSet& hide)
{
    auto paramIndex = [&](const Token& t) -> int {
        if (t.kind != Kind::Identifier) return -1;
        for (size_t i = 0; i < macro.params.size(); ++i)
            if (macro.params[i] == t.text) return int(i);
        return -1;
    };
    auto argument = [&](int index) -> Tokens {
        if (size_t(index) < args.size()) {
            if (macro.variadic && size_t(index) + 1 == macro.params.size()) {
                // __VA_ARGS__: the remaining arguments with their commas.
                Tokens all;
                // With parameters (f, ...) and the call (a, b, c), index 1 gives b,c. An index
                // past the given arguments gives an empty list, as when the variadic part is left
                // out.
                for (size_t i = size_t(index); i < args.size(); ++i) {
                    if (i > size_t(index)) all.push_back({Kind::Punct, ",", nullptr});
                    all.insert(all.end(), args[i].begin(), args[i].end());
                }
                return all;
            }
            return args[size_t(index)];
        }
        return {};
    };
    Tokens result;
    const Tokens& body = macro.body;
    auto nextNonSpace = [&](size_t i) {
        ++i;
        while (i < body.size() && body[i].kind == Kind::Space) ++i;
        return i;
    };
    bool pasteNext = false;
    for (size_t i = 0; i < body.size(); ++i) {
        const Token& t = body[i];
        if (t.kind == Kind::Space) {
            // Blanks after ## are dropped here and those before it are removed where ## is
            // handled, so the two operands meet directly.
            if (!pasteNext) result.push_back(t);
            continue;
        }
        if (macro.function && t.text == "#") {
            size_t j = nextNonSpace(i);
            int p = j < body.size() ? paramIndex(body[j]) : -1;
            if (p >= 0) {
                Token s{Kind::String, Stringify(argument(p)), nullptr};
                if (pasteNext && !result.empty()) {
                    result.back().text += s.text;
                    pasteNext = false;
                } else {
                    result.push_back(s);
                }
                i = j;
                continue;
            }
        }
        if (t.text == "##") {
            while (!result.empty() && result.back().kind == Kind::Space) result.pop_back();
            pasteNext = true;
            continue;
        }
        size_t j = nextNonSpace(i);
        // An operand of ## must be inserted as written. With N defined as 3 and CAT(a, b) as a##b,
        // CAT(x, N) gives xN; expanding the argument first would give x3.
        bool beforePaste = j < body.size() && body[j].text == "##";
        int p = macro.function ? paramIndex(t) : -1;
        Tokens piece;
        if (p >= 0) {
            Tokens arg = argument(p);
            if (pasteNext || beforePaste) {
                piece = arg;
            } else {
                // An argument is expanded on its own as finished input, so a call inside it cannot
                // take its closing parenthesis from the text after it.
                Expand(arg, piece, true);
            }
        } else {
            piece.push_back(t);
        }
        if (pasteNext) {
            pasteNext = false;
            if (!piece.empty()) {
                if (!result.empty()) {
                    std::string joined = result.back().text + piece.front().text;
                    result.pop_back();
                    // The joined text is tokenized again because its kind can change and it may
                    // fall apart into several tokens. x and 1 become the identifier x1, which can
                    // then be expanded as a macro itself. An empty right operand leaves the left
                    // one as it is.
                    Tokens retokenized = Tokenize(joined);
                    result.insert(result.end(), retokenized.begin(), retokenized.end());
                    piece.erase(piece.begin());
                }
            }
        }
        result.insert(result.end(), piece.begin(), piece.end());
    }
    // Marks the identifiers so that the rescan does not expand this name in them again. With A
    // defined as B and B as A, A turns into B hiding A, then into A hiding both, which is output
    // unchanged.
    HideSet withName = With(hide, name);
    for (Token& t : result)
        if (t.kind == Kind::Identifier) {
            if (t.hide) {
                auto set = std::make_shared<std::set<std::string>>(*t.hide);
                set->insert(withName->begin(), withName->end());
                t.hide = set;
            } else {
                t.hide = withName;
            }
        }
    return result;
}

// Works on its own copy of the input. A replacement is spliced in at pos and pos stays put, so the
// result is scanned again together with what follows. With G defined as F and F(x) as x+1, G(2)
// becomes F(2) and then 2+1.
bool Preprocessor::Expand(Tokens input, Tokens& output, bool atEnd)
{
    size_t pos = 0;
    while (pos < input.size()) {
        if (++m_steps > kMaxExpansionSteps) {
            m_errors += "error: macro expansion does not end\n";
            m_failed = true;
            // True after an error keeps RunFile from treating it as a call that needs another
            // line. The messages made here carry no file or line, as neither is known at this
            // point.
            return true;
        }
        Token t = input[pos];
        if (t.kind != Kind::Identifier || Hidden(t)) {
            output.push_back(std::move(t));
            ++pos;
            continue;
        }
        auto found = m_macros.find(t.text);
        if (found == m_macros.end()) {
            output.push_back(std::move(t));
            ++pos;
            continue;
        }
        const Macro& macro = found->second;
        if (!macro.function) {
            Tokens replacement = Substitute(macro, t.text, {}, t.hide);
            input.erase(input.begin() + long(pos));
            input.insert(input.begin() + long(pos), replacement.begin(), replacement.end());
            continue;
        }
        size_t open = pos + 1;
        while (open < input.size() && input[open].kind == Kind::Space) ++open;
        if (open >= input.size()) {
            // The parenthesis may still come on the next line, so more text is requested. At the
            // end of the input the name is an ordinary identifier.
            if (!atEnd) return false;
            output.push_back(std::move(t));
            ++pos;
            continue;
        }
        if (input[open].text != "(") {
            output.push_back(std::move(t));
            ++pos;
            continue;
        }
        std::vector<Tokens> args;
        HideSet closeHide;
        size_t after = open;
        if (!CollectArguments(input, after, args, closeHide)) {
            if (!atEnd) return false;
            m_errors += "error: unterminated call of macro " + t.text + "\n";
            m_failed = true;
            return true;
        }
        // CollectArguments returns one empty argument for F(), which must become zero for a macro
        // without parameters. A macro with one parameter keeps it as an empty value.
        if (args.size() == 1 && args[0].empty() && macro.params.empty()) args.clear();
        // A variadic macro may be called without its last part: for (f, ...) one argument passes,
        // since 1 + 1 reaches 2, and so does any larger number.
        if (args.size() != macro.params.size() &&
            !(macro.variadic && args.size() + 1 >= macro.params.size())) {
            m_errors += "error: macro " + t.text + " takes " + std::to_string(macro.params.size()) +
                        " arguments, " + std::to_string(args.size()) + " given\n";
            m_failed = true;
            return true;
        }
        // The hide set of the result: the macro's name with what the name and
        // the closing parenthesis had in common.
        HideSet common;
        if (t.hide && closeHide) {
            auto set = std::make_shared<std::set<std::string>>();
            for (const std::string& s : *t.hide)
                if (closeHide->count(s)) set->insert(s);
            common = set;
        }
        Tokens replacement = Substitute(macro, t.text, args, common);
        input.erase(input.begin() + long(pos), input.begin() + long(after));
        input.insert(input.begin() + long(pos), replacement.begin(), replacement.end());
    }
    return true;
}

// ---------------------------------------------------------------- #if

class ExpressionParser {
public:
    ExpressionParser(const Tokens& tokens) : m_tokens(tokens) {}
    bool Parse(long long& value, std::string& error)
    {
        value = Conditional();
        // Tokens left over after a complete expression are an error, as in 1 2.
        if (m_pos != m_tokens.size() && m_error.empty()) m_error = "unexpected '" + m_tokens[m_pos].text + "'";
        error = m_error;
        return m_error.empty();
    }

private:
    const Token* Peek() const { return m_pos < m_tokens.size() ? &m_tokens[m_pos] : nullptr; }
    bool Accept(const char* text)
    {
        if (m_pos < m_tokens.size() && m_tokens[m_pos].text == text) {
            ++m_pos;
            return true;
        }
        return false;
    }
    long long Conditional()
    {
        long long c = Binary(0);
        if (Accept("?")) {
            long long a = Conditional();
            if (!Accept(":")) Fail("expected ':'");
            // The recursion makes ?: group to the right, so a ? b : c ? d : e reads as a ? b : (c
            // ? d : e).
            long long b = Conditional();
            return c ? a : b;
        }
        return c;
    }
    static int Precedence(const std::string& op)
    {
        // Rows run from weakest to strongest and give the levels 1 to 10, with 0 for anything that
        // is not a binary operator. Unused places in a row are null, hence the test of o.
        static const char* const kLevels[][4] = {{"||"}, {"&&"}, {"|"}, {"^"}, {"&"}, {"==", "!="},
                                                 {"<", ">", "<=", ">="}, {"<<", ">>"}, {"+", "-"}, {"*", "/", "%"}};
        for (int level = 0; level < 10; ++level)
            for (const char* o : kLevels[level])
                if (o && op == o) return level + 1;
        return 0;
    }
    long long Binary(int minLevel)
    {
        long long left = Unary();
        while (const Token* t = Peek()) {
            int level = t->kind == Kind::Punct ? Precedence(t->text) : 0;
            if (level == 0 || level <= minLevel) break;
            std::string op = t->text;
            ++m_pos;
            // The right side takes only stronger operators, so equal ones group to the left: in 8
            // - 3 - 2 it stops after 3, giving 5 and then 3. In 1 + 2 * 3 it goes on through the
            // stronger * and returns 6.
            long long right = Binary(level);
            left = Apply(op, left, right);
        }
        return left;
    }
    long long Apply(const std::string& op, long long a, long long b)
    {
        // Addition, subtraction, multiplication and left shift go through unsigned values so that
        // overflow wraps, where signed overflow would be undefined. Shift counts are cut to 0 to
        // 63, so 1 << 65 gives 2.
        unsigned long long ua = static_cast<unsigned long long>(a), ub = static_cast<unsigned long long>(b);
        if (op == "||") return a || b;
        if (op == "&&") return a && b;
        if (op == "|") return a | b;
        if (op == "^") return a ^ b;
        if (op == "&") return a & b;
        if (op == "==") return a == b;
        if (op == "!=") return a != b;
        if (op == "<") return a < b;
        if (op == ">") return a > b;
        if (op == "<=") return a <= b;
        if (op == ">=") return a >= b;
        if (op == "<<") return static_cast<long long>(ua << (ub & 63));
        if (op == ">>") return a >> (ub & 63);
        if (op == "+") return static_cast<long long>(ua + ub);
        if (op == "-") return static_cast<long long>(ua - ub);
        if (op == "*") return static_cast<long long>(ua * ub);
        // Only / and % get this far. The second case is the lowest value divided by -1, whose
        // result does not fit and is undefined in C++.
        if (b == 0 || (a == (-9223372036854775807LL - 1) && b == -1)) {
            Fail("division by zero in #if");
            return 0;
        }
        return op == "/" ? a / b : a % b;
    }
    long long Unary()
    {
        if (Accept("-")) return static_cast<long long>(0ull - static_cast<unsigned long long>(Unary()));
        if (Accept("+")) return Unary();
        if (Accept("!")) return !Unary();
        if (Accept("~")) return ~Unary();
        if (Accept("(")) {
            long long v = Conditional();
            if (!Accept(")")) Fail("expected ')'");
            return v;
        }
        const Token* t = Peek();
        if (!t) {
            Fail("expression expected");
            return 0;
        }
        ++m_pos;
        if (t->kind == Kind::Number) {
            std::string s = t->text;
            while (!s.empty() && (s.back() == 'u' || s.back() == 'U' || s.back() == 'l' || s.back() == 'L')) s.pop_back();
            char* end = nullptr;
            // Base 0 reads 0x1F as hex and 010 as octal 8. The suffix letters were removed because
            // strtoull would stop at them; a number such as 1.5 stops at the dot and is rejected.
            unsigned long long v = std::strtoull(s.c_str(), &end, 0);
            if (!end || *end) Fail("bad number '" + t->text + "' in #if");
            return static_cast<long long>(v);
        }
        // Names still present after expansion count as 0, so #if can test a macro that was not
        // defined.
        if (t->kind == Kind::Identifier) return t->text == "true" ? 1 : 0;
        Fail("unexpected '" + t->text + "' in #if");
        return 0;
    }
    void Fail(const std::string& message)
    {
        // Keeps the first message and jumps to the end of the tokens, so the open recursive calls
        // find nothing more to read and return.
        if (m_error.empty()) m_error = message;
        m_pos = m_tokens.size();
    }

    const Tokens& m_tokens;
    size_t m_pos = 0;
    std::string m_error;
};

bool Preprocessor::Evaluate(Source& source, int line, Tokens tokens, long long& value)
{
    // defined X and defined(X) first, before any expansion.
    Tokens resolved;
    // Expanding first would lose the name: with X defined as 1, defined(X) would turn into
    // defined(1).
    for (size_t i = 0; i < tokens.size(); ++i) {
        if (tokens[i].kind == Kind::Identifier && tokens[i].text == "defined") {
            size_t j = i + 1;
            while (j < tokens.size() && tokens[j].kind == Kind::Space) ++j;
            bool paren = j < tokens.size() && tokens[j].text == "(";
            if (paren) {
                ++j;
                while (j < tokens.size() && tokens[j].kind == Kind::Space) ++j;
            }
            if (j >= tokens.size() || tokens[j].kind != Kind::Identifier) {
                Error(source, line, "defined without a macro name");
                return false;
            }
            bool isDefined = m_macros.count(tokens[j].text) != 0;
            if (paren) {
                ++j;
                while (j < tokens.size() && tokens[j].kind == Kind::Space) ++j;
                if (j >= tokens.size() || tokens[j].text != ")") {
                    Error(source, line, "defined( without ')'");
                    return false;
                }
            }
            resolved.push_back({Kind::Number, isDefined ? "1" : "0", nullptr});
            // j is the last token used, the name or the closing parenthesis, and the loop then
            // steps past it.
            i = j;
            continue;
        }
        resolved.push_back(tokens[i]);
    }
    Tokens expanded;
    // A directive ends with its logical line, so the input is final. The result of Expand says
    // nothing about errors here, which is why m_failed is tested next.
    Expand(resolved, expanded, true);
    if (m_failed) return false;
    Tokens clean;
    for (Token& t : expanded)
        if (t.kind != Kind::Space) clean.push_back(std::move(t));
    std::string error;
    ExpressionParser parser(clean);
    if (!parser.Parse(value, error)) {
        Error(source, line, error);
        return false;
    }
    return true;
}

} // namespace

bool EffectPreprocessor::Run(const char* source, size_t size, const char* fileName, const ShaderMacro* macros,
                             EffectInclude* include, std::string& output, std::string& errors)
{
    // Both strings are cleared first because the Preprocessor writes to them directly and only
    // appends.
    output.clear();
    errors.clear();
    Preprocessor pp(include, output, errors);
    // The macro array ends at the first entry whose Name is null, and a null array means no
    // macros.
    if (macros)
        for (const ShaderMacro* m = macros; m->Name; ++m) pp.Define(m->Name, m->Definition);
    // A null source is treated as empty text, whatever size says.
    if (!source) size = 0;
    bool ok = pp.RunFile(source ? source : "", size, fileName && *fileName ? fileName : "memory", 0);
    // A failed run leaves no partial text behind, only the messages in errors.
    if (!ok) output.clear();
    return ok;
}

} // namespace Tessarine::Platform::Gpu
