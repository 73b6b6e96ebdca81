// SPDX-License-Identifier: MIT
#include "quillby/toolkit/MsgBox.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPointer>
#include <utility>

#include "corvalen/Error.h"
#include "quillby/toolkit/Runtime.h"

namespace quillby::toolkit {

namespace {

MsgBoxResult ShowQtMessageBox(const std::string& prompt, MsgBoxStyle style,
                              const std::string& title) {
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
    throw corvalen::Error(corvalen::ErrNoObject,
                          "オブジェクト変数または With ブロック変数が設定されていません。");
  }
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  switch (style) {
    case MsgBoxStyle::Critical:
      icon = QMessageBox::Critical;
      break;
    case MsgBoxStyle::Exclamation:
      icon = QMessageBox::Warning;
      break;
    case MsgBoxStyle::Information:
      icon = QMessageBox::Information;
      break;
    case MsgBoxStyle::OkOnly:
      break;
  }
  // Prompts break lines with CR LF; a label shows a lone CR as a glyph.
  QString text = QString::fromStdString(prompt);
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  // Owned by the screen whose handler raised it, so it opens over that screen and stays
  // with it. On the heap: the owner's window may go while the box is up and take the box
  // with it.
  QPointer<QMessageBox> box = new QMessageBox(icon, QString::fromStdString(title), text,
                                              QMessageBox::Ok, Runtime::Get().HandlerWindow());
  box->setTextFormat(Qt::PlainText);
  box->exec();
  delete box.data();
  return MsgBoxResult::Ok;
}

MsgBoxPresenter& Presenter() {
  static MsgBoxPresenter presenter = ShowQtMessageBox;
  return presenter;
}

std::string ProgramName() {
  if (QCoreApplication::instance()) {
    const QString name = QGuiApplication::applicationDisplayName();
    if (!name.isEmpty()) return name.toStdString();
  }
  return "Quillby";
}

}  // namespace

MsgBoxResult MsgBox(std::string_view prompt, MsgBoxStyle style) {
  if (style != MsgBoxStyle::OkOnly && style != MsgBoxStyle::Critical &&
      style != MsgBoxStyle::Exclamation && style != MsgBoxStyle::Information) {
    throw corvalen::Error(5, "プロシージャの呼び出し、または引数が不正です。");
  }
  // A box raised while screens close: those already closed are gone before it shows.
  RetireClosedWindows();
  // A copy: the presenter may replace itself while its box is up.
  const MsgBoxPresenter presenter = Presenter();
  return presenter(std::string(prompt), style, ProgramName());
}

MsgBoxPresenter SetMsgBoxPresenter(MsgBoxPresenter presenter) {
  MsgBoxPresenter previous = std::exchange(Presenter(), std::move(presenter));
  if (!Presenter()) Presenter() = ShowQtMessageBox;
  return previous;
}

std::string ErrorPrompt(std::int32_t number, std::string_view description) {
  std::string prompt = "実行時エラー";
  if (number != 0) prompt += " '" + std::to_string(number) + "'";
  prompt += ":\r\n\r\n";
  prompt += description;
  return prompt;
}

}  // namespace quillby::toolkit
