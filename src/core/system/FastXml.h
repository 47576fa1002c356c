#pragma once
// The one-pass reader of the XML the engine writes itself: elements with
// double-quoted attributes, text directly after a start tag, no comments,
// CDATA, entities or document types. The text is parsed in place (names,
// values and texts are cut out of it with NULs) and each element is reported
// to a callback interface; no tree is built and nothing is allocated.

#include <cstdint>

namespace Tessarine::Core {

class FastXmlInterface {
public:
    virtual ~FastXmlInterface() = default;
    // argc strings in argv: name 0, value 0, name 1, value 1... The text is
    // null when the element has none. Returning false aborts the parse.
    virtual bool OnElementOpen(const char* element, int32_t argc, const char** argv,
                               const char* elementData, int32_t lineno) = 0;
    // Carries no name: the callee keeps its own element stack.
    virtual bool OnElementClose() = 0;
};

class FastXml {
public:
    virtual ~FastXml() = default;
    // The text must end with a NUL; the length is not used.
    virtual bool Parse(char* text, int32_t length, FastXmlInterface* iface) = 0;
    // The message of the last error (null when none) and the current line;
    // clears the message.
    virtual const char* GetError(int32_t* lineno) = 0;
};

FastXml* CreateFastXml();
void ReleaseFastXml(FastXml* parser);

} // namespace Tessarine::Core
