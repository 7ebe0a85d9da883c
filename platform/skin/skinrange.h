#pragma once

namespace tirl::skin {

// Keeps the range ordered: the bound that was not set follows the one that was.
void SetRangeBound(int& bound, int& other, int v, bool isMin);

} // namespace tirl::skin
