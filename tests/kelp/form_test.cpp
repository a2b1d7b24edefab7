/*
 * Checks how the form's key handling edits a row when the line editor's replace-offered switch is
 * on or off. Each case builds a fresh two-row form, enters the second row with Tab, feeds its keys
 * through FormApplyKey, then compares both rows' text and confirms the form is still Going.
 */
#include "kelp/form.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kelp/events.h"
#include "kelp/line_edit.h"

namespace {

// Rows "R1" and "10k"; each case enters the second row with Tab (as a
// click or a move does) and types its keys there.
TEST(FormKeys, AFirstCharacterReplacesTheOfferedRowTextWhenAsked) {
  struct Case {
    const char* name;
    bool replace;
    std::vector<int> keys;
    std::string value;
    std::string name_row;
  };
  const Case cases[] = {
      {"off: typed at the end", false, {'4', '7'}, "10k47", "R1"},
      {"on: the first character replaces", true, {'4', '7', 'k'}, "47k", "R1"},
      {"on: Backspace keeps it for editing", true, {KeyBackspace, 'M'}, "10M", "R1"},
      {"on: a caret key keeps it", true, {KeyHome, '2'}, "210k", "R1"},
      {"on: Alt-S leaves it offered", true, {kFormKeyShowHide, '1'}, "1", "R1"},
      {"on: each row entered offers its text", true, {'1', KeyTab, 'U', KeyTab, '2'}, "2", "U"},
  };
  for (const Case& c : cases) {
    // The switch is process-wide, so every case sets it and the test turns it off again
    // afterwards.
    LineEditSetReplaceOffered(c.replace);
    std::vector<FormRowStruct> rows = {{"Name:", "R1", 8, -1}, {"Value:", "10k", 8, 0}};
    FormStateStruct s;
    FormApplyKey(rows, s, KeyTab);
    ASSERT_EQ(s.Row, 1) << c.name;
    for (int key : c.keys) FormApplyKey(rows, s, key);
    EXPECT_EQ(rows[1].Text, c.value) << c.name;
    EXPECT_EQ(rows[0].Text, c.name_row) << c.name;
    EXPECT_EQ(s.Done, FormStateStruct::Going) << c.name;
  }
  // Leaves the switch off for later tests.
  LineEditSetReplaceOffered(false);
}

}  // namespace
