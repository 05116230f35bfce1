// CCommonPanel: a child dialog used as a page inside skinned windows. It paints
// itself flat in the panel colour and hosts windowless buttons like the skinned
// dialog does, without a frame of its own.
#pragma once

#include "ButtonUtility.h"
#include "controls_export.h"
#include "framework/dialog.h"

#include <vector>

class CONTROLS_API CCommonPanel : public CDialog {
public:
    CCommonPanel(UINT templateId, CWnd* parent);
    ~CCommonPanel() override;

    // Appends without a duplicate check: a button added twice hears everything twice.
    void AddControls(CButtonUtility* button) { m_controls.push_back(button); }
    void Draw3DLine(CDC* dc, CPoint from, CPoint to);

    virtual void OnButtonClicked(CButtonUtility*) {}
    virtual void DrawOther(CDC*) {}

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange*) override {}

    BOOL OnEraseBkgnd(CDC*) { return TRUE; }
    void OnPaint();
    void OnLButtonUp(UINT flags, CPoint point);
    void OnLButtonDown(UINT flags, CPoint point);
    void OnLButtonDblClk(UINT flags, CPoint point);
    void OnMouseMove(UINT flags, CPoint point);
    void OnTimer(UINT_PTR id);
    DECLARE_MESSAGE_MAP()

    std::vector<CButtonUtility*> m_controls;
};
