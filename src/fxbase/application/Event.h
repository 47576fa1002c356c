#pragma once
// Run-time notifications sent down the document tree (document, scene,
// layer, node, sub-node). Events are built on the sender's stack, delivered
// once and destroyed; nothing keeps them.
//
// Each level hands the event on with its time made relative to the receiver
// and restores the time afterwards, so the sender reads back what it set.
// The three routing answers:
//   PropagatesToSubNodes - a node passes the event on to its sub-nodes;
//   IgnoresTimeBars      - layers and nodes are reached even when their time
//                          segments do not hold the time (and nodes whose
//                          visible flag is off, and non-soloed layers);
//   ReachesHiddenLayers  - a hidden layer still passes it to its nodes.

#include <cstdint>

namespace Tessarine::FXBase {

class Node;
class Layer;
class Property;

enum EventType {
    EVENT_TIME = 0,
    EVENT_STATE = 1,
    EVENT_OUTOFRANGE = 2,
    EVENT_STOP = 4,
    EVENT_MOUSE = 5,
    EVENT_KEYBOARD = 6,
    EVENT_TIMELOOPED = 7,
    EVENT_RESETSTATE = 8,
    EVENT_SELECTIONCHANGED = 9,
    EVENT_LAYERCHANGE = 10,
    EVENT_LAYERVISIBLE = 15,
};

class Event {
public:
    Event() = default;
    virtual ~Event() = default;

    virtual int GetType() const = 0;
    virtual bool PropagatesToSubNodes() const = 0;
    virtual bool IgnoresTimeBars() const { return false; }
    virtual bool ReachesHiddenLayers() const { return false; }

    void SetTime(double time) { m_time = time; }
    double GetTime() const { return m_time; }
    void SetSender(bool sender) { m_sender = sender; }
    bool GetSender() const { return m_sender; }

    // Hundredths of a second, in the time base of the current receiver.
    double m_time = 0.0;
    // Set by the player on its input events and post-render out-of-range
    // events, by scripts that move the clock and by exporters.
    bool m_sender = false;
};

// The clock jumped.
class TimeEvent : public Event {
public:
    int GetType() const override { return EVENT_TIME; }
    bool PropagatesToSubNodes() const override { return true; }
    bool IgnoresTimeBars() const override { return true; }
};

// Playback paused (2) or resumed (1).
class StateEvent : public Event {
public:
    enum { STATE_NONE = 0, STATE_PLAYING = 1, STATE_PAUSED = 2 };
    int GetType() const override { return EVENT_STATE; }
    bool PropagatesToSubNodes() const override { return true; }
    bool IgnoresTimeBars() const override { return true; }
    void SetState(int state) { m_state = state; }
    int GetState() const { return m_state; }

    int m_state = STATE_NONE;
};

// A node left its range or stopped rendering; only the node it is sent to.
class OutOfRangeEvent : public Event {
public:
    int GetType() const override { return EVENT_OUTOFRANGE; }
    bool PropagatesToSubNodes() const override { return false; }
    bool ReachesHiddenLayers() const override { return true; }
};

// A node or layer is being removed or cleared.
class StopEvent : public Event {
public:
    int GetType() const override { return EVENT_STOP; }
    bool PropagatesToSubNodes() const override { return true; }
    bool IgnoresTimeBars() const override { return true; }
};

// The player's clock wrapped at the scene length.
class TimeLoopedEvent : public Event {
public:
    int GetType() const override { return EVENT_TIMELOOPED; }
    bool PropagatesToSubNodes() const override { return true; }
    bool IgnoresTimeBars() const override { return true; }
};

class ResetStateEvent : public Event {
public:
    int GetType() const override { return EVENT_RESETSTATE; }
    bool PropagatesToSubNodes() const override { return true; }
    bool IgnoresTimeBars() const override { return true; }
};

class SelectionChangedEvent : public Event {
public:
    int GetType() const override { return EVENT_SELECTIONCHANGED; }
    bool PropagatesToSubNodes() const override { return true; }
    bool IgnoresTimeBars() const override { return true; }
    Node* GetSelectedNode() const { return m_selectedNode; }
    void SetSelectedNode(Node* node) { m_selectedNode = node; }
    // Pointer identity; false for every node while none is selected.
    bool IsSelected(const Node* node) const { return m_selectedNode && m_selectedNode == node; }

    Node* m_selectedNode = nullptr;
};

// The content of a layer changed; the sender names the layer and, where it
// knows them, the node and the property (none of them owned).
class LayerChangeEvent : public Event {
public:
    int GetType() const override { return EVENT_LAYERCHANGE; }
    bool PropagatesToSubNodes() const override { return true; }
    bool IgnoresTimeBars() const override { return true; }
    bool ReachesHiddenLayers() const override { return true; }

    Layer* m_layer = nullptr;
    Node* m_node = nullptr;
    Property* m_property = nullptr;
};

} // namespace Tessarine::FXBase
