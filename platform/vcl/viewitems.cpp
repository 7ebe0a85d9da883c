/*
 * Builds what the list and tree views draw: an image-list entry as an icon, and the icon size.
 */
#include "vcl/viewitems.h"

#include <QIcon>
#include <QPixmap>
#include <algorithm>

namespace tirl::vcl {

QVariant Picture(const TImageList* images, int index)
{
    if (!images)
        return {};
    const TBitmap* bmp = images->Get(index);
    if (!bmp || bmp->Empty())
        return {};
    return QIcon(QPixmap::fromImage(bmp->Image()));
}

QSize PictureSize(const TImageList* images)
{
    // With no image list, icons are 16 by 16; a zero or negative width or height becomes 1.
    return images ? QSize(std::max(1, images->Width), std::max(1, images->Height)) : QSize(16, 16);
}

void OutOfBounds(int i)
{
    throw Exception("List index out of bounds (" + std::to_string(i) + ")");
}

} // namespace tirl::vcl
