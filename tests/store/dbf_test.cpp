// The dBASE reader on tables written at test time by python3-dbf, and on
// copies of them broken by hand.
#include "store/dbf.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>

#include "core/cp866.h"
#include "support/process.h"

namespace {

using tq::testing::TempDir;
using tq::store::DbfReader;
using tq::store::cp1251_to_cp866;
namespace cp866 = tq::cp866;

// Binary mode keeps every byte in place, since the tests patch the tables at fixed offsets.
std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Replaces any earlier content. The temporary stream is closed at the end of the statement, so the
// bytes are on file before a reader opens it.
void spit(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// Runs the writer script over a JSON list of tables.
void write_tables(const std::string& json) {
  auto r = tq::testing::run({"/usr/bin/python3", TQ_SOURCE_DIR "/tests/store/dbf_write.py"}, "", json);
  // A fatal failure returns from this helper only. SetUp calls it last, and gtest then skips the
  // test body.
  ASSERT_EQ(r.exit_code, 0) << r.err;
}

// Each test gets its own directory with three freshly written tables, so no test sees what another
// has changed.
class DbfTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The raw string is closed and reopened around each path. The deleted list counts records from
    // 1: the 2 marks the second record, which stays in the table.
    write_tables(R"j([
      {"path": ")j" + p("plain.dbf") + R"j(", "fields": "NAME C(12); QTY N(5,0); DAY D; OK L",
       "records": [["Тверь", 12, "2001-02-03", true], ["ёлка", null, null, false], ["Ржев", 7, null, null]],
       "deleted": [2]},
      {"path": ")j" + p("win.dbf") + R"j(", "codepage": "cp1251", "fields": "NAME C(8)", "records": [["ЁЛКА"], ["Юг"]]},
      {"path": ")j" + p("vfp.dbf") + R"j(", "type": "vfp", "fields": "NAME C(8) NULL; N I; CNT N(3,0) NULL",
       "records": [["ab", 3, null], [null, 4, 5]]}
    ])j");
  }
  std::string p(const std::string& name) const { return dir.path() + "/" + name; }
  TempDir dir;
};

std::string field_text(const DbfReader& r, const char* name) {
  return std::string(r.text(r.field(name)));
}

TEST_F(DbfTest, ReadsTextFieldsAsRawBytesAndMarksDeletedRecords) {
  DbfReader r;
  ASSERT_TRUE(r.open(p("plain.dbf"))) << r.error();
  EXPECT_EQ(r.code_page(), 0x26);
  EXPECT_FALSE(r.windows_1251());
  // The deleted record is counted too, and next() stops on it instead of skipping it.
  ASSERT_EQ(r.count(), 3u);
  ASSERT_EQ(r.fields().size(), 4u);
  EXPECT_EQ(r.field("qty"), 1);  // names are case-blind
  EXPECT_EQ(r.field("NOPE"), -1);

  ASSERT_TRUE(r.next());
  EXPECT_FALSE(r.deleted());
  // Text keeps its padding to the field width: five letters and seven blanks fill C(12).
  EXPECT_EQ(field_text(r, "NAME"), cp866::from_utf8("Тверь       ").value());
  EXPECT_EQ(field_text(r, "QTY"), "   12");
  EXPECT_EQ(field_text(r, "DAY"), "20010203");
  EXPECT_EQ(field_text(r, "OK"), "T");
  ASSERT_TRUE(r.next());
  EXPECT_TRUE(r.deleted());
  EXPECT_EQ(field_text(r, "NAME"), cp866::from_utf8("ёлка        ").value());
  ASSERT_TRUE(r.next());
  // Record numbers start at 1 and include the deleted record.
  EXPECT_EQ(r.recno(), 3u);
  EXPECT_EQ(field_text(r, "NAME"), cp866::from_utf8("Ржев        ").value());
  EXPECT_FALSE(r.next());
}

TEST_F(DbfTest, KeepsLeadingBlanks) {
  std::string b = slurp(p("plain.dbf"));
  // The first record's NAME: "  Тверь" shifted right by hand.
  std::size_t name_at = static_cast<std::size_t>(static_cast<uint8_t>(b[8]) | (static_cast<uint8_t>(b[9]) << 8)) + 1;
  // The offset skips the header and the deletion byte of the first record. Two blanks and the
  // first ten bytes make up the same twelve, so nothing after the field moves; the two bytes
  // dropped are padding.
  b.replace(name_at, 12, std::string("  ") + b.substr(name_at, 10));
  DbfReader r;
  ASSERT_TRUE(r.open_bytes(b, "shifted.dbf")) << r.error();
  ASSERT_TRUE(r.next());
  EXPECT_EQ(field_text(r, "NAME"), cp866::from_utf8("  Тверь     ").value());
}

TEST_F(DbfTest, ConvertsWindows1251MarkedTables) {
  DbfReader r;
  ASSERT_TRUE(r.open(p("win.dbf"))) << r.error();
  EXPECT_EQ(r.code_page(), 0xC9);
  EXPECT_TRUE(r.windows_1251());
  ASSERT_TRUE(r.next());
  // The table holds Windows-1251 bytes, yet the text comes out in CP866, so callers compare in one
  // encoding whatever the table's mark.
  EXPECT_EQ(field_text(r, "NAME"), cp866::from_utf8("ЁЛКА    ").value());
  ASSERT_TRUE(r.next());
  EXPECT_EQ(field_text(r, "NAME"), cp866::from_utf8("Юг      ").value());
}

TEST_F(DbfTest, VisualFoxProTableHidesNullFlagsAndBindsNoNonTextField) {
  DbfReader r;
  ASSERT_TRUE(r.open(p("vfp.dbf"))) << r.error();
  EXPECT_EQ(r.version(), 0x30);
  ASSERT_EQ(r.fields().size(), 3u);  // NAME, N, CNT; never _NullFlags
  EXPECT_EQ(r.field("_NullFlags"), -1);
  EXPECT_FALSE(r.fields()[1].text);
  ASSERT_TRUE(r.next());
  EXPECT_EQ(field_text(r, "NAME"), "ab      ");
  // The record holds 3 here, but a field that is not text gives an empty text instead of its raw
  // bytes.
  EXPECT_TRUE(r.text(r.field("N")).empty());
  ASSERT_TRUE(r.next());
  EXPECT_EQ(field_text(r, "CNT"), "  5");
  EXPECT_FALSE(r.next());
}

TEST_F(DbfTest, CodePageMarksOfCp866AreTakenAsTheyAre) {
  std::string b = slurp(p("plain.dbf"));
  for (uint8_t mark : {0x26, 0x65, 0x00, 0x57}) {
    // Byte 29 of the header holds the code page mark; the text bytes stay the same for all four
    // marks.
    b[29] = static_cast<char>(mark);
    DbfReader r;
    // "Тверь" and "Ржев" in CP866 hold no box-drawing byte: every mark loads.
    EXPECT_TRUE(r.open_bytes(b, "t.dbf")) << int(mark) << ": " << r.error();
  }
}

// Each broken copy of a good table, refused whole with its fault named.
TEST_F(DbfTest, RefusesBrokenTablesWholeWithTheirFault) {
  const std::string plain = slurp(p("plain.dbf"));
  const std::string win = slurp(p("win.dbf"));
  // Writes the low byte first, as the header stores its lengths: 64 becomes 0x40, 0x00.
  auto le16 = [](std::string& b, int at, int v) {
    b[static_cast<std::size_t>(at)] = static_cast<char>(v & 0xFF);
    b[static_cast<std::size_t>(at + 1)] = static_cast<char>((v >> 8) & 0xFF);
  };
  // The casts come before the widening because char may be signed, and a byte of 0x80 or more
  // would turn negative.
  auto header_len = [](const std::string& b) {
    return static_cast<uint8_t>(b[8]) | (static_cast<uint8_t>(b[9]) << 8);
  };
  auto record_len = [](const std::string& b) {
    return static_cast<uint8_t>(b[10]) | (static_cast<uint8_t>(b[11]) << 8);
  };
  struct Case {
    const char* what;
    // Builds the broken bytes from a fresh copy, so the faults of different cases never add up.
    std::function<std::string()> make;
    const char* fault;
  };
  // The offsets follow the table layout: a 32-byte header, then 32 bytes for each field, with the
  // type at byte 11 of a descriptor. Four fields put the terminator at 32 + 4 * 32 = 160. A record
  // takes 1 + 12 + 5 + 8 + 1 = 27 bytes, the first being the deletion byte. With the count raised
  // to 9 over three stored records, the fault names record 4.
  const Case cases[] = {
      {"too short for a header", [&] { return plain.substr(0, 20); }, "короче заголовка таблицы"},
      {"another version byte", [&] { auto b = plain; b[0] = 0x02; return b; }, "байт версии 0x02 - не таблица dBASE"},
      {"header length below 65", [&] { auto b = plain; le16(b, 8, 64); return b; }, "длина заголовка 64 меньше 65"},
      {"header length beyond the file",
       [&] { auto b = plain; le16(b, 8, static_cast<int>(b.size()) + 1); return b; }, "больше длины файла"},
      {"last record cut",
       [&] { auto b = plain; return b.substr(0, static_cast<std::size_t>(header_len(b) + 3 * record_len(b) - 1)); },
       "обрыв записи 3 из 3"},
      {"count beyond the data", [&] { auto b = plain; b[4] = 9; return b; }, "обрыв записи 4 из 9"},
      {"header shorter than its descriptors (no terminator within)",
       [&] { auto b = plain; le16(b, 8, 32 + 2 * 32); return b; }, "нет конца описаний полей"},
      {"terminator overwritten",
       [&] { auto b = plain; b[static_cast<std::size_t>(32 + 4 * 32)] = 'X'; return b; }, "нет конца описаний полей"},
      {"no field", [&] { auto b = plain; b[32] = 0x0D; return b; }, "нет ни одного поля"},
      {"unknown type byte", [&] { auto b = plain; b[32 + 32 + 11] = 'Q'; return b; }, "неизвестный тип 0x51"},
      {"record length not the sum", [&] { auto b = plain; le16(b, 10, record_len(b) - 1); return b; },
       "не равна 1 + длины полей"},
      {"bad deletion byte",
       [&] { auto b = plain; b[static_cast<std::size_t>(header_len(b) + record_len(b))] = 'x'; return b; },
       "запись 2 начинается с 0x78"},
      {"unmarked Windows-1251", [&] { auto b = win; b[29] = 0; return b; }, "кодовая страница 1251"},
  };
  for (const Case& c : cases) {
    std::string bytes = c.make();
    std::string path = p("broken.dbf");
    spit(path, bytes);
    DbfReader r;
    EXPECT_FALSE(r.open(path)) << c.what;
    EXPECT_NE(r.error().find(path + ": "), std::string::npos) << c.what << ": " << r.error();
    // The expected fault is written in UTF-8 while the reader reports in CP866, so it is converted
    // before the search.
    EXPECT_NE(r.error().find(cp866::from_utf8(c.fault).value()), std::string::npos)
        << c.what << ": " << cp866::to_utf8(r.error());
    // The error is the path, a colon and a blank, then the fault; skipping the path length plus 2
    // leaves the fault alone.
    EXPECT_EQ(r.error().substr(path.size() + 2), r.fault()) << c.what;
    // A refused table leaves no fields and no record behind, even when the fault lies in a later
    // record.
    EXPECT_TRUE(r.fields().empty()) << c.what;
    EXPECT_FALSE(r.next()) << c.what;
  }
}

TEST(DbfCodePage, Windows1251LettersMapToTheirCp866Letters) {
  // Every Cyrillic letter of Windows-1251 (0xC0-0xFF, Ё, ё) lands on the same
  // letter in CP866.
  for (int b = 0xC0; b <= 0xFF; ++b) {
    // The 64 letters run in the same order as in Unicode: 0xC0 gives U+0410 and 0xFF gives U+044F.
    // Ё and ё lie outside this run and are checked on their own below.
    char32_t cp = static_cast<char32_t>(0x0410 + (b - 0xC0));
    EXPECT_EQ(cp866::kUnicode[cp1251_to_cp866(static_cast<uint8_t>(b))], cp) << b;
  }
  EXPECT_EQ(cp866::kUnicode[cp1251_to_cp866(0xA8)], U'Ё');
  EXPECT_EQ(cp866::kUnicode[cp1251_to_cp866(0xB8)], U'ё');
  EXPECT_EQ(cp1251_to_cp866('A'), 'A');
}

}  // namespace
