// The data of the employee list's benchmarks: departments and positions in
// the classifier, employees spread over the departments with random
// surnames (bench/bench_util.h), positions and dates, a fifth of them with a form of 2003; and the
// cost of a script of keys run through the list.
#pragma once

#include <chrono>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "bench_util.h"
#include "core/cp866.h"
#include "core/date.h"
#include "data/catalogue.h"
#include "personnel/z1.h"
#include "screen/headless.h"
#include "shell/startup.h"

namespace tq::bench {

inline constexpr int kDepartments = 100;
inline constexpr int kPositions = 50;

// The files the list opens.
inline const store::Layout* const kListFiles[] = {&data::WRK, &data::ANK, &data::CLZ, &data::SZW,
                                                  &data::SZS, &data::SZL, &data::ERR};

// The classifier's departments and positions, the employees, and a form of
// 2003 for every fifth of them.
inline void fill(int employees) {
  std::mt19937 rng(7);
  store::File& clz = data_file(data::CLZ);
  for (int c = 1; c <= kDepartments + kPositions; ++c) {
    clz.rec().clear();
    clz.rec().field(data::clz::CLASS).set(c <= kDepartments ? 1 : 2);
    clz.rec().field(data::clz::CODE).set(c <= kDepartments ? c : c - kDepartments);
    clz.rec().field(data::clz::SHNAME).set(std::to_string(c));
    clz.rec().field(data::clz::NAME).set(std::string_view("ДОЛЖНОСТЬ ИЛИ ОТДЕЛ"_cp));
    check(clz.add(), clz, "classifier");
  }
  store::File& wrk = data_file(data::WRK);
  store::File& szw = data_file(data::SZW);
  const DayNumber hired0 = *date::from_civil(1, 1, 1995), dismissed0 = *date::from_civil(1, 1, 1999);
  for (int i = 0; i < employees; ++i) {
    int otdel = 1 + i % kDepartments, tab = otdel * 1000 + i / kDepartments + 1;
    store::Record& r = wrk.rec();
    r.clear();
    r.field(data::wrk::OTDEL).set(otdel);
    r.field(data::wrk::TAB_NUMB).set(tab);
    r.field(data::wrk::POST).set(1 + static_cast<int>(rng() % kPositions));
    r.field(data::wrk::FIO1).set(std::string_view(surname(rng)));
    r.field(data::wrk::FIO2).set(std::string_view("ИВАН"_cp));
    r.field(data::wrk::FIO3).set(std::string_view("ПЕТРОВИЧ"_cp));
    r.field(data::wrk::REGNOMER).set(int64_t{2000000 + i} * 100 + i % 100);
    // Hired from 1995 on, a tenth dismissed in 1999 to 2004: some of them are
    // passed over in 2003.
    r.field(data::wrk::DATE_TO).set(hired0 + static_cast<int>(rng() % 3000));
    r.field(data::wrk::DATE_OFF).set(rng() % 10 ? DayNumber{} : dismissed0 + static_cast<int>(rng() % 2000));
    check(wrk.append(), wrk, "append");
    if (i % 5 == 0) {
      szw.rec().clear();
      szw.rec().field(data::szw::YEAR).set(2003);
      szw.rec().field(data::szw::KWART).set(5);
      szw.rec().field(data::szw::OTDEL).set(otdel);
      szw.rec().field(data::szw::TAB_NUM).set(tab);
      szw.rec().field(data::szw::ORDER).set(1);
      check(szw.append(), szw, "append form");
    }
  }
  check(wrk.build(), wrk, "build");
  check(szw.build(), szw, "build forms");
}

// Microseconds per key of a script run through the list, less the list's
// opening and closing.
inline double per_key(screen::HeadlessConsole& con, const std::vector<screen::ScriptItem>& keys, int count,
                      double base_us) {
  con.push(keys);
  con.key(key::F(10));
  auto t0 = Clock::now();
  personnel::WORKER();
  double us = std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
  return (us - base_us) / count;
}

// A script of `n` times the keys of `one`.
inline std::vector<screen::ScriptItem> repeat_keys(const std::vector<screen::ScriptItem>& one, int n) {
  std::vector<screen::ScriptItem> v;
  for (int i = 0; i < n; ++i) v.insert(v.end(), one.begin(), one.end());
  return v;
}

// Surname order first (Tab into mode 3, which without an error list falls
// back to mode 0 after a key), then `searches` typed searches: three letters
// of a surname, the quiet period, and a key that clears the search text.
inline std::vector<screen::ScriptItem> typed_searches(int searches) {
  std::mt19937 rng(11);
  std::vector<screen::ScriptItem> search{screen::ScriptKey{key::Tab}, screen::ScriptKey{'x'}};
  for (int i = 0; i < searches; ++i) {
    std::string name = surname(rng);
    for (int c = 0; c < 3; ++c) search.push_back(screen::ScriptKey{static_cast<uint8_t>(name[static_cast<std::size_t>(c)])});
    search.push_back(screen::ScriptIdle{600});
    search.push_back(screen::ScriptKey{key::Home});
  }
  return search;
}

}  // namespace tq::bench
