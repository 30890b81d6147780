#include "base/files.h"

#include <gtest/gtest.h>

#include "base/errors.h"
#include "tests/support/support.h"

namespace {

using testing_support::TempDir;

TEST(ReplaceFileTest, FailedFillKeepsThePreviousFileAndLeavesNoTemporary) {
    TempDir dir;
    const auto target = dir / "out.bin";
    base::write_file_atomic(target, "good");
    EXPECT_THROW(base::replace_file(target,
                                    [](const base::fs::path& tmp) {
                                        testing_support::write_bytes(tmp, "half");
                                        throw base::IOError("disk full");
                                    }),
                 base::IOError);
    EXPECT_EQ(base::read_file(target), "good");
    EXPECT_EQ(std::distance(base::fs::directory_iterator(dir.path()), {}), 1);
    EXPECT_THROW(base::read_file(dir / "missing"), base::IOError);
}

}  // namespace
