#pragma once
// The engine's implementation of the one-pass XML reader.

#include "core/system/FastXml.h"

#include <string>
#include <vector>

namespace Tessarine::Core {

class MyFastXml : public FastXml {
public:
    // Most attribute strings (names and values) one start tag may carry.
    static constexpr int32_t MaxAttributeStrings = 2048;

    MyFastXml();
    ~MyFastXml() override;

    MyFastXml(const MyFastXml&) = delete;
    MyFastXml& operator=(const MyFastXml&) = delete;

    bool Parse(char* text, int32_t length, FastXmlInterface* iface) override;
    const char* GetError(int32_t* lineno) override;

private:
    enum CharType : uint8_t {
        CT_DATA = 0,
        CT_EOF = 1,
        CT_SOFT = 2,
        CT_END_OF_ELEMENT = 3, // '/', '>' or '?'
        CT_END_OF_LINE = 4,
    };

    CharType Type(char c) const { return CharType(m_types[static_cast<unsigned char>(c)]); }
    char* SkipWhitespace(char* scan);
    // Adds the lines that end in [from, to): text the scan jumps over.
    void CountLines(const char* from, const char* to);
    // Ends a start tag: c is '/' or '?' (empty element, scan at the character
    // after it) or '>' (text follows at scan). Null on failure.
    char* ProcessClose(char c, const char* element, char* scan, int32_t argc, const char** argv,
                       FastXmlInterface* iface);
    // An element without text: open, then close at once.
    bool OpenAndClose(const char* element, int32_t argc, const char** argv, FastXmlInterface* iface);
    bool Fail(const char* message);
    // The end of the text: an error while an element is still open or a
    // tag is cut short, so that a truncated document is never taken whole.
    bool End(bool insideTag);

    uint8_t m_types[256];
    char* m_text = nullptr;
    int32_t m_lineNo = 1;
    int32_t m_tagLine = 1; // the line the start tag being read began on
    // Start tags read whose closing tag has not come yet, with the line each
    // is on (names point into the text being parsed); and the first one a
    // closing tag of another name ended, which is the one left open when the
    // text ends before every element is closed.
    struct OpenElement {
        const char* name;
        int32_t line;
    };
    std::vector<OpenElement> m_openElements;
    OpenElement m_firstMismatched{nullptr, 0};
    void CloseElement(const char* closingName);
    const char* m_error = nullptr;
    std::string m_errorText; // an error that names an element
};

} // namespace Tessarine::Core
