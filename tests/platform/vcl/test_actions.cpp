/*
 * Tests actions, action lists and menu items: how an item mirrors its action's caption, image and
 * enabled state, when executing runs a handler, and how errors are handled. The fixture's owner
 * component owns the list, the popup menu and every item Bind creates, so they are freed with the
 * fixture. Execute called from code returns false when no handler ran and passes exceptions to the
 * caller. UserChoose, the path of a user's pick, instead shows an escaping error through ModalSeam
 * and returns. Later tests check list membership, freeing in either order, which items a menu
 * shows, the open Qt menu and the refusal of an item holding itself.
 */
#include "vcl/actnlist.h"
#include "vcl/menus.h"
#include "vclfixture.h"

#include <QAction>
#include <QMenu>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>

using tirl::vcl::ModalKind;
using tirl::vcl::ModalRequest;
using tirl::vcl::ModalSeam;

namespace {

class ActionsTest : public tirl::test::VclTest
{
protected:
    // A menu whose one item is bound to `action`.
    TMenuItem* Bind(TAction* action)
    {
        // The item is owned by the fixture's owner and appended to the menu's root items; binding
        // it copies the action's caption, image and enabled state.
        auto* item = new TMenuItem(&owner);
        item->SetAction(action);
        menu->Items()->Add(item);
        return item;
    }
    // The owner is declared first so that it is constructed before the list and the menu, whose
    // initialisers take its address; members are initialised in declaration order.
    TComponent owner{nullptr};
    TActionList* list = new TActionList(&owner);
    TPopupMenu* menu = new TPopupMenu(&owner);
};

TEST_F(ActionsTest, ActionWithoutHandlerDoesNothingAndDisablesItself)
{
    auto* help = new TAction(list);
    help->SetCaption("Help(&H)");
    TMenuItem* item = Bind(help);

    // Execute with no handler returns false and disables the action, and the bound item follows
    // the action.
    EXPECT_FALSE(help->Execute());
    EXPECT_FALSE(help->Enabled());
    EXPECT_FALSE(item->Enabled());
    ASSERT_EQ(menu->Shown().size(), 1u);
    // Shown lists what the menu would display, one entry for each visible item.
    EXPECT_FALSE(menu->Shown()[0].enabled) << "the item shows greyed";
    EXPECT_TRUE(ModalSeam::Seen().empty()) << "nothing is shown";
}

TEST_F(ActionsTest, ChoosingAnItemOfAHandlerlessActionGreysIt)
{
    auto* mse = new TAction(list);
    mse->SetCaption("Get More Sound Effects");
    TMenuItem* item = Bind(mse);

    EXPECT_TRUE(item->Enabled()) << "the menu does not refresh the action before it is chosen";
    EXPECT_TRUE(item->UserChoose());
    EXPECT_FALSE(mse->Enabled());
    EXPECT_FALSE(item->Enabled());
    // Once the action has disabled itself, the item refuses the choice and UserChoose returns
    // false.
    EXPECT_FALSE(item->UserChoose()) << "a greyed item cannot be chosen";
    EXPECT_TRUE(ModalSeam::Seen().empty());
}

TEST_F(ActionsTest, ExecuteRunsTheHandlerDirectly)
{
    auto* play = new TAction(list);
    int runs = 0;
    TObject* sender = nullptr;
    play->OnExecute = [&](TObject* s) {
        ++runs;
        sender = s;
    };
    EXPECT_TRUE(play->Execute());
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(sender, play);
    EXPECT_TRUE(play->Enabled());

    // Called by code, an error passes on to the caller.
    play->OnExecute = [](TObject*) { throw Exception("boom"); };
    EXPECT_THROW(play->Execute(), Exception);
    // Execute called from code shows no error box.
    EXPECT_TRUE(ModalSeam::Seen().empty());
}

TEST_F(ActionsTest, DisabledActionDoesNotExecute)
{
    auto* modify = new TAction(list);
    int runs = 0;
    modify->OnExecute = [&](TObject*) { ++runs; };
    modify->SetEnabled(false);
    EXPECT_FALSE(modify->Execute());
    EXPECT_EQ(runs, 0);
}

TEST_F(ActionsTest, UserChoiceShowsAnEscapingErrorAndGoesOn)
{
    auto* remove = new TAction(list);
    remove->OnExecute = [](TObject*) { throw Exception("Unable to write to D:\\sel.ini"); };
    TMenuItem* item = Bind(remove);
    // The pushed answer closes the one error box that the escaping exception raises.
    ModalSeam::Push([](ModalRequest&) { return mrOk; });

    EXPECT_TRUE(item->UserChoose());
    ASSERT_EQ(ModalSeam::Seen().size(), 1u);
    EXPECT_EQ(ModalSeam::Seen()[0].kind, ModalKind::ErrorBox);
    EXPECT_EQ(ModalSeam::Seen()[0].caption, "TIRL");
    // The box has the caption TIRL and the message with a period appended.
    EXPECT_EQ(ModalSeam::Seen()[0].text, "Unable to write to D:\\sel.ini.");
    // A handler that raises does not disable its action, unlike a missing handler.
    EXPECT_TRUE(remove->Enabled());
}

TEST_F(ActionsTest, ItemShowsTheActionAndFollowsItsChanges)
{
    auto* about = new TAction(list);
    about->SetCaption("About...(&A)");
    about->SetImageIndex(2);
    TMenuItem* item = Bind(about);
    EXPECT_EQ(item->Caption(), "About...(&A)");
    EXPECT_EQ(item->ImageIndex(), 2);

    about->SetCaption("About(&B)");
    about->SetImageIndex(4);
    EXPECT_EQ(item->Caption(), "About(&B)");
    EXPECT_EQ(item->ImageIndex(), 4);
    about->SetEnabled(false);
    EXPECT_FALSE(item->Enabled());
    about->SetEnabled(true);
    EXPECT_TRUE(item->Enabled());
}

TEST_F(ActionsTest, ItemEnabledSetDirectlyLeavesTheActionAlone)
{
    auto* modify = new TAction(list);
    TMenuItem* item = Bind(modify);
    TMenuItem* other = Bind(modify);

    // Setting the item's Enabled affects only that item, not the action or the other item bound to
    // it.
    item->SetEnabled(false);
    EXPECT_TRUE(modify->Enabled());
    EXPECT_TRUE(other->Enabled());

    // The action's other properties changing does not undo the item's own state.
    modify->SetCaption("Modify...(&M)");
    EXPECT_FALSE(item->Enabled());
    EXPECT_EQ(item->Caption(), "Modify...(&M)");

    // Code still executes the action whatever its items show.
    int runs = 0;
    modify->OnExecute = [&](TObject*) { ++runs; };
    EXPECT_TRUE(modify->Execute());
    EXPECT_EQ(runs, 1);
    // The greyed item refuses the choice, so the handler does not run a second time.
    EXPECT_FALSE(item->UserChoose());
    EXPECT_EQ(runs, 1);
}

TEST_F(ActionsTest, ItemClickPrefersItsOwnHandler)
{
    auto* a = new TAction(list);
    int actionRuns = 0, clicks = 0;
    a->OnExecute = [&](TObject*) { ++actionRuns; };
    TMenuItem* item = Bind(a);
    item->OnClick = [&](TObject* s) {
        EXPECT_EQ(s, item);
        ++clicks;
    };
    // An item's own OnClick runs with the item as sender, in place of executing the action.
    item->Click();
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(actionRuns, 0);
}

TEST_F(ActionsTest, ActionListMembership)
{
    // An action joins a list by being owned by it, by Add or by SetActionList, and the list keeps
    // the order of joining.
    auto* byOwner = new TAction(list);
    auto* byAdd = new TAction(&owner);
    auto* byProperty = new TAction(&owner);
    list->Add(byAdd);
    byProperty->SetActionList(list);
    ASSERT_EQ(list->ActionCount(), 3);
    EXPECT_EQ(list->Actions(0), byOwner);
    EXPECT_EQ(list->Actions(1), byAdd);
    EXPECT_EQ(list->Actions(2), byProperty);
    EXPECT_EQ(byAdd->ActionList(), list);
    // A new action has no image, shown as -1.
    EXPECT_EQ(byOwner->ImageIndex(), -1);

    delete byAdd;
    EXPECT_EQ(list->ActionCount(), 2);

    auto* other = new TActionList(&owner);
    // Moving the action to another list removes it from the first, and deleting that list leaves
    // the action with no list.
    byProperty->SetActionList(other);
    EXPECT_EQ(list->ActionCount(), 1);
    EXPECT_EQ(other->ActionCount(), 1);
    delete other;
    EXPECT_EQ(byProperty->ActionList(), nullptr);
}

TEST_F(ActionsTest, FreeingTheActionLeavesItsItemsSafe)
{
    auto* a = new TAction(&owner);
    a->SetCaption("Stop(&T)");
    TMenuItem* item = Bind(a);
    // The item keeps the caption it copied and drops its action, so Click has nothing to run and
    // the item stays enabled.
    delete a;
    EXPECT_EQ(item->Action(), nullptr);
    EXPECT_EQ(item->Caption(), "Stop(&T)");
    item->Click(); // nothing to run
    EXPECT_TRUE(item->Enabled());
}

TEST_F(ActionsTest, FreeingInEitherOrderIsSafe)
{
    {
        // Each block ends by destroying owner2 and with it all of its components; the test passes
        // if that teardown completes.
        auto owner2 = std::make_unique<TComponent>(nullptr);
        auto* items = new TMenuItem(owner2.get());
        auto* m = new TPopupMenu(owner2.get()); // freed before the item
        m->Items()->Add(items);
        auto* a = new TAction(owner2.get());
        items->SetAction(a);
    }
    {
        auto owner2 = std::make_unique<TComponent>(nullptr);
        auto* a = new TAction(owner2.get());
        auto* m = new TPopupMenu(owner2.get());
        auto* item = new TMenuItem(owner2.get()); // freed before the menu and the action
        item->SetAction(a);
        m->Items()->Add(item);
        // The second menu is still open when its owner is freed.
        m->Popup(10, 10);
        EXPECT_TRUE(m->IsOpen());
    }
    SUCCEED();
}

TEST_F(ActionsTest, MenuShowsVisibleItemsInOrder)
{
    auto* a = new TAction(list);
    a->SetCaption("Exit(&E)");
    a->SetImageIndex(3);
    auto* sep = new TMenuItem(&owner);
    sep->SetCaption("-");
    auto* hidden = new TMenuItem(&owner);
    hidden->SetCaption("Hidden");
    hidden->SetVisible(false);
    auto* plain = new TMenuItem(&owner);
    plain->SetCaption("Set it loop(&L)");
    plain->SetEnabled(false);
    // The menu holds plain, sep and hidden, and then the item Bind adds: four items, of which the
    // hidden one is left out of Shown.
    menu->Items()->Add(plain);
    menu->Items()->Add(sep);
    menu->Items()->Add(hidden);
    Bind(a);

    const auto shown = menu->Shown();
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0].caption, "Set it loop(&L)");
    EXPECT_FALSE(shown[0].enabled);
    EXPECT_TRUE(shown[1].separator);
    EXPECT_EQ(shown[2].caption, "Exit(&E)");
    EXPECT_EQ(shown[2].imageIndex, 3);
    EXPECT_TRUE(shown[2].enabled);
    // Neither a separator nor a hidden item can be chosen.
    EXPECT_FALSE(sep->UserChoose());
    EXPECT_FALSE(hidden->UserChoose());
    EXPECT_EQ(menu->Items()->Count(), 4);
    EXPECT_EQ(menu->Items()->Item(1), sep);
    EXPECT_EQ(sep->Parent(), menu->Items());
}

TEST_F(ActionsTest, TheOpenMenuGreysAnItemWhenItsActionTurnsOff)
{
    auto* a = new TAction(list);
    a->SetCaption("Help(&H)");
    Bind(a);
    menu->Popup(20, 20);
    ASSERT_TRUE(menu->IsOpen());
    // These are the QActions of the open Qt menu widget, one for each shown item.
    QList<QAction*> actions = menu->MenuWidget()->actions();
    ASSERT_EQ(actions.size(), 1);
    EXPECT_EQ(actions[0]->text(), QString("Help(&H)"));
    EXPECT_TRUE(actions[0]->isEnabled());

    // The user's choice, as Qt delivers it.
    actions[0]->trigger();
    // The handlerless action disables itself, and the open widget's QAction is greyed at once.
    EXPECT_FALSE(a->Enabled());
    EXPECT_FALSE(actions[0]->isEnabled());
    menu->CloseUp();
    EXPECT_FALSE(menu->IsOpen());
}

TEST_F(ActionsTest, AnItemCannotHoldItself)
{
    auto* a = new TMenuItem(&owner);
    auto* b = new TMenuItem(&owner);
    a->Add(b);
    // Adding a to b would make a hold itself through b, so it throws; adding a to itself is
    // ignored, and the count stays 1.
    EXPECT_THROW(b->Add(a), Exception);
    a->Add(a); // ignored
    EXPECT_EQ(a->Count(), 1);
}

} // namespace
