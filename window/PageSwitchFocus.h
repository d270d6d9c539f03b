// The focus after Ctrl+Tab or Ctrl+Shift+Tab switches the page on show.
#pragma once

class QTabWidget;

// The switch counts as a move of the focus by keyboard, so that the control that has the focus draws
// it; a page without a control that takes the focus hands it to the page control, which draws it on
// its tab.
void ShowFocusAfterPageSwitch(QTabWidget *Pages);
