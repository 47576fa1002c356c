// Curve-node value types: the five layout kinds, the built-in types and the
// name-sorted registry.
#include "sdk/fbx/core/FbxCurveNodeTypes.h"

#include "sdk/fbx/core/FbxTime.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace Tessarine::fbx {

namespace {

// ToText rounds to this many decimals, so text does not carry a double exactly: 1.2345 prints as
// "1.23" and reads back as 1.23.
constexpr int kPrecision = 2;

// Holds plain pointers and owns none of them; nothing here removes an entry. A registered type
// must therefore stay alive, with its name text unchanged, for as long as the registry is
// searched, because each binary search reads the names through these pointers.
std::vector<KFCurveNodeType*>& Registry()
{
    static std::vector<KFCurveNodeType*> registry;
    return registry;
}

// Copies the text into the caller's buffer: at most size - 1 characters, the
// last character always the terminator.
bool CopyOut(char* buffer, int size, const std::string& text)
{
    if (!buffer || size < 1) return false;
    // With size 4 and the text "1.25", room is 3 and the buffer receives "1.2" plus the
    // terminator. With size 1 only the terminator is written. For a shorter text, bytes between
    // its terminator and the last one keep their old contents.
    const size_t room = static_cast<size_t>(size) - 1;
    const size_t count = std::min(room, text.size());
    std::memcpy(buffer, text.data(), count);
    buffer[count] = '\0';
    buffer[room] = '\0';
    return true;
}

// The values printed with two decimals, in braces and separated by commas
// when there is more than one. The text is sized to what it holds (a double
// can take over 300 characters), so nothing is cut before the copy out.
std::string PrintDoubles(const double* values, int count)
{
    // One value gives "1.00"; three values give "{1.00,2.50,3.00}", the form ReadDoubles accepts.
    std::string out;
    if (count > 1) out += '{';
    for (int i = 0; i < count; ++i) {
        if (i) out += ',';
        // This first call only measures: with a null buffer snprintf returns the length without
        // the terminator.
        const int needed = std::snprintf(nullptr, 0, "%.*f", kPrecision, values[i]);
        if (needed <= 0) continue;
        const size_t at = out.size();
        // The extra character makes room for the terminator that snprintf writes; the second
        // resize drops it again so that the next append follows the digits directly.
        out.resize(at + static_cast<size_t>(needed) + 1);
        std::snprintf(out.data() + at, static_cast<size_t>(needed) + 1, "%.*f", kPrecision, values[i]);
        out.resize(at + static_cast<size_t>(needed));
    }
    if (count > 1) out += '}';
    return out;
}

// "{" then count numbers separated by "," then "}". Stored counts the
// components written, also when the text fails after them.
bool ReadDoubles(const char* text, double* values, int count, int& stored)
{
    stored = 0;
    if (text[0] != '{') return false;
    const char* at = text;
    for (int i = 0; i < count; ++i) {
        char* end = nullptr;
        // At stands on the opening brace or on a comma, so the number starts one character later.
        // The strtod call skips blanks before a number, but a blank after it fails the separator
        // test below.
        const double value = std::strtod(at + 1, &end);
        if (end == at + 1) return false;
        values[i] = value;
        stored = i + 1;
        at = end;
        // Besides checking the separator, this stops the loop at the end of the text, so at + 1
        // never steps past the terminator. For "{1,2}" with count 3, the second number is followed
        // by '}' while one is still due: the answer is false and stored is 2.
        if (*at != ',' && i < count - 1) return false;
    }
    return *at == '}';
}

// A value of this type is a plain run of 1, 3, 4 or 16 doubles, depending on the count MakeKind
// passes. The local arrays in FromText and ToText hold 16 doubles, so a larger count would need
// larger arrays there.
class DoublesType : public KFCurveNodeType {
public:
    // The name table is kept by pointer and must outlive the type. It may be shorter than the
    // count: the UV types have three components but two names, so index 2 answers "?".
    DoublesType(const char* name, int count, const char* const* names, int nameCount)
        : KFCurveNodeType(name, count * static_cast<int>(sizeof(double)), count), names_(names), nameCount_(nameCount)
    {
    }

    bool SetDefault(void* value) const override
    {
        if (!value) return false;
        // All-zero bytes are 0.0 in the IEEE double format, so one memset clears every component.
        std::memset(value, 0, static_cast<size_t>(GetSize()));
        return true;
    }

    bool FromText(const char* text, void* value) const override
    {
        if (!text || !value) return false;
        const int count = GetComponentCount();
        // A single component is written without braces, and whatever follows the number is
        // ignored: "2.5 cm" gives 2.5.
        if (count == 1) {
            const double parsed = std::strtod(text, nullptr);
            std::memcpy(value, &parsed, sizeof parsed);
            return true;
        }
        // Components read before a failure stay written.
        double values[16];
        int stored = 0;
        const bool ok = ReadDoubles(text, values, count, stored);
        // Only the first stored entries of the local array have been set, so only those are
        // copied. Reading "{1,2" into a vector replaces two components, leaves the third as it was
        // and answers false. Copying bytes also spares the caller from aligning the value for
        // double.
        std::memcpy(value, values, static_cast<size_t>(stored) * sizeof(double));
        return ok;
    }

    bool ToText(char* buffer, int size, const void* value) const override
    {
        if (!value) return false;
        double values[16];
        std::memcpy(values, value, static_cast<size_t>(GetSize()));
        return CopyOut(buffer, size, PrintDoubles(values, GetComponentCount()));
    }

    const char* GetComponentName(int index) const override
    {
        if (!names_) return nullptr;
        return index >= 0 && index < nameCount_ ? names_[index] : "?";
    }

private:
    const char* const* names_;
    int nameCount_;
};

// The value is one FbxTickTime object, and the caller's memory is accessed as such, so it must
// hold one. The component count is 0, which makes IsEqual compare bytes instead of doubles.
class TimeType : public KFCurveNodeType {
public:
    explicit TimeType(const char* name) : KFCurveNodeType(name, static_cast<int>(sizeof(FbxTickTime)), 0) {}

    bool SetDefault(void* value) const override
    {
        if (!value) return false;
        *static_cast<FbxTickTime*>(value) = FbxTickTime();
        return true;
    }

    bool FromText(const char* text, void* value) const override
    {
        if (!text || !value) return false;
        static_cast<FbxTickTime*>(value)->SetTimeText(text, FbxTickTime::eDefaultMode, FbxTickTime::eDefaultProtocol);
        return true;
    }

    bool ToText(char* buffer, int size, const void* value) const override
    {
        if (!value) return false;
        char text[128];
        static_cast<const FbxTickTime*>(value)->FormatTimeCodeChars(text, sizeof text, 5, FbxTickTime::eDefaultMode,
                                                                    FbxTickTime::eDefaultProtocol);
        // CopyOut takes a std::string, which is built by reading up to a terminator; setting the
        // last byte keeps that read inside the array.
        text[sizeof text - 1] = '\0';
        return CopyOut(buffer, size, text);
    }

    // Answers "?" for every index, whereas the scalar and matrix types answer null.
    const char* GetComponentName(int) const override { return "?"; }
};

const char* const kXyz[] = {"x", "y", "z"};
const char* const kXyzw[] = {"x", "y", "z", "w"};
const char* const kRgb[] = {"r", "g", "b"};
const char* const kRgba[] = {"r", "g", "b", "a"};
const char* const kHsb[] = {"H", "S", "B"};
const char* const kUv[] = {"U", "V"};

// Selects the value layout in MakeKind and the base type in BaseName; a new kind needs a case in
// both.
enum class Kind { Scalar, Vector, Vector4, Matrix, Time };

// One row of the start-up table. The names pointer is stored in the type made from the row, so it
// must point to static data; nameCount counts its entries, not the components.
struct BuiltIn {
    const char* name;
    Kind kind;
    const char* const* names;
    int nameCount;
};

// In name order, as the start-up registration runs them.
const BuiltIn kBuiltIns[] = {
        {"Action", Kind::Scalar, nullptr, 0},
        {"Bool", Kind::Scalar, nullptr, 0},
        {"Camera Index", Kind::Scalar, nullptr, 0},
        {"Color", Kind::Vector, kRgb, 3},
        {"ColorAndAlpha", Kind::Vector4, kRgba, 4},
        {"Cone angle", Kind::Scalar, nullptr, 0},
        {"Enum", Kind::Scalar, nullptr, 0},
        {"FieldOfView", Kind::Scalar, nullptr, 0},
        {"FieldOfViewX", Kind::Scalar, nullptr, 0},
        {"FieldOfViewY", Kind::Scalar, nullptr, 0},
        {"Float", Kind::Scalar, nullptr, 0},
        {"Fog", Kind::Scalar, nullptr, 0},
        {"HSB", Kind::Vector, kHsb, 3},
        {"IK Reach Rotation", Kind::Scalar, nullptr, 0},
        {"IK Reach Translation", Kind::Scalar, nullptr, 0},
        {"Integer", Kind::Scalar, nullptr, 0},
        {"Intensity", Kind::Scalar, nullptr, 0},
        {"Lcl Quaternion", Kind::Vector4, kXyzw, 4},
        {"Lcl Rotation", Kind::Vector, kXyz, 3},
        {"Lcl Scaling", Kind::Vector, kXyz, 3},
        {"Lcl Translation", Kind::Vector, kXyz, 3},
        {"Look at", Kind::Vector, kXyz, 3},
        {"Matrix", Kind::Matrix, nullptr, 0},
        {"Matrix Rotation", Kind::Matrix, nullptr, 0},
        {"Matrix Scaling", Kind::Matrix, nullptr, 0},
        {"Matrix Transformation", Kind::Matrix, nullptr, 0},
        {"Matrix Translation", Kind::Matrix, nullptr, 0},
        {"Number", Kind::Scalar, nullptr, 0},
        {"Occlusion", Kind::Scalar, nullptr, 0},
        {"OpticalCenterX", Kind::Scalar, nullptr, 0},
        {"OpticalCenterY", Kind::Scalar, nullptr, 0},
        {"Orientation", Kind::Vector, kXyz, 3},
        {"Quaternion", Kind::Vector4, kXyzw, 4},
        {"Real", Kind::Scalar, nullptr, 0},
        {"Roll", Kind::Scalar, nullptr, 0},
        {"Rotation", Kind::Vector, kXyz, 3},
        {"Scaling", Kind::Vector, kXyz, 3},
        {"Scaling UV", Kind::Vector, kUv, 2},
        {"Shape", Kind::Scalar, nullptr, 0},
        {"Time", Kind::Time, nullptr, 0},
        {"TimeWarp", Kind::Scalar, nullptr, 0},
        {"Translation", Kind::Vector, kXyz, 3},
        {"Translation UV", Kind::Vector, kUv, 2},
        {"Vector", Kind::Vector, kXyz, 3},
        {"Vector4", Kind::Vector4, kXyzw, 4},
        {"Visibility", Kind::Scalar, nullptr, 0},
        {"Weight", Kind::Scalar, nullptr, 0},
};
constexpr int kBuiltInCount = static_cast<int>(sizeof kBuiltIns / sizeof kBuiltIns[0]);
// Adding or removing a row stops the build until this number is changed too.
static_assert(kBuiltInCount == 47);

// The types made here (built-in or through the kind constructors) live until
// the process ends; this list owns them.
std::vector<std::unique_ptr<KFCurveNodeType>>& Owned()
{
    static std::vector<std::unique_ptr<KFCurveNodeType>> owned;
    return owned;
}

// Answers null when memory runs out, since the nothrow form of new is used. Without a name table,
// vectors fall back to x, y, z and four-component types to x, y, z, w; the scalar, matrix and time
// kinds ignore the names passed in.
KFCurveNodeType* MakeKind(const char* name, Kind kind, const char* const* names, int nameCount)
{
    switch (kind) {
    case Kind::Scalar:
        return new (std::nothrow) DoublesType(name, 1, nullptr, 0);
    case Kind::Vector:
        return new (std::nothrow) DoublesType(name, 3, names ? names : kXyz, names ? nameCount : 3);
    case Kind::Vector4:
        return new (std::nothrow) DoublesType(name, 4, names ? names : kXyzw, names ? nameCount : 4);
    case Kind::Matrix:
        return new (std::nothrow) DoublesType(name, 16, nullptr, 0);
    case Kind::Time:
        return new (std::nothrow) TimeType(name);
    }
    return nullptr;
}

// Creates a type and hands it to Owned(), returning a plain pointer that the caller must not
// delete. The type is not yet in the registry and is still its own base. If the list cannot grow,
// the type is freed and the answer is null.
KFCurveNodeType* Make(const char* name, Kind kind, const char* const* names, int nameCount)
{
    std::unique_ptr<KFCurveNodeType> type(MakeKind(name, kind, names, nameCount));
    if (!type) return nullptr;
    try {
        Owned().push_back(std::move(type));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    return Owned().back().get();
}

// Undoes the latest Make and destroys the type. It acts only when the type is the last one owned,
// so it must run before another Make.
void Unmake(KFCurveNodeType* type)
{
    std::vector<std::unique_ptr<KFCurveNodeType>>& owned = Owned();
    if (!owned.empty() && owned.back().get() == type) owned.pop_back();
}

// Each name returned is itself a built-in of the same kind, so "Number", "Vector", "Vector4",
// "Matrix" and "Time" end up as their own base.
const char* BaseName(Kind kind)
{
    switch (kind) {
    case Kind::Scalar:
        return "Number";
    case Kind::Vector:
        return "Vector";
    case Kind::Vector4:
        return "Vector4";
    case Kind::Matrix:
        return "Matrix";
    case Kind::Time:
        return "Time";
    }
    return "Number";
}

bool SortedInsert(KFCurveNodeType* type)
{
    std::vector<KFCurveNodeType*>& registry = Registry();
    // The built-ins count towards the limit: with all 47 present, 4049 further entries fit.
    if (static_cast<int>(registry.size()) >= KFCurveNodeType::kMaxRegistered) return false;
    try {
        // After the last entry of an equal name: earlier registrations of a
        // name stay first.
        auto at = std::upper_bound(registry.begin(), registry.end(), type,
                                   [](const KFCurveNodeType* a, const KFCurveNodeType* b) {
                                       // This order must match the strcmp test in FindRegistered,
                                       // or its binary search would miss entries.
                                       return KFCurveNodeType::CompareNames(a, b) < 0;
                                   });
        registry.insert(at, type);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

// Among equal names the earliest registration is found, because lower_bound stops at the first
// one. The name must not be null. It does not call EnsureBuiltIns, which itself uses this function
// while the built-ins are being set up.
KFCurveNodeType* FindRegistered(const char* name)
{
    const std::vector<KFCurveNodeType*>& registry = Registry();
    auto at =
            std::lower_bound(registry.begin(), registry.end(), name, [](const KFCurveNodeType* a, const char* wanted) {
                return std::strcmp(a->GetName(), wanted) < 0;
            });
    // The search stops at the first name not less than the wanted one, which may be a different
    // name: among the built-ins, "Vector3" lands on "Vector4", so equality has to be tested.
    if (at == registry.end() || std::strcmp((*at)->GetName(), name) != 0) return nullptr;
    return *at;
}

// Registers the built-in types once, before the first registry use. They live
// for the whole process.
void EnsureBuiltIns()
{
    // The initializer of a local static runs once, and concurrent first callers wait for it. Code
    // inside it must not call Find, Register or anything else that enters EnsureBuiltIns, since
    // re-entering an initialization in progress is undefined.
    static const bool done = [] {
        KFCurveNodeType* made[kBuiltInCount] = {};
        for (int i = 0; i < kBuiltInCount; ++i) {
            made[i] = Make(kBuiltIns[i].name, kBuiltIns[i].kind, kBuiltIns[i].names, kBuiltIns[i].nameCount);
            if (made[i]) SortedInsert(made[i]);
        }
        // Bases need a second pass because a type can precede its base in the table: "Action" is
        // registered long before "Number". A type whose base could not be made becomes its own
        // base.
        for (int i = 0; i < kBuiltInCount; ++i) {
            if (!made[i]) continue;
            KFCurveNodeType* base = FindRegistered(BaseName(kBuiltIns[i].kind));
            made[i]->SetBaseType(base ? base : made[i]);
        }
        return true;
    }();
    (void)done;
}

// The name pointer is stored as given, so its text must last as long as the type, that is, until
// the process ends. A name already in use is accepted: the new type is placed behind the older
// ones, and Find keeps answering the first.
KFCurveNodeType* ConstructKind(const char* name, Kind kind)
{
    EnsureBuiltIns();
    if (!name) return nullptr;
    KFCurveNodeType* type = Make(name, kind, nullptr, 0);
    if (!type) return nullptr;
    // A type that cannot be registered is destroyed at once, so a null answer leaves nothing
    // behind in Owned().
    if (!SortedInsert(type)) {
        Unmake(type);
        return nullptr;
    }
    // ConstructScalar("Number") gets the built-in "Number" as its base, not itself, because the
    // older entry is found first.
    KFCurveNodeType* base = FindRegistered(BaseName(kind));
    type->SetBaseType(base ? base : type);
    return type;
}

} // namespace

// A null name becomes empty text, so the strcmp calls always have a string to read. Registering
// from the constructor works because only the name is read, and it is already set. Such a type is
// not in Owned(); its creator keeps ownership.
KFCurveNodeType::KFCurveNodeType(const char* name, bool registerType) : name_(name ? name : ""), base_(this)
{
    if (registerType) Register(this);
}

// Leaves registration to the code that creates the derived object, which does it once the object
// is complete.
KFCurveNodeType::KFCurveNodeType(const char* name, int size, int componentCount)
    : name_(name ? name : ""), size_(size), componentCount_(componentCount), base_(this)
{
}

bool KFCurveNodeType::SetDefault(void*) const { return false; }
bool KFCurveNodeType::FromText(const char*, void*) const { return false; }
bool KFCurveNodeType::ToText(char*, int, const void*) const { return false; }
const char* KFCurveNodeType::GetComponentName(int) const { return nullptr; }

KFCurveNodeType* KFCurveNodeType::ConstructScalar(const char* name) { return ConstructKind(name, Kind::Scalar); }
KFCurveNodeType* KFCurveNodeType::ConstructVector3(const char* name) { return ConstructKind(name, Kind::Vector); }
KFCurveNodeType* KFCurveNodeType::ConstructVector4(const char* name) { return ConstructKind(name, Kind::Vector4); }
KFCurveNodeType* KFCurveNodeType::ConstructMatrix(const char* name) { return ConstructKind(name, Kind::Matrix); }
KFCurveNodeType* KFCurveNodeType::ConstructTime(const char* name) { return ConstructKind(name, Kind::Time); }

KFCurveNodeType* KFCurveNodeType::Find(const char* name)
{
    EnsureBuiltIns();
    if (!name) return nullptr;
    // The replacement comes before the search, so a type registered under the name "Trigger" is
    // not reachable through Find, only by index or as the answer of Register.
    if (std::strcmp(name, "Trigger") == 0) name = "Action";
    return FindRegistered(name);
}

KFCurveNodeType* KFCurveNodeType::Register(KFCurveNodeType* type)
{
    EnsureBuiltIns();
    if (!type) return nullptr;
    // The search must come before the insertion; afterwards a new name would find the type just
    // added. A null answer means that the name was free or that the type was null.
    KFCurveNodeType* before = FindRegistered(type->GetName());
    SortedInsert(type);
    return before;
}

int KFCurveNodeType::GetRegisteredCount()
{
    EnsureBuiltIns();
    return static_cast<int>(Registry().size());
}

// Positions follow the name order, so a later registration can shift them; an index should not be
// kept across one.
KFCurveNodeType* KFCurveNodeType::GetRegistered(int index)
{
    EnsureBuiltIns();
    const std::vector<KFCurveNodeType*>& registry = Registry();
    if (index < 0 || index >= static_cast<int>(registry.size())) return nullptr;
    return registry[static_cast<size_t>(index)];
}

int KFCurveNodeType::CompareNames(const KFCurveNodeType* a, const KFCurveNodeType* b)
{
    return std::strcmp(a->GetName(), b->GetName());
}

// Decides by name alone, whatever the layout: a vector type constructed as "Enum" counts as
// discrete.
bool KFCurveNodeType::IsDiscrete() const
{
    static const char* const kDiscrete[] = {"Bool", "Action", "Integer", "Enum", "Camera Index", "Visibility"};
    for (const char* name : kDiscrete) {
        if (std::strcmp(name_, name) == 0) return true;
    }
    return false;
}

// Goes by the name and not the kind, so a type made by ConstructTime under another name still
// answers "Number".
KFCurveNodeType* KFCurveNodeType::GetCurveValueType() const
{
    return Find(std::strcmp(name_, "Time") == 0 ? "Time" : "Number");
}

bool KFCurveNodeType::IsEqual(const void* a, const void* b, double tolerance) const
{
    if (!a || !b) return false;
    // The built-in "Time" already has no components; the name test also sends a type with
    // components that is called "Time" to the byte comparison.
    if (componentCount_ > 0 && std::strcmp(name_, "Time") != 0) {
        for (int i = 0; i < componentCount_; ++i) {
            double x;
            double y;
            std::memcpy(&x, static_cast<const char*>(a) + i * sizeof(double), sizeof x);
            std::memcpy(&y, static_cast<const char*>(b) + i * sizeof(double), sizeof y);
            // A difference equal to the tolerance still passes: with 0.5, the values 1.0 and 1.5
            // are equal, while 1.0 and 2.0 are not.
            if (x - y > tolerance || y - x > tolerance) return false;
        }
        return true;
    }
    // The tolerance plays no part here. A base-layout type has size 0, so two non-null values
    // compare equal.
    return std::memcmp(a, b, static_cast<size_t>(size_)) == 0;
}

} // namespace Tessarine::fbx
