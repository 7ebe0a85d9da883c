#pragma once
// What the list view and the tree view share (layer-internal: includes Qt).
#include "vcl/graphics.h"

#include <QSize>
#include <QVariant>

namespace tirl::vcl {

// A row's picture: entry `index` of `images`, or nothing when there is none.
QVariant Picture(const TImageList* images, int index);
QSize PictureSize(const TImageList* images);
// Raises Exception "List index out of bounds (i)".
[[noreturn]] void OutOfBounds(int i);

} // namespace tirl::vcl
