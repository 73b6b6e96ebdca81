// SPDX-License-Identifier: MIT
// The typical request end to end, through the widgets only: open a detail screen from the
// list, an update screen from it, edit, synchronise; then the same with a second update
// screen holding unsaved edits of the card.
#include "tests/quillby/screens/ScreensTestSupport.h"

namespace quillby::test {
namespace {

class ConversationTest : public ScreensTest {};

TEST_F(ConversationTest, AnEditOfACardReachesTheListAndEveryScreenOfTheCard) {
  Form3& list = OpenList();
  ChooseRow(list.DataGrid1, 1);
  Press(list.Command2);  // 詳細画面
  ASSERT_EQ(OpenForms<Form1>().size(), 1u);
  Form1& detail = *OpenForms<Form1>()[0];
  EXPECT_EQ(Shown(detail.Text1), "test11");

  Press(detail.Command2);  // MODELESSの更新画面
  ASSERT_EQ(OpenForms<Form2>().size(), 1u);
  Form2& update = *OpenForms<Form2>()[0];
  EXPECT_FALSE(ShownTicked(update.Check1));
  Type(update.Text1, "山田太郎");
  EXPECT_TRUE(ShownTicked(update.Check1)) << "an edit marks unsaved changes";

  Press(update.Command1);  // 同期
  EXPECT_TRUE(msgBoxes.boxes.empty());
  EXPECT_EQ(GridRows(list.DataGrid1)[1][1], "山田太郎");
  EXPECT_EQ(Shown(list.Text1), "山田太郎");
  EXPECT_EQ(Shown(detail.Text1), "山田太郎");
  EXPECT_FALSE(ShownTicked(update.Check1));

  // A second update screen of the card with unsaved edits vetoes the next edit.
  Press(detail.Command2);
  ASSERT_EQ(OpenForms<Form2>().size(), 2u);
  Form2& second = *OpenForms<Form2>()[1];
  EXPECT_EQ(Shown(second.Text1), "山田太郎");
  Type(second.Text2, "大阪");
  Type(update.Text1, "鈴木花子");
  Press(update.Command1);
  ASSERT_EQ(msgBoxes.boxes.size(), 1u);
  EXPECT_EQ(msgBoxes.boxes[0].prompt,
            "同期依頼は以下のキャプションの画面でキャンセルされました。\r\n" +
                ShownCaption(second) + "\r\n");
  EXPECT_EQ(GridRows(list.DataGrid1)[1][1], "山田太郎");

  // Once the second screen's mark is cleared, the edit goes through and reaches it too.
  Tick(second.Check1);
  Press(update.Command1);
  EXPECT_EQ(msgBoxes.boxes.size(), 1u);
  EXPECT_EQ(GridRows(list.DataGrid1)[1][1], "鈴木花子");
  EXPECT_EQ(Shown(second.Text1), "鈴木花子");
  EXPECT_EQ(Shown(second.Text2), "test12") << "the commit replaces its unsaved edit";
  EXPECT_EQ(Shown(detail.Text1), "鈴木花子");
}

}  // namespace
}  // namespace quillby::test
