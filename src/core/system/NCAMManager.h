#pragma once
// The camera-tracking manager as camera nodes see it: at most one exists at
// a time, named by m_instance (null while tracking is not set up), holding
// the tracked cameras. Each instance carries the latest tracked camera
// matrix (sixteen doubles, row-major, in the tracker's convention) and the
// lens's field of view in degrees.
//
// This is the seam to the tracking system: no client fills it yet, so the
// instance stays null in a running engine and camera nodes fall back to
// their own settings. Tests fill instances directly.

#include "core/system/DynamicArray.h"

#include <cstdint>

namespace Tessarine::Core {

class NCAMManager {
public:
    class BaseNCAMInstance {
    public:
        BaseNCAMInstance();
        virtual ~BaseNCAMInstance();

        BaseNCAMInstance(const BaseNCAMInstance&) = delete;
        BaseNCAMInstance& operator=(const BaseNCAMInstance&) = delete;

        // True when the instance delivers data.
        virtual bool IsValid();

        double m_cameraMatrix[16]; // identity at start
        double m_fieldOfView = 0.0; // degrees
    };

    // Becomes the process's manager.
    NCAMManager();
    // Deletes the instances; clears the process's manager when it is this one.
    ~NCAMManager();

    NCAMManager(const NCAMManager&) = delete;
    NCAMManager& operator=(const NCAMManager&) = delete;

    static NCAMManager* GetManager() { return m_instance; }

    int32_t GetInstanceCount() const { return m_instances.GetCount(); }
    // Null outside the list; an entry may itself be null (no data yet).
    BaseNCAMInstance* GetInstance(int32_t index) const;
    // Takes ownership; null is allowed.
    void AddInstance(BaseNCAMInstance* instance) { m_instances.PushBack(instance); }

    static NCAMManager* m_instance;

private:
    DynamicArray<BaseNCAMInstance*> m_instances;
};

} // namespace Tessarine::Core
