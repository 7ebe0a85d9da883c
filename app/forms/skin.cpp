/*
 * Supplies the one Qt style sheet that the main window's skin engine receives. It sets the
 * colours, gradients, borders and sizes of the frame, the title bar, the controls, the menus and
 * the tooltips.
 */
#include "forms/skin.h"

String SkinStyleSheet()
{
    // Rules pick widgets in two ways: frame parts by object name (skinFrame, skinTitleBar,
    // skinCaption and the close, minimise and tray buttons), and skinned controls by their
    // skinObject property, such as Panel, GroupBox, Label, Button, CheckBox and ProgressBar. Plain
    // Qt types such as QLineEdit, QTreeWidget, QHeaderView, QScrollBar, QMenu and QToolTip are
    // styled wherever they appear. Tree and menu selections share the orange #f0a63a with dark
    // text. The scroll bars' add-line and sub-line arrows are sized to zero, so only the groove
    // and the handle show. A hover over the close button turns it red; the other two title buttons
    // turn blue.
    return R"(
QWidget#skinFrame {
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #3b4f6b, stop:1 #26344a);
    border: 1px solid #141c28;
}
QWidget#skinTitleBar {
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #5a769c, stop:0.5 #405a7e, stop:1 #344a69);
    border-radius: 3px;
}
QLabel#skinCaption { color: #f2f6fb; font-weight: bold; font-size: 12px; background: transparent; }
QToolButton#skinCloseButton, QToolButton#skinMinimizeButton, QToolButton#skinTrayButton {
    color: #e8eef6; background: transparent; border: 1px solid transparent; border-radius: 3px;
    min-width: 18px; max-width: 18px; min-height: 16px; max-height: 16px; font-size: 11px;
    font-family: "DejaVu Sans"; /* has the buttons' symbols, so no other face stands in */
}
QToolButton#skinMinimizeButton:hover, QToolButton#skinTrayButton:hover {
    background: #6d8bb3; border-color: #8fa9cc;
}
QToolButton#skinCloseButton:hover { background: #c9463d; border-color: #e0736b; }

QWidget[skinObject="Panel"] { background: #c9d3db; }
QWidget[skinObject="Panel"] > QLabel#skinPanelTitle {
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #8fa6c2, stop:1 #6f89aa);
    color: #f2f6fb; font-weight: bold; padding-left: 6px; border-bottom: 1px solid #5a7394;
}
QWidget[skinObject="GroupBox"] { background: transparent; border: 1px solid #8ea0b5; border-radius: 3px; }
QLabel[skinObject="Label"] { background: transparent; }

QPushButton[skinObject="Button"], QWidget[skinObject="Button"] {
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #fdfdfe, stop:0.5 #e6ebf1, stop:1 #cfd8e2);
    border: 1px solid #7d8ea3; border-radius: 4px; padding: 2px 6px; color: #1d2430;
}
QPushButton[skinObject="Button"]:hover { border-color: #3f6fb0;
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #ffffff, stop:1 #dbe7f5); }
QPushButton[skinObject="Button"]:pressed { background: #c3cfdc; }
QPushButton[skinObject="Button"]:focus { border-color: #2f64b0; }
QPushButton[skinObject="Button"]:disabled { color: #8a95a3; }

QCheckBox[skinObject="CheckBox"] { spacing: 2px; }
QCheckBox[skinObject="CheckBox"]::indicator { width: 13px; height: 13px; }
QLineEdit { background: #ffffff; border: 1px solid #8596ab; border-radius: 3px; padding: 1px 4px;
    selection-background-color: #3f6fb0; }
QLineEdit:focus { border-color: #2f64b0; }

QTreeWidget, QTreeView { background: #fbfcfd; alternate-background-color: #eef2f6; border: none;
    selection-background-color: #f0a63a; selection-color: #1d1200; }
QHeaderView::section { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #f4f6f9, stop:1 #d5dde6);
    border: none; border-right: 1px solid #aab6c4; border-bottom: 1px solid #aab6c4; padding: 3px 4px;
    color: #2a3648; }
QScrollBar:vertical { background: #e3e8ee; width: 12px; margin: 0; }
QScrollBar::handle:vertical { background: #9fb0c4; border-radius: 5px; min-height: 24px; margin: 1px; }
QScrollBar:horizontal { background: #e3e8ee; height: 12px; margin: 0; }
QScrollBar::handle:horizontal { background: #9fb0c4; border-radius: 5px; min-width: 24px; margin: 1px; }
QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; }

QMenu { background: #f7f9fb; border: 1px solid #4a5f7d; padding: 3px; }
QMenu::item { padding: 4px 22px 4px 6px; border-radius: 3px; }
QMenu::icon { padding-left: 4px; }
QMenu::item:selected { background: #f0a63a; color: #1d1200; }
QMenu::item:disabled { color: #9aa4b1; }
QMenu::separator { height: 1px; background: #b8c3d0; margin: 3px 6px; }
QToolTip { background: #fff7d6; color: #2a2200; border: 1px solid #b89a3a; padding: 2px; }
QWidget[skinObject="ProgressBar"] { border: 1px solid #7d8ea3; border-radius: 3px; background: #eef2f6;
    selection-background-color: #f0a63a; }
)";
}
