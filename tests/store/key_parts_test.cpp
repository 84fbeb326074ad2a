// Keys over the first characters of a text field and keys with a filter:
// the order they give, the records they leave out, that a changed filter is a
// changed key (the file opens for a rebuild), and that bounds over a partial
// component read only its range.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "store/errors.h"
#include "store/file.h"
#include "support/process.h"

namespace {

using namespace tq::store;

bool even_code(const uint8_t* r) { return (r[4] - '0') % 2 == 0; }  // the code's last digit
bool odd_code(const uint8_t* r) { return (r[4] - '0') % 2 == 1; }

constexpr Field kFields[] = {{"CODE", Type::String, 5}, {"NAME", Type::String, 6}};
constexpr Key kKeys[] = {
    {"K1", kUnique | kNoCase, {"CODE"}},
    {"HEAD", kUnique | kNoCase, {"CODE:2", "NAME", "CODE"}},
    {"EVEN", kUnique | kNoCase, {"NAME", "CODE"}, {"EVEN", even_code}},
};
constexpr Layout kPlaces{"TST", "\\t", 11, kFields, kKeys};
// The same file with another filter on EVEN, under the same name.
constexpr Key kOtherKeys[] = {
    {"K1", kUnique | kNoCase, {"CODE"}},
    {"HEAD", kUnique | kNoCase, {"CODE:2", "NAME", "CODE"}},
    {"EVEN", kUnique | kNoCase, {"NAME", "CODE"}, {"ODD", odd_code}},
};
constexpr Layout kOtherPlaces{"TST", "\\t", 11, kFields, kOtherKeys};

std::vector<std::string> read_all(File& f, KeyId key) {
  std::vector<std::string> out;
  f.set_order(key);
  while (f.next() == 0) out.push_back(f.rec().text(kFields[0].name) + ":" + f.rec().text(kFields[1].name));
  return out;
}

class KeyParts : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(f.create(dir.path() + "/t"), 0);
    const char* rows[][2] = {{"69002", "B"}, {"56001", "A"}, {"69001", "A"}, {"69004", "C"}, {"56002", "C"}};
    for (auto& r : rows) {
      f.rec().clear();
      f.rec().field(kFields[0].name).set(r[0]);
      f.rec().field(kFields[1].name).set(r[1]);
      ASSERT_EQ(f.add(), 0);
    }
  }
  tq::testing::TempDir dir;
  File f{kPlaces};
  KeyId head{&kPlaces, 1}, even{&kPlaces, 2};
};

TEST_F(KeyParts, PartialComponentOrdersByTheFirstCharactersThenTheRest) {
  EXPECT_EQ(read_all(f, head),
            (std::vector<std::string>{"56001:A", "56002:C", "69001:A", "69002:B", "69004:C"}));
  // From (69, "B"): the first record at or after it.
  f.rec().clear();
  f.rec().field(kFields[0].name).set("69");
  f.rec().field(kFields[1].name).set("B");
  ASSERT_EQ(f.set_key(head), 0);
  ASSERT_EQ(f.next(), 0);
  EXPECT_EQ(f.rec().text(kFields[0].name), "69002");
}

TEST_F(KeyParts, FilteredKeyHoldsOnlyItsRecordsAndTheyClashWithNothingElse) {
  EXPECT_EQ(read_all(f, even), (std::vector<std::string>{"69002:B", "56002:C", "69004:C"}));
  f.rec().clear();
  f.rec().field(kFields[0].name).set("69001");
  f.rec().field(kFields[1].name).set("A");
  EXPECT_EQ(f.get(even), kRecordNotFound) << "an odd code is in no order of the key";
  // A record the filter refuses changes into one it keeps: the key follows.
  ASSERT_EQ(f.get(KeyId{&kPlaces, 0}), 0);
  f.rec().field(kFields[0].name).set("69008");
  ASSERT_EQ(f.put(), 0);
  EXPECT_EQ(read_all(f, even), (std::vector<std::string>{"69008:A", "69002:B", "56002:C", "69004:C"}));
}

TEST_F(KeyParts, AnotherFilterIsAnotherKey) {
  ASSERT_EQ(f.close(), 0);
  File g(kOtherPlaces);
  EXPECT_EQ(g.open_exclusive(dir.path() + "/t"), kKeysMustBeRebuilt);
  ASSERT_EQ(g.build(), 0);
  EXPECT_EQ(read_all(g, KeyId{&kOtherPlaces, 2}), (std::vector<std::string>{"56001:A", "69001:A"}));
}

}  // namespace
