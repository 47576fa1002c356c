// A property's flags as locally set bits over the flags it inherits from its
// template: a word of flag values and a set mask (a 1 bit follows the values
// word, a 0 bit follows the template).
#pragma once

#include <cstdint>

namespace Tessarine::fbx {

class FbxPropertyFlagSet {
public:
    // The 23 flag bits a property table copies between templates and instances.
    static constexpr uint32_t kUsedBits = 0x7FFFFF;

    constexpr FbxPropertyFlagSet() = default;
    // Values and set mask both become the word.
    constexpr explicit FbxPropertyFlagSet(uint32_t word) : m_values(word), m_setMask(word) {}
    constexpr FbxPropertyFlagSet(uint32_t values, uint32_t setMask) : m_values(values), m_setMask(setMask) {}

    static constexpr FbxPropertyFlagSet MakeEmpty() { return FbxPropertyFlagSet(); }
    void Clear()
    {
        m_values = 0;
        m_setMask = 0;
    }
    // The mask's bits become local and take the given values.
    bool SetBits(uint32_t mask, uint32_t values)
    {
        m_setMask |= mask;
        m_values = values | (m_values & ~mask);
        return true;
    }
    bool SetFlag(uint32_t mask, bool on)
    {
        m_setMask |= mask;
        m_values = on ? (m_values | mask) : (m_values & ~mask);
        return true;
    }
    bool MarkSet(uint32_t mask)
    {
        m_setMask |= mask;
        return true;
    }
    // The bits follow the template again; their values stay in the word.
    bool MarkInherited(uint32_t mask)
    {
        m_setMask &= ~mask;
        return true;
    }
    bool IsInherited(uint32_t mask) const { return (m_setMask & mask) == 0; }
    // The effective flags over the inherited word.
    uint32_t Resolve(uint32_t inherited) const { return (inherited & ~m_setMask) | m_values; }
    uint32_t GetValues() const { return m_values; }
    uint32_t GetSetMask() const { return m_setMask; }
    bool EqualUnder(const FbxPropertyFlagSet& other, uint32_t mask) const
    {
        return (m_values & mask) == (other.m_values & mask);
    }
    friend bool operator==(const FbxPropertyFlagSet&, const FbxPropertyFlagSet&) = default;

private:
    uint32_t m_values = 0;
    uint32_t m_setMask = 0;
};

} // namespace Tessarine::fbx
