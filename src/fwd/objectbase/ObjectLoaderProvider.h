#pragma once
// The renderer's object loader handler, for the rooms below the objects,
// which own it and install the provider (beside the handler's class).

#include "fwd/familybase/InstalledInterface.h"

namespace Tessarine::TessarineResource {
class BaseObjectLoaderHandler;
}

namespace Tessarine::Fwd {

class ObjectLoaderProvider : public InstalledInterface<ObjectLoaderProvider> {
public:
    virtual ~ObjectLoaderProvider() = default;
    // The current handler (made when there is none) with one more reference
    // the caller releases.
    virtual TessarineResource::BaseObjectLoaderHandler* AcquireHandler() = 0;

    // The installed provider's handler; null while none is installed.
    static TessarineResource::BaseObjectLoaderHandler* Acquire()
    {
        ObjectLoaderProvider* provider = Installed();
        return provider ? provider->AcquireHandler() : nullptr;
    }
};

} // namespace Tessarine::Fwd
