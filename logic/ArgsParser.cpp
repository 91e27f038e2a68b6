/*
 * Splits an action line's argument text into comma-separated fields and reads them as strings,
 * numbers, flags or node references. A typed getter whose field is missing or does not scan sets a
 * sticky failure flag instead of stopping, so a factory reads all its fields and checks once. Node
 * references resolve through the world's content parent, the owner of the runner being ticked, or
 * the action manager's handle table.
 */
#include "logic/ArgsParser.h"

#include "core/Check.h"
#include "logic/ActionManager.h"
#include "logic/ActionNode.h"
#include "scene/World.h"

#include <cstdio>

namespace
{
// Returned by reference for indexes past the field count, so it has to outlive every parser.
const std::string s_Empty;

void LogReference(const std::string& field, const char* why)
{
    VeskLog(LOG_General, "Action node reference \"%s\": %s", field.c_str(), why);
}
} // namespace

ArgsParser::ArgsParser(const char* args)
{
    if (!args || !*args)
        return;
    m_Text = args;
    // Every comma ends a field: "a,,b" gives "a", "" and "b", and "a," gives "a" and an empty last
    // field.
    size_t start = 0;
    for (;;)
    {
        const size_t comma = m_Text.find(',', start);
        if (comma == std::string::npos)
        {
            m_Fields.push_back(m_Text.substr(start));
            break;
        }
        m_Fields.push_back(m_Text.substr(start, comma - start));
        start = comma + 1;
    }
}

const std::string& ArgsParser::GetString(unsigned index) const
{
    return index < m_Fields.size() ? m_Fields[index] : s_Empty;
}

float ArgsParser::GetFloat(unsigned index)
{
    float value = 0.0f;
    if (index >= m_Fields.size() || std::sscanf(m_Fields[index].c_str(), "%f", &value) != 1)
    {
        m_Failed = true;
        return 0.0f;
    }
    return value;
}

int ArgsParser::GetInt(unsigned index)
{
    int value = 0;
    if (index >= m_Fields.size() || std::sscanf(m_Fields[index].c_str(), "%d", &value) != 1)
    {
        m_Failed = true;
        return 0;
    }
    return value;
}

unsigned ArgsParser::GetUInt(unsigned index)
{
    unsigned value = 0;
    if (index >= m_Fields.size() || std::sscanf(m_Fields[index].c_str(), "%u", &value) != 1)
    {
        m_Failed = true;
        return 0;
    }
    return value;
}

bool ArgsParser::GetBool(unsigned index)
{
    if (index >= m_Fields.size())
    {
        m_Failed = true;
        // A missing field reads as true here, unlike the numeric getters' zero; only the failure
        // flag tells the caller.
        return true;
    }
    return m_Fields[index] != "false";
}

bool ArgsParser::GetOptionalBool(unsigned index, bool defaultValue) const
{
    return index < m_Fields.size() ? m_Fields[index] != "false" : defaultValue;
}

CNode* ArgsParser::GetNode(unsigned index)
{
    if (index >= m_Fields.size())
    {
        m_Failed = true;
        return nullptr;
    }
    const std::string& field = m_Fields[index];
    CNode* node = nullptr;
    if (!field.empty() && field[0] == '$')
    {
        // Without a content parent the root stands in, as it does for runners and effects.
        CNode* base = GWorld ? GWorld->GetContentParentOrRoot() : nullptr;
        node = base ? base->FindChildByPath(field.substr(1)) : nullptr;
        if (!node)
            LogReference(field, "no such node below the content parent");
    }
    else if (!field.empty() && field[0] == '@')
    {
        CActionNode* runner = CActionNode::s_CurrentActionNode;
        // The owner comes from the runner currently creating actions, which OnTick sets before
        // each line.
        CNode* owner = runner ? runner->m_Owner : nullptr;
        if (!owner)
            LogReference(field, "the queue has no owner");
        else if (field.size() <= 2)
            node = owner;
        else
        {
            node = owner->FindChildByPath(field.substr(2));
            if (!node)
                LogReference(field, "no such node below the owner");
        }
    }
    else
    {
        unsigned handle = 0;
        char extra = 0;
        // "%u%c" must fill exactly one item: "12" gives 1 and is accepted, while "12a" also fills
        // the character, gives 2 and is refused.
        if (std::sscanf(field.c_str(), "%u%c", &handle, &extra) != 1)
            LogReference(field, "not a node handle");
        else
        {
            node = GActionManager ? GActionManager->FindNodeByHandle(handle) : nullptr;
            if (!node)
                LogReference(field, handle ? "the node is gone" : "no node");
        }
    }
    return node;
}
