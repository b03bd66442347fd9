#pragma once
// Layout checks against a kept text dump of the view tree: the dump is compared with the file, and a
// mismatch names the first line that differs. Run the test with FOLIA_UPDATE_DUMPS=1 in the environment
// to write the files afresh instead (then read the diff before committing it):
//   FOLIA_UPDATE_DUMPS=1 ctest --test-dir build/test -R <test name>
#include <string>

namespace folia::test {

// Empty when `dump` equals the file's text (or the file was just written); otherwise what differs.
std::string compareWithDumpFile(const std::string& dump, const std::string& file);

}  // namespace folia::test
