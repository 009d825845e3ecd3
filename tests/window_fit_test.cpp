// The main window's first size against the screens an office has.
#include "window_fit.h"

#include <gtest/gtest.h>

namespace mavelo {
namespace {

// A 1200 × 800 request whose frame adds 40 px to the height and nothing to the width.
constexpr WindowSize kWanted{1200, 800};
constexpr WindowSize kMinimum{360, 560};
constexpr WindowSize kFrame{0, 40};

TEST(WindowFit, TheWindowFitsTheWorkAreaWithItsFrame) {
  struct Case {
    const char* screen;
    WindowSize work_area;
    WindowSize size;
    WindowSize minimum;
  };
  // The 1366 × 728 area leaves 728 − 40 = 688 px of height, and 1200 still fits in width. The
  // netbook's width is cut to 1024, its height to 576 − 40 = 536, and the minimum height drops to
  // 536. A 0 × 0 area keeps the wanted sizes. A 30 px area leaves height and minimum at 1.
  const Case cases[] = {
      {"1920 x 1080 with a panel", {1920, 1052}, {1200, 800}, {360, 560}},
      {"exactly enough room", {1200, 840}, {1200, 800}, {360, 560}},
      {"1366 x 768 laptop, 40 px panel", {1366, 728}, {1200, 688}, {360, 560}},
      {"1024 x 600 netbook", {1024, 576}, {1024, 536}, {360, 536}},
      {"work area unknown", {0, 0}, {1200, 800}, {360, 560}},
      {"a frame taller than the work area", {800, 30}, {800, 1}, {360, 1}},
  };
  for (const Case& c : cases) {
    const WindowFit fit = fit_window(kWanted, kMinimum, c.work_area, kFrame);
    EXPECT_EQ(fit.size.width, c.size.width) << c.screen;
    EXPECT_EQ(fit.size.height, c.size.height) << c.screen;
    EXPECT_EQ(fit.minimum.width, c.minimum.width) << c.screen;
    EXPECT_EQ(fit.minimum.height, c.minimum.height) << c.screen;
  }
}

}  // namespace
}  // namespace mavelo
