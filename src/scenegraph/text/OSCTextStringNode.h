#pragma once
// A text source whose text is the latest string received at an OSC
// address. The text persists until a new message arrives; without an OSC
// handler or address it keeps its last text.

#include "scenegraph/text/TextStringNode.h"

#include <string>

namespace Tessarine::Scenegraph {

class OSCTextStringNode : public TextStringNode {
public:
    OSCTextStringNode() = default;
    ~OSCTextStringNode() override = default;

    // RefreshText, then the text.
    const char16_t* GetText() override;

    // Registers the address with the OSC handler when there is one; the
    // old address stays registered.
    void SetAddress(const char* address);
    // Takes the handler's latest string at the address, widened byte by byte.
    void RefreshText();

    std::u16string m_text;
    std::string m_address;
};

} // namespace Tessarine::Scenegraph
