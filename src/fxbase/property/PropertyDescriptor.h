#pragma once
// What the same setting of every node of a type has in common: its name,
// its default text and, for numbers, whether it is integer, how many
// elements its bound member has and its slider range. A document holds
// tens of thousands of nodes of a few types, each registering tens of
// settings: every property points at one shared descriptor rather than
// holding these itself. Descriptors are kept once per distinct content and
// counted; a property that changes any of it (a rename, another default,
// another range) moves to the descriptor of its new content, so the others
// keep theirs. Holders on any thread.

#include "core/system/SharedText.h"

#include <atomic>
#include <cstdint>
#include <string>

namespace Tessarine::FXBase {

struct PropertyDescription {
    Core::SharedText m_name;
    Core::SharedText m_defaultText;
    float m_minimum = 0.0f;
    float m_maximum = 1.0f;
    // Elements of the bound member: the channels the default text gave
    // (0 when unbound).
    int32_t m_memberChannels = 0;
    bool m_isInt = false;

    bool operator==(const PropertyDescription& other) const;
};

// A counted handle on a shared descriptor; an empty handle reads the empty descriptor.
class PropertyDescriptor {
public:
    PropertyDescriptor() = default;
    PropertyDescriptor(const PropertyDescriptor&) = delete;
    PropertyDescriptor& operator=(const PropertyDescriptor&) = delete;
    ~PropertyDescriptor() { Drop(); }

    const PropertyDescription& Get() const { return m_entry ? m_entry->m_content : Empty(); }
    // Moves to the descriptor of this content (made when none has it yet).
    void Set(const PropertyDescription& content);

    struct Entry {
        PropertyDescription m_content;
        std::atomic<uint32_t> m_holders{1};
    };

private:
    static const PropertyDescription& Empty();
    void Drop() noexcept;

    Entry* m_entry = nullptr; // null for the empty descriptor
};

} // namespace Tessarine::FXBase
