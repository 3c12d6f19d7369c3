// What asks for the support log and what its lines look like: a file that
// players send to others must hold no login.

#include "app/support_log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(SupportLogTest, OnlyTheSwitchItselfAsksForTheLog) {
  struct Case {
    std::vector<std::wstring> args;
    bool asked;
  };
  const Case cases[] = {
      {{}, false},
      {{L"--zlm-log"}, true},
      {{L"--zlm-restart=12", L"--zlm-log"}, true},
      {{L"--zlm-logs"}, false},
      {{L"--ZLM-LOG"}, false},
      {{L"-zlm-log"}, false},
      {{L"C:\\games --zlm-log\\x"}, false},  // a quoted path that contains it
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    EXPECT_EQ(HasSupportLogSwitch(c.args), c.asked);
  }
}

TEST(SupportLogTest, ProcessTypeComesFromTheEnginesSwitch) {
  EXPECT_EQ(ProcessTypeOf({}), "browser");
  EXPECT_EQ(ProcessTypeOf({L"--zlm-log"}), "browser");
  EXPECT_EQ(ProcessTypeOf({L"--lang=en", L"--type=renderer", L"--type=gpu"}), "renderer");
  EXPECT_EQ(ProcessTypeOf({L"--type=ppapi-broker"}), "ppapi-broker");
  EXPECT_EQ(ProcessTypeOf({L"--type=a b\n\u00e9"}), "a?b??");
  EXPECT_EQ(ProcessTypeOf({L"--type="}), "");
}

TEST(SupportLogTest, WebAddressesLoseWhatCanCarryALogin) {
  struct Case {
    const char* text;
    const char* logged;
  };
  const Case cases[] = {
      {"launcher url=https://game.example/", "launcher url=https://game.example/"},
      {"OnLoadEnd url=https://game.example/login?user=alice&pass=s3cret status=200",
       "OnLoadEnd url=https://game.example/login?... status=200"},
      {"url=https://alice:s3cret@game.example/a#token=xyz", "url=https://game.example/a#..."},
      {"url=https://alice@game.example?x=1", "url=https://game.example?..."},
      {"a=https://x.example/p?1 b=http://y.example/q#2", "a=https://x.example/p?... b=http://y.example/q#..."},
      // An '@' in the path is no user part.
      {"https://x.example/@me/feed", "https://x.example/@me/feed"},
      {"no address at all?x=1", "no address at all?x=1"},
      {"://?", "://?..."},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(SafeForLog(c.text), c.logged);
  }
}

TEST(SupportLogTest, ALineIsStampedTypedAndStaysOneLine) {
  const LogTime time{2026, 12, 11, 9, 5, 7, 42};
  EXPECT_EQ(SupportLogLine(time, "browser", 1234, "v3 startup app=x86"),
            "2026-12-11 09:05:07.042 [browser 1234] v3 startup app=x86\r\n");
  EXPECT_EQ(SupportLogLine(time, "renderer", 8, std::string("a\r\nb\tc\0d\x7f", 9)),
            "2026-12-11 09:05:07.042 [renderer 8] a  b c d \r\n");
  EXPECT_EQ(SupportLogLine(time, "gpu", 4, "reply=https://u:p@h.example/?k\nnext"),
            "2026-12-11 09:05:07.042 [gpu 4] reply=https://h.example/?... next\r\n");
}

}  // namespace
