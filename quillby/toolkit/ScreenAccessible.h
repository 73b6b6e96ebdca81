// SPDX-License-Identifier: MIT
#pragma once

// Toolkit-internal: how assistive technologies see the screens' windows.

namespace quillby::toolkit {

// Makes every plain top-level widget (a screen's window) a frame to assistive technologies,
// and a dialog-type one (a modal screen) a dialog that reports whether it is modal; Qt's own
// interface gives such widgets no role of a window. Installing it again does nothing.
void InstallScreenAccessible();

}  // namespace quillby::toolkit
