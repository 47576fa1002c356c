#pragma once
// A node that produces a line of text instead of pixels. Text nodes link
// text-string nodes and, every frame, show the text of the last one in its
// time range, multiplying their opacity by its opacity factor. Texts are wide
// (UTF-16) strings owned by the node; the pointer GetText returns stays valid
// until the node formats its text again.

#include "scenegraph/BaseNode.h"

#include <string>

namespace Tessarine::Scenegraph {

class TextStringNode : public BaseNode {
public:
    static constexpr uint32_t kPrime = 1433;
    static constexpr uint32_t kTypeId = Core::DerivedTypeId(BaseNode::kTypeId, kPrime);

    TextStringNode() = default;
    ~TextStringNode() override = default;

    uint32_t GetTypeId() const override;

    virtual const char16_t* GetText() = 0;
    virtual float GetTextOpacity();

    // Widens each byte on its own, taken as a signed char (bytes from 0x80
    // become code units from 0xFF80): no code-page conversion.
    static void WidenBytes(const std::string& narrow, std::u16string& out);
};

} // namespace Tessarine::Scenegraph
