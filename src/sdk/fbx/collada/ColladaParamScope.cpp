/*
 * Keeps two element stacks, one for newparam and one for setparam, and beside each a stack of
 * counts saying how many elements each Push added. Push and Pop change both pairs together, so the
 * frame stacks keep the same depth. A lookup walks its element stack from the back, so the
 * innermost scope wins, and within one scope the later element wins over an earlier one with the
 * same attribute.
 */
#include "sdk/fbx/collada/ColladaParamScope.h"

#include "sdk/fbx/collada/ColladaDom.h"

namespace Tessarine::fbx {

namespace {

// Appends the element's children named `name` and answers how many were appended.
std::size_t PushChildren(xmlNodePtr element, const char* name, std::vector<xmlNodePtr>& stack)
{
    const std::size_t before = stack.size();
    ColladaDom::CollectChildrenNamed(element, name, stack);
    return stack.size() - before;
}

// The innermost element of the stack whose attribute equals the text.
xmlNodePtr FindFromTop(const std::vector<xmlNodePtr>& stack, const char* attribute, const char* text)
{
    if (!text) return nullptr;
    for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
        if (ColladaDom::AttributeEquals(*it, attribute, text)) return *it;
    }
    return nullptr;
}

void PopFrame(std::vector<xmlNodePtr>& stack, std::vector<std::size_t>& frames)
{
    // An unmatched Pop ends here and leaves the elements alone.
    if (frames.empty()) return;
    const std::size_t count = frames.back();
    frames.pop_back();
    // With 5 elements and a frame of 2, the first 3 stay.
    stack.resize(stack.size() >= count ? stack.size() - count : 0);
}

} // namespace

void ColladaParamScope::Push(xmlNodePtr element)
{
    m_newFrames.push_back(PushChildren(element, "newparam", m_newParams));
    m_setFrames.push_back(PushChildren(element, "setparam", m_setParams));
}

void ColladaParamScope::Pop()
{
    PopFrame(m_newParams, m_newFrames);
    PopFrame(m_setParams, m_setFrames);
}

void ColladaParamScope::Clear()
{
    m_newParams.clear();
    m_newFrames.clear();
    m_setParams.clear();
    m_setFrames.clear();
}

xmlNodePtr ColladaParamScope::FindNewParam(const char* sid) const { return FindFromTop(m_newParams, "sid", sid); }

xmlNodePtr ColladaParamScope::FindSetParam(const char* ref) const { return FindFromTop(m_setParams, "ref", ref); }

} // namespace Tessarine::fbx
