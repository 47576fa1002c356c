#pragma once
// An interface the render core declares and one object of a room above it
// implements: the object installs itself while it lives (its constructor
// installs it, its destructor takes it back if it is still the one
// installed), so that the core and the rooms below the implementing one
// reach it without naming its class. While none is installed, Installed()
// is null and the asker answers "not available".
//
//   class LightFactory : public InstalledInterface<LightFactory> { ... };

namespace Tessarine::Fwd {

template <class Interface>
class InstalledInterface {
public:
    static Interface* Installed() { return s_installed ? static_cast<Interface*>(s_installed) : nullptr; }

    InstalledInterface(const InstalledInterface&) = delete;
    InstalledInterface& operator=(const InstalledInterface&) = delete;

protected:
    InstalledInterface() { s_installed = this; }
    ~InstalledInterface()
    {
        if (s_installed == this) s_installed = nullptr;
    }

private:
    // Kept as the base until asked for, so that the cast to the interface
    // happens on a finished object.
    static inline InstalledInterface* s_installed = nullptr;
};

} // namespace Tessarine::Fwd
