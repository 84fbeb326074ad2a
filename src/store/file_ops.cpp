#include "store/file_ops.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string>

#include "store/backend.h"
#include "store/database.h"
#include "store/errors.h"
#include "store/lock.h"

namespace tq::store {

namespace {

std::string absolute(std::string_view path) {
  std::error_code ec;
  auto p = std::filesystem::absolute(std::string(path), ec);
  return ec ? std::string(path) : p.string();
}

}  // namespace

int replace_file(std::string_view from, std::string_view to) {
  if (using_database()) {
    std::string detail;
    return detail::pg_replace_table(absolute(from), absolute(to), detail);
  }
  const std::string a(from), b(to);
  // A journal left by the file being replaced must never be played into the
  // new one.
  std::remove((b + ".dat-journal").c_str());
  if (std::rename((a + ".dat").c_str(), (b + ".dat").c_str()) != 0) return detail::errno_code(errno);
  std::remove((a + ".dat-journal").c_str());
  std::remove((a + ".lck").c_str());
  return kOk;
}

void remove_file(std::string_view path) {
  if (using_database()) {
    detail::pg_drop_table(absolute(path));
    return;
  }
  const std::string p(path);
  for (const char* ext : {".dat", ".dat-journal", ".dat-wal", ".dat-shm", ".lck"}) std::remove((p + ext).c_str());
}

int claim_base(std::string_view base_dir, std::string_view owner, std::string& holder) {
  holder.clear();
  if (!using_database() || owner.empty()) return kOk;
  std::string detail;
  return detail::pg_claim_base(absolute(base_dir), std::string(owner), holder, detail);
}

}  // namespace tq::store
