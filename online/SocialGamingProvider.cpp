/*
 * Keeps leaderboard records keyed by name, fills them with fixed values when one is requested, and
 * reports every request and overlay event to the game as a global message. The provider owns the
 * records it allocates and deletes them when it is destroyed.
 */
#include "online/SocialGamingProvider.h"

#include "scene/Game.h"
#include "scene/WorldServices.h"

CSocialGamingProvider* GSocialGaming = nullptr;

namespace
{
// Messages are dropped while no game exists.
void Send(const char* message)
{
    if (GGame)
        GGame->SendGlobalMessage(message, 0);
}
} // namespace

CSocialGamingProvider::CSocialGamingProvider()
{
    // dense_hash_map needs an empty key before any insert or lookup; the empty string takes that
    // role, so it can never name a leaderboard.
    m_Leaderboards.set_empty_key(std::string());
}

CSocialGamingProvider::~CSocialGamingProvider()
{
    for (auto& entry : m_Leaderboards)
        delete entry.second;
    m_Leaderboards.clear();
    // Clears the global only if it still points at this provider.
    if (GSocialGaming == this)
        GSocialGaming = nullptr;
}

void CSocialGamingProvider::RequestLeaderboardInfo(const std::string& leaderboard)
{
    // The empty name is the table's empty key and can hold no record.
    if (!leaderboard.empty())
    {
        // operator[] inserts a null pointer for a new name, so a record is allocated on the first
        // request and reused on later ones.
        SGPLeaderboard*& record = m_Leaderboards[leaderboard];
        if (!record)
            record = new SGPLeaderboard;
        // What the score screens show without a service.
        record->m_NumEntries = 5125;
        record->m_Score = 28678.0;
        record->m_OtherScore = 21045.0;
        record->m_Rank = 2501;
    }
    // Sent even for the empty name, when no record was filled.
    Send("SGP_LeaderboardInfo");
}

void CSocialGamingProvider::OnUIActivated()
{
    Send("SGP_OnUIActivated");
}

void CSocialGamingProvider::OnUIDeactivated()
{
    SystemServices().SetPaused(false);
    Send("SGP_OnUIDeactivated");
}

SGPLeaderboard* CSocialGamingProvider::GetLeaderboard(const std::string& name) const
{
    // The empty key marks free slots in the table, so it is refused rather than looked up.
    if (name.empty())
        return nullptr;
    auto found = m_Leaderboards.find(name);
    return found == m_Leaderboards.end() ? nullptr : found->second;
}
