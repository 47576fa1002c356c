#pragma once
// A script context as its users see it: compiles script text into scripts.

namespace Tessarine::V8 {

class V8BaseScript;

class V8BaseContext {
public:
    virtual ~V8BaseContext() = default;
    // A new script the caller owns, or null when the text does not compile.
    virtual V8BaseScript* CompileScript(const char* source) = 0;
};

} // namespace Tessarine::V8
