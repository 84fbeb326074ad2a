#include "store/watch.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <list>

namespace tq::store::detail {

namespace {

std::list<Watch>& watches() {
  static std::list<Watch> w;
  return w;
}

// File systems whose page cache every process of the machine shares, so that a
// write by one is seen at once through another's mapping.
bool local_file_system(int fd) {
  struct statfs fs;
  if (fstatfs(fd, &fs) != 0) return false;
  switch (static_cast<unsigned long>(fs.f_type)) {
    case 0xEF53:      // ext2, ext3, ext4
    case 0x58465342:  // xfs
    case 0x9123683E:  // btrfs
    case 0x01021994:  // tmpfs
    case 0x794C7630:  // overlayfs
    case 0x2FC12FC1:  // zfs
    case 0xF2F52010:  // f2fs
    case 0x3153464A:  // jfs
    case 0x52654973:  // reiserfs
      return true;
    default:
      return false;
  }
}

}  // namespace

Watch* watch_acquire(const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return nullptr;
  for (Watch& w : watches())
    if (w.dev == st.st_dev && w.ino == st.st_ino) {
      ++w.refs;
      return &w;
    }
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  Watch w;
  w.dev = st.st_dev;
  w.ino = st.st_ino;
  w.fd = fd;
  w.refs = 1;
  if (st.st_size >= 100 && local_file_system(fd)) {
    void* m = mmap(nullptr, 4096, PROT_READ, MAP_SHARED, fd, 0);
    if (m != MAP_FAILED) w.map = static_cast<const volatile unsigned char*>(m);
  }
  watches().push_back(w);
  return &watches().back();
}

void watch_release(Watch* w) {
  if (!w || --w->refs > 0) return;
  if (w->map) munmap(const_cast<unsigned char*>(w->map), 4096);
  close(w->fd);
  for (auto it = watches().begin(); it != watches().end(); ++it)
    if (&*it == w) {
      watches().erase(it);
      break;
    }
}

}  // namespace tq::store::detail
