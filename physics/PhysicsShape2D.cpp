/*
 * Fills the settings every fixture shares, whatever its geometry, and keeps the process-wide
 * collision-filter tables. Subclasses call BuildShape before adding their geometry. The tables are
 * installed by InstallFilterTables and read in every BuildShape through the FilterCategory and
 * FilterMask indices. FreeFilterTables releases them.
 */
#include "physics/PhysicsShape2D.h"

#include "core/Check.h"
#include "physics/PhysicsTypes.h"

#include <cstring>

VESK_IMPLEMENT_CLASS(CPhysicsShape2D, 0)

unsigned short* CPhysicsShape2D::s_FilterCategories = nullptr;
unsigned short* CPhysicsShape2D::s_FilterMasks = nullptr;
unsigned CPhysicsShape2D::s_NumFilterCategories = 0;
unsigned CPhysicsShape2D::s_NumFilterMasks = 0;

void CPhysicsShape2D::InitClass(CPropertyBuilder& builder)
{
    VESK_PROPERTY(builder, Friction, IProperty::PF_Editable);
    VESK_PROPERTY(builder, Restitution, IProperty::PF_Editable);
    VESK_PROPERTY(builder, Density, IProperty::PF_Editable);
    VESK_PROPERTY(builder, FilterGroupIndex, IProperty::PF_Editable);
    VESK_PROPERTY(builder, FilterCategory, IProperty::PF_Editable);
    VESK_PROPERTY(builder, FilterMask, IProperty::PF_Editable);
    VESK_PROPERTY(builder, IsSensor, IProperty::PF_Editable);
    VESK_PROPERTY(builder, LocalPosition, IProperty::PF_Editable);
}

void CPhysicsShape2D::BuildShape(b2FixtureDef& def, CPhysicsBody2DNode* body)
{
    // This is recorded first, so the shape knows its body even when a subclass later leaves the
    // fixture out.
    m_Body = body;
    // A negative density makes a negative mass, which Box2D asserts on when the body's mass is reset.
    if (Physics::IsFinite(m_Density) && m_Density >= 0.0f)
        def.density = m_Density;
    else
    {
        VeskLog(LOG_General, "%s: density %g is not a usable value, 0 is used", Describe(), double(m_Density));
        def.density = 0.0f;
    }
    // Non-finite friction falls back to 0.2 and non-finite restitution to 0, with no log. The
    // restitution fallback differs from the field's default of 0.5.
    def.friction = Physics::IsFinite(m_Friction) ? m_Friction : 0.2f;
    def.restitution = Physics::IsFinite(m_Restitution) ? m_Restitution : 0.0f;
    def.isSensor = m_IsSensor;
    // The world's contact listener reads this pointer back to route the fixture's contacts. A null
    // collision node means no node is told.
    def.userData.pointer = reinterpret_cast<uintptr_t>(m_CollisionNode);
    def.filter.groupIndex = m_FilterGroupIndex;
    // With no table installed, the definition keeps Box2D's default category and mask. Example:
    // FilterCategory 2 with a table of 4 entries takes entry 2's bits, while 4 is out of range,
    // logged, and leaves the default.
    if (s_FilterCategories)
    {
        if (m_FilterCategory < s_NumFilterCategories)
            def.filter.categoryBits = s_FilterCategories[m_FilterCategory];
        else
            VeskLog(LOG_General, "%s: filter category %u is outside the table of %u, the default category is kept",
                    Describe(), unsigned(m_FilterCategory), s_NumFilterCategories);
    }
    if (s_FilterMasks)
    {
        if (m_FilterMask < s_NumFilterMasks)
            def.filter.maskBits = s_FilterMasks[m_FilterMask];
        else
            VeskLog(LOG_General, "%s: filter mask %u is outside the table of %u, the default mask is kept",
                    Describe(), unsigned(m_FilterMask), s_NumFilterMasks);
    }
}

void CPhysicsShape2D::InstallFilterTables(const unsigned short* categories, unsigned numCategories,
                                          const unsigned short* masks, unsigned numMasks)
{
    // Freeing first means a null array or a count of 0 leaves that table null with count 0. The
    // arrays are copied, so the caller keeps ownership of its own.
    FreeFilterTables();
    if (categories && numCategories)
    {
        s_FilterCategories = new unsigned short[numCategories];
        std::memcpy(s_FilterCategories, categories, numCategories * sizeof(unsigned short));
        s_NumFilterCategories = numCategories;
    }
    if (masks && numMasks)
    {
        s_FilterMasks = new unsigned short[numMasks];
        std::memcpy(s_FilterMasks, masks, numMasks * sizeof(unsigned short));
        s_NumFilterMasks = numMasks;
    }
}

void CPhysicsShape2D::FreeFilterTables()
{
    delete[] s_FilterCategories;
    delete[] s_FilterMasks;
    s_FilterCategories = nullptr;
    s_FilterMasks = nullptr;
    s_NumFilterCategories = 0;
    s_NumFilterMasks = 0;
}

// Falls back to the base class name when the object has no class record.
const char* CPhysicsShape2D::Describe() const
{
    return GetClass() ? GetClass()->GetName().c_str() : "CPhysicsShape2D";
}
