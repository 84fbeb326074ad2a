// Printing a report on today's printers: the UTF-8 text a CUPS queue gets,
// the raw bytes of a "raw:" queue, and a PDF read back with poppler's tools.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "core/cp866.h"
#include "shell/printer.h"
#include "support/process.h"

using namespace tq;
namespace fs = std::filesystem;

namespace {

std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The report bytes of a golden rendering (line end = LF CR, control
// pictures = their bytes, the rest CP866).
std::string bytes_of_rendering(const std::string& utf8) {
  std::string out;
  for (std::string_view s = utf8; !s.empty();) {
    auto d = cp866::decode_utf8(s);
    s.remove_prefix(d->len);
    if (d->cp == U'\n') out += "\n\r";
    else if (d->cp >= 0x2400 && d->cp < 0x2420) out += static_cast<char>(d->cp - 0x2400);
    else out += static_cast<char>(*cp866::from_code_point(d->cp));
  }
  return out;
}

std::string run(const std::string& command) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (!p) return out;
  char buf[4096];
  for (std::size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
  pclose(p);
  return out;
}

// Blanks run together and cut at the ends: pdftotext spaces words its own way.
std::string words(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (c == ' ' || c == '\n' || c == '\f') {
      if (!out.empty() && out.back() != ' ') out += ' ';
    } else {
      out += c;
    }
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

TEST(ReportText, AGoldenReportBecomesUtf8LinesAndPages) {
  const std::string rendering = slurp(std::string(TQ_SOURCE_DIR) + "/tests/forms/golden/szv3_continued.txt");
  ASSERT_FALSE(rendering.empty());
  // By the rules: LF CR a line end, FF a page break, CR dropped.
  std::string want;
  for (std::string_view s = rendering; !s.empty();) {
    auto d = cp866::decode_utf8(s);
    std::string_view ch = s.substr(0, d->len);
    s.remove_prefix(d->len);
    if (d->cp == U'␍') continue;
    if (d->cp == U'␌') want += '\f';
    else want += ch;
  }
  // The closing form feed opens no page.
  ASSERT_EQ(want.substr(want.size() - 2), "\n\f");
  want.pop_back();
  EXPECT_EQ(print::report_text(bytes_of_rendering(rendering)), want);
}

TEST(ReportText, ControlBytesAndEscapesAreLeftOut) {
  const std::string bytes = std::string("a\x1B" "E1b\tc\r\n\r") + "\xE0\xA1\f\rd\n\r\f\r";
  EXPECT_EQ(print::report_text(bytes), "abc\nрб\n\fd\n");
  const auto pages = print::report_pages(bytes);
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(pages[1], std::vector<std::string>{"d"});
}

class QueuePrinting : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_path = std::getenv("PATH");
    bin = fs::path(dir.path()) / "bin";
    fs::create_directories(bin);
    std::ofstream(bin / "lp") << "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" << (fs::path(dir.path()) / "lp.args").string()
                              << "'\ncat > '" << (fs::path(dir.path()) / "lp.data").string() << "'\n";
    fs::permissions(bin / "lp", fs::perms::owner_all);
    setenv("PATH", (bin.string() + ":" + saved_path).c_str(), 1);
  }
  void TearDown() override {
    setenv("PATH", saved_path.c_str(), 1);
    unsetenv("TQ_LPT3");
  }
  tq::testing::TempDir dir;
  fs::path bin;
  std::string saved_path;
};

TEST_F(QueuePrinting, APlainQueueGetsUtf8TextAndARawQueueTheBytes) {
  const std::string report = std::string("\xA8\xAC\xEF\r\n\r") + "x\n\r\f\r";  // "имя", "x", a page end
  struct Case { const char* setting; std::string args, data; };
  const Case cases[] = {
      {"Office", "-d\nOffice\n-o\ndocument-format=text/plain\n", "имя\nx\n"},
      {"", "-o\ndocument-format=text/plain\n", "имя\nx\n"},
      {"raw:Epson FX", "-d\nEpson FX\n-o\nraw\n", report},
  };
  for (const Case& c : cases) {
    setenv("TQ_LPT3", c.setting, 1);
    print::Destination d = print::resolve("LPT3");
    ASSERT_EQ(d.kind, print::Destination::Kind::Queue);
    print::Job job(d);
    job.write(report);
    ASSERT_TRUE(job.finish()) << c.setting << ": " << cp866::to_utf8(job.error());
    EXPECT_EQ(slurp(fs::path(dir.path()) / "lp.args"), c.args) << c.setting;
    EXPECT_EQ(slurp(fs::path(dir.path()) / "lp.data"), c.data) << c.setting;
  }
}

TEST(ReportPdf, OnePagePerReportPageWithItsTextReadBack) {
  if (run("command -v pdftotext pdfinfo").empty()) GTEST_SKIP() << "poppler-utils missing (tools/deps)";
  tq::testing::TempDir dir;
  const std::string path = dir.path() + "/r.pdf";
  // Three pages of a 150-column list, Cyrillic and box lines included.
  std::string bytes;
  std::string want;
  for (int page = 1; page <= 3; ++page) {
    for (int l = 1; l <= 40; ++l) {
      const std::string line = "Страница " + std::to_string(page) + " строка " + std::to_string(l) + " " +
                               std::string(100, '-') + " конец";
      bytes += *cp866::from_utf8(line) + "\n\r";
      want += line + "\n";
    }
    bytes += "\f\r";
  }
  ASSERT_EQ(print::write_pdf(path, bytes, 150), "");
  const std::string info = run("pdfinfo '" + path + "' 2>&1");
  EXPECT_NE(info.find("Pages:           3\n"), std::string::npos) << info;
  EXPECT_NE(info.find("595.28 x 841.89"), std::string::npos) << info;  // A4
  EXPECT_EQ(words(run("pdftotext -layout '" + path + "' -")), words(want));
  EXPECT_FALSE(fs::exists(path + ".tq-pdf"));

  // Through a printer setting that names a ".pdf" file.
  print::Destination d = print::resolve(dir.path() + "/out.PDF");
  EXPECT_EQ(d.format, print::Destination::Format::Pdf);
  print::Job job(d);
  job.set_columns(80);
  job.write(*cp866::from_utf8("Итого\n\r\f\r"));
  ASSERT_TRUE(job.finish());
  EXPECT_EQ(words(run("pdftotext '" + dir.path() + "/out.PDF' -")), "Итого");
}

}  // namespace
