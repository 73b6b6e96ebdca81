// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>
#include <QWidget>

#include "quillby/toolkit/Application.h"
#include "quillby/toolkit/Screen.h"
#include "tests/quillby/toolkit/ToolkitTestSupport.h"

namespace quillby::toolkit {
namespace {

using test::ProbeScreen;

constexpr int kFailsafeExit = 99;

// Runs the application's event loop with `script` queued, and a failsafe that ends it
// after a few seconds with kFailsafeExit.
int RunEventLoop(std::function<void()> script) {
  QTimer failsafe;
  failsafe.setSingleShot(true);
  QObject::connect(&failsafe, &QTimer::timeout, [] { QCoreApplication::exit(kFailsafeExit); });
  failsafe.start(5000);
  QTimer::singleShot(0, std::move(script));
  return RunMainLoop();
}

TEST(Quit, EventLoopEndsWhenTheLastScreenClosesAndNotBefore) {
  ProbeScreen list, detail;
  list.Show();
  detail.Show();
  bool loopRanOnAfterFirstClose = false;
  const int rc = RunEventLoop([&] {
    EXPECT_EQ(OpenScreens(), 2);
    detail.Unload();
    QTimer::singleShot(50, [&] {
      loopRanOnAfterFirstClose = true;
      list.Widget()->close();  // the user closes the last one
    });
  });
  EXPECT_EQ(rc, 0);
  EXPECT_TRUE(loopRanOnAfterFirstClose);
  EXPECT_EQ(OpenScreens(), 0);
}

TEST(Quit, NoScreenOpenMeansNoLoopToRun) {
  EXPECT_EQ(OpenScreens(), 0);
  EXPECT_EQ(RunMainLoop(), 0);
}

TEST(Quit, ClosingCascadeFromTheLastScreensUnloadEndsTheLoopOnce) {
  // Closing the list closes the others from inside its Unload; the count reaches 0 only
  // when the list itself has finished closing.
  ProbeScreen list, a, b;
  std::vector<int> openDuringUnload;
  list.onUnload = [&] {
    a.Unload();
    openDuringUnload.push_back(OpenScreens());
    b.Unload();
    openDuringUnload.push_back(OpenScreens());
  };
  list.Show();
  a.Show();
  b.Show();
  const int rc = RunEventLoop([&] { list.Unload(); });
  EXPECT_EQ(rc, 0);
  EXPECT_EQ(openDuringUnload, (std::vector<int>{2, 1}));
}

}  // namespace
}  // namespace quillby::toolkit
