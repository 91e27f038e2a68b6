/*
 * Implements a clickable rectangle node. The hit test and the editor outline both take the unit
 * square through the nearest transform's world matrix by way of AreaOf. Initialization wires
 * clicks to the node's Quill script when it has one.
 */
#include "gui/InputAreaNode.h"

#include "core/Check.h"
#include "drawables/DrawableServices.h"
#include "render/RenderObject.h"
#include "render/Renderer.h"

#include <algorithm>

VESK_IMPLEMENT_CLASS(CInputAreaNode, 0)

CInputAreaNode::CInputAreaNode() { SetFlag(NF_Shown | NF_ReceivesInput); }

void CInputAreaNode::OnInitialize()
{
    CNode::OnInitialize();
    if (!GetNearestTransform())
        VeskLog(LOG_General, "Input area '%s': no transform, so nothing to click", m_Name.c_str());
    // The flag stops a second initialization from connecting the click listener again, which would
    // run the script twice per click.
    if (!m_QuillScript.empty() && !m_ScriptConnected)
    {
        GetEventListener(NE_Click)->Connect(this, &CInputAreaNode::OnClicked);
        m_ScriptConnected = true;
    }
}

void CInputAreaNode::OnClicked(CNode*, unsigned char, void*) { ExecuteQuillScript("ON_CLICK", nullptr, false); }

FRect CInputAreaNode::AreaOf(const Matrix& matrix)
{
    // All four corners are transformed and their bounds taken, so the result stays axis-aligned
    // even under rotation. Position (100, 200) with scale (160, 48) gives (100, 200, 160, 48).
    const Vector3 corners[4] = {matrix.TransformPoint(Vector3(0, 0, 0)), matrix.TransformPoint(Vector3(1, 0, 0)),
                                matrix.TransformPoint(Vector3(0, 1, 0)), matrix.TransformPoint(Vector3(1, 1, 0))};
    float minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
    for (const Vector3& c : corners)
    {
        minX = std::min(minX, c.x);
        maxX = std::max(maxX, c.x);
        minY = std::min(minY, c.y);
        maxY = std::max(maxY, c.y);
    }
    return FRect(minX, minY, maxX - minX, maxY - minY);
}

bool CInputAreaNode::OnInputHitTest(const Vector3& position)
{
    CTransform* transform = GetNearestTransform();
    if (!transform)
        return false;
    // Perspective passes map the pointer onto the pass plane first. Points on the edges count as
    // inside.
    const Vector3 point = IsOrtho() ? position : Drawables::ToPassPlane(GetRenderPass(), position);
    const FRect area = AreaOf(transform->GetWorldMatrix());
    return point.x >= area.x && point.y >= area.y && point.x <= area.x + area.width &&
           point.y <= area.y + area.height;
}

void CInputAreaNode::GenerateEditorRenderFragments()
{
    CTransform* transform = GetNearestTransform();
    if (!HasFlag(NF_Selected) || !transform || !GRenderer)
        return;
    if (RenderObject* object = GRenderer->AddRect(m_RenderPasses, AreaOf(transform->GetWorldMatrix()),
                                                  Color(1.0f, 0.0f, 0.0f, 0.7f), false, false, true))
        object->m_Depth = int16_t(GetAbsoluteLayer() + 10);
}
