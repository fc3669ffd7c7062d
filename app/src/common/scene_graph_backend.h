#pragma once
// Which renderer draws the window. The window is flat controls, texts, icons and a table: Qt
// Quick's software renderer draws it with partial updates, without an OpenGL driver in the
// process (on a machine without a GPU driver, Mesa's software OpenGL alone maps LLVM and its
// rasteriser, about 65 MB of a signed-in window's 196 MB). QT_QUICK_BACKEND or QSG_RHI_BACKEND,
// when set, still choose.

namespace qor::app {

// Before the first window is made.
void chooseSceneGraphBackend();

}  // namespace qor::app
