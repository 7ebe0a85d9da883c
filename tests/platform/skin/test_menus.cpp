/*
 * Tests the skinned popup menu: where it places itself near the screen edges, when its OnPopup
 * handler runs, how enabling is split between items and actions, what choosing an entry does, and
 * how it copes with focus and freed items. The fixture builds one menu of seven entries, six
 * backed by actions and a separator at index 2, and closes the menu after every test. Popup runs
 * OnPopup first and only then opens the menu widget, so whatever the handler changes is what the
 * user sees; CloseUp or choosing an item closes it again.
 */
#include "skin/skinmenu.h"
#include "vcl/forms.h"
#include "vclfixture.h"

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QScreen>
#include <QVariant>
#include <gtest/gtest.h>
#include <string>

using tirl::vcl::ModalSeam;

namespace {

class SkinMenuTest : public tirl::test::VclTest
{
protected:
    void SetUp() override
    {
        VclTest::SetUp();
        // Captions carry "(&X)" accelerator marks; "-" makes a separator with no action, so index
        // 2 is a line, index 3 is "About...(&A)" and index 6 is "Exit(&E)".
        for (const char* caption : {"Get More Sound Effects", "Get More Player Interface", "-",
                                    "About...(&A)", "Help(&H)", "Settings...(&S)", "Exit(&E)"}) {
            auto* item = new TMenuItem(&owner);
            if (std::string(caption) == "-") {
                item->SetCaption("-");
            } else {
                auto* a = new TAction(&owner);
                a->SetCaption(caption);
                item->SetAction(a);
            }
            menu->Items()->Add(item);
        }
    }
    void TearDown() override
    {
        // Closes any menu a test left open so the next test starts from a closed menu.
        menu->CloseUp();
        VclTest::TearDown();
    }
    // The primary screen's available area, without reserved areas such as panels; every placement
    // case is measured against it.
    static QRect Screen() { return QGuiApplication::primaryScreen()->availableGeometry(); }

    TComponent owner{nullptr};
    // The menu, its items and its actions are all given owner, the component the fixture holds.
    TSeSkinPopupMenu* menu = new TSeSkinPopupMenu(&owner);
};

TEST_F(SkinMenuTest, PlacementFlipsAtTheScreenEdges)
{
    const QRect s = Screen();
    // Placing at the screen's corner can never flip, so this rect yields the menu's plain width
    // and height.
    const TRect size = menu->PopupRect(s.x(), s.y());
    const int w = size.Width(), h = size.Height();
    ASSERT_GT(w, 0);
    ASSERT_GT(h, 0);
    // The menu must fit twice across and down, so a flipped menu can still lie wholly on the
    // screen.
    ASSERT_LT(w * 2, s.width()) << "the screen is too small for this test";
    ASSERT_LT(h * 2, s.height());
    // A menu opens with its top-left at the point unless it would cross the right or bottom edge,
    // where it flips to end at the point; for example x = right - 5 gives left = right - 5 - w,
    // and a point off the screen is pulled back so the menu just fits the corner.
    const int right = s.x() + s.width(), bottom = s.y() + s.height();

    struct Case
    {
        const char* name;
        int x, y;
        int left, top;
    } cases[] = {
        {"inside", s.x() + 12, s.y() + 20, s.x() + 12, s.y() + 20},
        {"fits exactly", right - w, bottom - h, right - w, bottom - h},
        {"right edge: left of X", right - 5, s.y() + 10, right - 5 - w, s.y() + 10},
        {"bottom edge: above Y", s.x() + 10, bottom - 5, s.x() + 10, bottom - 5 - h},
        {"both edges", right - 1, bottom - 1, right - 1 - w, bottom - 1 - h},
        {"point off the screen", right + 50, bottom + 50, right - w, bottom - h},
    };
    for (const Case& c : cases) {
        // Checks both the computed rect and where the real widget opened, so they cannot drift
        // apart.
        EXPECT_EQ(menu->PopupRect(c.x, c.y), Bounds(c.left, c.top, w, h)) << c.name;
        menu->Popup(c.x, c.y);
        ASSERT_TRUE(menu->IsOpen()) << c.name;
        EXPECT_EQ(menu->MenuWidget()->pos(), QPoint(c.left, c.top)) << c.name << ": where the menu opened";
        menu->CloseUp();
    }
}

// The handler disables item 0 on the first call and enables it on the second, so the test can see
// each opening show what OnPopup set just before it.
TEST_F(SkinMenuTest, OnPopupRunsEachTimeBeforeTheMenuOpens)
{
    int calls = 0;
    menu->OnPopup = [&](TObject* sender) {
        EXPECT_EQ(sender, menu);
        EXPECT_FALSE(menu->IsOpen()) << "raised before the menu opens";
        ++calls;
        menu->Items()->Item(0)->SetEnabled(calls % 2 == 0);
    };
    menu->Popup(10, 10);
    EXPECT_EQ(calls, 1);
    ASSERT_TRUE(menu->IsOpen());
    EXPECT_FALSE(menu->MenuWidget()->actions()[0]->isEnabled()) << "what OnPopup set is shown";
    menu->CloseUp();
    menu->Popup(10, 10);
    EXPECT_EQ(calls, 2);
    EXPECT_TRUE(menu->MenuWidget()->actions()[0]->isEnabled());
}

// The exception leaves Popup unchanged and the menu stays closed rather than half open.
TEST_F(SkinMenuTest, AnErrorInOnPopupPassesToTheCallerAndNothingOpens)
{
    menu->OnPopup = [](TObject*) { throw Exception("no"); };
    EXPECT_THROW(menu->Popup(10, 10), Exception);
    EXPECT_FALSE(menu->IsOpen());
}

// The focus record is the application's own note of the focused form; the setup focuses the edit,
// records the form and zeroes the counters, and then neither opening the menu nor choosing item 3
// may move the focus, the record or fire activation events.
TEST_F(SkinMenuTest, PopupLeavesTheFocusRecordAlone)
{
    TForm form(nullptr);
    form.SetBounds(40, 40, 300, 200);
    int activations = 0, deactivations = 0;
    form.OnActivate = [&](TObject*) { ++activations; };
    form.OnDeactivate = [&](TObject*) { ++deactivations; };
    auto* edit = new QLineEdit(form.ClientWidget());
    form.Show();
    form.BringToFront();
    edit->setFocus();
    Application->FocusEntered(&form);
    QApplication::processEvents();
    activations = deactivations = 0;
    ASSERT_EQ(Application->FocusRecord(), &form);
    QWidget* focusBefore = QApplication::focusWidget();
    ASSERT_EQ(focusBefore, edit);

    menu->Popup(60, 60);
    ASSERT_TRUE(menu->IsOpen());
    QApplication::processEvents();
    EXPECT_EQ(Application->FocusRecord(), &form);
    EXPECT_EQ(QApplication::focusWidget(), focusBefore) << "the menu takes no keyboard focus";
    menu->Items()->Item(3)->UserChoose();
    EXPECT_FALSE(menu->IsOpen());
    QApplication::processEvents();
    EXPECT_EQ(Application->FocusRecord(), &form);
    EXPECT_EQ(activations, 0);
    EXPECT_EQ(deactivations, 0);
    form.Hide();
}

// The skinned menu marks its widget with skinObject "PopupMenu" and keeps PopupPoint at (-1, -1)
// even after Popup, while a plain TPopupMenu records the point (30, 40) and has no such property.
TEST_F(SkinMenuTest, SkinnedLookAndNoRecordedPoint)
{
    EXPECT_EQ(menu->MenuWidget()->property("skinObject").toString(), QString("PopupMenu"));
    menu->Popup(30, 40);
    EXPECT_EQ(menu->PopupPoint(), (TPoint{-1, -1})) << "the skinned menu does not record its point";

    TPopupMenu plain(&owner);
    auto* item = new TMenuItem(&owner);
    item->SetCaption("Plain");
    plain.Items()->Add(item);
    EXPECT_EQ(plain.PopupPoint(), (TPoint{-1, -1}));
    plain.Popup(30, 40);
    EXPECT_EQ(plain.PopupPoint(), (TPoint{30, 40}));
    EXPECT_FALSE(plain.MenuWidget()->property("skinObject").isValid());
    plain.CloseUp();
}

// OnPopup enables every non-line item, then switches item 3 off; only the shown entry goes grey,
// while its action stays enabled and Execute still runs the handler given here.
TEST_F(SkinMenuTest, PopupEnablingSwitchesItemsNeverActions)
{
    // The group tree's rule: every command item is enabled, then some are switched off.
    TAction* modify = menu->Items()->Item(3)->Action();
    modify->OnExecute = [](TObject*) {};
    menu->OnPopup = [&](TObject*) {
        for (int i = 0; i < menu->Items()->Count(); ++i)
            if (!menu->Items()->Item(i)->IsLine())
                menu->Items()->Item(i)->SetEnabled(true);
        menu->Items()->Item(3)->SetEnabled(false);
    };
    menu->Popup(10, 10);
    EXPECT_FALSE(menu->Shown()[3].enabled);
    EXPECT_TRUE(modify->Enabled());
    EXPECT_TRUE(modify->Execute()) << "code still executes the action";
}

// Entries 0, 1 and 4 have actions with no OnExecute; choosing one closes the menu and disables its
// action, so every later Popup shows it disabled in Shown() and in the widget, and no message box
// comes up.
TEST_F(SkinMenuTest, ChoosingAHandlerlessEntryGreysItFromThenOn)
{
    // "Get More Sound Effects", "Get More Player Interface" and "Help(&H)".
    for (int index : {0, 1, 4}) {
        TMenuItem* item = menu->Items()->Item(index);
        menu->Popup(10, 10);
        ASSERT_TRUE(menu->Shown()[index].enabled) << index;
        EXPECT_TRUE(item->UserChoose());
        EXPECT_FALSE(menu->IsOpen()) << "choosing closes the menu";
        EXPECT_FALSE(item->Action()->Enabled());
        menu->Popup(10, 10);
        EXPECT_FALSE(menu->Shown()[index].enabled) << index;
        EXPECT_FALSE(menu->MenuWidget()->actions()[index]->isEnabled()) << index;
        menu->CloseUp();
    }
    EXPECT_TRUE(ModalSeam::Seen().empty()) << "nothing is shown";
}

TEST_F(SkinMenuTest, ItemFreedWhileTheMenuIsOpen)
{
    menu->Popup(10, 10);
    // Index 6 is "Exit(&E)"; its QAction is kept past the item's deletion so the test can trigger
    // it afterwards.
    QAction* stale = menu->MenuWidget()->actions()[6];
    delete menu->Items()->Item(6);
    // Deleting an item while open closes the menu and leaves six items.
    EXPECT_FALSE(menu->IsOpen());
    stale->trigger(); // must do nothing
    EXPECT_EQ(menu->Items()->Count(), 6);
}

// With no items OnPopup still runs once, but nothing opens.
TEST_F(SkinMenuTest, MenuWithNothingToShowDoesNotOpen)
{
    TSeSkinPopupMenu empty(&owner);
    int calls = 0;
    empty.OnPopup = [&](TObject*) { ++calls; };
    empty.Popup(10, 10);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(empty.IsOpen());
}

TEST_F(SkinMenuTest, ShowPopupMenuAtOpensTheMenu)
{
    tirl::vcl::ShowPopupMenuAt(menu, 15, 25);
    EXPECT_TRUE(menu->IsOpen());
    // A null menu is accepted and opens nothing.
    tirl::vcl::ShowPopupMenuAt(nullptr, 15, 25);
}

} // namespace
