// The keyed record store against the in-memory model, over every test layout:
// adding, reading by every key, rewriting, deleting, the order of every key
// forwards and backwards, positioning, scans that write, random sequences.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "core/case.h"
#include "core/cp866.h"
#include "store/file.h"
#include "store/backends.h"
#include "support/process.h"
#include "support/store_model.h"

namespace tq {
namespace {

using store::File;
using store::Layout;
using store::Record;
using testing::Model;
using testing::ModelCursor;

std::string key_name(const Layout& l, int k) { return std::string(l.keys[k].name); }

// Every case runs on the SQLite files and on the PostgreSQL tables.
class StoreKeys : public ::testing::TestWithParam<std::tuple<const Layout*, testing::Backend>> {
 protected:
  const Layout& L = *std::get<0>(GetParam());
  testing::UseBackend backend{std::get<1>(GetParam())};
  testing::TempDir dir;
  File f{L};
  Model m{L};
  std::mt19937 rng{20021115};

  std::string path() const { return dir.path() + "/db_kvt/file"; }
  void SetUp() override {
    if (!backend.available()) GTEST_SKIP() << "no PostgreSQL test cluster (tools/pg-test-cluster)";
    ASSERT_EQ(f.create(path()), 0) << f.error_detail();
  }

  int nkeys() const { return static_cast<int>(L.keys.size()); }

  ::testing::AssertionResult buffer_is(int64_t recno) {
    auto it = m.recs.find(recno);
    if (it == m.recs.end()) return ::testing::AssertionFailure() << "no record " << recno << " in the model";
    if (f.recno() != recno) return ::testing::AssertionFailure() << "recno " << f.recno() << ", want " << recno;
    if (f.rec().bytes() != it->second.bytes) return ::testing::AssertionFailure() << "bytes of " << recno << " differ";
    if (f.rec().memo() != it->second.memo) return ::testing::AssertionFailure() << "memo of " << recno << " differs";
    return ::testing::AssertionSuccess();
  }

  // Reads the whole order of key k (-1: record numbers) both ways and
  // compares with the model.
  void expect_order(int k) {
    auto want = m.order(k);
    for (int dir : {1, -1}) {
      k < 0 ? f.set_records() : f.set_order(key_name(L, k));
      std::vector<int64_t> got;
      while ((dir > 0 ? f.next() : f.previous()) == 0) {
        got.push_back(f.recno());
        ASSERT_TRUE(buffer_is(f.recno()));
      }
      EXPECT_EQ(f.error(), store::kRecordNotAvailable);
      EXPECT_EQ(dir > 0 ? f.eof() : f.bof(), true);
      std::vector<int64_t> expect;
      for (const auto& e : want) expect.push_back(e.second);
      if (dir < 0) std::reverse(expect.begin(), expect.end());
      ASSERT_EQ(got, expect) << "order " << (k < 0 ? "recno" : key_name(L, k)) << " dir " << dir;
    }
  }

  void expect_all_orders() {
    for (int k = -1; k < nkeys(); ++k) expect_order(k);
    EXPECT_EQ(f.count(), static_cast<int64_t>(m.recs.size()));
  }

  // Adds a random record; true when it went in.
  bool add_random() {
    Record r(L);
    testing::fill_random(r, rng);
    f.rec().copy_from(r);
    bool clash = m.clashes(r, 0);
    int rc = f.add();
    EXPECT_TRUE(f.rec().same_as(r)) << "add changed the buffer";
    if (clash) {
      EXPECT_EQ(rc, store::kDuplicateKey);
      EXPECT_EQ(f.error_text(), "CREATES DUPLICATE KEY");
      return false;
    }
    EXPECT_EQ(rc, 0) << f.error_detail();
    EXPECT_EQ(f.recno(), m.add(r));
    return true;
  }

  int64_t random_recno() {
    auto it = m.recs.begin();
    std::advance(it, rng() % m.recs.size());
    return it->first;
  }

  // One step of the file and the model cursor, compared.
  void step_both(ModelCursor& c, bool forward) {
    Record before(L);
    before.copy_from(f.rec());
    int64_t before_recno = f.recno();
    auto want = forward ? c.next(m) : c.previous(m);
    int rc = forward ? f.next() : f.previous();
    if (want) {
      ASSERT_EQ(rc, 0) << f.error_detail();
      ASSERT_TRUE(buffer_is(*want));
      EXPECT_FALSE(f.eof() || f.bof());
    } else {
      ASSERT_EQ(rc, store::kRecordNotAvailable) << "read " << f.recno();
      EXPECT_TRUE(f.rec().same_as(before)) << "running off the end changed the buffer";
      EXPECT_EQ(f.recno(), before_recno);
      EXPECT_EQ(forward ? f.eof() : f.bof(), true);
    }
  }

  // get(key k) with the key values of probe, against the model.
  void get_both(int k, const Record& probe) {
    f.rec().copy_from(probe);
    int64_t want = m.find(k, probe);
    int rc = f.get(key_name(L, k));
    if (want) {
      ASSERT_EQ(rc, 0) << key_name(L, k);
      ASSERT_TRUE(buffer_is(want));
    } else {
      ASSERT_EQ(rc, store::kRecordNotFound) << key_name(L, k) << " found " << f.recno();
      EXPECT_TRUE(f.rec().same_as(probe)) << "a lookup that finds nothing changed the buffer";
    }
  }

  // Rewrites record n with one or two fields changed, as the model says.
  void put_changed(int64_t n) {
    ASSERT_EQ(f.get_record(n), 0);
    testing::change_random(f.rec(), rng);
    Record want(L);
    want.copy_from(f.rec());
    bool clash = m.clashes(want, n);
    ASSERT_EQ(f.put(), clash ? store::kDuplicateKey : 0) << f.error_detail();
    if (!clash) m.put(n, want);
  }

  // Chooses a random position for both.
  void position_both(ModelCursor& c) {
    int k = nkeys() ? static_cast<int>(rng() % (nkeys() + 1)) - 1 : -1;
    // The bound is often an existing record's key with its own record
    // number, where inclusive and strict differ.
    Record bound(L);
    int64_t near = 0;
    if (!m.recs.empty() && rng() % 3) {
      near = random_recno();
      bound.bytes() = m.recs[near].bytes;
    } else {
      testing::fill_random(bound, rng);
    }
    auto some_recno = [&] {
      return near && rng() % 2 ? near + static_cast<int64_t>(rng() % 3) - 1
                               : static_cast<int64_t>(rng() % (m.next_recno + 2));
    };
    int how = static_cast<int>(rng() % 3);
    if (k < 0) {
      if (how == 0) {
        f.set_records();
        c.set_records();
      } else {
        int64_t n = some_recno();
        f.set_record(n);
        c.set_record(n);
      }
      return;
    }
    std::string name = key_name(L, k);
    if (how == 0) {
      f.set_order(name);
      c.set_order(k);
      return;
    }
    // The key values go into the buffer, the rest of it stays.
    f.rec().bytes() = bound.bytes();
    if (how == 1) {
      ASSERT_EQ(f.set_key(name), 0);
      c.set_key(m, k, bound.bytes());
    } else {
      int64_t n = some_recno();
      ASSERT_EQ(f.set_key(name, n), 0);
      c.set_key(m, k, bound.bytes(), n);
    }
  }
};

TEST_P(StoreKeys, AddGetPutDeleteByEveryKey) {
  for (int i = 0; i < 150; ++i) add_random();
  ASSERT_GT(m.recs.size(), 50u);
  m.build(-1);
  ASSERT_EQ(f.build(), 0) << f.error_detail();
  expect_all_orders();

  // Every record is found by every key from its key values alone.
  for (const auto& [n, rec] : m.recs) {
    ASSERT_EQ(f.get_record(n), 0);
    ASSERT_TRUE(buffer_is(n));
    for (int k = 0; k < nkeys(); ++k) {
      // Only the key's fields are set, the rest of the buffer is blank.
      Record probe(L);
      const auto& key = L.keys[k];
      for (int p = 0; p < key.part_count(); ++p) {
        int fi = L.field_index(key.parts[p]);
        int off = L.offset(fi);
        std::copy_n(rec.bytes.begin() + off, L.fields[fi].width(), probe.bytes().begin() + off);
      }
      f.rec().copy_from(probe);
      int64_t want = m.find(k, probe);
      int rc = f.get(key_name(L, k));
      if (want) {
        ASSERT_EQ(rc, 0) << key_name(L, k);
        ASSERT_TRUE(buffer_is(want));
      } else {
        // Left out by an OPT key.
        ASSERT_EQ(rc, store::kRecordNotFound);
        EXPECT_EQ(f.error_text(), "RECORD NOT FOUND");
        EXPECT_EQ(f.rec().bytes(), probe.bytes());
      }
    }
  }

  // Rewrite some, with clashes refused and the buffer kept.
  int rewritten = 0, refused = 0;
  for (int i = 0; i < 80; ++i) {
    int64_t n = random_recno();
    ASSERT_EQ(f.get_record(n), 0);
    testing::change_random(f.rec(), rng);
    Record want(L);
    want.copy_from(f.rec());
    bool clash = m.clashes(want, n);
    int rc = f.put();
    EXPECT_TRUE(f.rec().same_as(want));
    if (clash) {
      ASSERT_EQ(rc, store::kDuplicateKey);
      ++refused;
    } else {
      ASSERT_EQ(rc, 0) << f.error_detail();
      m.put(n, want);
      ++rewritten;
    }
  }
  EXPECT_GT(rewritten, 0);
  expect_all_orders();

  for (int i = 0; i < 40; ++i) {
    int64_t n = random_recno();
    ASSERT_EQ(f.get_record(n), 0);
    ASSERT_EQ(f.remove(), 0);
    m.remove(n);
    EXPECT_EQ(f.get_record(n), store::kRecordNotFound);
    EXPECT_EQ(f.put(), store::kRecordNotAvailable) << "put after remove has no record";
  }
  expect_all_orders();
}

TEST_P(StoreKeys, RandomOperationsMatchTheModel) {
  ModelCursor c;
  f.set_records();
  for (int i = 0; i < 900; ++i) {
    int op = static_cast<int>(rng() % 100);
    if (op < 28 || m.recs.empty()) {
      add_random();
    } else if (op < 40) {
      int64_t n = random_recno();
      ASSERT_EQ(f.get_record(n), 0);
      testing::change_random(f.rec(), rng);
      Record want(L);
      want.copy_from(f.rec());
      bool clash = m.clashes(want, n);
      int rc = f.put();
      ASSERT_EQ(rc, clash ? store::kDuplicateKey : 0) << f.error_detail();
      EXPECT_TRUE(f.rec().same_as(want));
      if (!clash) m.put(n, want);
    } else if (op < 50) {
      int64_t n = random_recno();
      ASSERT_EQ(f.get_record(n), 0);
      ASSERT_EQ(f.remove(), 0);
      m.remove(n);
    } else if (op < 60 && nkeys()) {
      int k = static_cast<int>(rng() % nkeys());
      Record probe(L);
      if (rng() % 2) probe.bytes() = m.recs[random_recno()].bytes;
      else testing::fill_random(probe, rng);
      f.rec().copy_from(probe);
      int64_t want = m.find(k, probe);
      int rc = f.get(key_name(L, k));
      if (want) {
        ASSERT_EQ(rc, 0);
        ASSERT_TRUE(buffer_is(want));
      } else {
        ASSERT_EQ(rc, store::kRecordNotFound);
        EXPECT_TRUE(f.rec().same_as(probe));
      }
    } else if (op < 66 && nkeys()) {
      int k = static_cast<int>(rng() % nkeys());
      int64_t n = random_recno();
      Record probe(L);
      probe.bytes() = m.recs[n].bytes;
      if (rng() % 2) testing::change_random(probe, rng);
      f.rec().copy_from(probe);
      int64_t except = rng() % 2 ? n : 0;
      bool want = false;
      if (m.in_key(k, probe.bytes()))
        for (const auto& [kv, r] : m.order(k))
          if (r != except && kv == m.value(k, probe.bytes())) want = true;
      EXPECT_EQ(f.exists(key_name(L, k), except), want);
      EXPECT_EQ(f.error(), 0);
    } else if (op < 72) {
      position_both(c);
    } else if (op < 92) {
      int steps = 1 + static_cast<int>(rng() % 5);
      bool forward = rng() % 3 != 0;
      for (int s = 0; s < steps; ++s) step_both(c, forward);
    } else if (op < 95 && nkeys()) {
      int k = static_cast<int>(rng() % (nkeys() + 1)) - 1;
      ASSERT_EQ(k < 0 ? f.build() : f.build(key_name(L, k)), 0) << f.error_detail();
      m.build(k);
    } else if (op < 96) {
      ASSERT_EQ(f.empty(), 0);
      m.empty();
    } else {
      int64_t skip = static_cast<int64_t>(rng() % 7) - 3;
      bool ran_off = false;
      for (int64_t s = 0; s < (skip < 0 ? -skip : skip) && !ran_off; ++s)
        ran_off = !(skip > 0 ? c.next(m) : c.previous(m));
      Record before(L);
      before.copy_from(f.rec());
      int rc = f.skip(skip);
      EXPECT_EQ(rc, ran_off ? store::kRecordNotAvailable : 0);
      EXPECT_TRUE(f.rec().same_as(before)) << "skip reads nothing into the buffer";
    }
    if (HasFatalFailure()) return;
  }
  expect_all_orders();
}

// Lookups and positions in increasing order of a key, as the lists make them
// (a lookup, a short run from the same value, the next value further on),
// with a write to the file now and then: every answer is the model's.
TEST_P(StoreKeys, LookupsAndSeeksInKeyOrderMatchTheModelBetweenWrites) {
  for (int i = 0; i < 200; ++i) add_random();
  m.build(-1);
  ASSERT_EQ(f.build(), 0);
  int writes = 0;
  for (int round = 0; round < 24; ++round) {
    const int k = nkeys() ? static_cast<int>(rng() % nkeys()) : -1;
    const auto order = m.order(k);
    const std::size_t stride = 1 + rng() % 5;
    ModelCursor c;
    for (std::size_t i = 0; i < order.size(); i += 1 + rng() % stride) {
      const int64_t n = order[i].second;
      if (!m.recs.count(n)) continue;  // deleted in this round
      Record probe(L);
      probe.bytes() = m.recs[n].bytes;
      // Now and then a value beside the records': found or not.
      if (rng() % 4 == 0) testing::change_random(probe, rng);
      const int what = static_cast<int>(rng() % 4);
      if (k >= 0 && what == 0) {
        get_both(k, probe);
      } else if (k >= 0) {
        f.rec().copy_from(probe);
        if (what == 3) {
          int64_t r = n + static_cast<int64_t>(rng() % 3) - 1;
          ASSERT_EQ(f.set_key(key_name(L, k), r), 0);
          c.set_key(m, k, probe.bytes(), r);
        } else {
          ASSERT_EQ(f.set_key(key_name(L, k)), 0);
          c.set_key(m, k, probe.bytes());
        }
        const bool forward = what != 3;
        const int steps = 1 + static_cast<int>(rng() % 3);
        for (int s = 0; s < steps; ++s) step_both(c, s == 2 ? !forward : forward);
      } else {
        ASSERT_EQ(f.set_record(n), 0);
        c.set_record(n);
        for (int s = 0; s < 2; ++s) step_both(c, what % 2 == 0);
      }
      if (HasFatalFailure()) return;
      if (rng() % 12 == 0 && !m.recs.empty()) {
        ++writes;
        switch (rng() % 3) {
          case 0: put_changed(random_recno()); break;
          case 1: {
            int64_t gone = random_recno();
            ASSERT_EQ(f.get_record(gone), 0);
            ASSERT_EQ(f.remove(), 0);
            m.remove(gone);
            break;
          }
          default: add_random(); break;
        }
        if (HasFatalFailure()) return;
      }
    }
  }
  EXPECT_GT(writes, 10);
  expect_all_orders();
}

// Right after a scan stepped past a record, a position at that record by its
// own values and number reads it again, in every order and both ways.
TEST_P(StoreKeys, APositionAtTheRecordJustPassedReadsItAgain) {
  for (int i = 0; i < 150; ++i) add_random();
  m.build(-1);
  ASSERT_EQ(f.build(), 0);
  for (int k = -1; k < nkeys(); ++k)
    for (int dir : {1, -1}) {
      auto order = m.order(k);
      if (order.size() < 2) continue;
      if (dir < 0) std::reverse(order.begin(), order.end());
      auto step = [&] { return dir > 0 ? f.next() : f.previous(); };
      k < 0 ? f.set_records() : f.set_order(key_name(L, k));
      ASSERT_EQ(step(), 0);
      Record passed(L);
      for (std::size_t i = 1; i < order.size(); ++i) {
        const int64_t was = order[i - 1].second;
        passed.copy_from(f.rec());
        ASSERT_EQ(step(), 0);
        ASSERT_TRUE(buffer_is(order[i].second));
        f.rec().copy_from(passed);
        ASSERT_EQ(k < 0 ? f.set_record(was) : f.set_key(key_name(L, k), was), 0);
        ASSERT_EQ(step(), 0);
        ASSERT_TRUE(buffer_is(was)) << "order " << k << " dir " << dir << " at " << i;
        ASSERT_EQ(step(), 0);
        ASSERT_TRUE(buffer_is(order[i].second));
      }
    }
}

// A put writes what the buffer changed: a record put as it was read stays
// as it was, a change of a field that is in no key or only of its case in a
// NOCASE key keeps the record where it stood in every order, and a put of
// a record that went away in the meantime still gives 35.
TEST_P(StoreKeys, PutsOfUnchangedAndPartlyChangedRecords) {
  for (int i = 0; i < 60; ++i) add_random();
  m.build(-1);
  ASSERT_EQ(f.build(), 0);
  for (int i = 0; i < 40; ++i) {
    const int64_t n = random_recno();
    ASSERT_EQ(f.get_record(n), 0);
    ASSERT_EQ(f.put(), 0) << "put as read";
    ASSERT_TRUE(buffer_is(n));
    // One field changed: any field, its case only when it is a text.
    const int fi = static_cast<int>(rng() % L.fields.size());
    const auto& fd = L.fields[fi];
    if (fd.type == store::Type::Memo) {
      f.rec().set_memo("ЗАМЕТКА " + std::to_string(i));
    } else if (fd.is_text()) {
      std::string t = f.rec().field_at(fi).text();
      for (char& ch : t) ch = static_cast<char>(i % 2 ? cp866::upper(static_cast<uint8_t>(ch)) : cp866::lower(static_cast<uint8_t>(ch)));
      f.rec().field_at(fi).set(t);
    } else {
      f.rec().field_at(fi).set(f.rec().field_at(fi).num() + 1);
    }
    Record want(L);
    want.copy_from(f.rec());
    const bool clash = m.clashes(want, n);
    ASSERT_EQ(f.put(), clash ? store::kDuplicateKey : 0) << fd.name << ": " << f.error_detail();
    if (!clash) m.put(n, want);
    ASSERT_EQ(f.get_record(n), 0);
    ASSERT_TRUE(buffer_is(n)) << fd.name;
  }
  expect_all_orders();
  // Read here, deleted through another File of the same file: a put of the
  // unchanged buffer and one of a changed buffer both find it gone.
  for (bool change : {false, true}) {
    const int64_t n = random_recno();
    ASSERT_EQ(f.get_record(n), 0);
    {
      File other(L);
      ASSERT_EQ(other.open_shared(path()), 0);
      ASSERT_EQ(other.get_record(n), 0);
      ASSERT_EQ(other.remove(), 0);
    }
    m.remove(n);
    if (change) testing::change_random(f.rec(), rng);
    EXPECT_EQ(f.put(), store::kRecordNotFound) << (change ? "changed" : "unchanged");
  }
  expect_all_orders();
}

TEST_P(StoreKeys, ScansThatDeleteAndRewriteGoOnFromWhereTheyStood) {
  for (int i = 0; i < 120; ++i) add_random();
  m.build(-1);
  ASSERT_EQ(f.build(), 0);
  for (int k = -1; k < nkeys(); ++k) {
    for (bool forward : {true, false}) {
      ModelCursor c;
      if (k < 0) c.set_records(), f.set_records();
      else c.set_order(k), f.set_order(key_name(L, k));
      bool at_end = false;
      for (int s = 0; s < 400 && !at_end; ++s) {
        step_both(c, forward);
        if (HasFatalFailure()) return;
        if ((at_end = f.error() != 0)) break;
        int64_t n = f.recno();
        if (s % 3 == 0) {
          ASSERT_EQ(f.remove(), 0);
          m.remove(n);
        } else if (s % 4 == 1) {
          testing::change_random(f.rec(), rng);
          Record want(L);
          want.copy_from(f.rec());
          bool clash = m.clashes(want, n);
          ASSERT_EQ(f.put(), clash ? store::kDuplicateKey : 0);
          if (!clash) m.put(n, want);
        } else if (s % 5 == 2) {
          // A new record behind or ahead of the position.
          add_random();
        }
      }
      EXPECT_TRUE(at_end) << "the scan reached the end";
    }
    if (m.recs.size() < 20)
      for (int i = 0; i < 60; ++i) add_random();
  }
  expect_all_orders();
}

TEST_P(StoreKeys, RunningOffTheEndKeepsThePosition) {
  for (int i = 0; i < 30; ++i) add_random();
  m.build(-1);
  ASSERT_EQ(f.build(), 0);
  for (int k = -1; k < nkeys(); ++k) {
    auto order = m.order(k);
    if (order.size() < 2) continue;
    k < 0 ? f.set_records() : f.set_order(key_name(L, k));
    while (f.next() == 0) {
    }
    ASSERT_TRUE(f.eof());
    ASSERT_EQ(f.recno(), order.back().second);
    EXPECT_EQ(f.next(), store::kRecordNotAvailable) << "again at the end";
    ASSERT_EQ(f.previous(), 0) << "the other direction still works";
    EXPECT_EQ(f.recno(), order[order.size() - 2].second);
    EXPECT_FALSE(f.eof());

    k < 0 ? f.set_records() : f.set_order(key_name(L, k));
    while (f.previous() == 0) {
    }
    ASSERT_TRUE(f.bof());
    ASSERT_EQ(f.recno(), order.front().second);
    ASSERT_EQ(f.next(), 0);
    EXPECT_EQ(f.recno(), order[1].second);
  }
}

TEST_P(StoreKeys, RecordNumbersAreNeverUsedAgain) {
  Record r(L);
  testing::fill_random(r, rng);
  std::vector<int64_t> numbers;
  for (int i = 0; i < 3; ++i) {
    // Distinct in every unique key: number fields apart, texts apart.
    Record x(L);
    x.bytes() = r.bytes();
    for (int fi = 0; fi < static_cast<int>(L.fields.size()); ++fi) {
      const auto& fd = L.fields[fi];
      if (fd.type == store::Type::Memo) continue;
      if (fd.is_text()) x.field_at(fi).set(std::string(1, static_cast<char>('A' + i)));
      else x.field_at(fi).set(i + 1);
    }
    f.rec().copy_from(x);
    ASSERT_EQ(f.add(), 0) << f.error_detail();
    numbers.push_back(f.recno());
  }
  EXPECT_EQ(numbers, (std::vector<int64_t>{1, 2, 3}));
  ASSERT_EQ(f.get_record(3), 0);
  ASSERT_EQ(f.remove(), 0);
  ASSERT_EQ(f.add(), 0);
  EXPECT_EQ(f.recno(), 4) << "the number of a deleted last record is not given again";
  ASSERT_EQ(f.empty(), 0);
  EXPECT_EQ(f.count(), 0);
  ASSERT_EQ(f.add(), 0);
  EXPECT_EQ(f.recno(), 5) << "not even after empty";
  ASSERT_EQ(f.close(), 0);
  ASSERT_EQ(f.open_shared(path()), 0);
  ASSERT_EQ(f.empty(), 0);
  ASSERT_EQ(f.add(), 0);
  EXPECT_EQ(f.recno(), 6) << "not after reopening";
  ASSERT_EQ(f.create(path()), 0);
  ASSERT_EQ(f.add(), 0);
  EXPECT_EQ(f.recno(), 1) << "a file created anew starts at 1";
}

TEST_P(StoreKeys, EveryScanStepIsAnIndexSeek) {
  auto plans = f.scan_plans();
  if (backend.backend() == testing::Backend::Postgres) {
    // The server's plans, on a file large enough that a sequential scan
    // would be a choice: every step reads one index, sorts nothing.
    for (int i = 0; i < 500; ++i) add_random();
    ASSERT_TRUE(testing::cluster_exec("ANALYZE \"" + backend.schema() + "\".\"db_kvt/file\""));
    plans = f.scan_plans();
    ASSERT_EQ(plans.size(), static_cast<std::size_t>(4 + 6 * nkeys()));
    for (const std::string& p : plans) {
      auto plan = p.substr(p.find(" => ") + 4);
      EXPECT_EQ(plan.find("Seq Scan"), std::string::npos) << p;
      EXPECT_EQ(plan.find("Sort"), std::string::npos) << p;
      // The index of the order it steps in: the key's, or the record numbers'.
      std::string index = "using \"db_kvt/file_pkey\"";
      for (int k = 0; k < nkeys(); ++k)
        if (p.find("WHERE \"" + key_name(L, k) + " sort\"") != std::string::npos ||
            p.find("WHERE (\"" + key_name(L, k) + " sort\"") != std::string::npos) {
          index = "using \"db_kvt/file/" + key_name(L, k) + "\"";
          // A run of equal values is entered at the record number, not walked.
          bool run = p.find("\"recno\") > ($1, $2)") != std::string::npos ||
                     p.find("\"recno\") < ($1, $2)") != std::string::npos;
          if (run && (L.keys[k].dup() || L.keys[k].index())) {
            EXPECT_EQ(plan.find("Filter"), std::string::npos) << p;
          }
        }
      EXPECT_NE(plan.find(index), std::string::npos) << p;
    }
    return;
  }
  ASSERT_EQ(plans.size(), static_cast<std::size_t>(4 + 8 * nkeys()));
  for (const std::string& p : plans) {
    auto plan = p.substr(p.find(" => ") + 4);
    EXPECT_NE(plan.find("SEARCH"), std::string::npos) << p;
    EXPECT_EQ(plan.find("TEMP B-TREE"), std::string::npos) << p;
    EXPECT_EQ(plan.find("SCAN"), std::string::npos) << p;
    // In a key with duplicates the run of equal values is entered at the
    // record number, not walked.
    for (int k = 0; k < nkeys(); ++k) {
      if (!(L.keys[k].dup() || L.keys[k].index())) continue;
      std::string col = "\"" + key_name(L, k) + " sort\" = ?1 AND \"recno\" ";
      if (p.find(col + "> ?2") != std::string::npos || p.find(col + "< ?2") != std::string::npos) {
        EXPECT_NE(plan.find("rowid"), std::string::npos) << p;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Layouts, StoreKeys,
                         ::testing::Combine(::testing::Values(&testing::kPeople, &testing::kCodes, &testing::kLog),
                                            ::testing::Values(testing::Backend::SQLite, testing::Backend::Postgres)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param)->prefix) + "_" +
                                  testing::backend_name(std::get<1>(info.param));
                         });

TEST(StoreMemo, ComesBackAsWritten) {
  for (const Layout* l : {&testing::kPeople, &testing::kLog}) {
    const Layout& L = *l;
    testing::TempDir dir;
    File f(L);
    ASSERT_EQ(f.create(dir.path() + "/m"), 0);
    const auto& mf = L.fields[L.memo_index()];
    const std::string texts[] = {std::string(), std::string("АДРЕС: г.Москва, ул.Ленина, д.1  "_cp),
                                 std::string(static_cast<std::size_t>(mf.len), "Ё"_cp[0]),
                                 std::string("╔═╗ ░▒▓ ё Ё"_cp), std::string("  leading and trailing  ")};
    int tab = 0;
    for (const auto& t : texts) {
      f.rec().clear();
      f.rec().field(L.prefix == "PPL" ? "TAB" : "N").set(++tab);  // apart in the unique keys
      f.rec().set_memo(t);
      ASSERT_EQ(f.add(), 0) << f.error_detail();
      int64_t n = f.recno();
      f.rec().clear();
      ASSERT_EQ(f.get_record(n), 0);
      EXPECT_EQ(f.rec().memo(), t) << L.prefix;
      // Longer than the memo is cut to it.
      f.rec().set_memo(std::string(static_cast<std::size_t>(mf.len + 10), 'x'));
      ASSERT_EQ(f.put(), 0);
      f.rec().set_memo("");
      ASSERT_EQ(f.get_record(n), 0);
      EXPECT_EQ(f.rec().memo(), std::string(static_cast<std::size_t>(mf.len), 'x'));
    }
  }
}

// --- key rules on particular values ---------------------------------------------

struct Fixture {
  testing::TempDir dir;
  File f;
  explicit Fixture(const Layout& l) : f(l) { EXPECT_EQ(f.create(dir.path() + "/x"), 0); }
};

TEST(StoreKeyRules, NoCaseKeysFoldCyrillicAndLatinAlike) {
  Fixture fx(testing::kCodes);
  File& f = fx.f;
  struct Case {
    const char* code;
    int want;
  };
  // CLASS 1 and CODE under a NOCASE unique key: the second spelling clashes.
  const Case cases[] = {{"аб", 0}, {"АБ", 40}, {"Аб", 40}, {"ёz", 0}, {"ЁZ", 40}, {"рЯ", 0}, {"Ря", 40}, {"ab", 0}};
  for (const auto& c : cases) {
    f.rec().clear();
    f.rec().field("CLASS").set(1);
    f.rec().field("CODE").set(*cp866::from_utf8(c.code));
    f.rec().field("NAME").set(*cp866::from_utf8(c.code));
    EXPECT_EQ(f.add(), c.want) << c.code;
  }
  f.rec().clear();
  f.rec().field("CLASS").set(1);
  f.rec().field("CODE").set("ЁZ"_cp);
  ASSERT_EQ(f.get("A"), 0);
  EXPECT_EQ(f.rec().text("CODE"), "ёz"_cp);
  // The case-sensitive key B keeps the spellings apart: "Ря" is not there.
  f.rec().field("NAME").set("Ря"_cp);
  EXPECT_EQ(f.get("B"), store::kRecordNotFound);
  f.rec().field("NAME").set("рЯ"_cp);
  EXPECT_EQ(f.get("B"), 0);
}

TEST(StoreKeyRules, OptionalKeysLeaveOutBlankAndZeroAndClashOnlyAmongTheRest) {
  Fixture fx(testing::kPeople);
  File& f = fx.f;
  struct Case {
    int tab;
    int64_t reg;
    int want;
  };
  const Case cases[] = {{1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 12345678901, 0}, {5, 12345678901, 40}, {6, 7, 0}};
  for (const auto& c : cases) {
    f.rec().clear();
    f.rec().field("TAB").set(c.tab);
    f.rec().field("REG").set(c.reg);
    EXPECT_EQ(f.add(), c.want) << c.tab;
  }
  f.set_order("K3");
  std::vector<int64_t> tabs;
  while (f.next() == 0) tabs.push_back(f.rec().num("TAB"));
  EXPECT_EQ(tabs, (std::vector<int64_t>{6, 4})) << "zero insurance numbers are not in the key";
  f.rec().clear();
  EXPECT_EQ(f.get("K3"), store::kRecordNotFound);
  EXPECT_FALSE(f.exists("K3"));
  f.rec().field("REG").set(7);
  EXPECT_TRUE(f.exists("K3"));
  ASSERT_EQ(f.get("K3"), 0);
  EXPECT_EQ(f.rec().num("TAB"), 6);
  EXPECT_FALSE(f.exists("K3", f.recno())) << "no other record has it";
  EXPECT_EQ(f.count(), 5);
}

TEST(StoreKeyRules, TextsOrderByCp866CodesOverTheFullWidth) {
  Fixture fx(testing::kCodes);
  File& f = fx.f;
  // Case-sensitive key B on NAME(6): blank sorts first, a shorter text before
  // a longer one with the same start, Latin before Cyrillic, А..П before Р..Я
  // before а..п before the box characters before р..я before Ё and ё.
  const char* names[] = {"ё", "Ё", "р", "═", "а", "Я", "Р", "А", "z", "Z", "AB", "A", " A", ""};
  for (const char* n : names) {
    f.rec().clear();
    f.rec().field("NAME").set(*cp866::from_utf8(n));
    ASSERT_EQ(f.add(), 0);
  }
  f.set_order("B");
  std::vector<std::string> got;
  while (f.next() == 0) got.push_back(cp866::to_utf8(f.rec().text("NAME")));
  EXPECT_EQ(got, (std::vector<std::string>{"", " A", "A", "AB", "Z", "z", "А", "Р", "Я", "а", "═", "р", "Ё", "ё"}));
}

TEST(StoreKeyRules, NumbersOrderByValueNegativesFirst) {
  Fixture fx(testing::kCodes);
  File& f = fx.f;
  const int64_t rates[] = {100, -100, 0, 99999, -99999, 1, -1, 256, -256};
  for (int64_t r : rates) {
    f.rec().clear();
    f.rec().field("RATE").set(r);
    f.rec().field("BIG").set(-r * 1000);
    ASSERT_EQ(f.add(), 0);
  }
  f.set_order("C");
  std::vector<int64_t> got;
  while (f.next() == 0) got.push_back(f.rec().num("RATE"));
  // RATE 0 with BIG 0 is left out (OPT); the rest by value.
  EXPECT_EQ(got, (std::vector<int64_t>{-99999, -256, -100, -1, 1, 100, 256, 99999}));
}

TEST(StoreKeyRules, PositionByValueIsInclusiveBothWaysAtEqualKeys) {
  Fixture fx(testing::kCodes);
  File& f = fx.f;
  // NAME values with runs of equal ones: recnos 1..9.
  const char* names[] = {"B", "D", "D", "F", "D", "B", "H", "F", "D"};
  for (const char* n : names) {
    f.rec().clear();
    f.rec().field("NAME").set(n);
    ASSERT_EQ(f.add(), 0);
  }
  struct Case {
    const char* value;
    int64_t recno;  // 0: by value alone
    bool forward;
    std::vector<int64_t> want;  // the first reads
  };
  const Case cases[] = {
      {"D", 0, true, {2, 3, 5, 9, 4}},    // the first D, then on
      {"D", 0, false, {9, 5, 3, 2, 6}},   // the last D, then back
      {"E", 0, true, {4, 8, 7}},          // between values: the next one
      {"E", 0, false, {9, 5, 3}},
      {"D", 5, true, {5, 9, 4}},          // at record 5 of the run, inclusive
      {"D", 5, false, {5, 3, 2, 6}},
      {"D", 4, true, {5, 9, 4}},          // no D with number 4: the next one
      {"D", 4, false, {3, 2, 6}},
      {"A", 0, false, {}},                // nothing before the first
      {"Z", 0, true, {}},
      {"H", 0, true, {7}},
  };
  for (const auto& c : cases) {
    f.rec().clear();
    f.rec().field("NAME").set(c.value);
    c.recno ? f.set_key("B", c.recno) : f.set_key("B");
    std::vector<int64_t> got;
    for (std::size_t i = 0; i < c.want.size() + 1; ++i) {
      if ((c.forward ? f.next() : f.previous()) != 0) break;
      got.push_back(f.recno());
    }
    if (got.size() > c.want.size()) got.resize(c.want.size());
    EXPECT_EQ(got, c.want) << c.value << " " << c.recno << (c.forward ? " next" : " previous");
  }
}

TEST(StoreKeyRules, IndexHoldsWhatWasThereWhenBuilt) {
  Fixture fx(testing::kPeople);
  File& f = fx.f;
  auto add = [&](int tab, const char* name) {
    f.rec().clear();
    f.rec().field("TAB").set(tab);
    f.rec().field("NAME").set(name);
    ASSERT_EQ(f.add(), 0);
  };
  auto scan = [&] {
    std::vector<int64_t> tabs;
    f.set_order("IND");
    while (f.next() == 0) tabs.push_back(f.rec().num("TAB"));
    return tabs;
  };
  add(1, "C");
  add(2, "A");
  EXPECT_EQ(scan(), std::vector<int64_t>{}) << "never built";
  ASSERT_EQ(f.build("IND"), 0);
  EXPECT_EQ(scan(), (std::vector<int64_t>{2, 1}));
  add(3, "B");
  EXPECT_EQ(scan(), (std::vector<int64_t>{2, 1})) << "added after the build";
  f.rec().clear();
  f.rec().field("TAB").set(2);
  ASSERT_EQ(f.get("K1"), 0);
  f.rec().field("NAME").set("Z");
  ASSERT_EQ(f.put(), 0);
  EXPECT_EQ(scan(), (std::vector<int64_t>{2, 1})) << "a rewritten record keeps its place";
  ASSERT_EQ(f.build(), 0);
  EXPECT_EQ(scan(), (std::vector<int64_t>{3, 1, 2}));
  // Duplicates are allowed in an INDEX.
  add(4, "B");
  ASSERT_EQ(f.build("IND"), 0);
  EXPECT_EQ(scan(), (std::vector<int64_t>{3, 4, 1, 2}));
}

}  // namespace
}  // namespace tq
