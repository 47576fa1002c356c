#pragma once
// The effect parameters visible while the COLLADA reader builds a material: the <newparam> and <setparam>
// children of every element whose scope is open (a material's <instance_effect>, an effect's <profile_COMMON>).
// Lookups search from the most recently opened scope outwards, so an inner declaration hides an outer one.
// The scope holds element pointers into the parsed document; it owns nothing.

#include <cstddef>
#include <vector>

#include <libxml/tree.h>

namespace Tessarine::fbx {

class ColladaParamScope {
public:
    // Opens a scope holding the element's <newparam> and <setparam> children, in document order. A null element
    // opens an empty scope, so that every Push is matched by one Pop.
    void Push(xmlNodePtr element);
    // Closes the innermost scope; nothing when none is open.
    void Pop();
    // Closes every scope.
    void Clear();

    // The innermost open <newparam> whose "sid" equals the text, or null.
    xmlNodePtr FindNewParam(const char* sid) const;
    // The innermost open <setparam> whose "ref" equals the text, or null.
    xmlNodePtr FindSetParam(const char* ref) const;

    // Every open <setparam>, oldest scope first, each scope in document order.
    const std::vector<xmlNodePtr>& SetParams() const { return m_setParams; }
    std::size_t Depth() const { return m_newFrames.size(); }

    // Opens a scope for its lifetime: the scope is closed on every way out of the builder that opened it.
    class Guard {
    public:
        Guard(ColladaParamScope& scope, xmlNodePtr element) : m_scope(scope) { m_scope.Push(element); }
        ~Guard() { m_scope.Pop(); }
        Guard(const Guard&) = delete;
        Guard& operator=(const Guard&) = delete;

    private:
        ColladaParamScope& m_scope;
    };

private:
    std::vector<xmlNodePtr> m_newParams;
    std::vector<std::size_t> m_newFrames;
    std::vector<xmlNodePtr> m_setParams;
    std::vector<std::size_t> m_setFrames;
};

} // namespace Tessarine::fbx
