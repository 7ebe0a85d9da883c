// The program's skin as the windows wear it: texts fit their stored sizes, the panel's
// title strip has a look of its own, and the tray icon's menu takes the skin.
#include "appfixture.h"
#include "dialogs/uSettings.h"
#include "skin/skinctrls.h"
#include "skin/skinform.h"
#include "vcl/comctrls.h"
#include "vcl/formframe.h"

#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QStyle>
#include <QStyleOption>
#include <QTreeView>
#include <memory>

using namespace tirl::test;

namespace {

// Fixture for the skin tests: the base SetUp runs first, then StartProgram, so each test finds
// frmTirl and its skinned controls already built.
class SkinLookTest : public AppTest
{
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        StartProgram();
    }
};

TEST_F(SkinLookTest, KeyListHeadersFitTheirStoredColumns)
{
    // The list control's widget may hold the tree view as a child or be the tree view itself, so
    // both are tried before the header is read.
    auto* view = frmTirl->sslList->Widget()->findChild<QTreeView*>();
    if (!view)
        view = qobject_cast<QTreeView*>(frmTirl->sslList->Widget());
    ASSERT_NE(view, nullptr);
    QHeaderView* header = view->header();
    // ensurePolished applies the style sheet now, so the section sizes, fonts and margins read
    // below are the skin's and not the defaults.
    header->ensurePolished();
    const struct
    {
        const char* caption;
        int width;
    } columns[] = {{"(Loop flag) Key", 90}, {"Volume(%)", 64}};
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(header->model()->headerData(i, Qt::Horizontal).toString(), columns[i].caption);
        EXPECT_EQ(header->sectionSize(i), columns[i].width) << columns[i].caption;
        // The label's room in the section as the header draws it.
        QStyleOptionHeader opt;
        opt.initFrom(header);
        opt.rect = QRect(0, 0, header->sectionSize(i), header->height());
        opt.text = columns[i].caption;
        opt.section = i;
        // SE_HeaderLabel is the part of the section left for text once the style's margins are
        // taken off, so a caption wider than it in the header's font would be drawn cut.
        const QRect label = header->style()->subElementRect(QStyle::SE_HeaderLabel, &opt, header);
        EXPECT_GE(label.width(), header->fontMetrics().horizontalAdvance(columns[i].caption))
            << columns[i].caption << " is cut";
    }
}

TEST_F(SkinLookTest, SettingsCheckBoxesFitTheirStoredWidth)
{
    std::unique_ptr<TfrmSettings> d(NewForm<TfrmSettings>(nullptr));
    // All three boxes share one stored width, 177, and each is checked on its own caption.
    for (TSeSkinCheckBox* cb : {d->cbAutoRun, d->cbMinimize, d->cbSoundtomic}) {
        // The cast assumes the skinned check box's widget is a QCheckBox.
        auto* box = static_cast<QCheckBox*>(cb->Widget());
        box->ensurePolished();
        EXPECT_EQ(cb->Width(), 177) << cb->Caption();
        // The text's room beside the indicator as the box draws it.
        QStyleOptionButton opt;
        // initFrom takes the widget's current rect, so the width check on the option tests the
        // laid-out widget and not only the stored Width().
        opt.initFrom(box);
        opt.text = box->text();
        // SE_CheckBoxContents is the area the style leaves for the text beside the indicator; its
        // width is compared with the text's advance in the box's font.
        const QRect text = box->style()->subElementRect(QStyle::SE_CheckBoxContents, &opt, box);
        EXPECT_EQ(opt.rect.width(), 177);
        EXPECT_GE(text.width(), box->fontMetrics().horizontalAdvance(box->text()))
            << cb->Caption() << " is cut";
    }
}

TEST_F(SkinLookTest, PanelTitleStripHasItsOwnLook)
{
    QWidget* panel = frmTirl->SeSkinPanel1->Widget();
    auto* title = panel->findChild<QLabel*>("skinPanelTitle");
    ASSERT_NE(title, nullptr);
    // grab renders the panel and its children into an image without the window having to be on
    // screen.
    const QImage img = panel->grab().toImage();
    // One point lies 10 pixels inside the title's right edge at mid-height, the other 6 pixels
    // under the title's bottom in the panel body; equal colours there mean the strip is painted
    // like the rest of the panel.
    const QPoint inStrip(title->geometry().right() - 10, title->geometry().center().y());
    const QPoint belowStrip(inStrip.x(), title->geometry().bottom() + 6);
    EXPECT_NE(img.pixelColor(inStrip), img.pixelColor(belowStrip)) << "the strip is drawn like the panel";
    QFont font = title->font();
    EXPECT_TRUE(font.bold()) << "the caption reads as a title";
}

// The menu lives only while it is open, so its look is taken as it gets it.
class StyleWatch : public QObject
{
public:
    // The style sheet and the skinObject property the menu held at its last StyleChange; a later
    // change overwrites an earlier one.
    QString sheet, skinObject;
    bool eventFilter(QObject* o, QEvent* e) override
    {
        // Only QMenu objects are read; style changes of every other object in the application pass
        // through untouched.
        if (e->type() == QEvent::StyleChange)
            if (auto* menu = qobject_cast<QMenu*>(o)) {
                sheet = menu->styleSheet();
                skinObject = menu->property("skinObject").toString();
            }
        // Returning false lets each event go on to its target as usual.
        return false;
    }
};

TEST_F(SkinLookTest, TrayMenuTakesTheSkinOfTheWindow)
{
    StyleWatch watch;
    // A filter on qApp sees the events of every object, so it also catches the menu the tray
    // creates and destroys inside TrayMenu.
    qApp->installEventFilter(&watch);
    // The tray setting is changed only around the two tray calls and the filter removed before the
    // checks, so neither outlasts this test.
    TSeSkinForm::SetTrayAvailableForTesting(1);
    frmTirl->SeSkinForm1->HideToTray();
    frmTirl->SeSkinForm1->TrayMenu(0);
    TSeSkinForm::SetTrayAvailableForTesting(-1);
    qApp->removeEventFilter(&watch);
    // Checking for a non-empty sheet keeps the equality below from passing when neither the menu
    // nor the window got one.
    EXPECT_FALSE(watch.sheet.isEmpty());
    EXPECT_EQ(watch.sheet, frmTirl->FrameWindow()->styleSheet());
    EXPECT_EQ(watch.skinObject, "PopupMenu");
}

} // namespace
