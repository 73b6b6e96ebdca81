// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QLineEdit>

#include "corvalen/sync/SyncControl.h"
#include "quillby/source/clsSource.h"
#include "quillby/toolkit/Screen.h"
#include "quillby/toolkit/TextBox.h"
#include "tests/quillby/support/QtTestSupport.h"

namespace quillby::toolkit::test {

// The helpers every Qt test shares, under the names the toolkit's tests use.
using quillby::test::Click;
using quillby::test::ClickThroughWindow;
using quillby::test::MsgBoxRecorder;
using quillby::test::ProcessEvents;
using quillby::test::ShownBox;
using quillby::test::TypeText;
using quillby::test::WaitUntil;
using quillby::test::WhenModal;
using Listener = quillby::test::Probe;

// The line edit a text box shows.
inline QLineEdit* Edit(const TextBox& box) { return static_cast<QLineEdit*>(box.Widget()); }

// A screen whose handlers count, record and run hooks set by the test.
class ProbeScreen : public Screen {
 public:
  explicit ProbeScreen(std::string caption = "probe", std::int32_t widthTwips = 4455,
                       std::int32_t heightTwips = 2685);

  std::function<void()> onLoad;
  std::function<void()> onUnload;
  std::function<void(corvalen::CorvalenEvent&)> onCorvalen;

  int loads = 0;
  int unloads = 0;
  std::int32_t hWndAtLoad = 0;
  std::vector<std::int32_t> received;  // Msg of every broadcast this screen received
  // Expires when the screen object is destroyed.
  std::shared_ptr<int> alive = std::make_shared<int>(0);

  using Screen::SyncEvent;

 protected:
  void Form_Load() override;
  void Form_Unload() override;
  void SyncControl1_Corvalen(corvalen::CorvalenEvent& event) override;
};

// A record source holding an open record set of card rows (id, strName, strAddr, strTel,
// strFax), the first row current, made through the record set's own operations.
struct CardRow {
  std::int32_t id;
  std::string strName, strAddr, strTel, strFax;
};
std::unique_ptr<clsSource> MakeSource(const std::vector<CardRow>& rows);

}  // namespace quillby::toolkit::test
