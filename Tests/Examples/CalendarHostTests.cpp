/*
 * Runs the calendar program as a separate process against a local Radicale server and judges it by
 * its exit status, its two output streams and the copy it leaves. The fixture supplies the server
 * and a scratch folder, and each test calls `run` with a right or a wrong password.
 */
#include <gmock/gmock.h>

#include <filesystem>

#include "Tests/Support/Servers/RadicaleServer.h"
#include "Tests/Support/Testing.h"
#include "ZVFoundation/Source/DataProtection/NSData+Encrypted.h"
#include "ZVFoundation/Source/DataProtection/NSData+Gzip.h"

namespace zv {
namespace {

using ::testing::HasSubstr;

class CalendarHost : public ::testing::Test {
 protected:
  test::CommandResult run(const std::string& password) const {
    // Both passwords travel in the environment and not among the arguments. Zone and language are
    // fixed here, so the expected texts do not depend on the machine.
    return test::runCommand(
        {ZV_CALENDAR_HOST, _server.homeURL(), test::serverUser, _copyPath, "2024-03"}, "",
        {"SERVER_PASSWORD=" + password, "COPY_PASSWORD=for the copy", "TZ=Asia/Tokyo", "LC_ALL=de_DE.UTF-8"});
  }

  test::RadicaleServer _server;
  const test::ScratchFolder _folder;
  // Built from `_folder`, so it must be declared after it.
  const std::string _copyPath = _folder / "copy";
};

TEST_F(CalendarHost, ShowsTheMonthInTheUsersZoneAndLanguageAndKeepsACopy) {
  const test::CommandResult result = run(test::serverPassword);
  ASSERT_EQ(result.status, 0) << result.errors;
  EXPECT_EQ(result.errors, "");
  EXPECT_THAT(result.output, HasSubstr("  März 2024\n"
                                       "  Mo.   Di.   Mi.   Do.   Fr.   Sa.   So. \n"
                                       "                            1     2     3*\n"
                                       "    4     5     6     7     8     9    10 \n"
                                       "   11    12*   13*   14    15    16    17 \n"
                                       "   18    19    20    21    22    23    24 \n"
                                       "   25    26    27    28*   29    30    31 \n"));
  // Midnight in Tokyo on the 13th is 15:00 GMT on the 12th, so a program that ignored TZ would
  // show another day.
  EXPECT_THAT(result.output, HasSubstr("  Dienstag, 12. März 2024 um 17:00  Planning\n"
                                       "  Mittwoch, 13. März 2024 um 00:00  Café with the team\n"));
  // Decryption comes before inflation, because the copy was compressed first and encrypted
  // afterwards.
  const auto copy = gzipInflate(dataWithContentsOfEncryptedFile(_copyPath, "for the copy"));
  EXPECT_THAT(std::string(copy->view()), HasSubstr("SUMMARY:Night train"));
}

TEST_F(CalendarHost, SaysInOneLineWhatWentWrong) {
  const test::CommandResult refused = run("wrong");
  EXPECT_EQ(refused.status, 1);
  // Joining both streams proves that nothing else was printed on either.
  EXPECT_EQ(
      refused.output + refused.errors,
      "Could not make a calendar: Permission denied. Make sure you entered your login details correctly.\n");

  _server.stop();
  const test::CommandResult unanswered = run(test::serverPassword);
  EXPECT_EQ(unanswered.status, 1);
  EXPECT_EQ(unanswered.output + unanswered.errors, "Could not make a calendar: Couldn't connect to server\n");
  // Neither failed run may leave a file behind.
  EXPECT_FALSE(std::filesystem::exists(_copyPath));
}

}  // namespace
}  // namespace zv
