// SPDX-License-Identifier: MIT
#include "quillby/source/RecordsetErrors.h"

#include "corvalen/Error.h"

namespace quillby {

// Always throws, so callers guard with a plain if and carry on below it as if the condition were
// ruled out; Fields::Item, for one, builds its Field right after the index test.
void RaiseRecordsetError(std::int32_t number, const char* source) {
  // A number without a case below is still thrown, with this starting text.
  const char* text = "";
  switch (number) {
    case ErrArgument:
      text = "引数が間違った型、許容範囲外、または競合しています。";
      break;
    case ErrNoCurrentRecord:
      text =
          "BOF と EOF のいずれかが True になっているか、または現在のレコードが削除されています。"
          "要求された操作には、現在のレコードが必要です。";
      break;
    case ErrIllegalOperation:
      text = "この処理では操作は許可されていません。";
      break;
    case ErrItemNotFound:
      text = "要求された名前、または序数に対応する項目がコレクションで見つかりません。";
      break;
    case ErrObjectInCollection:
      text = "オブジェクトは既にコレクション内にあります。追加できません。";
      break;
    case ErrObjectClosed:
      text = "オブジェクトが閉じている場合は、操作は許可されません。";
      break;
    case ErrObjectOpen:
      text = "オブジェクトが開いている場合は、操作は許可されません。";
      break;
    case ErrTypeMismatch:
      text = "型が一致しません。";
      break;
    case corvalen::ErrOverflow:
      text = "オーバーフローしました。";
      break;
  }
  throw corvalen::Error(number, text, source);
}

}  // namespace quillby
