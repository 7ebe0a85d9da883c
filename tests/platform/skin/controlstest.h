#pragma once
// The fixture of the controls' tests, one file a control: a look for a colour in a picture
// of a widget, and nothing that one test posts runs in the next.
#include "vclfixture.h"

#include <QColor>
#include <QCoreApplication>
#include <QImage>

namespace tirl::test {

class ControlsTest : public VclTest
{
protected:
    using ModalKind = tirl::vcl::ModalKind;
    using ModalRequest = tirl::vcl::ModalRequest;
    using ModalSeam = tirl::vcl::ModalSeam;

    void TearDown() override
    {
        QCoreApplication::processEvents(); // nothing posted by one test runs in the next
        VclTest::TearDown();
    }

    static bool HasColour(const QImage& img, QColor c)
    {
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (img.pixelColor(x, y).rgb() == c.rgb())
                    return true;
        return false;
    }
};

} // namespace tirl::test
