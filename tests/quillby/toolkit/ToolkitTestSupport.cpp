// SPDX-License-Identifier: MIT
#include "tests/quillby/toolkit/ToolkitTestSupport.h"

#include "quillby/source/Recordset.h"

namespace quillby::toolkit::test {

// Implements the probe screen and the record source that toolkit tests build on. Each handler of
// the screen updates its counter or record first and then runs the test's hook, if one is set, so
// a hook sees the new values.
ProbeScreen::ProbeScreen(std::string caption, std::int32_t widthTwips, std::int32_t heightTwips)
    : Screen(std::move(caption), widthTwips, heightTwips) {}

void ProbeScreen::Form_Load() {
  ++loads;
  hWndAtLoad = hWnd();
  // Runs a copy, so the hook stays alive even if it replaces or clears onLoad while running.
  if (auto hook = onLoad) hook();
}

void ProbeScreen::Form_Unload() {
  ++unloads;
  if (auto hook = onUnload) hook();
}

void ProbeScreen::SyncControl1_Corvalen(corvalen::CorvalenEvent& event) {
  received.push_back(event.Msg);
  if (auto hook = onCorvalen) hook(event);
}

std::unique_ptr<clsSource> MakeSource(const std::vector<CardRow>& rows) {
  auto rs = std::make_shared<Recordset>();
  rs->Fields().Append("id", adInteger, 0, adFldUnspecified);
  for (const char* name : {"strName", "strAddr"}) rs->Fields().Append(name, adBSTR, 255);
  for (const char* name : {"strTel", "strFax"}) rs->Fields().Append(name, adBSTR, 15);
  rs->CursorType(adOpenStatic);
  rs->LockType(adLockOptimistic);
  rs->Open();
  for (const CardRow& row : rows) {
    rs->AddNew();
    rs->Fields().Item("id").Value(row.id);
    rs->Fields().Item("strName").Value(row.strName);
    rs->Fields().Item("strAddr").Value(row.strAddr);
    rs->Fields().Item("strTel").Value(row.strTel);
    rs->Fields().Item("strFax").Value(row.strFax);
    rs->Update();
  }
  // Adding rows leaves the last one current; an empty set has no first record to move to.
  if (!rows.empty()) rs->MoveFirst();
  auto source = std::make_unique<clsSource>();
  source->rs = std::move(rs);
  return source;
}

}  // namespace quillby::toolkit::test
