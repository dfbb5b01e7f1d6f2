// The shapes box's console as a player learns it: the shape button that stands for each number.
#pragma once

namespace demotest {

// The button of each number 3 to 12 (buttons 0 to 4 on the top row, 5 to 9 below); -1 below 3.
constexpr int kShapeOfNumber[13] = {-1, -1, -1, 1, 8, 7, 4, 2, 0, 5, 3, 6, 9};

}  // namespace demotest
