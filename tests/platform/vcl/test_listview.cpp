/*
 * Drives a TListView set up like the key list, through code calls and through simulated user
 * input, and checks the events it raises and their order against a log. SetUp builds the form,
 * twenty coloured 24 x 24 pictures, three columns and twenty rows. Every OnClick, OnDblClick and
 * OnSelectItem appends a line to log, and Take hands the log over and empties it, so each check
 * sees only the events since the last one. Tree reaches the QTreeWidget behind the list, so a test
 * can read what is shown or send Qt events to it directly.
 */
#include "vcl/comctrls.h"
#include "vcl/forms.h"
#include "vcl/menus.h"
#include "vcl/modal.h"
#include "vclfixture.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTreeWidget>
#include <QWindow>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using tirl::vcl::ModalKind;
using tirl::vcl::ModalRequest;
using tirl::vcl::ModalSeam;

namespace {

// Row captions are "Key " followed by one of these, so the last row reads "Key ;".
const char* const kKeys[20] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9",
                               "A", "S", "D", "F", "G", "H", "J", "K", "L", ";"};

using Log = std::vector<std::string>;

// A window with a list laid out as the key list: three columns, check boxes, whole rows,
// twenty rows with two empty sub-items each, and every event written to a log.
class ListViewTest : public tirl::test::VclTest
{
protected:
    void SetUp() override
    {
        VclTest::SetUp();
        form = new TForm(nullptr);
        form->SetClientSize(400, 500);
        images = new TImageList(form);
        images->Width = images->Height = 24;
        for (int i = 0; i < 20; ++i) {
            TBitmap bmp(24, 24);
            // Each picture gets its own green level over full red, so the twenty icons differ.
            bmp.Canvas()->Brush.Color = RGB(255, 10 * i, 0);
            bmp.Canvas()->FillRect(Bounds(0, 0, 24, 24));
            images->Add(bmp);
        }
        list = new TListView(form);
        list->SetParent(form);
        list->SetAlign(alClient);
        list->SetViewStyle(vsReport);
        list->SetCheckboxes(true);
        list->SetRowSelect(true);
        list->SetMultiSelect(false);
        list->SetReadOnly(true);
        list->SetSmallImages(images);
        const std::pair<const char*, int> columns[] = {
            {"(Loop flag) Key", 90}, {"Volume(%)", 64}, {"Sounds", 350}};
        for (auto [caption, width] : columns) {
            TListColumn* c = list->Columns().Add();
            c->SetCaption(caption);
            c->SetWidth(width);
        }
        for (int i = 0; i < 20; ++i) {
            TListItem* item = list->Items().Add();
            item->SetCaption(std::string("Key ") + kKeys[i]);
            item->SetImageIndex(i);
            // Two empty sub-items per row fill the Volume(%) and Sounds columns.
            item->SubItems.Add("");
            item->SubItems.Add("");
        }
        list->OnClick = [this](TObject*) { log.push_back("click"); };
        list->OnDblClick = [this](TObject*) { log.push_back("dblclick"); };
        list->OnSelectItem = [this](TObject* sender, TListItem* item, bool selected) {
            EXPECT_EQ(sender, list);
            log.push_back(item->Caption() + (selected ? " on" : " off"));
        };
        form->Show();
    }
    void TearDown() override
    {
        delete form;
        VclTest::TearDown();
    }

    // This cast relies on the list being shown through a QTreeWidget.
    QTreeWidget* Tree() const { return static_cast<QTreeWidget*>(list->Widget()); }
    Log Take()
    {
        Log out;
        // Swapping returns the collected events and leaves log empty for the next step.
        out.swap(log);
        return out;
    }

    TForm* form = nullptr;
    TImageList* images = nullptr;
    TListView* list = nullptr;
    Log log;
};

TEST_F(ListViewTest, TwentyRowsInTheirOrderWithColumnsAndPictures)
{
    ASSERT_EQ(list->Items().Count(), 20);
    ASSERT_EQ(Tree()->topLevelItemCount(), 20);
    for (int i = 0; i < 20; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(list->Items()[i]->Index(), i);
        EXPECT_EQ(list->Items()[i]->Caption(), std::string("Key ") + kKeys[i]);
        EXPECT_EQ(Tree()->topLevelItem(i)->text(0).toStdString(), std::string("Key ") + kKeys[i]);
        // Every row shows its picture from the image list in the first column.
        EXPECT_FALSE(Tree()->topLevelItem(i)->icon(0).isNull());
    }
    EXPECT_EQ(Tree()->columnCount(), 3);
    EXPECT_EQ(Tree()->headerItem()->text(1).toStdString(), "Volume(%)");
    EXPECT_EQ(Tree()->columnWidth(0), 90);
    EXPECT_EQ(Tree()->columnWidth(2), 350);
    // A fresh list has nothing selected, and building it raised no event.
    EXPECT_EQ(list->Selected(), nullptr);
    EXPECT_TRUE(Take().empty());
}

TEST_F(ListViewTest, ColumnHeaderClicksChangeNothing)
{
    QHeaderView* header = Tree()->header();
    QPoint p(header->sectionViewportPosition(0) + 10, header->height() / 2);
    for (QEvent::Type t : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent e(t, QPointF(p), header->viewport()->mapToGlobal(QPointF(p)), Qt::LeftButton,
                      t == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        // A press and a release on the first header section, as a user's click would send them.
        QApplication::sendEvent(header->viewport(), &e);
    }
    // The rows keep their order, because clicking a header does not sort.
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(Tree()->topLevelItem(i)->text(0).toStdString(), std::string("Key ") + kKeys[i]) << i;
    EXPECT_TRUE(Take().empty());
}

TEST_F(ListViewTest, SubItemsReadWriteAndShowAtOnce)
{
    TListItem* row = list->Items()[7];
    row->SubItems.SetStrings(0, "250");
    row->SubItems.SetStrings(1, "D:\\App\\sounds\\a.wav");
    // Sub-item 0 is shown in tree column 1, and sub-item 1 in column 2.
    EXPECT_EQ(row->SubItems[0], "250");
    EXPECT_EQ(row->SubItems.Strings(1), "D:\\App\\sounds\\a.wav");
    EXPECT_EQ(row->SubItems.Count(), 2);
    EXPECT_EQ(Tree()->topLevelItem(7)->text(1).toStdString(), "250");
    EXPECT_EQ(Tree()->topLevelItem(7)->text(2).toStdString(), "D:\\App\\sounds\\a.wav");
    // Out-of-range indexes throw instead of growing the list: only sub-items 0 and 1 exist, and
    // rows run from 0 to 19.
    EXPECT_THROW(row->SubItems.Strings(2), Exception);
    EXPECT_THROW(row->SubItems.SetStrings(-1, "x"), Exception);
    EXPECT_THROW(list->Items().Item(20), Exception);
    EXPECT_TRUE(Take().empty());
}

TEST_F(ListViewTest, CheckBoxSetByCodeRaisesNothing)
{
    TListItem* row = list->Items()[3];
    // Checking a row by code changes the box but logs nothing.
    row->SetChecked(true);
    EXPECT_TRUE(row->Checked());
    EXPECT_EQ(Tree()->topLevelItem(3)->checkState(0), Qt::Checked);
    row->SetChecked(false);
    EXPECT_FALSE(row->Checked());
    EXPECT_EQ(Tree()->topLevelItem(3)->checkState(0), Qt::Unchecked);
    EXPECT_TRUE(Take().empty());
}

TEST_F(ListViewTest, SelectionByCodeReportsLoserThenGainerBeforeReturning)
{
    std::vector<TListItem*> seenSelected;
    list->OnSelectItem = [&](TObject*, TListItem* item, bool selected) {
        log.push_back(item->Caption() + (selected ? " on" : " off"));
        // Records what Selected returns at the moment of each report.
        seenSelected.push_back(list->Selected());
    };
    list->Items()[0]->SetSelected(true);
    EXPECT_EQ(Take(), (Log{"Key 0 on"}));
    list->Items()[5]->SetSelected(true);
    EXPECT_EQ(Take(), (Log{"Key 0 off", "Key 5 on"}));
    // While the loser is reported nothing is selected; then the gainer is.
    EXPECT_EQ(seenSelected, (std::vector<TListItem*>{list->Items()[0], nullptr, list->Items()[5]}));
    EXPECT_EQ(list->Selected(), list->Items()[5]);
    EXPECT_TRUE(list->Items()[5]->Selected());

    list->Items()[5]->SetSelected(true); // no change, no report
    // Deselecting a row that is not selected reports nothing either.
    list->Items()[9]->SetSelected(false);
    EXPECT_TRUE(Take().empty());
    // Selecting through the list reports the loser and the gainer just as selecting through the
    // item does.
    list->SetSelected(list->Items()[19]);
    EXPECT_EQ(Take(), (Log{"Key 5 off", "Key ; on"}));
    list->Items()[19]->SetSelected(false);
    EXPECT_EQ(Take(), (Log{"Key ; off"}));
    EXPECT_EQ(list->Selected(), nullptr);
}

TEST_F(ListViewTest, ErrorInASelectionHandlerRaisedByCodePassesToTheCaller)
{
    list->OnSelectItem = [](TObject*, TListItem*, bool) { throw Exception("boom"); };
    // When the change comes from code, the handler's exception passes out of SetSelected, and no
    // error box is recorded.
    EXPECT_THROW(list->Items()[2]->SetSelected(true), Exception);
    EXPECT_TRUE(ModalSeam::Seen().empty() || ModalSeam::Seen().back().kind != ModalKind::ErrorBox);
}

TEST_F(ListViewTest, ErrorInAUserSelectionIsShownAndTheListGoesOn)
{
    list->OnSelectItem = [](TObject*, TListItem*, bool) { throw Exception("boom"); };
    std::string shown;
    ModalSeam::Push([&](ModalRequest& r) {
        EXPECT_EQ(r.kind, ModalKind::ErrorBox);
        shown = r.text;
        return mrOk;
    });
    // For a user click, the exception is caught and shown in the error box with a period added.
    list->UserClickRow(4);
    EXPECT_EQ(shown, "boom.");
    // The selection still moves and OnClick still runs. Only the report from the throwing handler
    // is missing from the log.
    EXPECT_EQ(list->Selected(), list->Items()[4]);
    EXPECT_EQ(Take(), (Log{"click"}));
}

TEST_F(ListViewTest, UserClicksGiveTheseEventsInThisOrder)
{
    struct Step
    {
        const char* what;
        int row;
        bool checkBox;
        bool dbl;
        Log expected;
        int selectedAfter;
    };
    // Each step lists its events in order and the row selected after it.
    const Step steps[] = {
        {"first row", 0, false, false, {"Key 0 on", "click"}, 0},
        {"same row again", 0, false, false, {"click"}, 0},
        {"another row", 3, false, false, {"Key 0 off", "Key 3 on", "click"}, 3},
        // The box toggles; the selection stays where it was.
        {"a check box", 6, true, false, {"click"}, 3},
        {"double click", 2, false, true, {"Key 3 off", "Key 2 on", "click", "dblclick", "click"}, 2},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        if (s.dbl)
            list->UserDblClickRow(s.row);
        else
            list->UserClickRow(s.row, s.checkBox);
        EXPECT_EQ(Take(), s.expected);
        EXPECT_EQ(list->Selected(), list->Items()[s.selectedAfter]);
        // After every step, the tree shows exactly one selected row.
        EXPECT_EQ(Tree()->selectedItems().size(), 1);
    }
}

TEST_F(ListViewTest, ClickOnACheckBoxIsSeenByOnClickWithTheNewState)
{
    std::vector<bool> seen;
    list->OnClick = [&](TObject*) { seen.push_back(list->Items()[4]->Checked()); };
    list->UserClickRow(4, true);
    list->UserClickRow(4, true);
    list->UserClickRow(4, false); // on the caption: the box stays
    // OnClick runs after the box toggles, so it sees true and then false. A click on the caption
    // leaves the box false.
    EXPECT_EQ(seen, (std::vector<bool>{true, false, false}));
}

TEST_F(ListViewTest, AtMostOneRowIsSelected)
{
    EXPECT_FALSE(list->MultiSelect());
    // Multiple selection and the icon view are both refused.
    EXPECT_THROW(list->SetMultiSelect(true), Exception);
    EXPECT_THROW(list->SetViewStyle(vsIcon), Exception);
    list->UserClickRow(1);
    // Shift and Ctrl do not extend a single selection.
    QPoint p = Tree()->visualItemRect(Tree()->topLevelItem(5)).center();
    for (QEvent::Type t : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent e(t, QPointF(p), Tree()->viewport()->mapToGlobal(QPointF(p)), Qt::LeftButton,
                      t == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::ControlModifier);
        QApplication::sendEvent(Tree()->viewport(), &e);
    }
    EXPECT_EQ(Tree()->selectedItems().size(), 1);
    EXPECT_EQ(list->Selected(), list->Items()[5]);
    int selected = 0;
    for (int i = 0; i < 20; ++i)
        selected += list->Items()[i]->Selected();
    // Counted over all twenty items, only one reports itself selected.
    EXPECT_EQ(selected, 1);
}

TEST_F(ListViewTest, ArrowKeysMoveTheSelection)
{
    list->Items()[5]->SetSelected(true);
    // Drops the report from the selection set up above.
    Take();
    list->SetFocus();
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QApplication::sendEvent(Tree(), &down);
    // Each arrow press reports the row it leaves, then the row it reaches.
    EXPECT_EQ(Take(), (Log{"Key 5 off", "Key 6 on"}));
    QKeyEvent up(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier);
    QApplication::sendEvent(Tree(), &up);
    QApplication::sendEvent(Tree(), &up);
    EXPECT_EQ(Take(), (Log{"Key 6 off", "Key 5 on", "Key 5 off", "Key 4 on"}));
    EXPECT_EQ(list->Selected(), list->Items()[4]);
}

TEST_F(ListViewTest, ClickOnEmptySpaceClearsTheSelectionAndIsAClick)
{
    // A second list without check boxes fills the form's client area while the key list is hidden.
    form->SetClientSize(400, 500);
    TListView* small = new TListView(form);
    small->SetParent(form);
    small->SetAlign(alClient);
    list->Hide();
    small->Columns().Add()->SetCaption("Key");
    for (const char* c : {"a", "b", "c"})
        small->Items().Add()->SetCaption(c);
    Log got;
    small->OnClick = [&](TObject*) { got.push_back("click"); };
    small->OnSelectItem = [&](TObject*, TListItem* item, bool s) {
        got.push_back(item->Caption() + (s ? " on" : " off"));
    };
    small->UserClickRow(1);
    // Row -1 is empty space: the selection is cleared, and the click is still reported.
    small->UserClickRow(-1);
    EXPECT_EQ(got, (Log{"b on", "click", "b off", "click"}));
    EXPECT_EQ(small->Selected(), nullptr);
    // A check-box click on a list that has no check boxes throws.
    EXPECT_THROW(small->UserClickRow(0, true), Exception); // no check boxes
}

TEST_F(ListViewTest, RightClickSelectsTheRowAndOpensThePopUpMenuAtTheMouse)
{
    TPopupMenu menu(nullptr);
    auto* item = new TMenuItem(&menu);
    item->SetCaption("Change key sound(&C)");
    menu.Items()->Add(item);
    int popups = 0;
    menu.OnPopup = [&](TObject*) { ++popups; };
    list->PopupMenu = &menu;

    QPoint p = Tree()->visualItemRect(Tree()->topLevelItem(2)).center();
    QPoint g = Tree()->viewport()->mapToGlobal(p);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(p), QPointF(g), Qt::RightButton, Qt::RightButton,
                      Qt::NoModifier);
    // Press, release and then the context-menu event, in the order a right click delivers them.
    QApplication::sendEvent(Tree()->viewport(), &press);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(p), QPointF(g), Qt::RightButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(Tree()->viewport(), &release);
    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, p, g);
    QApplication::sendEvent(Tree()->viewport(), &menuEvent);

    EXPECT_EQ(Take(), (Log{"Key 2 on"})); // a right click is no click
    EXPECT_EQ(popups, 1);
    // The menu opens at the mouse's global point.
    EXPECT_EQ(menu.PopupPoint(), (TPoint{g.x(), g.y()}));
    menu.CloseUp();
    list->PopupMenu = nullptr;
}

TEST_F(ListViewTest, ShiftF10OpensThePopUpMenuOfTheFocusedList)
{
    TPopupMenu menu(nullptr);
    auto* item = new TMenuItem(&menu);
    item->SetCaption("Set it loop(&L)");
    menu.Items()->Add(item);
    int popups = 0;
    menu.OnPopup = [&](TObject*) { ++popups; };
    list->PopupMenu = &menu;
    form->Show();
    // The window must be active and the tree focused before any key is sent, which the two
    // assertions below check.
    Tree()->window()->activateWindow();
    Tree()->setCurrentItem(Tree()->topLevelItem(4));
    Tree()->setFocus();
    QCoreApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), Tree());
    QWindow* window = Tree()->window()->windowHandle();
    ASSERT_NE(window, nullptr);

    // Neither F10 alone nor with another modifier is the request.
    for (Qt::KeyboardModifiers modifiers :
         {Qt::KeyboardModifiers(Qt::NoModifier), Qt::ControlModifier | Qt::ShiftModifier}) {
        QKeyEvent other(QEvent::KeyPress, Qt::Key_F10, modifiers);
        // The keys go to the window, so the focused list has to pick them up from there.
        QApplication::sendEvent(window, &other);
    }
    EXPECT_EQ(popups, 0);

    QKeyEvent press(QEvent::KeyPress, Qt::Key_F10, Qt::ShiftModifier);
    QApplication::sendEvent(window, &press);
    EXPECT_EQ(popups, 1);
    // At the list's own place for a keyboard request, inside the list.
    const TPoint at = menu.PopupPoint();
    EXPECT_TRUE(QRect(Tree()->mapToGlobal(QPoint(0, 0)), Tree()->size()).contains(QPoint(at.X, at.Y)));
    menu.CloseUp();
    list->PopupMenu = nullptr;
}

TEST_F(ListViewTest, UserClicksNeedAShownList)
{
    form->Hide();
    // Simulated user clicks throw while the list is not shown.
    EXPECT_THROW(list->UserClickRow(0), Exception);
    EXPECT_THROW(list->UserDblClickRow(0), Exception);
    form->Show();
    // Row 20 is past the last row, so this throws too, and none of these calls logged an event.
    EXPECT_THROW(list->UserClickRow(20), Exception);
    EXPECT_TRUE(Take().empty());
}

} // namespace
