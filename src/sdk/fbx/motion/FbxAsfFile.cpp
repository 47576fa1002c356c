#include "sdk/fbx/motion/FbxAsfFile.h"

#include "sdk/fbx/collada/ColladaText.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>
#include <unordered_map>
#include <utility>

namespace Tessarine::fbx {

namespace {

constexpr double kRadiansToDegrees = 57.29577951308232;
constexpr const char* kCorrupted = "File is corrupted (or invalid)";

const char* const kSections[] = {":version", ":name", ":units", ":documentation", ":root", ":bonedata",
                                 ":hierarchy", ":skin", ":"};
enum { eVersion, eName, eUnits, eDocumentation, eRoot, eBoneData, eHierarchy, eSkin, eCatchAll, eSectionCount };
const char* const kUnits[] = {"mass", "length", "angle"};
const char* const kAngleUnits[] = {"deg", "rad"};
const char* const kRootKeys[] = {"axis", "order", "position", "orientation"};
const char* const kBlock[] = {"begin", "end"};
const char* const kBoneKeys[] = {"id", "name", "direction", "length", "axis", "dof", "limits", "bodymass", "cofmass"};
const char* const kAxisOrders[] = {"zyx", "xzy", "yxz", "yzx", "zxy", "xyz"};
constexpr int kAxisOrderCodes[] = {5, 3, 1, 4, 2, 0};
const char* const kChannelWords[] = {"tx", "ty", "tz", "rz", "ry", "rx", "l"};

template <size_t N>
int Match(std::string_view token, const char* const (&table)[N])
{
    for (size_t i = 0; i < N; ++i) {
        const std::string_view word(table[i]);
        if (token.size() < word.size()) continue;
        bool same = true;
        for (size_t k = 0; k < word.size() && same; ++k)
            same = std::tolower(static_cast<unsigned char>(token[k])) == std::tolower(static_cast<unsigned char>(word[k]));
        if (same) return static_cast<int>(i);
    }
    return -1;
}

// Channel words must match whole ("rx", not "rxyz").
int MatchChannel(std::string_view token, bool allowLength)
{
    const int count = allowLength ? 7 : 6;
    for (int i = 0; i < count; ++i)
        if (token.size() == std::char_traits<char>::length(kChannelWords[i]) &&
            Match(token, kChannelWords) == i)
            return i;
    return -1;
}

std::string Joined(const std::vector<std::string_view>& line, size_t from)
{
    std::string text;
    for (size_t i = from; i < line.size(); ++i) {
        if (!text.empty()) text += ' ';
        text.append(line[i]);
    }
    return text;
}

std::string FormatG(double value, int precision = 6)
{
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::general, precision);
    return std::string(buffer, result.ptr);
}

std::string FormatF(double value)
{
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::fixed, 6);
    return std::string(buffer, result.ptr);
}

void AppendIndented(std::string& out, int level, const std::string& text)
{
    out.append(static_cast<size_t>(level) * 2, ' ');
    out += text;
}

std::string Name(std::string_view token)
{
    return std::string(token.substr(0, std::min(token.size(), kMaxAsfNameLength)));
}

void CollectBones(const FbxAsfBone& root, std::vector<const FbxAsfBone*>& order)
{
    // Depth first, parent before children, without recursion.
    std::vector<const FbxAsfBone*> pending{&root};
    while (!pending.empty()) {
        const FbxAsfBone* bone = pending.back();
        pending.pop_back();
        order.push_back(bone);
        for (int i = bone->GetChildCount() - 1; i >= 0; --i) pending.push_back(bone->GetChild(i));
    }
}

} // namespace

FbxAsfFile::FbxAsfFile(const char* formatName, FbxIOSettings* settings)
    : FbxMotionTextFile(formatName ? formatName : "ASF", " \t,()\r\n", "#", true, false), mSettings(settings)
{
}
FbxAsfFile::~FbxAsfFile() = default;

void FbxAsfFile::LoadLines()
{
    mTexts.clear();
    mLines.clear();
    mLine = 0;
    if (!IsOpen() || !Rewind()) return;
    for (bool more = !FbxMotionTextFile::AtEnd(); more; more = FbxMotionTextFile::NextLine()) {
        std::string_view line(GetCursor() ? GetCursor() : "");
        const size_t comment = line.find('#');
        if (comment != std::string_view::npos) line = line.substr(0, comment);
        mTexts.emplace_back(line);
    }
    // The texts no longer move: the tokens can point into them.
    for (const std::string& text : mTexts) {
        const std::string_view line(text);
        Line tokens;
        size_t i = 0;
        while (i < line.size()) {
            while (i < line.size() && std::string_view(" \t\r\n,()").find(line[i]) != std::string_view::npos) ++i;
            const size_t start = i;
            while (i < line.size() && std::string_view(" \t\r\n,()").find(line[i]) == std::string_view::npos) ++i;
            if (i > start) tokens.push_back(line.substr(start, i - start));
        }
        if (!tokens.empty()) mLines.push_back(std::move(tokens));
    }
}

bool FbxAsfFile::IsSectionLine() const { return !AtEnd() && !Current().empty() && Current()[0][0] == ':'; }

bool FbxAsfFile::SkipToSection()
{
    while (NextLine())
        if (IsSectionLine()) return true;
    return false;
}

void FbxAsfFile::Warn(std::string text)
{
    Warning("%s", text.c_str());
    mMessages.push_back(std::move(text));
}

bool FbxAsfFile::Fail(std::string text)
{
    Error("%s", text.c_str());
    mLastError = text;
    mMessages.push_back(std::move(text));
    return false;
}

bool FbxAsfFile::ParseNumber(std::string_view token, double& out)
{
    if (token.empty() || token.size() > 64) return false;
    const std::string text(token);
    const char* end = nullptr;
    if (!ParseDoubleText(text.c_str(), out, &end)) return false;
    return end == text.c_str() + text.size() && std::isfinite(out);
}

bool FbxAsfFile::ParseInteger(std::string_view token, long long& out)
{
    if (token.empty()) return false;
    const char* first = token.data();
    if (*first == '+') ++first;
    const auto result = std::from_chars(first, token.data() + token.size(), out);
    return result.ec == std::errc() && result.ptr == token.data() + token.size();
}

bool FbxAsfFile::StartsWithNoCase(std::string_view token, std::string_view keyword)
{
    if (token.size() < keyword.size()) return false;
    for (size_t k = 0; k < keyword.size(); ++k)
        if (std::tolower(static_cast<unsigned char>(token[k])) != std::tolower(static_cast<unsigned char>(keyword[k])))
            return false;
    return true;
}

int FbxAsfFile::MatchPrefix(std::string_view token, const char* const* table, int count)
{
    for (int i = 0; i < count; ++i)
        if (StartsWithNoCase(token, table[i])) return i;
    return -1;
}

bool FbxAsfFile::ReadSkeleton(FbxAsfSkeleton& skeleton, bool collapseDummies, bool baseTInOffset,
                              bool baseRInPrerotation)
{
    LoadLines();
    mLastError.clear();
    bool ok = true;
    while (ok && !AtEnd()) {
        const int section = IsSectionLine() ? Match(Current()[0], kSections) : -1;
        switch (section) {
        case eVersion: ok = ReadVersion(); break;
        case eName: ok = ReadName(skeleton); break;
        case eUnits: ok = ReadUnits(skeleton); break;
        case eDocumentation: ok = SkipToSection(); break;
        case eRoot: ok = ReadRoot(skeleton); break;
        case eBoneData: ok = ReadBoneData(skeleton); break;
        case eHierarchy: ok = ReadHierarchy(skeleton); break;
        case eSkin: SkipToSection(); break;
        default: {
            const std::string rest = Joined(Current(), 0);
            Warn("Ignoring unknown keyword (:" + (rest.empty() || rest[0] != ':' ? rest : rest.substr(1)) + ")\n");
            SkipToSection();
            break;
        }
        }
    }
    if (!ok) {
        if (mLastError.empty()) mLastError = "Unexpected end of file\n";
        return false;
    }
    if (!skeleton.root) return Fail("No root\n");
    if (skeleton.Depth() > kMaxAsfBoneDepth) return Fail(kCorrupted);
    skeleton.ComputeBaseTransforms(baseTInOffset, baseRInPrerotation);
    if (collapseDummies) skeleton.CollapseDummies(baseTInOffset, baseRInPrerotation);
    return true;
}

bool FbxAsfFile::ReadVersion()
{
    const Line& line = Current();
    double version = 0.0;
    if (line.size() > 1 && ParseNumber(line[1], version)) {
        if (static_cast<long long>(version * 100.0) != 110) Warn("Bad File format version (" + FormatF(version) + "), trying 1.10\n");
    } else {
        Warn("Can't read file format version (" + Joined(line, 1) + "), trying version 1.10\n");
    }
    return SkipToSection();
}

bool FbxAsfFile::ReadName(FbxAsfSkeleton& skeleton)
{
    const Line& line = Current();
    if (line.size() < 2) {
        skeleton.name = "Untitled";
        return Fail("Can't read skeleton name, using \"Untitled\"\n");
    }
    skeleton.name = Name(line[1]);
    return ReadUnits(skeleton);
}

bool FbxAsfFile::ReadUnits(FbxAsfSkeleton& skeleton)
{
    while (NextLine()) {
        if (IsSectionLine()) return true;
        const Line& line = Current();
        double value = 0.0;
        switch (Match(line[0], kUnits)) {
        case 0:
            if (line.size() > 1 && ParseNumber(line[1], value)) skeleton.mass = value;
            else Warn("Can't read mass unit, using " + FormatF(skeleton.mass) + "\n");
            break;
        case 1:
            if (line.size() > 1 && ParseNumber(line[1], value)) skeleton.length = value;
            else Warn("Can't read length unit, using " + FormatF(skeleton.length) + "\n");
            break;
        case 2: {
            const int unit = line.size() > 1 ? Match(line[1], kAngleUnits) : -1;
            if (unit == 0) skeleton.angleFactor = 1.0;
            else if (unit == 1) skeleton.angleFactor = kRadiansToDegrees;
            else Warn("Unknown angle unit, using default (deg)\n");
            break;
        }
        default: Warn("Unknown unit token\n"); break;
        }
    }
    return false;
}

bool FbxAsfFile::ReadRoot(FbxAsfSkeleton& skeleton)
{
    auto root = std::make_unique<FbxAsfBone>();
    root->name = "root";
    while (NextLine()) {
        if (IsSectionLine()) {
            root->UpdateAxisMatrices();
            root->rootPosition = root->offset;
            skeleton.root = std::move(root);
            return true;
        }
        const Line& line = Current();
        switch (Match(line[0], kRootKeys)) {
        case 0: {
            const int order = line.size() > 1 ? Match(line[1], kAxisOrders) : -1;
            if (order < 0) return Fail("Unknown rotation order\n");
            root->rotationOrder = kAxisOrderCodes[order];
            break;
        }
        case 1:
            for (size_t i = 1; i < line.size(); ++i) {
                const int channel = MatchChannel(line[i], false);
                if (channel >= 0) root->AddDof(channel);
            }
            break;
        case 2:
        case 3: {
            const bool position = Match(line[0], kRootKeys) == 2;
            double v[3] = {0, 0, 0};
            bool read = line.size() > 3;
            for (int k = 0; read && k < 3; ++k) read = ParseNumber(line[1 + k], v[k]);
            if (!read) {
                Warn(position ? "Can't read position, using 0.0 0.0 0.0\n" : "Can't read orientation, using 0.0 0.0 0.0\n");
                v[0] = v[1] = v[2] = 0.0;
            }
            // The orientation is in the file's angle unit; the skeleton keeps degrees.
            const double factor = position ? 1.0 : skeleton.angleFactor;
            (position ? root->offset : root->axis) = FbxVec4d(v[0] * factor, v[1] * factor, v[2] * factor, 0.0);
            break;
        }
        default: Warn("Unknown :root token (" + Joined(line, 0) + ")\n"); break;
        }
    }
    return false;
}

bool FbxAsfFile::ReadBoneData(FbxAsfSkeleton& skeleton)
{
    if (!NextLine()) return false;
    while (!AtEnd() && !IsSectionLine()) {
        switch (Match(Current()[0], kBlock)) {
        case 0:
            if (!ReadBone(skeleton)) return false;
            break;
        case 1:
            if (!NextLine()) return false;
            break;
        default:
            Warn("Begin/End keyword expected\n");
            if (!NextLine()) return false;
            break;
        }
    }
    return !AtEnd();
}

bool FbxAsfFile::ReadBone(FbxAsfSkeleton& skeleton)
{
    auto bone = std::make_unique<FbxAsfBone>();
    bool hasName = false;
    bool hasDirection = false;
    bool hasLength = false;
    while (true) {
        if (!NextLine()) return Fail("Unexpected end of file\n");
        const Line& line = Current();
        if (Match(line[0], kBlock) >= 0) break;
        switch (Match(line[0], kBoneKeys)) {
        case 0: {
            long long id = 0;
            if (line.size() < 2 || !ParseInteger(line[1], id)) Warn("Can't read bone id value\n");
            break;
        }
        case 1:
            if (line.size() < 2) return Fail("Can't read bone name\n");
            bone->name = Name(line[1]);
            if (bone->name == "root") return Fail("Forbidden bone name\n");
            hasName = true;
            break;
        case 2: {
            double v[3];
            for (int k = 0; k < 3; ++k)
                if (line.size() < size_t(2 + k) || !ParseNumber(line[1 + k], v[k])) return Fail("Can't read bone direction\n");
            const double norm = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
            if (norm > 0.0) v[0] /= norm, v[1] /= norm, v[2] /= norm;
            bone->direction = FbxVec4d(v[0], v[1], v[2], 0.0);
            hasDirection = true;
            break;
        }
        case 3: {
            double value = 0.0;
            if (line.size() < 2 || !ParseNumber(line[1], value)) return Fail("Can't read bone length\n");
            if (skeleton.length > 0.0) value *= 2.54 / skeleton.length;
            bone->length = value;
            hasLength = true;
            break;
        }
        case 4: {
            double v[3];
            for (int k = 0; k < 3; ++k)
                if (line.size() < size_t(5) || !ParseNumber(line[1 + k], v[k]))
                    return Fail("Can't read bone local coordinate system\n");
            const int order = Match(line[4], kAxisOrders);
            if (order < 0) return Fail("Unknown rotation order\n");
            // Axis angles are in the file's angle unit (":units" comes first); the skeleton keeps degrees.
            const double factor = skeleton.angleFactor;
            bone->axis = FbxVec4d(v[0] * factor, v[1] * factor, v[2] * factor, 0.0);
            bone->rotationOrder = kAxisOrderCodes[order];
            break;
        }
        case 5:
            for (size_t i = 1; i < line.size(); ++i) {
                const int channel = MatchChannel(line[i], true);
                if (channel < 0 || channel == 6 || !bone->AddDof(channel))
                    Warn("Unknown degree of freedom (" + Joined(line, i) + ")\n");
            }
            break;
        case 6: {
            // Ranges follow the keyword, one per channel, continuing on the next lines as needed.
            size_t token = 1;
            for (int d = 0; d < bone->dofCount; ++d) {
                if (token + 2 > Current().size()) {
                    if (!NextLine()) return Fail("Can't read dof limits\n");
                    token = 0;
                }
                const Line& range = Current();
                if (token + 2 > range.size()) return Fail("Can't read dof limits\n");
                double bounds[2];
                for (int k = 0; k < 2; ++k) {
                    const std::string_view word = range[token + size_t(k)];
                    if (StartsWithNoCase(word, "-inf")) bounds[k] = -std::numeric_limits<double>::infinity();
                    else if (StartsWithNoCase(word, "inf") || StartsWithNoCase(word, "+inf"))
                        bounds[k] = std::numeric_limits<double>::infinity();
                    else if (!ParseNumber(word, bounds[k])) return Fail("Can't read dof limits\n");
                }
                token += 2;
                const int32_t c = bone->dofs[d];
                // Rotation limits are angles in the file's unit too.
                if (c >= eAsfRz && c <= eAsfRx)
                    for (double& bound : bounds) bound *= skeleton.angleFactor;
                const bool minOn = bounds[0] > -std::numeric_limits<double>::infinity();
                const bool maxOn = bounds[1] < std::numeric_limits<double>::infinity();
                bone->limitEnabled[c][0] = minOn;
                bone->limits[c][0] = minOn ? bounds[0] : 0.0;
                bone->limitEnabled[c][1] = maxOn;
                bone->limits[c][1] = maxOn ? bounds[1] : 0.0;
            }
            break;
        }
        case 7: {
            double value = 0.0;
            if (line.size() < 2 || !ParseNumber(line[1], value)) Warn("Can't read bodymass value\n");
            break;
        }
        case 8: {
            double value = 0.0;
            if (line.size() < 2 || !ParseNumber(line[1], value)) Warn("Can't read cofmass value\n");
            break;
        }
        default: Warn("Unknown bonedata token\n"); break;
        }
    }
    if (!hasName) return Fail("Bone has no name\n");
    if (!hasDirection) return Fail("Bone has no direction\n");
    if (!hasLength) return Fail("Bone has no length\n");
    if (!skeleton.root) return Fail("Bone data before the root\n");
    bone->UpdateAxisMatrices();
    skeleton.root->AddChild(std::move(bone));
    return true;
}

bool FbxAsfFile::ReadHierarchy(FbxAsfSkeleton& skeleton)
{
    // Names looked up once: a long hierarchy must not search the whole tree per name. The first bone of a name
    // wins, as a search of the tree would find it.
    std::unordered_map<std::string, FbxAsfBone*> byName;
    if (skeleton.root) {
        std::vector<FbxAsfBone*> pending{skeleton.root.get()};
        while (!pending.empty()) {
            FbxAsfBone* bone = pending.back();
            pending.pop_back();
            byName.emplace(bone->name, bone);
            for (int i = bone->GetChildCount() - 1; i >= 0; --i) pending.push_back(bone->GetChild(i));
        }
    }
    auto find = [&byName](const std::string& name) {
        const auto it = byName.find(name);
        return it == byName.end() ? nullptr : it->second;
    };
    while (NextLine()) {
        if (IsSectionLine()) return true;
        const Line& line = Current();
        const int block = Match(line[0], kBlock);
        if (block == 1) continue;
        if (block != 0) {
            Warn("Begin/End keyword expected\n");
            continue;
        }
        // The list: one parent and its children per line up to the next block line.
        while (NextLine()) {
            if (IsSectionLine() || Match(Current()[0], kBlock) >= 0) break;
            const Line& list = Current();
            const std::string parentName = Name(list[0]);
            if (parentName == "root") continue;
            FbxAsfBone* parent = find(parentName);
            if (!parent) return Fail("Unknown parent bone name (" + parentName + ")\n");
            for (size_t i = 1; i < list.size(); ++i) {
                const std::string childName = Name(list[i]);
                FbxAsfBone* child = find(childName);
                if (!child) return Fail("Unknown child bone name (" + childName + ")\n");
                if (child->parent != skeleton.root.get()) continue;
                // The child may not become its own ancestor.
                for (const FbxAsfBone* up = parent; up; up = up->parent)
                    if (up == child) return Fail(kCorrupted);
                parent->AddChild(skeleton.root->RemoveChild(child));
            }
        }
        if (AtEnd()) return true;
        if (IsSectionLine()) return true;
        --mLine; // the block line is handled by the outer loop
    }
    return true;
}

void FbxAsfFile::WriteSkeleton(const FbxAsfSkeleton& skeleton, std::string& out)
{
    AppendIndented(out, 0, ":version 1.10\n");
    AppendIndented(out, 0, ":name " + skeleton.name + "\n");
    AppendIndented(out, 0, ":units\n");
    AppendIndented(out, 1, "mass 1\n");
    AppendIndented(out, 1, "length " + FormatG(skeleton.length) + "\n");
    AppendIndented(out, 1, "angle deg\n");
    AppendIndented(out, 0, ":documentation\n");
    AppendIndented(out, 1, "ASF file generated by Tessarine\n");
    AppendIndented(out, 0, ":root\n");
    AppendIndented(out, 1, "axis xyz\n");
    std::string order = "order ";
    if (skeleton.root)
        for (int i = 0; i < skeleton.root->dofCount; ++i) order += std::string(" ") + kChannelWords[skeleton.root->dofs[i]];
    AppendIndented(out, 1, order + "\n");
    AppendIndented(out, 1, "position 0 0 0\n");
    AppendIndented(out, 1, "orientation 0 0 0\n");
    AppendIndented(out, 0, ":bonedata\n");
    std::vector<const FbxAsfBone*> bones;
    if (skeleton.root) CollectBones(*skeleton.root, bones);
    int id = 0;
    for (const FbxAsfBone* bone : bones) {
        if (bone == skeleton.root.get()) continue;
        AppendIndented(out, 1, "begin\n");
        AppendIndented(out, 2, "id " + std::to_string(++id) + "\n");
        AppendIndented(out, 2, "name " + bone->name + "\n");
        AppendIndented(out, 2, "direction " + FormatG(bone->direction.x) + " " + FormatG(bone->direction.y) + " " +
                                  FormatG(bone->direction.z) + "\n");
        // Lengths are held in centimetres; the file gives them in inches divided by the length unit.
        const double fileLength = bone->length * (skeleton.length > 0.0 ? skeleton.length : 1.0) / 2.54;
        AppendIndented(out, 2, "length " + FormatG(fileLength) + "\n");
        AppendIndented(out, 2, "axis " + FormatG(bone->axis.x) + " " + FormatG(bone->axis.y) + " " +
                                  FormatG(bone->axis.z) + " xyz\n");
        if (bone->dofCount > 0) {
            std::string dof = "dof";
            for (int i = 0; i < bone->dofCount; ++i) dof += std::string(" ") + kChannelWords[bone->dofs[i]];
            AppendIndented(out, 2, dof + "\n");
            AppendIndented(out, 2, "limits");
            for (int i = 0; i < bone->dofCount; ++i) {
                const int32_t c = bone->dofs[i];
                const bool minOn = bone->limitEnabled[c][0] && !bone->suppressLimits;
                const bool maxOn = bone->limitEnabled[c][1] && !bone->suppressLimits;
                out += "( " + (minOn ? FormatF(bone->limits[c][0]) : std::string("-inf")) + " , " +
                       (maxOn ? FormatF(bone->limits[c][1]) : std::string("inf")) + " )\n";
            }
            out += "\n";
        }
        AppendIndented(out, 1, "end\n");
    }
    AppendIndented(out, 0, ":hierarchy\n");
    AppendIndented(out, 1, "begin\n");
    for (const FbxAsfBone* bone : bones) {
        if (bone != skeleton.root.get() && bone->GetChildCount() == 0) continue;
        std::string text = bone->name;
        for (int i = 0; i < bone->GetChildCount(); ++i) text += " " + bone->GetChild(i)->name;
        AppendIndented(out, 2, text + "\n");
    }
    AppendIndented(out, 1, "end\n");
}

bool FbxAsfFile::WriteSkeleton(const FbxAsfSkeleton& skeleton)
{
    std::string text;
    WriteSkeleton(skeleton, text);
    return WriteBytes(text.data(), text.size()) && !HasWriteError();
}

} // namespace Tessarine::fbx
