#pragma once

// FbxNameSymbol: an interned name. Constructing or assigning from text looks
// the text up in the module-wide pool and keeps a pointer to the pooled copy,
// so equal texts give equal pointers and comparing two symbols compares two
// pointers. Pooled texts live until the pool is destroyed.
//
// The pool is counted: FbxNameSymbol::CreatePool makes it on the first call
// and counts the others, DestroyPool releases it when the last creator lets
// go (each manager creates it in its constructor and destroys it in its
// destructor, so one manager's end does not pull the names from under
// another). Without a pool, symbols made from text are empty. Not
// thread-safe, like the rest of the module-wide state.

#include <cstdint>

namespace Tessarine::fbx {

class FbxNameSymbol {
public:
    FbxNameSymbol() = default;
    // Interns `text`; null or no pool gives an empty symbol.
    explicit FbxNameSymbol(const char* text);
    FbxNameSymbol(const FbxNameSymbol&) = default;
    FbxNameSymbol& operator=(const FbxNameSymbol&) = default;
    FbxNameSymbol& operator=(const char* text);

    void Clear() { m_text = nullptr; }
    bool IsEmpty() const { return m_text == nullptr; }
    // The pooled text, or null for an empty symbol.
    const char* GetText() const { return m_text; }
    // The pooled text, or "" for an empty symbol.
    const char* GetTextOrEmpty() const { return m_text ? m_text : ""; }

    bool operator==(const FbxNameSymbol& other) const { return m_text == other.m_text; }

    // Module-wide pool of interned texts.
    static void CreatePool();
    static void DestroyPool();
    static bool HasPool();
    // Number of distinct texts in the pool (0 without a pool).
    static int32_t GetPoolSize();

private:
    const char* m_text = nullptr;
};

} // namespace Tessarine::fbx
