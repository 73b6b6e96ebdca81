// SPDX-License-Identifier: MIT
#pragma once

// What a start-up child does once its first window is shown: write one byte to the pipe
// its parent left on kReportFd, then end.
#include <unistd.h>

#include <QEvent>
#include <QObject>
#include <QTimer>
#include <QWindow>
#include <cstdio>
#include <functional>
#include <utility>

#include "bench/startup/StartupPipe.h"

namespace startup {

// Reports once, after the first exposed window has been painted, then calls `done`.
class FirstExpose : public QObject {
 public:
  explicit FirstExpose(std::function<void()> done) : m_done(std::move(done)) {}

 protected:
  bool eventFilter(QObject* object, QEvent* event) override {
    if (!m_reported && event->type() == QEvent::Expose) {
      auto* window = qobject_cast<QWindow*>(object);
      if (window && window->isExposed()) {
        m_reported = true;
        // The expose is answered by painting; report once that has finished.
        QTimer::singleShot(0, [this] {
          const char byte = 'x';
          if (write(kReportFd, &byte, 1) != 1) std::perror("report");
          close(kReportFd);
          m_done();
        });
      }
    }
    return false;
  }

 private:
  std::function<void()> m_done;
  bool m_reported = false;
};

}  // namespace startup
