#include "skin/skinhint.h"

#include <QColor>
#include <QPalette>
#include <QToolTip>
#include <optional>

namespace {
std::optional<QPalette>& PlainTipPalette()
{
    static std::optional<QPalette> saved;
    return saved;
}
} // namespace

TSeSkinHint::TSeSkinHint(TComponent* AOwner) : TComponent(AOwner) {}

TSeSkinHint::~TSeSkinHint()
{
    SetActive(false);
}

void TSeSkinHint::SetActive(bool v)
{
    if (v == active_)
        return;
    active_ = v;
    // The skin's QToolTip rule styles the tips of skinned windows; the palette gives the
    // same look to tips shown outside them.
    auto& saved = PlainTipPalette();
    if (v) {
        if (!saved)
            saved = QToolTip::palette();
        QPalette pal = *saved;
        pal.setColor(QPalette::ToolTipBase, QColor(0xff, 0xff, 0xe1));
        pal.setColor(QPalette::ToolTipText, Qt::black);
        QToolTip::setPalette(pal);
    } else if (saved) {
        QToolTip::setPalette(*saved);
    }
}
