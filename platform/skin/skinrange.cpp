/*
 * Sets one end of a range and drags the other end along when it would cross; setting min to 150
 * while max is 100 makes both 150.
 */
#include "skin/skinrange.h"

namespace tirl::skin {

void SetRangeBound(int& bound, int& other, int v, bool isMin)
{
    bound = v;
    if (isMin ? other < v : other > v)
        other = v;
}

} // namespace tirl::skin
