// The main window's first size on the screen it opens on.
#pragma once

namespace mavelo {

struct WindowSize {
  int width = 0;
  int height = 0;
};

struct WindowFit {
  WindowSize size;
  WindowSize minimum;
};

// The size asked for, made smaller where the screen's work area (the screen less its panels
// and docks) cannot hold it together with `frame`, the title bar and borders the window
// manager adds around it: on a 1366 × 768 laptop a 1200 × 800 window would otherwise open
// with its foot, and the buttons there, below the screen. The minimum size gives way the
// same way on a screen smaller than it. An unknown work area (zero or less) changes nothing.
WindowFit fit_window(WindowSize wanted, WindowSize minimum, WindowSize work_area, WindowSize frame);

}  // namespace mavelo
