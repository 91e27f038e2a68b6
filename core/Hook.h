#pragma once

// The one form of every hook a lower layer uses to call a higher one: an interface whose methods answer
// "none" or do nothing by default, a slot holding that default, an accessor that returns the installed
// implementation or the default, and Install…(pointer), where null restores the default. The installed
// object is borrowed: its installer keeps it alive until it installs null again. Main thread only.
template <class Interface>
class THookSlot
{
public:
    Interface& Get() { return m_Installed ? *m_Installed : m_Default; }
    void Install(Interface* implementation) { m_Installed = implementation; }

private:
    Interface m_Default;
    Interface* m_Installed = nullptr;
};
