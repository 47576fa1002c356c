/*
 * Keeps object names distinct by writing marks into clashing ones, and restores the earlier names
 * by reading the marks back. FbxSceneNameConverter::Convert turns a mode number into settings for
 * Run, which sends the scene's objects class by class through one FbxNameClashRenamer and can then
 * work on the name spaces of the node tree. The renamer remembers names it has already given out,
 * so the outcome depends on the order of the objects and on when its tables are cleared.
 * FbxObjectNameRenamer and the free helpers at the end work on single names with the same number
 * and case marks.
 */
#include "sdk/fbx/scene/FbxNameClash.h"

#include <cctype>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "sdk/fbx/core/FbxClassRecords.h"
#include "sdk/fbx/core/FbxObjectQuery.h"
#include "sdk/fbx/scene/FbxNode.h"
#include "sdk/fbx/scene/FbxScene.h"

namespace Tessarine::fbx {

namespace {

// These texts end up inside names, and the decoders find them by searching for them, so a changed
// marker makes names encoded earlier undecodable.
constexpr const char* kNumberMarker = "_ncl1_";
constexpr const char* kCaseMarker = "_ncl2_";
constexpr const char* kNameSpaceMarker = "_NSclash";
// Must equal the length of kNameSpaceMarker; RemoveNameSpaceClashMarks uses it to step over the
// mark.
constexpr int kNameSpaceMarkerLength = 8;
// Letter-case masks are signed 32-bit numbers written in decimal: positions 0 to 30 stay clear of the sign bit.
constexpr int kLastMaskPosition = 30;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Gives null when the allocation fails. The block comes from MemAllocate, so an entry made here is
// ended with std::destroy_at and MemRelease, not with delete.
FbxNameClashEntry* NewEntry(const FbxText& name)
{
    void* block = MemAllocate(sizeof(FbxNameClashEntry));
    return block != nullptr ? ::new (block) FbxNameClashEntry(name) : nullptr;
}

// A mask written by the encoder: leading decimal digits of the span, at most 31 bits. A sign, an overflow or no
// digit at all gives 0, so a damaged suffix changes no letter.
int32_t ReadMask(const FbxText& text, int begin, int end)
{
    int64_t value = 0;
    bool any = false;
    for (int i = begin; i < end && i < text.GetLength(); ++i) {
        const char c = text.CharAt(i);
        if (!IsDigit(c)) break;
        value = value * 10 + (c - '0');
        // Checked after each digit, so the 64-bit value stays far from overflowing however many
        // digits follow.
        if (value > INT32_MAX) return 0;
        any = true;
    }
    return any ? static_cast<int32_t>(value) : 0;
}

// Applies the bits of a mask to the first `limit` characters: bit i turns character i with the given function.
void ApplyMask(FbxText& name, int32_t mask, int limit, int (*turn)(int))
{
    if (mask <= 0) return;
    char* chars = name.GetBuffer();
    for (int i = 0; i <= kLastMaskPosition && i < limit; ++i) {
        // Mask 5 has bits 0 and 2 set, so it turns the first and third characters and leaves the
        // others alone.
        if ((mask & (int32_t(1) << i)) == 0) continue;
        chars[i] = static_cast<char>(turn(static_cast<unsigned char>(chars[i])));
    }
}

// These two change ASCII letters only and hand back any other value unchanged, independent of the
// locale.
int ToLowerC(int c) { return (c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c; }
int ToUpperC(int c) { return (c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c; }

// Steps shared by the renamer's decoding and the free helper: reads a "_ncl2_" suffix back and cuts it.
bool DecodeCaseSuffix(FbxText& name)
{
    const int c = name.Find(kCaseMarker);
    if (c < 0) return false;
    const FbxText tail = name.MidToEnd(c);
    int32_t upperMask = 0;
    int32_t lowerMask = 0;
    const int u = tail.Find("ul");
    const int v = tail.Find("lu");
    // The "ul" digits end where "lu" begins: in "ul1lu6" the masks are 1 and 6.
    if (u >= 0) upperMask = ReadMask(tail, u + 2, v >= 0 ? v : tail.GetLength());
    if (v >= 0) lowerMask = ReadMask(tail, v + 2, tail.GetLength());
    FbxText head = name.Left(c);
    ApplyMask(head, upperMask, c, ToLowerC);
    ApplyMask(head, lowerMask, c, ToUpperC);
    name = head;
    return true;
}

// "a:b:Cube" with ':' gives "a:b". A text without the separator, or a separator of '\0', gives an
// empty text.
FbxText TextBeforeLast(const FbxText& text, char separator)
{
    const int at = separator != '\0' ? text.ReverseFindChar(separator) : -1;
    return at >= 0 ? text.Left(at) : FbxText();
}

void DeleteTexts(FbxDynArray<FbxText*>& texts) { texts.DeleteAll(); }

// The components of a name space, innermost first; an empty name space gives one empty component.
template <typename Add>
void SplitNameSpace(FbxText rest, char separator, Add add)
{
    for (int at = separator != '\0' ? rest.ReverseFindChar(separator) : -1; at >= 0;
         at = rest.ReverseFindChar(separator)) {
        add(rest.MidToEnd(at + 1));
        rest = rest.Left(at);
    }
    add(rest);
}

bool ContainsText(const FbxDynArray<FbxText*>& texts, const FbxText& text)
{
    for (const FbxText* t : texts) {
        if (t != nullptr && t->Compare(text.GetChars()) == 0) return true;
    }
    return false;
}

// A pre-order walk of a node tree with an explicit stack: visit(node) answers whether to descend.
template <typename Visit>
void WalkNodes(FbxNode* root, Visit visit)
{
    if (root == nullptr) return;
    struct Frame {
        FbxNode* node;
        int32_t next;
    };
    FbxDynArray<Frame> stack;
    // When visit refuses the root, the stack stays empty and the walk ends at once.
    if (visit(root)) stack.Add(Frame{root, 0});
    while (!stack.IsEmpty()) {
        Frame& top = stack[stack.GetCount() - 1];
        if (top.next >= top.node->GetChildCount()) {
            stack.RemoveAt(stack.GetCount() - 1);
            continue;
        }
        // The child index is advanced before the Add below, because growing the stack may move its
        // frames and leave `top` dangling.
        FbxNode* child = top.node->GetChild(top.next++);
        if (child != nullptr && visit(child)) {
            if (stack.Add(Frame{child, 0}) < 0) return;
        }
    }
}

} // namespace

// ---- renamer base and numbering ----

FbxNameRenamer::~FbxNameRenamer() = default;

FbxNumberingRenamer::~FbxNumberingRenamer() { mEntries.DeleteAll(); }

void FbxNumberingRenamer::Reset() { mEntries.DeleteAll(); }

// The first object with a name keeps it and the answer is false. Later ones get the entry's raised
// counter appended directly: with the counter at 2, "Cube" becomes "Cube2". Names are compared
// with regard to case.
bool FbxNumberingRenamer::Rename(FbxNameRecord& record)
{
    const FbxText& name = record.CurrentName();
    for (FbxNameClashEntry* entry : mEntries) {
        if (entry->name.Compare(name.GetChars()) != 0) continue;
        ++entry->counter;
        FbxText renamed = entry->name;
        renamed.AppendInt(entry->counter);
        record.SetCurrentName(renamed.GetChars());
        return true;
    }
    mEntries.AddNew(name);
    return false;
}

// The copy starts without entries, so counters reached here are not carried over.
FbxNameRenamer* FbxNumberingRenamer::Clone() const { return new FbxNumberingRenamer(); }

// ---- name-clash renamer ----

FbxNameClashRenamer::FbxNameClashRenamer(int32_t direction, uint8_t option) : mDirection(direction), mOption(option)
{
    // Both tables index the same entries: one finds a name spelled identically, the other a name
    // that may differ in letter case. Their modes are set before the first name is added.
    mExactTable.SetCaseSensitive(true);
    mNoCaseTable.SetCaseSensitive(false);
}

FbxNameClashRenamer::~FbxNameClashRenamer()
{
    ClearNameTable();
    ClearNameSpaceEntries();
}

// Deliberately leaves the recorded names alone; they are cleared by SetClashType on a change of
// type and by the destructor.
void FbxNameClashRenamer::Reset() {}

bool FbxNameClashRenamer::Rename(FbxNameRecord& record)
{
    return mDirection == 0 ? EncodeName(record) : DecodeName(record);
}

// There is no copy to be had, so a caller has to be ready for null.
FbxNameRenamer* FbxNameClashRenamer::Clone() const { return nullptr; }

// Replacing ":" by "::" would create a new ":" each time and never finish. Equal separators are no
// loop, since ReplaceSeparators returns before replacing anything.
bool FbxNameClashRenamer::SeparatorsLoop(const FbxText& input, const FbxText& output) const
{
    return input.Compare(output.GetChars()) != 0 && output.Find(input.GetChars()) >= 0;
}

bool FbxNameClashRenamer::SetInputSeparator(const FbxText& separator)
{
    // The check uses the output separator held at this moment, so the order of the two setters can
    // decide whether a pair is accepted. A refused separator leaves the previous one in place.
    if (separator.IsEmpty() || SeparatorsLoop(separator, mOutputSeparator)) return false;
    mInputSeparator = separator;
    return true;
}

bool FbxNameClashRenamer::SetOutputSeparator(const FbxText& separator)
{
    if (separator.IsEmpty() || SeparatorsLoop(mInputSeparator, separator)) return false;
    mOutputSeparator = separator;
    return true;
}

bool FbxNameClashRenamer::ReplaceSeparators(FbxText& name) const
{
    if (mInputSeparator.Compare(mOutputSeparator.GetChars()) == 0) return true;
    if (mInputSeparator.IsEmpty() || SeparatorsLoop(mInputSeparator, mOutputSeparator)) return false;
    // Each round replaces the first occurrence from the start, so a replacement may complete a new occurrence
    // with the bytes around it. A separator pair that kept doing so is given up on with the name as it was.
    const FbxText original = name;
    // A name of 9 characters gets at most 40 replacements before the original is restored.
    const int64_t limit = 4 * (int64_t(name.GetLength()) + 1);
    for (int64_t round = 0; name.Find(mInputSeparator.GetChars()) >= 0; ++round) {
        if (round >= limit || !name.ReplaceFirstFrom(mInputSeparator.GetChars(), mOutputSeparator.GetChars(), 0)) {
            name = original;
            return false;
        }
    }
    return true;
}

// The tables hold plain pointers into mEntries, so they are emptied before the entries are
// deleted.
void FbxNameClashRenamer::ClearNameTable()
{
    mExactTable.Clear();
    mNoCaseTable.Clear();
    mEntries.DeleteAll();
}

void FbxNameClashRenamer::ClearNameSpaceEntries() { mNameSpaceEntries.DeleteAll(); }

// One entry goes into both tables, so its counter is shared whichever table finds it. Null means
// the entry could not be made and nothing was recorded.
FbxNameClashEntry* FbxNameClashRenamer::RecordName(const FbxText& name)
{
    FbxNameClashEntry* entry = mEntries.AddNew(name);
    if (entry == nullptr) return nullptr;
    mExactTable.Add(name.GetChars(), entry);
    mNoCaseTable.Add(name.GetChars(), entry);
    return entry;
}

void FbxNameClashRenamer::SetClashType(int32_t type)
{
    // A change of type starts with no recorded names. Run relies on this: its second pass must not
    // take the names recorded by the first for clashes.
    if (type != mClashType) ClearNameTable();
    mClashType = type;
}

// Replaces each byte that is neither an ASCII letter or digit nor the separator, in place. Without
// keepNameSpace it also splits the name: the cleaned prefix goes to mDecodedNameSpace and only the
// last part stays in `name`, so "a b:c-d" with ':' leaves "a_b" there and "c_d" here. DecodeName
// joins the two again.
FbxText& FbxNameClashRenamer::CleanName(FbxText& name, const char* replacement, bool keepNameSpace)
{
    const char separator = SeparatorChar();
    if (!keepNameSpace) {
        const int p = separator != '\0' ? name.ReverseFindChar(separator) : -1;
        if (p >= 0) {
            FbxText nameSpace = name.Left(p);
            // The inner call keeps the name space, so it does not split again or overwrite
            // mDecodedNameSpace itself.
            mDecodedNameSpace = CleanName(nameSpace, replacement, true);
            name = name.MidToEnd(p + 1);
        } else {
            mDecodedNameSpace = FbxText();
        }
    }
    const char with = (replacement != nullptr && *replacement != '\0') ? *replacement : '_';
    char* chars = name.GetBuffer();
    for (int i = 0, n = name.GetLength(); i < n; ++i) {
        const auto c = static_cast<unsigned char>(chars[i]);
        // The range test comes first, so bytes of 128 and up are replaced whatever the locale
        // says. A character stored as two such bytes becomes two replacement characters.
        const bool letterOrDigit = c < 128 && std::isalnum(c) != 0;
        if (!letterOrDigit && chars[i] != separator) chars[i] = with;
    }
    return name;
}

// Normalises the name first, then marks a clash with a recorded one. The answer is true only for a
// clash mark: a name altered merely by separators, cleaning or the leading "_" still reports
// false, although the record holds the new text.
bool FbxNameClashRenamer::EncodeName(FbxNameRecord& record)
{
    FbxText name = record.CurrentName();
    ReplaceSeparators(name);
    if (mReplaceInvalid) CleanName(name, "_", true);
    if (mNoLeadingDigit && !name.IsEmpty() && IsDigit(name.CharAt(0))) name = FbxText("_") + name;
    record.SetCurrentName(name.GetChars());

    bool changed = false;
    auto* exact = static_cast<FbxNameClashEntry*>(mExactTable.Find(name.GetChars()));
    // Runs only when no identical name is recorded, while numbering below needs one, so a single
    // call adds at most one kind of mark.
    if (!mCaseSensitive && mClashType != eNoCaseRule && exact == nullptr) {
        auto* same = static_cast<FbxNameClashEntry*>(mNoCaseTable.Find(name.GetChars()));
        // The masks compare position by position, which needs equal lengths.
        if (same != nullptr && same->name.GetLength() == name.GetLength()) {
            int32_t upper = 0;
            int32_t lower = 0;
            bool markable = true;
            for (int i = 0, n = name.GetLength(); i < n && markable; ++i) {
                const char recorded = same->name.CharAt(i);
                if (recorded == name.CharAt(i)) continue;
                // Bit 31 would be the sign, so a difference past position 30 cannot be written and
                // the name is left without a case mark.
                if (i > kLastMaskPosition) {
                    markable = false;
                    break;
                }
                // The masks describe the recorded spelling, which becomes the stem. With "CUBE"
                // recorded, "Cube" differs at positions 1, 2 and 3, so upper is 2 + 4 + 8 = 14 and
                // the result is "CUBE_ncl2_ul14".
                if (recorded >= 'A' && recorded <= 'Z') upper |= int32_t(1) << i;
                else lower |= int32_t(1) << i;
            }
            if (markable) {
                FbxText renamed = same->name;
                renamed += kCaseMarker;
                if (upper != 0) renamed += "ul", renamed.AppendInt(upper);
                if (lower != 0) renamed += "lu", renamed.AppendInt(lower);
                record.SetCurrentName(renamed.GetChars());
                changed = true;
            }
        }
    }
    if (mClashType != eNoNumberingRule && exact != nullptr) {
        ++exact->counter;
        FbxText renamed = exact->name;
        renamed += kNumberMarker;
        renamed.AppendInt(exact->counter);
        record.SetCurrentName(renamed.GetChars());
        changed = true;
    }
    const FbxText result = record.CurrentName();
    const char separator = SeparatorChar();
    // Without a separator in the result the record keeps the name space it came with.
    if (separator != '\0' && result.FindChar(separator) >= 0) {
        record.SetNameSpace(TextBeforeLast(result, separator).GetChars());
    }
    // The final name is recorded even when nothing clashed; otherwise the next object of the same
    // name would find nothing to clash with.
    RecordName(result);
    return changed;
}

// Undoes EncodeName. The number is cut before the case suffix is read, because Run adds case marks
// in its first pass and numbers in its second, so the number stands last: "Cube_ncl2_ul1_ncl1_2"
// becomes "Cube_ncl2_ul1" and then "cube".
bool FbxNameClashRenamer::DecodeName(FbxNameRecord& record)
{
    FbxText name = record.CurrentName();
    ReplaceSeparators(name);
    bool changed = false;
    int a = name.Find(kNumberMarker);
    if (a >= 0) {
        const int open = name.ReverseFindChar('(');
        if (open >= 0) a = open;
        const int close = name.ReverseFindChar(')');
        bool digitsOnly = true;
        if (open >= 0 && close >= 0 && a < close) {
            for (int i = a + 1; i < close; ++i) digitsOnly = digitsOnly && IsDigit(name.CharAt(i));
        }
        // A marker at position 0 is left alone, as cutting there would leave an empty name.
        if (digitsOnly && a > 0) {
            name = name.Left(a);
            changed = true;
        }
    }
    if (DecodeCaseSuffix(name)) changed = true;
    if (mReplaceInvalid) CleanName(name, "_", false);
    // CleanName has taken the prefix off the name; it is put back here with the output separator,
    // and the record's name space is set to match.
    if (!mDecodedNameSpace.IsEmpty()) {
        FbxText full = mDecodedNameSpace;
        full += mOutputSeparator;
        full += name;
        record.SetCurrentName(full.GetChars());
        record.SetNameSpace(mDecodedNameSpace.GetChars());
    } else {
        record.SetCurrentName(name.GetChars());
    }
    return changed;
}

// Starts at the parent, so the node's own components are not included. Each distinct text is added
// once, and the caller has to delete the texts.
void FbxNameClashRenamer::CollectAncestorNameSpaces(FbxNode* node, FbxDynArray<FbxText*>& list)
{
    if (node == nullptr) return;
    const char separator = SeparatorChar();
    auto append = [&list](const FbxText& part) {
        if (!ContainsText(list, part)) list.AddNew(part);
    };
    for (FbxNode* parent = node->GetParent(); parent != nullptr; parent = parent->GetParent()) {
        SplitNameSpace(parent->GetNameSpaceText(), separator, append);
    }
}

// The name space is derived from the full name, so both stay in step: "a:b:Cube" gives "a:b", and
// a name without the separator clears the name space.
void FbxNameClashRenamer::SetNodeNameAndSpace(FbxNode* node, const FbxText& name) const
{
    node->SetName(name.GetChars());
    node->SetNameSpace(TextBeforeLast(name, SeparatorChar()).GetChars());
}

// Includes `node` itself. In each name only the first occurrence is replaced, and nodes whose name
// lacks the text are left untouched.
bool FbxNameClashRenamer::ReplaceInSubtree(FbxNode* node, const FbxText& oldText, const FbxText& newText)
{
    bool changed = false;
    WalkNodes(node, [&](FbxNode* n) {
        FbxText name = n->GetNameText();
        if (name.ReplaceFirstFrom(oldText.GetChars(), newText.GetChars(), 0)) {
            SetNodeNameAndSpace(n, name);
            changed = true;
        }
        return true;
    });
    return changed;
}

// The name-space components in force above the current node, with the number of levels that
// contribute each. A component used on two levels must survive when the walk leaves the lower one,
// which is why it is counted rather than merely stored.
struct FbxNameClashRenamer::AncestorSet {
    std::unordered_map<std::string, int32_t> counts;
    void Add(const FbxText& part) { ++counts[part.GetChars()]; }
    void Remove(const std::string& part)
    {
        const auto found = counts.find(part);
        if (found != counts.end() && --found->second == 0) counts.erase(found);
    }
    bool Contains(const FbxText& part) const { return counts.count(part.GetChars()) != 0; }
};

bool FbxNameClashRenamer::ResolveOneNode(FbxNode* node, const AncestorSet& ancestors)
{
    FbxDynArray<FbxText*> parts;
    node->GetNameSpaceParts(parts, SeparatorChar());
    // Components that an ancestor also carries are inherited and no clash, so they are dropped.
    // Going backwards keeps the indexes still to be visited valid after RemoveAt.
    for (int32_t i = parts.GetCount() - 1; i >= 0; --i) {
        if (!ancestors.Contains(*parts[i])) continue;
        std::destroy_at(parts[i]);
        MemRelease(parts[i]);
        parts.RemoveAt(i);
    }

    bool changed = false;
    int start = parts.IsEmpty() ? 0 : parts[0]->GetLength();
    for (int32_t k = 0; k < parts.GetCount(); ++k) {
        const FbxText& part = *parts[k];
        FbxNameClashEntry* found = nullptr;
        for (FbxNameClashEntry* entry : mNameSpaceEntries) {
            if (entry->name.Compare(part.GetChars()) == 0) {
                found = entry;
                break;
            }
        }
        if (found == nullptr) {
            mNameSpaceEntries.AddNew(part);
            continue;
        }
        // The first remaining component is recorded when new but never marked.
        if (k == 0) continue;
        ++found->counter;
        FbxText marked = part;
        // With the counter at 1, "b" becomes "b_NSclash1". That text is recorded as well, so a
        // later component spelled the same way is seen as a clash.
        marked += kNameSpaceMarker;
        marked.AppendInt(found->counter);
        mNameSpaceEntries.AddNew(marked);
        FbxText name = node->GetNameText();
        name.ReplaceFirstFrom(part.GetChars(), marked.GetChars(), start);
        start += marked.GetLength();
        SetNodeNameAndSpace(node, name);
        // Descendants are renamed before the walk reaches them. They then carry the marked
        // component, find it among their ancestors and are not marked a second time.
        for (int32_t c = 0; c < node->GetChildCount(); ++c) ReplaceInSubtree(node->GetChild(c), part, marked);
        changed = true;
    }
    DeleteTexts(parts);
    return changed;
}

// With `reset` the recorded components are cleared before and after, so calls are independent;
// without it, components from earlier calls still count as taken.
bool FbxNameClashRenamer::ResolveNameSpaceClashes(FbxNode* node, bool reset)
{
    if (reset) ClearNameSpaceEntries();
    bool changed = false;
    if (node != nullptr) {
        // The components of every ancestor are kept as the walk goes down and dropped as it comes back up, so each
        // node is compared with its ancestors without walking up to the root again. A node's own components are
        // taken after it was resolved: that is what its descendants see.
        AncestorSet ancestors;
        FbxDynArray<FbxText*> above;
        // The walk may start below the root, so the components above the start node are loaded
        // first.
        CollectAncestorNameSpaces(node, above);
        for (const FbxText* part : above) ancestors.Add(*part);
        DeleteTexts(above);
        struct Frame {
            FbxNode* node;
            int32_t next;
            std::vector<std::string> parts;
        };
        std::vector<Frame> stack;
        auto enter = [&](FbxNode* n) {
            if (ResolveOneNode(n, ancestors)) changed = true;
            Frame frame{n, 0, {}};
            SplitNameSpace(n->GetNameSpaceText(), SeparatorChar(), [&](const FbxText& part) {
                ancestors.Add(part);
                // The texts are copied into the frame so that leaving the node removes exactly
                // what entering it added.
                frame.parts.emplace_back(part.GetChars());
            });
            stack.push_back(std::move(frame));
        };
        enter(node);
        while (!stack.empty()) {
            Frame& top = stack.back();
            if (top.next >= top.node->GetChildCount()) {
                for (const std::string& part : top.parts) ancestors.Remove(part);
                stack.pop_back();
                continue;
            }
            FbxNode* child = top.node->GetChild(top.next++);
            // `top` must not be used after this call: entering pushes a frame and may move the
            // vector's storage.
            if (child != nullptr) enter(child);
        }
    }
    if (reset) ClearNameSpaceEntries();
    return changed;
}

// Cuts each mark up to the output separator after it: in "a_NSclash12:Cube" the mark starts at 1
// and the separator is at 11, which leaves "a:Cube". Each round shortens the name, so the loop
// ends.
bool FbxNameClashRenamer::RemoveNameSpaceClashMarks(FbxNode* node)
{
    bool removed = false;
    WalkNodes(node, [&](FbxNode* n) {
        FbxText name = n->GetNameText();
        bool found = false;
        for (int a = name.Find(kNameSpaceMarker); a >= 0; a = name.Find(kNameSpaceMarker)) {
            // The separator is looked for after the mark: a separator that the mark itself holds ("_") would
            // otherwise be found at the mark and nothing would ever be removed.
            const int b = name.Find(mOutputSeparator.GetChars(), a + kNameSpaceMarkerLength);
            // A mark with no separator behind it stays, and false keeps the walk from going down
            // to this node's children.
            if (b < 0 || mOutputSeparator.IsEmpty()) return false;
            FbxText shorter = name.Left(a);
            shorter += name.GetCharsFrom(b);
            name = shorter;
            SetNodeNameAndSpace(n, name);
            found = true;
        }
        if (found) removed = true;
        return true;
    });
    return removed;
}

// ---- scene conversion ----

FbxSceneNameConverter::~FbxSceneNameConverter() = default;

void FbxSceneNameConverter::Convert(int32_t mode)
{
    const FbxText colon(":");
    // The arguments of Run are, in order: direction (0 encodes, otherwise decodes), option, case
    // sensitive, replace invalid characters, no leading digit, input and output separator, resolve
    // name-space clashes, remove name-space marks. A mode not listed changes nothing.
    switch (mode) {
    case 1:
    case 3:
        Run(0, 0, false, true, false, colon, colon, true, false);
        break;
    case 2:
    case 6:
        Run(0, 0, false, true, false, colon, colon, false, false);
        break;
    case 4:
        Run(0, 0, true, false, false, colon, colon, true, false);
        break;
    case 7:
        Run(1, 0, false, true, false, colon, colon, false, true);
        break;
    case 10:
        Run(0, 0, true, true, false, FbxText("."), colon, false, true);
        break;
    case 11:
        Run(1, 0, false, true, false, colon, FbxText("."), true, false);
        break;
    case 12:
    case 16:
        Run(0, 0, true, false, false, colon, colon, false, false);
        break;
    case 13:
        Run(1, 0, true, false, false, colon, colon, false, true);
        break;
    case 17:
        Run(0, 0, true, false, true, colon, FbxText("_"), false, true);
        break;
    default:
        break;
    }
}

void FbxSceneNameConverter::RenameObjects(FbxObject* object, bool nameFirst)
{
    FbxNameRecord record(object->GetName());
    record.SetNameSpace(object->GetNameSpaceText().GetChars());
    // The answer is not needed: the record may hold a cleaned name even when no clash was found,
    // so name and name space are written back either way.
    mRenamer->Rename(record);
    if (nameFirst) {
        object->SetName(record.GetCurrentName());
        object->SetNameSpace(record.GetNameSpace());
    } else {
        object->SetNameSpace(record.GetNameSpace());
        object->SetName(record.GetCurrentName());
    }
}

void FbxSceneNameConverter::Run(int32_t direction, uint8_t option, bool caseSensitive, bool replaceInvalid,
                                bool noLeadingDigit, const FbxText& inputSeparator, const FbxText& outputSeparator,
                                bool resolveNameSpaceClashes, bool removeNameSpaceMarks)
{
    if (mScene == nullptr) return;
    mRenamer = new FbxNameClashRenamer(direction, option);
    if (mRenamer == nullptr) return;
    mRenamer->SetCaseSensitive(caseSensitive);
    mRenamer->SetInputSeparator(inputSeparator);
    mRenamer->SetOutputSeparator(outputSeparator);
    mRenamer->SetReplaceInvalidChars(replaceInvalid);
    mRenamer->SetNoLeadingDigit(noLeadingDigit);

    static constexpr FbxClassRow kClasses[] = {
            FbxClassRow::Audio,       FbxClassRow::Node,           FbxClassRow::NodeAttribute,
            FbxClassRow::Pose,        FbxClassRow::GlobalSettings, FbxClassRow::SurfaceMaterial,
            FbxClassRow::Texture,     FbxClassRow::Video,          FbxClassRow::Deformer,
            FbxClassRow::SubDeformer, FbxClassRow::Constraint,
    };
    const FbxObjectProperty& root = mScene->RootProperty();
    // The name tables are emptied at the start of each class when encoding, so a node and a
    // texture may share a name.
    for (const FbxClassRow row : kClasses) {
        const FbxClassHandle classId = FbxRegisteredClassId(row);
        if (!classId.IsValid()) continue;
        const FbxObjectQuery query = FbxObjectQuery::ObjectType(classId);
        auto renameAll = [&](bool nameFirst) {
            for (int32_t i = 0; i < root.GetSrcObjectCountMatching(query); ++i) {
                FbxObject* object = root.GetSrcObjectMatching(query, i);
                if (object != nullptr) RenameObjects(object, nameFirst);
            }
        };
        // Decoding needs only the name itself, so one pass is enough and no clash type is set.
        if (direction != 0) {
            renameAll(false);
            continue;
        }
        // Case clashes are marked in the first pass and identical names numbered in the second.
        // "Cube", "cube", "Cube" first become "Cube", "Cube_ncl2_ul1", "Cube"; only then does the
        // last one get its number.
        mRenamer->SetClashType(FbxNameClashRenamer::eNoNumberingRule);
        renameAll(true);
        mRenamer->SetClashType(FbxNameClashRenamer::eNoCaseRule);
        renameAll(true);
    }
    // Comes after the renaming, because it reads and rewrites the node names that the passes above
    // have settled.
    if (resolveNameSpaceClashes) mRenamer->ResolveNameSpaceClashes(mScene->GetRootNode(), true);
    if (removeNameSpaceMarks) mRenamer->RemoveNameSpaceClashMarks(mScene->GetRootNode());
    delete mRenamer;
    mRenamer = nullptr;
}

// ---- separator-character renamers ----

FbxObjectNameRenamer::~FbxObjectNameRenamer() { Clear(); }

// The table holds plain pointers, so the entries are destroyed and released first and the table is
// emptied afterwards.
void FbxObjectNameRenamer::Clear()
{
    for (int32_t i = 0; i < mTable.GetCount(); ++i) {
        auto* entry = static_cast<FbxNameClashEntry*>(mTable.GetAt(i));
        if (entry == nullptr) continue;
        std::destroy_at(entry);
        MemRelease(entry);
    }
    mTable.Clear();
}

bool FbxObjectNameRenamer::DecodeRecord(FbxNameRecord& record)
{
    FbxText name = record.CurrentName();
    // Both steps run whatever the first one answers, since a name can carry both marks.
    const bool numbered = RemoveNameClashNumber(name);
    const bool cased = DecodeNameCaseClash(name);
    record.SetCurrentName(name.GetChars());
    return numbered || cased;
}

bool FbxObjectNameRenamer::EncodeRecord(FbxNameRecord& record)
{
    FbxText name = record.CurrentName();
    mTable.SetCaseSensitive(true);
    bool changed = false;
    if (auto* entry = static_cast<FbxNameClashEntry*>(mTable.Find(name.GetChars())); entry != nullptr) {
        // The numbered name may itself be taken (an object already called "Cube_ncl1_1"): the next number then.
        const FbxText base = name;
        do {
            // The counter lives in the entry of the unnumbered name, so the next duplicate goes on
            // from the last number tried.
            ++entry->counter;
            name = base;
            AppendNameClashNumber(name, entry->counter);
        } while (mTable.Find(name.GetChars()) != nullptr);
        record.SetCurrentName(name.GetChars());
        changed = true;
    }
    if (name.ReverseFindChar(mSeparator) >= 0) record.SetNameSpace(TextBeforeLast(name, mSeparator).GetChars());
    // The final name is recorded whether or not it was changed. An entry that the table does not
    // take is still owned here and is released at once.
    if (FbxNameClashEntry* entry = NewEntry(name); entry != nullptr && mTable.Add(name.GetChars(), entry) == nullptr) {
        std::destroy_at(entry);
        MemRelease(entry);
    }
    return changed;
}

// ---- free helpers ----

bool AppendNameClashNumber(FbxText& text, int32_t n)
{
    text += kNumberMarker;
    text.AppendInt(n);
    return true;
}

// Accepts both "Cube_ncl1_3" and "Cube(3)", giving "Cube" for either. The bracket form is tried
// only when the marker is absent, and anything but digits between the brackets answers false with
// the text unchanged.
bool RemoveNameClashNumber(FbxText& text)
{
    int a = text.Find(kNumberMarker);
    const int b = text.Find(kCaseMarker);
    if (a < 0) {
        const int c = text.ReverseFindChar(')');
        if (c > 1) {
            a = text.ReverseFindChar('(');
            if (a < 0) return false;
            for (int i = a + 1; i < c; ++i) {
                if (!IsDigit(text.CharAt(i))) return false;
            }
        }
        if (a < 0) return false;
    }
    FbxText cut = text.Left(a);
    // A case suffix behind the number is kept for the case decoder: "Cube_ncl1_2_ncl2_ul1" becomes
    // "Cube_ncl2_ul1".
    if (b >= 0 && a < b) cut += text.GetCharsFrom(b);
    text = cut;
    return true;
}

// Rewrites `name` as the reference spelling plus masks that lead back to it: "cube" against "Cube"
// gives "Cube_ncl2_ul1". It answers false and leaves `name` alone when the two are equal, differ
// in length or in more than letter case, or differ past position 30.
bool EncodeNameCaseClash(FbxText& name, FbxText reference)
{
    if (name.GetLength() != reference.GetLength()) return false;
    int32_t upper = 0;
    int32_t lower = 0;
    for (int i = 0, n = name.GetLength(); i < n; ++i) {
        const auto c = static_cast<unsigned char>(name.CharAt(i));
        const char r = reference.CharAt(i);
        if (static_cast<char>(c) == r) continue;
        if (i > kLastMaskPosition) return false;
        if (static_cast<char>(ToUpperC(c)) == r) upper |= int32_t(1) << i;
        else if (static_cast<char>(ToLowerC(c)) == r) lower |= int32_t(1) << i;
        else return false;
    }
    if (upper == 0 && lower == 0) return false;
    FbxText renamed = reference;
    renamed += kCaseMarker;
    if (upper != 0) renamed += "ul", renamed.AppendInt(upper);
    if (lower != 0) renamed += "lu", renamed.AppendInt(lower);
    name = renamed;
    return true;
}

bool DecodeNameCaseClash(FbxText& text) { return DecodeCaseSuffix(text); }

FbxText StripNameSpacePrefix(const char* name)
{
    // A null name gives an empty text instead of reaching StripNamePrefix.
    return name != nullptr ? FbxText(FbxObject::StripNamePrefix(name)) : FbxText();
}

} // namespace Tessarine::fbx
