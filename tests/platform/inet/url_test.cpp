#include "platform/inet/url.h"

#include <gtest/gtest.h>

namespace nv::inet {
namespace {

TEST(UrlParse, CracksEveryPart) {
    const auto u = Url::parse("HTTPS://User:P%40ss@Example.COM:8443/a/b;c?x=1&y=2#frag");
    ASSERT_TRUE(u);
    EXPECT_EQ(u->scheme, "https");
    EXPECT_EQ(u->host, "example.com");
    EXPECT_EQ(u->port, 8443);
    EXPECT_EQ(u->user, "User");
    EXPECT_EQ(u->password, "P@ss");
    EXPECT_EQ(u->path, "/a/b;c");
    EXPECT_EQ(u->extra, "?x=1&y=2#frag");
    EXPECT_EQ(u->query(), "?x=1&y=2");
    EXPECT_EQ(u->fragment(), "#frag");
}

TEST(UrlParse, FillsDefaults) {
    struct Case {
        const char* text;
        const char* scheme;
        const char* host;
        int port;
        const char* path;
        const char* extra;
    };
    const Case cases[] = {
        {"example.com", "http", "example.com", 80, "/", ""},
        {"https://example.com", "https", "example.com", 443, "/", ""},
        {"http://example.com:/x", "http", "example.com", 80, "/x", ""},
        {"localhost:8080/svc?wsdl", "http", "localhost", 8080, "/svc", "?wsdl"},
        {"//host.test/p", "http", "host.test", 80, "/p", ""},
        {"  http://h.test/  ", "http", "h.test", 80, "/", ""},
        {"http://h.test#top", "http", "h.test", 80, "/", "#top"},
        {"http://h.test?q", "http", "h.test", 80, "/", "?q"},
        {"ftp://files.test/pub", "ftp", "files.test", 21, "/pub", ""},
        {"gopher://old.test/x", "gopher", "old.test", 0, "/x", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto u = Url::parse(c.text);
        ASSERT_TRUE(u);
        EXPECT_EQ(u->scheme, c.scheme);
        EXPECT_EQ(u->host, c.host);
        EXPECT_EQ(u->port, c.port);
        EXPECT_EQ(u->path, c.path);
        EXPECT_EQ(u->extra, c.extra);
        EXPECT_TRUE(u->user.empty());
        EXPECT_TRUE(u->password.empty());
    }
}

TEST(UrlParse, ReadsIpv6LiteralsWithoutBrackets) {
    const auto u = Url::parse("http://[::1]:8080/p");
    ASSERT_TRUE(u);
    EXPECT_EQ(u->host, "::1");
    EXPECT_EQ(u->port, 8080);
    EXPECT_EQ(u->toString(), "http://[::1]:8080/p");

    const auto zoned = Url::parse("http://[FE80::1%25eth0]/");
    ASSERT_TRUE(zoned);
    EXPECT_EQ(zoned->host, "fe80::1%25eth0");
    EXPECT_EQ(zoned->port, 80);
}

TEST(UrlParse, UserWithoutPasswordAndLastAtWins) {
    const auto u = Url::parse("http://me@host.test/");
    ASSERT_TRUE(u);
    EXPECT_EQ(u->user, "me");
    EXPECT_EQ(u->password, "");

    // An unencoded "@" in the password: the host starts after the last one.
    const auto v = Url::parse("http://me:a@b@host.test/");
    ASSERT_TRUE(v);
    EXPECT_EQ(v->user, "me");
    EXPECT_EQ(v->password, "a@b");
    EXPECT_EQ(v->host, "host.test");
}

TEST(UrlParse, RejectsJunk) {
    const char* const bad[] = {
        "",
        "   ",
        "http://",
        "http:///path",
        "http://user@/x",
        "http://host.test:0/",
        "http://host.test:65536/",
        "http://host.test:12ab/",
        "http://host.test:80:90/",
        "http://[::1/",
        "http://[zz::1]/",
        "http://[::1]x/",
        "http://ho st/",
        "http://host<>/",
        "mailto:someone@example.com",
        "http:/one-slash",
    };
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(Url::parse(text));
    }
}

TEST(UrlToString, OmitsDefaultPortsAndEncodesUserInfo) {
    Url u;
    u.scheme = "https";
    u.host = "svc.test";
    u.port = 443;
    u.user = "dom\\a b";
    u.password = "p:w@d";
    u.path = "/x";
    u.extra = "?q#f";
    EXPECT_EQ(u.toString(), "https://dom%5Ca%20b:p%3Aw%40d@svc.test/x?q#f");
    u.port = 8443;
    EXPECT_EQ(u.authority(), "svc.test:8443");

    const auto back = Url::parse(u.toString());
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, u);
}

TEST(UrlPercentDecode, LeavesBrokenEscapesAlone) {
    EXPECT_EQ(percentDecode("a%20b%2fc"), "a b/c");
    EXPECT_EQ(percentDecode("100%"), "100%");
    EXPECT_EQ(percentDecode("%zz%4"), "%zz%4");
}

struct Resolution {
    const char* reference;
    const char* expected;
};

// RFC 3986 section 5.4, with its base URI.
constexpr const char* kRfcBase = "http://a/b/c/d;p?q";

TEST(ResolveReference, Rfc3986NormalExamples) {
    const Resolution cases[] = {
        {"g:h", "g:h"},
        {"g", "http://a/b/c/g"},
        {"./g", "http://a/b/c/g"},
        {"g/", "http://a/b/c/g/"},
        {"/g", "http://a/g"},
        {"//g", "http://g"},
        {"?y", "http://a/b/c/d;p?y"},
        {"g?y", "http://a/b/c/g?y"},
        {"#s", "http://a/b/c/d;p?q#s"},
        {"g#s", "http://a/b/c/g#s"},
        {"g?y#s", "http://a/b/c/g?y#s"},
        {";x", "http://a/b/c/;x"},
        {"g;x", "http://a/b/c/g;x"},
        {"g;x?y#s", "http://a/b/c/g;x?y#s"},
        {"", "http://a/b/c/d;p?q"},
        {".", "http://a/b/c/"},
        {"./", "http://a/b/c/"},
        {"..", "http://a/b/"},
        {"../", "http://a/b/"},
        {"../g", "http://a/b/g"},
        {"../..", "http://a/"},
        {"../../", "http://a/"},
        {"../../g", "http://a/g"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reference);
        EXPECT_EQ(resolveReference(kRfcBase, c.reference), c.expected);
    }
}

TEST(ResolveReference, Rfc3986AbnormalExamples) {
    const Resolution cases[] = {
        {"../../../g", "http://a/g"},
        {"../../../../g", "http://a/g"},
        {"/./g", "http://a/g"},
        {"/../g", "http://a/g"},
        {"g.", "http://a/b/c/g."},
        {".g", "http://a/b/c/.g"},
        {"g..", "http://a/b/c/g.."},
        {"..g", "http://a/b/c/..g"},
        {"./../g", "http://a/b/g"},
        {"./g/.", "http://a/b/c/g/"},
        {"g/./h", "http://a/b/c/g/h"},
        {"g/../h", "http://a/b/c/h"},
        {"g;x=1/./y", "http://a/b/c/g;x=1/y"},
        {"g;x=1/../y", "http://a/b/c/y"},
        {"g?y/./x", "http://a/b/c/g?y/./x"},
        {"g?y/../x", "http://a/b/c/g?y/../x"},
        {"g#s/./x", "http://a/b/c/g#s/./x"},
        {"g#s/../x", "http://a/b/c/g#s/../x"},
        {"http:g", "http:g"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reference);
        EXPECT_EQ(resolveReference(kRfcBase, c.reference), c.expected);
    }
}

TEST(ResolveReference, SchemaImportsAgainstDocumentAddresses) {
    const char* wsdl = "http://svc.test:8080/ws/service.wsdl?v=2";
    EXPECT_EQ(resolveReference(wsdl, "types.xsd"), "http://svc.test:8080/ws/types.xsd");
    EXPECT_EQ(resolveReference(wsdl, " ../common/base.xsd\n"),
              "http://svc.test:8080/common/base.xsd");
    EXPECT_EQ(resolveReference(wsdl, "https://other.test/x.xsd"), "https://other.test/x.xsd");
    // A base without a path merges below the root.
    EXPECT_EQ(resolveReference("http://svc.test", "a.xsd"), "http://svc.test/a.xsd");
    // Resolution is textual: the same inputs give the same key, case kept.
    EXPECT_EQ(resolveReference("http://Svc.Test/A/b.wsdl", "C.xsd"), "http://Svc.Test/A/C.xsd");
}

}  // namespace
}  // namespace nv::inet
