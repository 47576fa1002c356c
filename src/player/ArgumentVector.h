#pragma once
// The program's arguments as the engine reads them: one writable copy of
// the command line and one pointer per argument into it, in order.
// Argument 0 is the program path.
//
// Splitting a command-line text: white space separates arguments; an
// argument that starts with a double quote runs to a quote followed by
// white space or the end of the text (a quote followed by anything else
// belongs to the argument); an unclosed quote ends at the end of the text.
#include <cstdint>
#include <string>
#include <vector>

namespace Tessarine::FXApplication {

class ArgumentVector {
public:
    // Splits the command-line text.
    explicit ArgumentVector(const std::string& commandLine);
    // Takes the arguments as the system split them.
    ArgumentVector(int argc, const char* const* argv);
    ~ArgumentVector() = default;

    ArgumentVector(const ArgumentVector&) = delete;
    ArgumentVector& operator=(const ArgumentVector&) = delete;

    int32_t GetCount() const { return int32_t(m_arguments.size()); }
    // Null past the last argument.
    const char* Get(int32_t index) const
    {
        return index >= 0 && index < GetCount() ? m_arguments[size_t(index)] : nullptr;
    }

private:
    std::vector<char> m_buffer;
    std::vector<const char*> m_arguments;
};

} // namespace Tessarine::FXApplication
