#include "reflection/EngineCore.h"

#include "core/DebuggerOutput.h"
#include "core/ErrorSystem.h"
#include "core/Log.h"
#include "core/Name.h"
#include "core/RandomGenerator.h"
#include "platform/PlatformClock.h"
#include "platform/PlatformIO.h"
#include "reflection/NodeBridge.h"
#include "reflection/Object.h"
#include "reflection/RTTISystem.h"

#include <clocale>
#include <cstdint>
#include <locale>

namespace
{
// Makes the service unless one exists; true when this call made it.
template <class Service, class Make>
bool MakeIfMissing(Service*& service, Make make)
{
    if (service)
        return false;
    service = make();
    return true;
}

template <class Service>
void DeleteIfMade(Service*& service, unsigned made, unsigned bit)
{
    if (!(made & bit))
        return;
    delete service;
    service = nullptr;
}
} // namespace

CEngineCore::CEngineCore(const EngineCoreOptions& options)
{
    // Property texts and data files use "." as the decimal point whatever the user's locale.
    std::setlocale(LC_NUMERIC, "C");
    std::locale::global(std::locale::classic());

    if (MakeIfMissing(GNames, [] { return new CNamesMap; }))
        m_Made |= MadeNamesBit;
    CDebuggerOutput* log = options.log;
    if (MakeIfMissing(GLog, [log] { return log ? log : new CDebuggerOutput; }))
        m_Made |= MadeLogBit;
    else
        delete options.log; // ownership was handed over; the existing log stays the head
    if (MakeIfMissing(GError, [] { return new IErrorSystem; }))
        m_Made |= MadeErrorBit;
    m_PreviousBreakOnAssert = IErrorSystem::s_BreakOnAssert;
    if (options.breakOnAssert)
        IErrorSystem::s_BreakOnAssert = *options.breakOnAssert;

    if (options.platform)
    {
        if (MakeIfMissing(GClock, [] { return new CPlatformClock; }))
            m_Made |= MadeClockBit;
        if (MakeIfMissing(GIO, [] { return new CPlatformIO; }))
            m_Made |= MadeIOBit;
    }
    if (options.random)
    {
        int seed = options.randomSeed ? *options.randomSeed : GClock ? int(uint32_t(GClock->GetTicks())) : 1;
        if (MakeIfMissing(GRand, [seed] { return new RandomGenerator(seed); }))
            m_Made |= MadeRandomBit;
    }
    if (options.typeRegistry)
    {
        if (MakeIfMissing(GRTTI, [] { return new CRTTISystem; }))
            m_Made |= MadeRegistryBit;
        if (options.registerClasses)
            options.registerClasses();
    }
}

CEngineCore::~CEngineCore()
{
    // Objects queued by the releases themselves go in the same pass.
    CObject::ReleaseDestroyedObjects();
    if (m_Made & MadeRegistryBit)
    {
        // Hooks the layers above installed into the registry's serializers end with it.
        InstallNodeBridge(nullptr);
        DeleteIfMade(GRTTI, m_Made, MadeRegistryBit);
        CObject::ReleaseDestroyedObjects();
    }
    DeleteIfMade(GRand, m_Made, MadeRandomBit);
    DeleteIfMade(GIO, m_Made, MadeIOBit);
    DeleteIfMade(GClock, m_Made, MadeClockBit);
    IErrorSystem::s_BreakOnAssert = m_PreviousBreakOnAssert;
    DeleteIfMade(GError, m_Made, MadeErrorBit);
    DeleteIfMade(GLog, m_Made, MadeLogBit);
    DeleteIfMade(GNames, m_Made, MadeNamesBit);
}
