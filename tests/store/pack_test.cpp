// Packing a data file: the room of deleted records is given back while every
// record keeps its number, its bytes, its memo and its place in the keys.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "core/cp866.h"
#include "store/file.h"
#include "store/work.h"
#include "support/process.h"
#include "support/store_model.h"

namespace tq {
namespace {

using store::File;
using testing::kPeople;

// Record number -> (bytes, memo) of every record.
std::map<int64_t, std::pair<std::vector<uint8_t>, std::string>> every_record(File& f) {
  std::map<int64_t, std::pair<std::vector<uint8_t>, std::string>> out;
  f.set_records();
  while (f.next() == store::kOk) out.emplace(f.recno(), std::make_pair(f.rec().bytes(), f.rec().memo()));
  EXPECT_EQ(f.error(), store::kRecordNotAvailable);
  return out;
}

TEST(StorePack, AFileWithManyDeletedRecordsShrinksAndKeepsEveryRecord) {
  testing::TempDir dir;
  const std::string name = dir.path() + "/w";
  File f(kPeople);
  ASSERT_EQ(f.create(name), 0);
  store::Work work;  // one transaction for the lot
  ASSERT_EQ(work.begin({&f}), 0);
  const std::string_view names[] = {"ИВАНОВ"_cp, "петров"_cp, "Сидоров"_cp, "ЁЛКИН"_cp};
  for (int i = 1; i <= 4000; ++i) {
    f.rec().clear();
    f.rec().field("TAB").set(i);
    f.rec().field("OTDEL").set(i % 3);
    f.rec().field("FIO").set(names[i % 4]);
    f.rec().field("NAME").set(names[(i * 7) % 4]);
    f.rec().field("REG").set(i % 2 ? 0 : 1000 + i);
    f.rec().set_memo(std::string(200, static_cast<char>('a' + i % 26)));
    ASSERT_EQ(f.add(), 0) << f.error_detail();
  }
  // Three records of four deleted, scattered over the file.
  for (int64_t n = 1; n <= 4000; ++n) {
    if (n % 4 == 1) continue;
    ASSERT_EQ(f.get_record(n), 0);
    ASSERT_EQ(f.remove(), 0);
  }
  ASSERT_EQ(work.commit(), 0);
  const auto kept = every_record(f);
  ASSERT_EQ(kept.size(), 1000u);
  std::vector<int64_t> by_k1;
  f.set_order("K1");
  while (f.next() == 0) by_k1.push_back(f.recno());
  ASSERT_EQ(f.close(), 0);
  const auto before = std::filesystem::file_size(name + ".dat");

  ASSERT_EQ(f.open_exclusive(name), 0);
  ASSERT_EQ(f.pack(), 0) << f.error_detail();
  const auto after = std::filesystem::file_size(name + ".dat");
  EXPECT_LT(after * 2, before) << "before " << before << ", after " << after;

  EXPECT_EQ(every_record(f), kept);
  std::vector<int64_t> again;
  f.set_order("K1");
  while (f.next() == 0) again.push_back(f.recno());
  EXPECT_EQ(again, by_k1);
  // Numbers of deleted records are not handed out again.
  f.rec().clear();
  f.rec().field("TAB").set(9999);
  ASSERT_EQ(f.add(), 0);
  EXPECT_EQ(f.recno(), 4001);
  ASSERT_EQ(f.close(), 0);
  // The packed file opens with its keys in order.
  EXPECT_EQ(f.open_shared(name), 0);
  EXPECT_EQ(f.count(), 1001);
}

TEST(StorePack, RefusedOnASharedFileAndInsideAUnitOfWork) {
  testing::TempDir dir;
  const std::string name = dir.path() + "/w";
  File f(kPeople);
  ASSERT_EQ(f.create(name), 0);  // open shared
  f.rec().clear();
  f.rec().field("TAB").set(1);
  ASSERT_EQ(f.add(), 0);
  EXPECT_EQ(f.pack(), store::kAccessDenied);
  ASSERT_EQ(f.close(), 0);
  EXPECT_EQ(f.pack(), store::kFileNotOpen);

  ASSERT_EQ(f.open_exclusive(name), 0);
  store::Work work;
  ASSERT_EQ(work.begin({&f}), 0);
  EXPECT_EQ(f.pack(), store::kNotInWork);
  ASSERT_EQ(work.commit(), 0);
  EXPECT_EQ(f.get_record(1), 0) << "the refused pack left the file as it was";
  EXPECT_EQ(f.pack(), 0) << f.error_detail();
}

}  // namespace
}  // namespace tq
