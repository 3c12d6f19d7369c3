// The build-time check of the start URL against the bridge's origin rule.

#include "app/site_url.h"

#include <gtest/gtest.h>

#include <string>

#include "app/paths.h"
#include "bridge/query_command.h"

namespace {

// The check runs in constant expressions (config.h's static_asserts).
static_assert(SiteUrlFaultOf("https://play.zelmora.example/") == SiteUrlFault::kNone);
static_assert(SiteUrlFaultOf("https://play.zelmora.example:443/") == SiteUrlFault::kPort);

struct Case {
  const char* url;
  SiteUrlFault fault;
};

const Case kCases[] = {
    {"https://play.zelmora.example/", SiteUrlFault::kNone},
    {"https://play.zelmora.example", SiteUrlFault::kNone},
    {"https://play.zelmora.example/game/index.html?lang=tr#top", SiteUrlFault::kNone},
    {"HTTPS://play.zelmora.example/", SiteUrlFault::kNone},  // the rule ignores the scheme's case
    {"https://zelmora-01.example_test.example/", SiteUrlFault::kNone},
    {"https://10.0.0.7/", SiteUrlFault::kNone},
    {"http://play.zelmora.example/", SiteUrlFault::kNotHttps},
    {"https:/play.zelmora.example/", SiteUrlFault::kNotHttps},
    {"play.zelmora.example/", SiteUrlFault::kNotHttps},
    {" https://play.zelmora.example/", SiteUrlFault::kNotHttps},
    {"ftp://https://play.zelmora.example/", SiteUrlFault::kNotHttps},
    {"", SiteUrlFault::kNotHttps},
    {"https://", SiteUrlFault::kNoHost},
    {"https:///game", SiteUrlFault::kNoHost},
    {"https://player@play.zelmora.example/", SiteUrlFault::kUserPart},
    {"https://player:secret@play.zelmora.example/", SiteUrlFault::kUserPart},
    {"https://play.zelmora.example:8443/", SiteUrlFault::kPort},
    {"https://play.zelmora.example:443/", SiteUrlFault::kPort},
    {"https://play.zelmora.example:/", SiteUrlFault::kPort},
    {"https://[::1]/", SiteUrlFault::kPort},
    {"https://Play.Zelmora.example/", SiteUrlFault::kHostForm},
    {"https://play.zelmora.example?x=1", SiteUrlFault::kHostForm},
    {"https://play.zelmora.example#top", SiteUrlFault::kHostForm},
    {"https://play.zelmora.example\\game", SiteUrlFault::kHostForm},
    {"https://pl%61y.zelmora.example/", SiteUrlFault::kHostForm},
    {"https://play.zelm\xC3\xB6ra.example/", SiteUrlFault::kHostForm},
    {"https://play zelmora.example/", SiteUrlFault::kHostForm},
    {"https://play.zelmora.example\t/", SiteUrlFault::kHostForm},
};

TEST(SiteUrlTest, FaultOfEachStartUrl) {
  for (const Case& c : kCases)
    EXPECT_EQ(SiteUrlFaultOf(c.url), c.fault) << c.url;
}

// Whatever the check lets through, the bridge answers: the start URL itself and
// other pages of its host as Chromium writes them. Whatever the bridge refuses
// on the start URL itself, the check refuses too.
TEST(SiteUrlTest, AgreesWithTheOriginRule) {
  for (const Case& c : kCases) {
    const std::string url = c.url;
    const std::string siteHost = SiteHostOf(url);
    if (c.fault == SiteUrlFault::kNone) {
      EXPECT_TRUE(IsGameOrigin(url, siteHost)) << url;
      EXPECT_TRUE(IsGameOrigin("https://" + siteHost + "/game/other.html", siteHost)) << url;
      EXPECT_TRUE(IsGameOrigin("https://cdn." + siteHost + "/frame", siteHost)) << url;
    }
    if (!IsGameOrigin(url, siteHost)) {
      EXPECT_NE(SiteUrlFaultOf(url), SiteUrlFault::kNone) << url;
    }
  }
}

}  // namespace
