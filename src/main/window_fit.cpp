#include "window_fit.h"

#include <algorithm>

namespace mavelo {

namespace {

// One dimension: the wanted length within the room left, but never below one pixel.
int fit(int wanted, int work_area, int frame) {
  if (work_area <= 0) return wanted;
  return std::clamp(work_area - frame, 1, std::max(wanted, 1));
}

}  // namespace

WindowFit fit_window(WindowSize wanted, WindowSize minimum, WindowSize work_area,
                     WindowSize frame) {
  const WindowSize size{fit(wanted.width, work_area.width, frame.width),
                        fit(wanted.height, work_area.height, frame.height)};
  return {size, {std::min(minimum.width, size.width), std::min(minimum.height, size.height)}};
}

}  // namespace mavelo
