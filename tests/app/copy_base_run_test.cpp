// tq --copy-base names the server's schema as the program names it for that
// base when it runs from the start directory, so that the copied base is the
// one the workstations then open.
#include <gtest/gtest.h>

#include <string>

#include "app/copy_base_run.h"
#include "shell/paths.h"

namespace tq {
namespace {

TEST(CopyBaseRun, TheSchemaIsTheBasesDosPathBelowTheStartDirectory) {
  const std::string saved = dos::start_dir();
  dos::set_start_dir("/srv/tq");
  struct Case {
    const char* dir;
    const char* schema;
  };
  for (const Case& c : {Case{"/srv/tq/zarplata", "zarplata"},
                        Case{"/srv/tq/firm/zp", "firm_zp"},
                        Case{"/srv/tq/firm/zp/", "firm_zp"},
                        Case{"/srv/tq/./firm/../firm/zp", "firm_zp"},
                        Case{"/srv/tq/Firm_ZP", "firm__zp"},
                        Case{"/srv/tq/ЗАРПЛАТА", "зарплата"},
                        Case{"/home/other/base", "base"},
                        Case{"/srv/tqx/base", "base"}})
    EXPECT_EQ(app::schema_of_base_dir(c.dir), c.schema) << c.dir;
  dos::set_start_dir(saved);
}

}  // namespace
}  // namespace tq
