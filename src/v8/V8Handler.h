#pragma once
// The process-wide script handler: while one exists, script contexts can be
// made. The JavaScript resources own it (the first one loaded creates it,
// each later one takes a reference, the last release deletes it). It makes
// no engine calls of its own: the engine starts with the first context and
// is never shut down.

#include "core/system/RefCounter.h"

namespace Tessarine::V8 {

class V8Context;

class V8Handler : public Core::RefCounter {
public:
    V8Handler();
    ~V8Handler() override;

    // A new context the caller owns.
    V8Context* CreateContext();

    static V8Handler* m_instance;
};

} // namespace Tessarine::V8
