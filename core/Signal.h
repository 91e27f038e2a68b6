#pragma once
#include <cstring>
#include <vector>

// Multicast delegates for engine and node events. A handler is an (object, member function) pair;
// connecting the same pair twice counts once. Emission calls each handler once, in no order callers
// may rely on; handlers may connect or disconnect during an emission (the change applies to the next).
namespace Gallant
{
template <typename... Args>
class Signal
{
public:
    template <typename T>
    void Connect(T* object, void (T::*method)(Args...))
    {
        if (!object || !method || Find(object, method) >= 0)
            return;
        Slot slot;
        slot.object = object;
        static_assert(sizeof(method) <= sizeof(slot.method), "member pointer too large");
        std::memset(slot.method, 0, sizeof(slot.method));
        std::memcpy(slot.method, &method, sizeof(method));
        slot.call = &Invoke<T>;
        m_Slots.push_back(slot);
    }

    template <typename T>
    void Disconnect(T* object, void (T::*method)(Args...))
    {
        int at = Find(object, method);
        if (at >= 0)
            m_Slots.erase(m_Slots.begin() + at);
    }

    // Drops every handler bound to the object (used when the object goes away).
    void DisconnectAll(const void* object)
    {
        for (size_t i = m_Slots.size(); i-- > 0;)
            if (m_Slots[i].object == object)
                m_Slots.erase(m_Slots.begin() + long(i));
    }

    void Clear() { m_Slots.clear(); }
    bool Empty() const { return m_Slots.empty(); }
    size_t Count() const { return m_Slots.size(); }

    void Emit(Args... args) const
    {
        if (m_Slots.empty())
            return;
        // A copy, so that handlers may change the list while we walk it.
        std::vector<Slot> slots(m_Slots);
        for (const Slot& slot : slots)
            if (StillConnected(slot))
                slot.call(slot, args...);
    }
    void operator()(Args... args) const { Emit(args...); }

private:
    struct Slot
    {
        void* object = nullptr;
        alignas(void*) unsigned char method[2 * sizeof(void*)];
        void (*call)(const Slot&, Args...) = nullptr;
    };

    template <typename T>
    static void Invoke(const Slot& slot, Args... args)
    {
        void (T::*method)(Args...);
        std::memcpy(&method, slot.method, sizeof(method));
        (static_cast<T*>(slot.object)->*method)(args...);
    }

    template <typename T>
    int Find(T* object, void (T::*method)(Args...)) const
    {
        unsigned char bytes[sizeof(Slot::method)] = {};
        std::memcpy(bytes, &method, sizeof(method));
        for (size_t i = 0; i < m_Slots.size(); ++i)
            if (m_Slots[i].object == object && m_Slots[i].call == &Invoke<T> &&
                std::memcmp(m_Slots[i].method, bytes, sizeof(bytes)) == 0)
                return int(i);
        return -1;
    }

    bool StillConnected(const Slot& slot) const
    {
        for (const Slot& current : m_Slots)
            if (current.object == slot.object && current.call == slot.call &&
                std::memcmp(current.method, slot.method, sizeof(slot.method)) == 0)
                return true;
        return false;
    }

    std::vector<Slot> m_Slots;
};

using Signal0 = Signal<>;
template <typename A1>
using Signal1 = Signal<A1>;
template <typename A1, typename A2>
using Signal2 = Signal<A1, A2>;
template <typename A1, typename A2, typename A3>
using Signal3 = Signal<A1, A2, A3>;
}
