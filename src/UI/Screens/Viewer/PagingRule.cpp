/*
 * Turns a swipe's distance or fling speed into a move of at most one page and keeps the result
 * inside the pager.
 */
#include "UI/Screens/Viewer/PagingRule.h"

#include <algorithm>

namespace brelic::ui {

int PagingRule::step(double dx, double velocity, double width) {
    const double distance = width * kDistanceFraction;
    if (dx < -distance || velocity < -kFlingSpeed)
        return 1;
    if (dx > distance || velocity > kFlingSpeed)
        return -1;
    return 0;
}

int PagingRule::settle(int from, int count, double dx, double velocity, double width) {
    // With no pages the upper bound is 0, not -1, which keeps clamp's bounds in order.
    return std::clamp(from + step(dx, velocity, width), 0, std::max(0, count - 1));
}

}  // namespace brelic::ui
