// The line and item rules of the text readers, each table read to the end.

#include "messages/describe_failure.h"
#include "files/text_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dravo {
namespace {

using namespace std::string_literals;

// Reads until ReadLine gives no line; last then holds the reason for the stop, which is
// InputPastEnd at a normal end as well.
std::vector<std::string> AllLines(const std::string& bytes, ReadFailure& last) {
  TextReader reader(bytes);
  std::vector<std::string> lines;
  while (auto line = reader.ReadLine(last)) lines.push_back(*line);
  return lines;
}

TEST(LineReader, LineEndsAndDroppedBytes) {
  struct Case {
    const char* why;
    std::string bytes;
    std::vector<std::string> lines;
  };
  // An LF that is not part of a CR LF is text, and it also turns the next CR into text: in
  // "ab\n\r\rcd\r" the first CR stays in the line and the second ends it. After CR LF the LF is
  // already used up, so a CR that follows ends an empty line. The literals are split behind \x1a
  // because c and d are hex digits and would be taken into the escape.
  const Case cases[] = {
      {"CR LF ends a line", "ab\r\ncd\r\n", {"ab", "cd"}},
      {"CR alone ends a line", "ab\rcd\r", {"ab", "cd"}},
      {"CR then another byte: the byte starts the next line", "ab\r\rcd", {"ab", "", "cd"}},
      {"the end of the file ends the last line", "ab\r\ncd", {"ab", "cd"}},
      {"an empty line", "\r\n", {""}},
      {"blanks around the text belong to the line", "  a b  \r\n", {"  a b  "}},
      {"LF alone belongs to the line", "ab\ncd\r\n", {"ab\ncd"}},
      {"LF-only file: one line", "h1\nh2\nrec\n", {"h1\nh2\nrec\n"}},
      {"LF CR: the CR belongs to the line", "ab\n\rcd\r\n", {"ab\n\rcd"}},
      {"LF LF CR: one CR after a run of LFs belongs", "ab\n\n\rcd\r", {"ab\n\n\rcd"}},
      {"LF CR CR: the second CR ends the line", "ab\n\r\rcd\r", {"ab\n\r", "cd"}},
      {"CR LF CR: the LF was the line end, so the CR ends an empty line", "ab\r\n\rcd", {"ab", "", "cd"}},
      {"NUL bytes dropped", "a\0b\0\r\n"s, {"ab"}},
      {"NUL between CR and LF: still one line end", "ab\r\0\ncd"s, {"ab", "cd"}},
      {"NUL between LF and CR: the CR still belongs", "ab\n\0\rcd\r"s, {"ab\n\rcd"}},
      {"1Ah ends the file", "ab\r\n\x1a" "cd\r\n", {"ab"}},
      {"1Ah inside a line", "ab\x1a" "cd", {"ab"}},
      {"1Ah first: no line at all", "\x1a" "ab\r\n", {}},
      {"empty file: no line at all", "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    // Starts with a value that is wrong for these cases, so the check below proves that the reader
    // set it.
    ReadFailure last = ReadFailure::Overflow;
    EXPECT_EQ(AllLines(c.bytes, last), c.lines);
    EXPECT_EQ(last, ReadFailure::InputPastEnd);
  }
}

TEST(LineReader, CountsLines) {
  TextReader reader("a\r\nb\rc\n\rd\r\ne"s);
  ReadFailure failure{};
  // The number is that of the line where the reader now stands, starting from 1: after "a\r\n" it
  // is 2. Reading "e" meets no line end, so the number stays at 4.
  const std::size_t expected[] = {2, 3, 4, 4};  // "c\n\rd" is one line; "e" has no end
  for (std::size_t want : expected) {
    ASSERT_TRUE(reader.ReadLine(failure));
    EXPECT_EQ(reader.LineNumber(), want);
  }
  EXPECT_TRUE(reader.AtEnd());
}

TEST(TextItem, QuotedUnquotedBlanksAndCommas) {
  struct Case {
    const char* why;
    std::string bytes;
    std::vector<std::string> items;
  };
  // Unlike ReadLine, an unquoted item drops its LFs and the CR that follows one, so "a\nb\n\rc"
  // reads as abc. Inside quotes both are kept. Only blanks are trimmed at the end: "TW\t " loses
  // the blank but keeps the tab. After a closing quote, blanks and one comma or line end are
  // skipped; any other byte opens the next item.
  const Case cases[] = {
      {"quoted name keeps its comma", "\"Beta, Per\",1\r\n", {"Beta, Per", "1"}},
      {"unquoted name ends at the comma", "Beta, Per,1\r\n", {"Beta", "Per", "1"}},
      {"unquoted: blanks around dropped, inside kept", "   TW  And   ,x", {"TW  And", "x"}},
      {"quoted: blanks kept, blanks after the quote skipped", "\"  TW And  \"   ,x", {"  TW And  ", "x"}},
      {"unquoted: leading tabs dropped, trailing tab kept", "\t \tTW\t ,x", {"TW\t", "x"}},
      {"quoted item holds CR LF", "\"a\r\nb\"\r\nc", {"a\r\nb", "c"}},
      {"quoted item to the end of the file", "\"abc", {"abc"}},
      {"quoted item to a 1Ah", "\"ab\x1a" "cd\"", {"ab"}},
      {"a byte after the closing quote starts the next item", "\"ab\"cd,e", {"ab", "cd", "e"}},
      {"a quote inside an unquoted item is text", "ab\"cd\",e", {"ab\"cd\"", "e"}},
      {"unquoted: LFs and a CR after them dropped", "a\nb\n\rc,d", {"abc", "d"}},
      {"unquoted: LF CR CR, the second CR ends the item", "a\n\r\rb", {"a", "b"}},
      {"CR alone ends an item", "a\rb\r\nc", {"a", "b", "c"}},
      {"empty items between commas", ",,x", {"", "", "x"}},
      {"an empty line is an empty item", "\r\nx", {"", "x"}},
      {"NUL dropped", "a\0b,\"c\0d\""s, {"ab", "cd"}},
      {"blanks only: nothing to read", "    ", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    TextReader reader(c.bytes);
    std::vector<std::string> items;
    // Set to Overflow so that a reader which never reports the end is noticed.
    ReadFailure last = ReadFailure::Overflow;
    while (auto item = reader.ReadTextItem(last)) items.push_back(*item);
    EXPECT_EQ(items, c.items);
    EXPECT_EQ(last, ReadFailure::InputPastEnd);
  }
}

TEST(NumberItem, TerminatorsAndConversion) {
  struct Case {
    const char* why;
    std::string bytes;
    std::vector<double> values;
    ReadFailure last;
  };
  constexpr ReadFailure kEnd = ReadFailure::InputPastEnd;
  // A blank ends a number, and blanks together with the comma or line end behind them count as one
  // terminator: "1 \r\n2" gives 1 and 2, with no 0 between. Text that is no number gives 0 instead
  // of a failure. A tab or an LF inside is passed over, so "1\t2" is 12. 1e400 exceeds the largest
  // double, about 1.8e308, so the loop stops there and the 2 behind it is not read.
  const Case cases[] = {
      {"comma and CR LF", "1.5,-2.25\r\n3", {1.5, -2.25, 3}, kEnd},
      {"blanks around a number", "  1.5  ,  2\r\n", {1.5, 2}, kEnd},
      {"two numbers separated by blanks are two items", "1.5 2.5,3", {1.5, 2.5, 3}, kEnd},
      {"blanks then CR LF: one terminator", "1 \r\n2", {1, 2}, kEnd},
      {"a quoted number reads 0", "\"12\",3", {0, 3}, kEnd},
      {"a word reads 0", "abc,4", {0, 4}, kEnd},
      {"an empty field reads 0", ",5", {0, 5}, kEnd},
      {"LF stays in the text and is skipped", "1\n2,3", {12, 3}, kEnd},
      {"LF CR: the CR is dropped, the item goes on", "1\n\r2,3", {12, 3}, kEnd},
      {"CR alone ends a number", "7\r8", {7, 8}, kEnd},
      {"a tab does not end a number", "1\t2,3", {12, 3}, kEnd},
      {"D exponent", "-8.5D0,1d2", {-8.5, 100}, kEnd},
      {"NUL dropped", "1\0" "2,3"s, {12, 3}, kEnd},
      {"beyond the double range", "1,1e400,2", {1}, ReadFailure::Overflow},
      {"blanks only: nothing to read", "   ", {}, kEnd},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    TextReader reader(c.bytes);
    std::vector<double> values;
    ReadFailure last{};
    while (auto value = reader.ReadNumberItem(last)) values.push_back(*value);
    EXPECT_EQ(values, c.values);
    EXPECT_EQ(last, c.last);
  }
}

TEST(ReadFailureText, FixedMessages) {
  // The star file messages end in these same words, so a change here also breaks the texts
  // expected in that test.
  EXPECT_EQ(ReadFailureText(ReadFailure::InputPastEnd), "Input past end of file");
  EXPECT_EQ(ReadFailureText(ReadFailure::Overflow), "Overflow");
}

}  // namespace
}  // namespace dravo
