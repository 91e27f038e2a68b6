/*
 * Registers the drawable classes first, then files each GUI node class under the category "GUI"
 * and the font resource class under "Resource".
 */
#include "gui/GuiRegistration.h"

#include "drawables/DrawablesRegistration.h"
#include "gui/CoverFlowNode.h"
#include "gui/FontResource.h"
#include "gui/FormattedTextNode.h"
#include "gui/InputAreaNode.h"
#include "gui/ListCtrlNode.h"
#include "gui/SliderNode.h"
#include "gui/TextNode.h"
#include "gui/UIFormatterNode.h"
#include "reflection/RTTISystem.h"

void RegisterGuiClasses()
{
    RegisterDrawableClasses();
    // Without GRTTI the category tagging is skipped, and only the drawable registration runs.
    if (!GRTTI)
        return;
    CTextNode::GetStaticClass()->SetCategory(CName("GUI"));
    CFormattedTextNode::GetStaticClass()->SetCategory(CName("GUI"));
    CInputAreaNode::GetStaticClass()->SetCategory(CName("GUI"));
    CSliderNode::GetStaticClass()->SetCategory(CName("GUI"));
    CListCtrlNode::GetStaticClass()->SetCategory(CName("GUI"));
    CCoverFlowNode::GetStaticClass()->SetCategory(CName("GUI"));
    CUIFormatterNode::GetStaticClass()->SetCategory(CName("GUI"));
    CFontResource::GetStaticClass()->SetCategory(CName("Resource"));
}
