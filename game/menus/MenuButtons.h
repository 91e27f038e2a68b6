#pragma once
#include <map>
#include <string>

class CNode;

// The buttons of one menu screen: each input area is bound to the global message its click sends.
// A click plays the button's sound, gives the button (the input's parent drawable) a short plum and
// sends the message once the plum is over; input is locked for a moment so a double click counts once.
// Bind only inputs of the owner's own scene: they go together. Main thread only.
class CMenuButtons
{
public:
    static constexpr float Cooldown = 0.3f;
    static constexpr float PlumAmount = 0.04f;

    // Binds the input at `path` below `root`: the node itself when it is an input area, else its child
    // "Input" or "Area". False (logged) when there is none.
    bool Bind(CNode* root, const std::string& path, const std::string& message, const std::string& sound = "select");
    void Clear();
    // What a bound click does, for buttons the screen presses itself (keys, code paths).
    static void Press(CNode* button, const std::string& message, const std::string& sound);
    // The input area a button path names, or null.
    static CNode* FindInput(CNode* root, const std::string& path);

private:
    void OnClick(CNode* input, unsigned char event, void* payload);

    struct SBinding
    {
        std::string m_Message;
        std::string m_Sound;
    };
    std::map<CNode*, SBinding> m_Bindings;
};
